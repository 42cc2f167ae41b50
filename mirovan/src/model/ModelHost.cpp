/*
 * Supplies the do-nothing defaults of the host interface and the process-wide pointer through
 * which the records reach the client. The defaults that return something give an empty, false,
 * zero or null result, so callers need no null check and a client overrides just what it offers.
 * modelHost reads the pointer at each call, so a host set later is used from the next call on.
 */
#include "model/ModelHost.h"

#include <atomic>

namespace {

// Not owned: setModelHost replaces the pointer without deleting the earlier host, which must
// outlive its use.
std::atomic<ModelHost *> g_host{nullptr};

} // namespace

void ModelHost::announceClass(ClassNotice, const ClassEntry *, const QString &) {}

void ModelHost::announceTeacher(TeacherNotice) {}

void ModelHost::announceRankScore(const QString &, int) {}

void ModelHost::connectLightWeightResponse(ClassEntry *, bool) {}

QMetaObject::Connection ModelHost::connectUserLogin(QObject *, std::function<void(QString)>)
{
    // A default-made connection tests as false, which tells the caller that nothing was connected.
    return QMetaObject::Connection();
}

QMetaObject::Connection ModelHost::connectUserLogOut(QObject *, std::function<void()>)
{
    return QMetaObject::Connection();
}

void ModelHost::reportWrongClassState(bool, const QString &) {}

void ModelHost::reportClassOperate(bool, const QString &) {}

void ModelHost::reportClassOperateResult(bool, int, const QString &) {}

void ModelHost::reportVirovovuAuthorized(bool) {}

void ModelHost::reportVirovovuAuthResult(bool, const QString &, int) {}

void ModelHost::reportCommonTip(const QString &, const QString &) {}

int ModelHost::currentRecordMode() const
{
    return 0;
}

bool ModelHost::hasDeviceControl() const
{
    return false;
}

bool ModelHost::isAudioMuted(const QString &) const
{
    return false;
}

void ModelHost::experienceLessonStatusChanged(const ClassEntry *) {}

void ModelHost::sendUserState(const QString &, const QString &, const QString &) {}

void ModelHost::syncNoteState(int, bool, const QString &) {}

void ModelHost::sendSmallClassGroupInfo(bool) {}

bool ModelHost::connectUserStates(UserManager *)
{
    return false;
}

void ModelHost::connectRewardChanges(QObject *, std::function<void(QString, int, int)>) {}

void ModelHost::disconnectBusinessService(QObject *) {}

QObject *ModelHost::businessService() const
{
    return nullptr;
}

QStringList ModelHost::requestInnerInstId(const QString &, int)
{
    return {};
}

ModelHost::ClassAnswer ModelHost::startClass(const QString &, const QString &, const QString &, int, const QString &)
{
    // The default code is the transport error, so a start without a service reads as failed and
    // not as accepted.
    return {};
}

ModelHost::ClassAnswer ModelHost::endClass(const QString &, const QString &, const QString &, const QString &)
{
    return {};
}

void ModelHost::connectClassAnswers(ClassEntry *) {}

void ModelHost::getRemoteRawData(int, int, const QString &) {}

void ModelHost::setRemoteRawData(int, int, const QString &, const QString &, const QString &) {}

void ModelHost::connectRemoteRawData(RemoteDataStore *) {}

ModelHost &modelHost()
{
    // Pairs with the release store in setModelHost: a thread that sees the pointer also sees the
    // host fully built.
    ModelHost *host = g_host.load(std::memory_order_acquire);
    if (host)
        return *host;
    static ModelHost noClient;
    return noClient;
}

void setModelHost(ModelHost *host)
{
    g_host.store(host, std::memory_order_release);
}
