#pragma once
// The bridge of an interactive courseware page: relays courseware messages between the page
// and the class, tells the courseware adapter the page's state (ready, errors, page and step
// changes, status commands, clicks, scrolling) and answers the page's questions about the user,
// the class, the document and the language.
#include "modules/cef-web-adapter/CefWebAdapter.h"

#include <QPointer>

class CefWebPPTAdapter;

class CefKVRDocJSSDK : public CefWebAdapter
{
    Q_OBJECT
public:
    CefKVRDocJSSDK(CefWebView *view, CefWebPPTAdapter *coursewareAdapter);

    void OnResponse(unsigned int requestId, JsBridge::CallbackInfo *info) override;
    QString msgCallback() const { return m_msgCallback; }

signals:
    void signal_icourseReady(bool b);
    void signal_onError(QString type, QString msg);
    void signal_mouseclick(int x, int y);
    void signal_internalVersion(QString version);
    void signal_coursewareLoadCompleted();
    void signal_pageChangedPageIdAndStepCount(int pageId, int stepCount);
    void signal_pageChangedPageIdAndStepId(int pageId, int stepId);
    void signal_jsPenetrateCmd(int pageId, int stepId, QString cmd);
    void signal_updateScrollOffset(int offset);
    void signal_updateCanvasArea(int height);
    void signal_pageChanged();

public slots:
    JS_API void sendMessage(QString msg, QString body);
    JS_API void sendMessageWithTarget(QString msg, QString body, QString targetId);
    JS_API bool openUrlByExternal(QString url);
    JS_API_SYNC QString getCurrentLanguage();
    JS_API void copyToClipboard(QString text);
    JS_API void setMsgCallback(QString msgcallback);
    JS_API_SYNC QString getDocId();
    JS_API_SYNC QString getUser();
    JS_API void icourseReady(bool b);
    JS_API void onError(QString type, QString msg);
    JS_API void mouseclick(int x, int y);
    JS_API void notifyInternalVersion(QString strversion);
    JS_API void notifyCoursewareLoadCompleted();
    JS_API void notifyPageChanged(int ipageid, int istepCount);
    JS_API void notifyPageStepChanged(int ipageid, int istepid);
    JS_API void notifyJsStatusCmd(int ipageid, int istepid, QString strcmd);

    void notifyPageChanged();
    void notifyUpdateScrollOffset(int offset);
    void notifyUpdateCanvasArea(int height);
    // A courseware message of another participant, for the page's message callback.
    void onDocSendMessage(QString msg, QString content);
    void startSpeechEvaluation(QString language, QString callback);

private:
    void send(const QString &msg, const QString &body, const QString &target);

    QPointer<CefWebPPTAdapter> m_coursewareAdapter;
    QString m_msgCallback;
    int m_lastPageId = -1;
    int m_lastStepId = 0;
};
