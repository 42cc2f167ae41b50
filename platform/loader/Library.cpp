/*
 * Turns Windows-style library names into paths beside the program and wraps dlopen, dlsym and
 * dlclose around them. Library owns one handle at a time: load replaces it, resolve and
 * resolveOrdinal look into it, and unload or the destructor gives it back. moduleEntry is separate
 * and keeps its module mapped for good.
 */
#include "loader/Library.h"

#include <QCoreApplication>
#include <QDebug>
#include <QFile>
#include <QFileInfo>

#include <dlfcn.h>

namespace loader {

QString libraryPath(const QString &windowsName)
{
    QString name = windowsName;
    if (name.contains(QLatin1Char('/')) || name.contains(QLatin1Char('\\')) || name.isEmpty())
        return QString();
    // The suffix is matched in any case but the rest keeps its spelling, which matters on a
    // case-sensitive file system: "Sample.DLL" gives libSample.so.
    if (name.endsWith(QLatin1String(".dll"), Qt::CaseInsensitive))
        name.chop(4);
    QString folder = QCoreApplication::applicationDirPath();
    if (folder.isEmpty()) // no application object yet: the executable's own folder
        folder = QFileInfo(QStringLiteral("/proc/self/exe")).canonicalFilePath().section(QLatin1Char('/'), 0, -2);
    return folder + QStringLiteral("/lib") + name + QStringLiteral(".so");
}

void *moduleEntry(const void *anchor, const char *fileName, const char *entry, const char *who)
{
    Dl_info holder{};
    // dladdr names the loaded file that contains the anchor's address; its folder is where the
    // module is looked for.
    if (!dladdr(anchor, &holder) || !holder.dli_fname) {
        qWarning().noquote() << who << "the library beside which" << fileName << "lies is unknown";
        return nullptr;
    }
    const QString path = QFileInfo(QString::fromLocal8Bit(holder.dli_fname)).absolutePath() + QLatin1Char('/') +
                         QString::fromLocal8Bit(fileName);
    // The handle is not kept, so nobody can close it; RTLD_NODELETE also keeps the module mapped
    // if another holder closes its own.
    void *module = dlopen(QFile::encodeName(path).constData(), RTLD_NOW | RTLD_LOCAL | RTLD_NODELETE);
    if (!module) {
        qWarning().noquote() << who << "the module could not be loaded:" << dlerror();
        return nullptr;
    }
    void *function = dlsym(module, entry);
    if (!function)
        qWarning().noquote() << who << "no entry" << entry << "in" << path;
    return function;
}

Library::~Library()
{
    unload();
}

bool Library::load(const QString &windowsName)
{
    // The old library goes first, so a failed load leaves none loaded and functions resolved
    // earlier must no longer be called.
    unload();
    m_path = libraryPath(windowsName);
    if (m_path.isEmpty()) {
        m_error = QStringLiteral("not a library name: ") + windowsName;
        qWarning().noquote() << "loader:" << m_error;
        return false;
    }
    m_handle = dlopen(QFile::encodeName(m_path).constData(), RTLD_NOW | RTLD_LOCAL);
    if (!m_handle) {
        // dlerror clears its message when read, so it is read once and kept.
        const char *error = dlerror();
        m_error = QString::fromLocal8Bit(error ? error : "unknown error");
        qWarning().noquote() << "loader: cannot load" << m_path << ":" << m_error;
        return false;
    }
    m_error.clear();
    return true;
}

void *Library::resolve(const char *name)
{
    if (!m_handle || !name)
        return nullptr;
    void *symbol = dlsym(m_handle, name);
    if (!symbol)
        qWarning().noquote() << "loader: no export" << name << "in" << m_path;
    return symbol;
}

ExportedFunction Library::resolveOrdinal(int ordinal)
{
    // With a count of 2, ordinal 1 gives entries[0] and ordinal 2 gives entries[1], while 0, 3 and
    // negative numbers give null.
    const auto *table = static_cast<const OrdinalTable *>(resolve(QOR_ORDINAL_TABLE_SYMBOL));
    if (!table || !table->entries || ordinal < 1 || std::uint32_t(ordinal) > table->count) {
        if (table)
            qWarning().noquote() << "loader: no ordinal" << ordinal << "in" << m_path;
        return nullptr;
    }
    return table->entries[ordinal - 1];
}

void Library::unload()
{
    if (m_handle)
        dlclose(m_handle);
    // Clearing the handle makes a second unload, or the destructor after one, do nothing.
    m_handle = nullptr;
}

} // namespace loader
