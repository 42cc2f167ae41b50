#pragma once
// Local capture behind the vendor-neutral interface: one camera and one screen capture per engine
// context, owned by the context. A camera capture also implements ICameraCapture and a screen
// capture IScreenCapture; callers reach the second interface by dynamic cast.
#include <QList>
#include <QObject>
#include <QPoint>
#include <QPointer>
#include <QSize>
#include <QString>

class QFrame;
class WindowSnapShotProvider;

class CaptureAdapter : public QObject
{
    Q_OBJECT
public:
    CaptureAdapter() = default;
    ~CaptureAdapter() override;

    virtual void setDeviceId(const QString &videoDeviceId, const QString &audioDeviceId);
    QString videoDeviceId() const { return m_videoDeviceId; }
    QString audioDeviceId() const { return m_audioDeviceId; }
    virtual void setEncodedParameters(int bitrate, int fps);
    virtual void setEncodedResolution(const QSize &size);
    virtual bool addPublishStream(const QString &streamId) = 0;
    virtual void removePublishStream(const QString &streamId) = 0;
    virtual void clearPublishStreams() = 0;
    virtual void enablePreview(bool enable);
    virtual void enableVideo(bool enable);
    virtual void enableAudio(bool enable);
    virtual void enableSendStream(bool send) = 0;
    virtual bool isPublishingStream(const QString &streamId) = 0;
    virtual void start() = 0;
    virtual void stop() = 0;
    virtual bool isStopped() = 0;
    virtual void release() = 0;
    virtual void *auxiliaryObject();
    // Clears the settings, only while stopped.
    virtual void reset();
    virtual int getFps();
    // The encoder settings last given, and whether the capture runs.
    int bitrate() const { return m_bitrate; }
    int fps() const { return m_fps; }
    QSize encodedResolution() const { return m_encodedResolution; }
    bool isStarted() { return !isStopped(); }

signals:
    void exception(int errorCode, QString message);
    void recordFinished(QString dataFileName);
    void networkResumed();
    void signal_volumeIndicationChanged(int volumeIndication);
    void signal_screenCaptureError(int errorCode, QString message);
    void signal_captureStop();

protected:
    QString m_audioDeviceId;
    QString m_videoDeviceId;
    bool m_videoEnabled = true;
    bool m_audioEnabled = true;
    int m_bitrate = 0;
    int m_fps = 0;
    QSize m_encodedResolution;
    bool m_stopped = true;
    bool m_previewEnabled = true;
    bool m_sending = false;
};

class ICameraCapture
{
public:
    virtual ~ICameraCapture();

    virtual void setCaptureSize(const QSize &size);
    virtual void setPreviewFrame(QFrame *frame);
    // A device-test frame that temporarily replaces the preview; null brings the preview back.
    virtual void setTestPreviewFrame(QFrame *frame);
    virtual void restartCamera() = 0;
    virtual void reset();
    virtual void setBeautifulEffectParams(const QString &json);
    virtual void setPaintOnScreen(bool on);
    // The widget the preview renders into, null when none.
    QFrame *previewFrame() const;

protected:
    QSize m_captureSize{0, 0};
    QPointer<QFrame> m_previewFrame;
    QPointer<QFrame> m_testPreviewFrame;
    QPointer<QFrame> m_savedPreviewFrame;
    bool m_paintOnScreen = false;
};

// A camera capture may answer its meta-object cast under this name.
Q_DECLARE_INTERFACE(ICameraCapture, "ICameraCapture")

// The capture region of a screen capture; the screen engines give the last four fields meaning.
struct _CaptureContent
{
    QPoint screenPosition{0, 0};
    QSize screenSize;
    int screenValue = 0;
    QPoint auxPosition{0, 0};
    QSize auxSize;
    int auxValue = 0;

    bool operator==(const _CaptureContent &other) const
    {
        return screenPosition == other.screenPosition && screenSize == other.screenSize
               && screenValue == other.screenValue && auxPosition == other.auxPosition && auxSize == other.auxSize
               && auxValue == other.auxValue;
    }
    bool operator!=(const _CaptureContent &other) const { return !(*this == other); }
};

class IScreenCapture
{
public:
    // Virtual, so a capture deleted through this interface is still destroyed whole.
    virtual ~IScreenCapture();

    // Engines answer true when the record is unchanged (nothing to do); the result and the name
    // enableSystemAudioMix follow the capture interface shared with the ZEGO and own-SDK captures.
    virtual bool setCaptureContent(const _CaptureContent &content);
    virtual void updateCaptureScreen(const QPoint &position, const QSize &size) = 0;
    virtual void reset();
    virtual void enableSystemAudioMix(bool enable, int mode);
    virtual void setExternalScreenProvider(WindowSnapShotProvider *provider);
    // Window ids are pointer-sized: they are Qt's native ids (WId), 64-bit on Linux.
    virtual void addExcludedWindow(quintptr window);
    virtual void addExcludedWindows(const QList<quintptr> &windows);
    virtual void removeExcludedWindow(quintptr window);
    virtual void clearExcludedWindows();
    // The region last given to the capture.
    const _CaptureContent &captureContent() const { return m_captureContent; }

protected:
    _CaptureContent m_captureContent;
    WindowSnapShotProvider *m_externalScreenProvider = nullptr;
    QList<quintptr> m_excludedWindows;
};
