/*
 * Builds a column of class-wide action buttons and turns each click into a NotificationCenter
 * signal, so the popup carries out no action itself. The constructor looks up the class
 * controller, and initContent() builds nothing unless it is a teacher's. Which buttons appear
 * depends on the configured button list and on the class status when the content is built.
 * rowsHeld() counts rows by the same two conditions without building anything, so it has to change
 * together with initContent().
 */
#include "view/exploreframe/UserToolCasePopup.h"

#include "ClientContext.h"
#include "Profile.h"
#include "adapter/imsession/NotificationCenter.h"
#include "controller/classcontroller/TeacherClassController.h"
#include "model/ClassEntry.h"
#include "utils/uisettings/UISettings.h"

#include <QDebug>
#include <QToolButton>
#include <QVBoxLayout>

namespace {
// True only while the current class has status 2; no context or no current class counts as not in
// class.
bool inClass()
{
    ClientContext *context = ClientContext::instance();
    const ClassEntry *entry = context ? context->getCurrentClass() : nullptr;
    return entry && entry->getStatus() == 2;
}
} // namespace

UserToolCasePopup::UserToolCasePopup(QWidget *parent)
    : BasePopupView(parent)
{
    ClientContext *context = ClientContext::instance();
    // The cast yields null when the context's controller is of another kind, and initContent()
    // takes that null as the sign to leave the popup empty.
    teacherController_ = context ? qobject_cast<TeacherClassController *>(context->getClassController()) : nullptr;
}

// The "authorizeAll" entry stands for two rows, the grant and its withdrawal, and "rewardAll" for
// one. With both configured the result is 2 + 1 = 3 in class and 0 outside. The parameter hides
// the inClass() function above, so the caller decides the state.
int UserToolCasePopup::rowsHeld(const QStringList &buttons, bool inClass)
{
    if (!inClass)
        return 0;
    return (buttons.contains(QStringLiteral("authorizeAll")) ? 2 : 0) +
           (buttons.contains(QStringLiteral("rewardAll")) ? 1 : 0);
}

QToolButton *UserToolCasePopup::createToolButton(const QString &name, const QString &textKey)
{
    // Made without a parent: adding it to the panel's layout hands it to the panel.
    auto *button = new QToolButton;
    button->setObjectName(name);
    button->setSizePolicy(QSizePolicy::Fixed, QSizePolicy::Fixed);
    button->setFixedSize(120, kRowHeight);
    button->setText(UISettings::instance()->getString(textKey));
    button->setCheckable(true);
    // The popup's eventFilter() sees the button's events before the button does.
    button->installEventFilter(this);
    // QString::arg() fills the lowest-numbered placeholder left, so with no %1 in the text the
    // first call fills %2 with the width 120 and the second fills %3 with kRowHeight.
    button->setStyleSheet(QStringLiteral("QToolButton {background-color:transparent; border:none; color:#ffffff;}"
                                         "QToolButton:hover{background-color: #33DEE4FF;}"
                                         "QToolButton:checked{background-color:#33DEE4FF; border:none;}"
                                         "QToolButton:press{background-color:#33DEE4FF; border:none;}"
                                         "QToolButton { background-position:center; width: %2px; height:%3px;}")
                              .arg(120)
                              .arg(kRowHeight));
    return button;
}

void UserToolCasePopup::initContent(QWidget *centerFrame)
{
    if (!centerFrame || !teacherController_)
        return;
    auto *outer = new QVBoxLayout;
    outer->setSpacing(0);
    outer->setContentsMargins(0, 0, 0, 0);
    auto *panel = new QFrame(centerFrame);
    panel->setObjectName(QStringLiteral("smallclasstoolpopview"));
    panel->setSizePolicy(QSizePolicy::Expanding, QSizePolicy::Expanding);
    panel->setStyleSheet(QStringLiteral("#smallclasstoolpopview {background-color: rgb(69,73,97);border-radius:10px;}"));
    // Constructed on the panel, this layout is installed at once, so widgets added to it become
    // the panel's children.
    auto *column = new QVBoxLayout(panel);
    column->setSpacing(0);
    column->setContentsMargins(0, 0, 0, 0);
    column->addSpacing(4);
    const QStringList buttons = Profile::getList(QStringLiteral("ui.controlBar.buttons"));
    // List and status are read once, here; a class that starts or ends later does not change a
    // popup already built.
    if (inClass()) {
        if (buttons.contains(QStringLiteral("authorizeAll"))) {
            column->addStretch(1);
            QToolButton *all = createToolButton(QStringLiteral("authorizeAllButton"), QStringLiteral("authorizeAll"));
            connect(all, &QToolButton::clicked, this, &UserToolCasePopup::slot_onAuthorizeAllBtnClicked);
            column->addWidget(all);
            column->addStretch(1);
            QToolButton *none = createToolButton(QStringLiteral("unauthorizeAll"), QStringLiteral("unauthorizeAll"));
            connect(none, &QToolButton::clicked, this, &UserToolCasePopup::slot_onUnAuthorizeAllBtnClicked);
            column->addWidget(none);
        }
        if (buttons.contains(QStringLiteral("rewardAll"))) {
            column->addStretch(1);
            QToolButton *reward = createToolButton(QStringLiteral("rewardAllButton"), QStringLiteral("rewardAll"));
            connect(reward, &QToolButton::clicked, this, &UserToolCasePopup::slot_onRewardAllBtnClicked);
            column->addWidget(reward);
        }
    }
    column->addStretch(1);
    column->addSpacing(4);
    outer->addWidget(panel);
    // The outer layout had no parent until now; setLayout() gives it to centerFrame, which then
    // owns it.
    centerFrame->setLayout(outer);
}

void UserToolCasePopup::slot_onMuteAllAudioBtnClicked()
{
    qDebug() << "UserToolCasePopup::toggleMuteAllAudio:";
    hide();
    emit NotificationCenter::instance()->signal_muteAllAudio();
    close();
}

// Hides before announcing, so the popup is off the screen while directly connected receivers run,
// and closes once they have returned. The two slots below keep the same order.
void UserToolCasePopup::slot_onAuthorizeAllBtnClicked()
{
    qDebug() << "UserToolCasePopup::toggleAuthorizeAll:";
    hide();
    emit NotificationCenter::instance()->signal_authorizeAll(true);
    close();
}

void UserToolCasePopup::slot_onUnAuthorizeAllBtnClicked()
{
    qDebug() << "UserToolCasePopup::toggleUnAuthorizeAll:";
    hide();
    // The same signal as for granting; only the flag tells the receivers to withdraw.
    emit NotificationCenter::instance()->signal_authorizeAll(false);
    close();
}

void UserToolCasePopup::slot_onRewardAllBtnClicked()
{
    qDebug() << "UserToolCasePopup::toggleRewardAll:";
    hide();
    emit NotificationCenter::instance()->signal_rewardAll();
    close();
}
