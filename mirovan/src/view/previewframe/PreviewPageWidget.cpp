/*
 * Builds the arrow button of a translucent tool window and dresses it through style sheets.
 * Initialising picks the left or right picture and hands a sheet to makeButton, which passes
 * clicks on as signal_pageClick; a later setImage swaps the sheet. The base class sizes window and
 * button to the picture, while the 32-seat variant keeps a fixed width and lets a layout stretch
 * its button.
 */
#include "view/previewframe/PreviewPageWidget.h"

#include <QPainter>
#include <QPushButton>
#include <QVBoxLayout>

namespace {
QString borderImageStyle(const QString &path)
{
    // arg() replaces every %1 at once, so the normal, hover and pressed states share one picture.
    return QStringLiteral("QPushButton{border-image:url(%1);border-style:flat;} QPushButton:hover{border-image:url(%1);} "
                          "QPushButton:pressed{border-image:url(%1);}")
        .arg(path);
}

void paintTransparent(QWidget *widget)
{
    QPainter painter(widget);
    painter.setPen(Qt::NoPen);
    painter.setBrush(QColor(0, 0, 0, 0));
    painter.drawRect(widget->rect());
}
} // namespace

PreviewPageWidget::PreviewPageWidget(QWidget *parent)
    : QWidget(parent, Qt::Tool | Qt::FramelessWindowHint)
{
    setAttribute(Qt::WA_TranslucentBackground);
}

void PreviewPageWidget::makeButton(const QString &style)
{
    button_ = new QPushButton(this);
    button_->setStyleSheet(style);
    button_->setCursor(Qt::PointingHandCursor);
    connect(button_, &QPushButton::clicked, this, &PreviewPageWidget::onPageBtnClick);
}

void PreviewPageWidget::initButton(bool left)
{
    const QString path = left ? QStringLiteral(":/icon/images/preview/preview_page_left")
                              : QStringLiteral(":/icon/images/preview/preview_page_right");
    pixmap_.load(path);
    makeButton(borderImageStyle(path));
    setFixedSize(pixmap_.size());
    button_->setFixedSize(pixmap_.size());
}

bool PreviewPageWidget::setImage(const QString &path)
{
    // Loading into a local first is what keeps pixmap_ intact when the load fails.
    QPixmap picture;
    if (!picture.load(path))
        return false;
    pixmap_ = picture;
    if (button_) {
        button_->setStyleSheet(borderImageStyle(path));
        setFixedSize(pixmap_.size());
        button_->setFixedSize(pixmap_.size());
    }
    return true;
}

void PreviewPageWidget::paintEvent(QPaintEvent *)
{
    paintTransparent(this);
}

PreviewPageWidget32::PreviewPageWidget32(QWidget *parent)
    : PreviewPageWidget(parent)
{
    setFixedWidth(17);
}

void PreviewPageWidget32::initButton(bool left)
{
    const QString side = left ? QStringLiteral("left") : QStringLiteral("right");
    const QString normal = QStringLiteral(":/icon/images/preview/teacherbar/page_%1").arg(side);
    // A sheet without a selector applies to child widgets too, so the button also gets the rounded
    // corners: the left bar on its left side, the right bar on its right.
    setStyleSheet(left ? QStringLiteral("border-top-left-radius: 6px; border-bottom-left-radius: 6px;")
                       : QStringLiteral("border-top-right-radius: 6px; border-bottom-right-radius: 6px;"));
    const QString gap(31, QLatin1Char(' '));
    makeButton(QStringLiteral("QPushButton{image:url(%1);border-style:flat;background-color:rgba(66, 70, 92, 204);}") .arg(normal)
               + gap + QStringLiteral("QPushButton:hover{image:url(%1_hover);background-color:rgba(66, 70, 92, 204);}").arg(normal)
               + gap + QStringLiteral("QPushButton:pressed{image:url(%1_press);background-color:rgba(66, 70, 92,125);}").arg(normal));
    // Minimum lets the button grow past its size hint, so the layout without margins can stretch
    // it over the full height of the bar.
    button_->setSizePolicy(QSizePolicy::Minimum, QSizePolicy::Minimum);
    auto *layout = new QVBoxLayout(this);
    layout->setContentsMargins(0, 0, 0, 0);
    layout->setSpacing(0);
    layout->addWidget(button_);
}

bool PreviewPageWidget32::setImage(const QString &path)
{
    // Just the sheet changes here, with one picture for all three states; the size stays with the
    // layout, and without a button nothing happens.
    if (button_) {
        const QString gap(35, QLatin1Char(' '));
        button_->setStyleSheet(
            QStringLiteral("QPushButton{image:url(%1);border-style:flat;background-color:rgba(0,0,0,6);}").arg(path) + gap
            + QStringLiteral("QPushButton:hover{image:url(%1);background-color:rgba(0,0,0,6);}").arg(path) + gap
            + QStringLiteral("QPushButton:pressed{image:url(%1);background-color:rgba(0,0,0,6);}").arg(path));
    }
    return true;
}
