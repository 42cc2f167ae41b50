/*
 * Turns received classroom stream messages into Qt signals and remembers the streams behind them.
 * A text enters processReceivedMessage, which tests the receive switch, looks up its "api" in a
 * table, checks the sender where the entry demands it and calls the matching receive method.
 * Receiving and sending share streamSessionMemento: remote and own streams as JSON text keyed by
 * URL, device status texts and mute flags. onEnableSend and resendStreams send the stored own
 * texts again, so a change must be written back into them. The constructor connects the room
 * signals to the slots that keep mStreamRoomId.
 */
#include "adapter/imsession/streamsession/StreamSession.h"

#include "ClientContext.h"
#include "Profile.h"
#include "adapter/imsession/streamsession/StreamSessionMemento.h"
#include "adapter/imsession/streamsession/StreamSignalling.h"
#include "adapter/streamcontext/StreamContext.h"
#include "logtext/LoggedMessage.h"
#include "model/ClassEntry.h"
#include "model/User.h"
#include "model/UserManager.h"
#include "report/ReportFunctions.h"
#include "utils/json/Json.h"
#include "utils/utility/Utility.h"

#include <QDebug>
#include <QJsonDocument>
#include <QJsonObject>

namespace {

// Not owned: setInstance replaces it without deleting the former session, and the destructor
// resets it if it still points to the dying one.
StreamSession *currentSession = nullptr;

// Each copy opens a player on the main thread: a mistyped profile number must not stall the class.
constexpr int kMaxTestCopies = 100;

// Receivers call this last, after the memento is updated and the signal emitted; a refused command
// returns before it.
void reportReceived(const QString &key, const QString &streamUrl)
{
    reportChannelRecvKey(key, streamUrl, QStringLiteral("streamUrl-") + streamUrl);
}

// The member's role in the class ("teacher", "student", "assistant"): its type in the member
// table, else "teacher" for the class's teacher; empty for a member nobody knows.
QString memberRole(const QString &userId)
{
    // Lower case lets callers compare with plain literals: a stored type "Teacher" comes back as
    // "teacher".
    if (const User *user = UserManager::instance()->getUserById(userId))
        return user->getType().toLower();
    // Reached when the member table has no such user. Without a current class there is no teacher
    // id to compare, so the role stays empty.
    const ClassEntry *entry = ClientContext::instance()->getCurrentClass();
    return entry && entry->getTeacherId() == userId ? QStringLiteral("teacher") : QString();
}

// A user id as the repeated video mute writes it, without quotes: a numeric id is a JSON number;
// any other id, or one too long to read back from a number unchanged, stays a JSON string, since
// unquoted it would break the message or name another user.
QVariant unquotedUserId(const QString &userId)
{
    // Two round trips must give back the same text. "12345" passes and becomes a number. "007"
    // parses as 7 and fails the first; "9007199254740993" survives as a 64-bit integer, but as a
    // double it becomes 9007199254740992 and fails the second. Both of these stay strings.
    bool ok = false;
    const qlonglong number = userId.toLongLong(&ok, 10);
    const bool exact = ok && QString::number(number) == userId && QVariant(double(number)).toString() == userId;
    return exact ? QVariant(number) : QVariant(userId);
}

} // namespace

StreamSession *StreamSession::instance()
{
    return currentSession;
}

void StreamSession::setInstance(StreamSession *session)
{
    currentSession = session;
}

// Both slots are virtual, so an override in a subclass runs instead. Connecting here puts them
// ahead of listeners that connect directly later, since Qt calls slots in connection order; those
// listeners then find mStreamRoomId already updated.
StreamSession::StreamSession()
    : QObject(nullptr)
{
    connect(this, &StreamSession::signal_enteredStreamRoom, this, &StreamSession::onEnteredStreamRoom);
    connect(this, &StreamSession::signal_leftStreamRoom, this, &StreamSession::onLeftStreamRoom);
}

// The comparison protects a successor: if a new session was made current before this one is
// deleted, an unconditional reset would drop the new one.
StreamSession::~StreamSession()
{
    // A context that deletes its session without clearing it first leaves no dangling current one.
    if (currentSession == this)
        currentSession = nullptr;
}

