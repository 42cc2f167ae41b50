#include "utils/pingchecker/PingDataLoger.h"

#include "ClientContext.h"
#include "utils/pingchecker/PingChecker.h"
#include "utils/pingchecker/PingLogerThreadTask.h"

#include <QDebug>
#include <QThread>

namespace {

constexpr unsigned long kStopWaitMs = 500;

} // namespace

PingDataLoger::PingDataLoger(QObject *parent) : QObject(parent)
{
}

PingDataLoger::~PingDataLoger()
{
    if (!inited)
        return;
    if (checker) {
        disconnect(checker, &PingChecker::signal_pingResult, task, &PingLogerThreadTask::slot_onRecordPingData);
        checker->reset();
        checker->deleteLater();
    }
    if (workingThread) {
        workingThread->quit();
        // Once the thread has ended its task is deleted there, which closes the record file; a
        // result still queued for it is written first.
        if (!workingThread->wait(kStopWaitMs))
            qWarning() << "PingDataLoger::~PingDataLoger: worker thread still busy after" << kStopWaitMs << "ms";
    }
    inited = false;
}

QString PingDataLoger::defaultRecordFileName()
{
    const ClientContext *context = ClientContext::instance();
    const QString configured =
        context ? context->getConfigValue(QStringLiteral("pingRecordFile")).trimmed() : QString();
    return configured.isEmpty() ? PingChecker::defaultHost() + QStringLiteral(".txt") : configured;
}

void PingDataLoger::init(const QString &fileName, const QString &hostName)
{
    if (fileName.isEmpty() || hostName.isEmpty()) {
        qDebug() << "PingDataLoger::init:filename or hostname is empty,return";
        return;
    }
    if (inited)
        return;
    workingThread = new QThread;
    connect(workingThread, &QThread::finished, workingThread, &QObject::deleteLater);
    task = new PingLogerThreadTask;
    connect(workingThread, &QThread::finished, task, &QObject::deleteLater);
    checker = new PingChecker;
    connect(checker, &PingChecker::signal_pingResult, task, &PingLogerThreadTask::slot_onRecordPingData,
            Qt::QueuedConnection);

    task->initFile(fileName);
    workingThread->start(QThread::LowPriority);
    task->moveToThread(workingThread);

    checker->setHost(hostName);
    checker->startPingLoop();
    inited = true;
}

void startPingRecord()
{
    // Lives until the process ends.
    auto *loger = new PingDataLoger;
    loger->init(PingDataLoger::defaultRecordFileName(), PingChecker::defaultHost());
}
