/*
 * Builds a frameless popup with a volume slider and places it centred under an anchor widget.
 * initUi builds the widgets and sets the fixed size that showAt needs for centring, so it has to
 * run first. On showing, the current system volume is loaded where the platform offers it, and
 * slider moves leave through the inherited valueChanged.
 */
#include "view/device/RyVolumePopupView.h"

#include "adapter/streamcontext/StreamContext.h"

#include <QFrame>
#include <QSlider>
#include <QVBoxLayout>

RyVolumePopupView::RyVolumePopupView(QWidget *parent) : VolumePopupView(parent)
{
}

void RyVolumePopupView::initUi()
{
    // The slider doubles as the mark that the popup is built, so a second call adds no second
    // frame or connection.
    if (m_slider)
        return;
    setWindowFlags(Qt::Window | Qt::FramelessWindowHint | Qt::WindowStaysOnTopHint);
    setAttribute(Qt::WA_TranslucentBackground);
    // Closing the popup also deletes it, so a plain pointer kept past the close would dangle.
    setAttribute(Qt::WA_DeleteOnClose);
    setSizePolicy(QSizePolicy::Fixed, QSizePolicy::Fixed);
    setFixedSize(134, 28);
    setStyleSheet(QStringLiteral("background-color: transparent;"));
    auto *frame = new QFrame(this);
    frame->setObjectName(QStringLiteral("ryVolumePopupFrame"));
    frame->setGeometry(0, 0, 134, 28);
    frame->setStyleSheet(QStringLiteral("QFrame{background-color:#454961; border-radius:14px}"));
    frame->show();
    m_slider = new QSlider(Qt::Horizontal, frame);
    m_slider->setObjectName(QStringLiteral("ryVolumeSlider"));
    m_slider->setFixedSize(116, 12);
    m_slider->setRange(0, 100);
    m_slider->setStyleSheet(QStringLiteral(
        "QSlider::groove:horizontal {background:transparent;width:104px;height:4px;left:6px;right:6px;"
        "border-radius:2px;}QSlider::handle:horizontal {width: 12px;height:12px;margin-top:-3px; "
        "margin-bottom:-3px;margin-left: -3px;margin-right:-3px;border-radius: 10px;"
        "border-image: url(':/icon/images/volume_slider_thumb.png');}QSlider::sub-page:horizontal { "
        "background: rgb(82,128,251);height:4px; border-radius: 2px;}QSlider::add-page:horizontal { "
        "background: rgb(54,57,76);height:4px; border-radius: 2px;}"));
    auto *layout = new QVBoxLayout(frame);
    layout->addWidget(m_slider, 0, Qt::AlignCenter);
    connect(m_slider, &QSlider::valueChanged, this, &RyVolumePopupView::valueChanged);
}

void RyVolumePopupView::showAt(QWidget *anchor)
{
    if (!anchor)
        return;
    if (StreamContext::supportsSystemVolume()) {
        const int volume = StreamContext::getSystemVolume();
        // A negative reading counts as no reading and leaves the slider where it was.
        if (volume >= 0)
            setVolume(volume);
    }
    const QPoint corner = anchor->mapToGlobal(QPoint(0, 0));
    // The popup is 134 wide: over a 40 wide anchor it starts (134 - 40) >> 1 = 47 pixels to the
    // left, and 17 pixels below the anchor's bottom edge.
    move(corner.x() - ((width() - anchor->width()) >> 1), corner.y() + anchor->height() + 17);
    show();
}
