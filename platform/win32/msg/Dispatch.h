#pragma once
// Hands messages to the windows of this process on their own threads, and lets a thread that
// waits in a send handle the messages sent to its own windows meanwhile.
#include "win32/Win32Types.h"

#include <QByteArray>
#include <QDeadlineTimer>

#include <functional>

namespace win32::msgdetail {

struct Delivery
{
    HWND hwnd = 0;
    UINT message = 0;
    WPARAM wParam = 0;
    LPARAM lParam = 0;
    bool copyData = false; // the COPYDATASTRUCT is rebuilt from dwData and bytes
    ULONG_PTR dwData = 0;
    QByteArray bytes;
    qint64 senderPid = 0; // the sending process; 0 for this one
};

// The sending process of the message the calling thread handles now (innermost when nested);
// 0 outside a message.
qint64 currentSenderPid();

// Runs the window procedure now, on the calling thread, which must be the window's thread.
// ERROR_INVALID_WINDOW_HANDLE when the handle is no window of this process (any more).
DWORD deliverNow(const Delivery &delivery, LRESULT *result);

// Called once with the outcome of a queued sent message, on any thread.
using Completion = std::function<void(DWORD status, LRESULT result)>;

// Queues the message for the window's thread. With a completion it is a sent message: the
// window's thread also takes it while it waits in a send of its own, and the completion gets
// ERROR_INVALID_WINDOW_HANDLE when the window goes first. Returns ERROR_INVALID_WINDOW_HANDLE
// at once when the handle is no window of this process.
DWORD queueDelivery(const Delivery &delivery, Completion completion);

// Waits until `fd` is readable (or closed) or the deadline passes; meanwhile handles the
// messages sent to the calling thread's windows when `handleSentMessages`. True when readable.
bool waitReadable(int fd, const QDeadlineTimer &deadline, bool handleSentMessages);

} // namespace win32::msgdetail
