/*
 * Runs a separate recorder program through its window: finds or starts the program, hands it the
 * configuration and stream name, and reacts to the events it posts back. initialize adopts a
 * running window or starts the program and polls for it; recorderFound then replays the stored
 * configuration and the wanted stream. While a stream is wanted, pingRecorder repeats the start
 * command on a timer and restarts a program whose window is gone. m_streamName says that recording
 * is wanted, and m_failed halts polling and pinging until a new start, a server change, a
 * microphone restart or a network return clears it.
 */
#include "adapter/recorderadapter/RecorderWindowAdapter.h"

#include "ClientContext.h"
#include "adapter/imsession/NotificationCenter.h"
#include "adapter/recorderadapter/RecorderMessages.h"
#include "adapter/recorderadapter/RecorderTimings.h"
#include "model/RunTimeState.h"
#include "report/ReportFunctions.h"
#include "utils/standardpath/StandardPath.h"
#include "utils/uisettings/UISettings.h"
#include "utils/utility/Utility.h"
#include "utils/windows/winhelper.h"

#include "win32/msg/Messages.h"
#include "win32/process/Process.h"

#include <QDebug>
#include <QFileInfo>
#include <QJsonDocument>
#include <QJsonObject>

using namespace recordermsg;

namespace {

// Starts and stops are announced with this one mode, whichever recorder program the values
// describe.
constexpr auto kRecordMode = ServerObsRecord;

enum class Effect { None, Fatal };

// The text is null in rows without a fatal effect, so it may be read only after the effect has
// been checked.
struct EventRow
{
    int code;
    const char *suffix; // of the report event after the program's word
    Effect effect;
    const char *text;   // of exception 6 for a fatal event
};

// The recorder's failure events beyond 1 to 4; codes 119 to 122 have no row of their own.
const EventRow kEvents[] = {
    {100, "-failed-to-init-sdk", Effect::Fatal, "failed to initialize"},
    {101, "-failed-to-login-channel", Effect::Fatal, "failed to login channel"},
    {102, "-failed-to-publish", Effect::Fatal, "failed to publish"},
    {103, "-failed-to-start-publish", Effect::Fatal, "failed to start publish"},
    {104, "-failed-to-push-rtmp-url", Effect::Fatal, "failed to rtmp error"},
    {105, "-failed-param-error", Effect::Fatal, "failed to param error"},
    {106, "-failed-to-set-business-type", Effect::None, nullptr},
    {107, "-failed-to-uninitialize", Effect::None, nullptr},
    {108, "-failed-to-set-encode-resolution", Effect::None, nullptr},
    {109, "-failed-to-set-capture-rect", Effect::None, nullptr},
    {110, "-failed-to-set-capture-resolution", Effect::None, nullptr},
    {111, "-failed-to-enable-mic", Effect::None, nullptr},
    {112, "-failed-to-set-audio-device", Effect::None, nullptr},
    {113, "-failed-to-set-capture-target", Effect::Fatal, "failed to set capture target"},
    {114, "-failed-to-stop-publish", Effect::None, nullptr},
    {115, "-failed-to-logout-channel", Effect::None, nullptr},
    {116, "-failed-to-set-log", Effect::None, nullptr},
    {117, "-failed-to-set-callback", Effect::None, nullptr},
    {118, "-failed-to-set-bitrate", Effect::None, nullptr},
    {123, "-failed-to-delete-rtmp-url", Effect::None, nullptr},
    {124, "-failed-to-capture", Effect::Fatal, "failed to capture"},
    {125, "-failed-to-encode", Effect::Fatal, "failed to encode"},
};

QString uiText(const char *key)
{
    return UISettings::instance()->getString(QString::fromLatin1(key));
}

// A missing context or run-time state counts as not being in a room, which makes a network error
// halt the recording instead of being counted towards a server change.
bool inRoom()
{
    ClientContext *context = ClientContext::instance();
    return context && context->getRunTimeState() && context->getRunTimeState()->isInRoom();
}

// The fallback stands in for an absent key only; a key that is present with an empty value keeps
// that empty value.
QString valueOr(const QHash<QString, QString> &table, const QString &key, const char *fallback)
{
    return table.contains(key) ? table.value(key) : QString::fromLatin1(fallback);
}

} // namespace

// The tracker itself is the timer's context object, so deleting it before the delay has passed
// cancels the check.
RecorderTracker::RecorderTracker(RecorderWindowAdapter *adapter, int delayMs) : m_adapter(adapter)
{
    QTimer::singleShot(delayMs, this, &RecorderTracker::track);
}

void RecorderTracker::track()
{
    // The QPointer turns null if the adapter is destroyed first. A held window means that the
    // program came up in time and nothing is left to do.
    if (!m_adapter || m_adapter->recorderWindow())
        return;
    const RecorderProgramValues &values = m_adapter->values();
    if (isProcessRunning(values.programFile)) {
        qInfo().noquote() << values.trackerName + "::track: " + values.trackedProgramWord
                                 + " process exists, but has no window. need to kill the process";
        // A result of 2 is taken as a failed kill and ends in recorderNotStarted. After any other
        // result the check timer leads to pingRecorder, which finds no window and starts the
        // program again, provided a stream is still wanted.
        if (winhelper::KillProcess(values.programFile) == 2) {
            qInfo().noquote() << "-- failed to kill the existed " + values.trackedProgramWord;
            m_adapter->recorderNotStarted();
        } else {
            qInfo().noquote() << "-- killed, restart " + values.trackedProgramWord + " once";
            m_adapter->scheduleCheck();
        }
        return;
    }
    m_adapter->recorderNotStarted();
}

