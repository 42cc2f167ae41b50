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
    if (name.endsWith(QLatin1String(".dll"), Qt::CaseInsensitive))
        name.chop(4);
    QString folder = QCoreApplication::applicationDirPath();
    if (folder.isEmpty()) // no application object yet: the executable's own folder
        folder = QFileInfo(QStringLiteral("/proc/self/exe")).canonicalFilePath().section(QLatin1Char('/'), 0, -2);
    return folder + QStringLiteral("/lib") + name + QStringLiteral(".so");
}

Library::~Library()
{
    unload();
}

bool Library::load(const QString &windowsName)
{
    unload();
    m_path = libraryPath(windowsName);
    if (m_path.isEmpty()) {
        m_error = QStringLiteral("not a library name: ") + windowsName;
        qWarning().noquote() << "loader:" << m_error;
        return false;
    }
    m_handle = dlopen(QFile::encodeName(m_path).constData(), RTLD_NOW | RTLD_LOCAL);
    if (!m_handle) {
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
    m_handle = nullptr;
}

} // namespace loader
