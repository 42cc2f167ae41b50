/*
 * Runs a reward in two halves: a request that passes the mode, limit and repeat checks before the
 * business service is called, and an answer that comes back through the service's signals. A
 * recorded award gets an animation id, is remembered as given, goes to the channel and is then
 * announced to the local boards. The count that the limit is checked against changes only when the
 * service reports it, not when a reward is sent. The repeat guard's user id is shared by the
 * process, while its time belongs to each instance.
 */
#include "modules/reward/ClassReward.h"

#include "ClientContext.h"
#include "adapter/business/BusinessService.h"
#include "adapter/channelmanager/MsgChannelManager.h"
#include "logtext/LoggedMessage.h"
#include "model/ClassEntry.h"
#include "model/RunTimeState.h"
#include "model/User.h"
#include "model/UserManager.h"
#include "report/ReportFunctions.h"
#include "utils/viewutility/ViewUtility.h"
#include "utils/viewutility/WindowHost.h"

#include <QDateTime>
#include <QDebug>
#include <QJsonArray>
#include <QJsonDocument>
#include <QJsonObject>
#include <cstdlib>
#include <ctime>

namespace {

const int kRepeatGuardMs = 2000;
// Compared with the class count in mode 1: at 999 a reward still passes, at 1000 it is refused.
const int kOneToOneLimit = 1000;
// Awards given that the room has not echoed yet, at the most.
const int kGivenKept = 256;

// Shared by every instance of the process: the first target of the last single reward.
QString &lastRewardedUserId()
{
    static QString id;
    return id;
}

} // namespace

// A limit of 0 means no limit to check(), so only mode 1 is capped.
ClassReward::ClassReward(int classMode) : m_mode(classMode), m_rewardLimit(classMode == 1 ? kOneToOneLimit : 0)
{
    qDebug() << "ClassReward::ClassReward: classMode=" << classMode;
    // A queued connection needs the enum registered at run time to carry it as a signal argument.
    qRegisterMetaType<ClassReward::ClassRewardErrorCode>();
    ClientContext *context = ClientContext::instance();
    BusinessService *service = context ? context->getBusinessService() : nullptr;
    if (!service) {
        qCritical().noquote() << QStringLiteral("[ERROR]: %1 ClassReward::ClassReward: no business service").arg(__LINE__);
        return;
    }
    // Connected once, to the service present now, so the service must be in place before this
    // object is built.
    connect(service, &BusinessService::signal_getClassReward, this, &ClassReward::onGetClassReward);
    connect(service, &BusinessService::signal_sendClassRewardFailed, this, &ClassReward::onSendClassRewardFailed);
    connect(service, &BusinessService::signal_sendClassRewardSuccessed, this, &ClassReward::onSendClassRewardSuccessed);
}

qint64 ClassReward::now() const
{
    return m_clock ? m_clock() : QDateTime::currentMSecsSinceEpoch();
}

int ClassReward::rewardUser(const QString &userId, int count)
{
    // Refused ahead of sendReward(), so an unknown user emits no failure signal and leaves the
    // repeat guard as it was.
    if (!UserManager::instance()->findUserState(userId))
        return RewardUnknownUser;
    return sendReward({userId}, count, false);
}

int ClassReward::sendReward(const QList<QString> &targetIds, int count, bool rewardAll)
{
    ClientContext *context = ClientContext::instance();
    RunTimeState *runTime = context ? context->getRunTimeState() : nullptr;
    // This refusal shows its own tip and returns before the emit below, so listeners of
    // onSendRewardFailed hear nothing of it.
    if (runTime && !runTime->isInRoom()) {
        qDebug() << "ClassReward::sendReward: reward-but-channel-disconnect";
        reportUploadTip(QStringLiteral("reward-but-channel-disconnect"));
        // Both text tables carry this key, so the teacher learns why the reward did not go out.
        popTipDialogWithKey(QStringLiteral("waitforreward"), true, windowHost().mainWindow());
        return RewardChannelDisconnected;
    }
    const int result = check(targetIds, count, rewardAll);
    // RewardOk only means that the service took the request; a failure reported later is emitted
    // by onSendClassRewardFailed().
    if (result != RewardOk)
        emit onSendRewardFailed(ClassRewardErrorCode(result));
    return result;
}

int ClassReward::check(const QList<QString> &targetIds, int count, bool rewardAll)
{
    if (m_mode != 1 && m_mode != 2 && m_mode != 4)
        return RewardNotSupported;
    if (m_rewardLimit != 0 && m_rewardCount >= m_rewardLimit)
        return RewardMaxReached;
    // Has to come before the repeat check, because first() needs a non-empty list.
    if (targetIds.isEmpty())
        return RewardNotSupported;
    QString &lastId = lastRewardedUserId();
    // Only the first target is compared. After a reward at 100000 ms, one at 101999 is refused
    // (1999 < 2000) and one at 102000 passes.
    if (m_lastRewardTimeValid && !rewardAll && targetIds.first() == lastId &&
        now() - m_lastRewardTime < kRepeatGuardMs)
        return RewardTooFrequent;
    // A reward for all forgets the last target, so a single reward may follow it at once.
    if (rewardAll) {
        lastId.clear();
        m_lastRewardTimeValid = false;
    } else {
        lastId = targetIds.first();
        // A refused repeat has returned above, so trying again does not prolong the wait.
        m_lastRewardTime = now();
        m_lastRewardTimeValid = true;
    }
    // RewardNetError also stands for a missing class, user or service and for a count of 0 or
    // less, not just for a refusal by the service.
    return callBusiness(targetIds, count, rewardAll) ? RewardOk : RewardNetError;
}

