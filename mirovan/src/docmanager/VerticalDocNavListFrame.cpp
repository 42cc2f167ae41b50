/*
 * Turns the strip into a vertical column with its own style sheet, and shows the two scroll
 * buttons only when the rows need them. It relies on the widgets that the base's initUI creates.
 */
#include "docmanager/VerticalDocNavListFrame.h"

#include "utils/utility/Utility.h"

#include <QDebug>
#include <QListWidget>
#include <QPushButton>
#include <QVBoxLayout>

VerticalDocNavListFrame::VerticalDocNavListFrame(QWidget *parent) : POpDocNavList(parent) {}

void VerticalDocNavListFrame::initUI()
{
    // Runs first because it creates the layout and the list, and sets margins and a flow that the
    // next lines replace.
    POpDocNavList::initUI();
    layout_->setContentsMargins(15, 15, 4, 15);
    list_->setFlow(QListView::TopToBottom);
}

void VerticalDocNavListFrame::hide()
{
    qDebug() << "VerticalDocNavListFrame::hide:" << isVisible();
    // Hiding a list that is already hidden sends no second signal_didHide.
    if (!isVisible())
        return;
    QFrame::hide();
    emit signal_didHide();
}

void VerticalDocNavListFrame::applyStyle()
{
    setWindowFlags(Qt::FramelessWindowHint | Qt::NoDropShadowWindowHint);
    setSizePolicy(QSizePolicy::Expanding, QSizePolicy::Expanding);
    setStyleSheet(readTextFile(QStringLiteral(":/qss/scripts/ry_docnavlist.qss")));
    list_->setVerticalScrollBarPolicy(Qt::ScrollBarAsNeeded);
}

void VerticalDocNavListFrame::sl_showORHidden()
{
    QListWidgetItem *first = list_->item(0);
    QWidget *row = first ? list_->itemWidget(first) : nullptr;
    // Whole rows that fit, judged by the first row's height: a frame 700 high with rows of 136
    // gives 5. The comparison below is strict, so 4 rows hide the buttons and 5 show them.
    const int fitting = row && row->height() > 0 ? centerFrame_->height() / row->height() : 0;
    const bool fits = list_->count() < fitting;
    previousBtn_->setVisible(!fits);
    nextBtn_->setVisible(!fits);
}
