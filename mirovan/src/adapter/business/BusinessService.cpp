/*
 * Gives the business calls their answers when there is no business server: nothing here opens a
 * connection. Calls that return a value give a fixed or default-built result at once. Several
 * calls that report by signal queue a failure through answerLater(), so the caller gets control
 * back before the signal is emitted; others do nothing. The constructor registers the argument
 * types that such signals need when they cross threads.
 */
#include "adapter/business/BusinessService.h"

#include "model/User.h"

#include <QMetaObject>
#include <QMetaType>

namespace {

// Signals that travel queued need their argument types known to the meta-type system.
void registerBusinessTypes()
{
    // The static initialiser runs once per process, even if several services are constructed at
    // the same time.
    static const bool registered = [] {
        qRegisterMetaType<QNetworkReply::NetworkError>("QNetworkReply::NetworkError");
        qRegisterMetaType<QList<QString>>("QList<QString>");
        qRegisterMetaType<ClassStatusResult>("ClassStatusResult");
        qRegisterMetaType<std::shared_ptr<RoomMemberCountResult>>("std::shared_ptr<RoomMemberCountResult>");
        return true;
    }();
    Q_UNUSED(registered)
}

} // namespace

LoginInfo LoginInfo::fromUser(const QString &appId, const User &user)
{
    // The values are matched by position, so their order has to follow the one LoginInfo expects.
    return {appId, user.getId(), user.getName(), user.getType(), user.getToken(), user.getExtra()};
}

// The queued call runs from the event loop of this object's thread, so that loop must be running
// for an answer to arrive. Qt drops the call if the service is destroyed first, so the captured
// this is not used after its end.
void BusinessService::answerLater(std::function<void()> answer)
{
    QMetaObject::invokeMethod(this, std::move(answer), Qt::QueuedConnection);
}

BusinessService::BusinessService(QObject *parent)
    : QObject(parent)
{
    registerBusinessTypes();
}

ResultStatus BusinessService::login(const LoginInfo &, int)
{
    return ResultStatus();
}

ClassStatusResult BusinessService::joinClassRoom(const JoinRoomInfo &, int)
{
    return ClassStatusResult();
}

// Leaving is reported as done, unlike the other yes-or-no calls here, which return false.
bool BusinessService::leaveClassRoom(const QString &, const QString &, const QString &)
{
    return true;
}

LightWeightClassStatusResult BusinessService::joinLightWeightClassRoom(const JoinRoomInfo &, int)
{
    return LightWeightClassStatusResult();
}

InstitutionInfoResult BusinessService::getInstitutionInfo(const GetInstitutionInfo &, int)
{
    return InstitutionInfoResult();
}

QStringList BusinessService::requestInnerInstId(const QString &, int)
{
    return QStringList();
}

ClassActionResult BusinessService::startClass(const QString &, const QString &, const QString &, int,
                                              const QString &)
{
    return ClassActionResult();
}

ClassActionResult BusinessService::endClass(const QString &, const QString &, const QString &, const QString &)
{
    return ClassActionResult();
}

ClassStatusResult BusinessService::getClassStatus(const QString &, const QString &, const QString &)
{
    return ClassStatusResult();
}

// The callback is not used, so a caller must not wait for an answer from this call.
void BusinessService::getClassInfo(const QString &, const QString &, const QString &, const CallbackDescription &)
{
}

bool BusinessService::sendClassReward(const QString &, const QString &, const QList<QString> &, int, bool)
{
    return false;
}

bool BusinessService::getClassReward(const QString &, const QString &, const QString &)
{
    return false;
}

QString BusinessService::getUpdateInfo(const QString &)
{
    return QString();
}

void BusinessService::getQuestionResult(const QString &, const QMap<QString, QString> &)
{
}

UploadPicResult BusinessService::uploadPicture(const QString &, const UploadPicInfo &, const QString &,
                                               const QString &, const QString &, const QString &)
{
    UploadPicResult result;
    // The refusal is set explicitly, so the caller sees a failed upload and not just a
    // default-built result.
    result.code = ResultRefused;
    return result;
}

// The token passed in is left as it was; false tells the caller that no new one was written.
bool BusinessService::updateToken(QString &)
{
    return false;
}

// Neither output string is written, so the caller's old values remain.
bool BusinessService::getImServerAddr(int, int, const QString &, QString &, QString &)
{
    return false;
}

