#include "modules/cef-web-adapter/CefSignInWebAdapter.h"

#include "ClientContext.h"
#include "adapter/business/BusinessService.h"
#include "adapter/imsession/JsonObjectWriter.h"
#include "model/ClassEntry.h"
#include "model/User.h"
#include "utils/viewutility/ViewUtility.h"
#include "view/common/ToastTipManager.h"

#include <QDebug>
#include <QTimer>

CefSignInWebAdapter::CefSignInWebAdapter(CefWebView *view, const QString &objectName)
    : CefClientWebAdapter(view)
{
    RegisterMethod(objectName);
}

void CefSignInWebAdapter::closeSignIn()
{
    QTimer::singleShot(0, this, [this] { emit signal_closeSignIn(); });
}

void CefSignInWebAdapter::startSignOut()
{
    QTimer::singleShot(0, this, [this] { emit signal_startSignOut(); });
}

void CefSignInWebAdapter::startSignIn(int duration)
{
    QTimer::singleShot(0, this, [this, duration] { emit signal_startSignIn(duration); });
}

void CefSignInWebAdapter::setCloseBtnVisible(bool bVisible)
{
    QTimer::singleShot(0, this, [this, bVisible] { emit signal_closeBtnVisible(bVisible); });
}

int CefSignInWebAdapter::signinDuration()
{
    ClientContext *context = ClientContext::instance();
    const QString setting = context ? context->getConfigValue(QStringLiteral("signinDuration")) : QString();
    if (setting.isEmpty())
        return 10;
    const int value = setting.toInt();
    return value < 0 ? 10 : value;
}

namespace {
QString appIdOrZero()
{
    const QString appId = ClientContext::instance()->getAppId();
    return appId.isEmpty() ? QStringLiteral("0") : appId;
}
} // namespace

QString CefSignInWebAdapter::requestSignInKey()
{
    ClientContext *context = ClientContext::instance();
    User *user = context ? context->getCurrentUser() : nullptr;
    ClassEntry *entry = context ? context->getCurrentClass() : nullptr;
    BusinessService *business = context ? context->getBusinessService() : nullptr;
    if (!user || !entry || !business) {
        m_key.clear();
        return QString();
    }
    m_key = business->largeClassGetSignInKey(user->getId(), entry->getClassUniqueId(), appIdOrZero(), user->getToken());
    if (m_key.isEmpty()) {
        showToast(AutoCloseToast, QStringLiteral("largeclassTeacherGetSignIDError"), 3000);
        return QString();
    }
    return m_key;
}

QString CefSignInWebAdapter::getRollcallParams()
{
    if (requestSignInKey().isEmpty()) {
        qDebug() << "SignInWebAdapter::getRollcallParams m_key is empty";
        return QString();
    }
    ClientContext *context = ClientContext::instance();
    ClassEntry *entry = context->getCurrentClass();
    User *user = context->getCurrentUser();
    if (!entry || !user)
        return QString();
    // Written by the JSON writer: a key or token from the services cannot break the object.
    return JsonObjectWriter()
        .add(QStringLiteral("institution_id"), appIdOrZero())
        .add(QStringLiteral("lesson_id"), entry->getClassUniqueId())
        .add(QStringLiteral("key"), m_key)
        .add(QStringLiteral("token"), user->getToken())
        .add(QStringLiteral("duration"), QString::number(signinDuration()))
        .toString();
}
