/*
 * Frames messages with length fields whose values are known only after the body is written.
 * Writing a header opens the total length and, in the forms that have one, the body length; the
 * open positions form a stack, and the scope object closes what is left when a write ends. Reading
 * takes the header fields of the same form and leaves the stream at the body.
 */
#include "new_net/Message.h"

#include <QDataStream>
#include <QIODevice>

namespace net {

Message::Message(qint32 commandId, HeaderForm form) : m_commandId(commandId), m_form(form) {}

Message::~Message() = default;

void Message::beginLengthField(QDataStream &out, qint32 placeholder)
{
    m_lengthStream = &out;
    m_openFields.append(out.device()->pos());
    out << placeholder;
}

void Message::endLengthField()
{
    if (m_openFields.isEmpty() || !m_lengthStream)
        return;
    QIODevice *device = m_lengthStream->device();
    const qint64 start = m_openFields.takeLast();
    const qint64 end = device->pos();
    // A Standard frame with one qint32 of body, starting at 0, opens fields at 0 and 12 and ends
    // at 20: the inner field gets 8, the outer one 20.
    device->seek(start);
    *m_lengthStream << qint32(end - start);
    // Return to the end, or the next write would overwrite the body.
    device->seek(end);
}

void Message::endAllLengthFields()
{
    while (!m_openFields.isEmpty())
        endLengthField();
    m_lengthStream = nullptr;
}

void Message::readHeader(QDataStream &in)
{
    in >> m_totalLength >> m_commandId;
    if (m_form == HeaderForm::Standard || m_form == HeaderForm::NoBodyLength)
        in >> m_serialId;
    if (m_form == HeaderForm::Standard || m_form == HeaderForm::NoSerial)
        in >> m_bodyLength;
}

void Message::writeHeader(QDataStream &out)
{
    beginLengthField(out, m_totalLength);
    out << m_commandId;
    if (m_form == HeaderForm::Standard || m_form == HeaderForm::NoBodyLength)
        out << m_serialId;
    if (m_form == HeaderForm::Standard || m_form == HeaderForm::NoSerial)
        beginLengthField(out, m_bodyLength);
}

bool Message::readOk(const QDataStream &in)
{
    // A QDataStream keeps its first error until the status is reset, so one check after the last
    // field covers every read before it.
    return in.status() == QDataStream::Ok;
}

void Message::takeHeader(const Message &other)
{
    m_serialId = other.m_serialId;
    m_totalLength = other.m_totalLength;
    m_bodyLength = other.m_bodyLength;
}

FrameScope::FrameScope(Message &message, QDataStream &out) : m_message(message)
{
    message.writeHeader(out);
}

FrameScope::~FrameScope()
{
    m_message.endAllLengthFields();
}

Int32FieldsMessage::Int32FieldsMessage(qint32 commandId, int count, HeaderForm form)
    : Message(commandId, form), m_fields(count, 0)
{
}

bool Int32FieldsMessage::read(QDataStream &in)
{
    readHeader(in);
    for (qint32 &value : m_fields)
        in >> value;
    return readOk(in);
}

bool Int32FieldsMessage::write(QDataStream &out)
{
    FrameScope scope(*this, out);
    for (qint32 value : m_fields)
        out << value;
    return true;
}

} // namespace net
