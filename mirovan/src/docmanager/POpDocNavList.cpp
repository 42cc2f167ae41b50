/*
 * Builds the strip of document thumbnails and turns clicks on it into calls to the document
 * manager. The rows are rebuilt in the order of the manager's docList, so a row number doubles as
 * an index into that list. initUI has to run before the list is used; refresh and scroll do
 * nothing until then. A click goes through setCurrentItem to openRow, which asks the manager for
 * the document, and then the strip hides.
 */
#include "docmanager/POpDocNavList.h"

#include "adapter/imsession/NotificationCenter.h"
#include "docmanager/DocBoard.h"
#include "docmanager/DocContainer.h"
#include "docmanager/DocItem.h"
#include "docmanager/MutiDocManager.h"
#include "docmanager/ThumbnailView.h"
#include "utils/uisettings/UISettings.h"
#include "utils/utility/Utility.h"
#include "utils/viewutility/ViewUtility.h"

#include <QDebug>
#include <QListWidget>
#include <QPushButton>
#include <QScrollBar>
#include <QStackedLayout>
#include <QToolButton>
#include <QVBoxLayout>

// The widgets wait for initUI because it calls the virtual applyStyle, and a call made from this
// constructor would not reach a subclass's override.
POpDocNavList::POpDocNavList(QWidget *parent) : QFrame(parent), parentWidget_(parent)
{
    setObjectName(QStringLiteral("docNavList"));
}

void POpDocNavList::initUI()
{
    layout_ = new QVBoxLayout(this);
    layout_->setMargin(0);
    layout_->setSpacing(0);
    layout_->setContentsMargins(0, 20, 0, 0);

    auto *newBoard = new QToolButton(this);
    newBoard->setObjectName(QStringLiteral("newWhiteBoardButton"));
    newBoard->setFocusPolicy(Qt::NoFocus);
    newBoard->setSizePolicy(QSizePolicy::Fixed, QSizePolicy::Fixed);
    newBoard->setFixedSize(166, 40);
    newBoard->setText(UISettings::instance()->getString(QStringLiteral("newWhiteboard")));
    newBoard->setStyleSheet(
        QStringLiteral("QToolButton:hover{background-color: #5280FB; border-radius:20px;}QToolButton:checked{"
                       "background-color: #5280FB; border-radius:20px;}QToolButton:press{background-color: #5280FB; "
                       "border-radius:20px;}QToolButton { background-position:center; width: %1px; height:%2px;"
                       "background-color: #5280FB; border-radius:20px;color:#ffffff;font-size:14px;}")
            .arg(166)
            .arg(40));
    layout_->addWidget(newBoard);
    layout_->addSpacing(20);
    connect(newBoard, &QToolButton::clicked, this, &POpDocNavList::slot_onNewWhiteBoardClicked);

    centerFrame_ = new QFrame(this);
    centerFrame_->setObjectName(QStringLiteral("centerFrame"));
    centerFrame_->setAttribute(Qt::WA_TranslucentBackground);
    auto *stack = new QStackedLayout(centerFrame_);
    stack->setStackingMode(QStackedLayout::StackAll);
    list_ = new QListWidget(centerFrame_);
    stack->addWidget(list_);
    // Both buttons are children of the list and belong to no layout, so they lie over the rows and
    // take no room from them.
    previousBtn_ = new QPushButton(list_);
    previousBtn_->setObjectName(QStringLiteral("previousBtn"));
    previousBtn_->setFlat(true);
    nextBtn_ = new QPushButton(list_);
    nextBtn_->setObjectName(QStringLiteral("nextBtn"));
    nextBtn_->setFlat(true);

    setupRows(list_);
    layout_->addWidget(centerFrame_);
    // Called once the list, the centre frame and the buttons exist, since an override may style
    // them.
    applyStyle();

    // itemClicked comes from the user only, so the setCurrentRow call in refresh does not open a
    // document.
    connect(list_, &QListWidget::itemClicked, this, &POpDocNavList::setCurrentItem);
    connect(previousBtn_, &QPushButton::clicked, this, [this] { scroll(-1); });
    connect(nextBtn_, &QPushButton::clicked, this, [this] { scroll(1); });
    connect(this, &POpDocNavList::sig_showORHidden, this, &POpDocNavList::sl_showORHidden);
}

void POpDocNavList::setupRows(QListWidget *list)
{
    list->setAttribute(Qt::WA_TranslucentBackground);
    list->setHorizontalScrollBarPolicy(Qt::ScrollBarAlwaysOff);
    list->setVerticalScrollBarPolicy(Qt::ScrollBarAlwaysOff);
    list->setSpacing(5);
    list->setFlow(QListView::LeftToRight);
    list->setMouseTracking(true);
    list->setFocusPolicy(Qt::NoFocus);
}

