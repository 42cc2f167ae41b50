/*
 * Delivers numbered commands to the gateway program's window by WM_COPYDATA and turns its replies
 * into signals. An asynchronous command goes through a queued signal to the worker thread, where
 * deliver looks for the window and either sends or hands over to startOrRetry, which launches the
 * program if needed and calls deliver again later. The counts of starts and rounds travel as
 * arguments with each command, so commands do not use up one another's limits. Replies take
 * another path: they are handled on the thread that emits the native message.
 */
#include "kmrecordserver/VantorProxy.h"

#include "ClientContext.h"
#include "adapter/imsession/NotificationCenter.h"
#include "model/ClassEntry.h"
#include "model/User.h"
#include "report/ReportFunctions.h"
#include "utils/utility/Utility.h"
#include "utils/windows/winhelper.h"

#include "win32/msg/Messages.h"
#include "win32/process/Process.h"

#include <QCoreApplication>
#include <QDebug>
#include <QJsonArray>
#include <QJsonDocument>
#include <QPair>
#include <QThread>
#include <QTimer>

namespace {

const char kGatewayWindowName[] = "VTMainWindow";
const char kGatewayProgram[] = "vantor.exe";
const char kClientWindowName[] = "LMVWindow";
constexpr WPARAM GATEWAY_REPLY_COMMAND_DONE = 2001;
constexpr WPARAM GATEWAY_REPLY_NOTE_DONE = 2002;
constexpr WPARAM GATEWAY_REPLY_BLACKBOARD_DONE = 2003;

VantorProxy *g_proxy = nullptr;

HWND gatewayWindow()
{
    // Looked up afresh on each call and not cached, so a gateway that closed or restarted in
    // between is noticed.
    return win32::FindWindow(QString(), QString::fromLatin1(kGatewayWindowName));
}

QString setting(const char *key)
{
    ClientContext *context = ClientContext::instance();
    return context ? context->getConfigValue(QString::fromLatin1(key)) : QString();
}

// A JSON string literal of the text, escaped as the JSON writer escapes it: a setting holding a
// quote or a backslash would otherwise break the gateway's configuration.
QString jsonString(const QString &text)
{
    // QJsonDocument holds only an array or an object, so the text is wrapped in an array and the
    // brackets are cut off: a"b gives the 8 bytes ["a\"b"], of which the middle 6 are kept.
    const QByteArray array = QJsonDocument(QJsonArray{text}).toJson(QJsonDocument::Compact);
    return QString::fromUtf8(array.mid(1, array.size() - 2));
}

QString threadId()
{
    return QString::number(quintptr(QThread::currentThreadId()));
}

} // namespace

VantorProxy::Timings &VantorProxy::timings()
{
    static Timings values;
    return values;
}

VantorProxy *VantorProxy::instance()
{
    if (!g_proxy) {
        g_proxy = new VantorProxy();
        qAddPostRoutine(&VantorProxy::shutdown);
    }
    return g_proxy;
}

// The thread is owned, not a Qt child: moving the proxy to it would move a child thread into
// itself, and shutdown must be able to leave a thread that is still sending.
VantorProxy::VantorProxy() : m_thread(std::make_unique<QThread>())
{
    qInfo() << "VantorProxy::initialize";
    m_thread->setObjectName(QStringLiteral("VantorProxy"));
    m_thread->start(QThread::InheritPriority);
    // From here on, queued slots and timers of this object run on the worker; without the move a
    // blocking send would hold up the thread that made the proxy.
    moveToThread(m_thread.get());
    // Direct, because the message and the data it points to are valid only while it is being
    // handled: a queued slot would read them too late.
    connect(NotificationCenter::instance(), &NotificationCenter::signal_nativeMessage, this,
            &VantorProxy::onNativeMessage, Qt::DirectConnection);
    connect(this, &VantorProxy::signal_commandSend, this,
            qOverload<int, const QByteArray &>(&VantorProxy::sendCommand), Qt::QueuedConnection);
}

