/*
 * Paints a push button in layers: the style sheet background from QPushButton, then the icon for
 * the current state, then the optional marker in the corner. setImages(), setHasMore() and the
 * hover events only store state and ask for a repaint; paintEvent() picks the image from that
 * state.
 */
#include "view/virovovuviews/VirovovuButton.h"

#include <QEvent>
#include <QPainter>

namespace {

const QString kMarker = QStringLiteral(":/icon/images/icon_virovovu_more.png");

const char kButtonStyle[] =
    "QPushButton:hover{background-color:rgba(40,42,55,40%); border-radius:2px;}"
    "QPushButton{background-color:#00ffffff; border-radius:2px;}"
    "QPushButton:checked{background-color:rgba(40,42,55,85%);border-radius:2px;}"
    "QPushButton:pressed{background-color:rgba(40,42,55,85%);border-radius:2px;}"
    "QToolTip { color: #000000; background-color: #ffffff; border: 1px solid gray; }"
    "QPushButton { background-position:center;}";

// Draws at natural size: a 24 px image in a 32 px button starts at 16 - 12 = 4. A null image, such
// as one whose file failed to load, draws nothing.
void drawCentred(QPainter &painter, const QRect &rect, const QImage &image)
{
    if (!image.isNull())
        painter.drawImage(rect.width() / 2 - image.width() / 2, rect.height() / 2 - image.height() / 2, image);
}

} // namespace

VirovovuButton::VirovovuButton(QWidget *parent)
    : QPushButton(parent)
    , marker_(kMarker)
    , pressedMarker_(kMarker)
{
    // Makes Qt send the HoverEnter and HoverLeave events that event() turns into hovered_.
    setAttribute(Qt::WA_Hover);
}

void VirovovuButton::setImages(const QString &normal, const QString &hover, const QString &disabled)
{
    normalPath_ = normal;
    hoverPath_ = hover;
    normal_ = QImage(normal);
    hover_ = QImage(hover);
    disabled_ = QImage(disabled);
    update();
}

void VirovovuButton::setHasMore(bool hasMore)
{
    hasMore_ = hasMore;
    update();
}

void VirovovuButton::setSmallScreen(bool small)
{
    smallScreen_ = small;
    setStyleSheet(QString::fromLatin1(kButtonStyle));
}

void VirovovuButton::paintEvent(QPaintEvent *event)
{
    QPushButton::paintEvent(event);
    QPainter painter(this);
    if (isEnabled()) {
        drawCentred(painter, rect(), isChecked() || hovered_ ? hover_ : normal_);
    } else {
        painter.setOpacity(0.4);
        drawCentred(painter, rect(), disabled_);
        // Back to full opacity, so the marker isn't dimmed with the icon.
        painter.setOpacity(1.0);
    }
    if (hasMore_) {
        const QImage &marker = isDown() ? pressedMarker_ : marker_;
        if (!marker.isNull())
            painter.drawImage(width() - 5 - marker.width(), height() - 5 - marker.height(), marker);
    }
}

bool VirovovuButton::event(QEvent *event)
{
    if (event->type() == QEvent::HoverEnter) {
        hovered_ = true;
        update();
    } else if (event->type() == QEvent::HoverLeave) {
        hovered_ = false;
        update();
    }
    // The base class still needs the hover events for its own handling.
    return QPushButton::event(event);
}
