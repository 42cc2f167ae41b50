#pragma once
// The settings dialog: devices with microphone and speaker tests, message display, the
// screenshot, sign-in and recording folders, recording settings, beauty values (previewed on the
// main window while their sliders move, put back on Cancel) and the version. It edits a copy of
// the local options; OK stores them in the context and the local store and tells the main window
// which devices changed. Modeless and at most one: open it with `showSettingPage`.
#include "app/ContextRecords.h"
#include "media/TRTCCloudCore.h"

#include "duilib/WinImplBase.h"

#include <functional>
#include <memory>
#include <vector>

namespace tessaly {

class CxDSWaveInCapture;
class CxDSWaveOutPlay;

class CSettingWnd : public DuiLib::WindowImplBase
{
public:
    static constexpr UINT kShowPage = 2027;
    static constexpr UINT kChanged = 2032;
    static constexpr UINT kSpeakerTestTimer = 4100;
    static constexpr int kPageCount = 7;

    enum DeviceList { Cameras, Mics, Speakers, LivePlayerSpeakers };
    using DeviceSource = std::function<std::vector<MediaDeviceInfo>(DeviceList)>;

    // Without a source the lists come from the TRTC cloud and the live player.
    explicit CSettingWnd(DeviceSource devices = {});
    ~CSettingWnd() override;

    const OptionInfo &workingOptions() const { return m_options; }

protected:
    LPCTSTR GetWindowClassName() const override { return L"__tqv3SettingWnd__"; }
    DuiLib::CDuiString GetSkinFolder() override { return DuiLib::CDuiString(L"skin\\"); }
    DuiLib::CDuiString GetSkinFile() override { return DuiLib::CDuiString(L"SettingWnd.xml"); }
    DuiLib::CControlUI *CreateControl(LPCTSTR pstrClass) override;
    void InitWindow() override;
    void Notify(DuiLib::TNotifyUI &msg) override;
    LRESULT HandleCustomMessage(UINT uMsg, WPARAM wParam, LPARAM lParam, BOOL &bHandled) override;
    void OnFinalMessage(HWND hWnd) override;
    LRESULT OnClose(UINT uMsg, WPARAM wParam, LPARAM lParam, BOOL &bHandled) override;
    // Filters nothing, so Escape does not close the window.
    LRESULT MessageHandler(UINT uMsg, WPARAM wParam, LPARAM lParam, bool &bHandled) override;

private:
    DuiLib::CControlUI *find(const wchar_t *name) { return m_PaintManager.FindControl(name); }
    int currentPage();
    void fillCurrentPage();
    void fillDeviceList(const wchar_t *combo, DeviceList which);
    void startMicTest(const wchar_t *failureLog);
    void stopTests();
    void setText(const wchar_t *name, const QString &text);
    void showUnitValue(const wchar_t *label, int value, int textId);
    void chooseFolder(CString &option, const wchar_t *edit);
    void testSpeaker();
    void showVersion();
    void accept();
    void cancel(UINT result);
    void dropChanges();
    void postOwner(WPARAM what, LPARAM value);

    DeviceSource m_devices;
    OptionInfo m_options;
    OptionInfo m_initial;
    bool m_closing = false; // OK or a close button has already ended the dialog
    std::vector<std::uint8_t> m_pageFlags;
    std::unique_ptr<CxDSWaveInCapture> m_micTester;
    std::unique_ptr<CxDSWaveOutPlay> m_speakerPlayer;
};

// Opens the one settings window (or finds the open one) owned by `owner` and shows a page by its
// number (4 to 10). Returns the window.
HWND showSettingPage(HWND owner, int pageNumber, CSettingWnd::DeviceSource devices = {});

} // namespace tessaly
