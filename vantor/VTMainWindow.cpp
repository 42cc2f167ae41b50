#include "VTMainWindow.h"

#include "GatewayMessages.h"
#include "Vantor.h"
#include "win32/msg/Messages.h"
#include "win32/msg/WindowTable.h"

#include <QDebug>
#include <QMenuBar>
#include <QStatusBar>
#include <QToolBar>

namespace vantor {

namespace {

const QString kClientWindow = QStringLiteral("LMVWindow");

// Whether the process owns a live window titled "LMVWindow".
bool ownsClientWindow(qint64 pid)
{
    if (pid <= 0)
        return false;
    for (const auto &record : win32::msgdetail::WindowTable::liveRecords()) {
        if (record.pid == pid && record.title.compare(kClientWindow, Qt::CaseInsensitive) == 0)
            return true;
    }
    return false;
}

} // namespace

VTMainWindow::VTMainWindow(Vantor *gateway, QWidget *parent)
    : QMainWindow(parent)
    , m_gateway(gateway)
{
    setObjectName(QStringLiteral("VTMainWindow"));
    setWindowTitle(QStringLiteral("VTMainWindow"));
    resize(400, 300);
    auto *menu = new QMenuBar(this);
    menu->setObjectName(QStringLiteral("menuBar"));
    setMenuBar(menu);
    auto *tools = new QToolBar(this);
    tools->setObjectName(QStringLiteral("mainToolBar"));
    addToolBar(tools);
    auto *central = new QWidget(this);
    central->setObjectName(QStringLiteral("centralWidget"));
    setCentralWidget(central);
    auto *status = new QStatusBar(this);
    status->setObjectName(QStringLiteral("statusBar"));
    setStatusBar(status);
    win32::registerWindow(this, QStringLiteral("VTMainWindow"));

    connect(gateway, &Vantor::signal_commandDone, this, &VTMainWindow::onCommandDone);
    connect(gateway, &Vantor::signal_note_commandDone, this, &VTMainWindow::slots_note_commandDone);
    connect(gateway, &Vantor::signal_BlackboardwritingCommandDone, this, &VTMainWindow::slot_BlackboardwritingCommandDone);
}

Qt::WindowFlags VTMainWindow::gatewayFlags(Qt::WindowFlags defaults)
{
    return (defaults & ~Qt::WindowMaximizeButtonHint) | Qt::FramelessWindowHint | Qt::SubWindow;
}

bool VTMainWindow::nativeEvent(const QByteArray &eventType, void *message, long *result)
{
    if (eventType != "windows_generic_MSG")
        return QMainWindow::nativeEvent(eventType, message, result);
    auto *msg = static_cast<MSG *>(message);
    if (msg->message != WM_COPYDATA)
        return QMainWindow::nativeEvent(eventType, message, result);
    const auto *data = reinterpret_cast<const COPYDATASTRUCT *>(msg->lParam);
    const qint64 sender = win32::senderProcessIdOfMessage();
    // Any process can find this window: only the client's own process may command uploads.
    if (!ownsClientWindow(sender)) {
        qDebug() << "VTMainWindow: command refused from process" << sender << "kind" << (data ? int(data->dwData) : -1);
        *result = 0;
        return true;
    }
    m_clientPid = sender;
    const QByteArray payload = data && data->cbData > 0 && data->lpData
                                   ? QByteArray(static_cast<const char *>(data->lpData), int(data->cbData))
                                   : QByteArray();
    m_gateway->processCommand(data ? int(data->dwData) : 0, payload);
    return QMainWindow::nativeEvent(eventType, message, result);
}

void VTMainWindow::sendReply(unsigned wParam, unsigned dwData, const QByteArray &payload)
{
    qDebug() << "VTMainWindow::sendReply:" << wParam << dwData;
    // The window of the process whose commands were taken; another "LMVWindow" gets nothing.
    HWND target = win32::FindWindow(QString(), kClientWindow);
    DWORD owner = 0;
    if (target)
        win32::GetWindowThreadProcessId(target, &owner);
    if (!target || m_clientPid <= 0 || qint64(owner) != m_clientPid) {
        for (const auto &record : win32::msgdetail::WindowTable::liveRecords()) {
            if (record.pid == m_clientPid && record.title.compare(kClientWindow, Qt::CaseInsensitive) == 0) {
                target = record.hwnd;
                owner = DWORD(record.pid);
                break;
            }
        }
    }
    if (!target || m_clientPid <= 0 || qint64(owner) != m_clientPid) {
        qDebug() << "VTMainWindow: no client window, reply dropped";
        return;
    }
    QByteArray bytes = payload;
    bytes.append('\0');
    COPYDATASTRUCT copy{};
    copy.dwData = ULONG_PTR(dwData);
    copy.cbData = DWORD(bytes.size());
    copy.lpData = bytes.data();
    DWORD_PTR answer = 0;
    const DWORD error = win32::SendMessageTimeout(target, WM_COPYDATA, WPARAM(wParam), copy, SMTO_BLOCK, 60000, &answer);
    if (error != ERROR_SUCCESS) {
        qCritical() << "VTMainWindow: reply failed, error" << error;
        if (error == ERROR_TIMEOUT)
            qCritical() << "VTMainWindow: reply timed out";
    }
}

void VTMainWindow::onCommandDone(int command, QByteArray retData)
{
    sendReply(GATEWAY_REPLY_COMMAND_DONE, unsigned(command), retData);
}

void VTMainWindow::slots_note_commandDone(const QByteArray &retData, bool success)
{
    sendReply(GATEWAY_REPLY_NOTE_DONE, success ? 1 : 0, retData);
}

void VTMainWindow::slot_BlackboardwritingCommandDone(const QByteArray &retData, bool success)
{
    sendReply(GATEWAY_REPLY_BLACKBOARD_DONE, success ? 1 : 0, retData);
}

} // namespace vantor
