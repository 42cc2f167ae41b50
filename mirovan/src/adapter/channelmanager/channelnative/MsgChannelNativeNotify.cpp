/*
 * Turns the library's callbacks into signals of the carrier. C strings are converted to QString
 * before the emit, so what is queued to the main thread holds text and no library pointer. Login
 * and disconnect raise an inner signal beside the public one, and a login failure raises the inner
 * one alone; the carrier's watchdog and retries hang on these. The other signals go straight to
 * the carrier's users. A callback that finds no channel set is at most logged.
 */
#include "adapter/channelmanager/channelnative/MsgChannelNativeNotify.h"

#include "adapter/channelmanager/channelnative/MsgChannelNative.h"
#include "logtext/LoggedMessage.h"
#include "utils/utility/Utility.h"

#include <QDebug>

// The library makes this call on the thread that called enterRoom, so receivers living there can
// get the signal before enterRoom returns.
void MsgChannelNofify::onStartConnect()
{
    qInfo().noquote() << "channellog::MsgChannelNofify::onStartConnect";
    if (mChannel)
        emit mChannel->signal_startConnect();
}

// Logged only: a connection is not yet a login, and the carrier acts on loginResponse or
// loginFailed.
void MsgChannelNofify::onConnectSucess()
{
    qInfo().noquote() << "channellog::MsgChannelNofify::onConnectSucess";
}

void MsgChannelNofify::loginResponse()
{
    qInfo().noquote() << "channellog::MsgChannelNofify::loginResponse";
    if (!mChannel)
        return;
    // Queued calls to one thread keep their order, so outside receivers on the carrier's thread
    // hear of the login before its own slot starts the watchdog.
    emit mChannel->signal_loginResponse();
    emit mChannel->signal_innerLoginResponse();
}

// This name hides QObject::disconnect inside the class; undoing a Qt connection from here needs
// the qualified name.
void MsgChannelNofify::disconnect()
{
    qInfo().noquote() << "channellog::MsgChannelNofify::disconnect";
    if (!mChannel)
        return;
    emit mChannel->signal_disconnect();
    emit mChannel->signal_innerDisconnect();
}

// The public signal_loginFailed is not emitted here: the carrier's slot does that, once the code
// rules out a retry or the retries are used up.
void MsgChannelNofify::loginFailed(int reason)
{
    qInfo().noquote() << "channellog::MsgChannelNofify::loginFailed:" + QString::number(reason);
    if (mChannel)
        emit mChannel->signal_innerLoginFailed(reason);
}

// The false marks a message that came without a sender, so receivers can tell it from one whose
// named sender is an empty text.
void MsgChannelNofify::onReciveStream(const char *mtype, const char *message)
{
    if (mChannel)
        emit mChannel->signal_onReciveStream(fromUtf8Text(mtype), fromUtf8Text(message), QString(), false);
}

// The true says that the id came with the callback. Stream messages are not logged here, unlike
// the low-priority ones.
void MsgChannelNofify::onReciveStreamFrom(const char *mtype, const char *message, const char *userid)
{
    if (mChannel)
        emit mChannel->signal_onReciveStream(fromUtf8Text(mtype), fromUtf8Text(message), fromUtf8Text(userid), true);
}

// Shares the path of the form with a sender, passing null for the id, so both are logged and
// emitted alike.
void MsgChannelNofify::onReciveLowQualityMsg(const char *mtype, const char *message)
{
    onReciveLowQualityMsgFrom(mtype, message, nullptr);
}

void MsgChannelNofify::onReciveLowQualityMsgFrom(const char *mtype, const char *message, const char *userid)
{
    const QString type = fromUtf8Text(mtype);
    const QString text = fromUtf8Text(message);
    const QString sender = fromUtf8Text(userid);
    // The sender is logged too, so a ping answer can be traced to the member it counted for.
    qInfo().noquote() << "channellog::MsgChannelNofify::onReciveLowQualityMsg:type:" + loggedMessage(type) + ",messageStr:" + loggedMessage(text) +
                             ",from:" + loggedMessage(sender);
    // The signal carries the converted texts themselves; loggedMessage is applied to the log line
    // only.
    if (mChannel)
        emit mChannel->signal_onReciveLowQualityMsg(type, text, sender);
}

