/*
 * Links a web page that lists students and groups to the running class. The page calls functions
 * registered on its bridge, and these act on microphones, cameras, rewards, rights, seats and the
 * grouping. State goes back as JSON passed to functions of window.groupList: the whole list when
 * the page asks for it, or single students and groups after a change. Signals of the session, the
 * user manager and the group manager start such pushes. The dialog keeps no copy of the roster, so
 * a push shows what the managers hold at that moment.
 */
#include "view/studentgroup/StudentGroupDialog.h"

#include "ClientContext.h"
#include "adapter/imsession/DefaultImSession.h"
#include "adapter/imsession/NotificationCenter.h"
#include "controller/classcontroller/TeacherClassController.h"
#include "controller/devicecontroller/DeviceController.h"
#include "logtext/LoggedMessage.h"
#include "model/ClassEntry.h"
#include "model/SmallClassGroupManager.h"
#include "model/User.h"
#include "model/UserManager.h"
#include "model/UserState.h"
#include "modules/cef-web-adapter/CefClientWebAdapter.h"
#include "modules/cef-web-view/CefWebView.h"
#include "report/ReportFunctions.h"
#include "report/SensorsReportManager.h"
#include "utils/json/Json.h"
#include "utils/uisettings/UISettings.h"
#include "utils/viewutility/ViewUtility.h"
#include "view/ClassRoomPage.h"
#include "view/MainWindow.h"
#include "view/classboard/TeacherClassBoard.h"
#include "view/common/ToastTipManager.h"
#include "view/previewframe/ControlDevice.h"

#include <QCloseEvent>
#include <QDateTime>
#include <QDebug>
#include <QJsonArray>
#include <QJsonDocument>
#include <QPainterPath>
#include <QTimerEvent>

namespace {

QString uiText(const char *key)
{
    return UISettings::instance()->getString(QString::fromLatin1(key));
}

// Null when there is no context, class controller or device controller, so callers need a
// fallback. It is looked up anew for each use, and the dialog holds no pointer that could outlive
// the class.
DeviceController *devices()
{
    const ClientContext *context = ClientContext::instance();
    ClassController *controller = context ? context->getClassController() : nullptr;
    return controller ? controller->getDeviceController() : nullptr;
}

// Null without a main window or class page, and also when the page's board is of another type,
// since qobject_cast then yields null.
TeacherClassBoard *teacherBoard()
{
    MainWindow *window = MainWindow::instance();
    ClassRoomPage *page = window ? window->classRoomPage() : nullptr;
    return page ? qobject_cast<TeacherClassBoard *>(page->classBoard()) : nullptr;
}

void toast(const QString &text)
{
    showToast(EToastTipType(0), text, 5000);
}

using Handler = std::function<void(CefRefPtr<CefListValue>)>;

// A student of the class's roster: only that record carries the student's order number.
const User *findUser(const QString &id)
{
    return UserManager::instance()->getStudent(id);
}

} // namespace

// The connections to the shared managers are collected in m_connections for the destructor. The
// dialog's connection to itself needs no such record.
StudentGroupDialog::StudentGroupDialog(QWidget *parent) : CefWebViewFrame(parent, false, true)
{
    setObjectName(QStringLiteral("StudentGroupDialog"));
    SmallClassGroupManager *groups = SmallClassGroupManager::instance();
    if (DefaultImSession *session = DefaultImSession::instance()) {
        m_connections << connect(session, &ImSession::signal_userLeft, this, &StudentGroupDialog::slot_userLeftRoom);
        m_connections << connect(session, &ImSession::signal_userJoined, this, &StudentGroupDialog::slot_userJoinRoom);
    }
    m_connections << connect(UserManager::instance(), &UserManager::signal_userStateUpdated, this,
                             &StudentGroupDialog::slot_userStatesUpdated);
    m_connections << connect(groups, &SmallClassGroupManager::signal_studentDeviceStatusChanged, this,
                             &StudentGroupDialog::slot_studentDeviceStatusUpdated);
    m_connections << connect(NotificationCenter::instance(), &NotificationCenter::signal_refreshClassroom, this,
                             &StudentGroupDialog::slot_close);
    m_connections << connect(groups, &SmallClassGroupManager::signal_studentSeatUpStatusChanged, this,
                             &StudentGroupDialog::slot_studentSeatUpStatusChanged);
    m_connections << connect(groups, &SmallClassGroupManager::signal_studentRewardChanged, this,
                             &StudentGroupDialog::slot_rewardUpdate);
    // Queued, so an emit only posts the call: the page is updated on a later turn of the event
    // loop, after the emitting function has finished. The UserState passed along must still exist
    // then.
    connect(this, &StudentGroupDialog::signal_notifyUpdateUI, this, &StudentGroupDialog::slot_userStatesUpdated,
            Qt::QueuedConnection);
}