RecorderWindowAdapter::RecorderWindowAdapter(const RecorderProgramValues &values) : m_values(values)
{
    // Both timers fire once and are armed again by scheduleCheck and scheduleSearch, so each chain
    // ends by itself as soon as its handler returns without scheduling.
    m_checkTimer.setSingleShot(true);
    m_searchTimer.setSingleShot(true);
    connect(&m_checkTimer, &QTimer::timeout, this, &RecorderWindowAdapter::pingRecorder);
    connect(&m_searchTimer, &QTimer::timeout, this, &RecorderWindowAdapter::findRecorderWindow);
}

RecorderWindowAdapter::~RecorderWindowAdapter() = default;

QString RecorderWindowAdapter::tag(const char *method) const
{
    return m_values.className + QStringLiteral("::") + QString::fromLatin1(method);
}

QString RecorderWindowAdapter::tag(const QString &method, const char *rest) const
{
    return m_values.className + QStringLiteral("::") + method + QString::fromLatin1(rest);
}

// Programs marked mediaSdk send no report events from here; callers need not test for that
// themselves.
void RecorderWindowAdapter::report(const QString &suffix) const
{
    if (!m_values.mediaSdk)
        reportRecordMessage(m_values.reportWord + suffix);
}

QString RecorderWindowAdapter::programPath() const
{
    return applicationProgramPath(m_values.programFile);
}

QString RecorderWindowAdapter::applicationProgramPath(const QString &programFile)
{
    // The path drops a ".exe" ending in any letter case: "abcwriter.exe" becomes "<application
    // folder>/abcwriter". The process lookup and the kill use the full programFile instead.
    QString name = programFile;
    if (name.endsWith(QLatin1String(".exe"), Qt::CaseInsensitive))
        name.chop(4);
    return getApplicationDirPath() + QLatin1Char('/') + name;
}

// Derives the values that follow the common naming scheme. Word "abc", name "Abc" and first code
// 10 give the program "abcwriter.exe", the window title "AbcRMainWindow" and the report codes
// "10", "11" and "12". Values such as recorderWord, the method names for the log and foundReported
// are not set here.
RecorderProgramValues RecorderWindowAdapter::writerProgramValues(const QString &word, const QString &name,
                                                                 int firstCode)
{
    RecorderProgramValues v;
    v.className = name + QStringLiteral("RecordAdapter");
    v.trackerName = name + QStringLiteral("Tracker");
    v.programFile = word + QStringLiteral("writer.exe");
    v.windowTitle = name + QStringLiteral("RMainWindow");
    v.reportWord = word + QStringLiteral("writer");
    v.logWord = word;
    v.initCode = QString::number(firstCode);
    v.initEvent = word + QStringLiteral("-record-initialize");
    v.initDoneCode = QString::number(firstCode + 1);
    v.initDoneEvent = word + QStringLiteral("-initialize-finished");
    v.foundCode = QString::number(firstCode + 2);
    v.foundEvent = QStringLiteral("recorderFound");
    v.notStartedText = word + QStringLiteral("-recorder-not-started");
    v.serversExhaustedKey = word + QStringLiteral("_failedToConnectRTMPServer");
    return v;
}

// The settings are examined only after the program file was found, so one call reports at most one
// reason: the missing file or the incomplete parameters.
bool RecorderWindowAdapter::writerReadyToStart(const QString &word, const std::function<bool()> &settingsComplete)
{
    const QString program = word + QStringLiteral("writer.exe");
    if (!QFileInfo(applicationProgramPath(program)).isFile()) {
        qWarning().noquote() << QStringLiteral("-- %1 not found").arg(program);
        reportRecordMessage(word + QStringLiteral("writer-not-exist"));
        return false;
    }
    if (!settingsComplete()) {
        qWarning().noquote() << QStringLiteral("-- %1 param error").arg(program);
        reportRecordMessage(word + QStringLiteral("writer-param-error"));
        return false;
    }
    return true;
}

HWND RecorderWindowAdapter::findWindow() const
{
    return win32::FindWindow(QString(), m_values.windowTitle);
}

void RecorderWindowAdapter::scheduleCheck()
{
    // A running timer keeps its deadline. Restarting it on each call would let frequent callers
    // push the check back again and again.
    if (!m_checkTimer.isActive())
        m_checkTimer.start(recorderTimings().checkMs);
}

void RecorderWindowAdapter::scheduleSearch()
{
    if (!m_searchTimer.isActive())
        m_searchTimer.start(recorderTimings().windowSearchMs);
}

