/*
 * Builds a column of class-wide buttons and turns their clicks into requests to the class centre,
 * or into a signal for the layout switch. Construction only sets the frame's look and listens for
 * class events; the buttons come later, from a single run of setup(). The button set depends on
 * the user's role, so code that touches a button finds it by object name and does nothing when it
 * is absent. After a click or a class event the mute and authorise faces are read back from the
 * class controller, so no second copy of that state is kept here.
 */
#include "view/previewcontainer/ActorsSmall32ClassTeacherBtnFrame.h"

#include "ClientContext.h"
#include "adapter/imsession/NotificationCenter.h"
#include "controller/classcontroller/TeacherClassController.h"
#include "controller/classroomexecutivecenter/ClassRoomExecutiveCenter.h"
#include "model/ClassEntry.h"
#include "model/User.h"
#include "report/ClickEvents.h"
#include "report/SensorsReportManager.h"
#include "utils/uisettings/UISettings.h"

#include <QToolButton>
#include <QVBoxLayout>

namespace {

// Null when there is no client context yet, so callers test the result before they use it.
ClassController *controller()
{
    return ClientContext::instance() ? ClientContext::instance()->getClassController() : nullptr;
}

QString tip(const QString &key)
{
    return UISettings::instance()->getString(key);
}

} // namespace

ActorsSmall32ClassTeacherBtnFrame::ActorsSmall32ClassTeacherBtnFrame(QWidget *parent)
    : QFrame(parent)
{
    // Four buttons of 28 pixels need 112, so the minimum height of 119 holds the full column with
    // 7 pixels left for the two stretches.
    setFixedWidth(40);
    setMinimumHeight(119);
    layout_ = new QVBoxLayout(this);
    layout_->setSpacing(0);
    layout_->setContentsMargins(0, 0, 0, 0);
    // A sheet without a selector also reaches the child widgets, which is why the button sheets
    // set their own transparent background and tooltip colours.
    setStyleSheet(QStringLiteral("background:#323649;"));
    // These signals can arrive before setup() has made the buttons. That is harmless because each
    // face or visibility change first looks its button up by name.
    NotificationCenter *center = NotificationCenter::instance();
    connect(center, &NotificationCenter::signal_classStatusUpdated, this,
            &ActorsSmall32ClassTeacherBtnFrame::slot_classStatusUpdated, Qt::UniqueConnection);
    connect(center, &NotificationCenter::signal_classEnd, this, &ActorsSmall32ClassTeacherBtnFrame::slot_classEnd,
            Qt::UniqueConnection);
    connect(center, &NotificationCenter::signal_classStarted, this,
            &ActorsSmall32ClassTeacherBtnFrame::slot_classStarted, Qt::UniqueConnection);
}

// Runs its body once; a second call would add a second set of buttons with the same object names,
// and lookups by name would no longer be unique.
void ActorsSmall32ClassTeacherBtnFrame::setup()
{
    if (setUp_)
        return;
    layout_->addStretch(1);
    QToolButton *layoutSwitch = addButton(QStringLiteral("5And16Exchange"), QStringLiteral("icon_5And16Exchange_5"),
                                          QStringLiteral("5And16Exchange_5"));
    // The click is passed on as a signal, so this column needs no pointer to the seat strip that
    // changes its layout.
    connect(layoutSwitch, &QToolButton::clicked, NotificationCenter::instance(), &NotificationCenter::signal_switchLayout);
    const User *me = ClientContext::instance() ? ClientContext::instance()->getCurrentUser() : nullptr;
    // An assistant gets the layout switch alone. When no user is known yet the test also passes
    // and the full set is made.
    if (!(me && me->isAssistant())) {
        QToolButton *mute = addButton(QStringLiteral("muteAllAudioButton"),
                                      QStringLiteral("icon_ry_all_audio_muted_new"), QStringLiteral("muteAllAudio"));
        connect(mute, &QToolButton::clicked, this, &ActorsSmall32ClassTeacherBtnFrame::slot_muteAllAudio);
        connect(ClassRoomExecutiveCenter::instance(), &ClassRoomExecutiveCenter::signal_toggleMuteAllAudioEnd, this,
                &ActorsSmall32ClassTeacherBtnFrame::slot_updateMuteAllAudio, Qt::UniqueConnection);
        QToolButton *authorize = addButton(QStringLiteral("authorizeButton"), QStringLiteral("icon_ry_user_mgr"),
                                           QStringLiteral("unauthorizeAll"));
        connect(authorize, &QToolButton::clicked, this, &ActorsSmall32ClassTeacherBtnFrame::slot_authorizeAll);
        // The face given at creation is fixed text, so it is brought in line with the controller
        // at once.
        updateAuthorizeFace();
        QToolButton *reward = addButton(QStringLiteral("rewardAllButton"), QStringLiteral("icon_reward_all"),
                                        QStringLiteral("rewardAll"));
        connect(reward, &QToolButton::clicked, this, &ActorsSmall32ClassTeacherBtnFrame::slot_rewardAll);
    }
    layout_->addStretch(1);
    // Hidden until followClass() sees a class status that allows a switch of layout.
    layoutSwitch->hide();
    setUp_ = true;
}