StudentGroupDialog::~StudentGroupDialog()
{
    // QObject would drop these connections too, but only in its own destructor. Doing it here
    // keeps a signal from reaching a slot of this class while the base classes are being torn
    // down.
    for (const QMetaObject::Connection &connection : qAsConst(m_connections))
        disconnect(connection);
    qDebug() << "life-cycle:StudentGroupDialog::~StudentGroupDialog";
}

// Rounds the corners by 4 pixels with a mask. The mask is cut from the size the widget has after
// the base setup and does not follow a later change of size.
void StudentGroupDialog::setup()
{
    CefWebViewFrame::setup();
    QPainterPath path;
    path.addRoundedRect(rect(), 4, 4);
    setMask(QRegion(path.toFillPolygon().toPolygon(), Qt::OddEvenFill));
}

void StudentGroupDialog::initViewResetWebadapter()
{
    qDebug() << "StudentGroupDialog::initViewResetWebadapter";
    // Only the first call registers the functions; a repeated call leaves the existing adapter as
    // it is.
    if (m_adapter)
        return;
    auto *adapter = new CefClientWebAdapter(m_view);
    m_adapter = adapter;
    auto text = [](CefRefPtr<CefListValue> args, int i) { return QString::fromStdString(args->GetString(i)); };
    // The names are the contract with the page, so their spelling must stay as the page calls
    // them. Argument 0 is an id or the group JSON as a string, argument 1 a flag or a count. The
    // handlers outlive this function, which is why those using the text helper capture by value
    // and carry their own copy of it.
    const QList<QPair<const char *, Handler>> methods = {
        {"getStudentList", [this](CefRefPtr<CefListValue>) { getStudentList(); }},
        {"changeMic", [=](CefRefPtr<CefListValue> a) { changeMic(text(a, 0), a->GetBool(1)); }},
        {"changeMicForGroup", [=](CefRefPtr<CefListValue> a) { changeMicForGroup(text(a, 0), a->GetBool(1)); }},
        {"changeCamera", [=](CefRefPtr<CefListValue> a) { changeCamera(text(a, 0), a->GetBool(1)); }},
        {"rewardToStudent", [=](CefRefPtr<CefListValue> a) { rewardToStudent(text(a, 0), a->GetInt(1)); }},
        {"rewardToGroup", [=](CefRefPtr<CefListValue> a) { rewardToGroup(text(a, 0), a->GetInt(1)); }},
        {"authorize", [=](CefRefPtr<CefListValue> a) { authorize(text(a, 0), a->GetBool(1)); }},
        {"authorizeCoursware", [=](CefRefPtr<CefListValue> a) { authorizeCoursware(text(a, 0), a->GetBool(1)); }},
        {"seatUp", [=](CefRefPtr<CefListValue> a) { seatUp(text(a, 0), a->GetBool(1)); }},
        {"seatUpForGroup", [=](CefRefPtr<CefListValue> a) { seatUpForGroup(text(a, 0), a->GetBool(1)); }},
        {"saveGroup", [=](CefRefPtr<CefListValue> a) { saveGroup(text(a, 0)); }},
        {"resize", [this](CefRefPtr<CefListValue> a) { resize(a->GetInt(0), a->GetInt(1)); }},
        {"updateGroupInfo", [this](CefRefPtr<CefListValue>) { updateGroupInfo(); }},
        {"updateStudentsinfo", [this](CefRefPtr<CefListValue>) { updateStudentsinfo(); }},
    };
    for (const auto &method : methods) {
        // A copy for the registered lambda to keep, since the table is gone when this function
        // returns.
        const Handler handler = method.second;
        adapter->Register("groupWebAdapter", method.first,
                          [handler](CefRefPtr<CefListValue> args, std::string &) {
                              // The call counts as handled whatever the handler did, and the
                              // result string stays untouched. The page sees an effect through the
                              // pushes, not through a return value.
                              handler(args);
                              return true;
                          },
                          true);
    }
}

