#pragma once
// trtcwriter's adapter: the captured screen or host window goes into a TRTC room as the sub
// stream, and the room relays it to the host's CDN push address. Every SDK report reaches it on
// the GUI thread through the handler's relay object.
#include "RecordAdapter.h"
#include "media/trtc/TRTCCloud.h"

#include <memory>

namespace recorder {

class TRtcEngineEventHandler;

class TrtcRecordAdapter : public RecordAdapter
{
    Q_OBJECT
public:
    explicit TrtcRecordAdapter(QObject *parent = nullptr);
    ~TrtcRecordAdapter() override;

    void initialize() override;
    void uninitialize() override;
    void startCloudRecord(const QString &url, const QString &streamId) override;
    void stopCloudRecord() override;
    void setEncodedSize(int screenWidth, int screenHeight, int windowWidth, int windowHeight) override;
    void setEncodedParameters(int bitrate, int fps) override;
    void enableMic(bool enabled) override;
    void setMicDevice(const QString &deviceId) override;
    void setSpeakerDevice(const QString &deviceId) override;
    void setHostHandle(HWND hwnd) override;
    // Kept as index + 1: the SDK counts screens from 1.
    void setScreenId(int screenId) override;
    void setRecordType(int recordType) override;

public slots:
    void onEnterRoom(int result);
    void onExitRoom(int reason);
    void onError(TXLiteAVError errCode);
    void onStartPublishCDNStream(int errCode);
    void onStopPublishCDNStream(int errCode);

private:
    void enterRoom();
    void startCapture();
    void updateCapture();
    void applyEncodeParameters();
    void startPublishCdn();
    void stopPublishCdn();
    void exitRoom();
    void stopCapture();
    void setUpSdkLog();
    void connectRelay();
    void disconnectRelay();

    trtc::ITRTCCloud *m_cloud = nullptr;
    std::unique_ptr<TRtcEngineEventHandler> m_handler;
    // exitRoom was called and its report is still out.
    bool m_exitPending = false;
    // A start taken while the previous exit was out: it enters once that exit is reported.
    bool m_entryParked = false;
};

} // namespace recorder
