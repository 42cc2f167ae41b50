#pragma once
// The local camera and microphone on the Agora engine: encoder changes, the preview window set
// up as the local video, the mirror, and a camera restart after a device retest.
#include "adapter/agoraadapter/AgoraCaptureAdapter.h"

#include <QFrame>

class AgoraCameraCaptureAdapter : public AgoraCaptureAdapter, public ICameraCapture
{
    Q_OBJECT
public:
    explicit AgoraCameraCaptureAdapter(AgoraStreamContext *context);
    ~AgoraCameraCaptureAdapter() override;

    void setEncodedParameters(int bitrate, int fps) override;
    void setEncodedResolution(const QSize &size) override;
    void start() override;
    void stop() override;
    void reset() override;
    void setPreviewFrame(QFrame *frame) override;
    void restartCamera() override;

    bool hasPreviewWindow() const { return !m_previewFrame.isNull(); }
    QFrame *previewFrame() const { return m_previewFrame; }
    QFrame *testPreviewFrame() const { return m_testPreviewFrame; }
    int bitrate() const { return m_bitrate; }
    int fps() const { return m_fps; }
    QSize encodedSize() const { return m_encodedResolution; }

private:
    void applyEncoder(const QSize &size, int fps, int bitrate);
    static int mirroringStatus();
};
