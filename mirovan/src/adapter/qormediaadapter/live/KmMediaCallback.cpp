/*
 * Takes raw frames from the SDK thread, converts the wanted ones into a shared ARGB buffer and
 * signals their size. A reader then calls lockFrame with that size and copies before unlocking.
 * The mutex keeps conversion and copying apart.
 */
#include "adapter/qormediaadapter/live/KmMediaCallback.h"

#include "adapter/windowsnapshotprovider/PixelConvert.h"

#include <QDebug>
#include <QMutexLocker>

KmMediaCallback::KmMediaCallback(int sourceKind, QObject *parent)
    : QObject(parent)
    , m_sourceKind(sourceKind)
{
}

KmMediaCallback::~KmMediaCallback() = default;

void KmMediaCallback::OnMediaCallBack(QorMediaSdk::MediaFrame frame, void *)
{
    if (!m_outputEnabled || frame.sourceKind != m_sourceKind || frame.width <= 0 || frame.height <= 0)
        return;
    if (!m_logged.exchange(true))
        qDebug().noquote() << "KmMediaCallback::OnMediaCallBack: videoFormat=" + QString::number(frame.videoFormat);
    {
        QMutexLocker lock(&m_mutex);
        // The buffer is replaced under the lock, since a reader may hold a pointer into the old
        // one.
        if (frame.width != m_width || frame.height != m_height) {
            m_width = frame.width;
            m_height = frame.height;
            m_buffer.assign(size_t(m_width) * size_t(m_height) * 4, 0);
        }
        if (frame.videoFormat == QorMediaSdk::MEDIA_FORMAT_I420)
            i420ToArgb(frame.planes[0], frame.strides[0], frame.planes[1], frame.strides[1], frame.planes[2],
                       frame.strides[2], m_buffer.data(), m_width, m_height);
        else
            qWarning() << "KmMediaCallback::OnMediaCallBack: output video format not support";
    }
    // Emitted after the lock's scope has ended: a directly connected receiver calling lockFrame
    // would otherwise deadlock on this non-recursive mutex.
    emit signal_dataOutput(frame.width, frame.height);
}

const uchar *KmMediaCallback::lockFrame(int width, int height)
{
    m_mutex.lock();
    // The size can change between the signal and this call; null then tells the reader to skip the
    // outdated frame.
    if (m_buffer.empty() || width != m_width || height != m_height)
        return nullptr;
    return m_buffer.data();
}

void KmMediaCallback::unlockFrame()
{
    m_mutex.unlock();
}

void KmMediaCallback::setOutputEnabled(bool enabled)
{
    m_outputEnabled = enabled;
}
