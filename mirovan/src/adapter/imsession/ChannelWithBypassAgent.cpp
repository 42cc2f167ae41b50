/*
 * Numbers outgoing messages per group and gives each its own id, then filters what the two
 * carriers deliver, so that a stamped text arriving by both is raised once and a late one is not
 * raised after a newer one. stampMessage and slot_recvStreamFromChannel are the two ends of this:
 * the first writes the envelope fields, the second checks them in turn and raises
 * signal_receiveStreamMsg for what passes. Joins and leaves announced by the session clear what is
 * stored about that sender.
 */
#include "adapter/imsession/ChannelWithBypassAgent.h"

#include "adapter/channelmanager/MsgChannelManager.h"
#include "adapter/imsession/DefaultImSession.h"
#include "adapter/imsession/ImMessageBase.h"
#include "adapter/imsession/SessionContext.h"
#include "adapter/streamcontext/StreamContext.h"
#include "adapter/streamcontext/StreamContextSignal.h"
#include "logtext/LoggedMessage.h"
#include "model/User.h"
#include "utils/json/Json.h"
#include "utils/utility/Utility.h"
#include "utils/viewutility/ViewUtility.h"

#include <QDateTime>
#include <QDebug>
#include <QJsonDocument>
#include <QJsonObject>
#include <QStringList>

namespace {

// Each uuid set takes ids until it holds more than this many; then the other one starts over.
constexpr int kUuidSetLimit = 3000;

} // namespace

void ChannelWithBypassAgent::attach()
{
    reset();
    // A class board replaced without leaving attaches again: one set of inputs, or every text goes on twice.
    dropConnections();
    // The session's signals are connected only if it exists by now: instance() gives null until
    // DefaultImSession::createInstance() has run, and joins and leaves then stay unheard until the
    // next attach().
    if (DefaultImSession *session = DefaultImSession::instance()) {
        mConnections << connect(session, &ImSession::signal_userJoined, this, &ChannelWithBypassAgent::slot_userJoin);
        mConnections << connect(session, &ImSession::signal_userLeft, this, &ChannelWithBypassAgent::slot_userLeave);
    }
    if (ChannelSignals *channel = MsgChannelManager::instance()->getChannelSignals())
        mConnections << connect(channel, &ChannelSignals::streamComming, this,
                                &ChannelWithBypassAgent::slot_recvStreamFromChannel, Qt::QueuedConnection);
    // The media side channel names no sender: only a stamped message's envelope says who sent it.
    const auto fromSideChannel = [this](const QString &message) { slot_recvStreamFromChannel(message); };
    mConnections << connect(StreamContextSignal::instance(), &StreamContextSignal::signal_recv_message, this,
                            fromSideChannel, Qt::QueuedConnection);
}

void ChannelWithBypassAgent::detach()
{
    reset();
    dropConnections();
}

void ChannelWithBypassAgent::dropConnections()
{
    for (const QMetaObject::Connection &connection : qAsConst(mConnections))
        disconnect(connection);
    mConnections.clear();
}

void ChannelWithBypassAgent::reset()
{
    // The send counters go too, so the next message stamped for a group carries index 0 again,
    // which receivers take as the start of a new numbering.
    mSendIndices.clear();
    mRecvIndices.clear();
    mUuids1.clear();
    mUuids2.clear();
    mActiveSet = 1;
    mUuidCounter = 0;
}

void ChannelWithBypassAgent::stampMessage(ByPassMsgBase *msg, const QString &groupKey, const QString &receiver)
{
    User *user = sessionCurrentUser();
    // Checked before nextMsgIndex(), so a call that stamps nothing does not use up an index of the
    // group.
    if (!msg || groupKey.isEmpty() || !user)
        return;
    msg->msg_index = nextMsgIndex(groupKey);
    msg->msg_group_key = groupKey;
    msg->msg_uuid = makeMsgUuid();
    msg->msg_sender = user->getId();
    msg->msg_receiver = receiver.isEmpty() ? QStringLiteral("all") : receiver;
}

