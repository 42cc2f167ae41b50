#pragma once
// The progress window that stands in for the main window while the client connects and enters
// the room: status lines from the main window (2025) and a row of dots that grows once a second.
// Closing it ends the client (2047 to the main window).
#include "duilib/WinImplBase.h"

#include <cstdint>

namespace tessaly {

class CLoginWnd : public DuiLib::WindowImplBase
{
public:
    static constexpr UINT kStatusMessage = 2025;
    static constexpr UINT kDotTimer = 4096;

    explicit CLoginWnd(HWND mainWindow) : m_mainWindow(mainWindow) {}

    void showInformation(const QString &text, bool keepRunning);
    int dotCount() const { return m_dots; }

protected:
    LPCTSTR GetWindowClassName() const override { return L"__TessalyLoginWnd__"; }
    DuiLib::CDuiString GetSkinFolder() override { return DuiLib::CDuiString(L"skin\\"); }
    DuiLib::CDuiString GetSkinFile() override { return DuiLib::CDuiString(L"LoginWnd.xml"); }
    LRESULT MessageHandler(UINT uMsg, WPARAM wParam, LPARAM lParam, bool &bHandled) override;
    LRESULT HandleCustomMessage(UINT uMsg, WPARAM wParam, LPARAM lParam, BOOL &bHandled) override;
    LRESULT OnSysCommand(UINT uMsg, WPARAM wParam, LPARAM lParam, BOOL &bHandled) override;
    void InitWindow() override;
    void Notify(DuiLib::TNotifyUI &msg) override;
    void OnFinalMessage(HWND hWnd) override;

private:
    void closeByUser();

    HWND m_mainWindow;
    std::uint16_t m_dots = 0;
    static constexpr int kDotCycle = 10;
};

} // namespace tessaly