void RecorderWindowAdapter::createTracker()
{
    // One watchdog exists at a time. One that has already fired still counts until deleteTracker
    // removes it, so no second one is armed before that.
    if (m_tracker)
        return;
    const RecorderTimings &timings = recorderTimings();
    m_tracker = std::make_unique<RecorderTracker>(this, m_values.mediaSdk ? timings.mediaSdkWatchdogMs
                                                                          : timings.startWatchdogMs);
}

void RecorderWindowAdapter::deleteTracker()
{
    // The watchdog may be the caller (through the manager's queued reaction it is not, but a
    // deferred delete costs nothing).
    if (m_tracker)
        m_tracker.release()->deleteLater();
}

bool RecorderWindowAdapter::postToRecorder(UINT msg, LPARAM lParam) const
{
    // True means that the message was queued for the window, not that the recorder has acted on
    // it.
    return win32::PostMessage(m_recorderWnd, msg, 0, lParam) == ERROR_SUCCESS;
}

void RecorderWindowAdapter::initialize()
{
    qInfo().noquote() << tag("initialize");
    reportKeyTip(QStringLiteral("replay"), m_values.initCode, m_values.initEvent);
    if (m_initialized) {
        qInfo().noquote() << tag("already initialized");
    } else {
        // Back to "no type", so that a type left from an earlier session is not taken for the
        // current one by the comparison in setRecordType.
        if (!m_values.mediaSdk)
            m_recordType = -1;
        // This exit and the one for a missing host window leave m_initialized false, so a later
        // initialize runs the whole preparation again and startRecord answers with exception 6
        // until one succeeds.
        if (!QFileInfo(programPath()).isFile()) {
            qWarning().noquote() << m_values.missingProgramLog;
            report(QStringLiteral("-not-exist"));
            return;
        }
        // This client's own main window: another client's would be recorded otherwise.
        m_hostWnd = win32::findOwnWindow(QString(), QString::fromLatin1(kHostWindowTitle));
        if (!m_hostWnd) {
            if (m_values.mediaSdk)
                qCritical() << "-- KM cannot find host window";
            report(QStringLiteral("-cannot-find-host-window"));
            return;
        }
        qInfo() << "--host window:" << m_hostWnd;
        m_initialized = true;
        m_failed = false;
        m_networkFailures = 0;
        NotificationCenter *hub = NotificationCenter::instance();
        // The unique connection keeps a handler from running twice for one message, should the
        // connection still exist.
        connect(hub, &NotificationCenter::signal_nativeMessage, this, &RecorderWindowAdapter::onNativeMessage,
                Qt::UniqueConnection);
        connect(hub, &NotificationCenter::signal_networkReconnected, this,
                &RecorderWindowAdapter::onNetworkReconnected, Qt::UniqueConnection);
        reportKeyTip(QStringLiteral("replay"), m_values.initDoneCode, m_values.initDoneEvent);
    }
    // Reached on repeated calls as well. A recorder window that already exists is adopted, which
    // avoids starting a second program beside it.
    if (const HWND found = findWindow()) {
        qInfo() << "-- initialized success immediately";
        m_recorderWnd = found;
        recorderFound();
    } else {
        startRecorder();
    }
}

// Asks the recorder to quit and returns to the uninitialised state. The configuration in m_config
// is kept, so after a new initialize recorderFound can replay it; the stream name is not, so
// nothing starts recording by itself. signal_recordStopped is not emitted here.
void RecorderWindowAdapter::uninitialize()
{
    qInfo().noquote() << tag("uninitialize");
    NotificationCenter *hub = NotificationCenter::instance();
    disconnect(hub, &NotificationCenter::signal_nativeMessage, this, &RecorderWindowAdapter::onNativeMessage);
    disconnect(hub, &NotificationCenter::signal_networkReconnected, this,
               &RecorderWindowAdapter::onNetworkReconnected);
    if (m_recorderWnd) {
        // The quit command needs the handle, so it is posted before the handle is dropped.
        postToRecorder(RECORDER_CMD_QUIT, 0);
        m_recorderWnd = 0;
    }
    m_streamName.clear();
    m_initialized = false;
    m_startPending = false;
    m_checkTimer.stop();
    m_searchTimer.stop();
    m_networkFailures = 0;
    deleteTracker();
}

// Starts the program detached: no process handle is kept, and from here on the adapter knows the
// recorder by its window alone. The search timer picks that window up through findRecorderWindow.
// A failed start is logged and no search begins.
void RecorderWindowAdapter::startRecorder()
{
    qInfo().noquote() << tag(m_values.startMethod, "");
    const QString dataPath = getDataLocationPath();
    qInfo().noquote() << "-- AppDataPath: " + dataPath;
    // The program's own arguments come last, after the data folder pair that each recorder gets.
    const QStringList arguments = QStringList{QStringLiteral("-lmv"), QStringLiteral("-datapath"), dataPath}
                                  + programArguments();
    if (win32::startDetached(programPath(), arguments))
        scheduleSearch();
    else
        qWarning().noquote() << tag(m_values.startMethod, ": the program did not start");
}

