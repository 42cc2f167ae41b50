#pragma once
// The business API client. No HTTP client is wired yet: every request fails as a network
// error would, except the configuration reads of the "testisolated" start mode, which come
// from files of the application folder.
#include "adapter/business/BusinessService.h"

class DefaultBusinessService : public BusinessService
{
    Q_OBJECT
public:
    ResultStatus login(const LoginInfo &info, int timeoutSeconds) override;
    bool updateToken(QString &token) override;
    QHash<QString, QString> getUserConfigParams(const QString &appId, const QString &userId, const QString &userType,
                                                const QString &language, const QString &token) override;
    QHash<QString, QString> getClassConfigParams(const QString &appId, const QString &classId, const QString &userId,
                                                 const QString &userType, const QString &language,
                                                 const QString &token, const QString &classKind,
                                                 const QString &teacherId, QString &rawReply) override;
    QString getLargeClassLines(const QString &appId, const QString &classId, const QString &userId,
                               const QString &userType, const QString &language, const QString &token,
                               const QString &classKind, const QString &teacherId) override;
    QStringList requestInnerInstId(const QString &token, int waitSeconds) override;
    QStringList getVirtualDeviceNames(int &version, const QString &token) override;
    QString getDeviceTestData(const QString &appId, const QString &userId, const QString &userType,
                              const QString &language, const QString &token, const QString &institutionId) override;
};
