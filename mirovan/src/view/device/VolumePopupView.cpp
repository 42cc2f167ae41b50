#include "view/device/VolumePopupView.h"

#include <QEvent>
#include <QSlider>

VolumePopupView::VolumePopupView(QWidget *parent) : QDialog(parent)
{
}

// Only the edition's popup (RyVolumePopupView) is ever made and it gives its own form and
// placement; the plain base has no form of its own, so its "volumePopupFrame" background goes unused.
void VolumePopupView::initUi()
{
}

void VolumePopupView::showAt(QWidget *)
{
}

void VolumePopupView::setVolume(int value)
{
    if (!m_slider)
        return;
    disconnect(m_slider, &QSlider::valueChanged, this, &VolumePopupView::valueChanged);
    m_slider->setValue(value);
    connect(m_slider, &QSlider::valueChanged, this, &VolumePopupView::valueChanged);
}

int VolumePopupView::volume() const
{
    return m_slider ? m_slider->value() : 0;
}

void VolumePopupView::valueChanged(int value)
{
    emit signal_volumeChanged(value);
}

bool VolumePopupView::event(QEvent *event)
{
    if (event->type() == QEvent::WindowDeactivate) {
        close();
        return true;
    }
    return QWidget::event(event);
}

void VolumePopupView::hideEvent(QHideEvent *event)
{
    QDialog::hideEvent(event);
    emit signal_hide();
}
