/*
 * Runs the OBS recorder as a separate program and commands it through window messages, with its
 * settings passed in a dynamic.ini file. Initialising finds or starts the program, and a search
 * timer then looks for its window; once found, the stored configuration and stream are replayed to
 * it. While a stream is set, a check timer repeats the record command and restarts the program if
 * its window has gone. Two one-shot watchdogs report a program that does not start or does not
 * publish. The window handle, the stream name and the failed flag are the shared state that
 * decides which of these steps still act.
 */
#include "adapter/recorderadapter/OBSRecordAdapter.h"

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
#include "win32/registry/Registry.h"

#include <QDebug>
#include <QDir>
#include <QFile>
#include <QFileInfo>

using namespace recordermsg;

namespace {

constexpr auto kRecordMode = ServerObsRecord;
const char kProcessName[] = "LMVOBS.exe";
const char kWindowClass[] = "LMVOBSWindowClass";
const char kLayersKey[] = "HKEY_CURRENT_USER\\Software\\Microsoft\\Windows NT\\CurrentVersion\\AppCompatFlags\\Layers";
// Copied from the program folder into the data folder, in this order.
const char *const kDataFiles[] = {"global.ini", "profiles/Untitled.ini", "sceneCollection/scenes.xconfig"};

// A missing client context or run-time state counts as not being in a room.
bool inRoom()
{
    ClientContext *context = ClientContext::instance();
    return context && context->getRunTimeState() && context->getRunTimeState()->isInRoom();
}

QString uiText(const char *key)
{
    return UISettings::instance()->getString(QString::fromLatin1(key));
}

} // namespace

// One shot per object. The timer uses the tracker as its context, so resetting the adapter's
// pointer deletes the tracker and cancels a shot still to come.
OBSTracker::OBSTracker(OBSRecordAdapter *adapter, int delayMs) : m_adapter(adapter)
{
    QTimer::singleShot(delayMs, this, &OBSTracker::track);
}

void OBSTracker::track()
{
    // A window that turned up in the meantime means the start succeeded, and nothing is left to
    // do.
    if (!m_adapter || m_adapter->recorderWindow())
        return;
    if (isProcessRunning(QString::fromLatin1(kProcessName))) {
        qInfo() << "OBSTracker::track: obs process exists, but has no window. need to kill the process";
        // Result 2 is the failed kill, and the adapter then gives up. With other results the check
        // is scheduled, and pingObs starts the program again when it finds no window.
        if (winhelper::KillProcess(QString::fromLatin1(kProcessName)) == 2) {
            qInfo() << "-- failed to kill the existed obs";
            m_adapter->obsNotStarted();
        } else {
            qInfo() << "-- killed, restart obs once";
            m_adapter->scheduleCheck();
        }
        return;
    }
    m_adapter->obsNotStarted();
}

OBSPublishTracker::OBSPublishTracker(OBSRecordAdapter *adapter, int delayMs) : m_adapter(adapter)
{
    QTimer::singleShot(delayMs, this, &OBSPublishTracker::track);
}

// Needs no test of its own: the recorder's published message resets this watchdog, so reaching
// this point means that none arrived in time.
void OBSPublishTracker::track()
{
    if (m_adapter)
        m_adapter->obsNotPublished();
}

// Both timers are single shots that their handlers arm again when needed, so a check or search
// that takes long cannot pile up further ones behind it.
OBSRecordAdapter::OBSRecordAdapter()
{
    m_checkTimer.setSingleShot(true);
    m_searchTimer.setSingleShot(true);
    connect(&m_checkTimer, &QTimer::timeout, this, &OBSRecordAdapter::pingObs);
    connect(&m_searchTimer, &QTimer::timeout, this, &OBSRecordAdapter::findObsWindow);
}

OBSRecordAdapter::~OBSRecordAdapter() = default;

QString OBSRecordAdapter::programFolder()
{
    return getApplicationDirPath() + QStringLiteral("/obs");
}

HWND OBSRecordAdapter::findWindow()
{
    return win32::FindWindow(QString::fromLatin1(kWindowClass), QString());
}

