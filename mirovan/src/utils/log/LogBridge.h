#pragma once
// The bridge from Qt's message functions to the log thread: the caller's thread only copies the
// message into the queue with where it was logged, and posts a drain when none is on its way; the
// log thread builds the "[file line][thread id]" context, masks, writes each batch of queued lines
// with one file write, and waits a moment for the next lines of a burst before it goes idle.
// A queue of its own rather than a queued signal a line: the event each signal posts would take
// most of the microsecond a logging call may cost its caller (bench/logging).
#include "utils/SafeSingleton.h"

#include <QObject>
#include <QString>
#include <QtGlobal>
#include <atomic>
#include <mutex>
#include <vector>

class QThread;

class LogBridge : public QObject, public SafeSingleton<LogBridge>
{
    Q_OBJECT
public:
    ~LogBridge() override;

    // Starts the log thread; later calls do nothing until stop().
    void start();
    void handleMessage(int type, const QMessageLogContext &context, const QString &msg);
    // Writes what is queued, so that no line logged before the stop is lost, and ends the log
    // thread, joining it; messages are dropped from now on.
    void stop();

    // "[file line][thread id]" for a message logged on the calling thread.
    static QString buildContext(const QMessageLogContext &context);

private:
    friend class SafeSingleton<LogBridge>;
    friend void logMessageHandler(QtMsgType type, const QMessageLogContext &context, const QString &msg);
    // The bridge between start and stop, for the message handler; null outside them.
    static std::atomic<LogBridge *> s_running;
    LogBridge() = default;

    // A message as its caller logged it; the file is the source file's name without folders. The
    // message's text follows the one before it in the queue's text.
    struct Pending
    {
        int type;
        int size; // of the message's text
        const QString *file; // lives for the process
        int line;
        int threadId;
    };

    // On the log thread: writes every queued message.
    void drain();
    // Writes the messages of a taken batch, in their order.
    void writeLines(const std::vector<Pending> &batch, const std::vector<char16_t> &text);
    // On the log thread, after a batch: returns when a batch's worth of lines is queued or after
    // a short while.
    void awaitMoreLines();
    static QString contextText(const QString &file, int line, int threadId);
    void reportLater(const QString &text);

    std::atomic<bool> m_started{false};
    QThread *m_thread = nullptr; // child of the bridge
    std::mutex m_queueMutex;
    // Held while a batch is taken from the queue and written, so a fatal message waits for the
    // batch on its way and writes the lines still queued before its own. Recursive: a fatal
    // message can come from the log thread while it writes.
    std::recursive_mutex m_writeMutex;
    std::vector<Pending> m_queue;
    // The queued messages' text, copied in: the caller's own string is freed on its thread and no
    // line allocates; the log thread hands back the buffers it has written.
    std::vector<char16_t> m_queueText;
    // The log thread's batch, swapped with the queue: the buffers go back and forth and keep
    // their room.
    std::vector<Pending> m_batch;
    std::vector<char16_t> m_batchText;
    bool m_drainPosted = false; // a drain is on its way to the log thread; under m_queueMutex
    // The log thread waits after a batch until this many lines are queued, or a short while.
    static constexpr std::size_t kBatchLines = 64;
    // m_queue's size when it reached 1 or a multiple of kBatchLines, for the log thread to watch
    // without the lock; in a cache line of its own, away from what callers write for every line.
    alignas(64) std::atomic<std::size_t> m_queued{0};
};

// The process's Qt message handler: forwards to LogBridge::handleMessage.
void logMessageHandler(QtMsgType type, const QMessageLogContext &context, const QString &msg);
