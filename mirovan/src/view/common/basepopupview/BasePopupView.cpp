/*
 * Shows a fixed-size popup beside a control and closes it when it is deactivated or hidden.
 * initPopupStyle() fixes the size and builds the center frame, which initContent() fills;
 * showPopUp() then uses that size to work out a global position. event() turns the loss of
 * activation into one signal_popClose and a close, except while the main window shares the screen.
 */
#include "view/common/basepopupview/BasePopupView.h"

#include "view/MainWindow.h"

#include <QDebug>
#include <QEvent>
#include <QLabel>
#include <QPainter>
#include <QVBoxLayout>

namespace {

const char kDefaultBackground[] = ":/bkg/ry_images/bg_ry_audio_background.png";

// Integer halves rounded towards minus infinity.
int floorHalf(int value)
{
    // The shift keeps the rounding the same for negative values: -15 gives -8, where -15 / 2 would
    // give -7.
    return value >> 1;
}

} // namespace

BasePopupView::BasePopupView(QWidget *parent)
    : FrameBase(parent)
    , background_(QString::fromLatin1(kDefaultBackground))
{
}

void BasePopupView::setPopupWidth(int width)
{
    popupWidth_ = width;
}

void BasePopupView::setPopupHeight(int height)
{
    popupHeight_ = height;
}

void BasePopupView::setBackgroundImage(const QString &path)
{
    background_.load(path);
    update();
}

// Reads the popup size once, so the setters have no effect on the window after this call. It must
// stay out of the constructor: initContent() is virtual, and a call from there would not reach the
// subclass.
void BasePopupView::initPopupStyle()
{
    setHoverTracking(true);
    setAttribute(Qt::WA_TranslucentBackground);
    setTopLevelWindow(true, false);
    setAttribute(Qt::WA_DeleteOnClose);

    setStyleSheet(QStringLiteral("background-color: transparent;"));
    setSizePolicy(QSizePolicy::Fixed, QSizePolicy::Fixed);
    setFixedSize(popupWidth_, popupHeight_);
    setObjectName(QStringLiteral("basepopupview"));

    auto *layout = new QVBoxLayout(this);
    layout->setSpacing(0);
    layout->setContentsMargins(0, 0, 0, 0);
    centerFrame_ = new QFrame(this);
    centerFrame_->setObjectName(QStringLiteral("popupviewcenterframe"));
    centerFrame_->setSizePolicy(QSizePolicy::Expanding, QSizePolicy::Expanding);
    centerFrame_->show();
    centerFrame_->setStyleSheet(QStringLiteral("QFrame{background-color: transparent;}"));
    layout->addWidget(centerFrame_);
    initContent(centerFrame_);
}

void BasePopupView::initContent(QWidget *centerFrame)
{
    auto *layout = new QVBoxLayout(centerFrame);
    layout->setContentsMargins(0, 0, 0, 0);
    layout->setSpacing(0);
    auto *label = new QLabel(QStringLiteral("this is a demo layout,you can implementation your layout"), centerFrame);
    label->setAlignment(Qt::AlignCenter);
    label->setSizePolicy(QSizePolicy::Expanding, QSizePolicy::Expanding);
    label->setStyleSheet(QStringLiteral("background-color:rgba(255, 0, 0, 100);border:2px groove rgba(0, 255, 0, 200);"));
    layout->addWidget(label);
}

void BasePopupView::showPopUp(const QWidget *control, int posType, int offsetX, int offsetY)
{
    if (!control) {
        qDebug() << "BasePopupView::showPopUp:controlWidget is null";
        return;
    }
    // A top-level window is moved in global coordinates, so the control's corner is taken there
    // too.
    const QPoint g = control->mapToGlobal(QPoint(0, 0));
    qDebug() << "BasePopupView::showPopUp:gPos:" << g;
    const int w = width();
    const int h = height();
    const int cw = control->width();
    const int ch = control->height();
    int x;
    int y;
    switch (posType) {
    case PopUpLeft:
        x = g.x() - w;
        // Centres the popup along the control's side: 60 high beside 30 starts 15 above the
        // control's top.
        y = g.y() - floorHalf(h - ch);
        break;
    case PopUpRight:
        x = g.x() + cw;
        y = g.y() - floorHalf(h - ch);
        break;
    case PopUpTop:
        x = g.x() - floorHalf(w - cw);
        y = g.y() - h;
        break;
    // Takes PopUpBottom as well as unknown values, so x and y are set on every path.
    default:
        x = g.x() - floorHalf(w - cw);
        y = g.y() + ch;
        break;
    }
    x += offsetX;
    y += offsetY;
    if (parentWidget())
        qDebug() << "BasePopupView::showPopUp:gPos local:" << parentWidget()->mapFromGlobal(QPoint(x, y));
    move(x, y);
    show();
}

// Returning true keeps the event from the base class, so hideEvent() can be reached only while the
// screen is shared.
bool BasePopupView::event(QEvent *event)
{
    if (event->type() == QEvent::WindowDeactivate || event->type() == QEvent::Hide) {
        const MainWindow *mainWindow = MainWindow::instance();
        if (!(mainWindow && mainWindow->isSharingScreen())) {
            // Closing hides the popup once more; listeners hear of the close once.
            if (!closing_) {
                // Set before the signal and close(), since either may bring another hide or
                // deactivation back into this handler.
                closing_ = true;
                emit signal_popClose();
                close();
            }
            return true;
        }
    }
    return FrameBase::event(event);
}

void BasePopupView::paintEvent(QPaintEvent *)
{
    QPainter painter(this);
    background_.paint(painter, size(), "BasePopupView::paintEvent:");
}

void BasePopupView::hideEvent(QHideEvent *event)
{
    QWidget::hideEvent(event);
}
