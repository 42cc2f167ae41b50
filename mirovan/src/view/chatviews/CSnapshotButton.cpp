/*
 * Hover and click both lead to showPopupView, which alone decides whether the bubble may open: not
 * while it is already up, and in class mode 3 only while the screen is shared. The bubble is built
 * once, hidden, together with the button.
 */
#include "view/chatviews/CSnapshotButton.h"

#include "ClientContext.h"
#include "adapter/imsession/NotificationCenter.h"
#include "view/MainWindow.h"
#include "view/chatviews/SmallClassChatView.h"

#include <QKeyEvent>
#include <QTimer>

namespace {

// Drops presses of the space bar, so a focused button is not clicked by it.
class ClickFilter : public QObject
{
public:
    bool eventFilter(QObject *watched, QEvent *event) override
    {
        if (event->type() == QEvent::KeyPress && static_cast<QKeyEvent *>(event)->key() == Qt::Key_Space)
            return true;
        return QObject::eventFilter(watched, event);
    }
};

ClickFilter *clickFilter()
{
    // One filter without state is shared by the buttons; it is created on first use and has no
    // parent.
    static ClickFilter *filter = new ClickFilter;
    return filter;
}

} // namespace

CSnapshotButton::CSnapshotButton(QWidget *parent) : QPushButton(parent)
{
    installEventFilter(clickFilter());
    m_popupView = new SmallclassChatPopView(this);
    m_popupView->setupUi();
    m_popupView->hide();
}

void CSnapshotButton::showPopupView()
{
    if (!m_popupView || m_popupView->isVisible())
        return;
    MainWindow *window = MainWindow::instance();
    const bool sharing = window && window->isSharingScreen();
    if (ClientContext::instance()->getClassMode() == 3 && !sharing)
        return;
    m_popupView->showPopup(true, this);
    emit NotificationCenter::instance()->signal_showPopWindow(m_popupView, true);
}

void CSnapshotButton::enterEvent(QEvent *event)
{
    QPushButton::enterEvent(event);
    if (isEnabled())
        showPopupView();
}

void CSnapshotButton::mouseReleaseEvent(QMouseEvent *event)
{
    QPushButton::mouseReleaseEvent(event);
    // The click may itself have closed the bubble, so visibility is checked only after the delay.
    // With the button as context, the timer does nothing once the button is gone.
    QTimer::singleShot(kReopenDelayMs, this, [this] {
        if (m_popupView && !m_popupView->isVisible())
            showPopupView();
    });
}