// A timer already running keeps its deadline. Repeated calls therefore neither postpone the check
// nor add a second one.
void OBSRecordAdapter::scheduleCheck()
{
    if (!m_checkTimer.isActive())
        m_checkTimer.start(recorderTimings().checkMs);
}

void OBSRecordAdapter::scheduleSearch()
{
    if (!m_searchTimer.isActive())
        m_searchTimer.start(recorderTimings().windowSearchMs);
}

// Posting does not wait for the recorder, so a hung program cannot block the client here. The
// message goes to the handle held at that moment, which is why callers post before they clear
// m_recorderWnd.
void OBSRecordAdapter::post(UINT msg, LPARAM lParam) const
{
    win32::PostMessage(m_recorderWnd, msg, 0, lParam);
}

// The set-up part runs only until it has succeeded once. An early return leaves m_initialized
// false, so a later call tries again from the start, while a call on an initialised adapter goes
// straight to finding or starting the program.
void OBSRecordAdapter::initialize()
{
    qInfo() << "OBSRecorderAdapter::initialize";
    reportKeyTip(QStringLiteral("replay"), QStringLiteral("2000"), QStringLiteral("obs-initialize"));
    if (m_initialized) {
        qInfo() << "OBSRecorderAdapter::already initialized";
    } else {
        if (!QFileInfo(programFolder()).isDir()) {
            qWarning() << "-- obs directory not found";
            return;
        }
        // This client's own main window: another client's would be recorded otherwise.
        m_hostWnd = win32::findOwnWindow(QString(), QString::fromLatin1(kHostWindowTitle));
        if (!m_hostWnd) {
            qCritical() << "-- OBS cannot find host window";
            return;
        }
        qInfo() << "--host window:" << m_hostWnd;
        QString folder;
        // The data folder is used only if it can be had and all the files are copied into it.
        // Otherwise the program folder takes its place, and startObs passes -portable instead of
        // -datapath.
        m_useDataPath = StandardPath::getDataSubPath(QStringLiteral("OBS"), folder);
        if (m_useDataPath) {
            m_dataPath = folder;
            if (!copyDataFiles()) {
                qWarning() << "-- failed to copy data files";
                m_useDataPath = false;
            }
        }
        if (!m_useDataPath)
            m_dataPath = programFolder();
        qInfo() << "--use use appData path:" << m_useDataPath;
        m_initialized = true;
        m_failed = false;
        m_networkFailures = 0;
        NotificationCenter *hub = NotificationCenter::instance();
        // The unique connection keeps a handler from being connected twice, which would count one
        // network failure as two.
        connect(hub, &NotificationCenter::signal_nativeMessage, this, &OBSRecordAdapter::nativeMessage,
                Qt::UniqueConnection);
        connect(hub, &NotificationCenter::signal_networkReconnected, this, &OBSRecordAdapter::onNetworkReconnected,
                Qt::UniqueConnection);
        reportKeyTip(QStringLiteral("replay"), QStringLiteral("2001"), QStringLiteral("obs-initialize finished"));
    }
    // A program already running is taken over instead of a second one being started.
    if (const HWND found = findWindow()) {
        m_recorderWnd = found;
        qInfo() << "-- initialized success immediately";
        obsFound();
    } else {
        startObs();
    }
}

// Stops at the first file that fails, and the caller then drops the data folder altogether. The
// order matters: global.ini has the path ".", so it goes to the data folder itself and creates it
// if needed, before profiles and sceneCollection are made inside it.
bool OBSRecordAdapter::copyDataFiles()
{
    for (const char *file : kDataFiles) {
        const QString name = QString::fromLatin1(file);
        const QString sub = QFileInfo(name).path();
        const QString folder = sub == QLatin1String(".") ? m_dataPath : m_dataPath + QLatin1Char('/') + sub;
        if (!copyDataFile(programFolder() + QLatin1Char('/') + name, folder, QFileInfo(name).fileName(), true)) {
            qWarning().noquote() << (name == QLatin1String("global.ini") ? "--failed to copy file: " : "-- failed to copy file: ")
                                        + name;
            return false;
        }
    }
    return true;
}

