/*
 * Lays out one thumbnail row, fills it from its document container and keeps it current through
 * the document item's signals. The constructor creates the child widgets first, because filling
 * the row and drawing its border both work on them. Mouse moves over the children are watched
 * through an event filter to show and hide the close button. Closing goes through the manager,
 * then removes the row, and this view with it, from the list.
 */
#include "docmanager/ThumbnailView.h"

#include "ClientContext.h"
#include "docmanager/DocContainer.h"
#include "docmanager/DocItem.h"
#include "docmanager/MutiDocManager.h"
#include "docmanager/POpDocNavList.h"
#include "docmanager/media/AVDocItem.h"
#include "utils/utility/Utility.h"

#include <QCursor>
#include <QEvent>
#include <QFrame>
#include <QLabel>
#include <QListWidget>
#include <QMouseEvent>
#include <QPushButton>

// The list pointer is read once from navList, so its initUI must have run. The index is fixed as
// well: a view does not renumber itself when rows before it go, only a rebuild of the list does
// that.
ThumbnailView::ThumbnailView(DocContainer *container, int index, POpDocNavList *navList, bool isCurrent)
    : QWidget(navList), container_(container), list_(navList->rows()), index_(index)
{
    setupUi();
    setAttribute(Qt::WA_DeleteOnClose);
    setStyleSheet(QStringLiteral("QWidget{background:transparent;}QPushButton{border:none;background:transparent;"
                                 "background-position:center;background-repeat:no-repeat;}"
                                 "#close{image:url(:/icon/images/doc_item_close.png);}"));
    setSizePolicy(QSizePolicy::Fixed, QSizePolicy::Fixed);
    connect(close_, &QPushButton::clicked, this, &ThumbnailView::onCloseBtnClick);
    fill();
    showBorder(isCurrent);
}

void ThumbnailView::setupUi()
{
    if (objectName().isEmpty())
        setObjectName(QStringLiteral("ThumbnailView"));
    resize(176, 136);
    child_ = new QFrame(this);
    child_->setObjectName(QStringLiteral("ThumbnailViewChild"));
    // The parts fit inside this frame's 3 pixel border: 3 + 160 + 3 = 166 across, and 3 + 90 + 40
    // + 3 = 136 down. The type badge ends at 73 + 20 = 93, the lower edge of the picture.
    child_->setGeometry(0, 0, 166, 136);
    child_->setFrameShape(QFrame::Box);
    child_->setFrameShadow(QFrame::Plain);
    child_->setLineWidth(0);
    QPalette clear = child_->palette();
    clear.setColor(QPalette::Window, Qt::transparent);
    child_->setPalette(clear);
    img_ = new QLabel(this);
    img_->setObjectName(QStringLiteral("img"));
    img_->setGeometry(3, 3, 160, 90);
    img_->setMargin(0);
    fileName_ = new QLabel(this);
    fileName_->setObjectName(QStringLiteral("fileName"));
    fileName_->setGeometry(3, 93, 160, 40);
    QFont font = fileName_->font();
    font.setPointSize(12);
    fileName_->setFont(font);
    fileName_->setStyleSheet(QStringLiteral("background-color: rgb(255, 255, 255);\ncolor: #52606E;"));
    fileName_->setMargin(10);
    fileName_->setText(QStringLiteral("TextLabel"));
    line_ = new QLabel(this);
    line_->setObjectName(QStringLiteral("line"));
    line_->setGeometry(3, 93, 160, 1);
    line_->setStyleSheet(QStringLiteral("background-color:#ebebeb;"));
    type_ = new QPushButton(this);
    type_->setObjectName(QStringLiteral("type"));
    type_->setGeometry(3, 73, 35, 20);
    type_->setFlat(true);
    type_->setIconSize(QSize(35, 20));
    type_->setStyleSheet(QStringLiteral("background: transparent;"));
    close_ = new QPushButton(this);
    close_->setObjectName(QStringLiteral("close"));
    close_->setGeometry(140, 6, 20, 20);
    close_->setFlat(true);
    close_->setStyleSheet(
        QStringLiteral("QPushButton{background-color:transparent;image:url(:/icon/images/doc_item_close.png);}"));
}

// Only decks and H5 pages look at the sync type, and one not named here falls back to the ppt
// icon. The language matters only for the kinds with a %1 in the path: an English video row gets
// doc_item_video_en.png. An empty result means the kind has no icon, and fill then sets none.
QString ThumbnailView::kindIcon(int docType, int syncType, bool english)
{
    const QString en = english ? QStringLiteral("_en") : QString();
    switch (docType) {
    case DocType::PowerPoint:
    case DocType::H5Courseware:
        if (syncType == DocType::PdfPage)
            return QStringLiteral(":/icon/images/doc_item_pdf.png");
        if (syncType == DocType::WordPage)
            return QStringLiteral(":/icon/images/doc_item_word.png");
        if (syncType == DocType::ICourse || syncType == DocType::ImageHostPage)
            return QStringLiteral(":/icon/images/doc_item_icourse.png");
        return QStringLiteral(":/icon/images/doc_item_ppt.png");
    case DocType::Image:
        return QStringLiteral(":/icon/images/doc_item_img.png");
    case DocType::Whiteboard:
        return QStringLiteral(":/icon/images/doc_item_board%1.png").arg(en);
    case DocType::Video:
        return QStringLiteral(":/icon/images/doc_item_video%1.png").arg(en);
    case DocType::Audio:
        return QStringLiteral(":/icon/images/doc_item_audio%1.png").arg(en);
    case DocType::Placeholder:
        return QStringLiteral(":/icon/images/doc_item_rtmp%1.png").arg(en);
    default:
        return QString();
    }
}

