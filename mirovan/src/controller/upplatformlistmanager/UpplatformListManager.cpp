/*
 * Keeps the set of users on stage from the teacher's messages and asks for stream geometry when it
 * changes as a whole. start() connects the slots to the stream and message sessions; a float list
 * replaces the set, and joins and departures empty or trim it. Each query also depends on the
 * teacher's version: with an old one everybody counts as on stage, whatever the set holds. In
 * class mode 3 the public methods and slots do nothing and isUpPlatform() is false.
 */
#include "controller/upplatformlistmanager/UpplatformListManager.h"

#include "ClientContext.h"
#include "adapter/imsession/DefaultImSession.h"
#include "adapter/imsession/streamsession/StreamSession.h"
#include "logtext/LoggedMessage.h"
#include "model/ClassEntry.h"
#include "model/User.h"
#include "model/UserManager.h"
#include "utils/json/Json.h"

#include <QDebug>
#include <QStringList>

namespace {

// Large classes have no stage: their students never float a seat.
constexpr int kLargeClassMode = 3;
// A class that has ended asks nothing any more.
constexpr int kClassEnded = 3;

} // namespace

// Only a reference is kept, so holders the board adds or removes later are seen by the next
// requestGeometries().
UpplatformListManager::UpplatformListManager(const QList<UpplatformStreamHolder> &streamHolders, QObject *parent)
    : QObject(parent), m_streamHolders(streamHolders)
{
}

// Asked at each call rather than stored, since the class can change during the manager's life.
// Without a context the manager is not inert.
bool UpplatformListManager::isInert() const
{
    ClientContext *context = ClientContext::instance();
    return context && context->getClassMode() == kLargeClassMode;
}

// Only these two exact texts count as old; a missing version or "1.1" does not.
bool UpplatformListManager::isOldTeacherVersion() const
{
    return m_teacherVersion == QLatin1String("1") || m_teacherVersion == QLatin1String("1.0");
}

void UpplatformListManager::disconnectAll()
{
    if (StreamSession *streams = StreamSession::instance())
        disconnect(streams, &StreamSession::signal_floatstream, this, &UpplatformListManager::slot_uploadPlatformList);
    if (DefaultImSession *session = DefaultImSession::instance()) {
        disconnect(session, &ImSession::signal_teacherJoined, this, &UpplatformListManager::slot_teacherJoined);
        disconnect(session, &ImSession::signal_teacherJoinedAck, this, &UpplatformListManager::slot_teacherJoinedAck);
        disconnect(session, &ImSession::signal_userLeft, this, &UpplatformListManager::slot_userLeft);
    }
}

void UpplatformListManager::start()
{
    if (isInert())
        return;
    // Old connections go first, so a repeated start() still handles each signal once.
    disconnectAll();
    if (StreamSession *streams = StreamSession::instance())
        connect(streams, &StreamSession::signal_floatstream, this, &UpplatformListManager::slot_uploadPlatformList,
                Qt::UniqueConnection);
    if (DefaultImSession *session = DefaultImSession::instance()) {
        connect(session, &ImSession::signal_teacherJoined, this, &UpplatformListManager::slot_teacherJoined,
                Qt::UniqueConnection);
        connect(session, &ImSession::signal_teacherJoinedAck, this, &UpplatformListManager::slot_teacherJoinedAck,
                Qt::UniqueConnection);
        connect(session, &ImSession::signal_userLeft, this, &UpplatformListManager::slot_userLeft,
                Qt::UniqueConnection);
    }
}

void UpplatformListManager::stop()
{
    if (isInert())
        return;
    // Only the set is emptied. m_teacherVersion stays, so after an old teacher isUpPlatform()
    // remains true for everybody.
    m_onStage.clear();
    disconnectAll();
}

bool UpplatformListManager::isUpPlatform(const QString &userId) const
{
    if (isInert())
        return false;
    return isOldTeacherVersion() || m_onStage.contains(userId);
}

void UpplatformListManager::changUpPlatform(const QString &userId, bool up)
{
    if (isInert())
        return;
    qInfo().noquote() << "UpplatformListManager::changUpPlatform:" + loggedMessage(userId) +
                             ",up:" + (up ? QStringLiteral("true") : QStringLiteral("false"));
    if (up)
        m_onStage.insert(userId, true);
    else
        m_onStage.remove(userId);
}

