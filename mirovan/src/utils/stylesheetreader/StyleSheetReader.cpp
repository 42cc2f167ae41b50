#include "utils/stylesheetreader/StyleSheetReader.h"

#include <QDebug>
#include <QFile>
#include <QMutex>

#include <atomic>
#include <cstdlib>
#include <new>

namespace {

std::atomic<StyleSheetReader *> reader{nullptr};
QMutex readerMutex;

} // namespace

StyleSheetReader *StyleSheetReader::instance()
{
    StyleSheetReader *existing = reader.load();
    if (existing)
        return existing;
    QMutexLocker lock(&readerMutex);
    existing = reader.load();
    if (!existing) {
        existing = new (std::nothrow) StyleSheetReader;
        if (!existing)
            return nullptr;
        reader.store(existing);
        std::atexit([] { delete reader.exchange(nullptr); });
    }
    return existing;
}

QString StyleSheetReader::readFile(const QString &path) const
{
    QFile file(path);
    if (!file.open(QIODevice::ReadOnly | QIODevice::Text)) {
        qWarning().noquote() << "StyleSheetReader::readFile: cannot open" << path;
        return QString();
    }
    return QString::fromUtf8(file.readAll());
}

QssLoader *QssLoader::instance()
{
    // A function-local static is initialised once under the compiler's own lock, which is the
    // same guarded first-use creation without a second hand-written mutex; it holds no state.
    static QssLoader loader;
    return &loader;
}
