#pragma once
// Lazily created process-wide singletons: created on first use under a mutex and deleted by one
// exit hook per type, registered when the instance is created.
#include <QMutex>
#include <QMutexLocker>
#include <cstdlib>

namespace ns_utils {

template <typename T>
class SafeSingleton
{
public:
    static T *instance()
    {
        QMutexLocker lock(&mutex());
        if (!object()) {
            object() = new T();
            std::atexit([] { delete object(); object() = nullptr; });
        }
        return object();
    }

protected:
    SafeSingleton() = default;

private:
    static QMutex &mutex() { static QMutex m; return m; }
    static T *&object() { static T *p = nullptr; return p; }
};

// A singleton whose creation and deletion are explicit steps of the program's life cycle;
// instance() is null outside them.
template <typename T>
class SafeSingletonEx
{
public:
    static T *createInstance()
    {
        QMutexLocker lock(&mutex());
        if (!object())
            object() = new T();
        return object();
    }
    static void destroyInstance()
    {
        QMutexLocker lock(&mutex());
        delete object();
        object() = nullptr;
    }
    static T *instance() { return object(); }

private:
    static QMutex &mutex() { static QMutex m; return m; }
    static T *&object() { static T *p = nullptr; return p; }
};

} // namespace ns_utils

// Most of the client names the bases without their namespace.
using ns_utils::SafeSingleton;
using ns_utils::SafeSingletonEx;