// Returns true when the target is in place, which without overwrite includes an older file left
// untouched.
bool OBSRecordAdapter::copyDataFile(const QString &source, const QString &folder, const QString &name, bool overwrite)
{
    // mkdir makes one level only, so the parent of the folder must exist already.
    if (!QFileInfo(folder).isDir() && !QDir().mkdir(folder)) {
        qWarning().noquote() << "--failed to create path:" + folder;
        return false;
    }
    const QString target = folder + QLatin1Char('/') + name;
    if (QFileInfo::exists(target)) {
        if (!overwrite)
            return true;
        // QFile::copy refuses to replace an existing file, so the old one has to go first.
        if (!QFile::remove(target)) {
            qWarning().noquote() << "--failed to remove exits file:" + target;
            return false;
        }
    }
    if (!QFile::copy(source, target)) {
        qWarning().noquote() << "-- failed to copy file: " + source;
        return false;
    }
    return true;
}

// Only launches the program and begins the search for its window; the configuration and the record
// command follow from obsFound. If the launch fails no search is armed, and it is left to a start
// watchdog, if one is set, to notice.
void OBSRecordAdapter::startObs()
{
    qInfo() << "OBSRecordAdapter::startObs";
    QStringList arguments{QStringLiteral("-lmv")};
    if (m_useDataPath) {
        arguments << QStringLiteral("-datapath") << m_dataPath;
        qInfo().noquote() << "-- data path:" + m_dataPath;
    } else {
        arguments << QStringLiteral("-portable");
    }
    QString valueName = getApplicationDirPath() + QStringLiteral("\\OBS\\") + QString::fromLatin1(kProcessName);
    valueName.replace(QLatin1Char('/'), QLatin1Char('\\'));
    // Windows looks up compatibility modes by the full path of the program, written with
    // backslashes, hence the replacement above. The value is set before the launch because the
    // mode is applied when the process starts.
    win32::RegSetValue(QString::fromLatin1(kLayersKey), valueName, QStringLiteral("WIN7RTM"));
    // By absolute path in the application folder, never relative to the current directory: a
    // program of that name planted in the current directory would be run otherwise.
    if (win32::startDetached(programFolder() + QStringLiteral("/lmvobs"), arguments))
        scheduleSearch();
}

// Repeats itself through scheduleSearch until the window appears, the adapter is uninitialised or
// the failed flag is set. That flag is what ends the search for a program that never shows a
// window.
void OBSRecordAdapter::findObsWindow()
{
    m_searchTimer.stop();
    if (!m_initialized)
        return;
    m_recorderWnd = findWindow();
    if (m_recorderWnd)
        obsFound();
    else if (!m_failed)
        scheduleSearch();
}

// Replays what was asked for before the window existed. The configuration goes before the stream,
// so that the recorder is told of its settings before it is told to record.
void OBSRecordAdapter::obsFound()
{
    qInfo() << "OBSRecordAdapter::obsFound";
    m_startWatchdog.reset();
    if (m_failed) {
        qInfo() << "--obs failed";
        return;
    }
    if (!m_config.isEmpty()) {
        qInfo() << "--config obs";
        // A copy is passed because config takes a reference and assigns it to m_config, the very
        // table it would otherwise refer to. The stream name below is copied for the same reason.
        config(QHash<QString, QString>(m_config));
    }
    if (!m_stream.isEmpty()) {
        qInfo().noquote() << "-- start record:" << m_stream;
        startRecord(QString(m_stream), m_serverRecord);
    }
    // The class-join report clears the flag, so this goes once in each class joined.
    ReportContext *context = ReportContext::instance();
    if (!context->obsFoundReported()) {
        reportKeyTip(QStringLiteral("replay"), QStringLiteral("2002"), QStringLiteral("obsFound"));
        context->setObsFoundReported(true);
    }
}