// Asked for anew at each use instead of being kept in a member, so a replaced signalling object is
// picked up by the next call.
StreamSignalling *StreamSession::signalling()
{
    return StreamSignalling::current();
}

// The base class answer is fixed and does not look at mCanSendStream; a session that sends has to
// override it.
bool StreamSession::isSendEnabled() const
{
    return false;
}

// Messages that arrive while this is off are dropped by processReceivedMessage, not queued, so
// switching it on again does not replay them.
void StreamSession::setReceiveEnabled(bool enabled)
{
    mReceiveEnabled = enabled;
}

// Forgets the mutes recorded for this client when the given actor is a teacher. The type is
// compared exactly, in lower case. No signal is emitted, and the per-member flags in
// mVideoMutedActors stay.
void StreamSession::resetTeacherTalkState(const QString &, const QString &actorType)
{
    if (actorType != QLatin1String("teacher"))
        return;
    streamSessionMemento->mAudioMuted = false;
    streamSessionMemento->mAudioMutedForAll = false;
    streamSessionMemento->mVideoMuted = false;
}

// Forgets the remote streams whose stored text names this actor. It emits no signal_streamRemoved,
// so a caller that needs players closed must see to that itself.
void StreamSession::removeUserStreams(const QString &actorId)
{
    // URLs are gathered first and removed afterwards, because removing from the hash inside the
    // loop would invalidate its iterators.
    QStringList urls;
    for (const QString &text : qAsConst(streamSessionMemento->mRemoteStreams)) {
        Json json(text);
        if (json.getString(QStringLiteral("actorId")) == actorId)
            urls << json.getString(QStringLiteral("streamUrl"));
    }
    for (const QString &url : qAsConst(urls))
        streamSessionMemento->mRemoteStreams.remove(url);
}

// Announces or withdraws the own streams when permission to send changes. The memento keeps its
// entries on withdrawal, so a later enable can announce the same streams again.
void StreamSession::onEnableSend(bool enable)
{
    // Acts on a change only: a second enable would announce each stream twice. Sending starts as
    // disabled, so a first call with false does nothing.
    if (enable == mCanSendStream)
        return;
    mCanSendStream = enable;
    const QString target = messageTarget();
    StreamSignalling *routes = signalling();
    if (enable) {
        // Streams go out before their device statuses, so that a status refers to a stream already
        // announced.
        for (const QString &text : qAsConst(streamSessionMemento->mLocalStreams)) {
            qDebug().noquote() << "StreamSession::onEnableSend: addStream:" + loggedMessage(text);
            routes->sendToUser(text, target);
        }
        for (const QString &text : qAsConst(streamSessionMemento->mDeviceStatusMsgs)) {
            qDebug().noquote() << "StreamSession::onEnableSend: updateStreamDeviceStatus:" + loggedMessage(text);
            routes->sendToUser(text, target);
        }
    } else {
        // The keys of mLocalStreams are the stream URLs, which is all that a removeStream message
        // needs.
        const QStringList urls = streamSessionMemento->mLocalStreams.keys();
        // Written by the JSON writer, as every stream message: a quote in a URL cannot add members.
        for (const QString &url : urls) {
            routes->sendToUser(
                Json::mapToString({{QStringLiteral("api"), QStringLiteral("removeStream")},
                                   {QStringLiteral("streamUrl"), url}}),
                target);
        }
    }
    // Comes after the messages, so directly connected listeners run when the announcements or
    // withdrawals have already been handed to the signalling.
    emit signal_enableSendStream(enable);
}

