/*
 * Gives the four file commands their wire shape: two carry a block of bytes through a shared base,
 * and their two answers carry two plain qint32 fields. Each concrete class only fixes its command
 * id and needs no constructor arguments, which lets the factory create it from the id alone.
 */
#pragma once
// File transfer messages (4, 1004, 2004, 3004): parsed and written, never acted on; their
// fields' meaning is the server's business.
#include "new_net/Message.h"

#include <QByteArray>

namespace net {

// Three qint32, three quint32, then the file bytes.
class FileBodyMessage : public Message
{
public:
    bool read(QDataStream &in) override;
    bool write(QDataStream &out) override;

    // The index must be 0 to 2 here and in the accessors below; a plain array checks nothing.
    qint32 intField(int index) const { return m_ints[index]; }
    void setIntField(int index, qint32 value) { m_ints[index] = value; }
    quint32 uintField(int index) const { return m_uints[index]; }
    void setUintField(int index, quint32 value) { m_uints[index] = value; }
    const QByteArray &data() const { return m_data; }
    void setData(const QByteArray &data) { m_data = data; }

protected:
    explicit FileBodyMessage(qint32 commandId) : Message(commandId) {}

private:
    qint32 m_ints[3] = {0, 0, 0};
    quint32 m_uints[3] = {0, 0, 0};
    // QDataStream puts a quint32 length in front of the bytes, so the body needs no separate size
    // field.
    QByteArray m_data;
};

class UploadFileMsg : public FileBodyMessage
{
public:
    UploadFileMsg() : FileBodyMessage(cmd::UploadFile) {}
};

class UploadFileMsgAck : public Int32FieldsMessage
{
public:
    UploadFileMsgAck() : Int32FieldsMessage(cmd::UploadFileAck, 2) {}
};

class DownloadFileMsg : public FileBodyMessage
{
public:
    DownloadFileMsg() : FileBodyMessage(cmd::DownloadFile) {}
};

class DownloadFileMsgAck : public Int32FieldsMessage
{
public:
    DownloadFileMsgAck() : Int32FieldsMessage(cmd::DownloadFileAck, 2) {}
};

} // namespace net