void RecorderWindowAdapter::findRecorderWindow()
{
    m_searchTimer.stop();
    if (!m_initialized)
        return;
    if (const HWND found = findWindow()) {
        qInfo().noquote() << tag(m_values.findMethod, ": ok");
        m_recorderWnd = found;
        recorderFound();
        return;
    }
    qInfo().noquote() << tag(m_values.findMethod, ": ") + m_values.findNullLog;
    // Polling repeats every windowSearchMs until the window appears. The watchdog ends it through
    // recorderNotStarted, which sets m_failed.
    if (!m_failed)
        scheduleSearch();
}

void RecorderWindowAdapter::recorderFound()
{
    if (!m_values.foundMethod.isEmpty())
        qInfo().noquote() << tag(m_values.foundMethod, "");
    // The window is there, so the watchdog is removed before anything else; the early return below
    // must not leave it armed.
    deleteTracker();
    // A failed recorder gets neither configuration nor start; startRecord clears the flag when
    // recording is asked for again.
    if (m_failed) {
        qInfo().noquote() << "--" + m_values.recorderWord + " failed";
        return;
    }
    if (!m_config.isEmpty()) {
        qInfo().noquote() << "--config " + m_values.recorderWord;
        // The configuration has to precede the start, because startRecord sends the body that
        // config builds. A copy is passed since config assigns its argument to m_config.
        config(QHash<QString, QString>(m_config));
    }
    if (!m_streamName.isEmpty()) {
        qInfo().noquote() << "-- start record:" << m_streamName;
        startRecord(QString(m_streamName), m_serverRecord);
    }
    // The class-join report clears the flags, so this goes once in each class joined.
    if (m_values.foundReported && !m_values.foundReported()) {
        reportKeyTip(QStringLiteral("replay"), m_values.foundCode, m_values.foundEvent);
        m_values.setFoundReported();
    }
}

// Stores the table and turns it into the body of the next start command; nothing is sent from
// here. A running recorder therefore gets the new values with the next startRecord or ping. Calls
// before initialize and empty tables are ignored.
void RecorderWindowAdapter::config(const QHash<QString, QString> &table)
{
    if (!m_initialized || table.isEmpty())
        return;
    qInfo().noquote() << tag("config:") << table;
    // Stored before the window test, so a configuration given while the program is still starting
    // is replayed by recorderFound.
    m_config = table;
    if (!m_recorderWnd) {
        qInfo() << (m_values.mediaSdk ? "-- km not started" : "-- recorder not started");
        return;
    }
    QVariantMap body;
    m_speakerId = valueOr(table, QStringLiteral("PlaybackDevice"), "Default");
    m_microphoneId = valueOr(table, QStringLiteral("MicDevice"), "Default");
    body.insert(QStringLiteral("PlaybackDevice"), m_speakerId);
    body.insert(QStringLiteral("MicDevice"), m_microphoneId);
    // Two keys that belong together are taken both or not at all: a table with "BaseX" of "100"
    // but no "BaseY" yields "0" and "0", never a mix of a given value and a default.
    const auto pair = [&](const char *first, const char *second, const char *defaultFirst, const char *defaultSecond) {
        const QString a = QString::fromLatin1(first), b = QString::fromLatin1(second);
        const bool both = table.contains(a) && table.contains(b);
        body.insert(a, both ? table.value(a) : QString::fromLatin1(defaultFirst));
        body.insert(b, both ? table.value(b) : QString::fromLatin1(defaultSecond));
    };
    pair("BaseX", "BaseY", "0", "0");
    pair("BaseWidth", "BaseHeight", "1080", "650");
    body.insert(QStringLiteral("Downscale"), valueOr(table, QStringLiteral("Downscale"), "1.0"));
    // Some keys change their name on the way: "RecordVideoBitrate" goes out as "VideoBitrate",
    // "RecordFPS" as "FPS" and "RecordServerUrl" as "PublishURL".
    body.insert(QStringLiteral("VideoBitrate"), valueOr(table, QStringLiteral("RecordVideoBitrate"), "400"));
    body.insert(QStringLiteral("FPS"), valueOr(table, QStringLiteral("RecordFPS"), "15"));
    const QString region = valueOr(table, QStringLiteral("CaptureRegion"), "0");
    body.insert(QStringLiteral("CaptureRegion"), region);
    // The region's corner is sent only when region capture is on. As body starts empty on each
    // call, no corner from an earlier configuration is left in it.
    if (region == QLatin1String("1"))
        pair("CaptureRegionX", "CaptureRegionY", "32", "32");
    body.insert(QStringLiteral("Monitor"), valueOr(table, QStringLiteral("Monitor"), "0"));
    if (!m_values.mediaSdk) {
        const QString type = valueOr(table, QStringLiteral("RecordType"), "-1");
        body.insert(QStringLiteral("RecordType"), type);
        m_recordType = type.toInt();
    }
    body.insert(QStringLiteral("PublishURL"), valueOr(table, QStringLiteral("RecordServerUrl"), ""));
    body.insert(QStringLiteral("RecordWindowName"), QString::fromLatin1(kHostWindowTitle));
    // This replaces the whole body, including any "streamId" from an earlier start;
    // sendRecordMessage puts the name in again before each send.
    m_startBody = body;
}

