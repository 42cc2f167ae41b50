// The sends of the shared stroke and command records over this library's message sender; the
// legacy whiteboard library sends the same records its own way.
#include "data/BrushData.h"
#include "data/CmdData.h"
#include "new_net/MessageSender.h"
#include "new_net/VirovovuMouseMsg.h"

void BrushData::sendTo(net::MessageSender *sender) const
{
    auto msg = QSharedPointer<net::VirovovuMouseMsg>::create();
    msg->setPageTypeId(m_docId);
    msg->setUserId(m_userId);
    msg->setCmdType(0);
    msg->setBrush(std::make_unique<BrushData>(*this));
    sender->sendMessage(msg, true, false);
}

void CmdData::sendTo(net::MessageSender *sender) const
{
    auto msg = QSharedPointer<net::VirovovuMouseMsg>::create();
    msg->setPageTypeId(m_docId);
    msg->setUserId(m_userId);
    msg->setCmdType(m_type);
    msg->setCmd(std::make_unique<CmdData>(*this));
    sender->sendMessage(msg, true, false);
}