void MsgChannelNofify::onServerPushMessage(const char *type, const char *message)
{
    const QString kind = fromUtf8Text(type);
    const QString text = fromUtf8Text(message);
    qInfo().noquote() << "channellog::MsgChannelNofify::onServerPushMessage:type:" + loggedMessage(kind) + ",message:" + loggedMessage(text);
    if (mChannel)
        emit mChannel->signal_onServerPushMessage(kind, text);
}

// The signal takes text, so a value of 42 goes out as "42".
void MsgChannelNofify::onPong(int value)
{
    qInfo().noquote() << "channellog::MsgChannelNofify::onPong:" + QString::number(value);
    if (mChannel)
        emit mChannel->signal_onPong(QString::number(value));
}

void MsgChannelNofify::onRecvUnusualNOtify(const char *text)
{
    const QString notice = fromUtf8Text(text);
    qInfo().noquote() << "channellog::MsgChannelNofify::onRecvUnusualNOtify:" + loggedMessage(notice);
    if (mChannel)
        emit mChannel->signal_onRecvUnusualNOtify(notice);
}

void MsgChannelNofify::onKeyMessageSent(const char *key, const char *value)
{
    const QString name = fromUtf8Text(key);
    const QString sent = fromUtf8Text(value);
    qInfo().noquote() << "channellog::MsgChannelNofify::onKeyMessageSent:" + loggedMessage(name) + ",sendStr:" + loggedMessage(sent);
    if (mChannel)
        emit mChannel->signal_onKeyMessageSent(name, sent);
}

void MsgChannelNofify::onDisplayClassOperate(const char *cmdtype, const char *unixtime)
{
    const QString type = fromUtf8Text(cmdtype);
    // The time is logged as received and cut only for the signal: "1700000000.25" goes out as
    // "1700000000", and a text without a point passes whole.
    const QString time = fromUtf8Text(unixtime);
    qInfo().noquote() << "channellog::MsgChannelNofify::onDisplayClassOperate:" + loggedMessage(type) + ",unixtime:" + loggedMessage(time);
    // Whole seconds: the part before a fractional point.
    if (mChannel)
        emit mChannel->signal_onDisplayClassOperate(type, time.section(QLatin1Char('.'), 0, 0));
}

void MsgChannelNofify::onScanQRCodeUpload(const char *text)
{
    const QString json = fromUtf8Text(text);
    qInfo().noquote() << "channellog::MsgChannelNofify::onScanQRCodeUpload:" + loggedMessage(json);
    if (mChannel)
        emit mChannel->signal_onScanQRCodeUpload(json);
}

// Writes no log line of its own; level and text leave only through the signal.
void MsgChannelNofify::onRecordLog(const char *level, const char *text)
{
    if (mChannel)
        emit mChannel->signal_onRecordLog(fromUtf8Text(level), fromUtf8Text(text));
}

// This listener holds its own mChannel, so the carrier has to set it on both listeners; otherwise
// the member callbacks would be logged and go no further.
void MsgChannelMemebersNofify::onMemberChanged(int onlinecounts)
{
    qInfo().noquote() << "channellog::MsgChannelNofify::onMemberChanged:" + QString::number(onlinecounts);
    if (mChannel)
        emit mChannel->signal_onMemberChanged(onlinecounts);
}

void MsgChannelMemebersNofify::onRecvOnlineMemberData(const char *text)
{
    const QString data = fromUtf8Text(text);
    qInfo().noquote() << "channellog::MsgChannelNofify::onRecvOnlineMemberData:" + loggedMessage(data);
    if (mChannel)
        emit mChannel->signal_onRecvOnlineMemberData(data);
}

// The text is handed on unparsed, so whoever receives the signal has to cope with malformed JSON.
void MsgChannelMemebersNofify::onRecvMemberStateChange(const char *json)
{
    const QString data = fromUtf8Text(json);
    qInfo().noquote() << "channellog::MsgChannelNofify::onRecvMemberStateChange:" + loggedMessage(data);
    if (mChannel)
        emit mChannel->signal_onRecvMemberStateChange(data);
}

// Search results arrive here because searchMembers gives the carrier no return value to use.
void MsgChannelMemebersNofify::onRecvSearchResult(const char *text)
{
    const QString data = fromUtf8Text(text);
    qInfo().noquote() << "channellog::MsgChannelNofify::onRecvSearchResult:" + loggedMessage(data);
    if (mChannel)
        emit mChannel->signal_onRecvSearchResultData(data);
}
