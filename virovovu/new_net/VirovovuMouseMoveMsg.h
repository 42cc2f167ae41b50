#pragma once
// Cursor messages: the local user's cursor goes out as 12 and reaches the others as 10012.
#include "data/MouseMoveData.h"
#include "new_net/Message.h"

#include <QString>

namespace net {

// A qint32 the library writes as 0, the page type id and one cursor record.
class MouseMoveBodyMessage : public Message
{
public:
    bool read(QDataStream &in) override;
    bool write(QDataStream &out) override;

    qint32 reserved() const { return m_reserved; }
    const QString &pageTypeId() const { return m_pageTypeId; }
    void setPageTypeId(const QString &id) { m_pageTypeId = id; }
    const MouseMoveData &data() const { return m_data; }
    MouseMoveData &data() { return m_data; }

protected:
    explicit MouseMoveBodyMessage(qint32 commandId) : Message(commandId) {}

private:
    qint32 m_reserved = 0;
    QString m_pageTypeId;
    MouseMoveData m_data;
};

class VirovovuMouseMoveMsg : public MouseMoveBodyMessage
{
public:
    VirovovuMouseMoveMsg() : MouseMoveBodyMessage(cmd::VirovovuMouseMove) {}
};

class VirovovuMouseMoveMsgAck : public ResultMessage
{
public:
    VirovovuMouseMoveMsgAck() : ResultMessage(cmd::VirovovuMouseMoveAck) {}
};

class VirovovuMouseMoveMsgNotify : public MouseMoveBodyMessage
{
public:
    VirovovuMouseMoveMsgNotify() : MouseMoveBodyMessage(cmd::VirovovuMouseMoveNotify) {}
};

} // namespace net
