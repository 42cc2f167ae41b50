#pragma once
// Keeps one running client per executable name: the first start listens on a local server named
// after the executable, a later start hands its command line over to it and ends. Also carries
// the program's restart request, performed by main after the normal shutdown.
#include <QObject>
#include <QPointer>
#include <QStringList>

class ClassEntry;
class QLocalServer;
class QLocalSocket;
class QWidget;

class SingleApplication : public QObject
{
    Q_OBJECT
public:
    // The process's own instance, named after the executable file; deleted at process exit.
    static SingleApplication *instance();

    // instance() is the one the program uses; tests build their own under names of their own.
    explicit SingleApplication(const QString &serverName);
    ~SingleApplication() override;

    // Once until closeServer: either hands the command line to a running instance (isRunning)
    // or starts listening for later starts.
    void start(int argc, char **argv);
    bool isRunning() const;

    // The window raised when a later start connects; not owned, forgotten when it is destroyed.
    void bindToActiveWindow(QWidget *window);
    void closeServer();

    void requestRestart();
    bool isRestartRequested() const;

    // The command line of the last later start (its bytes read as UTF-8).
    const QStringList &receivedArguments() const;
    // Tests stand in for a later start's command line.
    void setReceivedArgumentsForTests(const QStringList &arguments) { mReceivedArguments = arguments; }
    // 2 when the last received launch URL carried a user, else -1.
    int commandKind() const;
    // The "id" of the "class" item of the received launch URL, or empty.
    QString activeClientClassId() const;

    // Writes the stored command line as one command-line message to the socket.
    void sendCommand(QLocalSocket &socket);

signals:
    void signal_activeClient(const ClassEntry *classEntry);

private slots:
    void _newLocalConnection();

private:
    void _initLocalConnection();
    void _newLocalServer(const QString &path);
    bool _readCommand(QLocalSocket &socket);
    void _activateWindow();
    void onRecvCommand();
    bool isOwnLaunchUrl(const QString &argument, bool logMismatch) const;

    bool mRunning = false;
    bool mRestartRequested = false;
    QLocalServer *mServer = nullptr; // child of this object
    QString mServerName;
    QPointer<QWidget> mActiveWindow;
    int mArgc = 0;
    char **mArgv = nullptr; // main's own argument vector, not owned
    bool mStarted = false;
    QStringList mReceivedArguments;
    int mCommandKind = -1;
};
