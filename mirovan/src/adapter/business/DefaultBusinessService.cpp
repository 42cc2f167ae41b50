#include "adapter/business/DefaultBusinessService.h"

#include "ClientContext.h"
#include "utils/json/Json.h"
#include "utils/utility/Utility.h"

#include <QDebug>

namespace {

void logNoServer()
{
    qDebug() << "-- no business server wired";
}

bool isTestIsolated()
{
    ClientContext *context = ClientContext::instance();
    return context && context->getConfigValue(QStringLiteral("startMode")) == QLatin1String("testisolated");
}

QString readAppFile(const QString &fileName)
{
    return readFileIfExists(getApplicationDirPath() + QLatin1Char('/') + fileName);
}

} // namespace

ResultStatus DefaultBusinessService::login(const LoginInfo &info, int timeoutSeconds)
{
    qDebug() << "DefaultBusinessService::login: user" << info.userId << "type" << info.userType << "timeout"
             << timeoutSeconds;
    logNoServer();
    return {3, QStringLiteral("no business server")};
}

bool DefaultBusinessService::updateToken(QString &)
{
    qDebug() << "DefaultBusinessService::updateToken";
    logNoServer();
    qDebug() << "-- net error";
    return false;
}

QHash<QString, QString> DefaultBusinessService::getUserConfigParams(const QString &appId, const QString &userId,
                                                                    const QString &userType, const QString &language,
                                                                    const QString &)
{
    qDebug() << "DefaultBusinessService::getUserConfigParams: app" << appId << "user" << userId << userType
             << language;
    if (isTestIsolated())
        return Json(readAppFile(QStringLiteral("user_config.ini"))).toStringHash();
    logNoServer();
    qDebug().noquote() << QStringLiteral("getUserConfigParams-neterror:%1").arg(QStringLiteral("no business server"));
    return {};
}

QHash<QString, QString> DefaultBusinessService::getClassConfigParams(const QString &appId, const QString &classId,
                                                                     const QString &userId, const QString &userType,
                                                                     const QString &language, const QString &,
                                                                     const QString &classKind,
                                                                     const QString &teacherId, QString &rawReply)
{
    qDebug() << "DefaultBusinessService::getClassConfigParams: app" << appId << "class" << classId << "user"
             << userId << userType << language << "kind" << classKind << "teacher" << teacherId;
    if (isTestIsolated()) {
        rawReply = readAppFile(QStringLiteral("class_config.ini"));
        return Json(rawReply).toStringHash();
    }
    logNoServer();
    rawReply.clear();
    return {};
}

QString DefaultBusinessService::getLargeClassLines(const QString &appId, const QString &classId,
                                                   const QString &userId, const QString &userType,
                                                   const QString &language, const QString &, const QString &classKind,
                                                   const QString &teacherId)
{
    qDebug() << "DefaultBusinessService::getLargeClassLines: app" << appId << "class" << classId << "user" << userId
             << userType << language << "kind" << classKind << "teacher" << teacherId;
    logNoServer();
    return {};
}

QStringList DefaultBusinessService::requestInnerInstId(const QString &, int waitSeconds)
{
    qDebug() << "DefaultBusinessService::requestInnerInstId: wait" << waitSeconds;
    logNoServer();
    return {};
}

QStringList DefaultBusinessService::getVirtualDeviceNames(int &version, const QString &)
{
    qDebug() << "DefaultBusinessService::getVirtualDeviceNames: version" << version;
    logNoServer();
    return {};
}

QString DefaultBusinessService::getDeviceTestData(const QString &appId, const QString &userId,
                                                  const QString &userType, const QString &language, const QString &,
                                                  const QString &institutionId)
{
    qDebug() << "DefaultBusinessService::getDeviceTestData: app" << appId << "user" << userId << userType << language
             << "institution" << institutionId;
    logNoServer();
    return {};
}
