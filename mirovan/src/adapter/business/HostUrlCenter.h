#pragma once
// Base addresses of the services by settings key. Until alternative lines exist, each key has
// one line: the settings value, cached so that other threads can read it.
#include "utils/SafeSingleton.h"

#include <QHash>
#include <QMutex>
#include <QString>

class HostUrlCenter : public SafeSingleton<HostUrlCenter>
{
public:
    // The address selected for the key; empty for an empty key or a key without an address.
    QString getUrl(const QString &key);
    // Takes the addresses of the settings again after a class configuration merge.
    void syncLinesWithBusinessServer();

private:
    friend class SafeSingleton<HostUrlCenter>;
    HostUrlCenter() = default;

    QMutex m_mutex;
    QHash<QString, QString> m_lines;
};
