#pragma once
// What the recorder window needs of a media SDK: one adapter a program, a Qt child of the window,
// used on the GUI thread. The base keeps the parameters the window hands down, so an adapter can
// apply them once its SDK is ready; failures reach the window only through the signals.
#include "win32/Win32Types.h"

#include <QObject>
#include <QSize>
#include <QString>

namespace recorder {

class RecordAdapter : public QObject
{
    Q_OBJECT
public:
    explicit RecordAdapter(QObject *parent = nullptr);
    ~RecordAdapter() override;

    virtual void initialize();
    virtual void uninitialize();
    // True too while an accepted initialisation is pending: a start during it is remembered.
    virtual bool isInitialized();
    virtual void startCloudRecord(const QString &url, const QString &streamId);
    virtual void stopCloudRecord();
    virtual void setEncodedSize(int screenWidth, int screenHeight, int windowWidth, int windowHeight);
    virtual void setEncodedParameters(int bitrate, int fps);
    virtual void enableMic(bool enabled);
    virtual void setMicDevice(const QString &deviceId);
    virtual void setSpeakerDevice(const QString &deviceId);
    virtual bool isRecording();
    virtual void setHostHandle(HWND hwnd);
    virtual void setScreenId(int screenId);
    virtual void setRecordType(int recordType);
    virtual bool isInRoom();

protected:
    // The system's version as Qt's Windows version value (0x0090 is Windows 7): window capture
    // needs a later one.
    static int windowsVersion();

signals:
    // 1 the camera, 2 the microphone.
    void signal_deviceError(int errorCode, const QString &errorString);
    // One of the event codes 100 to 125, forwarded to the host as it is.
    void signal_captureError(int errorCode);
    void signal_networkError();
    void signal_networkResumed();
    // Left the room after stopCloudRecord, for SDKs whose leaving completes later.
    void signal_exitRoom();

protected:
    bool m_initialized = false;
    bool m_cloudRecording = false;
    bool m_capturing = false;
    bool m_inRoom = false;
    bool m_joining = false;
    bool m_publishing = false;
    bool m_publishStarting = false;
    QString m_streamId;
    QString m_publishUrl;
    bool m_micEnabled = true;
    QString m_micDevice;
    QString m_speakerDevice;
    int m_screenId = -1;
    HWND m_hostHandle = 0;
    int m_recordType = -1;
    int m_videoBitrate = 480000;
    int m_fps = 15;
    QSize m_screenEncodedSize{640, 480};
    QSize m_windowEncodedSize{640, 480};
};

} // namespace recorder