// Sends the own streams to one member, followed by their states. With reset, each text gains a
// "for" member: {"api":"addStream",...} becomes {"api":"addStream","for":"reset",...}. The stored
// text itself is left unchanged.
void StreamSession::resendStreams(const QString &targetUserId, bool reset)
{
    StreamSignalling *routes = signalling();
    for (const QString &text : qAsConst(streamSessionMemento->mLocalStreams)) {
        if (!reset) {
            routes->sendToUser(text, targetUserId);
            continue;
        }
        // The member goes into the object itself: a "}" inside a name or an address stays as it is.
        QJsonObject object = QJsonDocument::fromJson(text.toUtf8()).object();
        object.insert(QStringLiteral("for"), QStringLiteral("reset"));
        routes->sendToUser(QString::fromUtf8(QJsonDocument(object).toJson(QJsonDocument::Compact)), targetUserId);
    }
    resendStreamStates(targetUserId);
}

// Repeats the device statuses and, where it applies, the video mute of the target. An unmuted
// member gets no mute message at all.
void StreamSession::resendStreamStates(const QString &targetUserId)
{
    StreamSignalling *routes = signalling();
    for (const QString &text : qAsConst(streamSessionMemento->mDeviceStatusMsgs))
        routes->sendToUser(text, targetUserId);
    // value() with a default reads the flag without adding an entry for a member who was never
    // muted.
    if (streamSessionMemento->mVideoMutedActors.value(targetUserId, false)) {
        // The id goes through unquotedUserId: member "12345" is written as "actorId":12345, while
        // "ab12" keeps its quotes.
        routes->sendToUser(Json::mapToString({{QStringLiteral("api"), QStringLiteral("muteVideo")},
                                              {QStringLiteral("actorId"), unquotedUserId(targetUserId)},
                                              {QStringLiteral("muted"), 1},
                                              {QStringLiteral("version"), QStringLiteral("1.0")}}),
                           targetUserId);
    }
}

// Empties the stores silently: no removeStream is sent and no signal is emitted. The mute flags,
// including those in mVideoMutedActors, are kept.
void StreamSession::clearStreams()
{
    streamSessionMemento->mRemoteStreams.clear();
    streamSessionMemento->mLocalStreams.clear();
    streamSessionMemento->mDeviceStatusMsgs.clear();
}

// The dispatch table, built once on first use. A new command needs an entry here and a receiver
// with the common signature. The flag true makes the sender check happen before the receiver is
// called; with false, any check on the sender is the receiver's own business.
const QHash<QString, StreamSession::ReceivedApi> &StreamSession::receivedApis()
{
    static const QHash<QString, ReceivedApi> apis = {
        {QStringLiteral("addStream"), {&StreamSession::receiveAddStream, false}},
        {QStringLiteral("removeStream"), {&StreamSession::receiveRemoveStream, false}},
        // A change of an own stream is checked inside: only that case needs the teacher.
        {QStringLiteral("changeStream"), {&StreamSession::receiveChangeStream, false}},
        {QStringLiteral("updateStreamDeviceStatus"), {&StreamSession::receiveDeviceStatus, false}},
        {QStringLiteral("muteAudio"), {&StreamSession::receiveMuteAudio, true}},
        {QStringLiteral("muteVideo"), {&StreamSession::receiveMuteVideo, true}},
        {QStringLiteral("requestStreamGeometry"), {&StreamSession::receiveGeometryRequest, false}},
        {QStringLiteral("authorizeStream"), {&StreamSession::receiveAuthorizeStream, true}},
        {QStringLiteral("volumeIndication"), {&StreamSession::receiveVolumeIndication, false}},
        {QStringLiteral("updateStreamQuality"), {&StreamSession::receiveStreamQuality, false}},
        {QStringLiteral("enableTalk"), {&StreamSession::receiveEnableTalk, true}},
        {QStringLiteral("rejectTalk"), {&StreamSession::receiveRejectTalk, false}},
        {QStringLiteral("pingStreamTalker"), {&StreamSession::receivePingStreamTalker, false}},
        {QStringLiteral("streamTalkerAck"), {&StreamSession::receiveStreamTalkerAck, false}},
        // Restarts the players of the whole class: the teacher's board alone sends it.
        {QStringLiteral("repushStream"), {&StreamSession::receiveRepushStream, true}},
        {QStringLiteral("notifyChangeStreamService"), {&StreamSession::receiveChangeService, true}},
        {QStringLiteral("notifyChangeStreamServiceAck"), {&StreamSession::receiveChangeServiceAck, false}},
        // Requests come from the teacher or an assistant, answers from the checked member; the device
        // check session tells them apart by the sender it is given.
        {QStringLiteral("checkDevices"), {&StreamSession::receiveCheckDevices, false}},
        {QStringLiteral("floatstream"), {&StreamSession::receiveFloatStream, false}},
        {QStringLiteral("bmirror"), {&StreamSession::receiveMirror, false}},
    };
    return apis;
}

