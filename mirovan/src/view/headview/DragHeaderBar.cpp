/*
 * Lays out the window buttons, forwards their clicks to the owner page and moves that page while
 * the bar is dragged. event() routes press, move and release to handlers that share pressed_ and
 * pressPoint_, then reports them as unhandled. The maximise and restore clicks also reach the
 * bar's own slots, which swap the two buttons and set or clear maximized_. While that flag is set,
 * the drag handlers return at once.
 */
#include "view/headview/DragHeaderBar.h"

#include "AppGlobals.h"
#include "utils/uisettings/UISettings.h"
#include "view/SchedulePage.h"

#include <QDebug>
#include <QHBoxLayout>
#include <QMouseEvent>
#include <QToolButton>
#include <QVBoxLayout>

DragHeaderBar::DragHeaderBar(SchedulePage *owner)
    : owner_(owner)
{
    setObjectName(QStringLiteral("DragHeaderBar"));
    setFixedHeight(28);
    setSizePolicy(QSizePolicy::Expanding, QSizePolicy::Fixed);
    auto *column = new QVBoxLayout(this);
    column->setContentsMargins(0, 0, 0, 0);
    column->setSpacing(0);
    // Five of the 28 pixels stay free above the buttons, which leaves 23 for the row.
    column->addSpacing(5);
    auto *inner = new QFrame(this);
    inner->setAttribute(Qt::WA_TranslucentBackground);
    column->addWidget(inner, 0, Qt::AlignTop);
    row_ = new QHBoxLayout(inner);
    row_->setContentsMargins(0, 0, 0, 0);
    row_->setSpacing(0);

    refresh_ = makeButton(QStringLiteral("refreshButton-black"), QStringLiteral("refresh"));
    minimize_ = makeButton(QStringLiteral("minimizeButton-black"), QStringLiteral("minimize"));
    // With hasCustomScheme set, neither button is made and both pointers stay null, so the row,
    // the connections and the two slots test them.
    if (!hasCustomScheme) {
        maximize_ = makeButton(QStringLiteral("maxButton-black"), QStringLiteral("maximize"));
        restore_ = makeButton(QStringLiteral("resetButton-black"), QStringLiteral("restore"));
        restore_->hide();
    }
    close_ = makeButton(QStringLiteral("closeButton-black"), QStringLiteral("close"));

    row_->addWidget(refresh_, 0, Qt::AlignRight | Qt::AlignTop);
    row_->addSpacing(8);
    row_->addWidget(minimize_, 0, Qt::AlignTop);
    if (maximize_) {
        row_->addSpacing(8);
        row_->addWidget(maximize_, 0, Qt::AlignTop);
        row_->addWidget(restore_, 0, Qt::AlignTop);
    }
    row_->addSpacing(8);
    row_->addWidget(close_, 0, Qt::AlignTop);
    row_->addSpacing(13);

    connect(refresh_, &QToolButton::clicked, owner_, &SchedulePage::refreshPage);
    connect(minimize_, &QToolButton::clicked, owner_, &SchedulePage::minimize);
    if (maximize_) {
        connect(maximize_, &QToolButton::clicked, owner_, &SchedulePage::slot_max);
        // Slots run in the order they were connected, so the page has handled the click before the
        // bar swaps its buttons.
        connect(maximize_, &QToolButton::clicked, this, &DragHeaderBar::slot_max);
        connect(restore_, &QToolButton::clicked, owner_, &SchedulePage::slot_reset);
        connect(restore_, &QToolButton::clicked, this, &DragHeaderBar::slot_reset);
    }
    connect(close_, &QToolButton::clicked, owner_, &SchedulePage::exitApp);
}

// The bar is the button's parent only at first: adding it to row_ hands it to the inner frame that
// carries the layout.
QToolButton *DragHeaderBar::makeButton(const QString &objectName, const QString &toolTipKey)
{
    auto *button = new QToolButton(this);
    button->setObjectName(objectName);
    button->setFocusPolicy(Qt::NoFocus);
    button->setStyleSheet(QStringLiteral("QToolButton{background-color:transparent}"));
    button->setToolTip(UISettings::instance()->getString(toolTipKey));
    return button;
}

void DragHeaderBar::invisibleRefreshBtn()
{
    qDebug() << "DragHeaderBar::invisibleRefreshBtn";
    refresh_->hide();
    // Adding a widget that is already in the row takes out its old item first, so the button moves
    // to the end instead of appearing twice. It takes over the right alignment that the hidden
    // refresh button carried.
    row_->addWidget(minimize_, 0, Qt::AlignRight | Qt::AlignTop);
    row_->addSpacing(8);
    row_->addWidget(close_, 0, Qt::AlignTop);
    row_->addSpacing(10);
}

void DragHeaderBar::slot_max()
{
    if (maximize_)
        maximize_->hide();
    if (restore_)
        restore_->show();
    maximized_ = true;
}

void DragHeaderBar::slot_reset()
{
    if (restore_)
        restore_->hide();
    if (maximize_)
        maximize_->show();
    maximized_ = false;
}

bool DragHeaderBar::event(QEvent *event)
{
    switch (event->type()) {
    case QEvent::MouseButtonPress:
        mousePressEvent(static_cast<QMouseEvent *>(event));
        break;
    case QEvent::MouseMove:
        mouseMoveEvent(static_cast<QMouseEvent *>(event));
        break;
    case QEvent::MouseButtonRelease:
        mouseReleaseEvent(static_cast<QMouseEvent *>(event));
        break;
    case QEvent::MouseButtonDblClick:
        // Not a press: the frame's default handling would take it as one and start a drag.
        break;
    default:
        // Other events keep the frame's own handling: without it the bar would miss its polish,
        // show and style-change handling.
        return QFrame::event(event);
    }
    // Reported unhandled, so the strip below sees the press too.
    event->ignore();
    return false;
}

void DragHeaderBar::mousePressEvent(QMouseEvent *event)
{
    if (maximized_ || event->button() != Qt::LeftButton || event->type() != QEvent::MouseButtonPress)
        return;
    pressed_ = true;
    pressPoint_ = event->pos();
    setCursor(Qt::ArrowCursor);
}

void DragHeaderBar::mouseMoveEvent(QMouseEvent *event)
{
    if (maximized_ || !pressed_ || !owner_)
        return;
    // Keeps the grabbed point under the cursor: pressed at (40, 10) and dragged to global (500,
    // 300), the page goes to (460, 290).
    owner_->move(event->globalPos() - pressPoint_);
}

void DragHeaderBar::mouseReleaseEvent(QMouseEvent *)
{
    if (maximized_)
        return;
    // The release of any button ends the drag, though only the left one starts it.
    pressed_ = false;
    setCursor(Qt::ArrowCursor);
}
