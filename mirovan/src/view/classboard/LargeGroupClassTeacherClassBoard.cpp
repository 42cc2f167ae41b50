/*
 * Keeps the group registry in step with the class messages and the players in step with the
 * registry. Join messages pass through the inherited handlers, which yield the user, and then
 * through fileIntoGroup; stream messages are recorded in the registry and reach the players
 * directly. When the registry signals a move, doNextGroup swaps one group's players for the next
 * one's, using the streams recorded so far. The registry is a singleton shared beyond this board,
 * so leaving the class resets it.
 */
#include "view/classboard/LargeGroupClassTeacherClassBoard.h"

#include "adapter/imsession/NotificationCenter.h"
#include "logtext/LoggedMessage.h"
#include "model/ClassEntry.h"
#include "model/User.h"
#include "modules/large_group_class/LargeGroupClassGroupNameButton.h"
#include "plugins/GroupManager.h"
#include "utils/json/Json.h"
#include "utils/viewutility/ViewUtility.h"
#include "view/previewcontainer/ActorsPreviewFrame.h"

#include <QDateTime>
#include <QDebug>

namespace {

// Unpacks a stream message into a shared record, so the registry and the lists in doNextGroup can
// hold the same object. Type and play mode stay plain integers here and are cast to their enums
// where a player call needs them.
GroupStreamPtr streamOf(const QString &info)
{
    Json json(info);
    auto stream = GroupStreamPtr::create();
    stream->roomId = json.getString(QStringLiteral("roomId"));
    stream->actorId = json.getString(QStringLiteral("actorId"));
    stream->actorName = json.getString(QStringLiteral("actorName"));
    stream->actorType = json.getString(QStringLiteral("actorType"));
    stream->streamUrl = json.getString(QStringLiteral("streamUrl"));
    stream->streamType = json.getInt(QStringLiteral("streamType"));
    stream->playMode = json.getInt(QStringLiteral("playMode"));
    stream->streamService = json.getString(QStringLiteral("streamService"));
    return stream;
}

} // namespace

LargeGroupClassGroupNameButton *LargeGroupClassTeacherClassBoard::groupNamePlate() const
{
    return m_groupNamePlate;
}

LargeGroupClassTeacherClassBoard::LargeGroupClassTeacherClassBoard(QWidget *parent) : TeacherClassBoard(parent)
{
}

QFrame *LargeGroupClassTeacherClassBoard::createContentFrame()
{
    qDebug() << "LargeGroupClassTeacherClassBoard::createContentFrame";
    QFrame *content = TeacherClassBoard::createContentFrame();
    m_groupNamePlate = new LargeGroupClassGroupNameButton(content);
    m_groupNamePlate->hide();
    m_groupNamePlate->raise();
    GroupManager *groups = GroupManager::instance();
    // UniqueConnection matters if the content frame is ever built again on the same board: a
    // second connection would run doNextGroup twice for one signal, and the stage would move two
    // groups on. Qt drops both connections when the board is destroyed.
    connect(groups, &GroupManager::signal_onNextGroup, this, &LargeGroupClassTeacherClassBoard::onNextGroup,
            Qt::UniqueConnection);
    connect(groups, &GroupManager::signal_updateSeat, this, &LargeGroupClassTeacherClassBoard::onUpdateSeat,
            Qt::UniqueConnection);
    return content;
}

// The plate keeps 10 pixels from the right edge: a content 1200 wide and a plate 200 wide give x =
// 990. Its height follows the slider frame if there is one, else the strip's height plus 10.
// Before the plate or the strip exists there is nothing to place.
void LargeGroupClassTeacherClassBoard::contentFrameResized()
{
    TeacherClassBoard::contentFrameResized();
    ActorsPreviewFrame *strip = actorsPreviewFrame();
    if (!m_groupNamePlate || !strip)
        return;
    const int x = contentWidget()->width() - m_groupNamePlate->width() - 10;
    const int y = sliderFrame() ? sliderFrame()->y() : strip->height() + 10;
    m_groupNamePlate->move(x, y);
}