// Builds the [Dynamic] section with CRLF line ends in the local 8-bit encoding. Missing keys get
// the fallback given here, and some keys change name on the way: RecordFPS is written as FPS, and
// RecordServerUrl as PublishURL.
QByteArray OBSRecordAdapter::dynamicIniText(const QHash<QString, QString> &table)
{
    const auto value = [&table](const char *key, const char *fallback) {
        const QString name = QString::fromLatin1(key);
        const QString text = table.contains(name) ? table.value(name) : QString::fromLatin1(fallback);
        // A line break would smuggle keys of its own into the file, a second "PublishURL=" say.
        if (text.contains(QLatin1Char('\n')) || text.contains(QLatin1Char('\r'))) {
            qWarning() << "OBSRecordAdapter::config: a value with a line break is written empty:" << name;
            return QString();
        }
        return text;
    };
    // Width and height count only as a pair, and so do the two origin values. A table with
    // BaseWidth 1920 but no BaseHeight gives 1080 by 650, not a mix of 1920 and 650.
    const bool size = table.contains(QStringLiteral("BaseWidth")) && table.contains(QStringLiteral("BaseHeight"));
    const bool origin = table.contains(QStringLiteral("CaptureRegionX")) && table.contains(QStringLiteral("CaptureRegionY"));
    QStringList lines{QString(), QString(), QStringLiteral("[Dynamic]")};
    lines << "PlaybackDevice=" + value("PlaybackDevice", "Default") << "MicDevice=" + value("MicDevice", "Default")
          << "BaseWidth=" + (size ? value("BaseWidth", "") : QStringLiteral("1080"))
          << "BaseHeight=" + (size ? value("BaseHeight", "") : QStringLiteral("650"))
          << "Downscale=" + value("Downscale", "1.0") << "VideoBitrate=" + value("RecordVideoBitrate", "400")
          << "FPS=" + value("RecordFPS", "15");
    const QString region = value("CaptureRegion", "0");
    lines << "CaptureRegion=" + region << "Monitor=" + value("Monitor", "0");
    // The origin is written only for a region value of exactly "1"; otherwise the two lines are
    // left out.
    if (region == QLatin1String("1")) {
        lines << "CaptureRegionX=" + (origin ? value("CaptureRegionX", "") : QStringLiteral("32"))
              << "CaptureRegionY=" + (origin ? value("CaptureRegionY", "") : QStringLiteral("32"));
    }
    lines << "PublishURL=" + value("RecordServerUrl", "");
    return (lines.join(QStringLiteral("\r\n")) + QStringLiteral("\r\n")).toLocal8Bit();
}

// Stores the table before looking for the window, so settings given too early are kept and written
// when obsFound calls this again. An empty table changes nothing and leaves the stored one as it
// was.
void OBSRecordAdapter::config(const QHash<QString, QString> &table)
{
    if (!m_initialized) {
        qInfo() << "OBSRecordAdapter::config:not init yet";
        return;
    }
    if (table.isEmpty())
        return;
    qInfo() << "OBSRecordAdapter::config:" << table;
    m_config = table;
    if (!m_recorderWnd) {
        qInfo() << "-- obs not started";
        return;
    }
    // The ids in use are noted here so that setDevice can tell a real change from a repeated
    // choice.
    m_speakerId = table.value(QStringLiteral("PlaybackDevice"), QStringLiteral("Default"));
    m_microphoneId = table.value(QStringLiteral("MicDevice"), QStringLiteral("Default"));
    QFile file(m_dataPath + QStringLiteral("/dynamic.ini"));
    const QByteArray text = dynamicIniText(table);
    bool written = file.open(QIODevice::WriteOnly | QIODevice::Truncate);
    // A full disk opens the file and loses the text: announced, the program would read a cut file.
    written = written && file.write(text) == text.size() && file.flush();
    file.close();
    if (!written) {
        qCritical() << "Failed to config obs, cannot write dynamic.ini";
        emit signalObject()->signal_recordException(8, QStringLiteral("config-obs-failed"));
        return;
    }
    qInfo() << "-- successed to write dynamic.ini";
    // The recorder is told only after the file is complete and closed, since it would otherwise
    // read the old or a partial text.
    notifyConfig();
}

void OBSRecordAdapter::notifyConfig()
{
    post(RECORDER_CMD_CONFIG_CHANGED, 0);
}