void RecorderWindowAdapter::setRecordMicrophone(const QString &id)
{
    if (id == m_microphoneId)
        return;
    qInfo().noquote() << tag("setRecordMicrophone: micId=") + id;
    // Written into the stored configuration too, so that a restarted recorder gets this device
    // when recorderFound replays it.
    m_config.insert(QStringLiteral("MicDevice"), id);
    // A separate update goes out only while a stream is wanted and a window is held; otherwise the
    // stored configuration carries the change.
    if (m_recorderWnd && !m_streamName.isEmpty())
        sendUpdateMicMessage(id);
    m_microphoneId = id;
}

void RecorderWindowAdapter::setRecordSpeaker(const QString &id)
{
    if (id == m_speakerId)
        return;
    qInfo().noquote() << tag("setRecordSpeaker: speakerId=") + id;
    m_config.insert(QStringLiteral("PlaybackDevice"), id);
    if (m_recorderWnd && !m_streamName.isEmpty())
        sendUpdateSpeakerMessage(id);
    m_speakerId = id;
}

void RecorderWindowAdapter::setRecordType(const int type)
{
    // For a mediaSdk program the type is just remembered by the base class: it enters neither the
    // configuration nor a message.
    if (m_values.mediaSdk) {
        RecordAdapter::setRecordType(type);
        return;
    }
    if (type == m_recordType)
        return;
    qInfo().noquote() << tag("setRecordType: type=") << type;
    m_config.insert(QStringLiteral("RecordType"), QString::number(type));
    if (m_recorderWnd && !m_streamName.isEmpty())
        sendUpdateRecordTypeMessage(type);
    m_recordType = type;
}

void RecorderWindowAdapter::sendUpdateMicMessage(QString micId)
{
    // An empty id is not sent to the recorder, though the caller has already stored it in the
    // configuration.
    if (micId.isEmpty())
        return;
    sendText(RECORDER_CMD_SET_MIC_DEVICE, micId, m_values.reportWord + QStringLiteral("-update-mic"));
}

void RecorderWindowAdapter::sendUpdateSpeakerMessage(QString speakerId)
{
    sendText(RECORDER_CMD_SET_SPEAKER_DEVICE, speakerId, m_values.reportWord + QStringLiteral("-update-speaker"));
}

void RecorderWindowAdapter::sendUpdateRecordTypeMessage(int type)
{
    qInfo().noquote() << tag("sendUpdateRecordTypeMessage:") << type;
    if (!m_initialized || !m_recorderWnd)
        return;
    postToRecorder(RECORDER_CMD_SET_RECORD_TYPE, LPARAM(type));
}

// Records the wish to push a stream and tries to fulfil it at once. With a window held the start
// command goes out directly; without one the check timer and the watchdog take over, and
// pingRecorder finds or starts the program. recorderFound and the network-resumed event come
// through here as well, so the failure count begins at zero for them too.
void RecorderWindowAdapter::startRecord(const QString &streamName, bool serverRecord)
{
    qInfo().noquote() << tag("startRecord:") + streamName + ", serverRecord=" << serverRecord;
    if (!m_initialized) {
        qWarning() << "-- not initialized";
        report(QStringLiteral("-startRecord-but-not-init-yet"));
        emit signalObject()->signal_recordException(6, QStringLiteral("not initialized"));
        return;
    }
    m_streamName = streamName;
    m_serverRecord = serverRecord;
    m_networkFailures = 0;
    m_startPending = true;
    // After a failure the old handle is not trusted: dropping it skips the direct send, and the
    // ping looks the window up afresh and sends the start then.
    if (m_failed) {
        m_recorderWnd = 0;
        m_failed = false;
    }
    // Armed before the send, so a start that is refused or times out is repeated by pingRecorder.
    scheduleCheck();
    if (m_recorderWnd) {
        // The recorders push only for a server-record start; a refused send stays pending.
        if (sendRecordMessage() && m_serverRecord) {
            m_startPending = false;
            emit signalObject()->signal_recordStarted(kRecordMode);
        }
        return;
    }
    // Gives the program a limited time to show its window; past that, the watchdog kills a
    // windowless process or raises exception 6.
    createTracker();
    qInfo() << (m_values.mediaSdk ? "-- km not found" : "-- recorder not found");
}

// Completes the body with the current stream name and sends it as compact JSON, under the command
// 1042 for a server record and 1036 otherwise. False means no stream is wanted or the recorder did
// not take the message.
bool RecorderWindowAdapter::sendRecordMessage()
{
    if (m_streamName.isEmpty())
        return false;
    m_startBody.insert(QStringLiteral("streamId"), m_streamName);
    m_startBodyText = QString::fromUtf8(
        QJsonDocument(QJsonObject::fromVariantMap(m_startBody)).toJson(QJsonDocument::Compact));
    return sendText(m_serverRecord ? RECORDER_CMD_START_SERVER_RECORD : RECORDER_CMD_START_RECORD, m_startBodyText,
                    m_values.reportWord + QStringLiteral("-start-record"));
}

