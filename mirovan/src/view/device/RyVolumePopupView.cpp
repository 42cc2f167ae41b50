#include "view/device/RyVolumePopupView.h"

#include <QSlider>

RyVolumePopupView::RyVolumePopupView(QWidget *parent)
    : VolumePopupView(parent)
{
    setObjectName(QStringLiteral("RyVolumePopupView"));
}

void RyVolumePopupView::initialize()
{
    if (slider_)
        return;
    VolumePopupView::initialize();
    setStyleSheet(QStringLiteral(
        "#RyVolumePopupView{background-color:#454961;border-radius:6px;}"
        "QSlider::groove:vertical{width:4px;background:rgba(255,255,255,0.2);border-radius:2px;}"
        "QSlider::sub-page:vertical{background:rgba(255,255,255,0.2);border-radius:2px;}"
        "QSlider::add-page:vertical{background:rgba(82,128,251,1);border-radius:2px;}"
        "QSlider::handle:vertical{height:12px;width:12px;margin:0 -4px;background:white;border-radius:6px;}"));
}
