/*
 * Each callback follows one path: a log line is written on the calling thread, then, where a
 * receiver may need it, the event goes out as a signal of the owned relay object. Only codes,
 * numbers and flags go into the signals, while message texts, user ids and device ids end in the
 * log. Callbacks without an emit are there for the log alone, and the two volume callbacks are
 * relayed without a log line.
 */
#include "TRtcEngineEventHandler.h"

#include "logtext/LoggedMessage.h"

#include <QDebug>
#include <QMetaType>

namespace recorder {

namespace {

// The SDK reuses its texts once a callback returns: the line is formed before that, with the
// text cut and escaped as any outside text.
QString text(const char *value)
{
    // A null text gives an empty string. fromUtf8 makes a copy, so the result never points into
    // the SDK's buffer.
    return value ? loggedMessage(QString::fromUtf8(value)) : QString();
}

} // namespace

// A QObject belongs to the thread that creates it, so the thread that builds the handler becomes
// the relay's thread.
TRtcEngineEventHandler::TRtcEngineEventHandler() : m_signals(std::make_unique<TRtcSignalObject>())
{
    // A queued connection has to copy its arguments into an event, and Qt can do that only for
    // types it knows by name. Without this registration Qt would refuse to queue signal_onError
    // and its receiver would not run.
    qRegisterMetaType<TXLiteAVError>("TXLiteAVError");
}

TRtcEngineEventHandler::~TRtcEngineEventHandler() = default;

void TRtcEngineEventHandler::onError(TXLiteAVError errCode, const char *errMsg, void *)
{
    qInfo().noquote() << "TRTC callback onError" << int(errCode) << text(errMsg);
    // The message stays behind in the log: a queued receiver would run after the SDK's pointer had
    // expired.
    emit m_signals->signal_onError(errCode);
}

void TRtcEngineEventHandler::onWarning(TXLiteAVWarning warningCode, const char *warningMsg, void *)
{
    // Warnings go no further than the log, so they never reach the adapter.
    qInfo().noquote() << "TRTC callback onWarning" << int(warningCode) << text(warningMsg);
}

void TRtcEngineEventHandler::onEnterRoom(int result)
{
    qInfo().noquote() << "TRTC callback onEnterRoom" << result;
    emit m_signals->signal_onEnterRoom(result);
}

void TRtcEngineEventHandler::onExitRoom(int reason)
{
    qInfo().noquote() << "TRTC callback onExitRoom" << reason;
    emit m_signals->signal_onExitRoom(reason);
}

void TRtcEngineEventHandler::onFirstVideoFrame(const char *userId, TRTCVideoStreamType streamType, int width,
                                               int height)
{
    qInfo().noquote() << "TRTC callback onFirstVideoFrame" << text(userId) << int(streamType) << width << height;
}

void TRtcEngineEventHandler::onSendFirstLocalVideoFrame(TRTCVideoStreamType streamType)
{
    qInfo().noquote() << "TRTC callback onSendFirstLocalVideoFrame" << int(streamType);
}

void TRtcEngineEventHandler::onSendFirstLocalAudioFrame()
{
    qInfo().noquote() << "TRTC callback onSendFirstLocalAudioFrame";
}

void TRtcEngineEventHandler::onConnectionLost()
{
    qInfo().noquote() << "TRTC callback onConnectionLost";
    emit m_signals->signal_onConnectionLost();
}

void TRtcEngineEventHandler::onTryToReconnect()
{
    qInfo().noquote() << "TRTC callback onTryToReconnect";
    emit m_signals->signal_onTryToReconnect();
}

void TRtcEngineEventHandler::onConnectionRecovery()
{
    qInfo().noquote() << "TRTC callback onConnectionRecovery";
    emit m_signals->signal_onConnectionRecovery();
}

void TRtcEngineEventHandler::onMicDidReady()
{
    qInfo().noquote() << "TRTC callback onMicDidReady";
}

void TRtcEngineEventHandler::onDeviceChange(const char *deviceId, TRTCDeviceType type, TRTCDeviceState state)
{
    qInfo().noquote() << "TRTC callback onDeviceChange" << text(deviceId) << int(type) << int(state);
}

void TRtcEngineEventHandler::onAudioDeviceCaptureVolumeChanged(std::uint32_t volume, bool muted)
{
    // Relayed without a log line, unlike the other callbacks that emit.
    emit m_signals->signal_onAudioDeviceCaptureVolumeChanged(volume, muted);
}

void TRtcEngineEventHandler::onAudioDevicePlayoutVolumeChanged(std::uint32_t volume, bool muted)
{
    emit m_signals->signal_onAudioDevicePlayoutVolumeChanged(volume, muted);
}

void TRtcEngineEventHandler::onScreenCaptureCovered()
{
    qInfo().noquote() << "TRTC callback onScreenCaptureCovered";
}

void TRtcEngineEventHandler::onScreenCaptureStarted()
{
    qInfo().noquote() << "TRTC callback onScreenCaptureStarted";
}

void TRtcEngineEventHandler::onScreenCapturePaused(int reason)
{
    qInfo().noquote() << "TRTC callback onScreenCapturePaused" << reason;
}

void TRtcEngineEventHandler::onScreenCaptureResumed(int reason)
{
    qInfo().noquote() << "TRTC callback onScreenCaptureResumed" << reason;
}

void TRtcEngineEventHandler::onScreenCaptureStoped(int reason)
{
    qInfo().noquote() << "TRTC callback onScreenCaptureStoped" << reason;
}

void TRtcEngineEventHandler::onStartPublishCDNStream(int errCode, const char *errMsg)
{
    qInfo().noquote() << "TRTC callback onStartPublishCDNStream" << errCode << text(errMsg);
    // The code is passed on unjudged, zero or not. Telling success from failure is left to the
    // receiver.
    emit m_signals->signal_onStartPublishCDNStream(errCode);
}

void TRtcEngineEventHandler::onStopPublishCDNStream(int errCode, const char *errMsg)
{
    qInfo().noquote() << "TRTC callback onStopPublishCDNStream" << errCode << text(errMsg);
    emit m_signals->signal_onStopPublishCDNStream(errCode);
}

} // namespace recorder
