#pragma once
// The bridge of the online-test and red-packet pages ("webAdapter"): forwards the test calls to
// the class board's online test, runs the red-packet hand-out and report itself, and calls the
// page's registered callbacks with what other clients sent, always as data. A request to open
// another page goes to the hosting window, which builds a new view for it.
#include "modules/cef-web-adapter/CefWebAdapter.h"

#include <QPointer>

class WebOnlineTest;

class CefWebOnlineTestAdapter : public CefWebAdapter
{
    Q_OBJECT
public:
    CefWebOnlineTestAdapter(WebOnlineTest *onlineTest, CefWebView *view, const QString &objectName);

    // Another page: the hosting window replaces its view (signal_loadNewPage). The base's request to
    // open another page is its load, which the line switch calls too, so that is what is overridden.
    void load(const QString &url) override;

    // The text inserted for a callback's content: any one JSON value in its serialised form, else
    // an escaped string literal.
    static QString scriptArgument(const QString &content);

public slots:
    JS_API void startOnlineTest(QString json, QString callback);
    JS_API void reportOnlineTest(QString result);
    JS_API void stopOnlineTest(int testid);
    JS_API void stopOnlineTestV2(int testid, QString args);
    JS_API void StartNormalRedPacket(QString json);
    JS_API void StopNormalRedPacket(QString json);
    JS_API void SnatchRedPacket(QString message);
    JS_API_SYNC QString GetOnlineStudentCount();
    JS_API void InteractionReady();
    JS_API void RegisterTestCallback(QString strCallback);
    JS_API void RegisterStopTestCallback(QString strCallback);
    JS_API void RegisterRPReportCallback(QString strCallback);
    JS_API void RegisterRpStopCallback(QString strCallback);
    JS_API void setRedPacketParam(QString message);
    JS_API void ForciblyStopRPInteraction();

private slots:
    void onWebOnlineTestCallback(int test_id, QString callback, QString content);
    void onWebOnlineStopTestCallback(QString callback);
    void onReportRedPacketCallback(QString callback, QString strResult);

private:
    QPointer<WebOnlineTest> m_onlineTest;
};