void UpplatformListManager::slot_teacherJoined(const QString &message)
{
    if (isInert())
        return;
    Json json(message);
    if (json.getString(QStringLiteral("actorType")) != QLatin1String("teacher"))
        return;
    // A teacher who joins starts with an empty stage. No geometry is asked for here; that waits
    // for the acknowledgement or a new list.
    m_onStage.clear();
    m_teacherVersion = json.getString(QStringLiteral("version"));
    qDebug().noquote() << "UpplatformListManager::teacher join,version:" + loggedMessage(m_teacherVersion);
}

void UpplatformListManager::slot_teacherJoinedAck(const QString &message)
{
    if (isInert())
        return;
    Json json(message);
    if (json.getString(QStringLiteral("actorType")) != QLatin1String("teacher"))
        return;
    m_teacherVersion = json.getString(QStringLiteral("version"));
    qDebug().noquote() << "UpplatformListManager::teacher join ack,version:" + loggedMessage(m_teacherVersion);
    // An old teacher has everybody on stage without any list, so the acknowledgement is the moment
    // to ask. The set itself is left as it is, unlike on a join.
    if (isOldTeacherVersion())
        requestGeometries();
}

void UpplatformListManager::slot_userLeft(const QString &message)
{
    if (isInert())
        return;
    Json json(message);
    if (json.getString(QStringLiteral("actorType")) == QLatin1String("teacher")) {
        m_onStage.clear();
        qDebug() << "UpplatformListManager::teacher left,clear list";
        return;
    }
    // Anyone but the teacher takes only their own seat along; an id that is not in the set changes
    // nothing.
    const QString id = json.getString(QStringLiteral("actorId"));
    m_onStage.remove(id);
    qDebug().noquote() << "UpplatformListManager::student left,remove user:" + loggedMessage(id);
}

void UpplatformListManager::slot_uploadPlatformList(const QString &message, const QString &senderId)
{
    if (isInert())
        return;
    qInfo().noquote() << "UpplatformListManager::slot_uploadPlatformList:" + loggedMessage(message);
    // Checked before the set is emptied: a forged list must not take anyone off stage either.
    if (!UserManager::instance()->isTeacherOrAssistant(senderId)) {
        qWarning().noquote() << "UpplatformListManager::slot_uploadPlatformList: list from " +
                                    loggedMessage(senderId) + " dropped: the sender is neither the teacher nor an assistant";
        return;
    }
    // Emptied before the message is parsed, so a list from a permitted sender with a wrong api or
    // cmd leaves nobody on stage.
    m_onStage.clear();
    Json json(message);
    if (json.getString(QStringLiteral("api")) != QLatin1String("floatstream")) {
        qWarning() << "UpplatformListManager::slot_uploadPlatformList:api not right";
        return;
    }
    // The command is read as text and parsed a second time, which accepts both a nested object and
    // a string holding JSON.
    Json command(json.getString(QStringLiteral("command")));
    if (command.getString(QStringLiteral("cmd")) != QLatin1String("floatPreviewList")) {
        qWarning() << "UpplatformListManager::slot_uploadPlatformList:cmd not right";
        return;
    }
    // Empty parts are kept: "s2,,s3" puts "s2", "" and "s3" in the set.
    const QStringList seats = command.getString(QStringLiteral("seats")).split(QLatin1Char(','));
    for (const QString &seat : seats)
        m_onStage.insert(seat, true);
    requestGeometries();
    qInfo().noquote() << "UpplatformListManager::seats:" +
                             loggedMessage(QStringList(m_onStage.keys()).join(QLatin1Char(',')));
}

// Sends one request per holder that has a user, plays a remote stream and is on stage. With seats
// "s2,s3" where s3 is a local camera, only s2 is asked for. Under an old teacher the stage test
// passes for everybody, so each remote holder with a user is asked for. Nothing is sent without a
// current class or stream session, or once the class has ended.
void UpplatformListManager::requestGeometries()
{
    ClientContext *context = ClientContext::instance();
    const ClassEntry *entry = context ? context->getCurrentClass() : nullptr;
    StreamSession *streams = StreamSession::instance();
    if (!entry || entry->getStatus() == kClassEnded || !streams)
        return;
    for (const UpplatformStreamHolder &holder : m_streamHolders) {
        if (!holder.user || holder.sourceType != VideoSourceRemotePlayer || !isUpPlatform(holder.user->getId()))
            continue;
        streams->requestStreamGeometry(holder.user->getId(), holder.streamType, holder.streamUrl,
                                       entry->getTeacherId());
    }
}
