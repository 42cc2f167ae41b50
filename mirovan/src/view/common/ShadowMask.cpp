#include "view/common/ShadowMask.h"

#include "utils/uisettings/UISettings.h"

#include <QHBoxLayout>
#include <QLabel>
#include <QTimer>
#include <QVBoxLayout>

ShadowMask::ShadowMask(QWidget *parent)
    : FrameBase(parent)
    , timer_(new QTimer(this))
{
    connect(timer_, &QTimer::timeout, this, &ShadowMask::slot_timeout);
    // A frameless top-level window, hidden by the frame registry while the main window is minimised.
    setTopLevelWindow(true, false);
    setWindowOpacity(0.6);
    setStyleSheet(QStringLiteral("QFrame {background-color: rgba(80, 69, 81, 50);} "
                                 "QToolTip {background-color:white; color: black;}"));

    auto *label = new QLabel(UISettings::instance()->getString(QStringLiteral("refreshtxt")), this);
    label->setObjectName(QStringLiteral("shadowMaskLabel"));
    label->setStyleSheet(QStringLiteral("QFrame {background-color: rgba(80, 69, 81, 50);color:white;} "
                                        "QToolTip {background-color:white; color: black;}"));
    auto *row = new QHBoxLayout;
    row->addStretch();
    row->addWidget(label);
    row->addStretch();
    auto *column = new QVBoxLayout(this);
    column->addStretch();
    column->addLayout(row);
    column->addStretch();
}

ShadowMask::~ShadowMask()
{
    timer_->stop();
}

void ShadowMask::showFor(int milliseconds)
{
    setVisible(true);
    timer_->start(milliseconds);
}

void ShadowMask::hideMask()
{
    if (timer_->isActive())
        timer_->stop();
    hide();
}

void ShadowMask::slot_timeout()
{
    timer_->stop();
    hide();
}
