#include "view/device/VolumePopupView.h"

#include <QEvent>
#include <QSignalBlocker>
#include <QSlider>
#include <QVBoxLayout>

VolumePopupView::VolumePopupView(QWidget *parent)
    : QFrame(parent)
{
    setWindowFlags(Qt::Tool | Qt::FramelessWindowHint);
    setAttribute(Qt::WA_DeleteOnClose);
}

void VolumePopupView::initialize()
{
    if (slider_)
        return;
    setFixedSize(40, 140);
    auto *layout = new QVBoxLayout(this);
    layout->setContentsMargins(0, 12, 0, 12);
    slider_ = new QSlider(Qt::Vertical, this);
    slider_->setObjectName(QStringLiteral("volumeSlider"));
    slider_->setRange(0, 100);
    layout->addWidget(slider_, 0, Qt::AlignHCenter);
    connect(slider_, &QSlider::valueChanged, this, &VolumePopupView::signal_volumeChanged);
}

void VolumePopupView::setVolume(int volume)
{
    initialize();
    const QSignalBlocker blocker(slider_);
    slider_->setValue(volume);
}

int VolumePopupView::volume() const
{
    return slider_ ? slider_->value() : 0;
}

void VolumePopupView::showAt(const QWidget *anchor)
{
    initialize();
    if (anchor) {
        const QPoint bottom = anchor->mapToGlobal(QPoint(anchor->width() / 2, anchor->height()));
        move(bottom.x() - width() / 2, bottom.y() + 4);
    }
    show();
    raise();
    activateWindow();
}

bool VolumePopupView::event(QEvent *event)
{
    if (event->type() == QEvent::WindowDeactivate) {
        close();
        return true;
    }
    return QFrame::event(event);
}

void VolumePopupView::hideEvent(QHideEvent *event)
{
    QFrame::hideEvent(event);
    emit signal_hide();
}
