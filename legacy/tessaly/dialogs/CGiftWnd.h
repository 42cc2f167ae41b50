#pragma once
// The gift popup: the member picks a paid gift and a count and sends them to the class; it shows
// the account balance in RMB and leads to the web payment pages. The web session comes from the
// login ticket ("ticketLogin.do"); sending itself is the main window's (2052).
#include "duilib/WinImplBase.h"

#include "app/ContextRecords.h"

#include <QString>

#include <cstdint>
#include <memory>
#include <vector>

namespace tessaly {

class CHttpRequest;

// The record of 2052: the own member, the gift and the count; it belongs to the main window.
struct GiftRequestRecord
{
    UserInfo user;
    std::uint16_t giftId = 0;
    std::uint16_t count = 0;
};

class CGiftWnd : public DuiLib::WindowImplBase
{
public:
    static constexpr UINT kOrderQueryMessage = 2053;
    static constexpr UINT kBalanceMessage = 2054;

    explicit CGiftWnd(const std::vector<GiftInfo> &gifts);

    void setMoneyText(double amount);
    std::uint16_t selectedGift() const { return m_selected; }

    // The picture of a gift: its URL's last part as one safe name, looked up in the per-user
    // "Gift/" folder, else the skin's default picture. The kit's image attribute, drawn at dest.
    static QString pictureAttribute(const QString &giftUrl, const QString &dest = QStringLiteral("13,11,61,59"));
    // A count typed into "NumberEdit": 1..999, else 0 (nothing is sent for it).
    static int parseCount(const QString &text);

protected:
    LPCTSTR GetWindowClassName() const override { return L"__TessalyCGiftWnd__"; }
    DuiLib::CDuiString GetSkinFolder() override { return DuiLib::CDuiString(L"skin\\"); }
    DuiLib::CDuiString GetSkinFile() override { return DuiLib::CDuiString(L"GiftWnd.xml"); }
    DuiLib::CControlUI *CreateControl(LPCTSTR pstrClass) override;
    LRESULT HandleCustomMessage(UINT uMsg, WPARAM wParam, LPARAM lParam, BOOL &bHandled) override;
    LRESULT OnKillFocus(UINT uMsg, WPARAM wParam, LPARAM lParam, BOOL &bHandled) override;
    void InitWindow() override;
    void Notify(DuiLib::TNotifyUI &msg) override;
    void OnFinalMessage(HWND hWnd) override;
    // Filters nothing, so Escape does not close the window.
    LRESULT MessageHandler(UINT uMsg, WPARAM wParam, LPARAM lParam, bool &bHandled) override;

private:
    void buildGrid();
    // One GET with up to three attempts, each on a fresh request; the body, or empty after a
    // logged failure. `what` names the request in the log lines, whose address leaves out the
    // ticket. `answered` takes the request of the last attempt (its status and cookies).
    bool fetch(const QString &url, const QString &cookies, const wchar_t *what, std::string &body,
               std::unique_ptr<CHttpRequest> *answered = nullptr);
    bool obtainSession();
    void readBalance();
    void queryOrder();
    void recharge();
    // False when the click is not taken: no valid count, or the gift is not in the local store;
    // true once the gifts or the too-expensive notice went to the main window.
    bool send();
    void stepCount(int delta);
    void post(UINT message, WPARAM wParam, LPARAM lParam);

    std::vector<GiftInfo> m_gifts;
    std::uint16_t m_selected = 0;
    HWND m_mainWindow = 0;
    DWORD m_rechargeTick = 0;
    QString m_orderStamp;
};

} // namespace tessaly
