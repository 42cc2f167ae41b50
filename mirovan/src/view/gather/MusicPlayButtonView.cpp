/*
 * Builds a 46 pixel square button with a ring that fills it and a small icon at its centre. The
 * constructor creates no child widgets, so setupUI() has to run before anything is seen. A left
 * press is taken in event(), which flips the state, lets updatePlayState() swap the icon and turn
 * or halt the ring, and reports the new state by signal.
 */
#include "view/gather/MusicPlayButtonView.h"

#include "modules/common-ui/CircleWidget.h"

#include <QLabel>
#include <QMouseEvent>
#include <QVBoxLayout>

MusicPlayButtonView::MusicPlayButtonView(QWidget *parent) : QFrame(parent) { }

void MusicPlayButtonView::setupUI()
{
    setObjectName(QStringLiteral("musicPlayButtonView"));
    setFixedSize(buttonSize_, buttonSize_);
    setStyleSheet(QStringLiteral("#musicPlayButtonView {border-radius: %1px;background-color:transparent;}").arg(radius_));
    auto *layout = new QVBoxLayout(this);
    layout->setContentsMargins(0, 0, 0, 0);
    layout->setSpacing(0);
    ring_ = new CircleWidget(this);
    ring_->setObjectName(QStringLiteral("musicPlayButtonView"));
    ring_->setSizePolicy(QSizePolicy::Expanding, QSizePolicy::Expanding);
    ring_->setImage(QStringLiteral(":/icon/images/gathermode/rota_state.png"));
    ring_->setRotating(false);
    layout->addWidget(ring_);
    playPauseLabel_ = new QLabel(this);
    playPauseLabel_->setObjectName(QStringLiteral("playpausebtn"));
    playPauseLabel_->setFixedSize(iconSize_, iconSize_);
    // The label is not in the layout, so it is raised above the ring and placed by hand: (46 - 12)
    // / 2 puts it at 17, 17.
    playPauseLabel_->raise();
    updatePlayState(playing_);
    playPauseLabel_->move((width() - iconSize_) / 2, (height() - iconSize_) / 2);
}

void MusicPlayButtonView::updatePlayState(bool playing)
{
    // Before setupUI() there is nothing to draw on. The ring is created before the label, so a
    // label that exists means that ring_ is set too.
    if (!playPauseLabel_)
        return;
    playPauseLabel_->setStyleSheet(
        playing ? QStringLiteral("#playpausebtn{border-image: url(':/icon/images/gathermode/play_pause.png');}")
                : QStringLiteral("#playpausebtn{border-image: url(':/icon/images/gathermode/play_play.png');}"));
    ring_->setRotating(playing);
}

bool MusicPlayButtonView::event(QEvent *event)
{
    if (event->type() == QEvent::MouseButtonPress &&
        static_cast<QMouseEvent *>(event)->button() == Qt::LeftButton) {
        const bool next = !playing_;
        updatePlayState(next);
        emit signal_gather_playStateChanged(next);
        playing_ = next;
        return true;
    }
    return QFrame::event(event);
}

void MusicPlayButtonView::resizeEvent(QResizeEvent *event)
{
    QFrame::resizeEvent(event);
    if (playPauseLabel_)
        playPauseLabel_->move((width() - playPauseLabel_->width()) / 2, (height() - playPauseLabel_->height()) / 2);
}
