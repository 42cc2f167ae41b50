#pragma once
// Re-send requests: a page's strokes are to be pulled again (13), the server's answer (1013) and
// the notice to the other members (10013).
#include "new_net/Message.h"

#include <QString>

namespace net {

// The page type id (a drawing area) and the page id.
class PageRefMessage : public Message
{
public:
    bool read(QDataStream &in) override;
    bool write(QDataStream &out) override;

    const QString &pageTypeId() const { return m_pageTypeId; }
    void setPageTypeId(const QString &id) { m_pageTypeId = id; }
    qint32 pageId() const { return m_pageId; }
    void setPageId(qint32 id) { m_pageId = id; }

protected:
    explicit PageRefMessage(qint32 commandId) : Message(commandId) {}

private:
    QString m_pageTypeId;
    qint32 m_pageId = 0;
};

class ReStaticDablo : public PageRefMessage
{
public:
    ReStaticDablo() : PageRefMessage(cmd::ReStaticDablo) {}
};

class ReStaticDabloAck : public ResultMessage
{
public:
    ReStaticDabloAck() : ResultMessage(cmd::ReStaticDabloAck) {}
};

class ReStaticDabloNotify : public PageRefMessage
{
public:
    ReStaticDabloNotify() : PageRefMessage(cmd::ReStaticDabloNotify) {}
};

} // namespace net
