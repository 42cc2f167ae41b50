/*
 * Enters a signalling room through a channel object made by the library and sees its login
 * through. enterRoom picks the plain or secure address, builds the configuration and hands it
 * over; sends then go straight to the channel as UTF-8. The listeners' inner signals come back to
 * three slots, which start the backlog watchdog, report a disconnect, or choose between a retry
 * and giving up. A retry is a delayed reconnect tied to the visit count, so reset or a new
 * enterRoom voids it. Without a channel object, requests are dropped.
 */
#include "adapter/channelmanager/channelnative/MsgChannelNative.h"

#include "adapter/business/HostUrlCenter.h"
#include "adapter/channelmanager/ChannelConfig.h"
#include "adapter/channelmanager/channelnative/MsgChannelNativeNotify.h"
#include "model/serialization/StateLocalSaver.h"
#include "report/ReportFunctions.h"

#include <QDebug>
#include <QJsonDocument>
#include <QJsonObject>
#include <QTimer>
#include <QTimerEvent>

namespace {

// Saved as "true" once a login over https has succeeded; enterRoom then starts with the secure
// address instead of reaching it after a failure.
const char kHttpsKey[] = "key_use_https_channel";

// Filled with the library's exports at first use and returned by reference, so that setLibrary can
// replace the contents.
MsgChannelNative::Library &library()
{
    static MsgChannelNative::Library lib{&createChannelInterface, &releaseChannelInterface};
    return lib;
}

// The returned bytes live until the end of the full expression, so constData() is valid for the
// library call it is written in; a pointer kept beyond that statement would dangle.
QByteArray utf8(const QString &text)
{
    return text.toUtf8();
}

// The configuration naming our listener as the extended one, so that the library names each
// message's sender for the receivers to check; a text that is no configuration is passed on as
// it is, for the library to refuse.
QString withSenderListener(const QString &config)
{
    QJsonDocument doc = QJsonDocument::fromJson(config.toUtf8());
    // Broken or empty text gives a null document, and an array is no object either, so all three
    // return unchanged.
    if (!doc.isObject())
        return config;
    QJsonObject object = doc.object();
    object.insert(QStringLiteral("senderListener"), kSenderListenerVersion2);
    return QString::fromUtf8(QJsonDocument(object).toJson(QJsonDocument::Compact));
}

} // namespace

// Affects carriers constructed afterwards. An existing one keeps its own copy, so its channel is
// released by the same library that created it.
void MsgChannelNative::setLibrary(Library lib)
{
    library() = lib;
}

// The class declares mLibrary before mChannelInner, so it is set first; swapping the two members
// would call create through a table not yet filled. The listeners get no QObject parent, which
// leaves deleting them to the destructor.
MsgChannelNative::MsgChannelNative(QObject *parent)
    : MsgChannelBase(parent),
      mLibrary(library()),
      mChannelInner(mLibrary.create ? mLibrary.create() : nullptr),
      mNotify(new MsgChannelNofify()),
      mMembersNotify(new MsgChannelMemebersNofify())
{
    if (mChannelInner) {
        mChannelInner->setListener(mNotify);
        mChannelInner->setRoomListener(mMembersNotify);
    }
    mNotify->setChannel(this);
    mMembersNotify->setChannel(this);
}

MsgChannelNative::~MsgChannelNative()
{
    // The library's connection goes first, so no listener is called once deleted.
    if (mChannelInner && mLibrary.release)
        mLibrary.release(mChannelInner);
    mChannelInner = nullptr;
    delete mNotify;
    delete mMembersNotify;
}

// Qt::UniqueConnection lets enterRoom run twice without a reset and still have each slot called
// once per signal. The connection type stays automatic, so a signal emitted on the library's
// thread is queued to the carrier's thread, where the slots use the members without a lock.
void MsgChannelNative::connectInnerSignals()
{
    connect(this, &MsgChannelNative::signal_innerLoginResponse, this, &MsgChannelNative::slot_onInnerLoginResponse,
            Qt::UniqueConnection);
    connect(this, &MsgChannelNative::signal_innerDisconnect, this, &MsgChannelNative::slot_onInnerDisconnect,
            Qt::UniqueConnection);
    connect(this, &MsgChannelNative::signal_innerLoginFailed, this, &MsgChannelNative::slot_onInnerLoginFailed,
            Qt::UniqueConnection);
}

