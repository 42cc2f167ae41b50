/*
 * Binds a bar to its document adapter and builds the buttons that the bars share. The adapter's
 * open and end signals run slots that each concrete bar has to supply. The empty virtuals let a
 * bar without pages, such as the top bar, leave them out.
 */
#include "view/pagecontrol/SlideControlBar.h"

#include <QPushButton>

SlideControlBar::SlideControlBar(const QString &containerId, QWidget *parent)
    : QFrame(parent)
    , containerId_(containerId)
{
}

void SlideControlBar::setSlideAdapter(SlideAdapter *adapter)
{
    // Binding the same adapter again would connect its signals twice and run each slot twice per
    // signal.
    if (adapter == adapter_)
        return;
    adapter_ = adapter;
    if (!adapter)
        return;
    connect(adapter, &SlideAdapter::signal_slideOpened, this, &SlideControlBar::slideOpened);
    connect(adapter, &SlideAdapter::signal_slideWillEnd, this, &SlideControlBar::slideWillEnd);
}

void SlideControlBar::setDisplayEnabled(bool) {}

void SlideControlBar::showBar()
{
    show();
}

void SlideControlBar::hideBar()
{
    hide();
}

void SlideControlBar::updateSlidePageIndex(int, int, bool) {}
void SlideControlBar::startPageCheck() {}
void SlideControlBar::stopPageCheck() {}
void SlideControlBar::resumePageCheck() {}
void SlideControlBar::pausePageCheck() {}
void SlideControlBar::setup() {}

QPushButton *SlideControlBar::makeButton(const QString &objectName, const QSize &size, const QString &toolTip,
                                         const QString &styleSheet)
{
    auto *button = new QPushButton(this);
    // A click then leaves the keyboard focus where it was.
    button->setFocusPolicy(Qt::NoFocus);
    button->setObjectName(objectName);
    button->setSizePolicy(QSizePolicy::Fixed, QSizePolicy::Fixed);
    button->setFixedSize(size);
    button->setToolTip(toolTip);
    button->setStyleSheet(styleSheet);
    return button;
}

QString SlideControlBar::editionButtonStyle(const QString &icon, const QString &hoverIcon)
{
    // Both names go in with one arg call, so a percent marker inside the first name is not
    // replaced by the second.
    return QStringLiteral("QPushButton {background-color: transparent; border: none; image: "
                          "url(':/icon/ry_images/%1');} QPushButton:hover{image: url(':/icon/ry_images/%2')} "
                          "QToolTip{background-color:white;color:black;}")
        .arg(icon, hoverIcon);
}