// Parses once and passes through the virtual overload, so a subclass that overrides that one sees
// messages from both entries.
void StreamSession::processReceivedMessage(const QString &message, const QString &senderId)
{
    processReceivedMessage(message, Json(message).object(), senderId);
}

// The text and the record must describe the same message: receivers read members from the record
// but store or forward the text.
void StreamSession::processReceivedMessage(const QString &message, const QJsonObject &record, const QString &senderId)
{
    if (!mReceiveEnabled)
        return;
    Json json(record);
    // A missing or unknown "api" ends here without a log line, unlike a refused sender, which is
    // logged as an error.
    const QString api = json.getString(QStringLiteral("api"));
    const auto found = receivedApis().constFind(api);
    if (found == receivedApis().constEnd())
        return;
    if (found->fromTeacherOnly && !UserManager::instance()->isTeacherOrAssistant(senderId)) {
        qWarning().noquote() << QStringLiteral("[ERROR] StreamSession::processReceivedMessage: \"%1\" from \"%2\" "
                                               "dropped: not the teacher or an assistant")
                                    .arg(loggedMessage(api), loggedMessage(senderId));
        return;
    }
    (this->*(found->receive))(message, json, senderId);
}

// The base session ignores control messages; a subclass may override this to handle them.
void StreamSession::processControlMessage(int, const QString &)
{
}

bool StreamSession::mayActOnStream(const QString &api, const QString &url, const QString &owner,
                                   const QString &senderId)
{
    // The emptiness test is needed because two empty strings are equal: without it an unnamed
    // sender would count as the owner of a stream that names no actor.
    if ((!senderId.isEmpty() && owner == senderId) || UserManager::instance()->isTeacherOrAssistant(senderId))
        return true;
    qWarning().noquote() << QStringLiteral("[ERROR] StreamSession::processReceivedMessage: \"%1\" of stream %2 of "
                                           "\"%3\" from \"%4\" dropped: neither its owner nor the teacher")
                                .arg(loggedMessage(api), loggedMessage(url), loggedMessage(owner), loggedMessage(senderId));
    return false;
}

// Reads the owner from the stored text, not from the message under examination, so a sender cannot
// become owner by writing another actorId into a new message.
QString StreamSession::remoteStreamOwner(const QString &url) const
{
    const auto stored = streamSessionMemento->mRemoteStreams.constFind(url);
    if (stored == streamSessionMemento->mRemoteStreams.constEnd())
        return QString();
    return Json(stored.value()).getString(QStringLiteral("actorId"));
}

// Stores a remote stream and announces it as added, or as resumed if its URL was already stored.
// The sender must pass for the actor named in the message and, when the URL is taken, for its
// stored owner too.
void StreamSession::receiveAddStream(const QString &message, Json &json, const QString &senderId)
{
    const QString url = json.getString(QStringLiteral("streamUrl"));
    const QString actorId = json.getString(QStringLiteral("actorId"));
    const QString actorName = json.getString(QStringLiteral("actorName"));
    // The URL is the key of the memento, so a stream without one could be neither changed nor
    // withdrawn later.
    if (url.isEmpty()) {
        qDebug().noquote() << "!!!!error:addStream is empty" + loggedMessage(message);
        return;
    }
    // Example of the double check below: student 7 sends actorId 7 with a URL stored for student
    // 8. The first test passes, the second compares 8 with 7 and refuses, so the stream of 8
    // stays.
    QHash<QString, QString> &remote = streamSessionMemento->mRemoteStreams;
    // A stored stream may be replaced only for its owner; a refused one is logged, not reported.
    if (!mayActOnStream(QStringLiteral("addStream"), url, actorId, senderId) ||
        (remote.contains(url) && !mayActOnStream(QStringLiteral("addStream"), url, remoteStreamOwner(url), senderId)))
        return;
    // An unnamed actor is never copied: an empty id would prefix every quote of the text.
    if (!actorId.isEmpty() && Profile::getList(QStringLiteral("test.copystream")).contains(actorId)) {
        // On this path a repeated announcement emits signal_streamAdded again, never
        // signal_streamResumed.
        remote.insert(url, message);
        emit signal_streamAdded(message);
        emitTestCopies(message, actorId, actorName);
    } else {
        // Must be read before the insert, after which the URL would count as known every time.
        const bool known = remote.contains(url);
        remote.insert(url, message);
        if (known)
            emit signal_streamResumed(message);
        else
            emit signal_streamAdded(message);
    }
    reportReceived(QStringLiteral("addstream"), url);
}

