/*
 * Chooses the media engine for the current class from the client's settings, starts it with a JSON
 * text made for it, and replaces it when the choice or its configuration changes.
 * updateStreamContext decides, m_currentService remembers what was started, and the table of
 * initializers does the starting. If the old engine cannot finish its teardown at once, the choice
 * waits in m_pendingService until signal_uninitialized arrives. A failed start clears both names,
 * so the next update begins afresh. The public initializeStreamContext has to run first, because
 * it connects the failure signal.
 */
#include "streamcontextmanager/StreamContextManager.h"

#include "ClientContext.h"
#include "adapter/agoraadapter/AgoraStreamContext.h"
#include "adapter/qormediaadapter/live/KmStreamContext.h"
#include "adapter/qormediaadapter/rtc/RtcStreamContext.h"
#include "adapter/streamcontext/StreamContext.h"
#include "adapter/streamcontext/StreamContextSignal.h"
#include "adapter/trtcadapter/TRtcStreamContext.h"
#include "adapter/zegoadapter/ZegoStreamContext.h"
#include "model/ClassEntry.h"
#include "model/User.h"
#include "report/ReportFunctions.h"

#include <QDebug>
#include <QJsonDocument>
#include <QJsonObject>
#include <QMap>
#include <QSize>

namespace {

constexpr int kLargeClassMode = 3;

// Without a client every setting reads as empty, so callers treat a missing client like an unset
// value.
QString setting(const char *key)
{
    ClientContext *client = ClientContext::instance();
    return client ? client->getConfigValue(QLatin1String(key)) : QString();
}

bool isLargeClass()
{
    ClientContext *client = ClientContext::instance();
    return client && client->getClassMode() == kLargeClassMode;
}

const User *currentUser()
{
    ClientContext *client = ClientContext::instance();
    return client ? client->getCurrentUser() : nullptr;
}

// The setting is written like "1280*720"; an empty one, or one without exactly two parts, leaves
// 640 by 480. In a large class with backupMixStream on, wider seats are cut down: 1280*720 becomes
// 640 by 480, while 320*240 stays.
QSize seatSize()
{
    QSize size(640, 480);
    const QString resolution = setting("seatResolution");
    const QStringList parts = resolution.split(QLatin1Char('*'));
    if (!resolution.isEmpty() && parts.size() == 2)
        size = QSize(parts.at(0).toInt(), parts.at(1).toInt());
    if (size.width() > 0 && size.height() > 0 && isLargeClass() && setting("backupMixStream") == "true"
        && size.width() > 640)
        size = QSize(640, 480);
    return size;
}

// Member order matters to the engines' readers, so the text is written member by member.
class OrderedJson
{
public:
    // Qt writes an object with this one member, which takes care of escaping, and the outer braces
    // are then cut off: {"fps":"15"} becomes "fps":"15". One QJsonObject for all members would
    // sort them by key.
    OrderedJson &text(const char *key, const QString &value)
    {
        m_members << QString::fromUtf8(QJsonDocument(QJsonObject{{QLatin1String(key), value}}).toJson(
                                           QJsonDocument::Compact))
                         .mid(1)
                         .chopped(1);
        return *this;
    }
    // The value goes out without quotes. The key is inserted unescaped, so it must be plain text.
    OrderedJson &number(const char *key, qint64 value)
    {
        m_members << QStringLiteral("\"%1\":%2").arg(QLatin1String(key)).arg(value);
        return *this;
    }
    QString toString() const { return QLatin1Char('{') + m_members.join(QLatin1Char(',')) + QLatin1Char('}'); }

private:
    QStringList m_members;
};

} // namespace

StreamContextManager::StreamContextManager()
{
    m_engines.insert(QStringLiteral("agora"), &AgoraStreamContext::initialize);
    m_engines.insert(QStringLiteral("rtc"), &RtcStreamContext::initialize);
    m_engines.insert(QStringLiteral("zego"), &ZegoStreamContext::initialize);
    m_engines.insert(QStringLiteral("trtc"), &TRtcStreamContext::initialize);
    // The live-mode engine takes no configuration, so the lambda drops the text to fit the common
    // signature.
    m_engines.insert(QStringLiteral("km"), [](const QString &) { KmStreamContext::initialize(); });
}

