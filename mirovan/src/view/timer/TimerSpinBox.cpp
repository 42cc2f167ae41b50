/*
 * Keeps the digit as the text of its label, with no separate number beside it. The arrow slots
 * work out the next value and pass it to setValue(), which checks the range. initUi() has to run
 * once before the rest: until then value() is 0 and setting a value, a colour or the arrows has no
 * effect.
 */
#include "view/timer/TimerSpinBox.h"

#include <QLabel>
#include <QToolButton>
#include <QVBoxLayout>

namespace {

const char kDigitStyle[] = "QLabel{border-image:url(:/bkg/images/timer_background_2x.png);"
                           "font-family:\"FZLTZHJW--GB1-0\";font-size:36px;color:rgba(%1,%2,%3,%4);}";
const char kArrowStyle[] = "QToolButton{background:transparent;border:none;color:rgb(111,171,240);}";

} // namespace

TimerSpinBox::TimerSpinBox(QWidget *parent) : QWidget(parent) { }

// A refused pair leaves the former range in place. The digit on show is not checked against a new
// range.
void TimerSpinBox::setRange(int minimum, int maximum)
{
    if (minimum < 0 || minimum > maximum || maximum > 9)
        return;
    minimum_ = minimum;
    maximum_ = maximum;
}

void TimerSpinBox::setValue(int value)
{
    if (!label_ || value < minimum_ || value > maximum_)
        return;
    label_->setText(QString::number(value));
}

int TimerSpinBox::value() const
{
    return label_ ? label_->text().toInt() : 0;
}

void TimerSpinBox::setArrowsVisible(bool visible)
{
    if (up_)
        up_->setVisible(visible);
    if (down_)
        down_->setVisible(visible);
}

// Asks for isHidden() rather than isVisible(), so the answer is right even while the dialog itself
// is not on screen. One arrow stands for both, as they are switched together.
bool TimerSpinBox::arrowsVisible() const
{
    return up_ && !up_->isHidden();
}

void TimerSpinBox::setDigitColor(int r, int g, int b, int a)
{
    if (!label_)
        return;
    label_->setStyleSheet(QString::fromLatin1(kDigitStyle).arg(r).arg(g).arg(b).arg(a));
    label_->update();
}

QString TimerSpinBox::digitStyle() const
{
    return label_ ? label_->styleSheet() : QString();
}

void TimerSpinBox::initUi()
{
    // The height is the sum of the parts laid out below: 12 + 50 + 2 + 12 = 76.
    setFixedSize(34, 76);
    setAttribute(Qt::WA_TranslucentBackground);
    setStyleSheet(QStringLiteral("background:transparent;border:none;"));
    label_ = new QLabel(QStringLiteral("0"), this);
    label_->setFixedSize(34, 50);
    label_->setAlignment(Qt::AlignCenter);
    setDigitColor(38, 38, 38, 255);
    up_ = new QToolButton(this);
    up_->setObjectName(QStringLiteral("timerUp"));
    up_->setFixedSize(34, 12);
    up_->setArrowType(Qt::UpArrow);
    up_->setStyleSheet(QLatin1String(kArrowStyle));
    down_ = new QToolButton(this);
    down_->setObjectName(QStringLiteral("timerDown"));
    down_->setFixedSize(34, 12);
    down_->setArrowType(Qt::DownArrow);
    down_->setStyleSheet(QLatin1String(kArrowStyle));
    auto *layout = new QVBoxLayout(this);
    layout->setContentsMargins(0, 0, 0, 0);
    layout->setSpacing(0);
    layout->addWidget(up_);
    layout->addWidget(label_);
    layout->addSpacing(2);
    layout->addWidget(down_);
    connect(up_, &QToolButton::clicked, this, &TimerSpinBox::onUpButtonClicked);
    connect(down_, &QToolButton::clicked, this, &TimerSpinBox::onDownButtonClicked);
    // A child added to a parent that is already visible stays hidden until it is shown.
    show();
}

void TimerSpinBox::onUpButtonClicked(bool)
{
    const int current = value();
    // Wraps without carrying into the neighbouring digit: the last digit of 00:59 goes from 9 to 0
    // and leaves 00:50.
    setValue(current < maximum_ ? current + 1 : minimum_);
}

void TimerSpinBox::onDownButtonClicked(bool)
{
    const int current = value();
    setValue(current > minimum_ ? current - 1 : maximum_);
}
