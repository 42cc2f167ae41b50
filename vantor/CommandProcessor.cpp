#include "CommandProcessor.h"

#include "GatewayMessages.h"
#include "GatewaySettings.h"
#include "Vantor.h"

#include <QDebug>
#include <QMetaObject>
#include <QMutexLocker>

namespace vantor {

CommandProcessor::CommandProcessor(Vantor *gateway)
    : m_gateway(gateway)
{
}

void CommandProcessor::setup()
{
    m_worker = new CommandProcessThread(this);
    moveToThread(m_worker);
    connect(this, &CommandProcessor::signal_commandAppended, this, &CommandProcessor::onCommandAppended,
            Qt::QueuedConnection);
    m_worker->start(QThread::InheritPriority);
}

void CommandProcessor::appendCommand(int kind, const QByteArray &payload)
{
    {
        QMutexLocker lock(&m_lock);
        m_queue.append(Command{m_nextSeq++, kind, payload});
    }
    emit signal_commandAppended();
}

void CommandProcessor::removeFirstCommand()
{
    QMutexLocker lock(&m_lock);
    if (!m_queue.isEmpty())
        m_queue.removeFirst();
}

void CommandProcessor::quitWorker()
{
    if (m_worker)
        m_worker->quit();
}

void CommandProcessor::resume()
{
    QMetaObject::invokeMethod(this, [this] {
        m_exitPending = false;
        onCommandAppended();
    }, Qt::QueuedConnection);
}

QList<QPair<int, QByteArray>> CommandProcessor::queuedCommands() const
{
    QMutexLocker lock(&m_lock);
    QList<QPair<int, QByteArray>> commands;
    for (const Command &c : m_queue)
        commands.append({c.kind, c.payload});
    return commands;
}

QList<int> CommandProcessor::queuedKinds() const
{
    QMutexLocker lock(&m_lock);
    QList<int> kinds;
    for (const Command &c : m_queue)
        kinds.append(c.kind);
    return kinds;
}

void CommandProcessor::onCommandAppended()
{
    qDebug() << "onCommandAppended";
    if (m_running || m_exitPending)
        return;
    m_running = true;
    for (bool first = true;; first = false) {
        Command head;
        {
            QMutexLocker lock(&m_lock);
            if (m_queue.isEmpty())
                break;
            if (!first) // each further round over a non-empty queue starts as a new one
                qDebug() << "onCommandAppended";
            for (const Command &c : qAsConst(m_queue))
                qDebug() << "commandQueue:" << c.kind;
            head = m_queue.first();
        }
        qDebug() << "cmd.cmd" << head.kind;
        if (head.kind == GATEWAY_CMD_EXIT) {
            bool last = false;
            {
                QMutexLocker lock(&m_lock);
                m_queue.removeFirst();
                last = m_queue.isEmpty();
            }
            if (last) {
                m_exitPending = true;
                emit signal_exit();
                break;
            }
            continue;
        }
        dispatch(head);
        bool failed = false;
        bool exitBehind = false;
        {
            QMutexLocker lock(&m_lock);
            failed = !m_queue.isEmpty() && m_queue.first().seq == head.seq;
            if (failed) {
                for (const Command &c : qAsConst(m_queue))
                    exitBehind = exitBehind || c.kind == GATEWAY_CMD_EXIT;
            }
        }
        m_headRuns = failed ? m_headRuns + 1 : 0;
        if (failed && m_headRuns >= GatewaySettings::get().maxAttempts) {
            qDebug() << "--given up after runs:" << m_headRuns << "cmd" << head.kind;
            m_headRuns = 0;
            removeFirstCommand();
            m_gateway->giveUp(head.kind, head.payload);
            continue;
        }
        // The head failed and waits for its next attempt: an exit received meanwhile ends the
        // program now instead of after the retries; the uploads left are kept for the next run.
        if (exitBehind) {
            qDebug() << "exit requested while the head keeps failing";
            m_exitPending = true;
            emit signal_exit();
            break;
        }
    }
    m_running = false;
}

void CommandProcessor::dispatch(const Command &command)
{
    switch (command.kind) {
    case GATEWAY_CMD_UPLOAD_ACTION_FILE:
        m_gateway->doUploadActionFile(command.payload);
        break;
    case GATEWAY_CMD_DOWNLOAD_CLASS_ACTION_FILES:
        m_gateway->doDownloadClassActionFiles(command.payload);
        break;
    case GATEWAY_CMD_QUERY_RTC_STREAMS:
        m_gateway->doQueryRtcStreams(command.payload);
        break;
    case GATEWAY_CMD_DOWNLOAD_RESOURCE_FILE:
        m_gateway->doDownloadResourceFile(command.payload);
        break;
    case GATEWAY_CMD_UPLOAD_VIROVOVU_FILE:
        m_gateway->doUploadVirovovuFile(command.payload);
        break;
    case GATEWAY_CMD_UPLOAD_NOTE_FILE:
        m_gateway->doUploadNoteFile(command.payload);
        break;
    case GATEWAY_CMD_DOWNLOAD_CLASS_NOTE_FILES:
        m_gateway->doDownloadClassNoteFiles(command.payload);
        break;
    case GATEWAY_CMD_UPLOAD_IMAGE_NOTE_FILE:
        m_gateway->doUploadImageNoteFile(command.payload);
        break;
    case GATEWAY_CMD_UPLOAD_NOTE_LOG_FILE:
        m_gateway->doUploadNoteLogFile(command.payload);
        break;
    case GATEWAY_CMD_UPLOAD_BLACKBOARD_WRITING_FILE:
        m_gateway->doUploadBlackBoardWritingFile(command.payload);
        break;
    default:
        // The configuration was applied on receipt; other kinds have no handler.
        removeFirstCommand();
        break;
    }
}

} // namespace vantor
