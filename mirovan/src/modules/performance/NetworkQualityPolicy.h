#pragma once
// Judges the network quality from the signalling delays and the media layer's upstream reports.
#include "modules/performance/NetworkQuality.h"

#include <QObject>

class NetworkQualityPolicy : public QObject
{
    Q_OBJECT
public:
    using QObject::QObject;

public slots:
    virtual void start() = 0;
    virtual void stop() = 0;
    // One signalling delay in milliseconds.
    virtual void addDelaySample(int ms) = 0;
    virtual void loadConfig() = 0;
    // Passes the system's online state on from now on (start does too).
    virtual void watchOnlineState() = 0;

signals:
    void signal_qualityUpdated(NetworkQuality quality);
};
