#pragma once
// The bridge from Qt's message functions to the log thread: the caller's thread only queues the
// message with where it was logged; the log thread builds the "[file line][thread id]" context,
// masks, and writes each batch of queued lines with one file write.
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
    // Writes what is queued and ends the log thread, joining it; messages are dropped from now on.
    void stop();

    // "[file line][thread id]" for a message logged on the calling thread.
    static QString buildContext(const QMessageLogContext &context);

private:
    friend class SafeSingleton<LogBridge>;
    LogBridge() = default;

    // A message as its caller logged it; the file is the source file's name without folders.
    struct Pending
    {
        int type;
        QString msg;
        QString file;
        int line;
        int threadId;
    };

    // On the log thread: writes every queued message.
    void drain();
    static QString contextText(const QString &file, int line, int threadId);
    void reportLater(const QString &text);

    std::atomic<bool> m_started{false};
    QThread *m_thread = nullptr; // child of the bridge
    std::mutex m_queueMutex;
    std::vector<Pending> m_queue;
    bool m_drainPosted = false; // a drain is on its way to the log thread; under m_queueMutex
};

// The process's Qt message handler: forwards to LogBridge::handleMessage.
void logMessageHandler(QtMsgType type, const QMessageLogContext &context, const QString &msg);
