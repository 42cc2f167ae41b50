/*
 * Decides whether the device test has to open today and whether memory and processor pass, from a
 * limits file in the application folder and a settings file in the user's configuration folder.
 * initData() fills the cached members, and the queries that depend on them call it themselves as
 * long as no day of a completed test is known. Completing a test stores today's date, so the test
 * is not due again before the next day.
 */
#include "view/devicetest/DeviceTestManager.h"

#include "utils/utility/Utility.h"

#include <QDebug>
#include <QDir>
#include <QFile>
#include <QJsonArray>
#include <QJsonDocument>
#include <QJsonObject>
#include <QMutex>

#include <cstdlib>

namespace {

const QString kGroup = QStringLiteral("config");

QString appFile(const QString &name)
{
    return QStringLiteral("%1/%2").arg(getApplicationDirPath(), name);
}

} // namespace

DeviceTestManager *DeviceTestManager::instance()
{
    static QMutex mutex;
    static DeviceTestManager *manager = nullptr;
    QMutexLocker lock(&mutex);
    if (!manager) {
        manager = new DeviceTestManager;
        std::atexit([] {
            delete manager;
            // Reset after the delete, so that a call made later during exit creates a new object
            // instead of returning a dangling pointer.
            manager = nullptr;
        });
    }
    return manager;
}

QString DeviceTestManager::settingsPath()
{
    // The installation provides the file; the program writes its own copy, never the
    // installation folder.
    const QString folder = getAppConfigLocation();
    QDir().mkpath(folder);
    const QString path = folder + QStringLiteral("/devicedheck.ini");
    // An existing copy is left alone, so the stored day and flag outlive a change of the installed
    // file. Without an installed file the path is still returned, though nothing exists there yet.
    if (!QFile::exists(path) && QFile::exists(appFile(QStringLiteral("devicedheck.ini"))))
        QFile::copy(appFile(QStringLiteral("devicedheck.ini")), path);
    return path;
}

void DeviceTestManager::initData()
{
    QFile limits(appFile(QStringLiteral("devicedheck.json")));
    QByteArray text;
    if (limits.open(QIODevice::ReadOnly)) {
        text = limits.readAll();
        limits.close();
    }
    // Cleared before parsing: with a missing or broken limits file no processor is refused, while
    // minMemory keeps its earlier value.
    unsupportedCpus.clear();
    QJsonParseError error;
    const QJsonDocument document = QJsonDocument::fromJson(text, &error);
    if (error.error == QJsonParseError::NoError && document.isObject()) {
        // Taken through a double: QJsonValue::toInt answers 0 for a number with a fraction.
        // Bounded first: a number past int's range would not convert to anything defined.
        minMemory = int(qBound(0.0, document.object().value(QStringLiteral("minMemory")).toDouble(), 1048576.0));
        qDebug() << "DeviceTestManager::initData" << " MinMemory " << minMemory;
        for (const QJsonValue &cpu : document.object().value(QStringLiteral("unSupportCPU")).toArray()) {
            // A number or null would read as the empty entry, which rejects every processor.
            if (!cpu.isString()) {
                qWarning() << "DeviceTestManager::initData: an entry of unSupportCPU is not a text:" << cpu;
                continue;
            }
            unsupportedCpus << cpu.toString();
        }
    }
    settings.init(settingsPath());
    const QString start = settings.value(kGroup, QStringLiteral("startTime")).toString();
    lastShownDay = QDate::fromString(start, QStringLiteral("yyyy-MM-dd"));
    qDebug() << "DeviceTestManager::initData" << " startTime " << start << lastShownDay;
    firstShow = settings.value(kGroup, QStringLiteral("firstshow")).toBool();
    qDebug() << "DeviceTestManager::initData" << " firstshow " << firstShow;
}

bool DeviceTestManager::isNeedShow()
{
    if (lastShownDay.isNull())
        initData();
    const QDate today = QDateTime::currentDateTime().date();
    qDebug() << "DeviceTestManager::isNeedShow" << lastShownDay << today;
    // A stored day later than today, as after setting the clock back, counts as shown and gives
    // false.
    return lastShownDay.isNull() || lastShownDay < today;
}

bool DeviceTestManager::isFirstShow()
{
    if (lastShownDay.isNull())
        initData();
    return firstShow;
}

void DeviceTestManager::clearFirstShow()
{
    settings.setValue(kGroup, QStringLiteral("firstshow"), false);
}

void DeviceTestManager::markShown()
{
    lastShownDay = QDateTime::currentDateTime().date();
    // Must stay the format initData() parses: a text it cannot read gives a null date, which
    // counts as no test yet.
    settings.setValue(kGroup, QStringLiteral("startTime"), lastShownDay.toString(QStringLiteral("yyyy-MM-dd")));
    clearFirstShow();
}

QString DeviceTestManager::getTestUrl() const
{
    // Read from the settings at each call. It relies on an earlier initData(), which ties the
    // settings to their file.
    return settings.value(kGroup, QStringLiteral("TestUrl")).toString();
}

bool DeviceTestManager::isMemoryEnough(double memoryGb)
{
    if (lastShownDay.isNull())
        initData();
    // With a limit of 4, 4.0 passes and 3.9 does not.
    return double(minMemory) <= memoryGb;
}

bool DeviceTestManager::isCpuSupported(const QString &processorName)
{
    if (lastShownDay.isNull())
        initData();
    for (const QString &entry : qAsConst(unsupportedCpus)) {
        // Case-sensitive and in both directions: the entry "i3-2" refuses "Core i3-2100" and also
        // the shorter name "i3". An empty name is contained in any entry, so it is refused once
        // the list has one.
        if (processorName.contains(entry) || entry.contains(processorName))
            return false;
    }
    return true;
}

void DeviceTestManager::setreJoinCurrent(bool rejoin)
{
    qDebug() << "DeviceTestManager::setreJoinCurrent" << rejoin;
    rejoinCurrent = rejoin;
}
