/*
 * Builds the keys of the device-state table and empties the store, by stream or completely.
 */
#include "adapter/imsession/streamsession/StreamSessionMemento.h"

#include <QStringList>

StreamSessionMemento *const streamSessionMemento = new StreamSessionMemento();

QString StreamSessionMemento::deviceStatusKey(const QString &streamUrl, int streamType)
{
    // URL u1 with type 1 gives "_u1_1". The two-argument arg() replaces both places in one pass,
    // so a "%2" inside the URL stays untouched.
    return QStringLiteral("_%1_%2").arg(streamUrl, QString::number(streamType));
}

void StreamSessionMemento::removeStreamDeviceStatus(const QString &streamUrl)
{
    const QString prefix = QStringLiteral("_%1").arg(streamUrl);
    // keys() returns a separate list, so removing entries does not disturb the loop.
    const QStringList keys = mDeviceStatusMsgs.keys();
    for (const QString &key : keys) {
        if (key.startsWith(prefix, Qt::CaseSensitive))
            mDeviceStatusMsgs.remove(key);
    }
}

void StreamSessionMemento::clear()
{
    mLocalStreams.clear();
    mRemoteStreams.clear();
    mDeviceStatusMsgs.clear();
    mVideoMutedActors.clear();
    mAudioMuted = false;
    mAudioMutedForAll = false;
    mVideoMuted = false;
}
