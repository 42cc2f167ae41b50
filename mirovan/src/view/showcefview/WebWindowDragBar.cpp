/*
 * Builds the five window buttons, gives them their images and turns clicks into the base bar's
 * signals and slots. A subclass's initUi() creates the row, adds its own widgets and then calls
 * addButtons(), which creates and places the buttons. A left press stores the grab point that the
 * base bar's dragging works from.
 */
#include "view/showcefview/WebWindowDragBar.h"

#include "utils/stylesheetreader/StyleSheetReader.h"

#include <QHBoxLayout>
#include <QMouseEvent>
#include <QToolButton>

// No buttons are made here: a constructor would not reach a subclass's initUi(), so the owner
// calls it after construction.
WebWindowDragBar::WebWindowDragBar(QWidget *window)
    : GlobalDragBar(window)
{
    setStyleSheet(StyleSheetReader::instance()->readFile(QStringLiteral(":/qss/scripts/kivraworkbench.qss")));
}

QToolButton *WebWindowDragBar::styledButton(const QString &objectName, const QString &toolTipKey, const QString &image)
{
    QToolButton *button = createButton(objectName, toolTipKey);
    // One arg() call fills every "%1": "icon_close" gives icon_close.png, icon_close_hover.png and
    // icon_close_press.png.
    const QString base = QStringLiteral(":/icon/images/kivraWorkbench/") + image;
    // A pressed button is also under the pointer: the pressed rule comes last so that it wins.
    button->setStyleSheet(QStringLiteral("QToolButton{border-image:url(%1.png);background:transparent;border:none;}"
                                         "QToolButton:hover{border-image:url(%1_hover.png);}"
                                         "QToolButton:pressed{border-image:url(%1_press.png);}")
                              .arg(base));
    return button;
}

QToolButton *WebWindowDragBar::createCloseButton()
{
    closeButton_ = styledButton(QStringLiteral("KivraWorkbenchCloseButton"), QStringLiteral("close"),
                                QStringLiteral("icon_close"));
    connect(closeButton_, &QToolButton::clicked, this, &GlobalDragBar::signal_closeClicked);
    return closeButton_;
}

QToolButton *WebWindowDragBar::createMinimizeButton()
{
    minimizeButton_ = styledButton(QStringLiteral("kivraWorkbenchMinimizeButton"), QStringLiteral("minimize"),
                                   QStringLiteral("icon_min"));
    connect(minimizeButton_, &QToolButton::clicked, this, &GlobalDragBar::signal_minClicked);
    return minimizeButton_;
}

QToolButton *WebWindowDragBar::createMaximizeButton()
{
    maximizeButton_ = styledButton(QStringLiteral("kivraWorkbenchMaxButton"), QStringLiteral("maximize"),
                                   QStringLiteral("icon_max"));
    // Maximise and restore go to slots of the base bar, while close, minimise and refresh are
    // passed straight on as signals.
    connect(maximizeButton_, &QToolButton::clicked, this, &GlobalDragBar::slot_maxClicked);
    return maximizeButton_;
}

QToolButton *WebWindowDragBar::createResetButton()
{
    resetButton_ = styledButton(QStringLiteral("kivraWorkbenchResetButton"), QStringLiteral("restore"),
                                QStringLiteral("icon_reset"));
    // Hidden from the start; a hidden widget takes no room in the layout, so no gap shows beside
    // the maximise button.
    resetButton_->hide();
    connect(resetButton_, &QToolButton::clicked, this, &GlobalDragBar::slot_resetClicked);
    return resetButton_;
}

QToolButton *WebWindowDragBar::createRefreshButton()
{
    refreshButton_ = styledButton(QStringLiteral("kivraWorkbenchRefreshButton"), QStringLiteral("refresh"),
                                  QStringLiteral("icon_refresh"));
    connect(refreshButton_, &QToolButton::clicked, this, &GlobalDragBar::signal_refreshClicked);
    return refreshButton_;
}

void WebWindowDragBar::mousePressEvent(QMouseEvent *event)
{
    // Calls QWidget directly, bypassing the base bar's own press handling.
    QWidget::mousePressEvent(event);
    if (event->button() == Qt::LeftButton) {
        pressed_ = true;
        // The bar's corner minus the cursor: a bar at (100, 50) pressed at (130, 60) gives (-30,
        // -10). Adding this to a later cursor position, say (230, 160), gives the bar's new
        // corner, (200, 150).
        dragOffset_ = mapToGlobal(QPoint(0, 0)) - event->globalPos();
    }
}

void WebWindowDragBar::addButtons(QHBoxLayout *row)
{
    // The buttons have to be created before the loop, which reads the member pointers. The order
    // on screen comes from the loop's list, not from these calls.
    createCloseButton();
    createMinimizeButton();
    createMaximizeButton();
    createResetButton();
    createRefreshButton();
    row->addStretch();
    for (QToolButton *button : {refreshButton_, minimizeButton_, maximizeButton_, resetButton_, closeButton_})
        row->addWidget(button, 0, Qt::AlignRight);
    row->addSpacing(10);
}