// Remembers the stream and then either commands the known window or leaves the start to the check
// timer. It is also the way back in after a failure, as it clears the failed flag and the failure
// count.
void OBSRecordAdapter::startRecord(const QString &streamName, bool serverRecord)
{
    qInfo().noquote() << "OBSRecordAdapter::startRecord:" + streamName + ", serverRecord=" << serverRecord;
    if (!m_initialized) {
        qWarning() << "-- not initialized";
        emit signalObject()->signal_recordException(6, QStringLiteral("recorder not initialized"));
        return;
    }
    m_stream = streamName;
    m_serverRecord = serverRecord;
    m_networkFailures = 0;
    if (m_failed) {
        // After a failure the old handle is no longer relied on. Clearing it sends this call down
        // the path without a window, and the next check looks the window up afresh.
        m_recorderWnd = 0;
        m_failed = false;
    }
    // Armed before either branch. Without a window this check is what starts the program, through
    // pingObs; with one it repeats the command and notices if the program has gone.
    scheduleCheck();
    if (m_recorderWnd) {
        sendRecordMessage();
        // A new watchdog replaces the previous one, so the time allowed for publishing counts from
        // this command.
        m_publishWatchdog = std::make_unique<OBSPublishTracker>(this, recorderTimings().publishWatchdogMs);
        return;
    }
    // A watchdog already set is kept, so asking to record again does not give a stuck start more
    // time.
    if (!m_startWatchdog)
        m_startWatchdog = std::make_unique<OBSTracker>(this, recorderTimings().startWatchdogMs);
    qInfo() << "-- obs not found,start track";
}

void OBSRecordAdapter::sendRecordMessage()
{
    if (m_stream.isEmpty())
        return;
    if (!m_recorderWnd) {
        qWarning() << "OBSRecordAdapter::sendMessageToRecorder recorderWnd is null, return false";
        return;
    }
    QByteArray payload = m_stream.toUtf8();
    // The terminating zero is part of the data and is counted in cbData: a stream named "abc" is
    // sent as 4 bytes. The structure only points into payload, which must therefore live until the
    // send returns.
    payload.append('\0');
    COPYDATASTRUCT data{};
    data.dwData = m_serverRecord ? RECORDER_CMD_START_SERVER_RECORD : RECORDER_CMD_START_RECORD;
    data.cbData = DWORD(payload.size());
    data.lpData = payload.data();
    if (!RecordAdapter::sendMessageToRecorder(m_recorderWnd, m_hostWnd, data, QStringLiteral("obsrecorder-start-record"),
                                              recorderTimings().sendTimeoutMs)) {
        // A recorder that does not take the command is killed. The next check then finds no window
        // and starts a new one, so both callers also arm the check timer.
        const int killed = winhelper::KillProcess(QString::fromLatin1(kProcessName));
        qWarning() << "OBSRecordAdapter::sendMessageToRecorder KillProcess" << killed;
    }
}

// The heartbeat of a recording. It ends by itself once the stream is cleared or the failed flag is
// set, because those returns do not arm the timer again.
void OBSRecordAdapter::pingObs()
{
    m_checkTimer.stop();
    if (!m_initialized || m_stream.isEmpty())
        return;
    if (m_failed) {
        qInfo() << "OBSRecordAdapter::pingObs obsFailed";
        return;
    }
    m_recorderWnd = findWindow();
    if (m_recorderWnd) {
        // The record command is repeated at each check, so a recorder that lost its connection or
        // was replaced gets the current stream again.
        sendRecordMessage();
        scheduleCheck();
        return;
    }
    qWarning() << "OBSRecordAdapter::pingObs: obs dead, restart it";
    emit signalObject()->signal_recordStopped(kRecordMode);
    // No new check is armed here. The chain goes on through the window search: findObsWindow,
    // obsFound, then startRecord, which arms the timer again.
    startObs();
    if (!m_startWatchdog)
        m_startWatchdog = std::make_unique<OBSTracker>(this, recorderTimings().startWatchdogMs);
}

