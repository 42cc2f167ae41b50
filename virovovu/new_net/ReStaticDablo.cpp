/*
 * The page type id follows the header, then the page id; read and write must keep this order.
 */
#include "new_net/ReStaticDablo.h"

#include <QDataStream>

namespace net {

bool PageRefMessage::read(QDataStream &in)
{
    readHeader(in);
    in >> m_pageTypeId >> m_pageId;
    return readOk(in);
}

bool PageRefMessage::write(QDataStream &out)
{
    FrameScope scope(*this, out);
    out << m_pageTypeId << m_pageId;
    return true;
}

} // namespace net