VantorProxy::~VantorProxy()
{
    if (m_thread && m_thread->isRunning()) {
        m_thread->quit();
        m_thread->wait(unsigned(timings().exitWaitMs));
    }
}

void VantorProxy::shutdown()
{
    VantorProxy *proxy = g_proxy;
    if (!proxy)
        return;
    g_proxy = nullptr;
    proxy->m_thread->quit();
    if (!proxy->m_thread->wait(unsigned(timings().exitWaitMs))) {
        qWarning() << "VantorProxy: the worker thread is still sending, left to finish";
        // A QThread destroyed while running aborts the program, and the send in progress still
        // uses the proxy, so neither is deleted on this path.
        proxy->m_thread.release();
        return;
    }
    delete proxy;
    qDebug() << "VantorProxy::shutdown: worker thread stopped";
}

void VantorProxy::asyncSendCommand(int command, const QByteArray &data)
{
    qInfo() << "VantorProxy::asyncSendCommand:" << command;
    emit signal_commandSend(command, data);
}

void VantorProxy::sendCommand(int command, const QByteArray &data)
{
    deliver(command, data, 0, 0);
}

bool VantorProxy::sendCommand(HWND window, int command, const QByteArray &data)
{
    // Runs on the caller's thread and can block it until the send times out; retries, if needed,
    // start from zero counts.
    return rawSend(window, command, data, 0, 0);
}

void VantorProxy::deliver(int command, const QByteArray &data, int starts, int rounds)
{
    if (const HWND window = gatewayWindow()) {
        rawSend(window, command, data, starts, rounds);
        return;
    }
    // Starting a gateway just to tell it to exit would be pointless, so this command is not
    // retried.
    if (command == kExitCommand) {
        qInfo() << "VantorProxy::sendCommand: no gateway, exit command dropped";
        return;
    }
    startOrRetry(command, data, starts, rounds);
}

void VantorProxy::startOrRetry(int command, const QByteArray &data, int starts, int rounds)
{
    const bool running = isProcessRunning(QString::fromLatin1(kGatewayProgram)) != 0;
    // Bounded, and no second copy while one still makes its window: a gateway that never comes up is not restarted for ever.
    if (rounds >= kMaxRounds || (!running && starts >= kMaxStarts)) {
        qWarning() << "VantorProxy::sendCommand: the gateway did not come up after" << starts
                   << "starts, command dropped:" << command;
        reportStartResult(false, QStringLiteral("failed"));
        return;
    }
    if (!running) {
        // Counted whether or not the launch worked, so a program that cannot be started also runs
        // into the limit.
        startVantor();
        ++starts;
    }
    const QByteArray copy = data;
    // The timer is bound to this object, so the retry runs on the worker whichever thread came
    // here. With no process running, a call with both counts 0 returns to deliver with starts 1
    // and rounds 1.
    QTimer::singleShot(timings().retryMs, this,
                       [this, command, copy, starts, rounds] { deliver(command, copy, starts, rounds + 1); });
}

bool VantorProxy::rawSend(HWND window, int command, const QByteArray &data, int starts, int rounds)
{
    if (!window)
        return false;
    QByteArray payload = data;
    // The receiver gets a NUL-terminated text and the size includes the NUL: 5 bytes of data give
    // cbData 6, and empty data still sends 1 byte.
    payload.append('\0');
    COPYDATASTRUCT copy{};
    copy.dwData = ULONG_PTR(command);
    copy.cbData = DWORD(payload.size());
    copy.lpData = payload.data();
    qInfo().noquote() << "VantorProxy::sendCommand current threadid:" + threadId();
    const DWORD error = win32::SendMessageTimeout(window, WM_COPYDATA, 0, copy, SMTO_BLOCK,
                                                  UINT(timings().sendTimeoutMs), nullptr);
    const int ret = error == ERROR_SUCCESS ? 1 : 0;
    // The configuration carries the application key: never logged.
    qInfo().noquote() << "VantorProxy::sendCommand: ret=" << ret << ", GetLastError=" << error << "command:" << command
                      << ",data:" << (command == kConfigCommand ? QByteArray() : data);
    // The window vanished between the lookup and the send. The command goes on to startOrRetry
    // with its counts kept, yet false is still returned below, so false does not always mean
    // dropped. A timeout is not retried: the gateway may already have the command and could run it
    // twice.
    if (error == ERROR_INVALID_WINDOW_HANDLE && !gatewayWindow() && command != kExitCommand)
        startOrRetry(command, data, starts, rounds);
    if (!ret) {
        qCritical() << "VantorProxy::sendCommand:SendMessageTimeout-error:" << error;
        if (error == ERROR_TIMEOUT)
            qCritical() << "VantorProxy::sendCommand:SendMessageTimeout timeout";
        return false;
    }
    return true;
}