int ChannelWithBypassAgent::nextMsgIndex(const QString &groupKey)
{
    // The first call for a group gives 0, the following ones 1, 2, 3. The 0 has a meaning on the
    // receiving side, where it makes the agent forget the sender's earlier index in that group.
    auto it = mSendIndices.find(groupKey);
    if (it == mSendIndices.end()) {
        mSendIndices.insert(groupKey, 0);
        return 0;
    }
    return ++it.value();
}

QString ChannelWithBypassAgent::makeMsgUuid()
{
    User *user = sessionCurrentUser();
    if (!user)
        return QString();
    // User 42 with the counter at 5 gets "42_<milliseconds>_5". The counter keeps two ids made in
    // the same millisecond apart. All three parts go in by one arg() call, so a "%2" inside a user
    // id would not be replaced in turn.
    return QStringLiteral("%1_%2_%3")
        .arg(user->getId(), QString::number(QDateTime::currentMSecsSinceEpoch()), QString::number(mUuidCounter++));
}

void ChannelWithBypassAgent::slot_recvStreamFromChannel(const QString &message, const QString &senderId)
{
    User *user = sessionCurrentUser();
    if (!user)
        return;
    const QString uuidKey = QStringLiteral("msg_uuid");
    const QString groupKey = QStringLiteral("msg_group_key");
    // A cheap text search first: a message without both key names is plain, skips the JSON parse
    // and is handed on with no check for order or repetition.
    if (!message.contains(uuidKey) || !message.contains(groupKey)) {
        emit signal_receiveStreamMsg(message, senderId);
        return;
    }
    const QJsonDocument document = QJsonDocument::fromJson(message.toUtf8());
    // A JSON message that only mentions both key names (in a text or a nested object) is not an
    // envelope: dropping it would lose it. A text that is not JSON reads as an empty envelope.
    if (document.isObject() && (!document.object().contains(uuidKey) || !document.object().contains(groupKey))) {
        emit signal_receiveStreamMsg(message, senderId);
        return;
    }
    Json json(document.object());
    ByPassMsgBase envelope;
    envelope.fromJson(json);
    if (!envelope.isEnvelopeComplete()) {
        qDebug().noquote() << "zego-channel:recvStream:empty param:" + loggedMessage(message);
        if (isVerboseLogEnabled())
            showToast(ManualToast, QStringLiteral("zego sdk channel recv msg error"), 5000);
        return;
    }
    const QString &sender = envelope.msg_sender;
    // An envelope naming someone other than the member the carrier names as sender is forged.
    if (!senderId.isEmpty() && senderId != sender) {
        qWarning().noquote() << "zego-channel:recvStream:sender mismatch, dropped: from " + senderId + ":" + loggedMessage(message);
        return;
    }
    const QString &group = envelope.msg_group_key;
    // A sender who starts numbering again would be locked out by his old index: with 7 stored, his
    // new 0 would count as late, and so would 1 to 7. Forgetting the entry lets the 0 through. A
    // stored 0 is left alone, so a second message with index 0 is still refused.
    if (envelope.msg_index == 0 && recvUserIndex(sender, group) != 0) {
        resetRecvUserIndexWithKey(sender, group);
        qDebug().noquote() << "zego-channel:recvStream:resetRecvUserIndexWithKey:" + loggedMessage(message);
    }
    // A message for another member stops here and leaves no trace in the uuid sets or the index.
    // The gap this makes in the numbers seen is harmless, as isOutOfOrder() only asks for a higher
    // index, not for the next one.
    if (envelope.msg_receiver != user->getId() && envelope.msg_receiver != QLatin1String("all"))
        return;
    if (isDuplicateUuid(envelope.msg_uuid))
        return;
    // Remembered before the order check, so the second copy of a late message ends as a duplicate
    // as well.
    rememberUuid(envelope.msg_uuid, sender);
    if (isOutOfOrder(sender, group, envelope.msg_index)) {
        qDebug().noquote() << "zego-channel:recvStream:disorder msg:" + loggedMessage(message);
        return;
    }
    // Stored before the emit: a join handed on here can come back through slot_userJoin() and
    // clear this sender's indices, and storing afterwards would bring the old index back.
    setRecvUserIndex(sender, group, envelope.msg_index);
    emit signal_receiveStreamMsg(message, sender);
}