void LargeGroupClassTeacherClassBoard::joinClassRoom(QString roomId)
{
    TeacherClassBoard::joinClassRoom(roomId);
}

// The registry would otherwise carry this class's groups into the next one. The plate keeps its
// own text, so it is emptied separately.
void LargeGroupClassTeacherClassBoard::exitClassRoom(eLeaveFrom leaveMode)
{
    ClassBoard::exitClassRoom(leaveMode);
    GroupManager::instance()->reset();
    if (m_groupNamePlate)
        m_groupNamePlate->setGroupName(QString());
}

void LargeGroupClassTeacherClassBoard::showPlateForStatus()
{
    if (!m_groupNamePlate)
        return;
    const int status = getCurrentClassStatus();
    m_groupNamePlate->setVisible(status == 1 || status == 2);
}

void LargeGroupClassTeacherClassBoard::classStatusUpdated(const ClassEntry *classEntry)
{
    TeacherClassBoard::classStatusUpdated(classEntry);
    showPlateForStatus();
}

// Shows the plate at once, without reading the status as showPlateForStatus does.
void LargeGroupClassTeacherClassBoard::classStarted(const ClassEntry *classEntry)
{
    TeacherClassBoard::classStarted(classEntry);
    if (m_groupNamePlate)
        m_groupNamePlate->setVisible(true);
}

void LargeGroupClassTeacherClassBoard::classEnd(const ClassEntry *classEntry)
{
    TeacherClassBoard::classEnd(classEntry);
    if (m_groupNamePlate)
        m_groupNamePlate->setVisible(false);
}

// Takes the user the inherited handler returned and passes the same pointer on, null included; for
// null nothing is filed. The user always gets the group from the message, but the registry gets an
// empty id once the status is 3: a late join with groupId "7" leaves "7" on the user and hands ""
// to addUser.
User *LargeGroupClassTeacherClassBoard::fileIntoGroup(User *user, const QString &info)
{
    if (!user)
        return nullptr;
    Json json(info);
    const QString groupId = json.getString(QStringLiteral("groupId"));
    const QString groupName = json.getString(QStringLiteral("groupName"));
    user->setGroupId(groupId);
    user->setGroupName(groupName);
    const bool ended = getCurrentClassStatus() == 3;
    GroupManager::instance()->addUser(ended ? QString() : groupId, groupName, user);
    return user;
}

User *LargeGroupClassTeacherClassBoard::userJoined(QString info)
{
    qDebug().noquote() << "LargeGroupClassTeacherClassBoard::userJoined: " + loggedMessage(info);
    return fileIntoGroup(TeacherClassBoard::userJoined(info), info);
}

// The acknowledgement takes the same route as a join, so users learned of either way end up in the
// registry.
User *LargeGroupClassTeacherClassBoard::userJoinedAck(QString info)
{
    qDebug().noquote() << "LargeGroupClassTeacherClassBoard::userJoinedAck: " + loggedMessage(info);
    return fileIntoGroup(TeacherClassBoard::userJoinedAck(info), info);
}

// The message is decoded by the inherited handler; the id it returns is the key for the registry,
// so this call has to come first.
QString LargeGroupClassTeacherClassBoard::userLeft(QString info)
{
    const QString userId = TeacherClassBoard::userLeft(info);
    GroupManager::instance()->removeUser(userId);
    return userId;
}

// Only a stream whose actor is in the stage group is played now. It is recorded in either case,
// because doNextGroup later finds a group's streams in the registry alone; an unrecorded one would
// stay dark when its group comes on stage.
void LargeGroupClassTeacherClassBoard::streamAdded(QString streamInfo)
{
    qDebug().noquote() << "LargeGroupClassTeacherClassBoard::streamAdded: " + loggedMessage(streamInfo);
    const GroupStreamPtr stream = streamOf(streamInfo);
    GroupManager *groups = GroupManager::instance();
    if (groups->isInCurrentGroup(stream->actorId))
        doAddStream(stream->roomId, stream->actorId, stream->actorName, stream->actorType, stream->streamUrl,
                    StreamType(stream->streamType), StreamPlayMode(stream->playMode), stream->streamService);
    groups->addStream(stream);
}

