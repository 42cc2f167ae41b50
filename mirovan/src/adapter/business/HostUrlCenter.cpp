#include "adapter/business/HostUrlCenter.h"

#include "ClientContext.h"

#include <QCoreApplication>
#include <QDebug>
#include <QMutexLocker>
#include <QThread>

namespace {

const char *const kAddressKeys[] = {"businessServerUrl", "reportServerUrl"};

// The settings table belongs to the main thread; other threads read the cached lines.
bool onSettingsThread()
{
    return ClientContext::instance() && QCoreApplication::instance() &&
           QThread::currentThread() == QCoreApplication::instance()->thread();
}

} // namespace

QString HostUrlCenter::getUrl(const QString &key)
{
    if (key.isEmpty())
        return {};
    if (onSettingsThread()) {
        const QString url = ClientContext::instance()->getConfigValue(key);
        QMutexLocker lock(&m_mutex);
        m_lines.insert(key, url);
        return url;
    }
    QMutexLocker lock(&m_mutex);
    return m_lines.value(key);
}

void HostUrlCenter::syncLinesWithBusinessServer()
{
    if (!onSettingsThread())
        return;
    qDebug() << "HostUrlCenter::syncLinesWithBusinessServer";
    QHash<QString, QString> lines;
    for (const char *key : kAddressKeys) {
        const QString name = QString::fromLatin1(key);
        lines.insert(name, ClientContext::instance()->getConfigValue(name));
    }
    QMutexLocker lock(&m_mutex);
    for (auto it = lines.cbegin(); it != lines.cend(); ++it)
        m_lines.insert(it.key(), it.value());
}