// Builds the page's record of one student from the roster, the user state, the devices, the groups
// and the stage. An id outside the roster gives an empty object and sets known to false, which
// callers use to leave it out; known itself may be null.
QJsonObject StudentGroupDialog::studentObject(const QString &userId, bool *known)
{
    const User *user = findUser(userId);
    if (known)
        *known = user != nullptr;
    if (!user)
        return QJsonObject();
    const UserState *state = UserManager::instance()->findUserState(userId);
    const DeviceController *device = devices();
    const SmallClassGroup *group = SmallClassGroupManager::instance()->groupOfUser(userId);
    const TeacherClassBoard *board = teacherBoard();
    // Each missing source has its own default: without a device controller the mic and camera
    // count as open, without a board the student is not on stage, and without a user state the
    // student has no stars or rights and is offline. A group_id of 0 means no group. Ids are sent
    // as numbers, and toLongLong turns one that is not a number into 0.
    return QJsonObject{{"order", user->getOrder()},
                       {"user_id", userId.toLongLong()},
                       {"name", user->getName()},
                       {"group_id", group ? group->groupId.toLongLong() : 0},
                       {"mic", device ? !device->isAudioMuted(userId) : true},
                       {"camera", device ? !device->isVideoMuted(userId) : true},
                       {"seat_up", board ? board->isUserOnStage(userId) : false},
                       {"reward", state ? state->getStarCount() : 0},
                       {"authorize", state && state->isAuthorized()},
                       {"authorizecoursware", state && state->isCoursewareAuthorized()},
                       {"avatar", user->getAvatar()},
                       {"online", state && state->isOnline()}};
}

// The group's record, or an empty object for an unknown id. The mic value is the group's own flag
// inverted, not a summary of the members' microphones.
QJsonObject StudentGroupDialog::groupObject(const QString &groupId)
{
    const SmallClassGroup *group = SmallClassGroupManager::instance()->group(groupId);
    if (!group)
        return QJsonObject();
    int online = 0;
    for (const QString &id : group->members) {
        const UserState *state = UserManager::instance()->findUserState(id);
        // A member without a user state counts as offline: of four members with two online, one
        // offline and one without a state, online is 2.
        online += state && state->isOnline() ? 1 : 0;
    }
    return QJsonObject{{"group_id", groupId.toLongLong()},
                       {"group_name", group->groupName},
                       {"mic", !group->micClosed},
                       {"seat_up", group->seatUp},
                       {"total_num", group->totalNum},
                       {"online", online}};
}

// Gathers everything the page needs to draw itself. Without a current class the lesson string is
// null and lesson_id becomes 0, while the students and groups are still listed.
QJsonObject StudentGroupDialog::studentList() const
{
    const ClientContext *context = ClientContext::instance();
    const ClassEntry *entry = context ? context->getCurrentClass() : nullptr;
    // An institution's class sends its own class id, not the unique id that is no number.
    const QString lesson = entry ? (entry->hasInstitution() ? entry->getId() : entry->getClassUniqueId()) : QString();
    QJsonArray students;
    for (const QString &id : UserManager::instance()->getStudentIds()) {
        bool known = false;
        const QJsonObject student = studentObject(id, &known);
        if (known)
            students.append(student);
    }
    QJsonArray groups;
    for (const QString &id : SmallClassGroupManager::instance()->groupIds())
        groups.append(groupObject(id));
    // All conditions must hold: class mode 4, a current class, and a command that is not empty.
    // The page gets 1 or 0 rather than a boolean.
    const bool token = context && context->getClassMode() == 4 && entry && !entry->command().isEmpty();
    return QJsonObject{{"lesson_id", lesson.toLongLong()},
                       {"time", QDateTime::currentDateTime().toString(QStringLiteral("yyyy.MM.dd hh:mm:ss"))},
                       {"token_small_class", token ? 1 : 0},
                       {"data", QJsonObject{{"students", students}, {"group", groups}}}};
}