// Emits altered copies of one announcement to imitate more members. The copies are signalled but
// not put into mRemoteStreams, so removeUserStreams does not find them.
void StreamSession::emitTestCopies(const QString &message, const QString &actorId, const QString &actorName)
{
    bool ok = false;
    // A missing setting, text that is no number and a negative number all end as zero copies.
    int copies = Profile::getValue(QStringLiteral("test.copystreamnumber"), QStringLiteral("0")).toInt(&ok, 10);
    if (!ok || copies < 0)
        copies = 0;
    if (copies > kMaxTestCopies) {
        qWarning() << "StreamSession::emitTestCopies: test.copystreamnumber" << copies << "cut to" << kMaxTestCopies;
        copies = kMaxTestCopies;
    }
    // The opening quote ties the match to the start of a JSON string: with id 42, "42" is changed,
    // but the 42 inside "1420" is not.
    const QString quotedId = QLatin1Char('"') + actorId;
    for (int i = 1; i <= copies; ++i) {
        // Each copy starts from the original text, so the prefixes do not pile up. For id 42 and
        // name Ann, the second copy has 242 and 2Ann_test, not 2142.
        QString copy = message;
        copy.replace(quotedId, QLatin1Char('"') + QString::number(i) + actorId, Qt::CaseSensitive);
        // An empty name occurs nowhere; replacing it would insert the text between all characters.
        if (!actorName.isEmpty())
            copy.replace(actorName, QString::number(i) + actorName + QStringLiteral("_test"), Qt::CaseSensitive);
        emit signal_streamAdded(copy);
    }
}

// Permission is judged by the stored owner; an actorId in the message plays no part. A URL that is
// not stored needs no permission, changes nothing and emits nothing, but is still reported.
void StreamSession::receiveRemoveStream(const QString &message, Json &json, const QString &senderId)
{
    const QString url = json.getString(QStringLiteral("streamUrl"));
    // A refused withdrawal is dropped unreported, as every refused command; its refusal is logged.
    if (streamSessionMemento->mRemoteStreams.contains(url) &&
        !mayActOnStream(QStringLiteral("removeStream"), url, remoteStreamOwner(url), senderId))
        return;
    // remove() returns the number of entries taken out, so a repeated withdrawal signals once.
    if (streamSessionMemento->mRemoteStreams.remove(url) > 0)
        emit signal_streamRemoved(message);
    reportReceived(QStringLiteral("removestream"), url);
}

