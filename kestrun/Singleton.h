#pragma once
// The uploader's one-per-process objects: made on first use under a lock of their own and
// kept until the process ends (never destroyed, so nothing runs after the application object).
#include <QMutex>
#include <QMutexLocker>

namespace kestrun {

template <typename T>
class SafeSingleton
{
public:
    static T *instance()
    {
        static QMutex lock;
        static T *object = nullptr;
        // Every call takes the lock: a first test of the plain pointer outside it would be a data race.
        QMutexLocker locker(&lock);
        if (!object)
            object = new T;
        return object;
    }
};

} // namespace kestrun
