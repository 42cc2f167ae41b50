#include "adapter/business/transmission/CTransmissionClient.h"

#include "logtext/LoggedMessage.h"
#include "win32/process/Process.h"

#include <QDataStream>
#include <QDebug>
#include <QTimer>
#include <QTimerEvent>

namespace {

// The payloads are written with Qt's stream format of version 16 (Qt 5.4), big-endian.
constexpr int kStreamVersion = QDataStream::Qt_5_4;

QByteArray payloadOf(const QStringList &texts)
{
    QByteArray payload;
    QDataStream out(&payload, QIODevice::WriteOnly);
    out.setVersion(kStreamVersion);
    for (const QString &text : texts)
        out << text;
    return payload;
}

} // namespace

CTransmissionClient::CTransmissionClient(QObject *parent)
    : CZClient(parent)
{
}

CTransmissionClient::~CTransmissionClient()
{
    if (m_pollTimerId != 0)
        killTimer(m_pollTimerId);
    m_tasks.clear();
    if (m_process) {
        m_process->disconnect(this);
        m_process->kill();
        m_process->waitForFinished(1000);
    }
}

QString CTransmissionClient::serverName()
{
    return QStringLiteral("S_TRANSMISSION_N");
}

bool CTransmissionClient::ensureConnected()
{
    bool started = false;
    if (!m_connected) {
        startTransmissionProgram();
        started = true;
    }
    if (!m_connected) {
        init(serverName());
        started = true;
    }
    if (m_pollTimerId == 0)
        m_pollTimerId = startTimer(m_timings.pollMs);
    return started;
}

void CTransmissionClient::startTransmissionProgram()
{
    // One program at a time: a second copy started while the last one runs would outlive the
    // client, which ends only the current one; so only the connection is tried again.
    if (m_process && m_process->state() != QProcess::NotRunning)
        return;
    if (m_process)
        m_process->deleteLater();
    m_process = new QProcess(this);
    m_process->start(win32::companionProgramPath(QStringLiteral("transmission.exe")), {QStringLiteral("-NBD")});
    if (!m_process->waitForStarted(m_timings.startWaitMs))
        qDebug().noquote() << "CTransmissionClient: the transfer program did not start: " + m_process->errorString();
    connect(m_process.data(), QOverload<int, QProcess::ExitStatus>::of(&QProcess::finished), this,
            &CTransmissionClient::slotProcessFinished);
    QTimer::singleShot(m_timings.connectDelayMs, this, [this] { init(serverName()); });
}

void CTransmissionClient::timerEvent(QTimerEvent *event)
{
    if (event->timerId() != m_pollTimerId) {
        CZClient::timerEvent(event);
        return;
    }
    ensureConnected();
    const QList<TransmissionTask> tasks = m_tasks.values();
    for (const TransmissionTask &task : tasks)
        queryProgress(task.jobId, task.url);
}

void CTransmissionClient::slotConnected()
{
    CZClient::slotConnected();
    m_connected = true;
    const QList<TransmissionTask> tasks = m_tasks.values();
    for (const TransmissionTask &task : tasks)
        sendCreateTask(task);
}

void CTransmissionClient::slotDisconnected()
{
    CZClient::slotDisconnected();
    m_connected = false;
}

void CTransmissionClient::slotProcessFinished(int exitCode, QProcess::ExitStatus exitStatus)
{
    qDebug().noquote() << QStringLiteral("Transimission process finished: exitCode=%1, exitStaut=%2")
                              .arg(exitCode)
                              .arg(int(exitStatus));
    auto *process = qobject_cast<QProcess *>(sender());
    if (process)
        process->deleteLater();
    if (process == m_process)
        m_process = nullptr;
}

void CTransmissionClient::addTask(const QString &jobId, const QString &url, const QString &third,
                                  const QString &fourth)
{
    const TransmissionTask task{jobId, url, third, fourth};
    m_tasks.insert(jobId, task);
    if (m_connected)
        sendCreateTask(task);
}

void CTransmissionClient::sendCreateTask(const TransmissionTask &task)
{
    send(CreateTaskMessage, payloadOf({task.jobId, task.url, task.third, task.fourth}));
}

void CTransmissionClient::queryProgress(const QString &jobId, const QString &url)
{
    // The local client keeps what is written before a connection and sends it first on the next
    // one: polls of an absent program would pile up and reach it ahead of the tasks' creation.
    if (!m_connected)
        return;
    send(GetProgressMessage, payloadOf({jobId, url}));
}

void CTransmissionClient::onMessage(const zHeader &header, const QByteArray &buffer)
{
    const QByteArray payload = buffer.left(header.length);
    if (header.type == CreateTaskMessage)
        onMsgOfCreateTaskAck(payload);
    else if (header.type == GetProgressMessage)
        onMsgOfGetProgressAck(payload);
}

void CTransmissionClient::onMsgOfCreateTaskAck(const QByteArray &payload)
{
    QDataStream in(payload);
    in.setVersion(kStreamVersion);
    quint32 result = 0;
    QString jobId, url, unused;
    quint64 fileSize = 0;
    in >> result >> jobId >> url >> unused >> fileSize;
    if (in.status() != QDataStream::Ok) {
        qWarning() << "CTransmissionClient::onMsgOfCreateTaskAck: malformed answer of" << payload.size() << "bytes";
        return;
    }
    // A rejected task stays recorded: it is asked for again and registered anew on reconnection.
    if (result != 0)
        emit sigTsmError(jobId, url, result);
    else
        emit sigTsmTaskCreated(jobId, url, fileSize);
}

void CTransmissionClient::onMsgOfGetProgressAck(const QByteArray &payload)
{
    QDataStream in(payload);
    in.setVersion(kStreamVersion);
    QString jobId, url, playUrl;
    quint32 progress = 0;
    quint32 errorCode = 0;
    quint64 unused = 0;
    in >> jobId >> url >> progress >> unused >> playUrl >> errorCode;
    if (in.status() != QDataStream::Ok) {
        qWarning() << "CTransmissionClient::onMsgOfGetProgressAck: malformed answer of" << payload.size() << "bytes";
        return;
    }
    qDebug().noquote() << QStringLiteral("CTransmissionClient progress: %1, jobid=%2").arg(progress).arg(loggedMessage(jobId));
    if (!m_tasks.contains(jobId))
        return;
    if (errorCode != 0) {
        emit sigTsmError(jobId, url, errorCode);
        m_tasks.remove(jobId);
        return;
    }
    emit sigTsmProgress(jobId, progress, playUrl);
    if (progress == 100)
        m_tasks.remove(jobId);
}
