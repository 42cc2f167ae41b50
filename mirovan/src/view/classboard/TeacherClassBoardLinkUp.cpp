// The link-up window of a large class: the invited student's seat floats over the top-left corner
// of the document area while he talks; its place goes to him alone and into the class's mix.
#include "view/classboard/TeacherClassBoard.h"

#include "logtext/LoggedMessage.h"
#include "model/User.h"
#include "view/previewcontainer/ActorsPreviewFrame.h"
#include "view/previewframe/FloatPreviewFrame.h"
#include "view/previewframe/VideoHolder.h"

#include <QDebug>

void TeacherClassBoard::showStreamTalkPlayer(const PlayerEntry *entry)
{
    ActorsPreviewFrame *seats = actorsPreviewFrame();
    if (!entry || !entry->user || !seats)
        return;
    const QString uid = entry->user->getId();
    // The base board keeps no link-up window of its own: the student's floating seat is it, so the
    // seat container's drag, return and geometry signals serve it as they serve every floating seat.
    FloatPreviewFrame *window = seats->getFloatPreviewFrameByID(uid);
    if (!window)
        window = seats->changePreviewToFloat(uid, entry->streamType);
    if (!window) {
        qDebug().noquote() << "TeacherClassBoard::showStreamTalkPlayer: no seat for " + loggedMessage(uid);
        return;
    }
    adjustFloatPreviewFramePos();
    window->show();
    connect(window, &FloatPreviewFrame::signal_onGeometryChanged, this,
            &TeacherClassBoard::onLianPreviewGeometryChanged, Qt::UniqueConnection);
    onLianPreviewGeometryChanged(window, window->geometry());
}

void TeacherClassBoard::hideStreamTalkPlayer(const QString &userId)
{
    ActorsPreviewFrame *seats = actorsPreviewFrame();
    FloatPreviewFrame *window = seats ? seats->getFloatPreviewFrameByID(userId) : nullptr;
    if (!window || !window->previewHolder())
        return;
    disconnect(window, &FloatPreviewFrame::signal_onGeometryChanged, this,
               &TeacherClassBoard::onLianPreviewGeometryChanged);
    seats->changeFloatToPreview(userId, window->previewHolder()->streamTypes());
}

void TeacherClassBoard::adjustFloatPreviewFramePos()
{
    FloatPreviewFrame *window = streamTalkPreviewFrame();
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
