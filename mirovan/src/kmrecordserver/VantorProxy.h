#pragma once
// The client's end of the action gateway `vantor`: it starts the gateway lazily with its
// configuration, hands it commands as WM_COPYDATA to its window "VTMainWindow" from a worker
// thread of its own (a send may block up to 60 s), and turns the gateway's replies to
// "LMVWindow" (2001 to 2003) into signals. Created at start-up; ends with the application.
#include "win32/Win32Types.h"

#include <QByteArray>
#include <QMutex>
#include <QObject>
#include <QString>

#include <memory>

class QThread;

class VantorProxy : public QObject
{
    Q_OBJECT
public:
    static VantorProxy *instance();
    ~VantorProxy() override;

    struct Timings
    {
        int retryMs = 1000;
        int sendTimeoutMs = 60000;
        int exitWaitMs = 2000;
    };
    // The values in use; tests shorten them before the first command.
    static Timings &timings();
    // A command that finds no gateway window starts one at most this often, and waits at most
    // kMaxRounds retries, before it is dropped.
    static constexpr int kMaxStarts = 5;
    static constexpr int kMaxRounds = 30;
    static constexpr int kExitCommand = 2000;
    static constexpr int kConfigCommand = 3;
    static constexpr int kUploadBlackboardWritingCommand = 14;

    // Queues the command to the worker thread.
    void asyncSendCommand(int command, const QByteArray &data);
    // The raw send to a known window, on the calling thread; true when the window took it.
    bool sendCommand(HWND window, int command, const QByteArray &data);
    // Starts the gateway, or sends a running one its configuration (command 3).
    void startVantor();
    // The configuration JSON (also the command line's, with apostrophes for double quotes).
    QString getVantorConfig();
    // Runs when the application object goes: ends the worker thread within the exit wait and
    // deletes the proxy; a thread still in a send is left to finish (and the proxy with it)
    // rather than destroyed while it runs. The next instance() makes a new proxy.
    static void shutdown();

public slots:
    // Delivers a command on the calling thread, starting the gateway when it has no window.
    void sendCommand(int command, const QByteArray &data);
    void onNativeMessage(PMSG msg);

signals:
    void signal_commandDone(int command, QByteArray retData);
    void signal_commandSend(int command, QByteArray sendData);
    void signal_note_commandDone(QByteArray retData, bool _success);
    void signal_BlackboardwritingCommandDone(QByteArray retData, bool _success);

private:
    VantorProxy();
    // One attempt of a command: starts counts the gateway starts made for it, rounds its retries.
    void deliver(int command, const QByteArray &data, int starts, int rounds);
    void startOrRetry(int command, const QByteArray &data, int starts, int rounds);
    bool rawSend(HWND window, int command, const QByteArray &data, int starts, int rounds);
    bool launch();
    void reportStartResult(bool success, const QString &detail);
    std::unique_ptr<QThread> m_thread;
    QMutex m_reportMutex;
    bool m_reported = false;
    bool m_lastResult = false;
};
