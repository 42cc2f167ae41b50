#pragma once
// Window messages between the programs of one user. A registered window has a handle number, a
// class name and a title; FindWindow, IsWindow, SendMessageTimeout and PostMessage reach it in
// this process or another. A message is handled on the window's thread: a widget receives it in
// nativeEvent (event type "windows_generic_MSG", message a MSG*, its result the reply value), a
// MessageWindow in its window procedure. WM_COPYDATA carries a copy of its bytes, and the lParam
// the receiver sees points at a COPYDATASTRUCT of that copy.
#include "win32/Win32Types.h"

#include <QString>

class QWidget;

namespace win32 {

// Gives a widget a window handle and makes it findable by class name and title (the title
// follows windowTitle()). Call on the widget's thread. Registering again returns the same
// handle (and takes a new class name when one is given); after unregisterWindow it makes the
// widget a window again, with a new handle. The record goes with the widget.
HWND registerWindow(QWidget *widget, const QString &className = QString());

// Takes the widget's handle away at once (IsWindow turns false, later messages are dropped);
// the widget itself stays. Used when a window is destroyed from inside its own message.
void unregisterWindow(QWidget *widget);

// The widget's handle, registering it on first use (class name "Qt5QWindowIcon").
HWND hwndOf(QWidget *widget);

// The widget of a window of this process, null for another process's window, a message window
// or no window. Use it only on the widget's thread.
QWidget *widgetOf(HWND hwnd);

bool IsWindow(HWND hwnd);

// The newest live window whose class name and title equal the given ones without regard to
// letter case; an empty class name or title matches any. 0 when none.
HWND FindWindow(const QString &className, const QString &windowName);
// The same search among this process's own windows only. A search by class or title crosses
// processes: where a program looks for a window it made itself (a dialog, a tip, its main
// window), another copy of the program running beside it must not answer.
HWND findOwnWindow(const QString &className, const QString &windowName);

// Calls `proc` with every window of the user's session, in the table's order, until it returns
// FALSE; FALSE then, else TRUE.
using WNDENUMPROC = BOOL (*)(HWND, LPARAM);
BOOL EnumWindows(WNDENUMPROC proc, LPARAM lParam);
// The same over this process's own windows only, newest first.
BOOL enumOwnWindows(WNDENUMPROC proc, LPARAM lParam);
// The title a window was registered with (GetWindowTextW); empty for no window.
QString windowText(HWND hwnd);

// Sends a message and waits up to timeoutMs for the window's reply value (stored in *result when
// given). For WM_COPYDATA, lParam points at the sender's COPYDATASTRUCT. Returns ERROR_SUCCESS,
// ERROR_TIMEOUT (1460) or ERROR_INVALID_WINDOW_HANDLE (1400). Without SMTO_BLOCK, messages sent
// to this thread's windows are handled while it waits, as on Windows. A message to a window of
// the calling thread is handled at once.
DWORD SendMessageTimeout(HWND hwnd, UINT msg, WPARAM wParam, LPARAM lParam, UINT flags, UINT timeoutMs,
                         DWORD_PTR *result);
DWORD SendMessageTimeout(HWND hwnd, UINT msg, WPARAM wParam, const COPYDATASTRUCT &data, UINT flags,
                         UINT timeoutMs, DWORD_PTR *result);

// Queues a message for the window without waiting: ERROR_SUCCESS, ERROR_INVALID_WINDOW_HANDLE,
// or ERROR_MESSAGE_SYNC_ONLY for WM_COPYDATA. Messages posted by one thread to one window
// arrive in order. Between processes wParam and lParam travel as numbers.
DWORD PostMessage(HWND hwnd, UINT msg, WPARAM wParam, LPARAM lParam);

// The process that owns the window, stored in *processId when given (0 for no window). Returns
// the id of the window's thread as the system numbers it (the owner's main thread here), 0 when
// the handle names no window.
DWORD GetWindowThreadProcessId(HWND hwnd, DWORD *processId);
// The process that sent or posted the message this thread is handling now (the innermost one
// while handling nested sends): this process's id for its own messages, the peer's id as the
// system vouches for it for messages of other processes, -1 when the system could not say.
// 0 outside a window procedure. Receivers use it to trust a message only from a known program.
qint64 senderProcessIdOfMessage();

} // namespace win32
