/*
 * Shows a courseware's page pictures as a horizontal list and keeps the highlighted one in step
 * with the page bar. Setting an adapter, or its report that it has opened, rebuilds the rows from
 * the adapter's pages JSON. A click leads from row to page to adapter, and a page flip leads from
 * page back to row. List rows and itemViews_ run in parallel, so a row number indexes both and
 * they must be filled and cleared together. initUI has to run first, since loading does nothing
 * without the list.
 */
#include "view/pagecontrol/CourseWarePreviewFrame.h"

#include "adapter/docadapter/SlideAdapter.h"
#include "docmanager/CourseWareItemView.h"
#include "docmanager/DocContainer.h"
#include "docmanager/MutiDocManager.h"
#include "docmanager/POpDocNavList.h"
#include "utils/utility/Utility.h"
#include "view/pagecontrol/RyPageControlBar.h"

#include <QDebug>
#include <QHBoxLayout>
#include <QImage>
#include <QJsonArray>
#include <QJsonDocument>
#include <QJsonObject>
#include <QListWidget>
#include <QPushButton>
#include <QVBoxLayout>

CourseWarePreviewFrame::CourseWarePreviewFrame(QWidget *parent) : QFrame(parent)
{
    // Qt::Window makes the strip a top-level window even when it has a parent, which still owns
    // it.
    setWindowFlags(Qt::Window | Qt::FramelessWindowHint);
    setAttribute(Qt::WA_TranslucentBackground);
    setObjectName(QStringLiteral("CourseWarePreviewFrame"));
}

void CourseWarePreviewFrame::initUI()
{
    setSizePolicy(QSizePolicy::Fixed, QSizePolicy::Fixed);
    setFixedHeight(160);
    setStyleSheet(readTextFile(QStringLiteral(":/qss/scripts/coursewarepreviewframe.qss")));
    setFrameShadow(QFrame::Plain);
    auto *layout = new QVBoxLayout(this);
    layout->setMargin(0);
    layout->setSpacing(0);
    contentFrame_ = new QFrame(this);
    contentFrame_->setSizePolicy(QSizePolicy::Expanding, QSizePolicy::Expanding);
    contentFrame_->setStyleSheet(QStringLiteral("background-color: rgba(255, 255, 255, 200);"));
    layout->addWidget(contentFrame_);
    auto *row = new QHBoxLayout(contentFrame_);
    row->setContentsMargins(0, 20, 0, 20);
    row->setSpacing(0);
    list_ = new QListWidget(contentFrame_);
    POpDocNavList::setupRows(list_);
    list_->setHorizontalScrollMode(QAbstractItemView::ScrollPerItem);
    row->addWidget(list_);
    connect(list_, &QListWidget::itemClicked, this, &CourseWarePreviewFrame::setCurrentItem);
    leftButton_ = createScrollButton(QStringLiteral("icon_ppt_preview_scroll_left.png"),
                                     QStringLiteral("icon_ppt_preview_scroll_left_hover.png"));
    rightButton_ = createScrollButton(QStringLiteral("icon_ppt_preview_scroll_right.png"),
                                      QStringLiteral("icon_ppt_preview_scroll_right_hover.png"));
    connect(leftButton_, &QPushButton::clicked, this, &CourseWarePreviewFrame::onScrollLeft);
    connect(rightButton_, &QPushButton::clicked, this, &CourseWarePreviewFrame::onScrollRight);
}

QPushButton *CourseWarePreviewFrame::createScrollButton(const QString &normal, const QString &hover)
{
    // The button joins no layout: it lies over an end of the list, and resizeEvent places it.
    auto *button = new QPushButton(contentFrame_);
    button->setFixedSize(30, 60);
    button->setStyleSheet(QStringLiteral("QPushButton { image: url(':/icon/images/%1'); border: none; "
                                         "background-color: transparent;} QPushButton:hover {image: "
                                         "url(':/icon/images/%2');} ")
                              .arg(normal, hover));
    return button;
}

void CourseWarePreviewFrame::clearRows()
{
    if (list_)
        list_->clear();
    itemViews_.clear();
}

