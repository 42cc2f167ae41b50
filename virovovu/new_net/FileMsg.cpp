/*
 * Moves the body of a file message through one fixed order, three signed integers, three unsigned
 * ones, then the bytes, so reading mirrors writing exactly.
 */
#include "new_net/FileMsg.h"

#include <QDataStream>

namespace net {

bool FileBodyMessage::read(QDataStream &in)
{
    readHeader(in);
    for (qint32 &value : m_ints)
        in >> value;
    for (quint32 &value : m_uints)
        in >> value;
    in >> m_data;
    return readOk(in);
}

bool FileBodyMessage::write(QDataStream &out)
{
    FrameScope scope(*this, out);
    for (qint32 value : m_ints)
        out << value;
    for (quint32 value : m_uints)
        out << value;
    out << m_data;
    return true;
}

} // namespace net