// A remote stream has its stored text patched, an own stream has its text rebuilt, and an unknown
// URL is merely reported. Listeners get the received message, not the stored text.
void StreamSession::receiveChangeStream(const QString &message, Json &json, const QString &senderId)
{
    const QString url = json.getString(QStringLiteral("streamUrl"));
    Json numbers = json;
    const QString typeText = json.getString(QStringLiteral("streamType"));
    const QString modeText = json.getString(QStringLiteral("playMode"));
    QHash<QString, QString> &remote = streamSessionMemento->mRemoteStreams;
    QHash<QString, QString> &local = streamSessionMemento->mLocalStreams;
    if (remote.contains(url)) {
        // A refused change is logged, not reported, as every refused command.
        if (!mayActOnStream(QStringLiteral("changeStream"), url, remoteStreamOwner(url), senderId))
            return;
        // Only the two changed members are replaced. The rest survives, above all "actorId", which
        // remoteStreamOwner needs for later permission checks.
        QJsonObject stored = QJsonDocument::fromJson(remote.value(url).toUtf8()).object();
        stored.insert(QStringLiteral("streamType"), typeText);
        stored.insert(QStringLiteral("playMode"), modeText);
        remote.insert(url, QString::fromUtf8(QJsonDocument(stored).toJson(QJsonDocument::Indented)));
        emit signal_streamChanged(message);
    } else if (local.contains(url)) {
        // mayActOnStream is not used here because it also accepts the owner, while a change of an
        // own stream takes a teacher or an assistant.
        if (!UserManager::instance()->isTeacherOrAssistant(senderId)) {
            qWarning().noquote() << QStringLiteral("[ERROR] StreamSession::processReceivedMessage: \"changeStream\" of "
                                                   "own stream %1 from \"%2\" dropped: not the teacher or an assistant")
                                        .arg(loggedMessage(url), loggedMessage(senderId));
            return;
        }
        // Rebuilt from the present identity and room, so the next onEnableSend or resendStreams
        // announces the new type and mode. Members that addStreamMembers does not write are gone
        // from the text afterwards.
        const StreamSignalling::SessionInfo own = signalling()->sessionInfo();
        local.insert(url, Json::mapToString(addStreamMembers(own.appId, mStreamRoomId, own.actorId, url,
                                                             numbers.getInt(QStringLiteral("streamType")),
                                                             numbers.getInt(QStringLiteral("playMode")),
                                                             own.actorType, own.actorName)));
        emit signal_streamChanged(message);
    }
    reportReceived(QStringLiteral("changestream"), url);
}

// Passes the text on unparsed with the channel's sender beside it. Nothing is stored:
// mDeviceStatusMsgs holds the texts this client sends again.
void StreamSession::receiveDeviceStatus(const QString &message, Json &, const QString &senderId)
{
    emit signal_streamDeviceStatusUpdated(message, senderId);
}

// Obeys a mute addressed to this client's own actor id. "forAll" is recorded as a further fact
// about the mute and does not widen the address: a message for another actor is ignored even with
// forAll 1.
void StreamSession::receiveMuteAudio(const QString &, Json &json, const QString &)
{
    const QString actorId = json.getString(QStringLiteral("actorId"));
    if (actorId != signalling()->sessionInfo().actorId)
        return;
    // Only the value 1 sets a flag; 0 or another number clears it. The memento is written before
    // the signal, so listeners that read it find the new state.
    streamSessionMemento->mAudioMuted = json.getInt(QStringLiteral("muted")) == 1;
    streamSessionMemento->mAudioMutedForAll = json.getInt(QStringLiteral("forAll")) == 1;
    emit signal_audioMuted(actorId, streamSessionMemento->mAudioMuted, streamSessionMemento->mAudioMutedForAll);
}

// Sets this client's own flag, mVideoMuted. The separate mVideoMutedActors, which
// resendStreamStates consults for other members, is not touched.
void StreamSession::receiveMuteVideo(const QString &, Json &json, const QString &)
{
    const QString actorId = json.getString(QStringLiteral("actorId"));
    if (actorId != signalling()->sessionInfo().actorId)
        return;
    streamSessionMemento->mVideoMuted = json.getInt(QStringLiteral("muted")) == 1;
    emit signal_videoMuted(actorId, streamSessionMemento->mVideoMuted);
}

// The actor is not compared with the own id, so listeners receive requests meant for other members
// too. "from" is the asker as the message body names it.
void StreamSession::receiveGeometryRequest(const QString &, Json &json, const QString &)
{
    const QString actorId = json.getString(QStringLiteral("actorId"));
    const int streamType = json.getInt(QStringLiteral("streamType"));
    const QString url = json.getString(QStringLiteral("streamUrl"));
    emit signal_requestStreamGeometry(actorId, StreamType(streamType), url, json.getString(QStringLiteral("from")));
}

