#pragma once
// Stroke messages: every local stroke or command goes out as 5 and reaches the other members of
// the room as 10005, carrying the author, the command type, the drawing area and the record.
#include "new_net/Message.h"

#include <QString>

#include <memory>

class BrushData;
class CmdData;

namespace net {

// The stroke body shared by 5 and 10005: a BrushData record when the command type is 0, else a
// CmdData record of that command type. The message owns its record.
class StrokeBodyMessage : public Message
{
public:
    ~StrokeBodyMessage() override;

    bool read(QDataStream &in) override;
    bool write(QDataStream &out) override;

    qint32 userId() const { return m_userId; }
    void setUserId(qint32 id) { m_userId = id; }
    qint32 cmdType() const { return m_cmdType; }
    void setCmdType(qint32 type) { m_cmdType = type; }
    const QString &pageTypeId() const { return m_pageTypeId; }
    void setPageTypeId(const QString &id) { m_pageTypeId = id; }

    BrushData *brush() const { return m_brush.get(); }
    void setBrush(std::unique_ptr<BrushData> brush);
    CmdData *cmd() const { return m_cmd.get(); }
    void setCmd(std::unique_ptr<CmdData> cmd);

protected:
    explicit StrokeBodyMessage(qint32 commandId);

private:
    qint32 m_userId = 0;
    qint32 m_cmdType = 0;
    QString m_pageTypeId;
    std::unique_ptr<BrushData> m_brush;
    std::unique_ptr<CmdData> m_cmd;
};

class VirovovuMouseMsg : public StrokeBodyMessage
{
public:
    VirovovuMouseMsg() : StrokeBodyMessage(cmd::VirovovuMouse) {}
};

class VirovovuMouseMsgAck : public ResultMessage
{
public:
    VirovovuMouseMsgAck() : ResultMessage(cmd::VirovovuMouseAck) {}
};

class VirovovuMouseMsgNotify : public StrokeBodyMessage
{
public:
    VirovovuMouseMsgNotify() : StrokeBodyMessage(cmd::VirovovuMouseNotify) {}
};

} // namespace net
