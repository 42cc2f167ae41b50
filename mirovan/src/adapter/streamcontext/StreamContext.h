#pragma once
// The media engine context of one vendor; other subsystems reach it only through the static
// forwarders, which answer empty values while no context is current.
#include <QObject>
#include <QString>

class StreamContext : public QObject
{
    Q_OBJECT
public:
    // The stream id of a base name and a stream kind, built by the current context.
    static QString makeStreamId(const QString &name, int kind);
    // The frame rate of the capture that publishes the stream with that URL; 0 when it is not one
    // of this client's own streams or no context is current.
    static int getPublishFps(const QString &streamUrl);

protected:
    virtual QString _makeStreamId(const QString &userId, int streamType) = 0;
    virtual int _getPublishFps(const QString &streamUrl);
};