// Makes a button and appends it to the column, so the order of the calls in setup() is the order
// on screen. The object name is the key by which button() and setFace() find it later, so it must
// be unique in this frame.
QToolButton *ActorsSmall32ClassTeacherBtnFrame::addButton(const QString &name, const QString &icon,
                                                         const QString &tipKey)
{
    auto *button = new QToolButton(this);
    button->setFocusPolicy(Qt::NoFocus);
    button->setObjectName(name);
    button->setSizePolicy(QSizePolicy::Fixed, QSizePolicy::Fixed);
    button->setFixedSize(28, 28);
    button->setToolTip(tip(tipKey));
    button->setCheckable(false);
    button->installEventFilter(this);
    button->setStyleSheet(
        QStringLiteral("QToolButton:hover{background-color: rgba(222,228,255,50);border-radius:6px;}"
                       "QToolButton {image: url(':/icon/images/preview/teacherbar/%1.png'); "
                       "background-color:transparent; border:none;}"
                       "QToolButton:checked{background-color: rgba(222,228,255,50);border-radius:6px;}"
                       "QToolButton:press{background-color: rgba(222,228,255,50);border-radius:6px;}"
                       "QToolButton { background-position:center; width: %2px; height:%3px;} "
                       "QToolTip{background-color:white;color:black;}")
            .arg(icon)
            .arg(28)
            .arg(28));
    layout_->addWidget(button, 0, Qt::AlignHCenter);
    return button;
}

// Searches the children by object name and gives null before setup() or for a button the user's
// role does not have.
QToolButton *ActorsSmall32ClassTeacherBtnFrame::button(const QString &name) const
{
    return findChild<QToolButton *>(name);
}

// A new style sheet replaces the old one as a whole, so the hover, checked and tooltip rules are
// repeated here; leaving them out would lose them at the first change of face. The 28 by 28 size
// survives because addButton() fixed it on the widget itself.
void ActorsSmall32ClassTeacherBtnFrame::setFace(const QString &name, const QString &icon, const QString &tipKey)
{
    QToolButton *found = button(name);
    if (!found)
        return;
    found->setToolTip(tip(tipKey));
    found->setCheckable(false);
    found->setStyleSheet(QStringLiteral("QToolButton {image: url(':/icon/images/preview/teacherbar/%1.png'); "
                                        "background-color:transparent; border:none;}"
                                        "QToolButton:hover{background-color: rgba(222,228,255,50);border-radius:6px;}"
                                        "QToolButton:checked{background-color: rgba(222,228,255,50);border-radius:6px;}"
                                        "QToolButton:press{background-color: rgba(222,228,255,50);border-radius:6px;}"
                                        "QToolButton { background-position:center; }"
                                        "QToolTip{background-color:white;color:black;}")
                             .arg(icon));
}

void ActorsSmall32ClassTeacherBtnFrame::setLayoutSwitchVisible(bool visible)
{
    if (QToolButton *found = button(QStringLiteral("5And16Exchange")))
        found->setVisible(visible);
}

// The picture for six seats ends in 5 while its tip key ends in 6; both belong to the same layout.
void ActorsSmall32ClassTeacherBtnFrame::setLayoutSwitchFace(bool sixSeats)
{
    if (sixSeats)
        setFace(QStringLiteral("5And16Exchange"), QStringLiteral("icon_5And16Exchange_5"),
                QStringLiteral("smallclassLayout6"));
    else
        setFace(QStringLiteral("5And16Exchange"), QStringLiteral("icon_5And16Exchange_16"),
                QStringLiteral("smallclassLayout16"));
}