// The text travels as UTF-8 with a closing zero byte that is counted in the size: "Default" has 7
// characters and is sent as 8 bytes. The local payload may hold the data because the send waits
// until the recorder has answered or the time runs out.
bool RecorderWindowAdapter::sendText(UINT kind, const QString &text, const QString &reportName)
{
    QByteArray payload = text.toUtf8();
    payload.append('\0');
    COPYDATASTRUCT data{};
    data.dwData = ULONG_PTR(kind);
    data.cbData = DWORD(payload.size());
    data.lpData = payload.data();
    return sendMessageToRecorder(m_recorderWnd, m_hostWnd, data, reportName, recorderTimings().sendTimeoutMs);
}

// Adds a consequence to the base class's send: a recorder that does not take a message is killed.
// The handle stays as it is; the next pingRecorder looks for the window again, finds none once the
// program is gone, and starts a new one.
bool RecorderWindowAdapter::sendMessageToRecorder(HWND recorderWnd, HWND hostWnd, const COPYDATASTRUCT &data,
                                                  const QString &reportName, int timeoutMs)
{
    if (!recorderWnd) {
        qWarning().noquote() << tag("sendMessageToRecorder recorderWnd is null, return false");
        return false;
    }
    if (RecordAdapter::sendMessageToRecorder(recorderWnd, hostWnd, data, reportName, timeoutMs))
        return true;
    const int killed = winhelper::KillProcess(m_values.programFile);
    qWarning().noquote() << tag("sendMessageToRecorder KillProcess") << killed;
    return false;
}

void RecorderWindowAdapter::pingRecorder()
{
    m_checkTimer.stop();
    // Not scheduling again ends the chain of checks once recording is no longer wanted;
    // startRecord begins a new one.
    if (!m_initialized || m_streamName.isEmpty())
        return;
    if (m_failed) {
        // The chain stops here as well. The pending mark makes the next accepted server-record
        // start be announced again once the failure has been cleared.
        m_startPending = true;
        qInfo().noquote() << tag(m_values.pingMethod, " ") + m_values.pingFailedLog;
        return;
    }
    // Looked up on each check, since a program that ended or was restarted leaves the old handle
    // without meaning.
    m_recorderWnd = findWindow();
    if (m_recorderWnd) {
        // The start command doubles as a sign of life: it is repeated on every check, and a
        // recorder that does not answer it is killed by the send and replaced on a later check.
        const bool accepted = sendRecordMessage();
        // Armed after the send, which may block for up to sendTimeoutMs, so the full interval lies
        // between the end of one check and the next.
        scheduleCheck();
        // As at startRecord: only an accepted server-record start pushes, so only it is announced.
        if (m_startPending && accepted && m_serverRecord) {
            m_startPending = false;
            emit signalObject()->signal_recordStarted(kRecordMode);
        }
        return;
    }
    qWarning().noquote() << tag(m_values.pingMethod, ": ") + m_values.recorderWord + " dead, restart it";
    m_startPending = true;
    // Listeners learn of the stop before the restart. No check is scheduled on this path: when the
    // new window is found, recorderFound calls startRecord, which resumes the checks.
    emit signalObject()->signal_recordStopped(kRecordMode);
    startRecorder();
    createTracker();
}

// Ends the wish to record and, with quit, the program as well. Without quit the window handle is
// kept, so the next startRecord can send at once. signal_recordStopped is emitted only if a window
// was held.
void RecorderWindowAdapter::stopRecord(bool quit)
{
    qInfo().noquote() << tag("stopRecord");
    if (!m_initialized)
        return;
    // Clearing the name is what keeps a pending check, a network return or a resumed event from
    // starting the stream again.
    m_streamName.clear();
    m_micRestarts = 0;
    deleteTracker();
    if (!m_recorderWnd) {
        qInfo() << (m_values.mediaSdk ? "-- km not found" : "-- recorder not found");
        return;
    }
    postToRecorder(RECORDER_CMD_STOP_RECORD, 0);
    // Quit is posted after stop, so the recorder gets the chance to end the stream before it
    // closes.
    if (quit) {
        postToRecorder(RECORDER_CMD_QUIT, 0);
        m_recorderWnd = 0;
    }
    emit signalObject()->signal_recordStopped(kRecordMode);
}

bool RecorderWindowAdapter::isRecording() const
{
    // This tells that a window is held and a stream is wanted; it does not ask the recorder
    // whether data is flowing, and it stays true after a fatal event.
    return m_recorderWnd && !m_streamName.isEmpty();
}

bool RecorderWindowAdapter::isRecorderRunning() const
{
    return m_recorderWnd != 0;
}

void RecorderWindowAdapter::enableMicRecord(bool on)
{
    qInfo().noquote() << tag("enableMicRecord:") << on;
    if (!m_initialized)
        return;
    // The switch is sent as 1 or 0 and not remembered, so a call made without a recorder has no
    // later effect.
    if (m_recorderWnd)
        postToRecorder(RECORDER_CMD_ENABLE_MIC, on ? 1 : 0);
    else
        qInfo() << (m_values.mediaSdk ? "-- km not found" : "-- recorder not found");
}

