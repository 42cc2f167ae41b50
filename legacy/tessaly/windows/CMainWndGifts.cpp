// The classic window's gifts: the catalogue and its pictures, the teacher reward check and
// presenting a gift through the web service (lines and lanes of a shown gift are the base's).
#include "CMainWnd.h"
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

namespace tessaly {

// Fills and places the gift popup, decides whether GiftCheck may be used, and sends a chosen gift.
// The popup is built over m_gifts, which is requested when an opening finds it empty, so a filled
// catalogue is reused. Both the state of GiftCheck and the receiver of a gift come from the
// teacher found in RoomList. A gift goes to the web service first; only a reply whose success is
// true refreshes the balance, tells the class through m_protocol and shows the gift in this
// window.
void CMainWnd::openGiftWindow()
{
    auto *check = dynamic_cast<DuiLib::COptionUI *>(control(L"GiftCheck"));
    if (!check)
        return;
    if (m_gifts.empty()) {
        if (!requestGiftList()) {
            ::PostMessageW(m_hWnd, 2037, 23, 0);
            check->Selected(false, false);
        }
        if (!m_giftPictures.empty())
            downloadGiftImages();
    }
    if (!m_giftWnd || !::IsWindow(m_giftWnd->GetHWND())) {
        // The popup deletes itself when it is destroyed; the pointer is only a way to it.
        m_giftWnd = new CGiftWnd(m_gifts);
        if (!m_giftWnd->Create(m_hWnd, L"GiftWnd", 0x80000000 | 0x40000000, 0)) {
            // With the pointer cleared, the next opening builds a new popup and onPresentGift
            // leaves out the balance.
            m_giftWnd = nullptr;
            return;
        }
    }
    RECT client{}, own{};
    ::GetClientRect(m_hWnd, &client);
    ::GetWindowRect(m_giftWnd->GetHWND(), &own);
    const int width = own.right - own.left, height = own.bottom - own.top;
    // The popup is aligned to the right client edge, with its bottom one pixel above the check
    // box. With a client width of 1000, a popup of 300 by 200 and a box top of 600, the corner is
    // (700, 399). ClientToScreen must follow, because a popup is moved in screen coordinates.
    POINT corner{client.right - width, check->GetPos().top - 1 - height};
    ::ClientToScreen(m_hWnd, &corner);
    win32::MoveWindow(m_giftWnd->GetHWND(), corner.x, corner.y, width, height, FALSE);
    m_giftWnd->ShowWindow(true, true);
}

void CMainWnd::updateGiftCheck()
{
    DuiLib::CControlUI *check = control(L"GiftCheck");
    auto *list = dynamic_cast<CTQRoomListUI *>(control(L"RoomList"));
    if (!check || !list)
        return;
    UserInfo teacher;
    // Without a teacher in the list the second test is skipped, so no web request goes out and the
    // box ends up disabled.
    const bool rewardable = list->findTeacher(teacher)
                            && requestRewardAuthentication(teacher.userId, RewardReplyRule::CanRewardDecides);
    if (check->IsEnabled() != rewardable)
        check->SetEnabled(rewardable);
}

void CMainWnd::onPresentGift(WPARAM, LPARAM lParam)
{
    // The message hands over the record: the unique_ptr frees it on each return below, so the
    // sender must not use it after posting.
    std::unique_ptr<GiftRequestRecord> record(reinterpret_cast<GiftRequestRecord *>(lParam));
    if (!record)
        return;
    CLogger &log = CLogger::instance();
    CGlobalContext *context = CGlobalContext::instance();
    UserInfo teacher;
    auto *list = dynamic_cast<CTQRoomListUI *>(control(L"RoomList"));
    // A missing list or teacher gives receiver 0, and the request is still sent.
    const std::uint32_t receiver = list && list->findTeacher(teacher) ? teacher.userId : 0;
    CString url;
    url.Format(L"http://%s:%d/ajax/liveReward/presentGift?id=%d&classTimeId=%lu&count=%d&receiverId=%lu",
               context->liveHost().GetString(), int(context->liveHostPort()), int(record->giftId),
               static_cast<unsigned long>(context->proxyId()), int(record->count), static_cast<unsigned long>(receiver));
    const std::unique_ptr<Json::Value> reply = fetchJson(url, context->cookieString(), L"presentGift");
    if (!reply)
        return;
    bool success = false;
    // A reply without a readable success value ends here like a refusal: neither the class nor
    // this window shows a gift.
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
        // If the balance cannot be read as a double it is tried as an integer and widened. If both
        // fail, the popup keeps the amount it shows.
        if (JsonHelper::getDouble(*reply, L"balance", balance))
            m_giftWnd->setMoneyText(balance);
        else if (JsonHelper::getInt64(*reply, L"balance", whole))
            m_giftWnd->setMoneyText(double(whole));
    }
    const UserInfo &self = context->userInfo();
    // The class is told only now, after the service has confirmed the gift.
    m_protocol->sendType836(self, record->giftId, record->count);
    // The own display is built here from the same sender, gift id and count that the message
    // carries.
    GiftRecord shown;
    shown.user = self;
    shown.giftId = record->giftId;
    shown.count = record->count;
    showGift(shown);
}

} // namespace tessaly
