/*
 * Reads and writes the cursor body that request and notice share. Both methods name the fields in
 * one order, which is the wire layout, so a field moved in one must move in the other.
 */
#include "new_net/VirovovuMouseMoveMsg.h"

#include <QDataStream>

namespace net {

bool MouseMoveBodyMessage::read(QDataStream &in)
{
    readHeader(in);
    in >> m_reserved >> m_pageTypeId;
    in >> m_data.x >> m_data.y >> m_data.width >> m_data.height >> m_data.userId >> m_data.userName
       >> m_data.isTeacher >> m_data.strokeType >> m_data.shown;
    return readOk(in);
}

bool MouseMoveBodyMessage::write(QDataStream &out)
{
    FrameScope scope(*this, out);
    out << m_reserved << m_pageTypeId;
    out << m_data.x << m_data.y << m_data.width << m_data.height << m_data.userId << m_data.userName
        << m_data.isTeacher << m_data.strokeType << m_data.shown;
    return true;
}

} // namespace net
