#include "utils/stylesheetreader/StyleSheetReader.h"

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
    if (!file.open(QIODevice::ReadOnly | QIODevice::Text))
        return QString();
    return QString::fromUtf8(file.readAll());
}

QssLoader *QssLoader::instance()
{
    static QssLoader loader;
    return &loader;
}
