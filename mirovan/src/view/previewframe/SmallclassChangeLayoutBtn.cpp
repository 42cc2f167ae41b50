/*
 * Provides a frameless tool window whose single button shows a two-line layout label and reports
 * clicks as a signal. The constructor loads both labels, and initButton() creates the button, so
 * it must run before setLayoutText() has an effect. A click does not change the label; whoever
 * handles the signal does that through setLayoutText().
 */
#include "view/previewframe/SmallclassChangeLayoutBtn.h"

#include "utils/uisettings/UISettings.h"

#include <QPainter>
#include <QPushButton>

SmallclassChangeLayoutBtn::SmallclassChangeLayoutBtn(QWidget *parent)
    : QWidget(parent, Qt::Tool | Qt::FramelessWindowHint)
{
    setAttribute(Qt::WA_TranslucentBackground);
    UISettings *ui = UISettings::instance();
    sixSeatText_ = ui->getString(QStringLiteral("smallclassLayout6_1")) + QLatin1Char('\n')
                   + ui->getString(QStringLiteral("smallclassLayout6_2"));
    sixteenSeatText_ = ui->getString(QStringLiteral("smallclassLayout16_1")) + QLatin1Char('\n')
                       + ui->getString(QStringLiteral("smallclassLayout16_2"));
}

void SmallclassChangeLayoutBtn::initButton(int width, int height, bool underline)
{
    button_ = new QPushButton(this);
    button_->setFlat(true);
    // Needs button_ to be set already; starts with the six seat label.
    setLayoutText(true);
    // The underline flag becomes the border width, so false gives a border of 0 pixels.
    button_->setStyleSheet(QStringLiteral("QPushButton{background-color:transparent;color:#ffffff;font: 12px\"Microsoft YaHei UI\""
                                          ";border-bottom:%1px solid #0fffffff;}")
                               .arg(underline ? 1 : 0));
    button_->setCursor(Qt::PointingHandCursor);
    connect(button_, &QPushButton::clicked, this, &SmallclassChangeLayoutBtn::onPageBtnClick);
    setFixedSize(width, height);
    button_->setFixedSize(width, height);
}

void SmallclassChangeLayoutBtn::setLayoutText(bool sixSeats)
{
    if (button_)
        button_->setText(sixSeats ? sixSeatText_ : sixteenSeatText_);
}

void SmallclassChangeLayoutBtn::paintEvent(QPaintEvent *)
{
    QPainter painter(this);
    painter.setPen(Qt::NoPen);
    // The brush has zero alpha, so the rectangle leaves no visible mark on the translucent window.
    painter.setBrush(QColor(0, 0, 0, 0));
    painter.drawRect(rect());
}