void CourseWarePreviewFrame::setSlideAdapter(SlideAdapter *adapter)
{
    // No courseware is never the one held: the rows of a courseware that is gone are cleared, not shown again.
    if (adapter && adapter == adapter_) {
        // The rows and connections are still those of this adapter, so nothing is rebuilt, and a
        // strip without pictures is not shown empty.
        if (hasPreviews())
            show();
        return;
    }
    if (adapter_)
        disconnect(adapter_, &SlideAdapter::signal_slideOpened, this, &CourseWarePreviewFrame::onIcourseReady);
    if (pageControlBar_)
        disconnect(pageControlBar_, &PagesControlBar::signal_slidePageFlipped, this,
                   &CourseWarePreviewFrame::pptadapterPageIndexChanged);
    clearRows();
    // The board has no page bar of its own: each container carries the bar shown for its document.
    pageControlBar_.clear();
    // If several containers share the adapter, the last one in the list supplies the bar.
    for (DocContainer *container : MutiDocManager::instance()->docList()) {
        if (adapter && container->adapter() == adapter)
            pageControlBar_ = qobject_cast<PagesControlBar *>(container->pageControlBar());
    }
    if (pageControlBar_)
        connect(pageControlBar_, &PagesControlBar::signal_slidePageFlipped, this,
                &CourseWarePreviewFrame::pptadapterPageIndexChanged);
    adapter_ = adapter;
    if (adapter_)
        connect(adapter_, &SlideAdapter::signal_slideOpened, this, &CourseWarePreviewFrame::onIcourseReady);
    // Needs adapter_ and the page bar set above. It runs now as well as on signal_slideOpened,
    // because the courseware may already be open.
    loadPreviews();
}

void CourseWarePreviewFrame::reset()
{
    if (pageControlBar_)
        disconnect(pageControlBar_, &PagesControlBar::signal_slidePageFlipped, this,
                   &CourseWarePreviewFrame::pptadapterPageIndexChanged);
    clearRows();
    // -1 stands for no page, which keeps showEvent from scrolling.
    currentPage_ = -1;
}

QPixmap CourseWarePreviewFrame::pictureOf(const QString &thum)
{
    // The bytes follow the first ",": a fixed length of the JPEG prefix breaks PNG addresses.
    const int comma = thum.indexOf(QLatin1Char(','));
    const QByteArray bytes = QByteArray::fromBase64(thum.mid(comma + 1).toLatin1());
    QPixmap picture;
    picture.loadFromData(bytes);
    return picture;
}

void CourseWarePreviewFrame::loadPreviews()
{
    if (!adapter_ || !list_)
        return;
    // A courseware can report its opening more than once, and without this its rows would be added
    // again.
    clearRows();
    const QJsonDocument pages = QJsonDocument::fromJson(adapter_->getPagesInfo().toUtf8());
    // Text that is not a JSON array gives an empty array here, so the strip ends up hidden.
    const QJsonArray entries = pages.array();
    for (int i = 0; i < entries.size(); ++i) {
        const QJsonObject entry = entries.at(i).toObject();
        if (!entry.contains(QStringLiteral("thum")))
            continue;
        const QPixmap picture = pictureOf(entry.value(QStringLiteral("thum")).toString());
        // A picture that does not decode has no proportions to size a row by: it gets none.
        if (picture.isNull() || picture.height() <= 0) {
            qWarning() << "CourseWarePreviewFrame::loadPreviews: page" << i + 1 << "has no picture";
            continue;
        }
        // The page number comes from the position in the JSON, not from the row: if the second of
        // three entries has no picture, rows 0 and 1 stand for pages 1 and 3.
        auto *view = new CourseWareItemView(i + 1, picture, this);
        itemViews_.append(view);
        auto *item = new QListWidgetItem(list_);
        // Each row has its own width, but the member keeps only the last one, which the capacity
        // and scroll sums then use for all rows.
        itemWidth_ = CourseWareItemView::rowWidth(picture.size());
        item->setSizeHint(QSize(itemWidth_, 90));
        list_->setItemWidget(item, view);
    }
    // The bar may have reached its page before these rows existed, so the highlight is fetched
    // here instead of waiting for the next flip.
    if (!itemViews_.isEmpty() && pageControlBar_)
        pptadapterPageIndexChanged(QString(), pageControlBar_->currentPage(), 0);
    if (itemViews_.isEmpty()) {
        hide();
        return;
    }
    show();
    updateScrollButtonState();
    emit signal_loaded();
}

void CourseWarePreviewFrame::onIcourseReady(bool opened)
{
    if (opened)
        loadPreviews();
    else
        hide();
}

// A row outside the list, such as -1, clears every highlight.
void CourseWarePreviewFrame::highlight(int row)
{
    for (int i = 0; i < itemViews_.size(); ++i) {
        if (itemViews_.at(i))
            itemViews_.at(i)->setHighlighted(i == row);
    }
}

