#pragma once
// Sends texts to a named local server from a worker thread, one at a time in call order, and
// reports a result code for each: 0 written whole, 1 not written in time (or nothing written),
// 2 no connection in time, 3 empty name or text. The sending flag and the pending queue are
// touched on the worker thread only.
#include "kmrecordserver/KmProcessThread.h"

#include <QList>
#include <QObject>
#include <QPair>
#include <QString>

class KmNonBlockLocalClient : public QObject
{
    Q_OBJECT
public:
    // The client moves onto its worker thread, so it takes no parent; the owner calls stop()
    // and deletes it.
    KmNonBlockLocalClient();
    ~KmNonBlockLocalClient() override;

    void sendDataToServer(const QString &serverName, const QString &data);
    // Whether a server answers on the name within 2000 ms.
    static bool checkServer(const QString &serverName);
    // Drops the pending texts and ends the worker thread, waiting at most 2000 ms.
    void stop();

signals:
    void signal_sendtoserver(QString serverName, QString data);
    void signal_sendresult(QString data, int code);

private slots:
    void slot_OnSendToServer(QString serverName, QString data);
    void slot_OnSendResult(QString data, int code);

private:
    // Sends the oldest pending text; its result starts the next.
    void sendNext();

    // Owned, not a child: a child would move onto the thread with the client and live in itself.
    // Deleted after the thread ended.
    KmProcessThread *m_thread;
    bool m_sending = false;
    QList<QPair<QString, QString>> m_pending;
};