bool ClassReward::callBusiness(const QList<QString> &targetIds, int count, bool rewardAll)
{
    ClientContext *context = ClientContext::instance();
    const ClassEntry *entry = context ? context->getCurrentClass() : nullptr;
    User *user = context ? context->getCurrentUser() : nullptr;
    BusinessService *service = context ? context->getBusinessService() : nullptr;
    if (!entry || !user || !service || targetIds.isEmpty() || count <= 0)
        return false;
    return service->sendClassReward(entry->getClassUniqueId(), user->getToken(), targetIds, count, rewardAll);
}

void ClassReward::onSendClassRewardSuccessed(QList<QString> target_ids, int count, bool, QString data)
{
    ClientContext *context = ClientContext::instance();
    const ClassEntry *entry = context ? context->getCurrentClass() : nullptr;
    if (!entry)
        return;
    QString animationId;
    if (!data.isEmpty()) {
        // Rewrites data in place, so the steps below must follow it: the channel then carries the
        // same animation id that the local boards get.
        getAnimation(animationId, data);
        qDebug().noquote() << "-- " + loggedMessage(data);
        // Stored before the send, so that an echo cannot come ahead of the entry that takeGiven()
        // looks for.
        rememberGiven(data);
        // The channel manager's award operation is sendClassReward; it emits "award_new".
        MsgChannelManager::instance()->sendClassReward(entry->getClassUniqueId(), data);
    }
    // Also reached when data is empty or unusable; the animation id is then empty.
    emit onRewardFired(target_ids, count, animationId);
}

void ClassReward::rememberGiven(const QString &data)
{
    // Text that is not JSON, or has no "data" array, gives an empty array and adds nothing.
    const QJsonArray elements = QJsonDocument::fromJson(data.toUtf8()).object().value(QStringLiteral("data")).toArray();
    for (const QJsonValue &element : elements) {
        const QJsonObject award = element.toObject();
        const QJsonValue target = award.value(QStringLiteral("targetid"));
        // The id may be a JSON number or a string; format 'f' with no decimals turns 2002 into
        // "2002", without an exponent for large ids.
        const QString id = target.isDouble() ? QString::number(target.toDouble(), 'f', 0) : target.toString();
        if (!id.isEmpty())
            m_given.append({id, award.value(QStringLiteral("rcnt")).toVariant().toInt()});
    }
    // The oldest entries go first: a 257th pair pushes out the first one.
    while (m_given.size() > kGivenKept)
        m_given.removeFirst();
}

// Removes just the first match, so a pair that was given twice can be taken twice.
bool ClassReward::takeGiven(const QString &userId, int count)
{
    for (int i = 0; i < m_given.size(); ++i) {
        if (m_given.at(i).first == userId && m_given.at(i).second == count) {
            m_given.removeAt(i);
            return true;
        }
    }
    return false;
}

bool ClassReward::getAnimation(QString &animationId, QString &data)
{
    QJsonParseError error;
    QJsonDocument document = QJsonDocument::fromJson(data.toUtf8(), &error);
    if (error.error != QJsonParseError::NoError || !document.isObject()) {
        qDebug() << "jsonError.";
        return false;
    }
    QJsonObject object = document.object();
    if (!object.contains(QStringLiteral("data")))
        return false;
    std::srand(unsigned(std::time(nullptr)));
    // Drawn once per award, so all its targets play the same animation.
    animationId = QString::number(std::rand() % 3);
    QJsonArray elements = object.value(QStringLiteral("data")).toArray();
    for (int i = 0; i < elements.size(); ++i) {
        // Qt's JSON values are copies: the changed element must be put back into the array, and
        // the array back into the object below.
        QJsonObject element = elements.at(i).toObject();
        element.insert(QStringLiteral("animation_id"), animationId);
        elements.replace(i, element);
    }
    object.insert(QStringLiteral("data"), elements);
    data = QString::fromUtf8(QJsonDocument(object).toJson(QJsonDocument::Indented));
    return true;
}

void ClassReward::onSendClassRewardFailed()
{
    // The service's signal gives no reason, so there is one code for all its failures.
    emit onSendRewardFailed(RewardNetError);
}

void ClassReward::onGetClassReward(int rewardCount)
{
    if (rewardCount == m_rewardCount)
        return;
    // Set before the signal, so that a receiver calling rewardCount() already reads the new value.
    m_rewardCount = rewardCount;
    emit onRewardCountChanged(rewardCount);
}

bool ClassReward::getRewardFromServer()
{
    ClientContext *context = ClientContext::instance();
    const ClassEntry *entry = context ? context->getCurrentClass() : nullptr;
    User *user = context ? context->getCurrentUser() : nullptr;
    if (!entry || !user)
        return false;
    qDebug().noquote() << "ClassReward::getRewardFromServer:" + entry->getClassUniqueId();
    BusinessService *service = context->getBusinessService();
    // A status below 2 is a class that has not started, which has no counts to ask for.
    if (!service || entry->getStatus() < 2)
        return false;
    // The empty user id asks for the whole class; requestUserReward() passes a real one to the
    // same call.
    return service->getClassReward(entry->getClassUniqueId(), user->getToken(), QString());
}

void ClassReward::requestUserReward(const QString &userId)
{
    ClientContext *context = ClientContext::instance();
    const ClassEntry *entry = context ? context->getCurrentClass() : nullptr;
    User *user = context ? context->getCurrentUser() : nullptr;
    if (!entry || !user || entry->isExperienceLesson())
        return;
    BusinessService *service = context->getBusinessService();
    if (service && entry->getStatus() > 1)
        service->getClassReward(entry->getClassUniqueId(), user->getToken(), userId);
}
