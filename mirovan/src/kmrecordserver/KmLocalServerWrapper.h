#pragma once
// A named local server for the media SDK recorder: each chunk a client writes becomes one text
// signal (no framing). Owner-only; a name in use is taken over only when nobody answers on it.
#include <QObject>
#include <QString>

class QLocalServer;

class KmLocalServerWrapper : public QObject
{
    Q_OBJECT
public:
    explicit KmLocalServerWrapper(QObject *parent = nullptr);

    // False for an empty name or a name another server answers on; true when listening.
    bool startServer(const QString &name);
    void stopServer();

signals:
    void signal_recvdata(QString data);

private slots:
    void acceptConnection();
    void readClientData();
    void disconnectClient();

private:
    QLocalServer *m_server = nullptr; // child, made on the first start
    QString m_name;
};
