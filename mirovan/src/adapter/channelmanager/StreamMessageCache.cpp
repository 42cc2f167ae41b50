#include "adapter/channelmanager/StreamMessageCache.h"

#include "adapter/channelmanager/MsgChannelManager.h"
#include "logtext/LoggedMessage.h"
#include "utils/utility/Utility.h"

#include <QDebug>

void StremMessageCache::cacheMessage(const MessageCacheItem &item)
{
    if (isCurrentExperienceLesson())
        return;
    // Bounded, so a carrier that never logs in cannot make the queue grow without end.
    if (m_items.size() >= kMaxItems) {
        qWarning().noquote() << "IM:cache full, message dropped:" << loggedMessage(item.type) << loggedMessage(item.message.left(100));
        return;
    }
    m_items.append(item);
    qDebug().noquote() << "IM:cached message:" + loggedMessage(item.message);
}

void StremMessageCache::sendAll()
{
    // Taken out first: the list is empty afterwards whatever the sends do.
    const QList<MessageCacheItem> items = m_items;
    m_items.clear();
    MsgChannelManager *manager = MsgChannelManager::instance();
    for (const MessageCacheItem &item : items)
        manager->sendByChannel(item.type, item.message, item.targetId, item.save, false);
}

void StremMessageCache::clear()
{
    m_items.clear();
}
