#include "model/serialization/serializationCenter.h"

#include "adapter/imsession/NotificationCenter.h"

#include <QDebug>
#include <QElapsedTimer>
#include <QMutexLocker>
#include <QThread>

// Worker-side receiver of the inner requests; no database is opened yet.
class serializationCenter::Worker : public QObject
{
public:
    explicit Worker(QAtomicInteger<bool> &running) : m_running(running) {}

    void onInit() { qDebug() << "serializationCenter::onInnerInit"; }
    void onUninit()
    {
        qDebug() << "serializationCenter::onInnerUninit";
        m_running.storeRelease(false);
    }

private:
    QAtomicInteger<bool> &m_running;
};

serializationCenter *serializationCenter::instance()
{
    static serializationCenter *center = [] {
        auto *created = new serializationCenter();
        // Main thread: the hub's signal arrives directly, before any bar reads the flag.
        connect(NotificationCenter::instance(), &NotificationCenter::signal_enable_user_operate, created,
                [created](bool enable) { created->m_userOperateEnabled.storeRelease(enable); });
        return created;
    }();
    return center;
}

bool serializationCenter::init()
{
    if (!m_thread) {
        m_thread = new QThread();
        m_thread->setObjectName(QStringLiteral("serialization"));
        m_worker = new Worker(m_running);
        m_worker->moveToThread(m_thread);
        connect(m_thread, &QThread::finished, m_worker, &QObject::deleteLater);
        connect(this, &serializationCenter::signal_inner_init, m_worker, [w = m_worker] { w->onInit(); });
        connect(this, &serializationCenter::signal_inner_uninit, m_worker, [w = m_worker] { w->onUninit(); });
        m_thread->start();
    }
    m_running.storeRelease(true);
    emit signal_inner_init();
    return true;
}

void serializationCenter::uninit()
{
    if (!m_thread || !isRunning())
        return;
    disconnect(this, &serializationCenter::signal_inner_init, m_worker, nullptr);
    emit signal_inner_uninit();
}

void serializationCenter::stopWorker()
{
    if (!m_thread)
        return;
    // Give the worker about 6 s to finish its uninit work.
    QElapsedTimer waited;
    waited.start();
    while (isRunning() && waited.elapsed() < 6000)
        QThread::msleep(50);
    m_thread->quit();
    if (m_thread->wait(500)) {
        delete m_thread;
    } else {
        qWarning() << "serializationCenter::stopWorker: worker still busy, left to finish";
        connect(m_thread, &QThread::finished, m_thread, &QObject::deleteLater);
    }
    m_thread = nullptr;
    m_worker = nullptr;
}

void serializationCenter::setCurrentUserIsTeacher(bool teacher)
{
    QMutexLocker lock(&m_mutex);
    m_currentUserIsTeacher = teacher;
}

bool serializationCenter::isCurrentUserTeacher() const
{
    QMutexLocker lock(&m_mutex);
    return m_currentUserIsTeacher;
}

bool serializationCenter::isUserOperateEnabled() const
{
    return m_userOperateEnabled.loadAcquire();
}
