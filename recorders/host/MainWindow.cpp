/*
 * Turns messages from a host window into calls on a recording adapter and posts failure codes back
 * to that window. Plain messages carry their command in the message number, copy-data messages
 * carry it in dwData with a text payload; every command but quit must come from the process that
 * owns the current host window. A start command stores the sender, stream and title, configures
 * the adapter from the JSON payload and, when publishing, starts the cloud record. A repeating
 * timer compares the host window's title and takes the same closing path as quit, which may wait
 * for the adapter to leave its room.
 */
#include "MainWindow.h"

#include "logtext/LoggedMessage.h"
#include "win32/msg/Messages.h"

#include <QCloseEvent>
#include <QDebug>
#include <QJsonDocument>
#include <QJsonObject>
#include <QTimerEvent>

#include <cmath>
#include <limits>

namespace recorder {

namespace {
// The largest magnitude that still rounds into a qint64.
constexpr double kRoundLimit = 9.2e18;
} // namespace

MainWindow::MainWindow(const RecorderProgram &program, const QString &hostName, HWND hostHandle, QWidget *parent)
    : QMainWindow(parent)
{
    setObjectName(program.windowName);
    setWindowTitle(program.windowName);
    win32::registerWindow(this);
    m_hostCheckTimer = startTimer(kHostCheckIntervalMs, Qt::CoarseTimer);
    qDebug() << "start host check timer" << m_hostCheckTimer;
    // startTimer returns 0 on failure. The close is delayed because recorderMain connects
    // signal_closed only after this constructor returns; closing here would emit it with nobody
    // listening.
    if (m_hostCheckTimer < 1) {
        qDebug() << "start recorder error,hostCheckTimer fail to start";
        m_hostCheckTimer = -1;
        QTimer::singleShot(10, this, &QWidget::close);
        return;
    }
    m_hostWindowTitle = hostName;
    m_hostWindow = hostHandle;
    // The factory may be empty or return null. nativeEvent then treats no message as a command,
    // since it tests m_adapter first.
    m_adapter = program.createAdapter ? program.createAdapter(this) : nullptr;
    if (!m_adapter)
        return;
    // Created before the adapter's signals are connected, because onExitRoom reads it.
    m_waitTimer = new QTimer(this);
    m_waitTimer->setSingleShot(true);
    connect(m_waitTimer, &QTimer::timeout, this, &MainWindow::onWaitTimeout);
    connect(m_adapter, &RecordAdapter::signal_exitRoom, this, &MainWindow::onExitRoom);
    connect(m_adapter, &RecordAdapter::signal_deviceError, this, &MainWindow::onDeviceError);
    connect(m_adapter, &RecordAdapter::signal_captureError, this, &MainWindow::onCaptureError);
    connect(m_adapter, &RecordAdapter::signal_networkError, this, &MainWindow::onNetworkError);
    connect(m_adapter, &RecordAdapter::signal_networkResumed, this, &MainWindow::onNetworkResumed);
    // Connected first: a failure the adapter reports while initialising reaches the host too.
    m_adapter->initialize();
}

MainWindow::~MainWindow()
{
    // The timer and the adapter's SDK are shut down while the window's members still exist; as a
    // Qt child the adapter itself is deleted later, by the base destructor.
    stopCheckHostWindow();
    if (m_adapter)
        m_adapter->uninitialize();
}

bool MainWindow::nativeEvent(const QByteArray &eventType, void *message, long *result)
{
    const MSG *msg = static_cast<const MSG *>(message);
    if (eventType == "windows_generic_MSG" && msg && m_adapter) {
        // WM_USER is 1024, so the plain commands 1037 to 1052 pass this test while WM_COPYDATA, a
        // lower system message, needs its own. Handled messages still go on to the base class.
        if (msg->message > WM_USER)
            processUserMessage(msg);
        else if (msg->message == WM_COPYDATA)
            processRecordMessage(msg);
    }
    return QMainWindow::nativeEvent(eventType, message, result);
}

// Compares the process that owns m_hostWindow with the process that sent the current message, so
// it is meaningful only while that message is being handled. An owner left at 0 or a sender id of
// 0 or less matches nobody, so two unknowns never count as equal.
bool MainWindow::fromHost() const
{
    // Only the program that owns the host window commands the recorder.
    DWORD owner = 0;
    win32::GetWindowThreadProcessId(m_hostWindow, &owner);
    const qint64 sender = win32::senderProcessIdOfMessage();
    return owner != 0 && sender > 0 && sender == qint64(owner);
}

void MainWindow::processUserMessage(const MSG *msg)
{
    qDebug() << "MainWindow::processUserMessage" << msg->message;
    // 1040 only ends the program, which must stay possible once the host's process is gone
    // (after a stop nothing else would end it). Every other command changes the recording.
    if (msg->message != RECORDER_CMD_QUIT && !fromHost()) {
        qWarning() << "MainWindow::processUserMessage: not from the host's process, dropped";
        return;
    }
    switch (msg->message) {
    case RECORDER_CMD_STOP_RECORD:
        doCommandStopRecord();
        break;
    case RECORDER_CMD_QUIT:
        doCommandClose();
        break;
    case RECORDER_CMD_ENABLE_MIC:
        // Only an lParam of exactly 1 turns the microphone on; every other value turns it off.
        doCommandEnableMic(msg->lParam == 1);
        break;
    case RECORDER_CMD_SET_RECORD_TYPE:
        m_adapter->setRecordType(int(msg->lParam));
        break;
    default:
        break;
    }
}

void MainWindow::processRecordMessage(const MSG *msg)
{
    const auto *data = reinterpret_cast<const COPYDATASTRUCT *>(msg->lParam);
    if (!data) {
        qDebug() << "MainWindow::processRecordMessage: cds is null";
        return;
    }
    // The check uses the host window held before this message. A start command can therefore move
    // the host role only to another window of the same process.
    if (!fromHost()) {
        qWarning() << "MainWindow::processRecordMessage: not from the host's process, dropped";
        return;
    }
    // The text ends at its NUL, and never past the bytes that came.
    QByteArray bytes = data->lpData ? QByteArray(static_cast<const char *>(data->lpData), int(data->cbData)) : QByteArray();
    const int end = bytes.indexOf('\0');
    if (end >= 0)
        bytes.truncate(end);
    const QString payload = QString::fromUtf8(bytes);
    switch (data->dwData) {
    case RECORDER_CMD_START_RECORD:
    // Both start commands share one path; only 1042 publishes.
    case RECORDER_CMD_START_SERVER_RECORD:
        startCommand(HWND(msg->wParam), data->dwData == RECORDER_CMD_START_SERVER_RECORD, payload);
        break;
    case RECORDER_CMD_SET_MIC_DEVICE:
        // An empty microphone id is ignored here, while an empty speaker id is handed to the
        // adapter.
        if (!payload.isEmpty())
            m_adapter->setMicDevice(payload);
        break;
    case RECORDER_CMD_SET_SPEAKER_DEVICE:
        m_adapter->setSpeakerDevice(payload);
        break;
    default:
        break;
    }
}

void MainWindow::startCommand(HWND sender, bool publish, const QString &payload)
{
    // wParam names the window that gets the replies. Without it no failure could be reported, so
    // the recorder closes instead.
    if (!sender) {
        qDebug() << "start record fail,host handle is NULL";
        doCommandClose();
        return;
    }
    // The window named as the sender must be one of the sending program's own.
    DWORD owner = 0;
    win32::GetWindowThreadProcessId(sender, &owner);
    if (owner == 0 || qint64(owner) != win32::senderProcessIdOfMessage()) {
        qWarning() << "start record fail,the sender window is not the sending process's, dropped";
        return;
    }
    // Refused before any member changes, so the previous host window, stream and title stay in
    // force.
    if (!m_adapter->isInitialized()) {
        qDebug() << "start record fail,not init";
        postEvent(sender, RECORDER_EVT_INIT_SDK_FAILED);
        return;
    }
    QJsonParseError parsed;
    // Parsed here only to log an error. Bad JSON does not stop the command: payloadValues returns
    // no members, so the setup fails on the absent PublishURL and the host gets 105.
    QJsonDocument::fromJson(payload.toUtf8(), &parsed);
    // The host's texts are logged cut and escaped: none breaks a log line or grows the log unbounded.
    if (parsed.error != QJsonParseError::NoError)
        qDebug().noquote() << "parse json erro:" << loggedMessage(payload);
    const QHash<QString, QString> values = payloadValues(payload);
    const QString streamId = values.value(QStringLiteral("streamId"));
    // Stored before the duplicate test below, so a repeated start can still change the title the
    // host check compares.
    m_hostWindowTitle = values.value(QStringLiteral("RecordWindowName"));
    // A repeat of the running start is dropped, so it doesn't interrupt the stream. With
    // m_recording false the same command goes through again, which lets the host retry.
    if (sender == m_hostWindow && publish == m_publish && streamId == m_streamId && m_recording)
        return;
    qDebug().noquote() << "MainWindow::processRecordMessage: publish=" << publish << ", streamId=" << loggedMessage(streamId);
    // The old stream is stopped before the new values replace it. m_hostWindow must be set before
    // the setup, which passes it to the adapter.
    m_adapter->stopCloudRecord();
    m_hostWindow = sender;
    m_publish = publish;
    m_streamId = streamId;
    // A failed setup is reported and the cloud record of a 1042 still starts, with what the
    // setup stored; the adapter refuses an empty stream id with its own 105.
    if (!setupCaptureFromMessage(payload))
        postEvent(sender, RECORDER_EVT_PARAM_ERROR);
    if (publish) {
        // The two-argument arg() fills both places in one pass, so a "%2" inside the URL stays as
        // text. "base/live" and "s1" give "base/live/s1".
        const QString url = QStringLiteral("%1/%2").arg(m_publishUrl, m_streamId);
        qDebug().noquote() << "--recordAndPublish:" << loggedMessage(url);
        m_adapter->startCloudRecord(url, m_streamId);
        m_recording = m_adapter->isRecording();
    }
}

// Flattens the top-level members to text, so that numbers sent as JSON numbers or as strings read
// alike later. Text that isn't a JSON object gives an empty hash. {"FPS":14.6,"Monitor":"1"}
// becomes FPS "15" and Monitor "1".
QHash<QString, QString> MainWindow::payloadValues(const QString &payload)
{
    QHash<QString, QString> values;
    const QJsonObject json = QJsonDocument::fromJson(payload.toUtf8()).object();
    for (auto it = json.constBegin(); it != json.constEnd(); ++it) {
        const QJsonValue v = it.value();
        QString text;
        if (v.isString())
            text = v.toString();
        else if (v.isDouble())
            // Bounded first: rounding a value past the 64-bit range is unspecified, and a huge bitrate
            // could come out as the least one.
            text = QString::number(std::llround(qBound(-kRoundLimit, v.toDouble(), kRoundLimit)));
        else if (v.isBool())
            text = v.toBool() ? QStringLiteral("true") : QStringLiteral("false");
        else if (v.isObject())
            text = QString::fromUtf8(QJsonDocument(v.toObject()).toJson(QJsonDocument::Compact));
        // Null and array members are stored with empty text: contains() finds the key, but the
        // setup's present() counts it as missing.
        values.insert(it.key(), text);
    }
    return values;
}

// Scales to 1280 wide keeping the proportions, then cuts each side down to a multiple of 16.
// 1920x1080 gives 1080 / 1920 * 1280 + 0.5 = 720.5, so 1280x720; 1000x700 isn't scaled and gives
// 992x688. Only the width is capped: 1080x1920 becomes 1072x1920.
QSize MainWindow::encodedSize(int width, int height)
{
    if (width > 1280) {
        // Computed in double, as height * 1280 could overflow an int, and before width is
        // overwritten, since it needs the old width.
        height = int(double(height) / double(width) * 1280.0 + 0.5);
        width = 1280;
    }
    return QSize(width - width % 16, height - height % 16);
}

// Reads and checks the members in turn and returns false at the first bad one. The URL and
// microphone are stored as soon as they are read, so they outlast a later failure; the screen,
// size, bitrate and record type reach the adapter only when all checks pass.
bool MainWindow::setupCaptureFromMessage(const QString &payload)
{
    const QHash<QString, QString> values = payloadValues(payload);
    qDebug().noquote() << "MainWindow::setupCaptureFromMessage:" << loggedMessage(payload);
    // The fallback serves only an absent key. A key whose text is no number reads as 0, so
    // "FPS":"abc" becomes 0 and is then clamped to 5, not set to 15.
    const auto number = [&](const char *key, int fallback) {
        const auto it = values.constFind(QLatin1String(key));
        // Read wide: a number past the int range still clamps to its nearest bound.
        return it == values.constEnd()
                   ? fallback
                   : int(qBound<qint64>(std::numeric_limits<int>::min(), it.value().toLongLong(),
                                        std::numeric_limits<int>::max()));
    };
    const auto present = [&](const char *key) { return !values.value(QLatin1String(key)).isEmpty(); };

    if (!present("PublishURL")) {
        qDebug() << "MainWindow::setupCaptureFromMessage fail,url isEmpty";
        return false;
    }
    m_publishUrl = values.value(QStringLiteral("PublishURL"));
    // Tests for the key, not for text: an empty id is passed on, and an absent key leaves the
    // adapter's device as it was.
    if (values.contains(QStringLiteral("MicDevice")))
        m_adapter->setMicDevice(values.value(QStringLiteral("MicDevice")));
    // Counted in thousands until setEncodedParameters multiplies by 1000: 5000 is clamped to 2000
    // and handed over as 2000000.
    const int bitrate = qBound(40, number("VideoBitrate", 480), 2000);
    qDebug() << "-- bitrate:" << bitrate;
    const int fps = qBound(5, number("FPS", 15), 30);
    qDebug() << "--fps:" << fps;
    // The fallback 0 makes a missing side fail the test below, so encodedSize gets only positive
    // sides from here.
    const int width = number("BaseWidth", 0);
    const int height = number("BaseHeight", 0);
    if (width < 1 || height < 1) {
        qDebug() << "-- captureWidth or captureHeight is 0";
        return false;
    }
    const QSize size = encodedSize(width, height);
    qDebug() << "--screenEncodedSize:" << size << ", winEncodedSize=" << size;
    if (!present("Monitor")) {
        qDebug() << "MainWindow::setupCaptureFromMessage fail,screenId isEmpty";
        return false;
    }
    const int screenId = number("Monitor", 0);
    if (screenId < 0) {
        qDebug() << "MainWindow::setupCaptureFromMessage fail,screenId error";
        return false;
    }
    qDebug() << "--screenId:" << screenId;
    if (!present("RecordType")) {
        qDebug() << "MainWindow::setupCaptureFromMessage fail,recordType isEmpty";
        return false;
    }
    const int recordType = number("RecordType", 0);
    if (recordType < 0) {
        qDebug() << "MainWindow::setupCaptureFromMessage fail,recordType error";
        return false;
    }
    qDebug() << "--recordType:" << recordType;
    m_adapter->setHostHandle(m_hostWindow);
    m_adapter->setScreenId(screenId);
    // The screen and the window capture get the same size.
    m_adapter->setEncodedSize(size.width(), size.height(), size.width(), size.height());
    m_adapter->setEncodedParameters(bitrate * 1000, fps);
    m_adapter->setRecordType(recordType);
    return true;
}

void MainWindow::doCommandStopRecord()
{
    qDebug() << "MainWindow::doCommandStopRecord";
    m_adapter->stopCloudRecord();
    m_recording = m_adapter->isRecording();
    // From here a vanished host no longer closes the recorder; it stays until it is told to quit.
    stopCheckHostWindow();
}

// Closes at once when the adapter is out of its room after the stop. Otherwise the wait timer
// marks a pending close, finished by onExitRoom or, after 5 seconds, by onWaitTimeout.
void MainWindow::doCommandClose()
{
    qDebug() << "MainWindow::doCommandClose";
    // Stopped first, so that the host check can't start the closing again while the room is being
    // left.
    stopCheckHostWindow();
    m_adapter->stopCloudRecord();
    if (m_adapter->isInRoom()) {
        // A second quit during the wait must not restart the 5 seconds.
        if (m_waitTimer->isActive())
            return;
        qDebug() << "MainWindow::doCommandClose: wait exit room,then close";
        m_waitTimer->start(kExitRoomWaitMs);
        return;
    }
    qDebug() << "MainWindow::doCommandClose: not in room,close";
    m_waitTimer->stop();
    close();
}

void MainWindow::doCommandEnableMic(bool on)
{
    qDebug() << "MainWindow::doCommandEnableMic:" << on;
    m_adapter->enableMic(on);
}

void MainWindow::onExitRoom()
{
    // An active wait timer means a close is pending. Leaving the room after a plain stop, or while
    // stopCloudRecord is still running inside doCommandClose, must not close the window from here.
    if (!m_waitTimer || !m_waitTimer->isActive())
        return;
    qDebug() << "MainWindow::onExitRoom: has exited room, close";
    m_waitTimer->stop();
    close();
}

// Ends the wait even though the adapter hasn't reported leaving; the destructor still calls
// uninitialize.
void MainWindow::onWaitTimeout()
{
    qDebug() << "MainWindow::onWaitTimeout: wait exit room time out, close";
    m_waitTimer->stop();
    close();
}

void MainWindow::onDeviceError(int errorCode, const QString &errorString)
{
    qDebug().noquote() << "MainWindow::onDeviceError:" << errorCode << errorString;
    // Device codes share message 1041 with the capture codes, so only 1 and 2 are passed on;
    // others are just logged.
    if (m_hostWindow && (errorCode == 1 || errorCode == 2))
        postEvent(m_hostWindow, errorCode);
}

void MainWindow::onCaptureError(int errorCode)
{
    qDebug() << "MainWindow::onCaptureError:" << errorCode;
    if (m_hostWindow)
        postEvent(m_hostWindow, errorCode);
}

// The host learns of network changes from its own stream reports.
void MainWindow::onNetworkError() {}

void MainWindow::onNetworkResumed() {}

void MainWindow::timerEvent(QTimerEvent *event)
{
    // After stopCheckHostWindow the member is -1, which matches no real timer id.
    if (event->timerId() != m_hostCheckTimer) {
        QMainWindow::timerEvent(event);
        return;
    }
    ++m_hostChecks;
    // Without a host window there is nothing to compare; the check is counted and the recorder
    // keeps running.
    if (!m_hostWindow)
        return;
    // The host's own window under the title it gave, not a lookup by title: another client's
    // window of that title must neither stand in for a host that is gone nor hide one that is
    // there. An empty title matches no window.
    if (!m_hostWindowTitle.isEmpty()
        && win32::windowText(m_hostWindow).compare(m_hostWindowTitle, Qt::CaseInsensitive) == 0)
        return;
    qDebug() << "Host window does not exits, recorder will exit.";
    doCommandClose();
}

void MainWindow::closeEvent(QCloseEvent *event)
{
    QMainWindow::closeEvent(event);
    // recorderMain turns off quitting on the last closed window, so this signal is what ends its
    // event loop.
    emit signal_closed();
}

void MainWindow::stopCheckHostWindow()
{
    // Makes repeated calls harmless: stop, close and the destructor may each come here, and the
    // timer is killed once.
    if (m_hostCheckTimer <= 0)
        return;
    killTimer(m_hostCheckTimer);
    m_hostCheckTimer = -1;
    qDebug() << "stopCheckHostWindow";
}

void MainWindow::postEvent(HWND target, int code)
{
    // Posted, not sent, so the recorder doesn't wait for the host to handle it. wParam tells the
    // host which window reports, lParam holds the code.
    win32::PostMessage(target, RECORDER_MSG_EVENT, WPARAM(win32::hwndOf(this)), LPARAM(code));
}

} // namespace recorder
