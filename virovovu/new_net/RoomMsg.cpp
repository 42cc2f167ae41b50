/*
 * Turns the room messages with variable-length bodies into frames and back. Each read takes the
 * header, then the fields in the order in which the matching write puts them, so a change to one
 * needs the same change in the other.
 */
#include "new_net/RoomMsg.h"

#include "data/StreamBounds.h"

#include <QDataStream>

namespace net {

namespace {
// Bytes of one (user id, permission) pair.
constexpr int PairWireSize = 8;
} // namespace

bool EnterRoomMsg::read(QDataStream &in)
{
    readHeader(in);
    in >> m_roomId >> m_role >> m_roomType >> m_userId;
    return readOk(in);
}

bool EnterRoomMsg::write(QDataStream &out)
{
    FrameScope scope(*this, out);
    out << m_roomId << m_role << m_roomType << m_userId;
    return true;
}

bool EnterRoomMsgAck::read(QDataStream &in)
{
    readHeader(in);
    qint32 count = 0;
    in >> m_result >> m_reserved >> m_role >> m_permission >> count;
    // A count of pairs the frame cannot hold makes it a short frame, refused as one.
    if (!readOk(in) || count < 0 || !countFits(in, quint64(count), PairWireSize))
        return false;
    // Drops pairs left from an earlier read into the same object. The count check comes first, so
    // a refused count leaves the old pairs in place.
    m_pairs.clear();
    for (qint32 i = 0; i < count; ++i) {
        qint32 userId = 0;
        qint32 permission = 0;
        in >> userId >> permission;
        m_pairs.append(qMakePair(userId, permission));
    }
    return readOk(in);
}

bool EnterRoomMsgAck::write(QDataStream &out)
{
    FrameScope scope(*this, out);
    // The cast fixes the count at the four bytes that read takes, whatever type size() returns.
    out << m_result << m_reserved << m_role << m_permission << qint32(m_pairs.size());
    for (const auto &pair : m_pairs)
        out << pair.first << pair.second;
    return true;
}

QMap<int, int> EnterRoomMsgAck::permissions() const
{
    // Pairs (5, 1) and (5, 3) give one entry, 5 to 3, since insert replaces a value.
    QMap<int, int> map;
    for (const auto &pair : m_pairs)
        map.insert(pair.first, pair.second);
    return map;
}

bool RoomIdMessage::read(QDataStream &in)
{
    readHeader(in);
    in >> m_roomId;
    return readOk(in);
}

bool RoomIdMessage::write(QDataStream &out)
{
    FrameScope scope(*this, out);
    out << m_roomId;
    return true;
}

} // namespace net
