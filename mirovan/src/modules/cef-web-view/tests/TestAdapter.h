/*
 * Records what pages call and what client scripts answer, so tests can check both sides of the
 * bridge. Void slots append to one shared list, while slots with a result leave it alone. Script
 * answers collect in a second list with their request ids.
 */
#pragma once
// A page-callable object with one slot of each shape the bridge handles.
#include "modules/cef-web-view/CefApiAdapter.h"

#include <QJsonDocument>
#include <QJsonObject>
#include <QThread>
#include <QVariantList>

class TestAdapter : public CefApiAdapter
{
    Q_OBJECT
public:
    explicit TestAdapter(const QString &objectName = QStringLiteral("testAdapter"))
    {
        RegisterMethod(objectName);
        // An object argument arrives as JSON text, {k: [1]} as {"k":[1]}. One test's page compares
        // the result text exactly, so keep its spelling.
        Register("", "globalFunction", [this](CefRefPtr<CefListValue> args, std::string &result) {
            calls << QVariantList {QStringLiteral("globalFunction"), QString::fromStdString(args->GetString(0))};
            result = "{\"global\":true}";
            return true;
        }, true);
    }

    QList<QVariantList> calls;
    QList<QPair<unsigned, QVariant>> responses;
    int slowRuns = 0;

    void OnResponse(unsigned int requestId, JsBridge::CallbackInfo *info) override
    {
        responses << qMakePair(requestId, static_cast<JsBridgeBrowserSide::CppCallbackInfo *>(info)->result);
    }

public slots:
    JS_API void values(bool b, int i, QString s, float f) { calls << QVariantList {b, i, s, f}; }
    JS_API QString echo(QString text)
    {
        return QString::fromUtf8(QJsonDocument(QJsonObject {{QStringLiteral("echo"), text}}).toJson(QJsonDocument::Compact));
    }
    JS_API void nothing() { calls << QVariantList {QStringLiteral("nothing")}; }
    // This text does not parse, so the page's callback never runs.
    JS_API QString notJson() { return QStringLiteral("not json"); }
    JS_API void takesDouble(double) { calls << QVariantList {QStringLiteral("takesDouble")}; }
    // Must not record: a test calls this and then expects calls to be empty.
    JS_API_SYNC QString syncText() { return QStringLiteral("plain \"text\""); }
    JS_API_SYNC bool syncBool() { return true; }
    // Longer than one read of the request's body.
    JS_API_SYNC QString bigSync() { return QString(100000, QLatin1Char('x')) + QStringLiteral("end"); }
    JS_API_SYNC void syncVoid() { calls << QVariantList {QStringLiteral("syncVoid")}; }
    JS_API_SYNC QString slowSync()
    {
        ++slowRuns;
        // Outlasts the 3 s the page's request waits, so the page gets empty text.
        QThread::msleep(3300);
        return QStringLiteral("too late");
    }
    // Without a JS_API tag the page sees this as undefined.
    void untagged() { calls << QVariantList {QStringLiteral("untagged")}; }
};
