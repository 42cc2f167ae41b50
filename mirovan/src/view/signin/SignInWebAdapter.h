#pragma once
// The sign-in page's bridge for the QtWebKit page generation: the same contract as the
// browser's CefSignInWebAdapter (roll-call parameters, start, finish, close and close-button
// requests, each reaching the window after the page's call has returned).
#include "adapter/webadapter/WebAdapter.h"

class SignInWebAdapter : public WebAdapter
{
    Q_OBJECT
public:
    SignInWebAdapter(WebKitView *view, const QString &objectName);

    int signinDuration() const;
    QString signInKey() const { return m_key; }

signals:
    void signal_startSignIn(int duration);
    void signal_closeBtnVisible(bool bVisible);
    void signal_closeSignIn();
    void signal_startSignOut();

public slots:
    QString getRollcallParams();
    void startSignIn(int duration);
    void startSignOut();
    void closeSignIn();
    void setCloseBtnVisible(bool bVisible);

private:
    QString m_key;
};