// Calls a page function with one object, for example
// window.groupList.updateGroupInfo({"data":...}). Compact JSON serves directly as the script's
// argument. Without a web view nothing is sent.
void StudentGroupDialog::runPageFunction(const QString &function, const QJsonObject &argument)
{
    const QString text = QString::fromUtf8(QJsonDocument(argument).toJson(QJsonDocument::Compact));
    // Both markers are filled in one pass, so a "%1" in a student's name stays as it was typed.
    if (m_view)
        m_view->executeJavaScript(QStringLiteral("%1(%2)").arg(function, text));
}

// Answers the page's request with the full list. Once the dialog is closing, the page gets no
// answer.
void StudentGroupDialog::getStudentList()
{
    if (closing)
        return;
    const QJsonObject list = studentList();
    qDebug().noquote() << "students json :" +
                              loggedMessage(QString::fromUtf8(QJsonDocument(list).toJson(QJsonDocument::Compact)));
    if (!closing)
        runPageFunction(QStringLiteral("window.groupList.setStudentList"), list);
}

// Sends the records of the given students only, in the same shape as in the full list. Ids outside
// the roster are left out, and an empty id list makes no call to the page.
void StudentGroupDialog::pushStudentInfo(const QStringList &ids)
{
    if (ids.isEmpty())
        return;
    QJsonArray students;
    for (const QString &id : ids) {
        bool known = false;
        const QJsonObject student = studentObject(id, &known);
        if (known)
            students.append(student);
    }
    runPageFunction(QStringLiteral("window.groupList.updateStudentInfo"),
                    QJsonObject{{"data", QJsonObject{{"students", students}}}});
}

// The counterpart for groups: a record is built for each id, and an empty list makes no call.
void StudentGroupDialog::pushGroupInfo(const QStringList &groupIds)
{
    if (groupIds.isEmpty())
        return;
    QJsonArray groups;
    for (const QString &id : groupIds)
        groups.append(groupObject(id));
    runPageFunction(QStringLiteral("window.groupList.updateGroupInfo"),
                    QJsonObject{{"data", QJsonObject{{"group", groups}}}});
}

void StudentGroupDialog::updateGroupInfo()
{
    pushGroupInfo(SmallClassGroupManager::instance()->groupIds());
}

// Sends the whole roster as an update, without the lesson, time and group list that getStudentList
// adds.
void StudentGroupDialog::updateStudentsinfo()
{
    pushStudentInfo(UserManager::instance()->getStudentIds());
}

void StudentGroupDialog::resize(int width, int height)
{
    qDebug() << "resize :----------------" << width << height;
}

// The group follows the student because its online count is derived from the members: when a third
// member comes online, the group's record must change from 2 to 3. A student without a group
// causes only the first push.
void StudentGroupDialog::refreshStudent(const QString &id)
{
    pushStudentInfo({id});
    if (const SmallClassGroup *group = SmallClassGroupManager::instance()->groupOfUser(id))
        pushGroupInfo({group->groupId});
}

// The message only tells whose record to refresh; the values sent come from the managers, which
// must already know of the change.
void StudentGroupDialog::slot_userJoinRoom(QString jsonStr)
{
    refreshStudent(Json(jsonStr).getString(QStringLiteral("actorId")));
}

void StudentGroupDialog::slot_userLeftRoom(QString jsonStr)
{
    refreshStudent(Json(jsonStr).getString(QStringLiteral("actorId")));
}

void StudentGroupDialog::slot_studentDeviceStatusUpdated(QString studentId)
{
    refreshStudent(studentId);
}

void StudentGroupDialog::slot_rewardUpdate(QString studentId)
{
    refreshStudent(studentId);
}

// A seat change can come from elsewhere than this page, so the dialog raises itself here as well
// as in seatUp.
void StudentGroupDialog::slot_studentSeatUpStatusChanged(QString id)
{
    refreshStudent(id);
    bringToFront();
}

// Reached directly from the user manager and, queued, from authorizeCoursware. Only the student is
// pushed, not the group.
void StudentGroupDialog::slot_userStatesUpdated(const UserState *us)
{
    if (us)
        pushStudentInfo({us->getId()});
}

void StudentGroupDialog::slot_close()
{
    closeDelayed();
}

void StudentGroupDialog::closeEvent(QCloseEvent *event)
{
    // Set before the base handler runs, so that a list request arriving during the close is
    // already refused.
    closing = true;
    CefWebViewFrame::closeEvent(event);
}

void StudentGroupDialog::bringToFront()
{
    raise();
    activateWindow();
    setFocus();
}

