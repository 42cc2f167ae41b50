#pragma once
// The native object behind the client's own pages (start page, web frames, web dialogs): takes
// the page's login and logout into the current user, turns its join request into the current
// class for the main window, opens further views on request, and relays the lightweight class
// events between the class and the page.
#include "model/LeaveFrom.h"
#include "modules/cef-web-adapter/CefWebAdapter.h"

class ClassEntry;
class ClientWindow;

class CefClientWebAdapter : public CefWebAdapter
{
    Q_OBJECT
public:
    explicit CefClientWebAdapter(CefWebView *view);
    ~CefClientWebAdapter() override;

    QString classRoomCallback() const { return m_classRoomCallback; }
    bool isLoggedIn() const { return m_loggedIn; }
    bool isLoginFailed() const { return m_loginFailed; }
    bool isInstitutionClass() const { return m_institutionClass; }
    // The page function that receives class notifications now.
    QString notifyTarget() const;

signals:
    void signal_joinClassRoom(const ClassEntry *classEntry);
    // The page asked to enter a class, before any check of the request: the start page marks the
    // room as asked for on it, since the device test stands above this bridge.
    void signal_enterRoomAsked();
    void signal_showKivraWorkbench(QString url);
    void signal_showCefView(QString text);
    void signal_showDeviceTestView(QString url);
    void signal_getKivraWorkbenchIsOpen();
    void signal_logout();
    void signal_exitApp();

public slots:
    JS_API void loginResponse(QString result);
    JS_API void logOutResponse();
    JS_API void restartClient();
    JS_API void joinClassRoom(QString classInfo);
    JS_API void joinClassRoomWithCallback(QString classInfo, QString callback);
    JS_API void commonNotifyCallback(QString id, QString params);
    JS_API void requestCallhelp(int code, QString message);
    JS_API void requestEnterClassRoom(QString clsID, QString uID);
    JS_API void requestLeaveClassRoom(QString clsID, QString uID);
    JS_API void copyToClipboard(QString text);
    JS_API void endExperienceLesson(QString cls_id, QString user_id, QString class_type, QString scenario,
                                    QString callBack = QString());
    JS_API void callbackInfo(QString notify, QString content);
    JS_API void exitApp(int exitCode);
    JS_API void showNewView(QString text);

    void showKivraWorkbench(QString strUrl);
    void showDeviceTestView(QString strUrl);
    void setKivraWorkbenchIsOpen(bool open);
    void getPPTCacheStatus(QString pptInfo, QString callback);
    QString getExperienceLesson(QString user_id);
    QString getLastExperienceLessonScenario(QString user_id);
    // The window the join's high resolution hint looks at; without one no hint is shown.
    void setClientWindow(ClientWindow *window) { m_clientWindow = window; }
    void slotLoadFinished(bool bOK) override;

private slots:
    void requestStartClass(const ClassEntry *classEntry);
    void requestEndClass(const ClassEntry *classEntry);
    void requestRefreshClassRoom(const QString &clsID, const QString &uID, eLeaveFrom reason);

private:
    void connectNotifications();
    // The start and end requests run later; the class may be left and its entry deleted by then.
    void queueStartClass(const ClassEntry *classEntry);
    void queueEndClass(const ClassEntry *classEntry);
    void joinBody(const QString &classInfo, bool sameCity);
    void handleNotifyAnswer(const QString &id, const QString &params);
    // Sends one notification; start and end may wait in the cache while the direct join from
    // the web has not named the page callback yet.
    void sendNotify(const QString &templ, bool cacheable, const QString &sentLog, const QString &cacheLog,
                    const QString &nullLog);
    void showHighResolutionHint();
    // The start or end request of a lightweight class, cached while the page has no callback.
    void sendClassRequest(const ClassEntry *classEntry, const QString &userId, const QString &kind,
                          const QString &label, const QString &logName);

    ClientWindow *m_clientWindow = nullptr;
    QString m_classRoomCallback;
    bool m_loggedIn = false;
    bool m_institutionClass = false;
    bool m_loginFailed = false;
};
