#include "modules/large_group_class/LargeGroupClassService.h"

#include "logtext/LoggedMessage.h"

#include <QDebug>
#include <QUrl>

namespace {
constexpr int kGroupInfoTimeoutSeconds = 10;
}

void GroupInfoResult::parseMap(const QVariantMap &data)
{
    const QVariantMap group = data.value(QStringLiteral("group")).toMap();
    group_id = group.value(QStringLiteral("group_id")).toString();
    group_name = group.value(QStringLiteral("group_name")).toString();
    flag = group.value(QStringLiteral("flag")).toString();
}

void GroupInfoResult::parse(const QString &text)
{
    QVariantMap top;
    if (!parseTopLevel(text, top))
        return;
    ResultStatus::parseMap(top);
    parseMap(top.value(QStringLiteral("data")).toMap());
}

LargeGroupClassService *LargeGroupClassService::instance()
{
    static LargeGroupClassService *service = new LargeGroupClassService; // lives until the process ends
    return service;
}

GroupInfoResult LargeGroupClassService::getGroupInfo(const QString &lessonId, const QString &token)
{
    qDebug().noquote() << "LargeGroupClassService::getGroupInfo lessonId=" + loggedMessage(lessonId);
    // The lesson id is one path segment, whatever it holds.
    const QString path = QStringLiteral("/lesson/group/join/") + QString::fromLatin1(QUrl::toPercentEncoding(lessonId));
    GroupInfoResult result;
    postForResult(path, token, {}, kGroupInfoTimeoutSeconds, result, "--network reply code:");
    return result;
}
