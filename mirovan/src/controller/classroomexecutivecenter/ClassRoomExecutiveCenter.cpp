/*
 * Carries out class-wide commands from the user interface: mute all, authorise all and the reward
 * popup. The two switches look up the teacher's controller on each call, check whether the change
 * is allowed, and either show a notice or hand it on. Both emit their end signal on every path,
 * even when refused or when no teacher is signed in, so a listener can rely on it. Windows and
 * popups come from m_views, which may be unset.
 */
#include "controller/classroomexecutivecenter/ClassRoomExecutiveCenter.h"

#include "ClientContext.h"
#include "controller/classcontroller/TeacherClassController.h"
#include "model/ClassEntry.h"
#include "model/UserManager.h"
#include "utils/uisettings/UISettings.h"
#include "utils/viewutility/ViewUtility.h"

#include <QDebug>
#include <QWidget>
#include <memory>

namespace {

constexpr int kInClass = 2;
constexpr int kRefusalToastMs = 3000;

// Null without a context and, through qobject_cast, for any controller that is not the teacher's,
// so the callers then change nothing.
TeacherClassController *teacherController()
{
    ClientContext *context = ClientContext::instance();
    return context ? qobject_cast<TeacherClassController *>(context->getClassController()) : nullptr;
}

bool isInClass(const ClassEntry *entry)
{
    return entry && entry->getStatus() == kInClass;
}

} // namespace

QWidget *ClassRoomExecutiveCenter::tipWindow() const
{
    return m_views ? m_views->tipWindow() : nullptr;
}

ClassRoomExecutiveCenter *ClassRoomExecutiveCenter::instance()
{
    static const std::unique_ptr<ClassRoomExecutiveCenter> center(new ClassRoomExecutiveCenter());
    return center.get();
}

void ClassRoomExecutiveCenter::toggleMuteAll()
{
    if (TeacherClassController *teacher = teacherController()) {
        // Unmuting would let the shared computer sound loop back through the students.
        if (!ClientContext::instance()->isNewScreenShare() && teacher->isMuteAll() && teacher->isScreenSharing() &&
            teacher->isMixSpeaker())
            popTipDialogWithKey(QStringLiteral("ShareScreenCannotMuteTipsText"), true, tipWindow());
        else
            teacher->toggleMuteAllAudio();
    }
    emit signal_toggleMuteAllAudioEnd();
}

void ClassRoomExecutiveCenter::toggleAuthorizeAll(bool authorize)
{
    if (TeacherClassController *teacher = teacherController()) {
        if (!isInClass(teacher->classEntry())) {
            showToast(AutoCloseToast, QStringLiteral("AuthorizedNotSupportedBeforeClass"), kRefusalToastMs);
            emit signal_toggleAuthorizeAllEnd();
            return;
        }
        if (!teacher->isAllAuthorized()) {
            const int max = teacher->getMaxAuthNumber();
            // The limit is checked only while authorise-all is off. With a maximum of 8, nine
            // joined students bring up the tip and eight pass.
            if (max < UserManager::instance()->getJoinedStudentIds().size()) {
                QString text = UISettings::instance()->getString(QStringLiteral("authMaxNumberTip"));
                if (text.isEmpty())
                    text = QStringLiteral("error:%1");
                popTipDialog(text.arg(max), true, tipWindow());
                emit signal_toggleAuthorizeAllEnd();
                return;
            }
        }
        teacher->setAuthorizeAllUsers(authorize);
    }
    emit signal_toggleAuthorizeAllEnd();
}

void ClassRoomExecutiveCenter::showRewardAll(QWidget *anchor, int position)
{
    ClientContext *context = ClientContext::instance();
    if (!isInClass(context ? context->getCurrentClass() : nullptr)) {
        showToast(AutoCloseToast, QStringLiteral("RewardsNotSupportedBeforeClass"), kRefusalToastMs);
        return;
    }
    QWidget *window = tipWindow();
    if (!anchor || !window) {
        qWarning() << "ClassRoomExecutiveCenter::showRewardAll: no anchor button or main window";
        return;
    }
    if (!m_rewardPopup) {
        // m_views needs no check here: tipWindow() returned a window above, which it does only
        // when m_views is set.
        m_rewardPopup = m_views->createRewardPopup();
    }
    // The popup's own size enters the position, so it has to exist before it can be moved.
    m_rewardPopup->move(
        rewardPopupPosition(anchor->mapToGlobal(QPoint(0, 0)), anchor->size(), m_rewardPopup->size(), position));
    m_rewardPopup->show();
}

// Works in global coordinates and does not clip to the screen. For an anchor at (100, 200) of 40
// by 20 and a popup of 120 by 60, position 6 gives x = 100 + (40 - 120) / 2 = 60 and y = 200 - 60
// = 140.
QPoint ClassRoomExecutiveCenter::rewardPopupPosition(const QPoint &p, const QSize &a, const QSize &popup,
                                                     int position)
{
    const int left = p.x() - popup.width();
    const int right = p.x() + a.width();
    const int centreX = p.x() + (a.width() - popup.width()) / 2;
    const int above = p.y() - popup.height();
    const int below = p.y() + a.height();
    const int centreY = p.y() + (a.height() - popup.height()) / 2;
    switch (position) {
    case 0:
        return {left, centreY};
    case 1:
        return {left, below};
    case 3:
        return {right, below};
    case 4:
        return {right, centreY};
    case 5:
        return {right, above};
    case 6:
        return {centreX, above};
    case 7:
        return {left, above};
    default: // 2 and every value outside 0 to 7
        return {centreX, below};
    }
}