void CourseWarePreviewFrame::setCurrentItem(QListWidgetItem *item)
{
    if (!item)
        return;
    const int row = list_->row(item);
    // Pages without a picture have no row, so a row's page is its picture's, not its position + 1.
    if (row < 0 || row >= itemViews_.size() || !itemViews_.at(row))
        return;
    currentPage_ = itemViews_.at(row)->page();
    if (adapter_)
        adapter_->toPage(currentPage_, 0);
    // The highlight moves at once; a later flip report for the same page merely repeats it.
    highlight(row);
}

void CourseWarePreviewFrame::pptadapterPageIndexChanged(QString, int pageIndex, int)
{
    const int row = rowOfPage(pageIndex);
    // A page without a picture leaves the highlight and currentPage_ on the last page that had
    // one.
    if (row < 0)
        return;
    currentPage_ = pageIndex;
    highlight(row);
}

int CourseWarePreviewFrame::rowOfPage(int page) const
{
    for (int row = 0; row < itemViews_.size(); ++row) {
        if (itemViews_.at(row) && itemViews_.at(row)->page() == page)
            return row;
    }
    return -1;
}

int CourseWarePreviewFrame::rowAt(int x) const
{
    // Probes at half the strip's height, which is 80 for the fixed 160, and gives -1 where no row
    // lies at x.
    QListWidgetItem *item = list_->itemAt(QPoint(x, height() / 2));
    return item ? list_->row(item) : -1;
}

int CourseWarePreviewFrame::capacity() const
{
    // Whole rows that fit, counting 10 pixels of spacing each: a list 650 wide with rows of 120
    // holds 650 / 130 = 5.
    return list_->width() / (itemWidth_ + 10);
}

void CourseWarePreviewFrame::updateScrollButtonState()
{
    const int first = rowAt(0);
    // The list's last pixel: at x = width a row that starts just past the edge would count as shown.
    const int last = rowAt(list_->width() - 1);
    qDebug() << "CourseWarePreviewFrame::updateScrollButtonState: lastVisibleIndex=" << last;
    leftButton_->setVisible(first > 0);
    const int visible = last - first + 1;
    const int count = list_->count();
    // With room for 5, rows 0 to 5 in sight make 6, so the last is cut off and the button shows.
    // With only 3 rows the right edge is empty, last is -1, no condition holds and it hides.
    rightButton_->setVisible(capacity() < visible || (last >= 0 && last + 1 < count) || capacity() < count);
}

void CourseWarePreviewFrame::onScrollLeft()
{
    const int first = rowAt(0);
    if (first < 0)
        return;
    if (first > 0)
        list_->scrollToItem(list_->item(first - 1));
    updateScrollButtonState();
}

void CourseWarePreviewFrame::onScrollRight()
{
    const int first = rowAt(0);
    // The list's last pixel, as for the button states.
    const int last = rowAt(list_->width() - 1);
    if (first >= 0 && last >= 0) {
        // More rows in sight than fit means the last is cut off, so that one is brought in fully
        // before moving on. With room for 5, rows 0 to 5 lead to row 5, and so do rows 0 to 4, as
        // the next one.
        if (capacity() < last - first + 1)
            list_->scrollToItem(list_->item(last));
        else if (last + 1 < list_->count())
            list_->scrollToItem(list_->item(last + 1));
    }
    updateScrollButtonState();
}

void CourseWarePreviewFrame::resizeEvent(QResizeEvent *event)
{
    QFrame::resizeEvent(event);
    // A resize can arrive before initUI has made the buttons.
    if (!leftButton_)
        return;
    leftButton_->setGeometry(0, (height() - 60) / 2, 30, 60);
    rightButton_->setGeometry(width() - 30, (height() - 60) / 2, 30, 60);
}

void CourseWarePreviewFrame::showEvent(QShowEvent *event)
{
    QFrame::showEvent(event);
    if (currentPage_ < 1 || !list_)
        return;
    const int current = rowOfPage(currentPage_);
    if (current < 0)
        return;
    const int first = rowAt(0);
    // Scrolls only if the current row is not fully in view. With rows of 120 and first at 0, row 4
    // ends at 5 * 130 - 5 = 645, so it fits a list 650 wide but not one 640 wide.
    if (current < first || (current + 1 - first) * (itemWidth_ + 10) - 5 > list_->width())
        list_->scrollToItem(list_->item(current));
}
