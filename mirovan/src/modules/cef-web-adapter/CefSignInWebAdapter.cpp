/*
 * Passes the page's requests on as signals and answers its question for the roll call parameters.
 * The requests are emitted from the event loop, after the page's call has returned, while the
 * parameters are returned directly.
 */
#include "modules/cef-web-adapter/CefSignInWebAdapter.h"

#include "modules/cef-web-adapter/SignInParams.h"

#include <QDebug>
#include <QTimer>

CefSignInWebAdapter::CefSignInWebAdapter(CefWebView *view, const QString &objectName)
    : CefClientWebAdapter(view)
{
    RegisterMethod(objectName);
}

void CefSignInWebAdapter::closeSignIn()
{
    // With this object as context, the pending signal is dropped if the adapter is destroyed
    // first.
    QTimer::singleShot(0, this, [this] { emit signal_closeSignIn(); });
}

void CefSignInWebAdapter::startSignOut()
{
    QTimer::singleShot(0, this, [this] { emit signal_startSignOut(); });
}

void CefSignInWebAdapter::startSignIn(int duration)
{
    // The duration is captured by value, as the argument is gone when the lambda runs.
    QTimer::singleShot(0, this, [this, duration] { emit signal_startSignIn(duration); });
}

void CefSignInWebAdapter::setCloseBtnVisible(bool bVisible)
{
    QTimer::singleShot(0, this, [this, bVisible] { emit signal_closeBtnVisible(bVisible); });
}

int CefSignInWebAdapter::signinDuration()
{
    return signin::duration();
}

// Fetches at each call and overwrites m_key, even with an empty result, so signInKey gives the
// outcome of the latest fetch.
QString CefSignInWebAdapter::requestSignInKey()
{
    m_key = signin::fetchKey(signin::applicationIdOrZero());
    return m_key;
}

QString CefSignInWebAdapter::getRollcallParams()
{
    if (requestSignInKey().isEmpty()) {
        qDebug() << "SignInWebAdapter::getRollcallParams m_key is empty";
        return QString();
    }
    return signin::rollcallParams(m_key, signin::applicationIdOrZero());
}
