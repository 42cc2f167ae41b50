/*
 * Builds and places a frameless popup with the current class's time. The constructor sets nothing
 * up, so a caller runs initUi() first, which fixes the size from the text, and then showBelow().
 * Losing activation closes the popup, which also deletes it, so it must live on the heap and its
 * pointer must not be kept past that point.
 */
#include "view/headview/RYClassInfoPopupView.h"

#include "ClientContext.h"
#include "model/ClassEntry.h"
#include "utils/uisettings/UISettings.h"

#include <QEvent>
#include <QFrame>
#include <QLabel>
#include <QVBoxLayout>

RYClassInfoPopupView::RYClassInfoPopupView(QWidget *parent)
    : QDialog(parent)
{
}

void RYClassInfoPopupView::initUi()
{
    setWindowFlags(Qt::Window | Qt::FramelessWindowHint);
    setAttribute(Qt::WA_TranslucentBackground);
    setAttribute(Qt::WA_DeleteOnClose);
    setStyleSheet(QStringLiteral("background-color: transparent;"));
    setSizePolicy(QSizePolicy::Fixed, QSizePolicy::Fixed);

    auto *frame = new QFrame(this);
    frame->setObjectName(QStringLiteral("classinfoPopupFrame"));
    frame->setVisible(true);
    frame->setStyleSheet(QStringLiteral("QFrame{background-color:#454961; border-radius:6px;}"));
    auto *layout = new QVBoxLayout();
    layout->setContentsMargins(8, 0, 8, 0);

    auto *label = new QLabel(this);
    label->setObjectName(QStringLiteral("classinfoLabel"));
    label->setAlignment(Qt::AlignLeft | Qt::AlignVCenter);
    label->setStyleSheet(QStringLiteral("QLabel{color:white;font_size:12pt;}"));
    // The class time comes from the launch data: plain text only.
    label->setTextFormat(Qt::PlainText);
    const QString caption = UISettings::instance()->getString(QStringLiteral("headerbarTime"));
    const ClassEntry *entry = ClientContext::instance()->getCurrentClass();
    // Without a current class, a row of zeros stands in for the time.
    label->setText(entry ? caption + QLatin1Char(' ') + entry->getDisplayTime()
                         : caption + QStringLiteral("0000 00 00 00:00-00:00"));
    // The label needs its final text here, since the popup's width is taken from it: a 180-pixel
    // label plus two 8-pixel margins gives 196.
    label->adjustSize();
    setFixedSize(label->width() + 16, 37);
    // The frame is in no layout of the dialog, so it is sized by hand once the dialog's size is
    // fixed.
    frame->resize(size());
    layout->addWidget(label, 0, Qt::AlignLeft);
    frame->setLayout(layout);
}

void RYClassInfoPopupView::showBelow(const QWidget *anchor)
{
    if (!anchor)
        return;
    const QPoint topLeft = anchor->mapToGlobal(QPoint(0, 0));
    move(topLeft.x(), topLeft.y() + anchor->height() + 17);
    show();
}

bool RYClassInfoPopupView::event(QEvent *event)
{
    if (event->type() == QEvent::WindowDeactivate) {
        // Deletion on close is deferred to the event loop, so the object still exists when this
        // handler returns.
        close();
        return true;
    }
    return QWidget::event(event);
}

void RYClassInfoPopupView::hideEvent(QHideEvent *event)
{
    QDialog::hideEvent(event);
}
