/*
 * Holds the process-wide state behind plain accessor functions. createLibraryLock has to run
 * before a LibraryLockGuard that is meant to lock, because a guard works with whatever pointer
 * exists when it is constructed.
 */
#include "interface/LibrarySettings.h"

#include <QMutex>
#include <QRecursiveMutex>

#include <atomic>

namespace {
QRecursiveMutex *g_libraryLock = nullptr;
std::atomic<bool> g_smartPenEnabled{true};
QMutex g_smartPenAdapterMutex;
} // namespace

const QString imageLoadingPath = QStringLiteral(":/ico/images/ico_image_loading.png");
const QString imageLoadErrorPath = QStringLiteral(":/ico/images/ico_image_loaderror.png");

LibrarySettings *LibrarySettings::instance()
{
    // Leaked on purpose: the settings outlive every room, also during unload.
    static LibrarySettings *settings = new LibrarySettings;
    return settings;
}

QRecursiveMutex *libraryLock()
{
    return g_libraryLock;
}

void createLibraryLock()
{
    if (!g_libraryLock)
        g_libraryLock = new QRecursiveMutex; // never destroyed: the pen thread may still hold it
}

// The pointer is copied once, so the destructor unlocks exactly the mutex locked here, even if
// createLibraryLock runs during the guard's life.
LibraryLockGuard::LibraryLockGuard() : m_lock(g_libraryLock)
{
    if (m_lock)
        m_lock->lock();
}

LibraryLockGuard::~LibraryLockGuard()
{
    if (m_lock)
        m_lock->unlock();
}

bool smartPenEnabled()
{
    return g_smartPenEnabled.load();
}

void setSmartPenEnabled(bool enabled)
{
    g_smartPenEnabled.store(enabled);
}

QMutex &smartPenAdapterMutex()
{
    return g_smartPenAdapterMutex;
}
