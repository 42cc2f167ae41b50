#pragma once
// The process-wide objects of reporting are made on first use: the pointer is tested, a mutex
// taken and the pointer tested again. They are never deleted, since report threads may still run
// while static objects go away at exit.
#include <QMutex>
#include <QMutexLocker>

#include <atomic>

// One instance per call site; make() runs once, under the mutex.
template <typename T, typename Make>
T *lazyInstance(Make make)
{
    static std::atomic<T *> instance{nullptr};
    static QMutex mutex;
    T *made = instance.load(std::memory_order_acquire);
    if (!made) {
        QMutexLocker lock(&mutex);
        made = instance.load(std::memory_order_relaxed);
        if (!made) {
            made = make();
            instance.store(made, std::memory_order_release);
        }
    }
    return made;
}
