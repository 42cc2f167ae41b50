#pragma once
// The frames that carry window messages over a process's message socket: a 32-bit big-endian
// length, then the request (a send or a post) or the reply to a send.
#include "win32/Win32Types.h"

#include <QByteArray>

namespace win32::msgdetail {

struct Request
{
    enum Kind : quint8 { Send = 1, Post = 2 };
    quint8 kind = Send;
    quint32 id = 0;
    HWND hwnd = 0;
    UINT message = 0;
    quint64 wParam = 0;
    qint64 lParam = 0;
    bool copyData = false; // WM_COPYDATA: dwData and bytes stand for the COPYDATASTRUCT
    quint64 dwData = 0;
    QByteArray bytes;
};

struct Reply
{
    quint32 id = 0;
    DWORD status = ERROR_SUCCESS;
    qint64 result = 0;
};

QByteArray encodeFrame(const Request &request);
QByteArray encodeFrame(const Reply &reply);

enum class Take { Incomplete, Ok, Malformed };
// Takes one whole frame from the front of `buffer`.
Take takeFrame(QByteArray &buffer, Request *request);
Take takeFrame(QByteArray &buffer, Reply *reply);

} // namespace win32::msgdetail
