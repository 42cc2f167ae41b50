#include "modules/large_group_class/LargeGroupClassNextGroupButton.h"

#include "plugins/GroupManager.h"

#include <QDebug>
#include <QPushButton>
#include <QTimer>

namespace {
constexpr int kLockSeconds = 10;
}

LargeGroupClassNextGroupButton::LargeGroupClassNextGroupButton(QWidget *parent) : QWidget(parent)
{
    setWindowFlags(windowFlags() | Qt::FramelessWindowHint);
    setAttribute(Qt::WA_TranslucentBackground, true);
    button = new QPushButton(QStringLiteral(">>"), this);
    button->setFlat(true);
    button->setStyleSheet(QStringLiteral(
        "QPushButton{background-color:rgba(69,73,97,1);border-radius:1px;color:white;font-size:14px;}"
        "QPushButton:hover{background-color: rgba(59,63,82,1);}"
        "QPushButton:pressed{background-color: rgba(69,73,97,1);}"
        "QPushButton:disabled{background-color: rgba(82,128,251,0.5);}"));
    button->setGeometry(0, 0, width(), height());
    connect(button, &QPushButton::clicked, this, &LargeGroupClassNextGroupButton::onButtonClicked);
    connect(GroupManager::instance(), &GroupManager::signal_updateNextGroupVisible, this,
            &LargeGroupClassNextGroupButton::onUpdateVisible);
    timer = new QTimer(this);
    connect(timer, &QTimer::timeout, this, &LargeGroupClassNextGroupButton::onTimer);
}

void LargeGroupClassNextGroupButton::onButtonClicked()
{
    emit GroupManager::instance()->signal_onNextGroup();
    countdown = kLockSeconds;
    refreshText();
    timer->start(tickMs);
}

void LargeGroupClassNextGroupButton::onUpdateVisible(bool visible)
{
    qDebug() << "LargeGroupClassNextGroupButton::onUpdateVisible" << visible;
    setVisible(visible);
}

void LargeGroupClassNextGroupButton::onTimer()
{
    if (countdown <= 0)
        timer->stop();
    else
        --countdown;
    refreshText();
}

void LargeGroupClassNextGroupButton::refreshText()
{
    const bool unlocked = countdown < 1;
    button->setEnabled(unlocked);
    button->setText(unlocked ? QStringLiteral(">>") : QStringLiteral("%1s").arg(countdown));
}

void LargeGroupClassNextGroupButton::resizeEvent(QResizeEvent *event)
{
    QWidget::resizeEvent(event);
    button->setFixedSize(size());
}
