#include "utils/pingchecker/PingChecker.h"

#include "ClientContext.h"
#include "utils/pingchecker/PingThreadTask.h"
#include "win32/net/Ping.h"

#include <QDebug>
#include <QThread>
#include <QTimerEvent>

namespace {

// A default of the build: a public web site that the classrooms can reach.
const char kDefaultPingHost[] = "www.baidu.com";
constexpr unsigned long kStopWaitMs = 500;

} // namespace

PingChecker::PingChecker(QObject *parent) : QObject(parent), host(defaultHost())
{
}

PingChecker::~PingChecker()
{
    reset();
}

QString PingChecker::defaultHost()
{
    const ClientContext *context = ClientContext::instance();
    const QString configured =
        context ? context->getConfigValue(QStringLiteral("pingCheckHost")).trimmed() : QString();
    return configured.isEmpty() ? QString::fromLatin1(kDefaultPingHost) : configured;
}

void PingChecker::setInterval(int seconds)
{
    intervalSeconds = seconds;
    // Only a running timer restarts: one started before startPingLoop would make the loop give
    // up as "already start" with its thread never started.
    if (timerId != 0) {
        killTimer(timerId);
        timerId = startTimer(intervalSeconds * 1000, Qt::CoarseTimer);
    }
}

void PingChecker::setCount(int value)
{
    count = value;
    buildCommand();
}

void PingChecker::setHost(const QString &value)
{
    host = value;
    buildCommand();
}

void PingChecker::setPacketSize(int value)
{
    packetSize = value;
    buildCommand();
}

void PingChecker::buildCommand()
{
    command = QStringLiteral("ping %1 -n %2 -l %3").arg(host, QString::number(count), QString::number(packetSize));
    arguments = win32::pingArguments(host, count, packetSize);
}

void PingChecker::startPingLoop()
{
    qDebug() << "PingChecker::startPingLoop";
    if (started) {
        qDebug() << "PingChecker::startPingLoop already started";
        return;
    }
    workingThread = new QThread(this);
    connect(workingThread, &QThread::finished, workingThread, &QObject::deleteLater);
    threadTask = new PingThreadTask;
    connect(workingThread, &QThread::finished, threadTask, &QObject::deleteLater);

    connect(this, &PingChecker::signal_excuteping, threadTask, &PingThreadTask::slot_onExcutePing,
            Qt::QueuedConnection);
    connect(threadTask, &PingThreadTask::signal_pingResult, this, &PingChecker::signal_pingResult,
            Qt::QueuedConnection);
    connect(this, &PingChecker::signal_kill, threadTask, &PingThreadTask::slot_stop, Qt::BlockingQueuedConnection);
    // No null check of thread and task (new does not give null) and no running-timer check: the
    // timer runs only while started, which returned above.

    workingThread->start(QThread::LowPriority);
    threadTask->moveToThread(workingThread);
    timerId = startTimer(intervalSeconds * 1000, Qt::CoarseTimer);
    started = true;
}

void PingChecker::timerEvent(QTimerEvent *event)
{
    if (event->timerId() != timerId)
        return;
    if (command.isEmpty())
        buildCommand();
    const QString program = win32::pingProgramPath();
    if (program.isEmpty() || arguments.isEmpty()) {
        qWarning() << "PingChecker: cannot run" << command << (program.isEmpty() ? "(no ping program)" : "");
        return;
    }
    emit signal_excuteping(program, arguments);
}

void PingChecker::reset()
{
    if (!started)
        return;
    qDebug() << "PingChecker::reset";
    started = false;
    // Waits until the task has stopped its process; no result of it comes after this.
    emit signal_kill();
    // Disconnected before the thread is stopped: once it ends, the task is deleted on it.
    disconnect(threadTask, &PingThreadTask::signal_pingResult, this, &PingChecker::signal_pingResult);
    killTimer(timerId);
    timerId = 0;
    if (workingThread && workingThread->isRunning()) {
        workingThread->quit();
        if (!workingThread->wait(kStopWaitMs)) {
            // Deleting a running thread would end the process: it deletes itself and its task
            // once it has ended.
            qWarning() << "PingChecker::reset: worker thread still busy after" << kStopWaitMs << "ms";
            workingThread->setParent(nullptr);
        }
    }
    workingThread = nullptr;
    threadTask = nullptr;
}