void ActorsSmall32ClassTeacherBtnFrame::slot_muteAllAudio()
{
    // The face is read back right after the request and once more when the centre signals that the
    // toggle has ended, so a result that comes later still shows.
    ClassRoomExecutiveCenter::instance()->toggleMuteAll();
    updateMuteFace();
}

void ActorsSmall32ClassTeacherBtnFrame::slot_updateMuteAllAudio()
{
    updateMuteFace();
}

// The face offers the next action, not the present state: with all students muted it shows the
// unmute picture and tip.
void ActorsSmall32ClassTeacherBtnFrame::updateMuteFace()
{
    ClassController *classController = controller();
    if (!classController)
        return;
    if (classController->isMuteAll())
        setFace(QStringLiteral("muteAllAudioButton"), QStringLiteral("icon_ry_all_audio_unmuted_new"),
                QStringLiteral("unmuteAllAudio"));
    else
        setFace(QStringLiteral("muteAllAudioButton"), QStringLiteral("icon_ry_all_audio_muted_new"),
                QStringLiteral("muteAllAudio"));
}

// Works only when a tool button's signal calls it: a direct call has no sender and returns at
// once. It also does nothing unless the controller is a teacher's.
void ActorsSmall32ClassTeacherBtnFrame::slot_authorizeAll()
{
    auto *teacher = dynamic_cast<TeacherClassController *>(controller());
    if (!qobject_cast<QToolButton *>(sender()) || !teacher)
        return;
    // Asks for the opposite of the present state: with not all students authorised the argument is
    // true.
    ClassRoomExecutiveCenter::instance()->toggleAuthorizeAll(!teacher->isAllAuthorized());
    updateAuthorizeFace();
    // The state is read again after the request, so the report carries what the controller holds
    // then, not what was asked for.
    SensorsReportManager::instance()->trackWithProperties(
        ClickEvent::PC_Authorization_All_Click,
        {{QStringLiteral("authorization_all"),
          teacher->isAllAuthorized() ? QStringLiteral("authorized") : QStringLiteral("unauthorized")}});
}

void ActorsSmall32ClassTeacherBtnFrame::updateAuthorizeFace()
{
    auto *teacher = dynamic_cast<TeacherClassController *>(controller());
    if (!teacher)
        return;
    if (teacher->isAllAuthorized())
        setFace(QStringLiteral("authorizeButton"), QStringLiteral("icon_ry_user_mgr"), QStringLiteral("authorizeAll"));
    else
        setFace(QStringLiteral("authorizeButton"), QStringLiteral("icon_ry_user_unmgr"),
                QStringLiteral("unauthorizeAll"));
}

// The button itself is handed over with the request, so without a reward button nothing is shown.
void ActorsSmall32ClassTeacherBtnFrame::slot_rewardAll()
{
    if (QToolButton *found = button(QStringLiteral("rewardAllButton")))
        ClassRoomExecutiveCenter::instance()->showRewardAll(found, 4);
}

// Common end of the three class slots. A missing entry counts as status 0, which hides the layout
// switch; only 1 and 2 show it. In an assistant's column the two face updates find no button and
// change nothing.
void ActorsSmall32ClassTeacherBtnFrame::followClass(const ClassEntry *classEntry)
{
    const int status = classEntry ? classEntry->getStatus() : 0;
    setLayoutSwitchVisible(status == 1 || status == 2);
    updateMuteFace();
    updateAuthorizeFace();
}

void ActorsSmall32ClassTeacherBtnFrame::slot_classStatusUpdated(const ClassEntry *classEntry)
{
    followClass(classEntry);
}

void ActorsSmall32ClassTeacherBtnFrame::slot_classStarted(const ClassEntry *classEntry)
{
    followClass(classEntry);
}

// The end of a class has no special case: the status in the entry decides, not which signal
// brought it.
void ActorsSmall32ClassTeacherBtnFrame::slot_classEnd(const ClassEntry *classEntry)
{
    followClass(classEntry);
}
