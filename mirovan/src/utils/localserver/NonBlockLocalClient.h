#pragma once
// Fire-and-forget client of the local-socket message: callable from any thread, it does the
// blocking socket work on its own worker thread, one send at a time, in the order of the calls.
#include <QList>
#include <QMutex>
#include <QObject>
#include <QPair>
#include <QString>
#include <QThread>

// The worker thread: a plain event loop.
class ProcessThread : public QThread
{
    Q_OBJECT
public:
    using QThread::QThread;
};

class NonBlockLocalClient : public QObject
{
    Q_OBJECT
public:
    // Lives on its worker thread, so it takes no parent (a parent would have to live there
    // too); the owner calls stop() and deletes it.
    NonBlockLocalClient();
    ~NonBlockLocalClient() override;

    // Returns at once; the result arrives as signal_sendresult, emitted on the worker thread.
    void sendDataToServer(const QString &serverName, const QString &data);
    // Drops the held-back sends and ends the worker thread, waiting at most 2000 ms.
    void stop();

signals:
    void signal_sendtoserver(QString serverName, QString data);
    // code: 0 written, 1 not written in time, 2 no server, 3 empty name or data.
    void signal_sendresult(QString data, int code);

private slots:
    void slot_OnSendToServer(QString serverName, QString data);
    void slot_OnSendResult(QString data, int code);
    void slot_socketDisconnect();

private:
    ProcessThread *m_thread = nullptr;  // child, moved onto itself along with the client
    int m_nextIndex = 0;                // used on the worker thread only
    QList<QPair<QString, QString>> m_pending;
    bool m_busy = false;
    QMutex m_lock;  // guards m_pending and m_busy
};
