// Gifts in the main windows: the catalogue from the web service with its pictures fetched one
// after another into the per-user folder, the line in the chat output and the three notice lanes
// stacked over it, the fourth and later gifts waiting for a free lane; the gift window, the
// teacher reward check and presenting a gift for the windows that give gifts.
#include "MainWndBase.h"
#include "OutputViewHold.h"
#include "RewardAuthentication.h"
#include "WebJson.h"

#include "app/CGlobalContext.h"
#include "common/CLogger.h"
#include "common/JsonHelper.h"
#include "common/Utilities.h"
#include "controls/CTQRoomListUI.h"
#include "dialogs/CGiftWnd.h"
#include "dialogs/CShowGiftWnd.h"
#include "dialogs/DialogHelpers.h"
#include "http/CHttpCommonDownload.h"
#include "http/CHttpRequest.h"
#include "store/CSqliteMgr.h"

#include "duilib/UICommonControls.h"
#include "duilib/UIRichEdit.h"
#include "win/WinUser.h"
#include "win32/msg/WindowState.h"

#include <QDir>
#include <QFileInfo>
#include <QFontMetrics>

#include <cwchar>

namespace tessaly {

namespace {

// Where a gift notice starts: at the chat output's top-left corner, 240 by 50.
RECT giftLaneArea(DuiLib::CControlUI &output)
{
    const RECT rc = output.GetPos();
    return RECT{rc.left - 5, rc.top, rc.left + 235, rc.top + 50};
}

} // namespace

CString MainWndBase::giftFolder()
{
    // Downloaded pictures go to the user's data folder: the program folder is not written.
    return CString(getAppDataDir().c_str()) + L"Gift";
}

bool MainWndBase::requestGiftList()
{
    CLogger &log = CLogger::instance();
    CGlobalContext *context = CGlobalContext::instance();
    m_gifts.clear();
    CString url;
    url.Format(L"http://%s:%d/ajax/liveReward/giftList?source=kastoli", context->liveHost().GetString(),
               int(context->liveHostPort()));
    const std::unique_ptr<Json::Value> reply = fetchJson(url, CString(), L"Gift");
    if (!reply)
        return false;
    bool success = false;
    if (!JsonHelper::getBool(*reply, L"success", success)) {
        log.logf(L"Error : Request for Gift, parse Json item 'success' failed, url=%s", url.GetString());
        return false;
    }
    if (!success) {
        log.logf(L"Error : Request for Gift, return false jason value, url=%s", url.GetString());
        return false;
    }
    JsonArray result;
    if (!JsonHelper::getValue(*reply, L"result", result) || !result.value.isObject()) {
        log.logf(L"Error : Request for Gift, parse Json item 'result' failed, url=%s", url.GetString());
        return false;
    }
    JsonArray list;
    if (!JsonHelper::getValue(result.value, L"list", list) || !list.value.isArray()) {
        log.logf(L"Error : Request for Gift, parse Json item 'list' failed, url=%s", url.GetString());
        return false;
    }
    IDBMgr *store = CSqliteMgr::instance();
    const int count = JsonHelper::arraySize(list);
    for (int i = 0; i < count; ++i) {
        JsonArray entry;
        if (!JsonHelper::arrayAt(list, i, entry) || !entry.value.isObject()) {
            log.logf(L"Error : Request for Gift, Get Json list item(%d) failed, url=%s", i, url.GetString());
            continue;
        }
        GiftInfo gift;
        int id = 0;
        if (JsonHelper::getInt(entry.value, L"id", id))
            gift.gift_id = std::uint16_t(id);
        std::wstring text;
        if (JsonHelper::getString(entry.value, L"title", text))
            gift.gift_name = CString(text.c_str());
        if (JsonHelper::getString(entry.value, L"type", text))
            gift.gift_type = CString(text.c_str());
        if (JsonHelper::getString(entry.value, L"gifUrl", text))
            gift.gift_url = CString(text.c_str());
        if (JsonHelper::getString(entry.value, L"url", text))
            gift.gift_pngurl = CString(text.c_str());
        long long whole = 0;
        if (!JsonHelper::getDouble(entry.value, L"price", gift.gift_dbPrice) && JsonHelper::getInt64(entry.value, L"price", whole))
            gift.gift_dbPrice = double(whole);
        m_gifts.push_back(gift);
        if (store->IsGiftChanged(gift)) {
            m_giftPictures.push_back(gift.gift_url);
            m_giftPictures.push_back(gift.gift_pngurl);
        }
        store->SaveGiftInfo(gift);
    }
    return true;
}

void MainWndBase::downloadGiftImages()
{
    // One run at a time: a run going on takes the new entries when it gets to them.
    if (m_giftDownloader || m_giftPictures.empty())
        return;
    auto downloader = std::make_unique<CHttpCommonDownload>();
    QDir().mkpath(giftFolder().toQString());
    if (!downloader->setNotify(DownloadTarget{m_hWnd, 2056, giftFolder()}))
        return;
    m_giftDownloader = std::move(downloader);
    m_giftDownloader->start(m_giftPictures.front(), 0);
}

void MainWndBase::onGiftImageDownload(WPARAM wParam, LPARAM lParam)
{
    std::unique_ptr<DownloadResult> result(reinterpret_cast<DownloadResult *>(lParam));
    if (!result || !m_giftDownloader || reinterpret_cast<CHttpCommonDownload *>(wParam) != m_giftDownloader.get())
        return;
    if (result->result != CHttpCommonDownload::Done)
        CLogger::instance().logf(L"DownLoad Gift Image error code(%d)", int(result->error));
    const std::size_t next = std::size_t(result->context) + 1;
    if (next < m_giftPictures.size() && m_giftDownloader->start(m_giftPictures[next], std::int32_t(next)))
        return;
    m_giftDownloader.reset();
}

void MainWndBase::onLoadGifts(WPARAM, LPARAM)
{
    if (requestGiftList() && !m_giftPictures.empty())
        downloadGiftImages();
}

CString MainWndBase::giftLinePicture(const GiftInfo &gift)
{
    // Looked up where the pictures are downloaded (the user's folder); only the default ships.
    const QString name = pictureFileName(gift.gift_pngurl.toQString());
    const QString path = QDir(giftFolder().toQString()).filePath(name);
    if (!name.isEmpty() && QFileInfo(path).isFile())
        return CString(path);
    return CString(getModuleDir().c_str()) + L"Skin/Gift/default_s.png";
}

void MainWndBase::onGift(WPARAM, LPARAM lParam)
{
    if (const auto *record = reinterpret_cast<const GiftRecord *>(lParam))
        showGift(*record);
}

void MainWndBase::createGiftLanes()
{
    DuiLib::CControlUI *output = control(L"OutputEdit");
    if (!output || m_giftLanes[0])
        return;
    const RECT area = giftLaneArea(*output);
    const int x = area.left, y = area.top;
    const wchar_t *names[] = {L"ShowGiftWnd", L"ShowGiftWnd2", L"ShowGiftWnd3"};
    for (int i = 0; i < 3; ++i) {
        // Each lane deletes itself when it is destroyed with this window.
        auto *lane = new CShowGiftWnd(area.left, area.top, area.right, area.bottom);
        if (!DuiLib::CWindowWnd::CreateOrDelete(lane, m_hWnd, names[i], 0x56000000, 0)) {
            CLogger::instance().logf(L"Error : create the gift notice window %s failed", names[i]);
            continue;
        }
        win32::MoveWindow(lane->GetHWND(), x, y, 240, 50, FALSE);
        lane->ShowWindow(false, true);
        m_giftLanes[i] = lane;
    }
}

int MainWndBase::visibleGiftNotices() const
{
    int shown = 0;
    for (CShowGiftWnd *lane : m_giftLanes)
        shown += lane && ::IsWindowVisible(lane->GetHWND());
    return shown;
}

void MainWndBase::showGift(const GiftRecord &record)
{
    m_shownGifts.push_back(record);
    showGiftOnLane(m_shownGifts.back());
}

void MainWndBase::placeGiftLanes()
{
    DuiLib::CControlUI *output = control(L"OutputEdit");
    if (!output)
        return;
    const RECT area = giftLaneArea(*output);
    for (CShowGiftWnd *lane : m_giftLanes)
        if (lane && (lane->area().left != area.left || lane->area().top != area.top))
            lane->moveArea(area.left, area.top, area.right, area.bottom);
}

// Nothing ever turns a gift display switch off, so there is none: a free lane shows the notice.
// A lane that could not be made leaves the others to show notices rather than none at all.
void MainWndBase::showGiftOnLane(const GiftRecord &record)
{
    // The layout may not have told the output's new place yet.
    placeGiftLanes();
    // A lane is taken until its 2058, also while its notice runs hidden (the chat page out of view).
    CShowGiftWnd *free = nullptr;
    for (CShowGiftWnd *lane : m_giftLanes)
        if (lane && !free && !lane->busy())
            free = lane;
    if (!free)
        return;
    // The lanes are made at the first layout, before the window has its size: a notice starts
    // over the chat output where it lies now.
    if (DuiLib::CControlUI *output = control(L"OutputEdit")) {
        const RECT area = giftLaneArea(*output);
        free->moveArea(area.left, area.top, area.right, area.bottom);
    }
    for (CShowGiftWnd *lane : m_giftLanes) {
        if (!lane || lane == free || !lane->busy())
            continue;
        RECT rc{};
        ::GetWindowRect(lane->GetHWND(), &rc);
        POINT at{rc.left, rc.top};
        ::ScreenToClient(m_hWnd, &at);
        win32::MoveWindow(lane->GetHWND(), at.x, at.y + 60, rc.right - rc.left, rc.bottom - rc.top, TRUE);
    }
    GiftInfo gift;
    CSqliteMgr::instance()->GetGiftInfo(gift, record.giftId);
    showGiftLine(record, gift);
    GiftNoticeRequest request;
    request.message = GiftNoticeRequest::Message{record.user.screenName.toQString(), record.count};
    request.gift = gift;
    // The lane reads its permission as the notice starts: none while the member list covers the chat.
    const DuiLib::CControlUI *chat = control(L"DisucssPage");
    free->setShowPermission(!chat || chat->IsVisible());
    showGiftNotice(free, request);
}

void MainWndBase::allowGiftNotices(bool allowed)
{
    for (CShowGiftWnd *lane : m_giftLanes)
        if (lane && ::IsWindow(lane->GetHWND()))
            lane->setShowPermission(allowed);
}

void MainWndBase::onGiftShown(WPARAM, LPARAM)
{
    // Nothing turns the gift notices off, so no display switch is kept to be set again here.
    if (m_shownGifts.empty())
        return;
    m_shownGifts.pop_front();
    if (m_shownGifts.size() >= 3)
        showGiftOnLane(m_shownGifts[2]);
}

void MainWndBase::showGiftLine(const GiftRecord &record, const GiftInfo &gift)
{
    auto *output = dynamic_cast<DuiLib::CRichEditUI *>(control(L"OutputEdit"));
    if (!output)
        return;
    DuiLib::PARAFORMAT2 para;
    para.dwMask = DuiLib::PFM_STARTINDENT | DuiLib::PFM_LINESPACING;
    para.dxStartIndent = 10;
    para.dyLineSpacing = 400;
    para.bLineSpacingRule = 4;
    DuiLib::CHARFORMAT2W chars;
    chars.dwMask = DuiLib::CFM_FACE | DuiLib::CFM_SIZE | DuiLib::CFM_COLOR | DuiLib::CFM_BOLD | DuiLib::CFM_ITALIC
                   | DuiLib::CFM_UNDERLINE;
    chars.yHeight = 180;
    std::wcsncpy(chars.szFaceName, L"Microsoft YaHei", 31);
    auto append = [&](const CString &text, COLORREF colour) {
        chars.crTextColor = colour;
        output->SetSel(-1, -1);
        output->SetSelectionCharFormat(chars);
        output->ReplaceSel(text);
    };
    const OutputViewHold hold(*output, m_flags & OutputHeld);
    output->SetSel(-1, -1);
    output->SetParaFormat(para);

    QString name = record.user.screenName.toQString();
    const QFontMetrics metrics(m_PaintManager.GetFontInfo(-1).font);
    const int width = metrics.horizontalAdvance(name);
    if (width > 90 && !name.isEmpty()) {
        const int perCharacter = width / name.size();
        const int keep = perCharacter > 0 ? 90 / perCharacter - 3 : name.size();
        name = leftWholeCharacters(name, keep) + QStringLiteral("...");
    }
    append(CString(name) + L" ", RGB(56, 148, 229));
    append(L"送出 ", RGB(0, 0, 0));
    CString amount;
    amount.Format(L"%d个%s ", int(record.count), gift.gift_name.GetString());
    append(amount, RGB(250, 146, 62));
    output->SetSel(-1, -1);
    output->InsertImage(giftLinePicture(gift), L"");
    append(L"\n", RGB(0, 0, 0));
    if (!(m_flags & OutputHeld))
        output->EndDown();
}

void MainWndBase::openGiftWindow()
{
    auto *check = dynamic_cast<DuiLib::COptionUI *>(control(L"GiftCheck"));
    if (!check)
        return;
    if (m_gifts.empty()) {
        const bool loaded = requestGiftList();
        if (!loaded) {
            ::PostMessageW(m_hWnd, 2037, 23, 0);
            check->Selected(false, false);
        }
        if (!m_giftPictures.empty())
            downloadGiftImages();
        // The gift window keeps the catalogue it is made with: made now, it would stay empty for good.
        if (!loaded)
            return;
    }
    if (!m_giftWnd || !::IsWindow(m_giftWnd->GetHWND())) {
        // The popup deletes itself when it is destroyed; the pointer is only a way to it.
        m_giftWnd = new CGiftWnd(m_gifts);
        if (!DuiLib::CWindowWnd::CreateOrDelete(m_giftWnd, m_hWnd, L"GiftWnd", 0x90000000 /* WS_POPUP | WS_VISIBLE */, 0)) {
            m_giftWnd = nullptr;
            CLogger::instance().logf(L"Error : create the gift window failed");
            // As after a failed catalogue: a ticked box with no window would need two clicks to try again.
            check->Selected(false, false);
            return;
        }
    }
    placeGiftWindow();
    m_giftWnd->ShowWindow(true, true);
}

void MainWndBase::placeGiftWindow()
{
    DuiLib::CControlUI *check = control(L"GiftCheck");
    if (check && m_giftWnd && ::IsWindow(m_giftWnd->GetHWND()))
        placeAboveBoxAtRightEdge(m_giftWnd->GetHWND(), *check);
}

void MainWndBase::updateGiftCheck(const UserInfo *arrived, const UserInfo *left)
{
    DuiLib::CControlUI *check = control(L"GiftCheck");
    if (!check)
        return;
    bool rewardable = check->IsEnabled();
    if (left) {
        // The list keeps an absent teacher's row, so his leaving is taken from the notice.
        if (isTeacherRole(left->role))
            rewardable = false;
    } else if (arrived) {
        if (isTeacherRole(arrived->role) && requestRewardAuthentication(arrived->userId, RewardReplyRule::CanRewardDecides))
            rewardable = true;
    } else {
        auto *list = dynamic_cast<CTQRoomListUI *>(control(L"RoomList"));
        UserInfo teacher;
        // A rewardable teacher enables the button again: one turned off while he was away comes back with him.
        rewardable = list && list->findTeacher(teacher) && requestRewardAuthentication(teacher.userId, RewardReplyRule::CanRewardDecides);
    }
    if (check->IsEnabled() != rewardable)
        check->SetEnabled(rewardable);
}

void MainWndBase::onPresentGift(WPARAM, LPARAM lParam)
{
    std::unique_ptr<GiftRequestRecord> record(reinterpret_cast<GiftRequestRecord *>(lParam));
    if (!record)
        return;
    CLogger &log = CLogger::instance();
    CGlobalContext *context = CGlobalContext::instance();
    UserInfo teacher;
    auto *list = dynamic_cast<CTQRoomListUI *>(control(L"RoomList"));
    const std::uint32_t receiver = list && list->findTeacher(teacher) ? teacher.userId : 0;
    CString url;
    url.Format(L"http://%s:%d/ajax/liveReward/presentGift?id=%d&classTimeId=%lu&count=%d&receiverId=%lu",
               context->liveHost().GetString(), int(context->liveHostPort()), int(record->giftId),
               static_cast<unsigned long>(context->proxyId()), int(record->count), static_cast<unsigned long>(receiver));
    const std::unique_ptr<Json::Value> reply = fetchJson(url, context->cookieString(), L"presentGift");
    if (!reply)
        return;
    bool success = false;
    if (!JsonHelper::getBool(*reply, L"success", success)) {
        log.logf(L"Error : Request for presentGift, parse Json item 'success' failed, url=%s", url.GetString());
        return;
    }
    if (!success) {
        std::wstring message;
        if (JsonHelper::getString(*reply, L"message", message))
            log.logf(L"Error : Request for presentGift, parse Json item 'message' failed, message=%s", message.c_str());
        else
            log.logf(L"Error : Request for presentGift, return false jason value, url=%s", url.GetString());
        return;
    }
    double balance = 0;
    long long whole = 0;
    if (m_giftWnd && ::IsWindow(m_giftWnd->GetHWND())) {
        if (JsonHelper::getDouble(*reply, L"balance", balance))
            m_giftWnd->setMoneyText(balance);
        else if (JsonHelper::getInt64(*reply, L"balance", whole))
            m_giftWnd->setMoneyText(double(whole));
    }
    const UserInfo &self = context->userInfo();
    m_protocol->sendType836(self, record->giftId, record->count);
    GiftRecord shown;
    shown.user = self;
    shown.giftId = record->giftId;
    shown.count = record->count;
    showGift(shown);
}

} // namespace tessaly
