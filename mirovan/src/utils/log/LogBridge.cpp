#include "utils/log/LogBridge.h"

#include "report/ReportFunctions.h"
#include "utils/log/LogRecorder.h"
#include "utils/log/SecretMask.h"
#include "utils/utility/Utility.h"

#include <QThread>
#include <QTimer>

#include <unistd.h>

namespace {

// Level words by Qt message type; an empty word is never written.
QString levelWord(int type)
{
    switch (type) {
    case QtDebugMsg: return QStringLiteral("DEBUG");
    case QtWarningMsg: return QStringLiteral("WARNING");
    case QtCriticalMsg: return QStringLiteral("CRITICAL");
    case QtFatalMsg: return QStringLiteral("FATAL");
    case QtInfoMsg: return QStringLiteral("INFO");
    default: return QString();
    }
}

// The log module's own sources must not log through Qt's message functions.
bool isRecordModuleFile(const char *path)
{
    const QByteArray file(path);
    return file.contains("FileLogRecorder.cpp") || file.contains("FileWriter.cpp") || file.contains("LogRecorder.cpp");
}

} // namespace

void logMessageHandler(QtMsgType type, const QMessageLogContext &context, const QString &msg)
{
    LogBridge::instance()->handleMessage(type, context, msg);
}

LogBridge::~LogBridge()
{
    stop();
    if (m_thread && m_thread->isRunning())
        m_thread->wait(); // the thread is the bridge's child: it must end before it is deleted
}

void LogBridge::start()
{
    if (m_started.exchange(true))
        return;
    if (!m_thread)
        m_thread = new QThread(this);
    moveToThread(m_thread);
    connect(this, &LogBridge::signal_logmsg, this, &LogBridge::slot_onLogmsg, Qt::AutoConnection);
    m_thread->start(QThread::InheritPriority);
}

void LogBridge::stop()
{
    m_started = false;
    disconnect(this, &LogBridge::signal_logmsg, this, &LogBridge::slot_onLogmsg);
    if (!m_thread || !m_thread->isRunning())
        return;
    QThread *caller = QThread::currentThread();
    if (caller == m_thread) {
        m_thread->quit();
        return;
    }
    // The bridge moves back to the stopping thread from inside the log thread (only there may it
    // be pushed away), so a later start() or the exit-time delete find it there.
    QMetaObject::invokeMethod(
        this,
        [this, caller] {
            moveToThread(caller);
            m_thread->quit();
        },
        Qt::QueuedConnection);
    m_thread->wait(2000);
}

QString LogBridge::buildContext(const QMessageLogContext &context)
{
    // The kernel's thread id, asked once per thread.
    thread_local const QString threadId = QString::number(::gettid());
    QString file;
    if (context.file) {
        const char *name = context.file;
        for (const char *p = context.file; *p; ++p) {
            if (*p == '/' || *p == '\\')
                name = p + 1;
        }
        file = QString::fromUtf8(name);
    }
    return QLatin1Char('[') + file + QLatin1Char(' ') + QString::number(context.line) + QLatin1String("][") + threadId +
           QLatin1Char(']');
}

void LogBridge::handleMessage(int type, const QMessageLogContext &context, const QString &msg)
{
    if (!m_started)
        return;
    if (isVerboseLogEnabled() && context.file && isRecordModuleFile(context.file)) {
        reportLater(QStringLiteral("can-not-use-qdebug-in-record-module"));
        return;
    }
    // Decided when the message is logged, not when the log thread gets to it.
    if (type == QtInfoMsg && !isVerboseLogEnabled())
        return;
    if (type == QtFatalMsg) {
        // The process aborts when the handler returns: a queued line would never be written.
        writeMessage(type, msg, buildContext(context));
        LogRecorder::flush();
        return;
    }
    emit signal_logmsg(type, msg, buildContext(context));
}

void LogBridge::slot_onLogmsg(int type, QString msg, QString context)
{
    writeMessage(type, msg, context);
}

void LogBridge::writeMessage(int type, const QString &msg, const QString &context)
{
    const QString level = levelWord(type);
    if (level.isEmpty())
        return;
    const QString masked = maskSecrets(msg);
    if (type == QtCriticalMsg)
        reportLater(masked);
    LogRecorder::write(level, masked, context);
}

void LogBridge::reportLater(const QString &text)
{
    QTimer::singleShot(0, this, [text] {
        reportKeyTipWithMessage(QStringLiteral("common"), QStringLiteral("1"), text, QString());
    });
}