void MsgChannelNative::disconnectInnerSignals()
{
    disconnect(this, &MsgChannelNative::signal_innerLoginResponse, this, &MsgChannelNative::slot_onInnerLoginResponse);
    disconnect(this, &MsgChannelNative::signal_innerDisconnect, this, &MsgChannelNative::slot_onInnerDisconnect);
    disconnect(this, &MsgChannelNative::signal_innerLoginFailed, this, &MsgChannelNative::slot_onInnerLoginFailed);
}

// Zero or less becomes 1, because a zero timer would fire on every pass of the event loop. A
// running watchdog keeps its old period.
void MsgChannelNative::setWatchdogIntervalMs(int milliseconds)
{
    mWatchdogIntervalMs = qMax(1, milliseconds);
}

void MsgChannelNative::stopWatchdog()
{
    if (mWatchdogTimerId != 0) {
        killTimer(mWatchdogTimerId);
        // Must return to 0, since slot_onInnerLoginResponse starts a new timer only then.
        mWatchdogTimerId = 0;
    }
}

void MsgChannelNative::enterRoom()
{
    if (!mChannelInner)
        return;
    mLoggedInOnce = false;
    mLeft = false;
    mFailedCount = 0;
    ++mVisit;
    // Connected before the channel is told to enter, since its answers may come from another
    // thread before that call returns.
    connectInnerSignals();

    const QString useHttps = StateLocalSaver::getDataBindUser(QString::fromLatin1(kHttpsKey));
    QString address = getImServerUrl();
    mUseHttps = false;
    if (useHttps == QLatin1String("true")) {
        address = getImServerHttpsUrl();
        mUseHttps = true;
    }
    if (mUseHttps) {
        qInfo().noquote() << "channellog::connect with https address:" + address;
        reportChannelLog(QStringLiteral("cpp-channel-connect-with-https"), QString());
    } else {
        qInfo().noquote() << "channellog::connect with http address:" + address;
        reportChannelLog(QStringLiteral("cpp-channel-connect-with-http"), QString());
    }

    const QString config = withSenderListener(ChannelConfig().getNativeConfigStr(address));
    // Log only what withoutSecrets returns; the full configuration goes to the channel alone.
    qInfo().noquote() << "channellog::MsgChannelNative::enterRoom:" + ChannelConfig::withoutSecrets(config);
    mChannelInner->enterRoom(config.toUtf8().constData());
}

void MsgChannelNative::reset()
{
    if (!mChannelInner)
        return;
    stopWatchdog();
    // Comes before leaveRoom, so a failure signalled while leaving starts no retry.
    disconnectInnerSignals();
    mChannelInner->leaveRoom();
    mLeft = true;
    ++mVisit;
    mLoggedInOnce = false;
    mFailedCount = 0;
}

// True means the message was handed to the channel, not that it was delivered. Only the exact text
// "1" asks for saving; "true" or an empty text counts as no.
bool MsgChannelNative::sendStreamByChannel(const QString type, const QString &message, const QString &targetUserId,
                                           const QString save, bool noServerCache)
{
    if (!mChannelInner) {
        qWarning().noquote() << "channellog::MsgChannelNative::sendStreamByChannel:mChannelInner is empty";
        return false;
    }
    mChannelInner->sendMessage(utf8(type).constData(), utf8(message).constData(), utf8(targetUserId).constData(),
                               save == QLatin1String("1"), noServerCache);
    return true;
}

bool MsgChannelNative::sendRewardByChannel(const QString type, const QString &message, const QString &extra)
{
    if (!mChannelInner) {
        qWarning().noquote() << "channellog::MsgChannelNative::sendRewardByChannel:mChannelInner is empty";
        return false;
    }
    mChannelInner->sendAward(utf8(type).constData(), utf8(message).constData(), utf8(extra).constData());
    return true;
}

void MsgChannelNative::sendLowQualityMsg(const QString &type, const QString &message, const QString &targetUserId)
{
    if (!mChannelInner)
        return;
    mChannelInner->sendNetState(utf8(type).constData(), utf8(message).constData(), utf8(targetUserId).constData());
}

void MsgChannelNative::sendOnlineMembeListReq(int start, int end)
{
    if (!mChannelInner) {
        qWarning().noquote() << "channellog::MsgChannelNative::sendOnlineMembeListReq:mChannelInner is empty";
        return;
    }
    mChannelInner->getMembers(start, end);
}

void MsgChannelNative::sendLargeClassMemberSearchReq(const QString &searchText)
{
    if (!mChannelInner) {
        qWarning().noquote() << "channellog::MsgChannelNative::sendLargeClassMemberSearchReq:mChannelInner is empty";
        return;
    }
    mChannelInner->searchMembers(utf8(searchText).constData());
}

