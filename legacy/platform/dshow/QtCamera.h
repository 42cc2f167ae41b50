#pragma once
// A camera of the system (Qt Multimedia) as a capture filter: its pictures, whatever their
// format, leave as 640 x 480 I420. The camera lives on the thread that runs the graph, which
// must run an event loop (the caller's user-interface thread).
#include "dshow/BaseClasses.h"

#include <QAbstractVideoSurface>
#include <QCameraInfo>
#include <QPointer>

#include <memory>

class QCamera;

namespace dshow {

class QtCameraFilter;

class CameraSurface : public QAbstractVideoSurface
{
    Q_OBJECT
public:
    explicit CameraSurface(QtCameraFilter *filter) : m_filter(filter) {}
    QList<QVideoFrame::PixelFormat> supportedPixelFormats(QAbstractVideoBuffer::HandleType type) const override;
    bool present(const QVideoFrame &frame) override;

private:
    QtCameraFilter *m_filter;
};

CBaseFilter *createQtCameraFilter(const QCameraInfo &camera);

} // namespace dshow
