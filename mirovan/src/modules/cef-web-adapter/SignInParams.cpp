/*
 * Gathers the roll-call page's data from the client context at the moment of each call and keeps
 * none of it. A bridge picks an institution id, passes it to fetchKey, then hands the key and the
 * same id to rollcallParams. Failure travels as an empty string through both steps, so a caller
 * needs to test only the last result.
 */
#include "modules/cef-web-adapter/SignInParams.h"

#include "ClientContext.h"
#include "adapter/business/BusinessService.h"
#include "adapter/imsession/JsonObjectWriter.h"
#include "model/ClassEntry.h"
#include "model/User.h"
#include "utils/viewutility/ViewUtility.h"

#include <QDebug>

namespace signin {

QString institutionOfClass()
{
    return QString::number(ClientContext::instance()->getInstitutionId());
}

QString applicationIdOrZero()
{
    const QString appId = ClientContext::instance()->getAppId();
    return appId.isEmpty() ? QStringLiteral("0") : appId;
}

// "30" gives 30 and "-5" gives 10. Zero is not replaced, and text that toInt cannot read counts as
// 0 too.
int duration()
{
    ClientContext *context = ClientContext::instance();
    const QString setting = context ? context->getConfigValue(QStringLiteral("signinDuration")) : QString();
    if (setting.isEmpty())
        return 10;
    const int value = setting.toInt();
    return value < 0 ? 10 : value;
}

// Two failures look alike to the caller but not to the user: without a user, class or service it
// returns empty silently, while an empty key from the service also shows the toast.
QString fetchKey(const QString &institutionId)
{
    ClientContext *context = ClientContext::instance();
    User *user = context ? context->getCurrentUser() : nullptr;
    ClassEntry *entry = context ? context->getCurrentClass() : nullptr;
    BusinessService *business = context ? context->getBusinessService() : nullptr;
    if (!user || !entry || !business)
        return QString();
    const QString key =
        business->largeClassGetSignInKey(user->getId(), entry->getClassUniqueId(), institutionId, user->getToken());
    if (key.isEmpty())
        showToast(AutoCloseToast, QStringLiteral("largeclassTeacherGetSignIDError"), 3000);
    return key;
}

// An empty key ends here, so the result of fetchKey can be passed in unchecked. The duration is
// read again on each call and written as a string, not a number.
QString rollcallParams(const QString &key, const QString &institutionId)
{
    ClientContext *context = ClientContext::instance();
    ClassEntry *entry = context ? context->getCurrentClass() : nullptr;
    User *user = context ? context->getCurrentUser() : nullptr;
    if (key.isEmpty() || !entry || !user)
        return QString();
    // Written by the JSON writer: a key or token from the services cannot break the object.
    return JsonObjectWriter()
        .add(QStringLiteral("institution_id"), institutionId)
        .add(QStringLiteral("lesson_id"), entry->getClassUniqueId())
        .add(QStringLiteral("key"), key)
        .add(QStringLiteral("token"), user->getToken())
        .add(QStringLiteral("duration"), QString::number(duration()))
        .toSpacedString();
}

} // namespace signin