// Emitted whichever actor is named, so a listener has to compare the id itself. The prompt flag is
// true for the value 1 alone.
void StreamSession::receiveAuthorizeStream(const QString &, Json &json, const QString &)
{
    const QString actorId = json.getString(QStringLiteral("actorId"));
    const int streamType = json.getInt(QStringLiteral("streamType"));
    emit signal_streamAuthorized(actorId, StreamType(streamType), json.getInt(QStringLiteral("prompt")) == 1);
}

void StreamSession::receiveVolumeIndication(const QString &, Json &json, const QString &)
{
    const QString actorId = json.getString(QStringLiteral("actorId"));
    emit signal_actorVolumeIndication(actorId, json.getInt(QStringLiteral("volume")));
}

// Hands a publisher's quality report to StreamContext without emitting a signal. The teacher gets
// no exception here, unlike in mayActOnStream.
void StreamSession::receiveStreamQuality(const QString &, Json &json, const QString &senderId)
{
    // The owner is worked out from the last part of this URL, for example "abc" from
    // "live/room/abc", and not from the memento, so a report can be checked even when its stream
    // is not stored.
    const QString url = json.getString(QStringLiteral("streamUrl"));
    const int quality = json.getInt(QStringLiteral("quality"));
    // Only a stream's own publisher may report its quality.
    const QString owner = StreamContext::getUserIdFromStreamId(url.section(QLatin1Char('/'), -1));
    if (senderId.isEmpty() || owner != senderId) {
        qWarning().noquote() << "[ERROR] StreamSession::receiveStreamQuality: \"" + loggedMessage(senderId) +
                                    "\" is not the publisher of " + loggedMessage(url) + ", dropped";
        return;
    }
    StreamContext::updateRemoteStreamQos(url, quality, json.getObjectText(QStringLiteral("qos")));
}

// Stricter than mayActOnStream: not even a teacher or an assistant may answer in another member's
// name.
bool StreamSession::isOwnAnswer(const QString &api, const QString &actorId, const QString &senderId)
{
    // A student answers for himself only: the actor must be the sender the server names.
    if (!senderId.isEmpty() && actorId == senderId)
        return true;
    qWarning().noquote() << QStringLiteral("[ERROR] StreamSession::processReceivedMessage: \"%1\" for \"%2\" from \"%3\" "
                                           "dropped: the sender answers for himself only")
                                .arg(loggedMessage(api), loggedMessage(actorId), loggedMessage(senderId));
    return false;
}

// No actor is read from the message, so a client that receives it applies it to itself; the sender
// chooses whom it reaches by the target.
void StreamSession::receiveEnableTalk(const QString &, Json &json, const QString &)
{
    emit signal_enableTalk(json.getInt(QStringLiteral("enabled")) == 1);
}

// The actor id is matched with the channel's sender; the name and the reason are passed on as the
// message gives them.
void StreamSession::receiveRejectTalk(const QString &, Json &json, const QString &senderId)
{
    const QString actorId = json.getString(QStringLiteral("actorId"));
    if (!isOwnAnswer(QStringLiteral("rejectTalk"), actorId, senderId))
        return;
    const QString actorName = json.getString(QStringLiteral("actorName"));
    emit signal_rejectTalk(actorId, actorName, json.getString(QStringLiteral("reason")));
}

void StreamSession::receivePingStreamTalker(const QString &, Json &json, const QString &)
{
    emit signal_pingStreamTalker(json.getString(QStringLiteral("actorId")));
}

// A value other than 1 in "talking" counts as not talking; the signal is still emitted, so
// listeners hear of both answers.
void StreamSession::receiveStreamTalkerAck(const QString &, Json &json, const QString &senderId)
{
    const QString actorId = json.getString(QStringLiteral("actorId"));
    if (!isOwnAnswer(QStringLiteral("streamTalkerAck"), actorId, senderId))
        return;
    emit signal_streamTalkerAck(actorId, json.getInt(QStringLiteral("talking")) == 1);
}

