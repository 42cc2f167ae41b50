/*
 * Ties small text values to the signed-in user or the current class and drives the loads that fill
 * serializationCenter's cache. A login starts the user load, whose end sets userDataReady and so
 * opens the user calls. Entering a class starts a chain: initClassSaveData loads the class values,
 * their finished signal starts the document load, and the end of that emits
 * signal_classSaveDataReadFinished. init has to run first, since it makes the connections that
 * carry these steps.
 */
#include "model/serialization/StateLocalSaver.h"

#include "ClientContext.h"
#include "model/ClassEntry.h"
#include "model/ModelHost.h"
#include "model/User.h"
#include "model/serialization/serializationCenter.h"

#include <QDebug>

// Static because the static user calls test it; true only between a finished user load and the
// next logout or init.
bool StateLocalSaver::userDataReady = false;

namespace {

const User *currentUser()
{
    ClientContext *context = ClientContext::instance();
    return context ? context->getCurrentUser() : nullptr;
}

const ClassEntry *currentClass()
{
    ClientContext *context = ClientContext::instance();
    return context ? context->getCurrentClass() : nullptr;
}

void reportError(const QString &text)
{
    qWarning().noquote() << "reportCommonTip: error" << text;
    modelHost().reportCommonTip(QStringLiteral("error"), text);
}

} // namespace

void StateLocalSaver::init()
{
    userDataReady = false;
    // Drops the connections of an earlier init, so a second call does not run each slot twice.
    uninit();
    serializationCenter *center = serializationCenter::instance();
    // The three read signals are emitted on the persistence thread; the queued connections bring
    // their slots back to the thread this object lives in, where userDataReady and the class ids
    // are used.
    m_connections = {
        modelHost().connectUserLogin(this, [this](const QString &userId) { slot_onUserLogIn(userId); }),
        modelHost().connectUserLogOut(this, [this] { slot_onUserLogOut(); }),
        connect(center, &serializationCenter::signal_commondata_read_finished, this,
                &StateLocalSaver::slot_onCommondata_read_finished, Qt::QueuedConnection),
        connect(center, &serializationCenter::signal_classdata_read_finished, this,
                &StateLocalSaver::slot_onClassCommonData_read_finished, Qt::QueuedConnection),
        connect(center, &serializationCenter::signal_docinfo_read_finished, this,
                &StateLocalSaver::slot_onClassDocData_read_finished, Qt::QueuedConnection),
    };
    // Only once connected: the store's reading thread may finish before this returns.
    if (const User *user = currentUser())
        slot_onUserLogIn(user->getId());
}

void StateLocalSaver::uninit()
{
    // Only the handles kept by init are cut, so connections others made to this object's signals
    // stay.
    for (const QMetaObject::Connection &connection : qAsConst(m_connections))
        disconnect(connection);
    m_connections.clear();
}

void StateLocalSaver::saveDataBindCourse(const QString &key, const QString &value, bool neverExpire)
{
    const ClassEntry *entry = currentClass();
    if (!entry) {
        qWarning() << "error:saveDataBindCourse but classentry is null";
        reportError(QStringLiteral("saveDataBindCourse-but-user-is-null-") + key);
        return;
    }
    // Class values are keyed by the class's unique id, while its documents are keyed by
    // institution id and class id.
    serializationCenter::instance()->saveCommonDataForClass(entry->getClassUniqueId(), key, value, neverExpire);
}

QString StateLocalSaver::getDataBindCourse(const QString &key)
{
    const ClassEntry *entry = currentClass();
    if (!entry) {
        qWarning().noquote() << "error:getDataBindCourse but classentry is null:" + key;
        reportError(QStringLiteral("getDataBindCourse-but-user-is-null-") + key);
        return QString();
    }
    // An absent key and a missing class both give an empty string.
    return serializationCenter::instance()->getCommonDataForClass(entry->getClassUniqueId(), key);
}

// The user a user value binds to: none (with the log and report of the operation) before the
// user's values are loaded or without a signed-in user.
const User *StateLocalSaver::readyUser(const char *operation, const QString &key)
{
    // Before the load ends this is only logged; a missing user, below, is also reported to the
    // host. Calls made too early are thus refused without a tip.
    if (!userDataReady) {
        qWarning().noquote() << QStringLiteral("error:%1 but userdata not init yet:").arg(QLatin1String(operation)) + key;
        return nullptr;
    }
    const User *user = currentUser();
    if (!user) {
        qWarning().noquote() << QStringLiteral("error:%1 but user is null:").arg(QLatin1String(operation)) + key;
        reportError(QStringLiteral("%1-but-user-is-null-").arg(QLatin1String(operation)) + key);
    }
    return user;
}

void StateLocalSaver::saveDataBindUser(const QString &key, const QString &value, bool neverExpire)
{
    if (const User *user = readyUser("saveDataBindUser", key))
        serializationCenter::instance()->saveCommonDataForUser(user->getId(), key, value, neverExpire);
}

QString StateLocalSaver::getDataBindUser(const QString &key)
{
    const User *user = readyUser("getDataBindUser", key);
    // Not loaded, not signed in and never stored all read as an empty string.
    return user ? serializationCenter::instance()->getCommonDataForUser(user->getId(), key) : QString();
}

void StateLocalSaver::initClassSaveData()
{
    const ClassEntry *entry = currentClass();
    if (!entry) {
        qDebug() << "initClassSaveData:initClassSaveData:curclass is null";
        return;
    }
    qDebug() << "initClassSaveData:initClassSaveData:start";
    // Kept before the load starts, because slot_onClassCommonData_read_finished takes both ids
    // from here to load the documents.
    m_institutionId = QString::number(entry->getInstitutionId());
    m_classId = entry->getId();
    serializationCenter::instance()->initCommonDataForClass(entry->getClassUniqueId());
}

void StateLocalSaver::resetClassSaveData()
{
    // Clears the class's cached values and document state; the stored rows are not touched.
    serializationCenter::instance()->resetClassCommonData();
    serializationCenter::instance()->resetDocInfo();
    m_institutionId.clear();
    m_classId.clear();
}

void StateLocalSaver::slot_onUserLogIn(QString userId)
{
    // Only starts the load: user values stay refused until slot_onCommondata_read_finished runs.
    serializationCenter::instance()->initCommonData(userId);
}

void StateLocalSaver::slot_onUserLogOut()
{
    // Closed before the cached values go, so user calls are refused until the next user's load has
    // ended.
    userDataReady = false;
    serializationCenter::instance()->resetUser();
}

void StateLocalSaver::slot_onCommondata_read_finished()
{
    userDataReady = true;
}

// Second step of the class load; it waits for the class values so that the one final signal covers
// both values and documents.
void StateLocalSaver::slot_onClassCommonData_read_finished()
{
    qDebug().noquote() << "initClassSaveData:StateLocalSaver:start initDocInfoForClass:" + m_institutionId + "," +
                              m_classId;
    serializationCenter::instance()->initDocInfo(m_institutionId, m_classId);
}

// Last step of the class load: values, document list and document entries are all in the cache by
// now.
void StateLocalSaver::slot_onClassDocData_read_finished()
{
    emit signal_classSaveDataReadFinished();
}
