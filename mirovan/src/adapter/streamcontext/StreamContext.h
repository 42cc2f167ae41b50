#pragma once
// The media engine context of one vendor; other subsystems reach it only through the static
// forwarders, which answer empty values while no context is current.
#include <QHash>
#include <QObject>
#include <QString>
#include <QStringList>

class StreamContext : public QObject
{
    Q_OBJECT
public:
    // The stream id of a base name and a stream kind, built by the current context.
    static QString makeStreamId(const QString &name, int kind);
    // The frame rate of the capture that publishes the stream with that URL; 0 when it is not one
    // of this client's own streams or no context is current.
    static int getPublishFps(const QString &streamUrl);
    // Whether the current engine reports the QoS item (a member name of the QoS JSON).
    static bool supportsQosItem(const QString &key);
    // The QoS JSON text last stored for the stream (upstream, downstream); empty when none.
    static QString getStreamQos(const QString &streamId);
    static QString getDownStreamQos(const QString &streamId);

protected:
    virtual QString _makeStreamId(const QString &userId, int streamType) = 0;
    virtual int _getPublishFps(const QString &streamUrl);
    virtual bool _supportsQosItem(const QString &key);

    // Filled by the engines: the QoS items they report and the QoS texts by stream.
    QStringList m_qosKeys;
    QHash<QString, QString> m_streamQosTexts;
    QHash<QString, QString> m_downStreamQosTexts;
};
