#pragma once
// Process-wide relay of the media layer's signals.
#include <QObject>
#include <QString>

class StreamContextSignal : public QObject
{
    Q_OBJECT
public:
    // Created on first use, never deleted: the engines may still emit while the process ends.
    static StreamContextSignal *instance();

signals:
    // One quality report of a stream; for published streams the JSON carries "upFps",
    // "upBitrate", "upQuality" and, with some vendors, "upLostRate" and "upJitter".
    void signal_streamQosUpdated(QString streamUrl, QString qosJson);

private:
    StreamContextSignal() = default;
};
