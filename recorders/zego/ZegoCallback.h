/*
 * Joins two SDK callback interfaces in one object that passes results on through a relay it owns.
 * Reports with an empty override are dropped. The SDK is given a plain pointer to this object, so
 * it must be unregistered before it is destroyed; the adapter registers it ahead of InitSDK and
 * withdraws it during teardown.
 */
#pragma once
// The ZEGO SDK's live and device-state callbacks for the recorder: they run on SDK threads, log,
// and re-emit what the adapter needs through the relay; nothing else is touched here.
#include "ZegoSignalObject.h"

#include "media/zego/ZegoAVKit.h"

#include <memory>

namespace recorder {

class ZegoCallback : public ZEGO::AV::IZegoLiveCallback2, public ZEGO::AV::IZegoDeviceStateCallback
{
public:
    ZegoCallback();
    ~ZegoCallback() override;

    // Borrowed: the relay dies with this callback, and the adapter's connections to it end then
    // too.
    ZegoSignalObject *signalObject() const { return m_signals.get(); }

    // IZegoLiveCallback
    void OnLoginChannel(const char *, const char *, unsigned int) override {}
    void OnLogoutChannel(const char *, const char *, unsigned int) override {}
    void OnDisconnected(const char *, const char *, unsigned int) override {}
    void OnReconnected(const char *, const char *) override {}
    void OnPublishStateUpdate(unsigned int eState, const char *pszStreamID, int seq,
                              const ZEGO::AV::ZegoStreamInfo &info, int channelIndex) override;
    void OnPlayStateUpdate(const char *, const char *, unsigned int, const char *) override {}
    void OnPublishQualityUpdate(const char *, const ZEGO::AV::ZegoPublishQuality &, int, int) override {}
    void OnPlayQualityUpdate(const char *, const ZEGO::AV::ZegoPlayQuality &) override {}

    // IZegoLiveCallback2
    void OnInitSDK(int nError) override;
    void OnUpdatePublishTargetState(int errorCode, const char *streamId, int seq) override;
    // The info pointer leads to count entries and is read only during the call.
    void OnRelayCDNStateUpdate(const char *streamId, ZEGO::AV::ZegoStreamRelayCDNInfo *info,
                               unsigned int count) override;

    // IZegoDeviceStateCallback
    void OnAudioDeviceStateChanged(ZEGO::AV::AudioDeviceType, const ZEGO::AV::DeviceInfo &,
                                   ZEGO::AV::DeviceState) override {}
    void OnVideoDeviceStateChanged(const ZEGO::AV::DeviceInfo &, ZEGO::AV::DeviceState) override {}
    void OnAudioVolumeChanged(ZEGO::AV::AudioDeviceType, const char *, ZEGO::AV::VolumeType, unsigned int,
                              bool) override {}
    void OnDeviceError(const char *deviceName, int errorCode) override;

private:
    // Created in the constructor and not replaced afterwards, so signalObject() is non-null for
    // the callback's whole life.
    std::unique_ptr<ZegoSignalObject> m_signals;
};

} // namespace recorder
