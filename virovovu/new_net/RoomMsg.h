#pragma once
// Room membership messages: entering (21, 1021, 10021), leaving (22, 1022, 10022) and destroying
// the room (23, 1023, 10023).
#include "new_net/Message.h"

#include <QByteArray>
#include <QList>
#include <QMap>
#include <QPair>
#include <QString>

namespace net {

// The handshake: the room id as UTF-8 bytes, role (1 teacher), room type and user id.
class EnterRoomMsg : public Message
{
public:
    EnterRoomMsg() : Message(cmd::EnterRoom) {}
    bool read(QDataStream &in) override;
    bool write(QDataStream &out) override;

    QString roomId() const { return QString::fromUtf8(m_roomId); }
    void setRoomId(const QString &id) { m_roomId = id.toUtf8(); }
    qint32 role() const { return m_role; }
    void setRole(qint32 role) { m_role = role; }
    qint32 roomType() const { return m_roomType; }
    void setRoomType(qint32 type) { m_roomType = type; }
    qint32 userId() const { return m_userId; }
    void setUserId(qint32 id) { m_userId = id; }

private:
    QByteArray m_roomId;
    qint32 m_role = 0;
    qint32 m_roomType = 0;
    qint32 m_userId = 0;
};

// The enter result: 0 entered, 1 room full, 2 a teacher is already in the room, 3 re-entry,
// 4 room used up; the entering user's permission and the room's permission map.
class EnterRoomMsgAck : public Message
{
public:
    EnterRoomMsgAck() : Message(cmd::EnterRoomAck) {}
    bool read(QDataStream &in) override;
    bool write(QDataStream &out) override;

    qint32 result() const { return m_result; }
    void setResult(qint32 result) { m_result = result; }
    qint32 role() const { return m_role; }
    void setRole(qint32 role) { m_role = role; }
    qint32 permission() const { return m_permission; }
    void setPermission(qint32 permission) { m_permission = permission; }
    // The pairs as carried; a repeated user id appears as often as it was sent.
    const QList<QPair<qint32, qint32>> &pairs() const { return m_pairs; }
    void setPairs(const QList<QPair<qint32, qint32>> &pairs) { m_pairs = pairs; }
    // User id to permission; a repeated user id keeps its last value.
    QMap<int, int> permissions() const;

private:
    qint32 m_result = 0;
    qint32 m_reserved = 0;
    qint32 m_role = 0;
    qint32 m_permission = 0;
    QList<QPair<qint32, qint32>> m_pairs;
};

// Another user entered: a field not interpreted, the user id and the role.
class EnterRoomMsgNotify : public Int32FieldsMessage
{
public:
    EnterRoomMsgNotify() : Int32FieldsMessage(cmd::EnterRoomNotify, 3) {}
    qint32 userId() const { return field(1); }
    void setUserId(qint32 id) { setField(1, id); }
    qint32 role() const { return field(2); }
    void setRole(qint32 role) { setField(2, role); }
};

// A room id as UTF-8 bytes.
class RoomIdMessage : public Message
{
public:
    bool read(QDataStream &in) override;
    bool write(QDataStream &out) override;

    QString roomId() const { return QString::fromUtf8(m_roomId); }
    void setRoomId(const QString &id) { m_roomId = id.toUtf8(); }

protected:
    explicit RoomIdMessage(qint32 commandId) : Message(commandId) {}

private:
    QByteArray m_roomId;
};

class ExitRoomMsg : public RoomIdMessage
{
public:
    ExitRoomMsg() : RoomIdMessage(cmd::ExitRoom) {}
};

class ExitRoomMsgAck : public ResultMessage
{
public:
    ExitRoomMsgAck() : ResultMessage(cmd::ExitRoomAck) {}
};

class ExitRoomMsgNotify : public Int32FieldsMessage
{
public:
    ExitRoomMsgNotify() : Int32FieldsMessage(cmd::ExitRoomNotify, 1) {}
    qint32 userId() const { return field(0); }
    void setUserId(qint32 id) { setField(0, id); }
};

class DestoryRoomMsg : public RoomIdMessage
{
public:
    DestoryRoomMsg() : RoomIdMessage(cmd::DestoryRoom) {}
};

// Result code 0: destroyed.
class DestoryRoomMsgAck : public ResultMessage
{
public:
    DestoryRoomMsgAck() : ResultMessage(cmd::DestoryRoomAck) {}
};

// Header only: total length, command id and serial id.
class DestoryRoomMsgNotify : public Int32FieldsMessage
{
public:
    DestoryRoomMsgNotify() : Int32FieldsMessage(cmd::DestoryRoomNotify, 0, HeaderForm::NoBodyLength) {}
};

} // namespace net
