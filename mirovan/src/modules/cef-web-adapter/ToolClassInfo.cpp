/*
 * Prepares class data and small script fragments for the tool pages. classInfoBase reads the
 * current user, class and online list afresh, and compactJson turns such an object into text;
 * scriptString and scriptId make single values fit to stand as script arguments.
 */
#include "modules/cef-web-adapter/ToolClassInfo.h"

#include "ClientContext.h"
#include "model/ClassEntry.h"
#include "model/User.h"
#include "model/UserManager.h"
#include "utils/utility/Utility.h"

#include <QJsonDocument>
#include <QRegularExpression>

namespace toolpage {

QStringList onlineStudentIds()
{
    return UserManager::instance()->getOnlineStudentIds();
}

QJsonObject classInfoBase()
{
    ClientContext *context = ClientContext::instance();
    User *user = context ? context->getCurrentUser() : nullptr;
    ClassEntry *entry = context ? context->getCurrentClass() : nullptr;
    // An empty object means no user or no class, so callers can test for it before adding their
    // own members.
    if (!user || !entry)
        return {};
    return QJsonObject {{QStringLiteral("onlineStudentNum"), onlineStudentIds().size()},
                        {QStringLiteral("lessonId"), entry->getClassUniqueId()},
                        {QStringLiteral("insId"), QString::number(entry->getInstitutionId())},
                        {QStringLiteral("category"), entry->getCategory()},
                        {QStringLiteral("teacherId"), entry->getTeacherId().toInt()},
                        {QStringLiteral("token"), user->getToken()}};
}

QString scriptString(const QString &text)
{
    return QLatin1Char('"') + escapeJsonString(text) + QLatin1Char('"');
}

// Ids of 1 to 15 digits go out bare, as numbers: they stay below 2^53, where a script number is
// still exact. A 16-digit id, an empty one or one with letters is quoted instead.
QString scriptId(const QString &userId)
{
    static const QRegularExpression digits(QStringLiteral("^[0-9]{1,15}$"));
    return digits.match(userId).hasMatch() ? userId : scriptString(userId);
}

// QJsonObject holds its members sorted by key, so the text does not follow the order of insertion.
QString compactJson(const QJsonObject &object)
{
    return QString::fromUtf8(QJsonDocument(object).toJson(QJsonDocument::Compact));
}

QString connectScript(bool connected)
{
    return QStringLiteral("%1(%2)").arg(QStringLiteral("window.webAdapter.connect"),
                                        connected ? QStringLiteral("1") : QStringLiteral("0"));
}

} // namespace toolpage
