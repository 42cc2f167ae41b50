#include "adapter/business/BusinessService.h"

#include "model/User.h"

#include <QDebug>
#include <QMetaObject>

LoginInfo LoginInfo::fromUser(const QString &appId, const User &user)
{
    return {appId, user.getId(), user.getName(), user.getType(), user.getToken(), user.getPassword()};
}

ClassActionResult BusinessService::startClass(const QString &, const QString &userId, const QString &roomId,
                                              int recordMode, const QString &)
{
    qDebug().noquote() << QStringLiteral("BusinessService::startClass: room %1, user %2, record mode %3")
                              .arg(roomId, userId)
                              .arg(recordMode);
    return {3, QStringLiteral("no business server"), {}, 0};
}

ClassActionResult BusinessService::endClass(const QString &, const QString &userId, const QString &roomId,
                                            const QString &)
{
    qDebug().noquote() << QStringLiteral("BusinessService::endClass: room %1, user %2").arg(roomId, userId);
    return {3, QStringLiteral("no business server"), {}, 0};
}

void BusinessService::getRemoteRawData(int dataType, int institutionId, const QString &lessonId)
{
    qDebug().noquote() << QStringLiteral("BusinessService::getRemoteRawData: type %1, institution %2, lesson %3")
                              .arg(dataType)
                              .arg(institutionId)
                              .arg(lessonId);
    // Answered later, as a reply from the network would be.
    QMetaObject::invokeMethod(
        this, [this] { emit signal_getRemoteRawDataFailed(QNetworkReply::HostNotFoundError); }, Qt::QueuedConnection);
}

void BusinessService::setRemoteRawData(int dataType, int institutionId, const QString &lessonId,
                                       const QString &userId, const QString &)
{
    qDebug().noquote() << QStringLiteral("BusinessService::setRemoteRawData: type %1, institution %2, lesson %3, "
                                         "user %4")
                              .arg(dataType)
                              .arg(institutionId)
                              .arg(lessonId, userId);
    QMetaObject::invokeMethod(
        this, [this] { emit signal_setRemoteRawDataFailed(QNetworkReply::HostNotFoundError); }, Qt::QueuedConnection);
}