void BusinessService::getServerReplayVideoStatus(const QString &, const QString &)
{
    answerLater([this] {
        // HostNotFoundError is 3 in Qt, so the text sent is net-error-3.
        emit signal_getServerReplayVideoStatusFailed(
            QStringLiteral("net-error-%1").arg(QNetworkReply::HostNotFoundError));
    });
}

void BusinessService::getServerReplayVideoStatusForUser(const QString &, const QString &, const QString &,
                                                        const QString &)
{
    // The arguments are not passed on, because the call used here ignores its strings; the caller
    // gets the same queued failure signal.
    getServerReplayVideoStatus(QString(), QString());
}

QHash<QString, QString> BusinessService::getUserConfigParams(const QString &, const QString &, const QString &,
                                                             const QString &, const QString &)
{
    return QHash<QString, QString>();
}

// The last parameter is an output and stays untouched; only the empty hash is returned.
QHash<QString, QString> BusinessService::getClassConfigParams(const QString &, const QString &, const QString &,
                                                              const QString &, const QString &, const QString &,
                                                              const QString &, const QString &, QString &)
{
    return QHash<QString, QString>();
}

QString BusinessService::getLargeClassLines(const QString &, const QString &, const QString &, const QString &,
                                            const QString &, const QString &, const QString &, const QString &)
{
    return QString();
}

void BusinessService::changeStreamService(const QString &, const QString &, const QString &, const QString &,
                                          const QString &, bool, const QString &)
{
    // The failure carries both the numeric network error and a readable text, and is emitted after
    // this call has returned.
    answerLater([this] {
        emit signal_changeStreamServiceFailed(QNetworkReply::HostNotFoundError, QStringLiteral("no business server"));
    });
}

void BusinessService::getRemoteRawData(int, int, const QString &)
{
    // Only the error code is sent, so the receiver cannot tell from the signal which request
    // failed. The same holds for setRemoteRawData().
    answerLater([this] { emit signal_getRemoteRawDataFailed(QNetworkReply::HostNotFoundError); });
}

void BusinessService::setRemoteRawData(int, int, const QString &, const QString &, const QString &)
{
    answerLater([this] { emit signal_setRemoteRawDataFailed(QNetworkReply::HostNotFoundError); });
}

// No signal follows, neither a time nor a failure.
void BusinessService::fetchServerTime()
{
}

// The int reference is not written, so it keeps the caller's value beside the empty list.
QStringList BusinessService::getVirtualDeviceNames(int &, const QString &)
{
    return QStringList();
}

void BusinessService::getLessonCourseware(const QString &, const QString &)
{
    // Uses the same net-error-3 text as the replay status, under a signal of its own.
    answerLater([this] {
        emit signal_getLessonCoursewareFailed(QStringLiteral("net-error-%1").arg(QNetworkReply::HostNotFoundError));
    });
}

void BusinessService::checkReply(const QNetworkRequest &, QString &body, QString &error)
{
    // The body is emptied so that text from an earlier reply cannot be taken for this one; the
    // error is set on each call.
    body.clear();
    error = QStringLiteral("reply is null");
}

bool BusinessService::largeClassUserSignIn(const QString &, const QString &, const QString &, const QString &,
                                           const QString &, const QString &)
{
    return false;
}

bool BusinessService::largeClassUserSignInTimeout(const QString &, const QString &, const QString &,
                                                  const QString &, const QString &, const QString &)
{
    return false;
}

// Registration gives no result and no signal, while the sign-in calls above return false.
void BusinessService::largeClassUserRegist(const QString &, const QString &, const QString &, const QString &,
                                           const QString &)
{
}

QString BusinessService::largeClassGetSignInKey(const QString &, const QString &, const QString &, const QString &)
{
    return QString();
}

// The new addresses are ignored, and the caller is not told.
void BusinessService::updateBlackboardSavingUrl(const QString &, const QString &, const QString &, const QString &,
                                                const QString &, const QString &)
{
}

bool BusinessService::sendTeacherSetting(QString, QString)
{
    return false;
}

bool BusinessService::getTeacherSetting(QString)
{
    return false;
}

QString BusinessService::getDeviceTestData(const QString &, const QString &, const QString &, const QString &,
                                           const QString &, const QString &)
{
    return QString();
}
