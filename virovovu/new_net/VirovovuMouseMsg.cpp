/*
 * Reads and writes stroke bodies, with m_cmdType choosing on both paths which record is used.
 * Setting a record does not change the type, so a sender sets both; the default 0 fits a brush.
 */
#include "new_net/VirovovuMouseMsg.h"

#include "data/BrushData.h"
#include "data/CmdData.h"

#include <QDataStream>

namespace net {

StrokeBodyMessage::StrokeBodyMessage(qint32 commandId) : Message(commandId) {}

// Defined here because unique_ptr needs the complete record types to delete them, and the header
// only declares them.
StrokeBodyMessage::~StrokeBodyMessage() = default;

void StrokeBodyMessage::setBrush(std::unique_ptr<BrushData> brush)
{
    m_brush = std::move(brush);
}

void StrokeBodyMessage::setCmd(std::unique_ptr<CmdData> cmd)
{
    m_cmd = std::move(cmd);
}

bool StrokeBodyMessage::read(QDataStream &in)
{
    readHeader(in);
    in >> m_userId >> m_cmdType >> m_pageTypeId;
    if (m_cmdType == 0) {
        if (!m_brush)
            m_brush = std::make_unique<BrushData>();
        in >> m_brush.get();
        // The message's author replaces any user id the record has.
        m_brush->setUserId(m_userId);
        if (m_brush->isRefused())
            return false;
    } else {
        if (!m_cmd)
            m_cmd = std::make_unique<CmdData>();
        in >> m_cmd.get();
        m_cmd->setUserId(m_userId);
    }
    return readOk(in);
}

bool StrokeBodyMessage::write(QDataStream &out)
{
    FrameScope scope(*this, out);
    out << m_userId << m_cmdType << m_pageTypeId;
    if (m_cmdType == 0) {
        // With no record set, a default one goes out, so the reader still finds a record.
        const BrushData empty;
        out << (m_brush ? m_brush.get() : &empty);
    } else {
        const CmdData empty;
        out << (m_cmd ? m_cmd.get() : &empty);
    }
    return true;
}

} // namespace net
