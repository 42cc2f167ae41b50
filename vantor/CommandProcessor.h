#pragma once
// The gateway's command queue and its one worker thread: commands run one at a time in arrival
// order, and a command stays at the head until its handler removes it, so a failed one runs
// again and everything behind it waits, up to the settings' number of runs: then it ends as
// failed, so no outside answer holds the queue for good.
#include <QByteArray>
#include <QList>
#include <QMutex>
#include <QObject>
#include <QPair>
#include <QThread>

namespace vantor {

class Vantor;

// The worker thread; its run is Qt's event loop.
class CommandProcessThread : public QThread
{
public:
    using QThread::QThread;
};

class CommandProcessor : public QObject
{
    Q_OBJECT
public:
    explicit CommandProcessor(Vantor *gateway);
    // Moves the processor to its worker thread and starts it.
    void setup();

    // Main thread.
    void appendCommand(int kind, const QByteArray &payload);
    // Worker thread: the head is finished.
    void removeFirstCommand();
    void quitWorker();
    // After an exit request that did not end the program, the worker goes on.
    void resume();

    QList<int> queuedKinds() const;
    // The queued commands, head first.
    QList<QPair<int, QByteArray>> queuedCommands() const;
    QThread *worker() const { return m_worker; }

signals:
    void signal_commandAppended();
    void signal_exit();

public slots:
    void onCommandAppended();

private:
    struct Command
    {
        quint64 seq;
        int kind;
        QByteArray payload;
    };
    void dispatch(const Command &command);

    Vantor *m_gateway;
    CommandProcessThread *m_worker = nullptr;
    mutable QMutex m_lock;
    QList<Command> m_queue;
    quint64 m_nextSeq = 1;
    int m_headRuns = 0; // runs of the head so far (worker thread)
    // The worker is inside the loop: a queued call that arrives while a handler waits (for a
    // reply or before a retry) must not run the head a second time inside that wait.
    bool m_running = false;
    // An exit request is on its way to the main thread; nothing runs until it is answered.
    bool m_exitPending = false;
};

} // namespace vantor
