#pragma once
// Outgoing signalling messages held while the carrier is not logged in; flushed, in order, at
// every successful login and dropped when the room is left.
#include <QList>
#include <QString>

struct MessageCacheItem
{
    QString type;     // "stream" or "class"
    QString message;  // JSON text
    QString targetId; // empty: the whole room
    QString save;     // "1": the service keeps it for later joiners
};

class StremMessageCache
{
public:
    // Nothing is cached during an experience lesson.
    void cacheMessage(const MessageCacheItem &item);
    // Hands every item to MsgChannelManager::sendByChannel, first to last, then empties.
    void sendAll();
    void clear();

    int size() const { return m_items.size(); }

private:
    QList<MessageCacheItem> m_items;
};