QString VantorProxy::getVantorConfig()
{
    // The last match wins: 2002 by default, 2003 for online or preonline, and a non-empty
    // vantorAppId over both.
    QString appId = QStringLiteral("2002");
    const QString environment = setting("evniornment");
    if (environment == QLatin1String("online") || environment == QLatin1String("preonline"))
        appId = QStringLiteral("2003");
    if (!setting("vantorAppId").isEmpty())
        appId = setting("vantorAppId");
    const QString uploadUrl = setting("recordscriptuplodurl");
    ClientContext *context = ClientContext::instance();
    const User *user = context ? context->getCurrentUser() : nullptr;
    const ClassEntry *entry = context ? context->getCurrentClass() : nullptr;
    const QList<QPair<QString, QString>> members = {
        {QStringLiteral("serverUrl"), setting("businessServerUrl")},
        {QStringLiteral("appKey"), setting("vantorAppKey")},
        {QStringLiteral("appId"), appId},
        {QStringLiteral("srcWnd"), QString::fromLatin1(kClientWindowName)},
        {QStringLiteral("AppName"), getApplicationName()},
        {QStringLiteral("httpUploadUrl"), uploadUrl},
        {QStringLiteral("httpBucket"), QStringLiteral("1")},
        {QStringLiteral("uid"), user ? user->getId() : QString()},
        {QStringLiteral("lid"), entry ? entry->getClassUniqueId() : QString()},
        {QStringLiteral("httpupload"), uploadUrl.isEmpty() ? QStringLiteral("0") : QStringLiteral("1")},
    };
    QStringList all, logged;
    for (const auto &member : members) {
        QString value = member.second;
        // The command line swaps double quotes for apostrophes: a value holding one would break it.
        if (value.contains(QLatin1Char('\''))) {
            qWarning().noquote() << "VantorProxy::getVantorConfig: a value with an apostrophe is left out:" + member.first;
            value.clear();
        }
        const QString text = jsonString(member.first) + QStringLiteral(": ") + jsonString(value);
        all << text;
        if (member.first != QLatin1String("appKey"))
            logged << text;
    }
    qInfo().noquote() << "oss_config:" + QStringLiteral("{") + logged.join(QStringLiteral(", ")) + QStringLiteral("}");
    return QStringLiteral("{") + all.join(QStringLiteral(", ")) + QStringLiteral("}");
}

bool VantorProxy::launch()
{
    QString config = getVantorConfig();
    // Turns {"uid": "7"} into {'uid': '7'}. This relies on getVantorConfig having emptied the
    // values that hold an apostrophe, which could not be told from a closing quote here.
    config.replace(QLatin1Char('"'), QLatin1Char('\''));
    return win32::startDetached(getApplicationDirPath() + QStringLiteral("/vantor"),
                                {QStringLiteral("lmv"), QStringLiteral("--config=") + config});
}