// The device can only be toggled, so the wanted state is compared with the current one first;
// status 1 counts as open. Asking to open at status 1 does nothing, while at status 0 it toggles.
// Without the comparison a repeated request would undo the first. With no device controller the
// status is taken as 0, so only opening has an effect.
bool StudentGroupDialog::mic(const QString &userId, bool open)
{
    const DeviceController *device = devices();
    const int status = device ? device->microphoneStatus(userId) : 0;
    if (open && status != 1) {
        qDebug().noquote() << "toggle open mic from webpage,userId=" + loggedMessage(userId);
        ControlDevice().toggleMic(userId);
    } else if (!open && status == 1) {
        qDebug().noquote() << "toggle close mic from webpage,userId=" + loggedMessage(userId);
        ControlDevice().toggleMic(userId);
    }
    return true;
}

// Follows the same rule as mic, with the camera's status: toggled only when the wanted state
// differs from the current one.
bool StudentGroupDialog::camera(const QString &userId, bool open)
{
    const DeviceController *device = devices();
    const int status = device ? device->cameraStatus(userId) : 0;
    if (open && status != 1) {
        qDebug().noquote() << "toggle open Camera from webpage,userId=" + loggedMessage(userId);
        ControlDevice().toggleCamera(userId);
    } else if (!open && status == 1) {
        qDebug().noquote() << "toggle close Camera from webpage,userId=" + loggedMessage(userId);
        ControlDevice().toggleCamera(userId);
    }
    return true;
}

// userIds is one id for a single student, or ids joined by commas when isGroup is true.
bool StudentGroupDialog::reward(const QString &userIds, int count, bool isGroup)
{
    ControlDevice().reward(userIds, count, isGroup);
    return true;
}

// The id comes from the page, so it is checked against the roster before a device is touched.
void StudentGroupDialog::changeMic(QString targetId, bool flag)
{
    if (findUser(targetId))
        mic(targetId, flag);
}

void StudentGroupDialog::changeCamera(QString targetId, bool flag)
{
    if (findUser(targetId))
        camera(targetId, flag);
}

// Switches the microphones of all members, whether online or not, unlike group rewards and
// seating, which take online members only. In a group of three with one microphone open, opening
// toggles the other two.
void StudentGroupDialog::changeMicForGroup(QString groupId, bool flag)
{
    SmallClassGroupManager *groups = SmallClassGroupManager::instance();
    const SmallClassGroup *group = groups->group(groupId);
    if (!group)
        return;
    // Copied before the microphones are switched, so the steps below do not depend on the group
    // pointer still being valid.
    const QStringList members = group->members;
    const QString name = group->groupName;
    for (const QString &id : members)
        mic(id, flag);
    // The flag means open while the group stores closed, hence the inversion; groupObject inverts
    // it back. It must be stored before the push below, which reads it.
    groups->setGroupMicClosed(groupId, !flag);
    toast(uiText(flag ? "groupMicOpen" : "groupMicClosed").arg(name));
    pushGroupInfo({groupId});
}

void StudentGroupDialog::rewardToStudent(QString targetId, int number)
{
    if (findUser(targetId))
        reward(targetId, number, false);
}

// One cooldown covers all groups: while the timer runs, a reward to a different group is refused
// with a tip too. Rewards to single students are not limited.
void StudentGroupDialog::rewardToGroup(QString groupId, int number)
{
    if (rewardTimerId != 0) {
        popTipDialog(uiText("classreward_too_frequency"), true, nullptr);
        return;
    }
    if (SensorsReportManager *analytics = SensorsReportManager::instance())
        analytics->track(QStringLiteral("PC_Reward_Group_Click"));
    // Started before the group is looked up, so a request for an unknown group also begins the
    // cooldown. A nonzero id is what marks the cooldown as running.
    rewardTimerId = startTimer(kGroupRewardCooldownMs, Qt::CoarseTimer);
    SmallClassGroupManager *groups = SmallClassGroupManager::instance();
    // Only members online now are rewarded, as one call with a list such as "12,15".
    if (const SmallClassGroup *group = groups->group(groupId))
        reward(groups->onlineMembers(group).join(QLatin1Char(',')), number, true);
}

