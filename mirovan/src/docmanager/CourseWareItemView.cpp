/*
 * Builds one fixed-size cell of the preview strip, a framed picture above its page number, and
 * marks the current page by changing the frame's colour alone.
 */
#include "docmanager/CourseWareItemView.h"

#include <QLabel>
#include <QVBoxLayout>

CourseWareItemView::CourseWareItemView(int page, const QPixmap &picture, QWidget *strip)
    : QWidget(strip), page_(page), picture_(picture)
{
    setAttribute(Qt::WA_DeleteOnClose);
    initUI();
}

int CourseWareItemView::rowWidth(const QSize &picture)
{
    // The double 90.0 keeps the division from truncating early: 1000 x 750 gives 120.
    return picture.height() > 0 ? int(picture.width() * 90.0 / picture.height()) : 0;
}

void CourseWareItemView::initUI()
{
    const int w = rowWidth(picture_.size());
    setAttribute(Qt::WA_TranslucentBackground);
    setSizePolicy(QSizePolicy::Fixed, QSizePolicy::Fixed);
    // The height of 120 is 90 for the picture, 5 for the gap and 25 left for the number.
    setFixedSize(w, 120);
    auto *layout = new QVBoxLayout(this);
    layout->setMargin(0);
    layout->setSpacing(0);
    auto *thum = new QLabel(this);
    thum->setObjectName(QStringLiteral("thumLabel"));
    thum->setFixedSize(w, 90);
    // The frame takes 3 pixels on each side, so a 160 x 90 label holds a 154 x 84 picture; at a
    // width of 6 or less nothing would be left.
    if (w > 6)
        thum->setPixmap(picture_.scaled(w - 6, 84, Qt::IgnoreAspectRatio, Qt::SmoothTransformation));
    thum->setMouseTracking(true);
    layout->addWidget(thum, 0, Qt::AlignHCenter);
    layout->addSpacing(5);
    auto *number = new QLabel(QStringLiteral("%1").arg(page_), this);
    number->setObjectName(QStringLiteral("pageLabel"));
    number->setStyleSheet(QStringLiteral("background-color: transparent; color:#3a4551; font-size:12px;"));
    layout->addWidget(number, 0, Qt::AlignHCenter);
    setMouseTracking(true);
}

void CourseWareItemView::setHighlighted(bool on)
{
    // Both states have a border of the same width, so the picture does not shift when the
    // highlight moves.
    setStyleSheet(on ? QStringLiteral("#thumLabel {border: 3px solid rgb(29,209,177);border-radius:4px;}")
                     : QStringLiteral("#thumLabel {border: 3px solid rgb(255,255,255);border-radius:4px;}"));
}
