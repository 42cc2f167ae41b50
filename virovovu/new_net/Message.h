#pragma once
// The base of every whiteboard protocol message: the frame header, the self-counting length
// fields and the read and write procedures that each message class fills with its body.
#include <QMetaType>
#include <QSharedPointer>
#include <QVector>
#include <QtGlobal>

class QDataStream;

namespace net {

// Command ids. A client request N is acknowledged with 1000 + N and told to the other members as
// 10000 + N; a server request 2000 + N is answered with 3000 + N.
namespace cmd {
constexpr qint32 SetPermission = 3;
constexpr qint32 SetPermissionAck = 1003;
constexpr qint32 SetPermissionNotify = 10003;
constexpr qint32 UploadFile = 4;
constexpr qint32 UploadFileAck = 1004;
constexpr qint32 DownloadFile = 2004;
constexpr qint32 DownloadFileAck = 3004;
constexpr qint32 VirovovuMouse = 5;
constexpr qint32 VirovovuMouseAck = 1005;
constexpr qint32 VirovovuMouseNotify = 10005;
constexpr qint32 RequestPatchedMouse = 6;
constexpr qint32 RequestPatchedMouseAck = 1006;
constexpr qint32 S2C_RequestPatchedMouse = 2006;
constexpr qint32 S2C_RequestPatchedMouseAck = 3006;
constexpr qint32 NotifyPatchedMouse = 7;
constexpr qint32 NotifyPatchedMouseAck = 1007;
constexpr qint32 S2C_NotifyPatchedMouse = 2007;
constexpr qint32 S2C_NotifyPatchedMouseAck = 3007;
constexpr qint32 VirovovuRevert = 8;
constexpr qint32 VirovovuRevertAck = 1008;
constexpr qint32 VirovovuRevertNotify = 10008;
constexpr qint32 VirovovuClear = 10;
constexpr qint32 VirovovuClearNotify = 10010;
constexpr qint32 VirovovuMouseMove = 12;
constexpr qint32 VirovovuMouseMoveAck = 1012;
constexpr qint32 VirovovuMouseMoveNotify = 10012;
constexpr qint32 ReStaticDablo = 13;
constexpr qint32 ReStaticDabloAck = 1013;
constexpr qint32 ReStaticDabloNotify = 10013;
constexpr qint32 EnterRoom = 21;
constexpr qint32 EnterRoomAck = 1021;
constexpr qint32 EnterRoomNotify = 10021;
constexpr qint32 ExitRoom = 22;
constexpr qint32 ExitRoomAck = 1022;
constexpr qint32 ExitRoomNotify = 10022;
constexpr qint32 DestoryRoom = 23;
constexpr qint32 DestoryRoomAck = 1023;
constexpr qint32 DestoryRoomNotify = 10023;
constexpr qint32 PintSyn = 2009;
constexpr qint32 PintAck = 3009;
constexpr qint32 ErrorAck = 10011;
// The client's keep-alive: a clear message under this id, not registered in the factory.
constexpr qint32 KeepAlive = 912918;
} // namespace cmd

// Largest frame the library accepts or assembles; a longer announced length is a framing error.
constexpr qint32 MaxFrameLength = 16 * 1024 * 1024;

// The header fields a command's frame carries.
enum class HeaderForm {
    Standard,     // total length, command id, serial id, body length
    NoSerial,     // total length, command id, body length (3009, 10011)
    Bare,         // total length, command id (2009)
    NoBodyLength, // total length, command id, serial id (10023)
};

class Message
{
public:
    virtual ~Message();
    // Reads the header and the body; false when the frame ends before its fields or the body is
    // refused.
    virtual bool read(QDataStream &in) = 0;
    virtual bool write(QDataStream &out) = 0;

    quint32 serialId() const { return m_serialId; }
    void setSerialId(quint32 id) { m_serialId = id; }
    qint32 totalLength() const { return m_totalLength; }
    qint32 commandId() const { return m_commandId; }
    // The keep-alive goes out as a clear message under its own id.
    void setCommandId(qint32 id) { m_commandId = id; }
    qint32 bodyLength() const { return m_bodyLength; }

    // Opens a length field at the stream's position with a placeholder value.
    void beginLengthField(QDataStream &out, qint32 placeholder);
    // Closes the innermost open field: writes the bytes counted since it opened, itself included.
    void endLengthField();

protected:
    Message(qint32 commandId, HeaderForm form = HeaderForm::Standard);

    HeaderForm headerForm() const { return m_form; }
    // Reads the header fields of this message's form; the body follows.
    void readHeader(QDataStream &in);
    // Shared by the read procedures: the stream gave every field asked for. A frame shorter than
    // its fields is refused, not read with zeros: a missing result or count would read as 0, success.
    static bool readOk(const QDataStream &in);
    // Copies the header values of another message (a converted replay).
    void takeHeader(const Message &other);

private:
    friend class FrameScope;
    // Writes the header fields and opens the total and body length fields.
    void writeHeader(QDataStream &out);
    // Closes every field still open.
    void endAllLengthFields();

    quint32 m_serialId = 0xFFFFFFFF;
    qint32 m_totalLength = 0;
    qint32 m_commandId = -1;
    qint32 m_bodyLength = 0;
    HeaderForm m_form;
    QDataStream *m_lengthStream = nullptr;
    QVector<qint64> m_openFields;
};

using MessagePtr = QSharedPointer<Message>;

// A message's write in one scope: the header is written and its length fields opened at
// construction; every field still open is closed when the scope ends.
class FrameScope
{
public:
    FrameScope(Message &message, QDataStream &out);
    ~FrameScope();
    FrameScope(const FrameScope &) = delete;
    FrameScope &operator=(const FrameScope &) = delete;

private:
    Message &m_message;
};

// A message whose body is a fixed number of qint32 fields (results, ids, the fields the library
// carries without reading them).
class Int32FieldsMessage : public Message
{
public:
    bool read(QDataStream &in) override;
    bool write(QDataStream &out) override;

    int fieldCount() const { return m_fields.size(); }
    qint32 field(int index) const { return m_fields.value(index); }
    void setField(int index, qint32 value) { m_fields[index] = value; }

protected:
    Int32FieldsMessage(qint32 commandId, int count, HeaderForm form = HeaderForm::Standard);

private:
    QVector<qint32> m_fields;
};

// An acknowledgement whose body is one result code.
class ResultMessage : public Int32FieldsMessage
{
public:
    qint32 result() const { return field(0); }
    void setResult(qint32 value) { setField(0, value); }

protected:
    explicit ResultMessage(qint32 commandId, HeaderForm form = HeaderForm::Standard)
        : Int32FieldsMessage(commandId, 1, form) {}
};

} // namespace net

Q_DECLARE_METATYPE(QSharedPointer<net::Message>)