// The signal's parameter is called streamId but carries the whole "streamUrl" text.
void StreamSession::receiveRepushStream(const QString &, Json &json, const QString &)
{
    emit signal_streamRepushed(json.getString(QStringLiteral("streamUrl")));
}

// Here and in receiveChangeServiceAck, fromActorId comes from the message body, not from the
// channel. In the table, only this one of the two demands the teacher or an assistant.
void StreamSession::receiveChangeService(const QString &, Json &json, const QString &)
{
    const QString serviceName = json.getString(QStringLiteral("serviceName"));
    emit signal_notifyChangeStreamService(serviceName, json.getString(QStringLiteral("fromActorId")));
}

void StreamSession::receiveChangeServiceAck(const QString &, Json &json, const QString &)
{
    const QString serviceName = json.getString(QStringLiteral("serviceName"));
    emit signal_notifyChangeStreamServiceAck(serviceName, json.getString(QStringLiteral("fromActorId")));
}

// A sender missing from the member table who is not the class's teacher still gets through, with
// an empty role, so listeners must be ready for that.
void StreamSession::receiveCheckDevices(const QString &, Json &json, const QString &senderId)
{
    // The body's "actorId" and "actorType" are the sender's own claim; the channel's sender and
    // its role in the member table are what the receiver may trust.
    if (senderId.isEmpty()) {
        qWarning() << "[ERROR] StreamSession::receiveCheckDevices: a command without sender dropped";
        return;
    }
    const QString command = json.getString(QStringLiteral("command"));
    emit signal_deviceCheckCommand(command, senderId, memberRole(senderId));
}

void StreamSession::receiveFloatStream(const QString &message, Json &, const QString &senderId)
{
    emit signal_floatstream(message, senderId);
}

void StreamSession::receiveMirror(const QString &, Json &json, const QString &senderId)
{
    // The students' mirror is the teacher's choice alone.
    const ClassEntry *entry = ClientContext::instance()->getCurrentClass();
    // Narrower than isTeacherOrAssistant: an assistant is refused as well, and so is everyone
    // while there is no current class. The null test has to come before the teacher id is read.
    if (senderId.isEmpty() || !entry || entry->getTeacherId() != senderId) {
        qWarning().noquote() << "[ERROR] StreamSession::receiveMirror: \"bmirror\" from \"" + loggedMessage(senderId)
                                    + "\" dropped: not the class's teacher";
        return;
    }
    // Any value but 0 turns the mirror on, whereas the mute and talk flags accept 1 alone.
    emit signal_mirrorCommand(json.getInt(QStringLiteral("value")) != 0);
}

// An empty id keeps the room already known, so rebuilt addStream texts do not lose their "roomId".
void StreamSession::onEnteredStreamRoom(QString roomId)
{
    if (!roomId.isEmpty())
        mStreamRoomId = roomId;
}

// Clears the room whatever id is given; the argument is not compared with the stored one.
void StreamSession::onLeftStreamRoom(QString)
{
    mStreamRoomId.clear();
}

// Type and mode are written as text, so type 2 becomes "streamType":"2", while "version" is the
// number 1. receiveChangeStream stores its patched values as text too, which keeps both kinds of
// stored stream alike.
QVariantMap StreamSession::addStreamMembers(const QString &appId, const QString &roomId, const QString &actorId,
                                     const QString &streamUrl, int streamType, StreamPlayMode playMode,
                                     const QString &actorType, const QString &actorName)
{
    return {{QStringLiteral("api"), QStringLiteral("addStream")},
                              {QStringLiteral("appId"), appId},
                              {QStringLiteral("roomId"), roomId},
                              {QStringLiteral("actorId"), actorId},
                              {QStringLiteral("streamUrl"), streamUrl},
                              {QStringLiteral("streamType"), QString::number(streamType)},
                              {QStringLiteral("playMode"), QString::number(playMode)},
                              {QStringLiteral("actorType"), actorType},
                              {QStringLiteral("actorName"), actorName},
                              {QStringLiteral("version"), 1}};
}

QString StreamSession::messageTarget()
{
    return signalling()->smallClassTarget();
}
