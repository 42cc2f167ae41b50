#pragma once
// Server side of the local command frames: accepts clients, reassembles each client's frames,
// answers the reserved test message and hands every other frame to the subclass.
#include "utils/zserver/CZServerClientManager.h"
#include "utils/zserver/ZHeader.h"

#include <QObject>
#include <QString>

class QLocalServer;

class CZServer : public QObject
{
    Q_OBJECT
public:
    explicit CZServer(QObject *parent = nullptr);

    // Listens on the system name `name`, for this user only.
    bool listen(const QString &name);

protected:
    // Called for every complete frame other than the test message; the body is the first
    // header.length bytes of client.receiveBuffer.
    virtual void onMessage(const zHeader &header, CZClientRecord &client) = 0;
    // Frames a message to one client.
    void send(CZClientRecord &client, quint32 type, const QByteArray &body);

protected slots:
    void newLocalConnection();
    void slotReadyRead();
    void slotDisconnect();

private:
    void answerTestMessage(const zHeader &header, CZClientRecord &client);

    QLocalServer *m_server = nullptr;  // child, created by listen
};