void ThumbnailView::fill()
{
    DocItem *item = container_->item();
    bool playing = false;
    if (item) {
        connect(item, &DocItem::signal_fileNameChanged, this, &ThumbnailView::onDocFileNameChanged);
        // The cast yields null for items that are not audio or video, so those count as not
        // playing.
        if (auto *media = qobject_cast<AVDocItem *>(item)) {
            connect(media, &AVDocItem::signal_playStateChanged, this, &ThumbnailView::onAVPlayStateChanged);
            playing = media->isPlaying();
        }
    }
    showPicture(!playing);
    // Mouse events go to the child under the cursor, not to the row, so the filter is needed to
    // see them here. Tracking makes moves arrive without a pressed button.
    for (QWidget *child : {static_cast<QWidget *>(img_), static_cast<QWidget *>(close_),
                           static_cast<QWidget *>(fileName_), static_cast<QWidget *>(type_)}) {
        child->setMouseTracking(true);
        child->installEventFilter(this);
    }
    setMouseTracking(false);
    close_->hide();

    const int docType = item ? item->docType() : container_->type();
    const int syncType = item && item->adapter() ? item->adapter()->getSyncDocType() : 0;
    // Without a client context the plain icons are used.
    ClientContext *context = ClientContext::instance();
    const bool english = context && context->getLanguage() == QLatin1String("en");
    const QString icon = kindIcon(docType, syncType, english);
    if (!icon.isEmpty())
        type_->setIcon(QIcon(icon));
    // Rows are counted from 1 for the user: index 0 with the name "Lesson" shows "1.Lesson".
    if (item)
        showName(QStringLiteral("%1.%2").arg(index_ + 1).arg(item->displayName()));
}

// The label is 160 wide and 40 are held back, so text longer than 120 pixels ends in an ellipsis.
// The label's margin of 10 on each side comes out of those 40.
void ThumbnailView::showName(const QString &text)
{
    fileName_->setText(fileName_->fontMetrics().elidedText(text, Qt::ElideRight, fileName_->width() - 40));
}

// The aspect ratio is ignored on purpose of filling the label: a picture of another shape is
// stretched to 160 by 90.
void ThumbnailView::showPicture(bool first)
{
    img_->setPixmap(container_->thumbnail(first).scaled(img_->size(), Qt::IgnoreAspectRatio, Qt::SmoothTransformation));
}

// Both states draw a border of the same width, so the row's content does not shift when the mark
// moves to another row.
void ThumbnailView::showBorder(bool on)
{
    child_->setStyleSheet(on ? QStringLiteral("QFrame#ThumbnailViewChild{border: 3px solid #5fa2ee;border-radius:4px;}")
                             : QStringLiteral("QFrame#ThumbnailViewChild{border: 3px solid #ffffff;border-radius:4px;}"));
}

void ThumbnailView::onDocFileNameChanged(QString title)
{
    showName(title);
}

// State 1 selects the playing picture; any other state brings back the one fill uses for a player
// at rest.
void ThumbnailView::onAVPlayStateChanged(int playState, int)
{
    showPicture(playState != 1);
}

void ThumbnailView::onCloseBtnClick()
{
    // itemAt takes the viewport's coordinates, which the list's frame offsets from the list's own.
    QListWidgetItem *under = list_->itemAt(list_->viewport()->mapFromGlobal(QCursor::pos()));
    // The row comes from the cursor position and not from index_, which may no longer match after
    // earlier rows were removed. If no row lies under the cursor, nothing is closed.
    const int row = under ? list_->row(under) : -1;
    if (row < 0)
        return;
    MutiDocManager *manager = MutiDocManager::instance();
    DocItem *item = container_->item();
    if (item)
        manager->closeDoc(item->docName());
    // takeItem hands the item over to this method, which must delete it. The row count has already
    // dropped when sl_showORHidden compares it with the space available.
    QListWidgetItem *taken = list_->takeItem(row);
    if (POpDocNavList *navList = manager->docNavList())
        navList->sl_showORHidden();
    // Read after the removal, so it is numbered among the rows that are left: with row 2 current,
    // closing row 1 gives 1, still the same document. It is kept in a local because no member may
    // be used once the row is deleted; openRow is static and can still be called. It ignores the
    // -1 of an empty list.
    const int current = list_->currentRow();
    delete taken; // this view goes with its row
    POpDocNavList::openRow(current);
}

bool ThumbnailView::eventFilter(QObject *watched, QEvent *event)
{
    if (event->type() == QEvent::MouseMove) {
        // The first row never shows its close button.
        if (index_ != 0)
            close_->show();
    } else if (event->type() == QEvent::Leave) {
        // The close button and the type badge lie over the picture, so moving onto them sends the
        // picture a Leave while the cursor is still inside its rectangle. Hiding the button then
        // would take it away just as the user reaches for it.
        if (!img_->rect().contains(img_->mapFromGlobal(QCursor::pos()), true))
            close_->hide();
    }
    // The base class returns false, so the children still receive the events watched here.
    return QWidget::eventFilter(watched, event);
}

void ThumbnailView::mouseMoveEvent(QMouseEvent *event)
{
    if (index_ != 0)
        close_->show();
    QWidget::mouseMoveEvent(event);
}

// Covers the cursor leaving the row as a whole, whichever child it was over last.
void ThumbnailView::leaveEvent(QEvent *event)
{
    close_->hide();
    QWidget::leaveEvent(event);
}
