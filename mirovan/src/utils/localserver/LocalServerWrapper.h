#pragma once
// Server side of the local-socket message: accepts one message per connection, echoes it
// when it asks for an acknowledgement and hands its data to the owner.
#include <QByteArray>
#include <QHash>
#include <QObject>
#include <QString>

class QLocalServer;
class QLocalSocket;
struct LocalSocketMessage;

class LocalServerWrapper : public QObject
{
    Q_OBJECT
public:
    explicit LocalServerWrapper(QObject *parent = nullptr);

    // Listens on the system name `name` (a socket in the per-user runtime folder, open to this
    // user only); true when listening.
    bool startServer(const QString &name);
    void stopServer();

signals:
    void signal_recvdata(QString data);

private slots:
    void acceptConnection();
    void readClientData();
    void disconnectClient();

private:
    // Hands on the connection's one message; later data of the connection is ignored.
    void takeMessage(QLocalSocket *socket, const QByteArray &bytes, const LocalSocketMessage &message, bool connected);

    QLocalServer *m_server = nullptr;  // child, created on the first start
    QString m_name;
    // Bytes of the connections whose message has not been taken yet.
    QHash<QLocalSocket *, QByteArray> m_received;
};