void RecorderWindowAdapter::targetWindowResized()
{
    qInfo().noquote() << tag("targetWindowResized");
    if (!m_initialized)
        return;
    if (m_recorderWnd)
        postToRecorder(RECORDER_CMD_TARGET_RESIZED, 0);
    else
        qInfo() << (m_values.mediaSdk ? " -- km not found" : " -- recorder not found");
}

// Compares the process that owns the recorder window with the process that sent the message. If
// the window is gone the owner stays 0 and the answer is false. The message argument is not used.
bool RecorderWindowAdapter::fromRecorder(const MSG *) const
{
    DWORD owner = 0;
    win32::GetWindowThreadProcessId(m_recorderWnd, &owner);
    return owner != 0 && win32::senderProcessIdOfMessage() == qint64(owner);
}

void RecorderWindowAdapter::onNativeMessage(PMSG msg)
{
    if (!msg)
        return;
    qInfo().noquote() << tag("onNativeMessage:") << msg->message;
    if (msg->message != RECORDER_MSG_EVENT)
        return;
    // The event carries the recorder's window in wParam. Comparing it with the held handle drops
    // late events from a recorder that has been given up, for instance during a microphone
    // restart.
    if (!m_recorderWnd || msg->wParam != WPARAM(m_recorderWnd))
        return;
    // Any program may post to the main window: only the recorder's own events count.
    if (!fromRecorder(msg)) {
        qWarning().noquote() << tag("onNativeMessage: an event not sent by the recorder is ignored");
        return;
    }
    // A general report goes out for each accepted event; handleEvent adds the one that names the
    // case.
    report(QStringLiteral("-failed"));
    handleEvent(int(msg->lParam));
}

// The flag is set before the signal, so a listener that is called directly already finds the
// adapter failed and its startRecord can clear the flag. No stop command is sent to the recorder.
void RecorderWindowAdapter::markFatal(int code, const QString &text)
{
    m_failed = true;
    emit signalObject()->signal_recordException(code, text);
}

// Sorts an event into one of four reactions: halt with an exception, restart the program for the
// microphone, count a network failure, or merely report. Codes 1 to 4 are handled in the switch,
// the rest through the table; a code that neither knows ends in exception 10.
void RecorderWindowAdapter::handleEvent(int code)
{
    const QString word = QStringLiteral("--") + m_values.logWord;
    switch (code) {
    case RECORDER_EVT_CAMERA_OPEN_FAILED:
        report(QStringLiteral("-failed-open-camera"));
        qCritical().noquote() << word + " failed to open camera";
        markFatal(9, uiText("cameraOpenFail"));
        return;
    case RECORDER_EVT_MIC_OPEN_FAILED:
        report(QStringLiteral("-failed-open-microphone"));
        qCritical().noquote() << word + " failed to open microphone";
        restartRecorderForMicError();
        return;
    case RECORDER_EVT_NETWORK_ERROR:
        report(QStringLiteral("-net-work-error"));
        if (m_values.mediaSdk)
            qCritical().noquote() << word + " network error";
        // Counts failures in a row: startRecord zeroes it, also when called for a resumed network.
        // Error, error, resumed, error leaves 1, while three errors without a resume reach 3 and
        // change the server.
        ++m_networkFailures;
        emit signalObject()->signal_recordStopped(kRecordMode);
        qCritical().noquote() << word + " failed to connect rtmp server:" << m_networkFailures;
        // Outside a room no other server is tried. The count stays above zero, and that is what
        // lets onNetworkReconnected lift this failure later.
        if (!inRoom()) {
            m_failed = true;
            postToRecorder(RECORDER_CMD_STOP_RECORD, 0);
        } else if (m_networkFailures >= 3) {
            qWarning().noquote() << word + " connect rtmp server failed count > 2, try another server";
            // The failure holds only during the change; tryAnotherRecordServer clears it at its
            // end and schedules the check that sends the new start.
            m_failed = true;
            postToRecorder(RECORDER_CMD_STOP_RECORD, 0);
            m_networkFailures = 0;
            report(QStringLiteral("-failed-connect-server-try-backup"));
            tryAnotherRecordServer();
        }
        return;
    case RECORDER_EVT_NETWORK_RESUMED:
        report(QStringLiteral("-network-resume"));
        qInfo().noquote() << word + " network resumed";
        // startRecord announces the recording once the start is accepted.
        if (!m_streamName.isEmpty())
            startRecord(QString(m_streamName), m_serverRecord);
        return;
    default:
        break;
    }
    for (const EventRow &row : kEvents) {
        // For a mediaSdk program only the row for 100 applies; another code such as 101 runs
        // through the loop and is treated as unknown below.
        if (row.code != code || (m_values.mediaSdk && code != 100))
            continue;
        report(QString::fromLatin1(row.suffix));
        if (row.effect == Effect::Fatal) {
            if (m_values.mediaSdk)
                qCritical().noquote() << word + " failed to intialize sdk";
            else
                qCritical().noquote() << word + " failed: " + QString::fromLatin1(row.text);
            markFatal(6, QString::fromLatin1(row.text));
        }
        return;
    }
    // These four codes get just the general report already made and do no harm to the recording,
    // except for a mediaSdk program, where they count as unknown.
    if (!m_values.mediaSdk && code >= 119 && code <= 122)
        return;
    report(QStringLiteral("-failed-unknown-exception"));
    qCritical().noquote() << word + " has unknown exception" << code;
    markFatal(10, uiText("obs_otherError"));
}

