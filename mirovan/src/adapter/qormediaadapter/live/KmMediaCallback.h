#pragma once
// Receives the raw frames of one local capture (camera or screen) on an SDK thread, converts them
// to ARGB into a buffer guarded by a mutex and announces each frame; the main thread copies the
// frame between lockFrame and unlockFrame.
#include "media/qormedia/QorMediaLive.h"

#include <QMutex>
#include <QObject>

#include <atomic>
#include <vector>

Q_DECLARE_INTERFACE(QorMediaSdk::IMediaCallBack, "QorMediaSdk::IMediaCallBack")

class KmMediaCallback : public QObject, public QorMediaSdk::IMediaCallBack
{
    Q_OBJECT
    Q_INTERFACES(QorMediaSdk::IMediaCallBack)
public:
    // sourceKind: 4 camera frames, 3 screen frames.
    explicit KmMediaCallback(int sourceKind, QObject *parent = nullptr);
    ~KmMediaCallback() override;

    void OnMediaCallBack(QorMediaSdk::MediaFrame frame, void *user) override;

    // Locks the buffer and yields it when it has exactly that size, else null; unlockFrame must
    // follow either way.
    const uchar *lockFrame(int width, int height);
    void unlockFrame();
    void setOutputEnabled(bool enabled);
    bool isOutputEnabled() const { return m_outputEnabled; }

signals:
    void signal_dataOutput(int width, int height);

private:
    const int m_sourceKind;
    QMutex m_mutex;
    int m_width = 0;
    int m_height = 0;
    std::vector<uchar> m_buffer;
    std::atomic<bool> m_outputEnabled{false};
    std::atomic<bool> m_logged{false};
};
