#pragma once
// Sign-in (roll call): CSigninWnd is the teacher's set-up page (duration, start) and the student's
// prompt; CReplySigninWnd is the teacher's running sign-in, which counts down, counts and writes
// every reply to the result file and at the end the members without a reply.
#include "duilib/WinImplBase.h"

#include <QString>

#include <cstdint>

namespace tessaly {

class CProtocolMgr;

// What the main window hands over with 2112 (wParam) beside the received 9-byte record (lParam,
// a SigninRecord); both belong to the window from the moment the message is posted.
struct SigninReplyRecord
{
    std::uint32_t userId = 0;
    std::uint32_t unused = 0;
    QString userName;
    QString screenName;
};

class CSigninWnd : public DuiLib::WindowImplBase
{
public:
    CSigninWnd(CProtocolMgr *protocol, int mode, const std::uint8_t *record = nullptr);

    // The selected "SigninTimeCombo" item read as whole minutes, in seconds; 0 without one.
    int selectedDuration();
    // "<description>_<name>" as one safe file-name component.
    static QString resultFolderName(const QString &description, const QString &name);

protected:
    LPCTSTR GetWindowClassName() const override { return L"__SigninWnd__"; }
    DuiLib::CDuiString GetSkinFolder() override { return DuiLib::CDuiString(L"SkinClass\\"); }
    DuiLib::CDuiString GetSkinFile() override { return DuiLib::CDuiString(L"SigninWnd.xml"); }
    LRESULT MessageHandler(UINT uMsg, WPARAM wParam, LPARAM lParam, bool &bHandled) override;
    void InitWindow() override;
    void Notify(DuiLib::TNotifyUI &msg) override;
    void OnFinalMessage(HWND hWnd) override;

private:
    void startSignin();

    CProtocolMgr *m_protocol; // not owned
    int m_mode;
    bool m_hasRecord = false;
    std::uint8_t m_record[9] = {};
    DuiLib::CControlUI *m_stateLabel = nullptr;
};

class CReplySigninWnd : public DuiLib::WindowImplBase
{
public:
    static constexpr UINT kReplyMessage = 2112;
    static constexpr UINT kCountdownTimer = 4119;

    CReplySigninWnd(CProtocolMgr *protocol, int seconds, const QString &resultFolder);

    int signedInCount() const { return m_signedIn; }
    int remainingSeconds() const { return m_remaining; }
    void updateCounts();
    void writeNotSignedIn();

protected:
    LPCTSTR GetWindowClassName() const override { return L"__ReplySigninWnd__"; }
    DuiLib::CDuiString GetSkinFolder() override { return DuiLib::CDuiString(L"SkinClass\\"); }
    DuiLib::CDuiString GetSkinFile() override { return DuiLib::CDuiString(L"ReplySigninWnd.xml"); }
    LRESULT MessageHandler(UINT uMsg, WPARAM wParam, LPARAM lParam, bool &bHandled) override;
    LRESULT HandleCustomMessage(UINT uMsg, WPARAM wParam, LPARAM lParam, BOOL &bHandled) override;
    LRESULT OnDestroy(UINT uMsg, WPARAM wParam, LPARAM lParam, BOOL &bHandled) override;
    void InitWindow() override;
    void Notify(DuiLib::TNotifyUI &msg) override;
    void OnFinalMessage(HWND hWnd) override;

private:
    void onReply(const SigninReplyRecord &reply, const std::uint8_t record[9]);
    void endSignin();
    void setText(const wchar_t *name, const QString &text);

    CProtocolMgr *m_protocol; // not owned
    int m_remaining;
    int m_signedIn = 0;
    QString m_folder;
};

} // namespace tessaly
