#pragma once
// The student monitor: a column of small live video windows, one per student on stage. The main
// windows own the policy (which students, how many, their video); this window keeps the tiles and
// their live windows in the same order.
#include "app/ContextRecords.h"

#include "duilib/WinImplBase.h"

#include <mutex>
#include <vector>

namespace tessaly {

class CLiveAVWnd;
class CMonitorListUI;

class CMonitorContainerWnd : public DuiLib::WindowImplBase
{
public:
    static constexpr int kTileWidth = 156;
    static constexpr int kTileHeight = 107;

    // A tile at the end whose live window waits for the student's video with the nick name.
    void addMonitor(UserInfo user);
    // False for an index out of range; otherwise the tile and its live window go.
    bool removeMonitor(int index);
    // Null for an index out of range.
    CLiveAVWnd *windowAt(int index);
    int count();
    // The message to every tile's live window, all under the list's lock.
    void postToAll(UINT message, WPARAM wParam, LPARAM lParam);

protected:
    LPCTSTR GetWindowClassName() const override { return L"__tqv3MonitorContainerWnd__"; }
    DuiLib::CDuiString GetSkinFolder() override { return DuiLib::CDuiString(L"Skin\\"); }
    DuiLib::CDuiString GetSkinFile() override { return DuiLib::CDuiString(L"StudentMonitorWnd.xml"); }
    void OnFinalMessage(HWND hWnd) override;
    void Notify(DuiLib::TNotifyUI &msg) override;
    DuiLib::CControlUI *CreateControl(LPCTSTR pstrClass) override;
    // Filters nothing: the kit's Escape would close the monitor, which lives as long as its main window.
    LRESULT MessageHandler(UINT uMsg, WPARAM wParam, LPARAM lParam, bool &bHandled) override;

private:
    std::recursive_mutex m_lock; // the window list and the count
    CMonitorListUI *m_pList = nullptr;
    std::vector<CLiveAVWnd *> m_windows; // each deletes itself with its window
    int m_count = 0;
};

} // namespace tessaly
