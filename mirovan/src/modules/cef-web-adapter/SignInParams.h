#pragma once
// What both sign-in bridges (the browser's and QtWebKit's) give the roll-call page: a fresh
// roll-call key and the parameters around it, and the sign-in duration setting. Each bridge
// names the institution its page's service expects: the QtWebKit page the class's institution
// (institutionOfClass), the browser's page the application id (applicationIdOrZero).
#include <QString>

namespace signin {

// The setting "signinDuration"; 10 when it is empty or negative.
int duration();
// The institution of the current class as the context holds it ("0" without one).
QString institutionOfClass();
// The "appId" setting, "0" when it is empty.
QString applicationIdOrZero();
// Asks the business service for a new key for the institution, only with a current user and
// class; an empty key shows the toast "largeclassTeacherGetSignIDError".
QString fetchKey(const QString &institutionId);
// The parameters JSON for the key, members in the page's order; empty without a key, a user
// or a class.
QString rollcallParams(const QString &key, const QString &institutionId);

} // namespace signin
