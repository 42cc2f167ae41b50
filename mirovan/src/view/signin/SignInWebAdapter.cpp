/*
 * Answers the page's parameter request directly, but passes its other requests on as signals from
 * the event loop. The key fetched for the parameters is kept for signInKey().
 */
#include "view/signin/SignInWebAdapter.h"

#include "modules/cef-web-adapter/SignInParams.h"

#include <QDebug>
#include <QTimer>

SignInWebAdapter::SignInWebAdapter(WebKitView *view, const QString &objectName)
    : WebAdapter(view, objectName)
{
}

int SignInWebAdapter::signinDuration() const
{
    return signin::duration();
}

QString SignInWebAdapter::getRollcallParams()
{
    // The sign-in tool asks under the client's institution id, not the application id the web bridge uses.
    m_key = signin::fetchKey(signin::institutionOfClass());
    // The stored key is replaced even by an empty one, and the page then gets an empty string.
    if (m_key.isEmpty()) {
        qDebug() << "SignInWebAdapter::getRollcallParams m_key is empty";
        return QString();
    }
    return signin::rollcallParams(m_key, signin::institutionOfClass());
}

void SignInWebAdapter::startSignIn(int duration)
{
    // The value is captured by copy because the page's call has ended by then; if the adapter is
    // destroyed first, the timer does not fire.
    QTimer::singleShot(0, this, [this, duration] { emit signal_startSignIn(duration); });
}

void SignInWebAdapter::startSignOut()
{
    QTimer::singleShot(0, this, [this] { emit signal_startSignOut(); });
}

void SignInWebAdapter::closeSignIn()
{
    QTimer::singleShot(0, this, [this] { emit signal_closeSignIn(); });
}

void SignInWebAdapter::setCloseBtnVisible(bool bVisible)
{
    QTimer::singleShot(0, this, [this, bVisible] { emit signal_closeBtnVisible(bVisible); });
}