StreamContextManager::~StreamContextManager() = default;

// Replaces an entry of the same name. A running engine is not touched; the new function is used at
// the next start.
void StreamContextManager::setEngineInitializer(const QString &engine, EngineInitializer initializer)
{
    m_engines.insert(engine, std::move(initializer));
}

void StreamContextManager::initializeStreamContext()
{
    qDebug() << "StreamContextManager::initializeStreamContext";
    // Queued connections can carry these types only once they are registered by name.
    qRegisterMetaType<QMap<QObject *, StreamVolumeLevel>>("QMap<QObject*, StreamVolumeLevel>");
    qRegisterMetaType<StreamQuality>("StreamQuality");
    qRegisterMetaType<StreamDeviceWorkingState>("StreamDeviceWorkingState");
    qRegisterMetaType<StreamDeviceType>("StreamDeviceType");
    qRegisterMetaType<StreamVolumeType>("StreamVolumeType");
    qRegisterMetaType<QHash<QString, QString>>("QHash<QString, QString>");
    // The unique connection keeps a repeated call from handling one failure twice.
    connect(StreamContextSignal::instance(), &StreamContextSignal::signal_initializeFailed, this,
            &StreamContextManager::streamContextInitializeFailed, Qt::UniqueConnection);
}

void StreamContextManager::uninitializeStreamContext()
{
    // A switch still waiting for the old engine must not start the new one after the exit.
    stopAwaitingTeardown();
    m_pendingService.clear();
    StreamContext::uninitialize();
    // With the name forgotten, a later updateStreamContext starts an engine directly instead of
    // tearing one down first.
    m_currentService.clear();
    qDebug() << "StreamContextManager::uninitializeStreamContext";
}

// Returns the chosen service, even if its engine still has to wait for the old one. A true answer
// from updateConfig means that the running engine cannot take the new configuration and has to be
// rebuilt.
QString StreamContextManager::updateStreamContext(bool rejoin)
{
    ClientContext *client = ClientContext::instance();
    QString candidate = setting("streamService");
    qDebug().noquote() << "StreamContextManager::updateStreamContext: " + candidate;

    if (isLargeClass()) {
        const User *user = currentUser();
        const bool backup = setting("backupMixStream") == "true";
        const bool teacher = user && user->isTeacher();
        const bool student = user && user->isStudent();
        const ClassEntry *entry = client ? client->getCurrentClass() : nullptr;
        const bool lianMai = entry && entry->needLianMai();
        if (!(backup && teacher)) {
            // With backup on, the teacher has been excluded above, so only a student in a class
            // with needLianMai passes. With backup off, the teacher passes, and so does everyone
            // else if the class has needLianMai.
            const bool allowed = teacher || (lianMai && (!backup || student));
            const QString coHost = setting("lianMaiStreamService");
            if (allowed && !coHost.isEmpty() && coHost != candidate)
                candidate = coHost;
        }
    }
    if (client)
        client->setStreamService(candidate);

    // An empty choice means the live-mode engine, stored as "km"; it is also returned as "km", so a
    // caller that compares the answer with getStreamService sees no change of service.
    const QString chosen = candidate.isEmpty() ? QStringLiteral("km") : candidate;
    if (m_awaitingTeardown) {
        // Starting now would run a second engine beside the one still tearing down, and the
        // delayed start would create it again: the latest choice waits in its place.
        qDebug().noquote() << "--stream service waits for the old one's teardown:" + chosen;
        // The last choice wins: if zego waits and rtc is chosen before the teardown ends, only rtc
        // is started.
        m_pendingService = candidate;
        return chosen;
    }
    // Comparing chosen, not candidate, lets an empty choice match a running "km".
    if (chosen == m_currentService) {
        qDebug() << "--stream service not changed";
        if (candidate == "agora") {
            // updateConfig is called whatever rejoin says, but the engine is kept only on a
            // rejoin. Otherwise agora is rebuilt even with an unchanged configuration; the engines
            // below ignore rejoin.
            if (!StreamContext::updateConfig(makeAgoraConfigJson()) && rejoin)
                return candidate;
            qDebug() << "-- agroa appId changed or using dynamic key";
        } else if (candidate == "zego") {
            if (!StreamContext::updateConfig(makeZegoConfigJson()))
                return candidate;
            qDebug() << "--zego appId or businessType changed";
        } else if (candidate == "rtc") {
            if (!StreamContext::updateConfig(makeRtcConfigJson()))
                return candidate;
            qDebug() << "--rtc appId changed";
        } else if (candidate == "trtc") {
            if (!StreamContext::updateConfig(makeTRtcConfigJson()))
                return candidate;
            qDebug() << "--trtc appId changed";
        } else {
            // The live-mode engine has no configuration that could have changed, so it simply
            // keeps running.
            return chosen;
        }
    }

    if (m_currentService.isEmpty()) {
        initializeStreamContext(candidate);
    } else {
        qDebug().noquote() << "--uninitialize origin stream service:" + m_currentService;
        StreamContext::uninitialize();
        m_currentService.clear();
        // An engine that is already down gets its successor at once; otherwise the start is left
        // to delayInitializeStreamContext.
        if (StreamContext::isUninitialized()) {
            initializeStreamContext(candidate);
        } else {
            m_pendingService = candidate;
            // A flag of its own is needed because an empty m_pendingService is a valid choice, the
            // live-mode engine.
            m_awaitingTeardown = true;
            connect(StreamContextSignal::instance(), &StreamContextSignal::signal_uninitialized, this,
                    &StreamContextManager::delayInitializeStreamContext, Qt::UniqueConnection);
        }
    }
    return chosen;
}