void ChannelWithBypassAgent::slot_userJoin(const QString &message)
{
    resetRecvUserIndex(Json(message).getString(QStringLiteral("actorId")));
}

void ChannelWithBypassAgent::slot_userLeave(const QString &message)
{
    resetRecvUserIndex(Json(message).getString(QStringLiteral("actorId")));
}

void ChannelWithBypassAgent::resetRecvUserIndex(const QString &senderId)
{
    mRecvIndices.remove(senderId);
    qDebug().noquote() << "zego-channel:resetRecvUserIndex:" + recvIndexText();
}

void ChannelWithBypassAgent::resetRecvUserIndexWithKey(const QString &senderId, const QString &groupKey)
{
    // Only this group's entry goes; the sender's indices in his other groups stay in force.
    auto it = mRecvIndices.find(senderId);
    if (it != mRecvIndices.end())
        it->remove(groupKey);
    qDebug().noquote() << "zego-channel:resetRecvUserIndexWithKey:" + recvIndexText();
}

bool ChannelWithBypassAgent::isDuplicateUuid(const QString &uuid) const
{
    return mUuids1.contains(uuid) || mUuids2.contains(uuid);
}

void ChannelWithBypassAgent::rememberUuid(const QString &uuid, const QString &senderId)
{
    QHash<QString, QString> &active = mActiveSet == 1 ? mUuids1 : mUuids2;
    active.insert(uuid, senderId);
    // The 3001st id makes the set exceed the limit: the other set is emptied and becomes the
    // active one, while the full one is still searched. So memory stays bounded, and after the
    // first switch at least the latest 3001 ids are known.
    if (active.size() > kUuidSetLimit) {
        mActiveSet = mActiveSet == 1 ? 2 : 1;
        (mActiveSet == 1 ? mUuids1 : mUuids2).clear();
    }
}

int ChannelWithBypassAgent::recvUserIndex(const QString &senderId, const QString &groupKey) const
{
    // -1 stands for a sender or group not heard from yet. It differs from 0, so a first message
    // with index 0 also takes the reset path, where there is nothing to remove.
    const auto it = mRecvIndices.constFind(senderId);
    if (it == mRecvIndices.constEnd())
        return -1;
    return it->value(groupKey, -1);
}

bool ChannelWithBypassAgent::isOutOfOrder(const QString &senderId, const QString &groupKey, int index) const
{
    const auto sender = mRecvIndices.constFind(senderId);
    if (sender == mRecvIndices.constEnd())
        return false;
    const auto last = sender->constFind(groupKey);
    // An equal index counts as late too: with 5 stored, 4 and 5 are refused, 6 and 9 pass. A group
    // without a stored index accepts whatever comes first.
    return last != sender->constEnd() && last.value() >= index;
}

void ChannelWithBypassAgent::setRecvUserIndex(const QString &senderId, const QString &groupKey, int index)
{
    mRecvIndices[senderId][groupKey] = index;
}

// Builds a log text such as "u1:{a=3,b=0};u2:{a=7}", with senders and groups in key order, as QMap
// iterates them.
QString ChannelWithBypassAgent::recvIndexText() const
{
    QStringList senders;
    for (auto it = mRecvIndices.constBegin(); it != mRecvIndices.constEnd(); ++it) {
        QStringList groups;
        for (auto group = it->constBegin(); group != it->constEnd(); ++group)
            groups << group.key() + QLatin1Char('=') + QString::number(group.value());
        senders << it.key() + QStringLiteral(":{") + groups.join(QLatin1Char(',')) + QLatin1Char('}');
    }
    return senders.join(QLatin1Char(';'));
}

void ByPassChannelManager::send(const QString &message)
{
    // The text goes out exactly as given. Envelope fields are not added here, so a caller who
    // wants the receivers to order it must stamp it beforehand.
    StreamContext::sendMessage(message);
}
