#include "utils/log/LogBridge.h"

#include "report/ReportFunctions.h"
#include "utils/log/LogRecorder.h"
#include "utils/log/SecretMask.h"
#include "utils/utility/Utility.h"

#include <QStringBuilder>
#include <QThread>
#include <QTimer>

#include <cstring>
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
    m_thread->start(QThread::InheritPriority);
    // Messages queued after an earlier stop are written now.
    std::lock_guard<std::mutex> lock(m_queueMutex);
    m_drainPosted = !m_queue.empty();
    if (m_drainPosted)
        QMetaObject::invokeMethod(this, &LogBridge::drain, Qt::QueuedConnection);
}

void LogBridge::stop()
{
    m_started = false;
    if (!m_thread || !m_thread->isRunning())
        return;
    QThread *caller = QThread::currentThread();
    if (caller == m_thread) {
        drain();
        m_thread->quit();
        return;
    }
    // The bridge moves back to the stopping thread from inside the log thread (only there may it
    // be pushed away), so a later start() or the exit-time delete find it there.
    QMetaObject::invokeMethod(
        this,
        [this, caller] {
            drain();
            moveToThread(caller);
            m_thread->quit();
        },
        Qt::QueuedConnection);
    // Joined without a limit: the log recorder is stopped next, and a log thread still draining
    // into it would write into what is going away.
    m_thread->wait();
}

namespace {

// The source file's name without its folders, kept per thread for the last file seen: most
// lines of a thread come from the file that logged the previous one.
QString sourceFileName(const char *path)
{
    if (!path)
        return QString();
    // The library's searches, not a loop over every character of the path.
    const char *name = path;
    for (const char separator : {'/', '\\'})
        if (const char *last = std::strrchr(name, separator))
            name = last + 1;
    thread_local QByteArray lastName;
    thread_local QString lastText;
    if (lastName != name) {
        lastName = name;
        lastText = QString::fromUtf8(lastName);
    }
    return lastText;
}

int currentThreadId()
{
    // The kernel's thread id, asked once per thread.
    thread_local const int id = int(::gettid());
    return id;
}

} // namespace

QString LogBridge::contextText(const QString &file, int line, int threadId)
{
    return QLatin1Char('[') % file % QLatin1Char(' ') % QString::number(line) % QLatin1String("][") %
           QString::number(threadId) % QLatin1Char(']');
}

QString LogBridge::buildContext(const QMessageLogContext &context)
{
    return contextText(sourceFileName(context.file), context.line, currentThreadId());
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
    if (levelWord(type).isEmpty())
        return;
    if (type == QtFatalMsg) {
        // The process aborts when the handler returns: a queued line would never be written.
        const QString masked = maskSecrets(msg);
        LogRecorder::write(levelWord(type), masked, buildContext(context));
        LogRecorder::flush();
        return;
    }
    Pending pending{type, msg, sourceFileName(context.file), context.line, currentThreadId()};
    bool post = false;
    {
        std::lock_guard<std::mutex> lock(m_queueMutex);
        m_queue.push_back(std::move(pending));
        post = !m_drainPosted;
        m_drainPosted = true;
    }
    if (post)
        QMetaObject::invokeMethod(this, &LogBridge::drain, Qt::QueuedConnection);
}

void LogBridge::drain()
{
    std::vector<Pending> batch;
    for (;;) {
        {
            // Lines queued while a batch is written join the next round, without a new post.
            std::lock_guard<std::mutex> lock(m_queueMutex);
            batch.clear();
            batch.swap(m_queue);
            if (batch.empty()) {
                m_drainPosted = false;
                return;
            }
        }
        QVector<LogRecorder::Line> lines;
        lines.reserve(int(batch.size()));
        for (const Pending &pending : batch) {
            const QString masked = maskSecrets(pending.msg);
            if (pending.type == QtCriticalMsg)
                reportLater(masked);
            lines.append(LogRecorder::Line{levelWord(pending.type), masked,
                                           contextText(pending.file, pending.line, pending.threadId)});
        }
        LogRecorder::write(lines);
    }
}

void LogBridge::reportLater(const QString &text)
{
    QTimer::singleShot(0, this, [text] {
        reportKeyTipWithMessage(QStringLiteral("common"), QStringLiteral("1"), text, QString());
    });
}