void StudentGroupDialog::timerEvent(QTimerEvent *event)
{
    if (event->timerId() != rewardTimerId || rewardTimerId == 0)
        return;
    // Qt timers repeat, so this one is stopped at its first tick. Setting the id to 0 is what
    // allows the next group reward.
    killTimer(rewardTimerId);
    rewardTimerId = 0;
}

// The limit applies only to granting; taking the right away skips it. With a maximum of 6 and six
// students authorized, a further grant is refused.
void StudentGroupDialog::authorize(QString targetId, bool flag)
{
    const ClientContext *context = ClientContext::instance();
    const auto *teacher = context ? dynamic_cast<TeacherClassController *>(context->getClassController()) : nullptr;
    if (flag && teacher) {
        const int max = teacher->getMaxAuthNumber();
        if (UserManager::instance()->countAuthorizedStudents() >= max) {
            QString text = uiText("authMaxNumberTipSingle");
            // The fallback keeps a %1 marker, so the number still shows when the text is missing,
            // as in "error:6".
            if (text.isEmpty())
                text = QStringLiteral("error:%1");
            popTipDialog(text.arg(max), true, MainWindow::instance());
            return;
        }
    }
    // Created if needed, so a student without a state yet can be given the right. setAuthorized
    // runs only on a real change, and a repeated request does nothing.
    UserState *state = UserManager::instance()->getOrCreateUserState(targetId);
    if (state && state->isAuthorized() != flag)
        state->setAuthorized(flag, true, true);
}

// Gives or takes the courseware right, which one user at most may hold. The checks and the board
// lookup come before the first change, so a refused request leaves the state and the board as they
// were.
void StudentGroupDialog::authorizeCoursware(QString targetId, bool flag)
{
    UserManager *users = UserManager::instance();
    const User *user = users->getUserById(targetId);
    if (!user)
        return;
    // Tested before the flag is looked at, so for version 3 or lower taking the right away is
    // refused as well.
    if (user->getVersion() <= 3) {
        toast(uiText("authorizeCourswareStudentVersionlower"));
        return;
    }
    if (flag) {
        // Every user is searched, the target included, so granting it again to its holder is also
        // refused. The right must be taken back before another user can get it.
        for (const User *other : users->getUsers()) {
            const UserState *state = users->findUserState(other->getId());
            if (state && state->isCoursewareAuthorized()) {
                toast(uiText("authorizeCourswareMaxNum").arg(1));
                return;
            }
        }
    }
    TeacherClassBoard *board = teacherBoard();
    if (!board)
        return;
    UserState *state = users->getOrCreateUserState(targetId);
    // The change is announced only when the value differs, but the board below is told in either
    // case.
    if (state->isCoursewareAuthorized() != flag) {
        state->setCoursewareAuthorized(flag);
        state->notifyCoursewareAuthorized();
    }
    board->setAuthorizeCoursware(targetId, flag);
    // The page is updated through the queued signal, so it reads the state after this function has
    // finished.
    emit signal_notifyUpdateUI(state);
}

// Leaves the page's record to slot_studentSeatUpStatusChanged and only raises the dialog again
// after the board has acted.
void StudentGroupDialog::seatUp(QString targetId, bool flag)
{
    TeacherClassBoard *board = teacherBoard();
    if (!board)
        return;
    board->seatUp(targetId, flag);
    bringToFront();
}

// Needs both the group and the board, and moves only the members who are online now.
void StudentGroupDialog::seatUpForGroup(QString groupId, bool flag)
{
    SmallClassGroupManager *groups = SmallClassGroupManager::instance();
    const SmallClassGroup *group = groups->group(groupId);
    TeacherClassBoard *board = teacherBoard();
    if (!group || !board)
        return;
    board->seatUpStudents(groups->onlineMembers(group), flag);
    bringToFront();
}

// The order matters: parsing puts the page's grouping into the manager, and sendGroupInfo, which
// is given no JSON, sends what the manager then holds.
void StudentGroupDialog::saveGroup(QString groupInfoJson)
{
    SmallClassGroupManager *groups = SmallClassGroupManager::instance();
    groups->parseGroupList(groupInfoJson);
    groups->sendGroupInfo(true);
    reportUserOpt(QStringLiteral("common"), QStringLiteral("73"), QStringLiteral("Grouping_Click"), ReportParams(),
                  QStringLiteral("Grouping_Click"), 0);
}
