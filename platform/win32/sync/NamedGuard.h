#pragma once
// A named system object used as a guard (a named mutex, or a shared-memory segment whose mere
// existence means something): it exists exactly while some live process holds it. It is an
// exclusive flock on a file in the runtime folder, which the kernel drops when the holder ends,
// a crash included, so it can never be left stale.
#include "win32/Win32Types.h"

#include <QString>

namespace win32 {

class NamedGuard
{
public:
    explicit NamedGuard(const QString &name);
    ~NamedGuard(); // releases
    NamedGuard(const NamedGuard &) = delete;
    NamedGuard &operator=(const NamedGuard &) = delete;

    // Creates the object and holds it until release(). False when it already exists (error()
    // is ERROR_ALREADY_EXISTS; another holder may be this process) or cannot be made.
    bool create();
    void release();
    bool isHeld() const { return m_fd >= 0; }
    DWORD error() const { return m_error; }
    const QString &name() const { return m_name; }

    // Whether some live process holds the object now.
    static bool exists(const QString &name);
    // The process that holds the object now as it recorded itself; 0 when none is known.
    static qint64 holderProcessId(const QString &name);

private:
    QString m_name;
    int m_fd = -1;
    DWORD m_error = ERROR_SUCCESS;
};

} // namespace win32
