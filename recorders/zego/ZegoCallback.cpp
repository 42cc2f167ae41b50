/*
 * Turns four SDK reports into signals on the owned relay object, converting C strings to QString
 * first so that a receiver may run after the SDK's buffers are gone. CDN relay reports end in the
 * log.
 */
#include "ZegoCallback.h"

#include "logtext/LoggedMessage.h"

#include <QDebug>

namespace recorder {

ZegoCallback::ZegoCallback() : m_signals(std::make_unique<ZegoSignalObject>()) {}

ZegoCallback::~ZegoCallback() = default;

void ZegoCallback::OnInitSDK(int nError)
{
    qDebug() << "ZegoCallback::OnInitSDK:" << nError;
    emit m_signals->signal_sdkInited(nError);
}

void ZegoCallback::OnPublishStateUpdate(unsigned int eState, const char *, int, const ZEGO::AV::ZegoStreamInfo &, int)
{
    // The SDK's one publish report serves both of its interfaces here.
    qDebug() << "OnPublishStateUpdate:" << eState;
    // Only the state goes on: the adapter reads 0 as started, 1 as stopped and other values as an
    // error code.
    emit m_signals->signal_publishStateUpdated(int(eState));
}

void ZegoCallback::OnUpdatePublishTargetState(int errorCode, const char *streamId, int seq)
{
    const QString stream = QString::fromUtf8(streamId ? streamId : "");
    qDebug().noquote() << "OnUpdatePublishTargetState" << errorCode << loggedMessage(stream) << seq;
    emit m_signals->signal_updatePublishTargetState(errorCode, stream, seq);
}

void ZegoCallback::OnRelayCDNStateUpdate(const char *, ZEGO::AV::ZegoStreamRelayCDNInfo *info, unsigned int count)
{
    qDebug() << "OnRelayCDNStateUpdate";
    // A null array gives no rounds, whatever the count says.
    for (unsigned int i = 0; info && i < count; ++i) {
        // The length is capped at the array's size, so a URL that fills it without a closing zero
        // is not read past its end.
        const QString url = QString::fromUtf8(info[i].rtmpURL, int(qstrnlen(info[i].rtmpURL, sizeof info[i].rtmpURL)));
        // One arg() call fills all four places at once, so a %2 inside the URL text is not taken
        // for a placeholder.
        qDebug().noquote() << QStringLiteral("OnRelayCDNStateUpdate rtmpUrl=%1,state=%2,detail=%3,stateTime=%4")
                                  .arg(loggedMessage(url),
                                       QString::number(info[i].state),
                                       QString::number(info[i].detail),
                                       QString::number(info[i].stateTime));
    }
}

void ZegoCallback::OnDeviceError(const char *deviceName, int errorCode)
{
    emit m_signals->signal_deviceError(QString::fromUtf8(deviceName ? deviceName : ""), errorCode);
}

} // namespace recorder