// The URL identifies the stream for both the player and the registry. The group is not checked, so
// the player call is also made for streams off the stage.
void LargeGroupClassTeacherClassBoard::streamRemoved(QString streamInfo)
{
    qDebug().noquote() << "LargeGroupClassTeacherClassBoard::streamRemoved: " + loggedMessage(streamInfo);
    const QString streamUrl = Json(streamInfo).getString(QStringLiteral("streamUrl"));
    doRemoveStream(streamUrl);
    GroupManager::instance()->removeStream(streamUrl);
}

// The player is told only the new type and play mode, while the registry gets the whole record, so
// a later doNextGroup plays the stream in its changed form.
void LargeGroupClassTeacherClassBoard::streamChanged(QString streamInfo)
{
    qDebug().noquote() << "LargeGroupClassTeacherClassBoard::streamChanged: " + loggedMessage(streamInfo);
    const GroupStreamPtr stream = streamOf(streamInfo);
    doChangeStream(stream->streamUrl, StreamType(stream->streamType), StreamPlayMode(stream->playMode));
    GroupManager::instance()->updateStream(stream);
}

void LargeGroupClassTeacherClassBoard::onNextGroup()
{
    doNextGroup(false, QString());
}

// groupId counts only when up is true: ("7", true) moves to group "7", ("7", false) moves on to
// the next group.
void LargeGroupClassTeacherClassBoard::onUpdateSeat(const QString &groupId, bool up)
{
    doNextGroup(up, groupId);
}

// The order is essential. The leaving streams must be collected before moveToGroup, since
// currentGroupStreams answers for whichever group is on stage at that moment. The lists hold
// shared pointers, so the records stay alive through the loops even if the registry lets go of
// them. A move that ends on the same group takes its players down and starts them again.
void LargeGroupClassTeacherClassBoard::doNextGroup(bool up, const QString &groupId)
{
    GroupManager *groups = GroupManager::instance();
    QList<GroupStreamPtr> leaving;
    groups->currentGroupStreams(leaving);
    for (const GroupStreamPtr &stream : qAsConst(leaving)) {
        qDebug().noquote() << " doRemoveStream:" + loggedMessage(stream->streamUrl);
        doRemoveStream(stream->streamUrl);
    }
    groups->moveToGroup(up ? groupId : QString());
    QList<GroupStreamPtr> coming;
    groups->currentGroupStreams(coming);
    for (const GroupStreamPtr &stream : qAsConst(coming)) {
        qDebug().noquote() << " doAddStream:" + loggedMessage(stream->streamUrl);
        doAddStream(stream->roomId, stream->actorId, stream->actorName, stream->actorType, stream->streamUrl,
                    StreamType(stream->streamType), StreamPlayMode(stream->playMode), stream->streamService);
    }
    // Sent last, so that receivers find the new stage group set and its players already requested.
    emit groups->signal_seatUpdated();
}

void LargeGroupClassTeacherClassBoard::startClass()
{
    qDebug() << "LargeGroupClassTeacherClassBoard::startClass()";
    const ClassEntry *entry = currentClass();
    if (!entry) {
        qDebug() << "-- class is null";
        // The header bar disabled its button before asking: without a result it stays disabled.
        sendToggleResult(nullptr, ToggleFailed);
        return;
    }
    if (entry->getStatus() == 1) {
        // Whole minutes, cut off: 60 min 59 s gives 60 and may start, 61 min gives 61 and is
        // refused. A start time already past gives zero or less and passes. The limit applies in
        // status 1 only.
        const qint64 minutes = QDateTime::currentDateTime().msecsTo(entry->getLocalStartTime()) / 60000;
        if (minutes > 60) {
            popTipDialogWithKey(QStringLiteral("beforeclassonehourlimit"), true, this);
            // The refusal is reported too, so whoever asked gets an answer along with the tip.
            emit NotificationCenter::instance()->signal_toggleClassResult(entry, ToggleTooEarly);
            return;
        }
    }
    TeacherClassBoard::startClass();
}
