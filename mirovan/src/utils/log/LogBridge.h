#pragma once
// The bridge from Qt's message functions to the log thread: the caller's thread only formats a
// short "[file line][thread id]" context and queues the message; the log thread owns the writing.
#include "utils/SafeSingleton.h"

#include <QObject>
#include <QString>
#include <QtGlobal>
#include <atomic>

class QThread;

class LogBridge : public QObject, public SafeSingleton<LogBridge>
{
    Q_OBJECT
public:
    ~LogBridge() override;

    // Starts the log thread; later calls do nothing until stop().
    void start();
    void handleMessage(int type, const QMessageLogContext &context, const QString &msg);
    // Ends the log thread, waiting for it at most 2000 ms; messages are dropped from now on.
    void stop();

    // "[file line][thread id]" for a message logged on the calling thread.
    static QString buildContext(const QMessageLogContext &context);

signals:
    void signal_logmsg(int type, QString msg, QString context);

private slots:
    void slot_onLogmsg(int type, QString msg, QString context);

private:
    friend class SafeSingleton<LogBridge>;
    LogBridge() = default;

    void writeMessage(int type, const QString &msg, const QString &context);
    void reportLater(const QString &text);

    std::atomic<bool> m_started{false};
    QThread *m_thread = nullptr; // child of the bridge
};

// The process's Qt message handler: forwards to LogBridge::handleMessage.
void logMessageHandler(QtMsgType type, const QMessageLogContext &context, const QString &msg);