// Moves on to the next push server of a list separated by semicolons and has the stream started
// there. With "a;b;c" and "b" in use, the next is "c"; after "c" the index 3 is past the end, so
// it returns to "a" and raises exception 4. The recording goes on trying after that exception.
void RecorderWindowAdapter::tryAnotherRecordServer()
{
    const QString listText = m_config.value(QStringLiteral("RecordServerUrls"));
    const QString previous = m_config.value(QStringLiteral("RecordServerUrl"));
    if (!listText.isEmpty()) {
        const QStringList list = listText.split(QLatin1Char(';'), Qt::SkipEmptyParts);
        // An address that is not in the list gives -1, so the sum is 0 and the first server is
        // taken.
        const int next = list.indexOf(previous) + 1;
        if (next < list.size()) {
            m_config.insert(QStringLiteral("RecordServerUrl"), list.at(next));
        } else {
            m_config.insert(QStringLiteral("RecordServerUrl"), list.value(0));
            report(QStringLiteral("-connect-server-failed-to-max-count"));
            emit signalObject()->signal_recordException(
                4, UISettings::instance()->getString(m_values.serversExhaustedKey));
        }
    }
    const QString address = m_config.value(QStringLiteral("RecordServerUrl"));
    // A list with a single server wraps round to the same address: exception 4 is raised, but no
    // change is announced.
    if (address != previous)
        emit signalObject()->signal_recordSeverChanged(address);
    qInfo().noquote() << tag("tryAnotherRecorderServer:") + address;
    // Rebuilds the start body with the new address; this must happen before the scheduled check
    // sends it.
    config(QHash<QString, QString>(m_config));
    m_failed = false;
    m_networkFailures = 0;
    scheduleCheck();
}

// Tries to cure a microphone error by restarting the program. The first and second errors restart
// it; the third raises exception 5 and zeroes the count. A successful restart does not zero it,
// but stopRecord does, so the limit applies to one recording.
void RecorderWindowAdapter::restartRecorderForMicError()
{
    qInfo().noquote() << tag(m_values.micMethod, ": count=") << m_micRestarts;
    if (m_micRestarts < 2) {
        ++m_micRestarts;
        postToRecorder(RECORDER_CMD_STOP_RECORD, 0);
        postToRecorder(RECORDER_CMD_QUIT, 0);
        // With the handle dropped, further events of the closing recorder no longer match and are
        // ignored.
        m_recorderWnd = 0;
        m_failed = false;
        QTimer::singleShot(recorderTimings().closeWaitMs, this, &RecorderWindowAdapter::waitRecorderClosedToRestart);
        return;
    }
    m_micRestarts = 0;
    if (m_values.mediaSdk) {
        emit signalObject()->signal_recordException(5, QStringLiteral("restartKMForMicError"));
        reportKeyTipWithMessage(QStringLiteral("replay"), QStringLiteral("2001"),
                                QStringLiteral("restartKMForMicError"), QString());
        return;
    }
    emit signalObject()->signal_recordException(5, QStringLiteral("restartRecorderForMicError"));
    report(QStringLiteral("-failed-to-open-mic-to-max-count"));
}

void RecorderWindowAdapter::waitRecorderClosedToRestart()
{
    // Recording ended while the old recorder closed: a recorder started now would run on with no
    // adapter to command or quit it.
    if (!m_initialized)
        return;
    // The old window must be gone first: windows are found by title, so the search after a start
    // could otherwise take the closing recorder for the new one. The test repeats every
    // closeWaitMs.
    if (findWindow()) {
        QTimer::singleShot(recorderTimings().closeWaitMs, this, &RecorderWindowAdapter::waitRecorderClosedToRestart);
        return;
    }
    startRecorder();
}

void RecorderWindowAdapter::onNetworkReconnected()
{
    qInfo().noquote() << tag("onNetworkReconnected");
    if (m_streamName.isEmpty())
        return;
    // Lifts only a failure that came with counted network errors, such as one outside a room. A
    // fatal event with the count at zero stays in force, since a returning network does not cure
    // it. The check scheduled here then sends the start again.
    if (m_failed && m_networkFailures > 0) {
        qInfo().noquote() << m_values.reconnectLog;
        m_failed = false;
        m_networkFailures = 0;
        scheduleCheck();
    }
}

void RecorderWindowAdapter::recorderNotStarted()
{
    // The watchdog may fire after recording was stopped or has already failed; then there is
    // nothing to announce, and exception 6 is not raised a second time for one failure.
    if (!m_initialized || m_streamName.isEmpty() || m_failed)
        return;
    // Besides marking the failure, this ends the window polling in findRecorderWindow and the
    // pings until startRecord is called again.
    m_failed = true;
    qWarning().noquote() << tag(m_values.notStartedMethod, ": ") + m_values.recorderWord
                                + " still not started after 1 minutes";
    emit signalObject()->signal_recordException(6, m_values.notStartedText);
}
