/*
 * Lets CMonitorContainerWnd find its column under the interface name "MonitorList"; other names,
 * and the adding and removing of tiles, go on to the kit's containers.
 */
#include "dialogs/CMonitorListUI.h"

#include <cwchar>

namespace tessaly {

using namespace DuiLib;

LPVOID CMonitorListUI::GetInterface(LPCTSTR name)
{
    if (name && std::wcscmp(name, L"MonitorList") == 0)
        return this;
    return CVerticalLayoutUI::GetInterface(name);
}

bool CMonitorListUI::Add(CControlUI *control)
{
    return control ? CVerticalLayoutUI::Add(control) : false;
}

bool CMonitorListUI::RemoveAt(int index, bool doNotDestroy)
{
    return CContainerUI::RemoveAt(index, doNotDestroy);
}

} // namespace tessaly
