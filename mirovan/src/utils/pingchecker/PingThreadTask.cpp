#include "utils/pingchecker/PingThreadTask.h"

#include <QDebug>
#include <QProcess>

PingThreadTask::PingThreadTask()
{
    connect(this, &PingThreadTask::signal_stop, this, &PingThreadTask::slot_stop, Qt::DirectConnection);
}

PingThreadTask::~PingThreadTask()
{
    emit signal_stop();
}

void PingThreadTask::slot_onExcutePing(const QString &program, const QStringList &arguments)
{
    if (process)
        slot_stop();
    process = new QProcess;
    connect(process, QOverload<int, QProcess::ExitStatus>::of(&QProcess::finished), this,
            &PingThreadTask::slot_finished);
    connect(process, &QProcess::errorOccurred, this, [this](QProcess::ProcessError error) {
        if (error == QProcess::FailedToStart)
            qWarning() << "PingThreadTask::slot_onExcutePing: ping did not start:" << process->errorString();
    });
    process->start(program, arguments, QIODevice::ReadWrite);
}

void PingThreadTask::slot_stop()
{
    if (!process)
        return;
    // A ping cut short is no result: its finished signal must not pass on partial output.
    process->disconnect(this);
    process->close();
    delete process;
    process = nullptr;
}

void PingThreadTask::slot_finished()
{
    if (!process)
        return;
    emit signal_pingResult(QString::fromLocal8Bit(process->readAllStandardOutput()));
}
