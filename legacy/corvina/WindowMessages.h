#pragma once
// The messages the launcher's windows, push client and request task post to the main window, and that window's timers.
// A record, list or packet passed in lParam becomes the receiver's to free.
#include "win32/Win32Types.h"

namespace corvina {

constexpr UINT UM_LOGIN_DONE = WM_USER + 2001;         // 3025
constexpr UINT UM_ACTIVATE_INSTANCE = WM_USER + 2002;  // 3026, also from a second launcher
constexpr UINT UM_ADD_MY_COURSES = WM_USER + 2003;     // 3027, lParam LiveCourseList*
constexpr UINT UM_ENTER_CLASS = WM_USER + 2004;        // 3028, lParam LiveCourseRecord*
constexpr UINT UM_PUSH_MESSAGE = WM_USER + 2005;       // 3029, wParam bytes, lParam the packet
constexpr UINT UM_QUERY_SERVER_TIME = WM_USER + 2006;  // 3030
constexpr UINT UM_BUY_COURSE = WM_USER + 2007;         // 3031, wParam course id
constexpr UINT UM_FETCH_CLASS_TIMES = WM_USER + 2008;  // 3032, sent; wParam the course row
constexpr UINT UM_REQUEST_TASK_DONE = WM_USER + 2009;  // 3033

// The main window's timers.
constexpr UINT_PTR kTipTimer = 1;          // hides the tip line
constexpr UINT_PTR kReloadTimer = 4;       // 20 minutes: my courses again once the push gave up
constexpr UINT_PTR kServerTimeTimer = 5;   // 30 s: the server-time query again until answered
constexpr UINT_PTR kCheckSessionTimer = 6;
constexpr UINT_PTR kKeepSessionTimer = 7;

} // namespace corvina
