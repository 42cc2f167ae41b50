#include "adapter/channelmanager/StreamMessageCache.h"

#include "adapter/channelmanager/MsgChannelManager.h"
#include "logtext/LoggedMessage.h"
#include "utils/utility/Utility.h"

#include <QDebug>

void StremMessageCache::cacheMessage(const MessageCacheItem &item)
{
    if (isCurrentExperienceLesson())
        return;
    m_items.append(item);
    qDebug().noquote() << "IM:cached message:" + loggedMessage(item.message);
}

void StremMessageCache::sendAll()
{
    // Taken out first: an item cached while these go out waits for the next login, not dropped unsent.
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