void VantorProxy::startVantor()
{
    qInfo() << "startVantor";
    if (const HWND window = gatewayWindow()) {
        // A window gone before the send starts the gateway and retries the configuration like any command.
        rawSend(window, kConfigCommand, getVantorConfig().toUtf8(), 0, 0);
        qInfo() << "VantorProxy::startVantor,already stared,only send config";
        return;
    }
    qInfo().noquote() << "VantorProxy::startVantor:threadid:" + threadId();
    // Success here means that the process was launched, not that its window exists; deliver finds
    // that out in a later round.
    if (launch()) {
        qInfo() << "VantorProxy::startVantor:success";
        reportStartResult(true, QStringLiteral("success"));
    } else {
        qWarning() << "VantorProxy::startVantor:failed";
        reportStartResult(false, QStringLiteral("failed"));
    }
}

void VantorProxy::reportStartResult(bool success, const QString &detail)
{
    // startVantor is public and may run on a caller's thread while the worker retries a command.
    QMutexLocker lock(&m_reportMutex);
    // Only a changed outcome is reported: success, success, failed gives two reports. m_reported
    // lets the first one through, whatever m_lastResult holds.
    if (m_reported && m_lastResult == success)
        return;
    reportKeyTipResult(QStringLiteral("replay"), QStringLiteral("start_record_proxy_result"), QStringLiteral("2009"),
                       success ? 0 : 1, detail);
    m_reported = true;
    m_lastResult = success;
}

void VantorProxy::onNativeMessage(PMSG msg)
{
    if (!msg || msg->message != WM_COPYDATA || !msg->lParam)
        return;
    // The reply code sits in wParam, where WM_COPYDATA by convention carries the sender's window
    // handle, so the sender has to be checked by its process id below.
    if (msg->wParam != GATEWAY_REPLY_COMMAND_DONE && msg->wParam != GATEWAY_REPLY_NOTE_DONE &&
        msg->wParam != GATEWAY_REPLY_BLACKBOARD_DONE)
        return;
    const auto *copy = reinterpret_cast<const COPYDATASTRUCT *>(msg->lParam);
    if (!copy->lpData || copy->cbData == 0) {
        qWarning() << "VantorProxy::onNativeMessage: a reply without data is ignored";
        return;
    }
    // Any program can send this window WM_COPYDATA: only the gateway's replies are results.
    DWORD owner = 0;
    const HWND gateway = gatewayWindow();
    if (gateway)
        win32::GetWindowThreadProcessId(gateway, &owner);
    // owner stays 0 when the gateway has no window, so a reply is refused then too, even one that
    // arrives just after the window closed.
    if (!owner || win32::senderProcessIdOfMessage() != qint64(owner)) {
        qWarning() << "VantorProxy::onNativeMessage: a reply not sent by the gateway is ignored";
        return;
    }
    // Copied, because a queued receiver of the signals would run after the message's buffer is
    // gone. The length comes from cbData, so a text without a closing NUL is read correctly too.
    QByteArray result(static_cast<const char *>(copy->lpData), int(copy->cbData));
    // The gateway ends its text with a NUL.
    if (result.endsWith('\0'))
        result.chop(1);
    const QString text = QString::fromUtf8(result);
    // dwData is read in two ways: for a command reply the number is passed on as it is, for the
    // two other kinds 0 becomes false and anything else true.
    const unsigned kind = unsigned(copy->dwData);
    const auto reportReply = [&] {
        reportRecordMessage(QStringLiteral("serverRecord:recv:%1-%2").arg(kind).arg(text));
    };
    if (msg->wParam == GATEWAY_REPLY_COMMAND_DONE) {
        emit signal_commandDone(int(kind), result);
        reportReply();
        qInfo().noquote() << "VantorProxy::onNativeMessage:" + text;
        return;
    }
    qInfo().noquote() << "VantorProxy::onNativeMessage --retData:" + text;
    if (msg->wParam == GATEWAY_REPLY_NOTE_DONE)
        emit signal_note_commandDone(result, kind != 0);
    else
        emit signal_BlackboardwritingCommandDone(result, kind != 0);
    reportReply();
    qInfo().noquote() << "VantorProxy::onNativeMessage:" + text + " downRes:" << (kind != 0 ? 1 : 0);
}
