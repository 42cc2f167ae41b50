#include "utils/log/LogBridge.h"

#include "utils/UtilityHost.h"
#include "utils/log/LogRecorder.h"
#include "utils/log/SecretMask.h"
#include "utils/utility/Utility.h"

#include <QStringBuilder>
#include <QThread>
#include <QTimer>

#include <chrono>
#include <cstring>
#include <string>
#include <thread>
#include <unistd.h>
#include <unordered_map>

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

std::atomic<LogBridge *> LogBridge::s_running{nullptr};

void logMessageHandler(QtMsgType type, const QMessageLogContext &context, const QString &msg)
{
    // The started bridge, without the singleton's lock for every line: a bridge not started
    // drops the message anyway.
    if (LogBridge *bridge = LogBridge::s_running.load(std::memory_order_acquire))
        bridge->handleMessage(type, context, msg);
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
    s_running.store(this, std::memory_order_release);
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
    s_running.store(nullptr, std::memory_order_release);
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

// The source file's name without its folders. Each name is made once for the process and never
// freed, so a queued line points at it and shares no reference count with the log thread; each
// thread remembers the last name it looked up, since most lines of a thread come from the file
// that logged the previous one.
const QString &sourceFileName(const char *path)
{
    static const QString none;
    if (!path)
        return none;
    // The library's searches, not a loop over every character of the path. The compiler here
    // writes "/" between folders, so it ends a folder name as well as "\\" does.
    const char *name = path;
    for (const char separator : {'/', '\\'})
        if (const char *last = std::strrchr(name, separator))
            name = last + 1;
    thread_local QByteArray lastName;
    thread_local const QString *lastText = nullptr;
    if (!lastText || lastName != name) {
        static std::mutex mutex;
        static auto *const names = new std::unordered_map<std::string, QString>; // one per source file
        std::lock_guard<std::mutex> lock(mutex);
        const auto entry = names->try_emplace(std::string(name));
        if (entry.second)
            entry.first->second = QString::fromUtf8(name);
        lastName = name;
        lastText = &entry.first->second;
    }
    return *lastText;
}

int currentThreadId()
{
    // The kernel's thread id, asked once per thread.
    thread_local const int id = int(::gettid());
    return id;
}

} // namespace

namespace {

// The decimal digits of a number, written at the end of the buffer: QString::number would go
// through the locale's number formatting and a string of its own for every line.
QLatin1String decimal(int number, char (&buffer)[12])
{
    char *end = buffer + sizeof buffer;
    char *begin = end;
    unsigned int rest = number < 0 ? 0u - unsigned(number) : unsigned(number);
    do {
        *--begin = char('0' + rest % 10);
        rest /= 10;
    } while (rest);
    if (number < 0)
        *--begin = '-';
    return QLatin1String(begin, int(end - begin));
}

} // namespace

QString LogBridge::contextText(const QString &file, int line, int threadId)
{
    char lineDigits[12];
    char threadDigits[12];
    return QLatin1Char('[') % file % QLatin1Char(' ') % decimal(line, lineDigits) % QLatin1String("][") %
           decimal(threadId, threadDigits) % QLatin1Char(']');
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
    // Decided when the message is logged, not when the log thread gets to it: a line logged
    // before verbose mode was switched on stays out, whenever the log thread writes.
    if (type == QtInfoMsg && !isVerboseLogEnabled())
        return;
    if (levelWord(type).isEmpty())
        return;
    if (type == QtFatalMsg) {
        // The process aborts when the handler returns: the lines queued before this one, the last
        // ones before the fault, are written first, then this one.
        std::lock_guard<std::recursive_mutex> writing(m_writeMutex);
        std::vector<Pending> queued;
        std::vector<char16_t> queuedText;
        {
            std::lock_guard<std::mutex> lock(m_queueMutex);
            queued.swap(m_queue);
            queuedText.swap(m_queueText);
            m_queued.store(0, std::memory_order_relaxed);
        }
        writeLines(queued, queuedText);
        const QString masked = maskSecrets(msg);
        LogRecorder::write(levelWord(type), masked, buildContext(context));
        LogRecorder::flush();
        return;
    }
    const Pending pending{type, msg.size(), &sourceFileName(context.file), context.line, currentThreadId()};
    bool post = false;
    {
        std::lock_guard<std::mutex> lock(m_queueMutex);
        m_queue.push_back(pending);
        const auto *chars = reinterpret_cast<const char16_t *>(msg.constData());
        m_queueText.insert(m_queueText.end(), chars, chars + msg.size());
        // Told to the waiting log thread only now and then: each store costs the reader's cache.
        const std::size_t queued = m_queue.size();
        if (queued == 1 || queued % kBatchLines == 0)
            m_queued.store(queued, std::memory_order_relaxed);
        post = !m_drainPosted;
        m_drainPosted = true;
    }
    if (post)
        QMetaObject::invokeMethod(this, &LogBridge::drain, Qt::QueuedConnection);
}

void LogBridge::drain()
{
    std::vector<Pending> &batch = m_batch;
    std::vector<char16_t> &text = m_batchText;
    for (;;) {
        {
            std::lock_guard<std::recursive_mutex> writing(m_writeMutex);
            {
                // Lines queued while a batch is written join the next round, without a new post.
                std::lock_guard<std::mutex> lock(m_queueMutex);
                batch.clear();
                text.clear();
                batch.swap(m_queue);
                text.swap(m_queueText);
                m_queued.store(0, std::memory_order_relaxed);
                if (batch.empty()) {
                    m_drainPosted = false;
                    return;
                }
            }
            writeLines(batch, text);
        }
        // The room of a long backlog is given back rather than kept for the rest of the run.
        constexpr std::size_t kKeptText = std::size_t(1) << 20; // UTF-16 code units
        if (text.capacity() > kKeptText) {
            std::vector<char16_t>().swap(text);
            std::vector<Pending>().swap(batch);
        }
        awaitMoreLines();
    }
}

void LogBridge::writeLines(const std::vector<Pending> &batch, const std::vector<char16_t> &text)
{
    if (batch.empty())
        return;
    // The lines' messages lie in the batch's text until they are written.
    QVector<LogRecorder::Line> lines;
    lines.reserve(int(batch.size()));
    const QChar *next = reinterpret_cast<const QChar *>(text.data());
    for (const Pending &pending : batch) {
        const QString masked = maskSecrets(QString::fromRawData(next, pending.size));
        next += pending.size;
        if (pending.type == QtCriticalMsg) // masked too: the report leaves the machine
            reportLater(QString(masked.constData(), masked.size()));
        lines.append(
            LogRecorder::Line{levelWord(pending.type), masked, contextText(*pending.file, pending.line, pending.threadId)});
    }
    LogRecorder::write(lines);
}

void LogBridge::awaitMoreLines()
{
    // The lines of a burst come microseconds apart: waiting here a moment for a batch's worth
    // spares their callers a posted drain and a wake of this thread each, and the file a write
    // for every line or two.
    constexpr auto kLinger = std::chrono::microseconds(50);
    if (!m_started)
        return;
    const auto until = std::chrono::steady_clock::now() + kLinger;
    while (m_queued.load(std::memory_order_relaxed) < kBatchLines && std::chrono::steady_clock::now() < until)
        std::this_thread::yield();
}

void LogBridge::reportLater(const QString &text)
{
    QTimer::singleShot(0, this, [text] {
        // The utilities stand below the report vocabulary, so its module "common" and error code "1" are spelt here.
        utilityHost().reportKeyTip(QStringLiteral("common"), QStringLiteral("1"), text, QString());
    });
}
