#pragma once
// The document recorder on the media SDK's window capture: a 60 ms timer copies the document
// area out of the main window's backing store into pooled frames after each repaint, and the
// capture pulls them through ICapureImage, encodes them with the microphone and the speaker and
// pushes the stream; push servers rotate in a ring when the connection is lost.
#include "adapter/windowsnapshotprovider/DataBuffer.h"
#include "adapter/windowsnapshotprovider/ICapureImage.h"
#include "docmanager/DocRecorder.h"

#include <QList>
#include <QMutex>
#include <QPointer>
#include <QRect>
#include <QStringList>

#include <memory>

class KmWindowCapture;

class QorDocRecorder : public DocRecorder, public ICapureImage
{
    Q_OBJECT
public:
    QorDocRecorder();
    ~QorDocRecorder() override;

    void setMicrophone(const QString &id) override;
    void setSpeaker(const QString &id) override;
    void setRecordWindow(QWidget *target, QWidget *area) override;
    void setRecordServerUrls(const QString &urls, const QString &current) override;
    void setVideoParams(int fps, int bitrate) override;
    void start(const QString &streamName) override;
    void stop() override;
    bool isRunning() const override { return m_recording; }
    void enableMicrophone(bool on) override;

    // Consumer side, any thread: the oldest queued frame when it has the asked size.
    bool captureImage(unsigned char *&data, int &width, int &height) override;
    void changeRecordServerUrl();

    QRect capturedRect() const { return m_capturedRect; }
    QString currentServer() const { return m_currentServer; }
    QStringList serverList() const { return m_serverList; }
    QString pushUrl() const { return m_pushUrl; }
    QWidget *recordTarget() const { return m_target; }
    int queuedFrames() const;
    // The target was repainted since the last frame was made.
    bool hasPendingRepaint() const { return m_dirty; }
    static constexpr int kRequestedWidth = 960;
    static constexpr int kRequestedHeight = 540;

protected:
    bool eventFilter(QObject *watched, QEvent *event) override;
    void timerEvent(QTimerEvent *event) override;

private slots:
    void onRecordStarted();
    void onRecordStopped();
    void onRecordNetworkError();
    void onRecordNetworkResumed();
    void onRecordMediaObjectFailed();

private:
    static void createFrame(DataBuffer **made, void *recorder);
    static void releaseFrame(DataBuffer *buffer);
    // Under the mutex: back into the pool, or dropped when it has an old size.
    void recycleFrame(DataBuffer *buffer);
    void produceFrame();

    int m_capturedWidth = 0;
    int m_capturedHeight = 0;
    QPointer<QWidget> m_target;
    QPointer<QWidget> m_area;
    QRect m_areaRect;
    QRect m_capturedRect;
    std::shared_ptr<KmWindowCapture> m_capture;
    std::unique_ptr<DataBufferPool> m_pool;
    QList<DataBuffer *> m_frames;
    DataBuffer *m_current = nullptr;
    bool m_currentTaken = false;
    bool m_recording = false;
    int m_timerId = -1;
    bool m_dirty = false;
    QString m_streamName;
    QString m_currentServer;
    QStringList m_serverList;
    QString m_pushUrl;
    QString m_microphoneId;
    QString m_speakerId;
    mutable QMutex m_mutex;
};
