#pragma once
// The layer's own requests to a widget window (its rectangle, showing, activation): messages in
// a system range that programs do not use, answered before the widget sees its messages, so
// that a window of another thread or process answers on its own thread.
#include "win32/Win32Types.h"

class QWidget;

namespace win32::msgdetail {

constexpr UINT kRequestFirst = 0x03C0;
constexpr UINT kRequestLast = 0x03CF;

// Answers a request for the widget; false for any other message.
bool answerWindowRequest(QWidget *widget, const MSG *msg, LRESULT *result);

// Records the widget's window as the user's foreground window.
void noteForeground(HWND hwnd);

} // namespace win32::msgdetail
