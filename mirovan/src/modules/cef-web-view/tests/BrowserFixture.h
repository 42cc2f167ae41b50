#pragma once
// The embedded browser for one test program: started once under the program's own data folder
// (Chromium locks its profile), with a client context whose settings the tests set, and
// helpers that load pages and read what a page logged.
#include "ClientContext.h"
#include "TestSupport.h"
#include "modules/cef-web-view/CefManager.h"
#include "modules/cef-web-view/CefWebView.h"
#include "pages/PageServer.h"

#include <QJsonArray>
#include <QJsonDocument>
#include <QSignalSpy>
#include <QTemporaryDir>
#include <gtest/gtest.h>
#include <memory>

namespace browsertest {

// Chromium answers every name below "localhost" with the loopback address.
inline const char *testDomain() { return "localhost"; }

inline QTemporaryDir &dataDir()
{
    static QTemporaryDir dir;
    return dir;
}

// Starts the browser once per process in a data folder of its own (dataHome, when given, in
// place of the program's); withContext also starts a client context for the whole program.
inline void startBrowser(bool withContext = true, const QString &dataHome = QString())
{
    static bool started = false;
    if (started)
        return;
    started = true;
    qputenv("XDG_DATA_HOME", (dataHome.isEmpty() ? dataDir().filePath("data") : dataHome).toUtf8());
    if (withContext) {
        qputenv("QOR_APP_DIR", dataDir().filePath("app").toUtf8());
        qputenv("XDG_CONFIG_HOME", dataDir().filePath("config").toUtf8());
        qortest::writeFile(dataDir().filePath("app/app.ini"), QByteArray("{\"appId\":\"demo\",\"filelevel\":\"1\"}"));
        ClientContext::initialize();
    }
    QByteArray flags = qgetenv("QTWEBENGINE_CHROMIUM_FLAGS");
    flags += " --disable-gpu --no-zygote";
    qputenv("QTWEBENGINE_CHROMIUM_FLAGS", flags.trimmed());
    CefWebView::initialize();
}

// A script's value where one is expected: asked again while the page has not answered within
// eval's wait, as happens on a busy machine.
inline QVariant evalValue(CefWebView *view, const QString &script, int timeoutMs = 10000)
{
    QVariant value;
    qortest::waitUntil([&] {
        value = view->eval(script);
        return value.isValid();
    }, timeoutMs);
    return value;
}

inline bool loadAndWait(CefWebView *view, const QString &url, bool expected = true, int timeoutMs = 15000)
{
    QSignalSpy finished(view, &CefWebView::loadFinished);
    view->load(url);
    if (!finished.wait(timeoutMs))
        return false;
    if (finished.first().first().toBool() != expected)
        return false;
    // A loaded page of the client answers scripts once its bridge is connected; a busy machine
    // may take longer than one wait of eval.
    return !expected || evalValue(view, QStringLiteral("1"), timeoutMs) == QVariant(1);
}

// The page's window.__log, read through the bridge.
inline QJsonArray pageLog(CefWebView *view)
{
    const QVariant text = evalValue(view, QStringLiteral("JSON.stringify(window.__log || [])"));
    return QJsonDocument::fromJson(text.toString().toUtf8()).array();
}

inline bool waitForLog(CefWebView *view, int count, int timeoutMs = 10000)
{
    return qortest::waitUntil([&] { return pageLog(view).size() >= count; }, timeoutMs);
}

// A fixture base with the browser started and one page server for the whole test suite;
// withContext as for startBrowser (false when the base makes its own client contexts).
template<class Base, bool withContext>
class WithPages : public Base
{
protected:
    static void SetUpTestSuite()
    {
        startBrowser(withContext);
        pages = std::make_unique<qortest::PageServer>();
        ASSERT_TRUE(pages->start());
    }
    static void TearDownTestSuite() { pages.reset(); }

    static inline std::unique_ptr<qortest::PageServer> pages;
};

} // namespace browsertest
