#include "plugins/SmallClassGroupService.h"

#include "ClientContext.h"
#include "model/ClassEntry.h"
#include "model/SmallClassGroupManager.h"
#include "model/User.h"

#include "logtext/LoggedMessage.h"

#include <QDebug>
#include <QJsonDocument>
#include <QJsonObject>
#include <QNetworkReply>
#include <QUrl>

namespace {
constexpr int kGroupListTimeoutSeconds = 10;
}

void SmallGroupClassInfoResult::parse(const QString &text)
{
    qDebug().noquote() << "get json str " + loggedMessage(text);
    const QJsonObject top = QJsonDocument::fromJson(text.toUtf8()).object();
    if (top.value(QStringLiteral("status")).toString() == QLatin1String("ok")) {
        // The common fields are read too, so an accepted list is not left with the transport-error code.
        ResultStatus::parseMap(top.toVariantMap());
        SmallClassGroupManager::instance()->parseGroupMessage(text);
        return;
    }
    code = ResultRefused;
    message = QStringLiteral("parse error");
}

SmallClassGroupService *SmallClassGroupService::instance()
{
    static SmallClassGroupService *service = new SmallClassGroupService; // lives until the process ends
    return service;
}

SmallGroupClassInfoResult SmallClassGroupService::getGroupInfo()
{
    SmallGroupClassInfoResult result;
    // Only the answer to this request may group the class: a lost or refused one leaves no groups.
    SmallClassGroupManager::instance()->clear();
    const ClientContext *context = ClientContext::instance();
    const ClassEntry *entry = context ? context->getCurrentClass() : nullptr;
    const User *user = context ? context->getCurrentUser() : nullptr;
    if (!entry || !user) {
        qWarning() << "SmallClassGroupService::getGroupInfo: no current class or user";
        return result;
    }
    // The lesson id is one path segment, whatever it holds.
    const QString path = QStringLiteral("/lesson/smallgroup/list/") +
                         QString::fromLatin1(QUrl::toPercentEncoding(entry->getClassUniqueId()));
    QNetworkReply *reply = getSync(createRequest(path, user->getToken()), kGroupListTimeoutSeconds);
    const int code = parseResponse(reply, result);
    qDebug() << "--network reply code:" << code;
    if (reply)
        reply->deleteLater();
    return result;
}
