#pragma once
// Ordering and de-duplication of classroom messages that travel over both the signalling
// channel and the media side channel: senders stamp an envelope, receivers hand each stamped
// message on once and never after a newer one of the same sender and group.
#include "utils/SafeSingleton.h"

#include <QHash>
#include <QMap>
#include <QMetaObject>
#include <QObject>
#include <QString>

class ByPassMsgBase;

class ChannelWithBypassAgent : public QObject, public SafeSingleton<ChannelWithBypassAgent>
{
    Q_OBJECT
    friend class SafeSingleton<ChannelWithBypassAgent>;

public:
    // Resets, then listens to the session's joins and leaves and to both carriers.
    void attach();
    void detach();
    void reset();

    // Fills the envelope for the group and the receiver (empty: "all"); does nothing without
    // an envelope, a group or a current user.
    void stampMessage(ByPassMsgBase *msg, const QString &groupKey, const QString &receiver);
    int nextMsgIndex(const QString &groupKey);
    QString makeMsgUuid();

    void resetRecvUserIndex(const QString &senderId);
    void resetRecvUserIndexWithKey(const QString &senderId, const QString &groupKey);

signals:
    // One accepted message, unchanged; senderId is the sender the carrier named, else the
    // envelope's; empty for a plain message from a carrier that names no sender.
    void signal_receiveStreamMsg(const QString &msg, const QString &senderId = QString());

private slots:
    // senderId: the member the carrier names as the sender, when it names one.
    void slot_recvStreamFromChannel(const QString &message, const QString &senderId = QString());
    void slot_userJoin(const QString &message);
    void slot_userLeave(const QString &message);

private:
    ChannelWithBypassAgent() = default;

    void dropConnections();

    bool isDuplicateUuid(const QString &uuid) const;
    void rememberUuid(const QString &uuid, const QString &senderId);
    int recvUserIndex(const QString &senderId, const QString &groupKey) const;
    bool isOutOfOrder(const QString &senderId, const QString &groupKey, int index) const;
    void setRecvUserIndex(const QString &senderId, const QString &groupKey, int index);
    QString recvIndexText() const;

    QMap<QString, qint32> mSendIndices;
    QMap<QString, QMap<QString, qint32>> mRecvIndices;
    QHash<QString, QString> mUuids1;
    QHash<QString, QString> mUuids2;
    int mActiveSet = 1;
    qint32 mUuidCounter = 0;
    QList<QMetaObject::Connection> mConnections;
};

// Puts a text on the media side channel of the current media context.
class ByPassChannelManager : public QObject
{
    Q_OBJECT
public:
    using QObject::QObject;
    void send(const QString &message);
};
