// The link-up window of a large class: the board's floating window shows the invited student over
// the top-left corner of the document area while he talks; its place goes to him alone and into
// the class's mix.
#include "view/classboard/TeacherClassBoard.h"

#include "model/User.h"
#include "view/previewframe/FloatPreviewFrame.h"
#include "view/previewframe/VideoHolder.h"

#include <QDebug>

PreviewVideoHolder *TeacherClassBoard::showScreenSharePlayer(User *user, QObject *source, VideoSourceType sourceType,
                                                             StreamType streamType)
{
    PreviewVideoHolder *holder = ClassBoard::showScreenSharePlayer(user, source, sourceType, streamType);
    if (FloatPreviewFrame *window = screenShareFloatFrame()) {
        connect(window, &FloatPreviewFrame::signal_onGeometryChanged, this,
                &TeacherClassBoard::onLianPreviewGeometryChanged, Qt::UniqueConnection);
        onLianPreviewGeometryChanged(window, window->geometry());
    }
    return holder;
}

void TeacherClassBoard::adjustFloatPreviewFramePos()
{
    FloatPreviewFrame *window = screenShareFloatFrame();
    QFrame *slider = sliderFrame();
    if (!window || !slider)
        return;
    // A quarter of the document area's width, in steps of four pixels, at 4:3.
    const int width = int(slider->width() / 4.0) / 4 * 4;
    const int height = int(width * 0.75);
    window->setFixedSize(width, height);
    window->move(slider->mapToGlobal(QPoint(0, 0)));
}

void TeacherClassBoard::onLianPreviewGeometryChanged(const FloatPreviewFrame *frame, QRect geometry)
{
    const PreviewVideoHolder *holder = frame ? frame->previewHolder() : nullptr;
    QFrame *slider = sliderFrame();
    if (!frame || frame != streamTalkPreviewFrame() || !holder || !holder->user() || !slider)
        return;
    const QRect inSlider(slider->mapFromGlobal(geometry.topLeft()), geometry.size());
    sendFloatPreviewGeometry(holder->actorId(), holder->streamTypes(), inSlider, slider->size(), holder->actorId(), 0);
    updateMixStreams();
}

bool TeacherClassBoard::isStreamTalkWindow(const QString &userId) const
{
    const FloatPreviewFrame *window = streamTalkPreviewFrame();
    return window && window->previewHolder() && window->previewHolder()->actorId() == userId;
}