void StreamContextManager::delayInitializeStreamContext()
{
    // The wait ends before the start, so that the teardown signal of a later switch does not
    // trigger this slot again.
    stopAwaitingTeardown();
    // A copy is needed: the member is cleared next, and a start that fails clears it again while
    // the name is still in use for the report.
    const QString service = m_pendingService;
    m_pendingService.clear();
    initializeStreamContext(service);
}

// Flag and connection always change together here. Calling this with no wait going on does no
// harm, as there is then nothing to disconnect.
void StreamContextManager::stopAwaitingTeardown()
{
    m_awaitingTeardown = false;
    disconnect(StreamContextSignal::instance(), &StreamContextSignal::signal_uninitialized, this,
               &StreamContextManager::delayInitializeStreamContext);
}

void StreamContextManager::streamContextInitializeFailed()
{
    // A wait for the old engine's teardown ends too: with its service forgotten, the delayed start
    // would bring up the live-mode engine nobody chose.
    stopAwaitingTeardown();
    m_currentService.clear();
    m_pendingService.clear();
}

void StreamContextManager::initializeStreamContext(const QString &service)
{
    static const QStringList kNamedEngines{"agora", "zego", "rtc", "trtc"};
    QString vendor = service;
    if (kNamedEngines.contains(service)) {
        // Set before the configuration is built, because makeZegoConfigJson reads it, and before
        // the start, because a failure reported during the start clears it. Setting it afterwards
        // would bring back the name of an engine that never ran.
        m_currentService = service;
        QString config;
        if (service == "agora")
            config = makeAgoraConfigJson();
        else if (service == "zego")
            config = makeZegoConfigJson();
        else if (service == "rtc")
            config = makeRtcConfigJson();
        else
            config = makeTRtcConfigJson();
        startEngine(service, config);
    } else {
        vendor = QStringLiteral("km");
        // The live-mode engine serves every other value. An empty value is stored as "km", so a
        // later switch sees a running service and tears the live-mode context down first.
        if (m_currentService != vendor) {
            // An unlisted name is kept as it is: "foo" runs the live-mode engine but is remembered
            // as "foo", so choosing "foo" again counts as no change.
            m_currentService = service.isEmpty() ? vendor : service;
            startEngine(vendor, QString());
        }
    }
    qDebug() << " FUN:" << "StreamContextManager::initializeStreamContext" << " LINE:" << __LINE__;
    reportKeyEvent(QStringLiteral("av_init"), QStringLiteral("1000"), QString(), vendor, service);
}

void StreamContextManager::startEngine(const QString &engine, const QString &configJson)
{
    // An unknown name yields an empty function, which the next line tests for; calling it would
    // throw.
    const EngineInitializer initializer = m_engines.value(engine);
    if (!initializer) {
        // No engine of that name to start: told as an engine that cannot start, so the service is forgotten.
        qWarning().noquote() << "[ERROR] StreamContextManager::initializeStreamContext: no engine for " + engine;
        // Once connected, streamContextInitializeFailed answers this by clearing the
        // m_currentService that the caller has just set.
        emit StreamContextSignal::instance()->signal_initializeFailed();
        return;
    }
    initializer(configJson);
}

