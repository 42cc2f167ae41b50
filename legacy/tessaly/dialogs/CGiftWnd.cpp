#include "dialogs/CGiftWnd.h"

#include "dialogs/DialogHelpers.h"

#include "app/CGlobalContext.h"
#include "common/Base64.h"
#include "common/CLogger.h"
#include "common/JsonHelper.h"
#include "common/Utilities.h"
#include "controls/CTQBkColorBtnUI.h"
#include "http/CHttpRequest.h"
#include "store/CSqliteMgr.h"
#include "win32/shell/Shell.h"
#include "win/Window.h"

#include "duilib/UICommonControls.h"
#include "duilib/UIContainer.h"
#include "duilib/UIManager.h"
#include "duilib/UIRender.h"

#include <QDir>
#include <QFileInfo>
#include <QUrl>

#include <algorithm>
#include <cmath>
#include <memory>

namespace tessaly {

using namespace DuiLib;

namespace {

std::wstring w(const QString &s)
{
    return s.toStdWString();
}

QString q(const CString &s)
{
    return s.toQString();
}

QString percent(const QString &text)
{
    return QString::fromLatin1(QUrl::toPercentEncoding(text));
}

// Letters and digits kept, a blank as "+", every other byte as "%XX"; UTF-8 stands for the system
// code page, which has no fixed meaning on this port (the address is ASCII but for its host names).
QString formEncode(const QString &text)
{
    QString out;
    for (const char c : text.toUtf8()) {
        const unsigned char b = static_cast<unsigned char>(c);
        if ((b >= '0' && b <= '9') || (b >= 'A' && b <= 'Z') || (b >= 'a' && b <= 'z'))
            out.append(QLatin1Char(c));
        else if (b == ' ')
            out.append(QLatin1Char('+'));
        else
            out.append(QString::asprintf("%%%02X", b));
    }
    return out;
}

QString base64Of(const QString &text)
{
    const QByteArray bytes = text.toUtf8();
    std::string out;
    base64Encode(reinterpret_cast<const unsigned char *>(bytes.constData()), bytes.size(), out);
    return QString::fromStdString(out);
}

// The address as it may be logged: the ticket's value left out.
QString withoutTicket(const QString &url)
{
    QString logged = url;
    const int at = logged.indexOf(QLatin1String("ticket="));
    if (at >= 0) {
        const int start = at + 7;
        const int end = logged.indexOf(QLatin1Char('&'), start);
        logged.remove(start, (end < 0 ? logged.size() : end) - start);
    }
    return logged;
}

} // namespace

CGiftWnd::CGiftWnd(const std::vector<GiftInfo> &gifts) : m_gifts(gifts) {}

int CGiftWnd::parseCount(const QString &text)
{
    bool ok = false;
    const int count = text.trimmed().toInt(&ok, 10);
    return ok && count >= 1 && count <= 999 ? count : 0;
}

QString CGiftWnd::pictureAttribute(const QString &giftUrl, const QString &dest)
{
    const QString name = pictureFileName(giftUrl);
    // The main window downloads the pictures to the user's data folder, not the program's.
    const QString folder = QString::fromStdWString(getAppDataDir()) + QStringLiteral("Gift");
    if (!name.isEmpty() && QFileInfo(QDir(folder).filePath(name)).isFile()) {
        CPaintManagerUI::AddDataFolder(folder);
        return QStringLiteral("file='%1' dest='%2'").arg(QDir(folder).filePath(name), dest);
    }
    return QStringLiteral("file='Gift//default.png' dest='%1'").arg(dest);
}

CControlUI *CGiftWnd::CreateControl(LPCTSTR pstrClass)
{
    if (pstrClass && CDuiString(pstrClass).CompareNoCase(L"TQBkColorBtn") == 0)
        return new CTQBkColorBtnUI;
    return nullptr;
}

void CGiftWnd::post(UINT message, WPARAM wParam, LPARAM lParam)
{
    if (m_mainWindow && ::IsWindow(m_mainWindow))
        ::PostMessage(m_mainWindow, message, wParam, lParam);
}

void CGiftWnd::InitWindow()
{
    m_mainWindow = CGlobalContext::instance()->mainWindow();
    buildGrid();
    ResizeClient(320, 268);
    if (obtainSession())
        readBalance();
}

void CGiftWnd::buildGrid()
{
    auto *list = static_cast<CContainerUI *>(m_PaintManager.FindControl(L"GiftVerLayout"));
    if (!list || !list->GetInterface(L"Container"))
        return;
    giveThinScrollBar(*list);
    CHorizontalLayoutUI *row = nullptr;
    for (size_t i = 0; i < m_gifts.size(); ++i) {
        if (i % 4 == 0) {
            row = new CHorizontalLayoutUI;
            row->ApplyAttributeList(L"bkcolor=\"#FF333333\" height=\"108\" inset=\"10,10,0,0\"");
            list->Add(row);
        }
        const GiftInfo &gift = m_gifts[i];
        // The kit's gif item is no option: an option gives the group, the selected picture and
        // "selectchanged", and shows the first frame as the gif item does here.
        auto *item = new COptionUI;
        const QString attributes =
            QStringLiteral("width=\"75\" height=\"98\" group=\"GiftGroup\" selectedimage=\"SmallVideoCover.png\" "
                           "textcolor=\"#fffa923e\" multiline=\"true\" showhtml=\"true\" textpadding=\"0,70,0,0\"");
        item->ApplyAttributeList(w(attributes).c_str());
        item->SetBkImage(w(pictureAttribute(q(gift.gift_url))).c_str());
        // The server's gift name shows as it stands, never as tags.
        item->SetText(w(QStringLiteral("{c #ffffffff}%1{/c}{n}%2")
                            .arg(CRenderEngine::EscapeHtmlText(q(gift.gift_name)), QString::number(gift.gift_dbPrice, 'f', 2))).c_str());
        row->Add(item);
        item->SetName(gift.gift_type);
    }
}

bool CGiftWnd::fetch(const QString &url, const QString &cookies, const wchar_t *what, std::string &body,
                     std::unique_ptr<CHttpRequest> *answered)
{
    const std::wstring logged = w(withoutTicket(url));
    // A fresh request each attempt: the status, cookies and body of a broken attempt would
    // otherwise carry over into the next one.
    std::unique_ptr<CHttpRequest> request;
    bool done = false;
    for (int attempt = 0; attempt < 3 && !done; ++attempt) {
        request = std::make_unique<CHttpRequest>();
        done = request->get(CString(w(url).c_str()), CString(w(cookies).c_str()));
    }
    CHttpRequest &http = *request;
    if (answered)
        *answered = std::move(request);
    if (!done) {
        CLogger::instance().logf(L"Error : Request for %s Failed. Error = %d, url = %s", what, http.errorNumber(),
                                 logged.c_str());
        return false;
    }
    if (http.statusCode() != 200) {
        CLogger::instance().logf(L"Error : Request for %s, but the http status = %d, url = %s", what,
                                 http.statusCode(), logged.c_str());
        return false;
    }
    body = unescapeJsonReply(http.responseBody());
    if (body.empty()) {
        CLogger::instance().logf(L"Error : Request for %s, but the http body is empty. url = %s", what, logged.c_str());
        return false;
    }
    return true;
}

bool CGiftWnd::obtainSession()
{
    CGlobalContext *ctx = CGlobalContext::instance();
    const bool webJoin = ctx->upperCookieSeen();
    if (webJoin)
        CLogger::instance().logf(L"Is Web Join Room!!!!!!!");
    // Ticket and name percent-encoded: their "+", "&" or "=" would otherwise change the query.
    const QString url = QStringLiteral("http://%1:%2/ticketLogin.do?ticket=%3&username=%4&src=%5")
                            .arg(q(ctx->passportHost()))
                            .arg(ctx->passportPort())
                            .arg(percent(q(ctx->loginCookie())), percent(q(ctx->userName())),
                                 webJoin ? QStringLiteral("www") : QStringLiteral("livelist"));
    std::unique_ptr<CHttpRequest> http;
    std::string body;
    if (!fetch(url, QString(), L"QueryCookie", body, &http))
        return false;
    std::unique_ptr<Json::Value> reply = JsonHelper::parse(body);
    bool success = false;
    if (!reply || !JsonHelper::getBool(*reply, L"success", success)) {
        CLogger::instance().logf(L"Error : Request for Cookid, success = false");
        // A body that is no JSON is a broken reply, not a refused ticket: nothing to tell the user.
        if (!reply)
            return false;
    }
    if (success) {
        ctx->setCookieString(http->cookie(CString()));
        return true;
    }
    int code = 0;
    if (JsonHelper::getInt(*reply, L"code", code))
        CLogger::instance().logf(L"Error : Request for Cookid, code = %d", code);
    std::wstring message;
    if (JsonHelper::getString(*reply, L"message", message))
        CLogger::instance().logf(L"Error : Request for Cookid, message = %s", message.c_str());
    post(2037, 24, 0);
    return false;
}

void CGiftWnd::readBalance()
{
    CGlobalContext *ctx = CGlobalContext::instance();
    const QString url = QStringLiteral("http://%1:%2/ajax/account/detail/balance").arg(q(ctx->webHost())).arg(ctx->webPort());
    const std::wstring logged = w(url);
    std::string body;
    if (!fetch(url, q(ctx->cookieString()), L"Balance", body))
        return;
    std::unique_ptr<Json::Value> reply = JsonHelper::parse(body);
    if (!reply) {
        CLogger::instance().logf(L"Error : Request for Balance, parse Json item 'result' failed, url=%s", logged.c_str());
        return;
    }
    std::wstring message;
    if (JsonHelper::getString(*reply, L"message", message))
        CLogger::instance().logf(L"Info : Request for Balance, message = %s", message.c_str());
    JsonArray result;
    if (!JsonHelper::getValue(*reply, L"result", result)) {
        CLogger::instance().logf(L"Error : Request for Balance, parse Json item 'result' failed, url=%s", logged.c_str());
        return;
    }
    JsonArray list;
    if (!JsonHelper::getValue(result.value, L"list", list) || !list.value.isArray()) {
        CLogger::instance().logf(L"Error : Request for Balance, parse Json item 'list' failed, url=%s", logged.c_str());
        return;
    }
    const int count = JsonHelper::arraySize(list);
    for (int i = 0; i < count; ++i) {
        JsonArray entry;
        // An entry that is no object has no currency to read: it counts as unreadable, not as another currency.
        if (!JsonHelper::arrayAt(list, i, entry) || !entry.value.isObject()) {
            CLogger::instance().logf(L"Error : Request for Balance, Get Json list item(%d) failed, url=%s", i,
                                     logged.c_str());
            continue;
        }
        std::wstring currency;
        if (!JsonHelper::getString(entry.value, L"currency", currency) || currency != L"RMB")
            continue;
        double balance = 0;
        long long whole = 0;
        if (!JsonHelper::getDouble(entry.value, L"balance", balance)) {
            if (!JsonHelper::getInt64(entry.value, L"balance", whole)) {
                // A missing or non-numeric balance is no balance of 0: the shown one stays.
                CLogger::instance().logf(L"Error : Request for Balance, parse Json item 'balance' failed, url=%s",
                                         logged.c_str());
                return;
            }
            balance = double(whole);
        }
        if (CControlUI *money = m_PaintManager.FindControl(L"money")) {
            const std::wstring text = QString::asprintf("%.2lf", balance).toStdWString();
            money->SetText(text.c_str());
            money->SetToolTip(text.c_str());
        }
        return;
    }
}

void CGiftWnd::queryOrder()
{
    CGlobalContext *ctx = CGlobalContext::instance();
    const QString url = QStringLiteral("http://%1:%2/paymentOrderManage.do?action=orderQuery&ts=%3")
                            .arg(q(ctx->webHost()))
                            .arg(ctx->webPort())
                            .arg(base64Of(m_orderStamp));
    std::string body;
    if (!fetch(url, q(ctx->cookieString()), L"RechargeResults", body))
        return;
    std::unique_ptr<Json::Value> reply = JsonHelper::parse(body);
    std::wstring status;
    if (!reply || !JsonHelper::getString(*reply, L"status", status)) {
        std::wstring message;
        if (reply && JsonHelper::getString(*reply, L"message", message))
            CLogger::instance().logf(L"Error : Request for RechargeResults, message = %s", message.c_str());
        CLogger::instance().logf(L"Error : Request for RechargeResults, parse Json item 'result' failed, url=%s",
                                 w(url).c_str());
        return;
    }
    if (status == L"done") {
        if (auto *tabs = static_cast<CTabLayoutUI *>(m_PaintManager.FindControl(L"FunctionTabBar")))
            tabs->SelectItem(1);
        PostMessage(kBalanceMessage, 0, 0);
    }
}

void CGiftWnd::recharge()
{
    CGlobalContext *ctx = CGlobalContext::instance();
    m_rechargeTick = ::GetTickCount();
    m_orderStamp = QStringLiteral("%1%2").arg(ctx->userId()).arg(m_rechargeTick);
    const QString payment =
        QStringLiteral("http://%1:%2/paymentRedirect.do?action=addFundsToAccountDomainRedirect&ref=http://%1:%2/&from=live&ts=%3")
            .arg(q(ctx->webHost()))
            .arg(ctx->webPort())
            .arg(base64Of(m_orderStamp));
    // Ticket and name percent-encoded as in the session request.
    const QString url = QStringLiteral("http://%1:%2/ticketLogin.do?ticket=%3&username=%4&src=liveroom&redirectUrl=%5")
                            .arg(q(ctx->passportHost()))
                            .arg(ctx->passportPort())
                            .arg(percent(q(ctx->loginCookieValue())), percent(q(ctx->userName())), formEncode(payment));
    const int result = int(win32::ShellExecuteW(0, L"open", w(url).c_str(), nullptr, nullptr, 1 /* SW_SHOWNORMAL */));
    CLogger::instance().logf(L"ShellExecute open IE result %d", result);
    if (result <= 32)
        CLogger::instance().logf(L"Error : Go to Web page failed! Error = %d\n Url = %s", result,
                                 w(withoutTicket(url)).c_str());
    if (auto *tabs = static_cast<CTabLayoutUI *>(m_PaintManager.FindControl(L"FunctionTabBar")))
        tabs->SelectItem(1);
}

void CGiftWnd::stepCount(int delta)
{
    CControlUI *edit = m_PaintManager.FindControl(L"NumberEdit");
    if (!edit || m_selected == 0)
        return;
    const int count = parseCount(edit->GetText().toQString());
    if (count == 0 || count + delta < 1 || count + delta > 999)
        return;
    edit->SetText(QString::number(count + delta).toStdWString().c_str());
}

bool CGiftWnd::send()
{
    CControlUI *edit = m_PaintManager.FindControl(L"NumberEdit");
    CControlUI *money = m_PaintManager.FindControl(L"money");
    const int count = edit ? parseCount(edit->GetText().toQString()) : 0;
    if (count == 0) {
        // 0, a negative number or text would have become a 16-bit count such as 65535.
        CLogger::instance().logf(L"Error : gift count is not 1 to 999, nothing sent");
        return false;
    }
    GiftInfo gift;
    IDBMgr *store = CSqliteMgr::instance();
    if (!store || !store->GetGiftInfo(gift, m_selected))
        return false;
    const double balance = money ? money->GetText().toQString().toDouble() : 0.0;
    // Compared in cents: 3 x 0.10 is 0.30000000000000004 as a double and would exceed a balance of 0.30.
    if (std::llround(count * gift.gift_dbPrice * 100.0) > std::llround(balance * 100.0)) {
        post(2037, 22, 0);
        return true;
    }
    auto request = std::make_unique<GiftRequestRecord>();
    request->user = CGlobalContext::instance()->userInfo();
    request->giftId = m_selected;
    request->count = std::uint16_t(count);
    if (m_mainWindow && ::IsWindow(m_mainWindow) && ::PostMessage(m_mainWindow, 2052, 0, LPARAM(request.get())))
        request.release();
    return true;
}

void CGiftWnd::setMoneyText(double amount)
{
    if (CControlUI *money = m_PaintManager.FindControl(L"money"))
        money->SetText(QString::asprintf("%.2lf", amount).toStdWString().c_str());
}

LRESULT CGiftWnd::HandleCustomMessage(UINT uMsg, WPARAM wParam, LPARAM lParam, BOOL &bHandled)
{
    if (uMsg == kOrderQueryMessage) {
        bHandled = TRUE;
        queryOrder();
        return 0;
    }
    if (uMsg == kBalanceMessage) {
        bHandled = TRUE;
        readBalance();
        return 0;
    }
    return WindowImplBase::HandleCustomMessage(uMsg, wParam, lParam, bHandled);
}

LRESULT CGiftWnd::OnKillFocus(UINT uMsg, WPARAM wParam, LPARAM lParam, BOOL &bHandled)
{
    const HWND other = HWND(wParam);
    // Typing a count moves the focus to the count's field, which is this window, not another.
    if (other != m_hWnd && !(other == 0 && legacy::focusWithin(m_hWnd))) {
        post(2024, 4, 0);
        ShowWindow(false);
    }
    return WindowImplBase::OnKillFocus(uMsg, wParam, lParam, bHandled);
}

void CGiftWnd::Notify(TNotifyUI &msg)
{
    if (msg.sType == L"click" && msg.pSender) {
        const CDuiString name = msg.pSender->GetName();
        if (name == L"SubtracteBtn") {
            stepCount(-1);
            return;
        }
        if (name == L"AddBtn") {
            stepCount(1);
            return;
        }
        // Without a valid count or a stored gift the click goes on to the kit's default handling.
        if (name == L"SendBtn" && send())
            return;
        if (name == L"RechargeBtn") {
            recharge();
            return;
        }
        if (name == L"RechargeSec" || name == L"RechargeFls") {
            PostMessage(kBalanceMessage, 0, 0);
            if (auto *tabs = static_cast<CTabLayoutUI *>(m_PaintManager.FindControl(L"FunctionTabBar")))
                tabs->SelectItem(0);
            return;
        }
    }
    if (msg.sType == L"selectchanged" && msg.pSender) {
        const QString name = msg.pSender->GetName().toQString();
        const auto gift = std::find_if(m_gifts.begin(), m_gifts.end(),
                                       [&](const GiftInfo &g) { return q(g.gift_type) == name; });
        if (gift != m_gifts.end()) {
            m_selected = gift->gift_id;
            if (CControlUI *edit = m_PaintManager.FindControl(L"NumberEdit"))
                edit->SetText(L"1");
            if (CControlUI *sendButton = m_PaintManager.FindControl(L"SendBtn"))
                sendButton->SetEnabled(true);
            return;
        }
    }
    WindowImplBase::Notify(msg);
}

void CGiftWnd::OnFinalMessage(HWND hWnd)
{
    WindowImplBase::OnFinalMessage(hWnd);
    delete this;
}

LRESULT CGiftWnd::MessageHandler(UINT, WPARAM, LPARAM, bool &)
{
    return 0;
}

} // namespace tessaly
