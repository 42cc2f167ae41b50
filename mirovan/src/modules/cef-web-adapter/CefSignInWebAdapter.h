#pragma once
// The bridge of the sign-in (roll call) page: gives the page a sign-in's parameters and passes
// its start, stop, close and close-button requests to the sign-in view after the page's call.
#include "modules/cef-web-adapter/CefClientWebAdapter.h"

class CefSignInWebAdapter : public CefClientWebAdapter
{
    Q_OBJECT
public:
    CefSignInWebAdapter(CefWebView *view, const QString &objectName);

signals:
    void signal_startSignIn(int duration);
    void signal_closeBtnVisible(bool bVisible);
    void signal_closeSignIn();
    void signal_startSignOut();

public slots:
    JS_API void closeSignIn();
    JS_API void startSignOut();
    JS_API void startSignIn(int duration);
    JS_API void setCloseBtnVisible(bool bVisible);
    JS_API_SYNC QString getRollcallParams();
    int signinDuration();
    QString requestSignInKey();
    QString signInKey() { return m_key; }

private:
    QString m_key;
};