void MsgChannelNative::slot_onInnerLoginResponse()
{
    mLoggedInOnce = true;
    mFailedCount = 0;
    // A repeated login keeps the running timer; starting another would overwrite the id and leave
    // the first one firing with no way to stop it.
    if (mWatchdogTimerId == 0)
        mWatchdogTimerId = startTimer(mWatchdogIntervalMs);
    // Saved only now that the secure address has brought a login, not when a retry merely tries
    // it.
    if (mUseHttps)
        StateLocalSaver::saveDataBindUser(QString::fromLatin1(kHttpsKey), QStringLiteral("true"), true);
}

// Reported only: a retry starts from a failed login, not from a disconnect.
void MsgChannelNative::slot_onInnerDisconnect()
{
    reportChannelLog(QStringLiteral("cpp-channel-disconnect"), QString());
}

// Codes 1, 2 and 4 end the attempt at once, even after an earlier login. Other codes are retried
// without limit once this visit has logged in, and up to kMaxLoginRetries times before that:
// failures one to three find counts 0, 1 and 2 and schedule a reconnect, the fourth finds 3 and
// emits signal_loginFailed.
void MsgChannelNative::slot_onInnerLoginFailed(int code)
{
    qInfo().noquote() << "channellog::slot_onInnerLoginFailed:code:" + QString::number(code);
    if (code == 1 || code == 2 || code == 4) {
        emit signal_loginFailed(QStringLiteral("server-connect-failed-%1").arg(code));
        qWarning().noquote() << "channellog::server-connect-failed:" + QString::number(code);
        reportChannelLog(QStringLiteral("cpp-channel-LoginFailed-stop"), QString());
        return;
    }
    if (mLoggedInOnce) {
        qInfo().noquote() << "channellog::connect-failed:reconnect";
        scheduleReconnect();
        return;
    }
    if (mFailedCount < kMaxLoginRetries) {
        qInfo().noquote() << "channellog::left try count,:reconnect";
        scheduleReconnect();
    } else {
        qWarning().noquote() << "channellog::excced try count connect-failed";
        emit signal_loginFailed(QStringLiteral("server-connect-failed-try-excedd-maxcount"));
        reportChannelLog(QStringLiteral("cpp-channel-LoginFailed-try-exceed-maxcount"), QString());
    }
    ++mFailedCount;
}

// A failure on plain http moves to the secure address without changing the line; a failure already
// on https changes the line first. From a plain start, the first retry thus keeps the line, and
// the second and third each change it.
void MsgChannelNative::scheduleReconnect()
{
    const bool switchLine = mUseHttps;
    if (switchLine) {
        HostUrlCenter::instance()->changeLine(QStringLiteral("imserverUrl"));
        HostUrlCenter::instance()->setLineIndex(QStringLiteral("imserverUrl"), true);
    }
    // Read after the line change, so that the retry goes to the new line.
    const QString address = getImServerHttpsUrl();
    const int visit = mVisit;
    // With this as context, the timer is dropped if the carrier is destroyed. A retry scheduled at
    // visit 1 finds visit 3 after reset and enterRoom; mLeft is false again by then, so only the
    // count stops it.
    QTimer::singleShot(kReconnectDelayMs, this, [this, address, visit] {
        if (mLeft || visit != mVisit || !mChannelInner)
            return;
        mUseHttps = true;
        mChannelInner->reconnect(address.toUtf8().constData());
        qInfo().noquote() << "channellog::reconnect with https address:" + address;
        reportChannelLog(QStringLiteral("cpp-channel-reconnect-with-https"), QString());
    });
}

// Each tick only logs and reports; nothing is sent again, and a backlog that lasts is reported
// once per period.
void MsgChannelNative::timerEvent(QTimerEvent *event)
{
    if (!mChannelInner) {
        stopWatchdog();
        return;
    }
    if (event->timerId() != mWatchdogTimerId)
        return;
    switch (mChannelInner->backlogState()) {
    case 1:
        qWarning().noquote() << "channellog::send without ack exceed 8 seconds";
        reportChannelLog(QStringLiteral("send-without-ack-exceed-8-seconds"), QString());
        break;
    case 2:
        qWarning().noquote() << "channellog::send without ack exceed 500";
        reportChannelLog(QStringLiteral("send-without-ack-exceed-500"), QString());
        break;
    default:
        break;
    }
}
