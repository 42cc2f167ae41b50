#pragma once
// Event-driven client of the local-socket message: queues messages, sends them one per
// connection, oldest first, and keeps each until the server's echo acknowledges it; plus a
// blocking one-shot send without acknowledgement.
#include <QByteArray>
#include <QLocalSocket>
#include <QObject>
#include <QString>
#include <QList>

struct LocalSocketMessage;

class LocalClientWrapper : public QObject
{
    Q_OBJECT
public:
    explicit LocalClientWrapper(QObject *parent = nullptr);

    // Queues `data` for the server `serverName` and returns the message's index; the outcome
    // arrives as signal_sendresult.
    int asynchSendDataToServer(const QString &serverName, const QString &data);
    // Connects (waiting timeoutSeconds), writes one message with needAck 0, and closes.
    bool synchSendDataToServer(const QString &serverName, const QString &data, int timeoutSeconds);
    // Drops the connection and the queue and starts the indexes again.
    void reset();

signals:
    // code: 0 acknowledged, 1 no answer within 10000 ms, 2 socket error.
    void signal_sendresult(int index, int code);

private slots:
    void slot_OnRequestNewConnect();
    void slot_OnConnectServer();
    void slot_OnDisconnect();
    void slot_OnReadData();
    void slot_OnError(QLocalSocket::LocalSocketError socketError);

protected:
    void timerEvent(QTimerEvent *event) override;

private:
    void stopAnswerTimer();
    bool echoOfInFlight(LocalSocketMessage *answer) const;

    QLocalSocket *m_socket = nullptr;  // child
    QString m_serverName;
    int m_counter = 0;
    int m_timerId = 0;
    struct Pending
    {
        int index;
        QByteArray wire;  // the message as UTF-8, ready to write
    };
    QList<Pending> m_queue;  // messages awaiting their echo, oldest first
    int m_state = 0;      // 0 idle; 1 connecting or waiting for the answer
    QByteArray m_answer;  // the echo as received so far on the current connection
};