// The same text serves to start the engine and, through updateConfig, to look for changes. Width
// is written as a string and height as a number, so a seat of 640 by 480 ends in
// "width":"640","height":480.
QString StreamContextManager::makeAgoraConfigJson()
{
    const User *user = currentUser();
    const QSize seat = seatSize();
    const QString json = OrderedJson()
                             .text("vendorKey", setting("streamSdkAppId"))
                             .text("userId", user ? user->getId() : QString())
                             .text("dynamicKey", setting("agoraDynamicKey"))
                             .text("recordingKey", setting("agoraRecordingKey"))
                             .text("fps", QString::number(ClientContext::configInt(QStringLiteral("seatFps"))))
                             .text("bitrate", QString::number(ClientContext::configInt(QStringLiteral("seatCaptureBitrate"))))
                             .text("width", QString::number(seat.width()))
                             .number("height", seat.height())
                             .toString();
    // The keys stay out of the log.
    qDebug().noquote() << "StreamContextManager::makeAgoraConfigJson: vendorKey=" + setting("streamSdkAppId")
                              + " fps=" + QString::number(ClientContext::configInt(QStringLiteral("seatFps"))) + " size="
                              + QString::number(seat.width()) + "x" + QString::number(seat.height());
    return json;
}

QString StreamContextManager::makeZegoConfigJson()
{
    const User *user = currentUser();
    // True if a large class runs another engine than streamService names. With streamService
    // "agora" and lianMaiStreamService "zego", the running "zego" differs, so the lianMai id and
    // sign key are used. This relies on m_currentService already naming the engine being
    // configured.
    const bool coHost = isLargeClass() && m_currentService != setting("streamService");
    const QString appId = setting(coHost ? "lianMaiStreamSdkAppId" : "streamSdkAppId");
    // An unknown user counts as someone other than the teacher here.
    const bool needRtmpPlayer = coHost && !(user && user->isTeacher());
    // The id passes through an unsigned number, so text that is no number is sent as "0". The
    // server URL is left empty only if largeClassSingleStream is exactly "disabled"; an unset
    // value keeps it.
    return OrderedJson()
        .text("appId", QString::number(appId.toUInt()))
        .text("userId", user ? user->getId() : QString())
        .text("appSignature", setting(coHost ? "lianMaiStreamSdkSignKey" : "streamSdkSignKey"))
        .number("businessType", ClientContext::configInt(QStringLiteral("streamSdkBusinessType")))
        .text("forLargeClass", isLargeClass() ? "true" : "false")
        .text("streamServerUrl",
              setting("largeClassSingleStream") == "disabled" ? QString() : setting("streamServerUrl"))
        .text("needRtmpPlayer", needRtmpPlayer ? "true" : "false")
        .toString();
}

// Seat size, frame rate and bitrate are not part of this text, so changing them does not alter
// what updateConfig is given, unlike for agora and trtc.
QString StreamContextManager::makeRtcConfigJson()
{
    const User *user = currentUser();
    return OrderedJson()
        .text("appId", setting("streamSdkAppId"))
        .text("userId", user ? user->getId() : QString())
        .text("userName", user ? user->getName() : QString())
        .text("rtcReportServerUrl", setting("rtcReportServerUrl"))
        .toString();
}

// A TRTC userSig is valid for one userId, so both come from the settings as a pair and not from
// the current user.
QString StreamContextManager::makeTRtcConfigJson()
{
    const QSize seat = seatSize();
    return OrderedJson()
        .text("appId", setting("streamSdkAppId"))
        .text("userId", setting("trtcUserId"))
        .text("userSig", setting("trtcUserSig"))
        .text("fps", QString::number(ClientContext::configInt(QStringLiteral("seatFps"))))
        .text("bitrate", QString::number(ClientContext::configInt(QStringLiteral("seatCaptureBitrate"))))
        .text("width", QString::number(seat.width()))
        .number("height", seat.height())
        .toString();
}