// QWidget::hide is not virtual. Declaring it virtual here lets a call through a POpDocNavList
// pointer reach the subclass's version, while a call through a plain QWidget pointer would pass it
// by.
void POpDocNavList::hide()
{
    QFrame::hide();
}

// Constructing the item with the list appends it, so the order of calls is the order of the rows.
// The list takes over the widget, which then goes when its row goes. The size hint equals the size
// a ThumbnailView gives itself.
QListWidgetItem *POpDocNavList::addItemWidget(QWidget *widget)
{
    auto *item = new QListWidgetItem(list_);
    item->setBackground(QColor(QStringLiteral("#fff")));
    item->setSizeHint(QSize(176, 136));
    list_->setItemWidget(item, widget);
    return item;
}

void POpDocNavList::refresh()
{
    if (!list_)
        return;
    adjustGeometry();
    list_->clear();
    MutiDocManager *manager = MutiDocManager::instance();
    const QList<DocContainer *> docs = manager->docList();
    DocContainer *current = manager->currentContainer();
    if (!current)
        return;
    // Has to come before the loop: each ThumbnailView reads its picture in its constructor and
    // would otherwise show the foreground document's old one.
    current->updateThumbnail();
    // Stays -1 if the foreground document is not in the list, and setCurrentRow(-1) then leaves no
    // row current. With three documents and the second in front it becomes 1 at i = 1, so only
    // that view gets the current border.
    currentRow_ = -1;
    for (int i = 0; i < docs.size(); ++i) {
        if (docs.at(i) == current)
            currentRow_ = i;
        auto *view = new ThumbnailView(docs.at(i), i, this, currentRow_ == i);
        QListWidgetItem *item = addItemWidget(view);
        if (currentRow_ == i)
            item->setSelected(true);
    }
    list_->setCurrentRow(currentRow_);
}

// Works on the scroll bar's value although the bar itself is hidden. QScrollBar clamps the value
// to its range, so steps past either end have no effect.
void POpDocNavList::scroll(int steps)
{
    if (list_)
        list_->horizontalScrollBar()->setValue(list_->horizontalScrollBar()->value() + steps);
}

// The list is read afresh from the manager, so a row that no longer exists, or -1 for no row, is
// ignored.
void POpDocNavList::openRow(int row)
{
    const QList<DocContainer *> docs = MutiDocManager::instance()->docList();
    if (row < 0 || row >= docs.size() || !docs.at(row)->item())
        return;
    DocItem *item = docs.at(row)->item();
    if (docs.at(row)->type() == DocType::H5Courseware)
        MutiDocManager::instance()->openDoc(item->docName(), item->title());
    else
        MutiDocManager::instance()->openDoc(item->docName());
}

void POpDocNavList::setCurrentItem(QListWidgetItem *item)
{
    qDebug() << "setCurrentItem" << item;
    // A null item gives -1, which opens nothing and only hides the strip.
    currentRow_ = item ? list_->row(item) : -1;
    const QList<DocContainer *> docs = MutiDocManager::instance()->docList();
    if (currentRow_ >= 0 && currentRow_ < docs.size()) {
        const int type = docs.at(currentRow_)->type();
        const DocBoard *board = MutiDocManager::instance()->contentBoard();
        // In content mode 1 an audio or video document is refused with a tip. The early return
        // keeps the strip visible, so another row can be picked at once.
        if (board && board->contentMode() == 1 && (type == DocType::Video || type == DocType::Audio)) {
            popTipDialogWithKey(QStringLiteral("videoModeCannotOpenAV"), true, nullptr);
            return;
        }
        openRow(currentRow_);
    }
    // This does not go through the virtual hide, so it does not emit signal_didHide; hideEvent
    // still reports it with signal_hide.
    setVisible(false);
}

void POpDocNavList::itemEntered(QListWidgetItem *)
{
    qDebug() << "itemEntered";
}

void POpDocNavList::slot_onNewWhiteBoardClicked()
{
    qDebug() << "POpDocNavList::slot_onNewWhiteBoardClicked()";
    emit NotificationCenter::instance()->signal_addWhiteBoard();
}

// Qt also delivers this event when a parent is hidden, so signal_hide covers more cases than a
// call to hide.
void POpDocNavList::hideEvent(QHideEvent *event)
{
    QFrame::hideEvent(event);
    emit signal_hide();
}