// Reports only while a stream is wanted and no failure is noted yet, so one failure is announced
// once. The flag it sets also ends the window search and the checks.
void OBSRecordAdapter::obsNotStarted()
{
    if (!m_initialized || m_stream.isEmpty() || m_failed)
        return;
    m_failed = true;
    qWarning() << "OBSRecordAdapter::obsNotStarted: obs still not started after 1 minutes";
    emit signalObject()->signal_recordException(6, QStringLiteral("recorder not initialized"));
}

// Keeps the same conditions as obsNotStarted. The program may still be running here, but with the
// flag set the checks no longer repeat the record command.
void OBSRecordAdapter::obsNotPublished()
{
    if (!m_initialized || m_stream.isEmpty() || m_failed)
        return;
    m_failed = true;
    qWarning() << "OBSRecordAdapter::obsNotPublished: obs still not publish after 2 minutes";
    emit signalObject()->signal_recordException(7, QStringLiteral("recorder not working"));
}

// Filters in steps from cheap to costly: the message number, then the window named in wParam, then
// the process that sent it. With no recorder window known, all messages are dropped.
void OBSRecordAdapter::nativeMessage(PMSG msg)
{
    if (!msg)
        return;
    qInfo() << "OBSRecordAdapter::nativeMessage:" << msg->message;
    if (msg->message != RECORDER_MSG_EVENT && msg->message != RECORDER_MSG_MIC_ERROR
        && msg->message != RECORDER_MSG_PUBLISHED)
        return;
    if (!m_recorderWnd || msg->wParam != WPARAM(m_recorderWnd))
        return;
    // Any program may post to the main window: only the recorder's own messages count.
    DWORD owner = 0;
    win32::GetWindowThreadProcessId(m_recorderWnd, &owner);
    // The owner stays 0 if the window has gone in the meantime, and the message is then refused as
    // well.
    if (owner == 0 || win32::senderProcessIdOfMessage() != qint64(owner)) {
        qWarning() << "OBSRecordAdapter::nativeMessage: a message not sent by the recorder is ignored";
        return;
    }
    if (msg->message == RECORDER_MSG_MIC_ERROR) {
        restartObsForMicError();
    } else if (msg->message == RECORDER_MSG_PUBLISHED) {
        qInfo() << "OBSRecordAdapter::--obs resumed to connect rtmp server";
        // Publishing has begun, so the watchdog must go, or it would later declare a working
        // recording failed.
        m_publishWatchdog.reset();
        emit signalObject()->signal_recordStarted(kRecordMode);
    } else {
        handleEvent(int(msg->lParam));
    }
}

// Code 7 is a lost server connection and may be retried; the other codes end the recording attempt
// with an exception.
void OBSRecordAdapter::handleEvent(int code)
{
    if (code == 7) {
        ++m_networkFailures;
        emit signalObject()->signal_recordStopped(kRecordMode);
        qCritical() << "OBSRecordAdapter::--obs failed to connect rtmp server:" << m_networkFailures;
        // Outside a room the first failure is final for now. The count stays above 0, which lets
        // onNetworkReconnected take the recording up again.
        if (!inRoom()) {
            m_failed = true;
            post(RECORDER_CMD_STOP_RECORD, 0);
        } else if (m_networkFailures >= 3) {
            // In a room the first two failures are only counted, and the check timer keeps
            // repeating the command. The third stops the recorder and moves on to another server,
            // where the flag set here is cleared again.
            m_failed = true;
            post(RECORDER_CMD_STOP_RECORD, 0);
            m_networkFailures = 0;
            tryAnotherRecordServer();
        }
        return;
    }
    m_failed = true;
    if (code >= 1001 && code <= 1005) {
        qCritical() << "OBSRecordAdapter::--obs failed to initialize directx10, code=" << code;
        emit signalObject()->signal_recordException(2, uiText("obs_failedToInitializeDirectx10"));
    } else if (code == 1011) {
        qCritical() << "OBSRecordAdapter::--obs cannot initialize desktop audio";
        emit signalObject()->signal_recordException(1, uiText("obs_failedToInitializeAudio"));
    } else {
        qCritical() << "OBSRecordAdapter::--obs has unknown exception " << code;
        emit signalObject()->signal_recordException(10, uiText("obs_otherError"));
    }
}

