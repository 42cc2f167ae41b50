#include "model/serialization/StateLocalSaver.h"

#include "ClientContext.h"
#include "adapter/imsession/NotificationCenter.h"
#include "model/ClassEntry.h"
#include "model/User.h"

#include <QDebug>

namespace {

QString currentUserId()
{
    ClientContext *context = ClientContext::instance();
    const User *user = context ? context->getCurrentUser() : nullptr;
    return user ? user->getId() : QString();
}

} // namespace

void StateLocalSaver::init()
{
    if (!m_loginConnection) {
        m_loginConnection = connect(NotificationCenter::instance(), &NotificationCenter::signal_userLogin, this,
                                    &StateLocalSaver::onUserLogin, Qt::QueuedConnection);
    }
    const QString userId = currentUserId();
    if (!userId.isEmpty())
        onUserLogin(userId);
}

void StateLocalSaver::uninit()
{
    disconnect(m_loginConnection);
    m_loginConnection = {};
}

void StateLocalSaver::onUserLogin(const QString &userId)
{
    qDebug().noquote() << "StateLocalSaver::onUserLogin:" << userId;
}

// Keys are bound by a separator that ids never carry, so two bindings cannot collide.
QString StateLocalSaver::courseKey(const QString &key) const
{
    return QStringLiteral("course\x1f%1\x1f%2\x1f%3\x1f%4").arg(currentUserId(), m_institutionId, m_classId, key);
}

QString StateLocalSaver::userKey(const QString &key) const
{
    return QStringLiteral("user\x1f%1\x1f%2").arg(currentUserId(), key);
}

QString StateLocalSaver::getDataBindCourse(const QString &key) const
{
    return m_values.value(courseKey(key));
}

void StateLocalSaver::saveDataBindCourse(const QString &key, const QString &value, int)
{
    m_values.insert(courseKey(key), value);
}

QString StateLocalSaver::getDataBindUser(const QString &key) const
{
    return m_values.value(userKey(key));
}

void StateLocalSaver::saveDataBindUser(const QString &key, const QString &value)
{
    m_values.insert(userKey(key), value);
}

void StateLocalSaver::initClassSaveData()
{
    ClientContext *context = ClientContext::instance();
    const ClassEntry *entry = context ? context->getCurrentClass() : nullptr;
    m_institutionId = entry ? QString::number(entry->getInstitutionId()) : QString();
    m_classId = entry ? entry->getId() : QString();
    QMetaObject::invokeMethod(this, &StateLocalSaver::signal_classSaveDataReadFinished, Qt::QueuedConnection);
}
