#pragma once
// When the device test opens by itself, and its two files: the test settings "devicedheck.ini"
// (the day of the last completed test, the first-show flag, an optional page address) and the
// test limits "devicedheck.json" (minimum memory, processors not supported). Also two flags of
// the running process around joining a class. Main thread only.
#include "model/serialization/Config.h"

#include <QDate>
#include <QObject>
#include <QStringList>

class DeviceTestManager : public QObject
{
    Q_OBJECT
public:
    // Created on first use; deleted at process exit.
    static DeviceTestManager *instance();

    // Reads both files again.
    void initData();
    // The last completed test was before today.
    bool isNeedShow();
    bool isFirstShow();
    void clearFirstShow();
    // The test completed today.
    void markShown();
    QString getTestUrl() const;
    bool isMemoryEnough(double memoryGb);
    bool isCpuSupported(const QString &processorName);

    void setreJoinCurrent(bool rejoin);
    bool isReJoinCurrent() const { return rejoinCurrent; }
    void setEnterRoomClicked(bool clicked) { enterRoomClicked = clicked; }
    bool isEnterRoomClicked() const { return enterRoomClicked; }

    // Where the settings are kept: a writable copy of the installed file.
    static QString settingsPath();

private:
    DeviceTestManager() = default;

    int minMemory = 0;
    bool firstShow = true;
    QDate lastShownDay;
    QStringList unsupportedCpus;
    Config settings;
    bool rejoinCurrent = false;
    bool enterRoomClicked = false;
};