// Moves to the address after the current one and wraps around at the end. With "a;b" and "b" in
// use, indexOf gives 1, next is 2, which is the list's size, so "a" is taken. An address not in
// the list gives -1 + 1 = 0 and so also the first.
void OBSRecordAdapter::tryAnotherRecordServer()
{
    const QString listText = m_config.value(QStringLiteral("RecordServerUrls"));
    const QString previous = m_config.value(QStringLiteral("RecordServerUrl"));
    if (!listText.isEmpty()) {
        const QStringList list = listText.split(QLatin1Char(';'), Qt::SkipEmptyParts);
        const int next = list.indexOf(previous) + 1;
        // A list of separators only names no server to wrap around to: the current one stays.
        if (list.isEmpty())
            qWarning().noquote() << "OBSRecorderAdapter::tryAnotherRecorderServer: no address in the list:" + listText;
        else
            m_config.insert(QStringLiteral("RecordServerUrl"), next < list.size() ? list.at(next) : list.first());
    }
    const QString address = m_config.value(QStringLiteral("RecordServerUrl"));
    // With a single address the wrap leads back to the same one; no change is announced then, but
    // the retry still follows.
    if (address != previous)
        emit signalObject()->signal_recordSeverChanged(address);
    qInfo().noquote() << "OBSRecorderAdapter::tryAnotherRecorderServer:" + address;
    config(QHash<QString, QString>(m_config));
    // The flag must be cleared before the check fires, as pingObs returns at once while it is set.
    m_failed = false;
    m_networkFailures = 0;
    scheduleCheck();
}

// Allows two restarts. Counts 0 and 1 each lead to a restart, and the third error finds 2, resets
// the count and reports the exception instead. stopRecord also resets the count.
void OBSRecordAdapter::restartObsForMicError()
{
    qInfo() << "OBSRecordAdapter::restartObsForMicError: count=" << m_micRestarts;
    if (m_micRestarts < 2) {
        ++m_micRestarts;
        post(RECORDER_CMD_STOP_RECORD, 0);
        post(RECORDER_CMD_QUIT, 0);
        // With the handle cleared, late messages from the closing program fail the window check in
        // nativeMessage. The stream stays set, so obsFound resumes it in the new program.
        m_recorderWnd = 0;
        m_failed = false;
        QTimer::singleShot(recorderTimings().closeWaitMs, this, &OBSRecordAdapter::waitObsClosedToRestart);
        return;
    }
    m_micRestarts = 0;
    emit signalObject()->signal_recordException(5, QStringLiteral("restartObsForMicError"));
    reportKeyTipWithMessage(QStringLiteral("replay"), QStringLiteral("2001"), QStringLiteral("restartObsForMicError"),
                            QString());
}

void OBSRecordAdapter::waitObsClosedToRestart()
{
    // Recording ended while the old program closed: a program started now would run on with no
    // adapter to command or quit it.
    if (!m_initialized)
        return;
    // The old window must be gone first, or the search after the start could find it and take the
    // closing program for the new one.
    if (findWindow()) {
        QTimer::singleShot(recorderTimings().closeWaitMs, this, &OBSRecordAdapter::waitObsClosedToRestart);
        return;
    }
    startObs();
}

void OBSRecordAdapter::onNetworkReconnected()
{
    qInfo() << "OBSRecordAdapter::onNetworkReconnected";
    if (m_stream.isEmpty())
        return;
    // Only failures with counted connection losses are resumed. A start or device failure with a
    // count of 0 is not cured by the network coming back and stays failed.
    if (m_failed && m_networkFailures > 0) {
        qInfo() << "--restart obs record";
        m_failed = false;
        m_networkFailures = 0;
        scheduleCheck();
    }
}

