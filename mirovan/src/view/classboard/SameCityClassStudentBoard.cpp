/*
 * Follows the session's main-stream signal: setup() connects it, and each change flips the content
 * to the video or the slides and, when opening, lays the stream's canvas and background over the
 * core video.
 */
#include "view/classboard/SameCityClassStudentBoard.h"

#include "adapter/imsession/DefaultImSession.h"

#include <QDebug>

SameCityClassStudentBoard::SameCityClassStudentBoard(QWidget *parent) : LargeGroupClassStudentClassBoard(parent)
{
    setMainStreamEnabled(true);
}

void SameCityClassStudentBoard::setup()
{
    // Connected as unique, so a second set-up does not make each change run the slot twice.
    if (DefaultImSession *session = DefaultImSession::instance())
        connect(session, &ImSession::signal_onSetMainStreamVisible, this, &SameCityClassStudentBoard::onMainStreamChange,
                Qt::UniqueConnection);
    StudentClassBoard::setup();
}

void SameCityClassStudentBoard::onMainStreamChange(bool status)
{
    switchMainstreamToCoreVideo(status);
}

void SameCityClassStudentBoard::switchMainstreamToCoreVideo(bool open)
{
    qDebug() << "SameCityClassStudentBoard::switchMainstreamToCoreVideo:" << open;
    ClassBoard::switchMainstreamToCoreVideo(open);
    if (!open) {
        StudentClassBoard::flipContentToSlide();
        return;
    }
    StudentClassBoard::flipContentToVideo();
    QWidget *canvas = mainStreamCanvas();
    QWidget *background = mainStreamBackground();
    if (!coreVideoFrame() || !canvas || !background)
        return;
    // The canvas is placed in the board's own coordinates and the background in those of the
    // screen; both start from the core video's corner and so cover the same area.
    const QPoint global = coreVideoFrame()->mapToGlobal(QPoint(0, 0));
    canvas->setGeometry(QRect(mapFromGlobal(global), coreVideoFrame()->size()));
    background->setGeometry(QRect(global, coreVideoFrame()->size()));
    canvas->show();
    background->show();
}
