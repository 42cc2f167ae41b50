#pragma once
// A network diagnostic: runs the system's ping against one host at a fixed interval on a worker
// thread and passes on the command's raw output. The first ping follows one full interval after
// the start.
#include <QObject>
#include <QPointer>
#include <QString>
#include <QStringList>

class PingThreadTask;
class QThread;

class PingChecker : public QObject
{
    Q_OBJECT
public:
    explicit PingChecker(QObject *parent = nullptr);
    ~PingChecker() override;

    // The target when none is set: the setting "pingCheckHost", else a public web host.
    static QString defaultHost();

    void setInterval(int seconds);
    void setCount(int count);
    void setHost(const QString &host);
    void setPacketSize(int packetSize);
    // The command as the system writes it, "ping <host> -n <count> -l <size>"; empty until built.
    QString getCommand() const { return command; }
    bool isStarted() const { return started; }

    void startPingLoop();
    void reset();

signals:
    // The program and its argument list rather than one command text: no host text can add an
    // option or a second command.
    void signal_excuteping(const QString &program, const QStringList &arguments);
    void signal_pingResult(const QString &result);
    void signal_kill();

protected:
    void timerEvent(QTimerEvent *event) override;

private:
    void buildCommand();

    int intervalSeconds = 30;
    int count = 4;
    QString host;
    int packetSize = 20;
    QString command;
    QStringList arguments; // what runs: the command as an argument list of the system's ping
    QPointer<QThread> workingThread; // child until it cannot be stopped in time
    QPointer<PingThreadTask> threadTask; // lives on workingThread, deleted when it ends
    int timerId = 0;
    bool started = false;
};
