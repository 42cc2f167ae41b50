#pragma once
// The one object per process that sends and receives the remote device check commands, in both
// roles at once: checking another user (owning a RemoteDeviceController) and being checked by an
// assistant (owning an AssistantDeviceCheckController). Commands travel point to point inside
// the stream session's "checkDevices" messages; the sender is the one the channel names.
// Commands are queued and handled from a posted event, in arrival order. Main thread only.
#include <QEvent>
#include <QList>
#include <QObject>
#include <QSet>
#include <QString>

#include <memory>

class AssistantDeviceCheckController;
class RemoteDeviceController;

class RemoteDeviceCheckSession : public QObject
{
    Q_OBJECT
public:
    static constexpr int kCommandArrivedEvent = QEvent::User + 256;

    // Creates the session once; later calls do nothing.
    static void createInstance();
    static RemoteDeviceCheckSession *instance();
    ~RemoteDeviceCheckSession() override;

    void start();
    void stop();
    bool isStarted() const { return started; }
    // Checking side: asks the user for a check; false while another check runs.
    bool checkDevices(const QString &userId);
    void finishCheck(bool silent);
    // Checked side: the user agreed or refused.
    void acceptCheck(const QString &assistantId, const QString &assistantType);
    void rejectCheck(const QString &assistantId);
    // Ends the running check in whichever role.
    void closeCheck();
    RemoteDeviceController *remoteController() const { return m_remoteController.get(); }
    AssistantDeviceCheckController *assistantController() const { return m_assistantController.get(); }
    QString pendingUser() const { return pendingUserId; }
    static int requestTimeoutSeconds() { return 20; }

signals:
    void signal_deviceCheckRejected(QString actorId);
    void signal_deviceCheckAccept(QString actorId);
    void signal_deviceCheckClosed(QString actorId);
    void signal_deviceCheckRequest(QString actorId, QString actorType);
    void signal_deviceCheckRequestTimeout();

protected:
    bool event(QEvent *event) override;
    void timerEvent(QTimerEvent *event) override;

private slots:
    void onStreamContextInitialized();
    void onDeviceCheckCommand(QString command, QString actorId, QString actorType);

private:
    struct CommandRecord
    {
        QString actorId;
        QString actorType;
        QString command;
    };

    RemoteDeviceCheckSession() = default;
    void handleCommand(const QString &command, const QString &actorId, const QString &actorType);
    void handleClose(const QString &actorId);
    void unmuteUser(int type, const QString &userId);
    void send(const QString &command, const QString &userId) const;
    void stopRequestTimer();

    std::unique_ptr<RemoteDeviceController> m_remoteController;
    std::unique_ptr<AssistantDeviceCheckController> m_assistantController;
    int requestTimerId = 0;
    QString pendingUserId;
    // Checked side: the teachers and assistants whose requests reached the board unanswered; the
    // board asks about one of them and ignores the others while its prompt is up.
    QSet<QString> requestingUserIds;
    QList<CommandRecord> commandQueue;
    bool started = false;
};
