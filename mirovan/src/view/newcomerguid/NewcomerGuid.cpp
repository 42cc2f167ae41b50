#include "view/newcomerguid/NewcomerGuid.h"

#include "ClientContext.h"

#include <QCoreApplication>
#include <QPainter>
#include <QPushButton>

namespace {

// What the generated forms of the three windows do.
void setupForm(QWidget *widget, const char *className)
{
    widget->setWindowFlags(Qt::Tool | Qt::FramelessWindowHint);
    widget->setAttribute(Qt::WA_TranslucentBackground);
    if (widget->objectName().isEmpty())
        widget->setObjectName(QString::fromLatin1(className));
    widget->resize(400, 300);
    widget->setWindowTitle(QCoreApplication::translate(className, className));
    QMetaObject::connectSlotsByName(widget);
}

} // namespace

NewcomerGuidTipDlg::NewcomerGuidTipDlg(QWidget *parent)
    : QWidget(parent)
    , button_(new QPushButton(QStringLiteral("我知道啦"), this))
{
    setupForm(this, "NewcomerGuidTipDlg");
    button_->setObjectName(QStringLiteral("nextButton"));
    button_->setCursor(Qt::PointingHandCursor);
    button_->setStyleSheet(QStringLiteral(
        "QPushButton{background-color:#5fa2ee;border-radius:5px;border-style:flat;font-family:'Microsoft "
        "YaHei';font-weight:bold;font-size:18px;color:#ffffff;}QPushButton:hover{background-color:#7db5ee;}"
        "QPushButton:pressed{background-color:#3360ac;}"));
    if (parent)
        connect(button_, SIGNAL(clicked()), parent, SLOT(OnNextClick()));
}

void NewcomerGuidTipDlg::setStep(const QRect &target, int step)
{
    setGeometry(target);
    button_->setFixedSize(180, 60);
    if (ClientContext::instance()->getClassMode() != 1)
        return;
    if (step == 0) {
        picture_.load(QStringLiteral(":/bkg/images/newcomerGuid/1v1/1"));
        const int h = qMax(target.height(), 74);
        setGeometry(origin_.x() + 46, origin_.y() + h, picture_.width(), picture_.height() + 60 + 39);
        button_->move(70, picture_.height() + 39);
    } else if (step == 1) {
        picture_.load(QStringLiteral(":/bkg/images/newcomerGuid/1v1/2"));
        setGeometry(target.x() - 400, origin_.y() + 25, picture_.width(), picture_.height() + 60 + 50);
        button_->move(0, picture_.height() + 50);
    }
}

void NewcomerGuidTipDlg::paintEvent(QPaintEvent *)
{
    QPainter painter(this);
    painter.setPen(Qt::NoPen);
    painter.setBrush(QColor(0, 0, 0, 0));
    painter.drawRect(0, 0, width(), height());
    painter.drawPixmap(0, 0, picture_);
}

NewComerGuidMidLayer::NewComerGuidMidLayer(QWidget *parent)
    : QWidget(parent)
{
    setupForm(this, "NewComerGuidMidLayer");
}

void NewComerGuidMidLayer::addTargetRect(const QRect &target)
{
    targets_.append(target);
}

void NewComerGuidMidLayer::showStep(int step)
{
    // A step past the target list has nothing to explain: the bubble stays where it is.
    if (step < 0 || step >= targets_.size())
        return;
    if (!tip_) {
        tip_ = new NewcomerGuidTipDlg(this);
        tip_->setOrigin(mapToGlobal(QPoint(0, 0)));
        tip_->show();
    }
    currentStep_ = step;
    tip_->setStep(targets_.at(step), step);
}

void NewComerGuidMidLayer::OnNextClick()
{
    if (targets_.isEmpty())
        return;
    int next = currentStep_ + 1;
    if (next >= targets_.size())
        next = 0;
    showStep(next);
    update();
}

void NewComerGuidMidLayer::paintEvent(QPaintEvent *)
{
    QPainter painter(this);
    painter.setPen(Qt::NoPen);
    painter.setBrush(QColor(0, 0, 0, 70));
    // The whole layer in its own coordinates: the dimming follows the window wherever it sits.
    painter.drawRect(rect());
    if (currentStep_ < 0 || currentStep_ >= targets_.size())
        return;
    const QRect target = targets_.at(currentStep_);
    const int x = target.x() - geometry().x();
    const int y = target.y() - geometry().y();
    const int w = target.width();
    const int h = target.height();
    painter.setCompositionMode(QPainter::CompositionMode_Clear);
    if (currentStep_ == 0)
        painter.drawEllipse(x - w / 2, y - h / 2, w + w / 2, h + h / 2);
    else
        painter.drawRect(x, y, w, h);
}

NewcomerGuid::NewcomerGuid(QWidget *parent)
    : QWidget(parent)
{
    setupForm(this, "NewcomerGuid");
}

void NewcomerGuid::setGuideGeometry(const QRect &geometry)
{
    setGeometry(geometry);
    if (!middle_) {
        middle_ = new NewComerGuidMidLayer(this);
        middle_->setGeometry(geometry);
    }
}

void NewcomerGuid::addTargetRect(const QRect &target)
{
    if (middle_)
        middle_->addTargetRect(target);
}

void NewcomerGuid::showStep(int step)
{
    if (middle_)
        middle_->showStep(step);
}

void NewcomerGuid::show()
{
    QWidget::show();
    if (middle_)
        middle_->show();
}

void NewcomerGuid::paintEvent(QPaintEvent *)
{
    QPainter painter(this);
    painter.setPen(Qt::NoPen);
    painter.setBrush(QColor(0, 0, 0, 1));
    // Its own coordinates: the catching surface covers the window wherever it sits.
    painter.drawRect(rect());
}
