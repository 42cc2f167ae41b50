#pragma once
// Front end of the local persistence; requests run on its worker thread, which will own the
// databases.
#include <QAtomicInteger>
#include <QMutex>
#include <QObject>

class QThread;

class serializationCenter : public QObject
{
    Q_OBJECT
public:
    // Created on first use and never deleted: the worker may still be ending at process exit.
    static serializationCenter *instance();

    bool init();
    void uninit();
    void stopWorker();
    bool isRunning() const { return m_running.loadAcquire(); }

    void setCurrentUserIsTeacher(bool teacher);
    bool isCurrentUserTeacher() const;
    // The last "users may operate" switch of the hub; true until a join turns it off.
    bool isUserOperateEnabled() const;

signals:
    void signal_inner_init();
    void signal_inner_uninit();

private:
    class Worker;
    serializationCenter() = default;

    QThread *m_thread = nullptr; // deletes itself once finished, see stopWorker
    Worker *m_worker = nullptr;  // lives on m_thread
    QAtomicInteger<bool> m_running = false;
    mutable QMutex m_mutex;
    bool m_currentUserIsTeacher = false;
    QAtomicInteger<bool> m_userOperateEnabled = true;
};
