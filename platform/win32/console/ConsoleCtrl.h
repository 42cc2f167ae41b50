#pragma once
// The console control handler in the system's terms: CTRL_C_EVENT is SIGINT (Ctrl-C in the
// program's terminal) and CTRL_LOGOFF_EVENT is SIGTERM (a desktop's log-out, `kill`, a
// supervisor's stop). Unlike on Windows the handler does not run on a thread of its own: the
// signal is only noted, and the handler runs on the thread that installed it, from its event
// loop, so it can take the program's own way out (the same path as its exit button).
// - A second signal before the program has ended ends it at once, as the signal does without a
//   handler: a quit that hangs still yields to a second Ctrl-C.
// - SIGINT stays ignored when the program was started with it ignored (a background job of a
//   script): the script then decides, with SIGTERM, as shells expect.
#include "win32/Win32Types.h"

#include <functional>

class QObject;

namespace win32 {

constexpr DWORD CTRL_C_EVENT = 0;
constexpr DWORD CTRL_LOGOFF_EVENT = 5;

using ConsoleCtrlHandler = std::function<void(DWORD ctrlType)>;

// Installs the process's one handler (a later call replaces it) on the calling thread, which
// must run a Qt event loop; the handler goes with `context`. False when the notice pipe or the
// signal handlers cannot be set up (logged).
bool SetConsoleCtrlHandler(QObject *context, ConsoleCtrlHandler handler);

} // namespace win32
