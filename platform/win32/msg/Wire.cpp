#include "win32/msg/Wire.h"

#include <QDataStream>
#include <QtEndian>

namespace win32::msgdetail {

namespace {

constexpr quint8 kReplyKind = 3;
constexpr quint32 kMaxFrame = 64u << 20;

template <typename Fill>
QByteArray frame(Fill fill)
{
    QByteArray body;
    QDataStream out(&body, QIODevice::WriteOnly);
    out.setVersion(QDataStream::Qt_5_15);
    fill(out);
    QByteArray f(4, '\0');
    qToBigEndian(quint32(body.size()), f.data());
    return f + body;
}

// The body of the first frame when it is complete and within bounds.
Take takeBody(QByteArray &buffer, QByteArray *body)
{
    if (buffer.size() < 4)
        return Take::Incomplete;
    const quint32 length = qFromBigEndian<quint32>(buffer.constData());
    if (length == 0 || length > kMaxFrame)
        return Take::Malformed;
    if (quint32(buffer.size()) - 4 < length)
        return Take::Incomplete;
    *body = buffer.mid(4, int(length));
    buffer.remove(0, int(length) + 4);
    return Take::Ok;
}

} // namespace

QByteArray encodeFrame(const Request &r)
{
    return frame([&](QDataStream &out) {
        out << r.kind << r.id << r.hwnd << r.message << r.wParam << r.lParam << r.copyData << r.dwData << r.bytes;
    });
}

QByteArray encodeFrame(const Reply &r)
{
    return frame([&](QDataStream &out) { out << kReplyKind << r.id << r.status << r.result; });
}

Take takeFrame(QByteArray &buffer, Request *r)
{
    QByteArray body;
    const Take t = takeBody(buffer, &body);
    if (t != Take::Ok)
        return t;
    QDataStream in(body);
    in.setVersion(QDataStream::Qt_5_15);
    in >> r->kind >> r->id >> r->hwnd >> r->message >> r->wParam >> r->lParam >> r->copyData >> r->dwData >> r->bytes;
    const bool known = r->kind == Request::Send || r->kind == Request::Post;
    return in.status() == QDataStream::Ok && in.atEnd() && known ? Take::Ok : Take::Malformed;
}

Take takeFrame(QByteArray &buffer, Reply *r)
{
    QByteArray body;
    const Take t = takeBody(buffer, &body);
    if (t != Take::Ok)
        return t;
    QDataStream in(body);
    in.setVersion(QDataStream::Qt_5_15);
    quint8 kind = 0;
    in >> kind >> r->id >> r->status >> r->result;
    return in.status() == QDataStream::Ok && in.atEnd() && kind == kReplyKind ? Take::Ok : Take::Malformed;
}

} // namespace win32::msgdetail
