/*
 * Shows the automatic reward setting as a switch that follows SetupManager. A click is undone on
 * screen and sent on as a request; the switch moves when signals_updateAutoRewardUI brings the
 * answer. Each show reads the state and the pending flag afresh.
 */
#include "setup/CommView.h"

#include "setup/SetupManager.h"
#include "utils/uisettings/UISettings.h"

#include <QRadioButton>
#include <QSignalBlocker>
#include <QVBoxLayout>

CommView::CommView(QWidget *parent) : QFrame(parent)
{
    setObjectName(QStringLiteral("commview"));
    auto *layout = new QVBoxLayout(this);
    layout->setContentsMargins(40, 30, 40, 30);
    layout->setSpacing(0);
    check_ = new QRadioButton(UISettings::instance()->getString(QStringLiteral("setup_autoreward")), this);
    check_->setObjectName(QStringLiteral("radiocheck"));
    check_->setAutoExclusive(false);
    check_->setFixedHeight(30);
    layout->addWidget(check_);
    layout->addStretch();
    connect(check_, &QRadioButton::clicked, this, &CommView::slot_autorewardClicked);
    connect(SetupManager::instance(), &SetupManager::signals_updateAutoRewardUI, this,
            &CommView::slot_sendAutoRewardRet);
}

void CommView::showEvent(QShowEvent *event)
{
    QFrame::showEvent(event);
    const QSignalBlocker blocker(check_);
    check_->setChecked(SetupManager::instance()->isAutoRewardOn());
    check_->setEnabled(!SetupManager::instance()->isAutoRewardPending());
}

void CommView::slot_autorewardClicked(bool checked)
{
    {
        // Qt has already toggled the button when clicked arrives, so the old state is put back.
        // With the switch off, a click gives checked = true: the button returns to off and true is
        // requested.
        const QSignalBlocker blocker(check_);
        check_->setChecked(!checked);
    }
    // Disabled before the request, so that an answer arriving during setAutoReward() can enable it
    // again.
    check_->setEnabled(false);
    SetupManager::instance()->setAutoReward(checked);
}

void CommView::slot_sendAutoRewardRet(bool on)
{
    const QSignalBlocker blocker(check_);
    check_->setChecked(on);
    check_->setEnabled(true);
}
