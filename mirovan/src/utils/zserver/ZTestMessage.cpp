#include "utils/zserver/ZTestMessage.h"

#include <QDataStream>
#include <QIODevice>

namespace {

constexpr int kStreamVersion = QDataStream::Qt_5_4;
static_assert(kStreamVersion == 16, "the test message uses stream version 16");

} // namespace

QByteArray ZTestMessage::encode() const
{
    QByteArray body;
    QDataStream out(&body, QIODevice::WriteOnly);
    out.setVersion(kStreamVersion);
    out << text1 << text2 << text3 << number << flag;
    return body;
}

bool ZTestMessage::decode(const QByteArray &buffer, int length, ZTestMessage &out)
{
    if (length < 0 || length > buffer.size())
        return false;
    const QByteArray body = QByteArray::fromRawData(buffer.constData(), length);
    QDataStream in(body);
    in.setVersion(kStreamVersion);
    ZTestMessage message;
    in >> message.text1 >> message.text2 >> message.text3 >> message.number >> message.flag;
    if (in.status() != QDataStream::Ok)
        return false;
    out = message;
    return true;
}