// Applies a changed device according to the state: a running recording is stopped, reconfigured
// and started again, an idle recorder only gets the new settings, and without a window the choice
// waits in m_config for obsFound.
void OBSRecordAdapter::setDevice(const QString &key, const QString &id, QString &stored, const char *log)
{
    if (id == stored)
        return;
    qInfo().noquote() << QString::fromLatin1(log) + id;
    m_config.insert(key, id);
    if (m_recorderWnd && !m_stream.isEmpty()) {
        // Both values are copied first because stopRecord clears m_stream, and the restart below
        // needs the name.
        const QString stream = m_stream;
        const bool serverRecord = m_serverRecord;
        stopRecord(false);
        config(QHash<QString, QString>(m_config));
        startRecord(stream, serverRecord);
    } else if (m_recorderWnd) {
        config(QHash<QString, QString>(m_config));
    }
    stored = id;
}

void OBSRecordAdapter::setRecordMicrophone(const QString &id)
{
    setDevice(QStringLiteral("MicDevice"), id, m_microphoneId, "OBSRecordAdapter::setRecordMicrophone: micId=");
}

void OBSRecordAdapter::setRecordSpeaker(const QString &id)
{
    setDevice(QStringLiteral("PlaybackDevice"), id, m_speakerId, "OBSRecordAdapter::setRecordSpeaker: speakerId=");
}

// Forgets the stream, which also ends the periodic checks. With quit the program is closed and its
// handle dropped; without it the program stays idle, ready for the next startRecord.
void OBSRecordAdapter::stopRecord(bool quit)
{
    qInfo() << "OBSRecordAdapter::stopRecord:delete:" << quit;
    if (!m_initialized)
        return;
    m_stream.clear();
    m_micRestarts = 0;
    // Neither watchdog may outlive the recording, or it could fire into the next one before that
    // has had its full time.
    m_startWatchdog.reset();
    m_publishWatchdog.reset();
    if (!m_recorderWnd) {
        qInfo() << "-- obs not found";
        return;
    }
    post(RECORDER_CMD_STOP_RECORD, 0);
    if (quit) {
        post(RECORDER_CMD_QUIT, 0);
        m_recorderWnd = 0;
    }
    emit signalObject()->signal_recordStopped(kRecordMode);
}

// True once a window is known and a stream is wanted; it does not tell whether the recorder is
// publishing yet.
bool OBSRecordAdapter::isRecording() const
{
    return m_recorderWnd && !m_stream.isEmpty();
}

bool OBSRecordAdapter::isRecorderRunning() const
{
    return m_recorderWnd != 0;
}

// The setting is not stored. Without a window it is dropped, and obsFound does not send it later.
void OBSRecordAdapter::enableMicRecord(bool on)
{
    qInfo() << "OBSRecordAdapter::enableMicRecord:" << on;
    if (!m_initialized)
        return;
    if (m_recorderWnd)
        post(RECORDER_CMD_ENABLE_MIC, on ? 1 : 0);
    else
        qInfo() << "-- obs not found";
}

void OBSRecordAdapter::targetWindowResized()
{
    qInfo() << "OBSRecordAdapter::targetWindowResized";
    if (!m_initialized)
        return;
    if (m_recorderWnd)
        post(RECORDER_CMD_TARGET_RESIZED, 0);
    else
        qInfo() << " -- obs not found";
}

// Closes the program and ends the timers, the watchdogs and the message handling, so that nothing
// starts it again. The stored configuration is kept, and obsFound applies it after the next
// initialize.
void OBSRecordAdapter::uninitialize()
{
    qInfo() << "OBSRecordAdapter::uninitialize";
    NotificationCenter *hub = NotificationCenter::instance();
    disconnect(hub, &NotificationCenter::signal_nativeMessage, this, &OBSRecordAdapter::nativeMessage);
    disconnect(hub, &NotificationCenter::signal_networkReconnected, this, &OBSRecordAdapter::onNetworkReconnected);
    if (m_recorderWnd) {
        // The quit command has to be posted before the handle is cleared, as post sends to that
        // handle.
        post(RECORDER_CMD_QUIT, 0);
        m_recorderWnd = 0;
    }
    m_stream.clear();
    m_initialized = false;
    m_networkFailures = 0;
    m_checkTimer.stop();
    m_searchTimer.stop();
    m_startWatchdog.reset();
    m_publishWatchdog.reset();
}
