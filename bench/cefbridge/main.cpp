// Measures the JS bridge under a real display: 2,000 asynchronous and synchronous page calls
// beside a bare QWebChannel call (the synchronous ones also beside a bare synchronous request of
// a custom scheme answered at once), 2,000 native evaluations (asynchronous and waiting) beside a
// bare runJavaScript, and the off-screen view's frames per second and CPU per frame for a
// 1280 x 720 animation beside the animation frames the page gets in a windowed view.
#include "../common/BrowserBench.h"
#include "../common/ProcessCpu.h"
#include "ClientContext.h"
#include "modules/cef-web-view/CefApiAdapter.h"
#include "modules/cef-web-view/CefManager.h"
#include "modules/cef-web-view/CefWebView.h"
#include "modules/cef-web-view/CefWebViewOsr.h"
#include "pages/PageServer.h"

#include <QApplication>
#include <QElapsedTimer>
#include <QEventLoop>
#include <QFile>
#include <QJsonArray>
#include <QJsonDocument>
#include <QTemporaryDir>
#include <QTimer>
#include <QWebChannel>
#include <QWebEnginePage>
#include <QWebEngineProfile>
#include <QWebEngineUrlRequestJob>
#include <QWebEngineUrlScheme>
#include <QWebEngineUrlSchemeHandler>
#include <QWebEngineView>
#include <QBuffer>
#include <algorithm>
#include <cstdio>
#include <memory>
#include <optional>

namespace {

const int kCalls = 2000;

class BenchAdapter : public CefApiAdapter
{
    Q_OBJECT
public:
    BenchAdapter() { RegisterMethod(QStringLiteral("bench")); }
    std::function<void()> onAnswer;
    void OnResponse(unsigned int, JsBridge::CallbackInfo *) override
    {
        if (onAnswer)
            onAnswer();
    }
public slots:
    JS_API QString ping(int n) { return QString::number(n); }
    JS_API_SYNC QString pingSync() { return QStringLiteral("1"); }
};

class BareObject : public QObject
{
    Q_OBJECT
public slots:
    int ping(int n) { return n; }
};

// The floor of a synchronous page call in QtWebEngine: a custom scheme answered at once on the
// thread QtWebEngine asks on, with no bridge behind it.
class BareSyncScheme : public QWebEngineUrlSchemeHandler
{
public:
    void requestStarted(QWebEngineUrlRequestJob *job) override
    {
        auto *body = new QBuffer(job);
        body->setData("1");
        body->open(QIODevice::ReadOnly);
        job->reply("text/plain", body);
    }
};

using qorbench::runEventsFor;
using qorbench::waitFor;

struct Figures
{
    double p50 = 0, p99 = 0, perSecond = 0;
};

Figures figuresOf(std::vector<double> ms, double totalMs)
{
    std::sort(ms.begin(), ms.end());
    Figures f;
    if (ms.empty())
        return f;
    f.p50 = ms[ms.size() / 2];
    f.p99 = ms[std::min(ms.size() - 1, ms.size() * 99 / 100)];
    f.perSecond = totalMs > 0 ? ms.size() * 1000.0 / totalMs : 0;
    return f;
}

void print(const char *name, const Figures &f, const Figures &base)
{
    std::printf("%-28s p50 %8.3f ms  p99 %8.3f ms  %9.0f calls/s   baseline p50 %8.3f ms  %9.0f calls/s   ratio %.2f\n",
                name, f.p50, f.p99, f.perSecond, base.p50, base.perSecond, base.p50 > 0 ? f.p50 / base.p50 : 0.0);
}

// The page's own timings of a loop of calls, read back as [durations..., total].
const char *kPageLoop = R"(
window.__bench = null;
(function run(call, done) {
  var times = [], start = performance.now(), i = 0;
  function next() {
    if (i === %1) { done(times, performance.now() - start); return; }
    var t = performance.now(); i++;
    call(function () { times.push(performance.now() - t); next(); });
  }
  next();
})(%2, function (times, total) { window.__bench = JSON.stringify(times.concat([total])); });
)";

// The figures of the page loop's answer, [durations..., total].
Figures loopFigures(const QString &answer)
{
    std::vector<double> values;
    for (const QJsonValue &v : QJsonDocument::fromJson(answer.toUtf8()).array())
        values.push_back(v.toDouble());
    if (values.empty())
        return {};
    const double total = values.back();
    values.pop_back();
    return figuresOf(values, total);
}

Figures pageLoop(CefWebView *view, const QString &call)
{
    view->executeJavaScript(QString::fromLatin1(kPageLoop).arg(kCalls).arg(call));
    QString text;
    waitFor([&] {
        text = view->eval(QStringLiteral("window.__bench")).toString();
        return !text.isEmpty();
    });
    return loopFigures(text);
}

// The bare page's value of a script, once it answered (an invalid value if it did not within the
// wait). One question at a time, and the answer is kept where a late one cannot outlive it: a
// callback holding a caller's local would write into a frame that is gone.
QVariant bareValue(QWebEnginePage *page, const QString &script)
{
    auto answer = std::make_shared<std::optional<QVariant>>();
    page->runJavaScript(script, [answer](const QVariant &v) { *answer = v; });
    waitFor([&] { return answer->has_value(); });
    return answer->value_or(QVariant());
}

// The page loop on the bare page.
Figures barePageLoop(QWebEnginePage *page, const QString &call)
{
    page->runJavaScript(QString::fromLatin1(kPageLoop).arg(kCalls).arg(call));
    QString text;
    waitFor([&] {
        text = bareValue(page, QStringLiteral("window.__bench")).toString();
        return !text.isEmpty();
    });
    return loopFigures(text);
}

} // namespace

int main(int argc, char **argv)
{
    QTemporaryDir data;
    qputenv("XDG_DATA_HOME", data.path().toUtf8());
    // Registered as the client registers its own scheme of synchronous calls.
    QWebEngineUrlScheme bareScheme("benchsync");
    bareScheme.setSyntax(QWebEngineUrlScheme::Syntax::Host);
    bareScheme.setFlags(QWebEngineUrlScheme::CorsEnabled);
    QWebEngineUrlScheme::registerScheme(bareScheme);
    const std::unique_ptr<QApplication> app = qorbench::startBrowserApplication(argc, argv, "bench_cefbridge");
    if (!app)
        return 1;
    qortest::PageServer pages;
    pages.start();
    const QString page = pages.url(QStringLiteral("/bridge/index.html"));

    // Bare QWebChannel: a page of its own with the channel client and one object.
    QWebEngineView bareView;
    bareView.resize(640, 360);
    bareView.show();
    BareSyncScheme bareSync;
    bareView.page()->profile()->installUrlSchemeHandler("benchsync", &bareSync);
    QWebChannel bareChannel;
    BareObject bare;
    bareChannel.registerObject(QStringLiteral("bare"), &bare);
    bareView.page()->setWebChannel(&bareChannel);
    bool bareLoaded = false;
    QObject::connect(&bareView, &QWebEngineView::loadFinished, [&](bool) { bareLoaded = true; });
    bareView.load(QUrl(page));
    waitFor([&] { return bareLoaded; });
    QFile channelJs(QStringLiteral(":/qtwebchannel/qwebchannel.js"));
    channelJs.open(QIODevice::ReadOnly);
    bareView.page()->runJavaScript(QString::fromUtf8(channelJs.readAll())
                                   + QStringLiteral("new QWebChannel(qt.webChannelTransport, function (c) { window.bareObject = c.objects.bare; });"));
    waitFor([&] { return bareValue(bareView.page(), QStringLiteral("!!window.bareObject")).toBool(); });

    QWidget window;
    window.resize(640, 360);
    auto *view = new CefWebView(&window);
    view->resize(640, 360);
    window.show();
    auto *adapter = new BenchAdapter();
    view->setup(adapter);
    QEventLoop loaded;
    QObject::connect(view, &CefWebView::loadFinished, &loaded, &QEventLoop::quit);
    view->load(page);
    loaded.exec();

    // The bare channel's calls, and bare synchronous requests with the headers of the client's own.
    const Figures bareCall = barePageLoop(bareView.page(), QStringLiteral("function (cb) { bareObject.ping(1, cb); }"));
    const Figures bareSyncCall = barePageLoop(bareView.page(), QStringLiteral(
        "function (cb) { var x = new XMLHttpRequest(); x.open('GET', 'benchsync://call-cpp-request-sync', false);"
        " x.setRequestHeader('object_name', 'bench'); x.setRequestHeader('method_name', 'pingSync');"
        " x.send(); if (x.responseText !== '1') throw new Error('no answer'); cb(); }"));
    const Figures asyncCall = pageLoop(view, QStringLiteral("function (cb) { bench.ping(1, cb); }"));
    const Figures syncCall = pageLoop(view, QStringLiteral("function (cb) { bench.pingSync(); cb(); }"));
    std::setvbuf(stdout, nullptr, _IOLBF, 0);
    std::printf("bench_cefbridge: %d calls each\n", kCalls);
    print("async page call", asyncCall, bareCall);
    print("sync page call", syncCall, bareCall);
    print("sync page call, bare sync", syncCall, bareSyncCall);

    // Native to page: evalAsync (answer through the adapter), eval (waiting), bare runJavaScript.
    auto nativeLoop = [&](const std::function<void(std::function<void()>)> &call) {
        std::vector<double> ms;
        QElapsedTimer total;
        total.start();
        for (int i = 0; i < kCalls; ++i) {
            QElapsedTimer t;
            t.start();
            QEventLoop loop;
            bool done = false;
            call([&] {
                done = true;
                loop.quit();
            });
            if (!done)
                loop.exec();
            ms.push_back(t.nsecsElapsed() / 1e6);
        }
        return figuresOf(ms, total.nsecsElapsed() / 1e6);
    };
    const Figures bareRun = nativeLoop([&](std::function<void()> done) {
        bareView.page()->runJavaScript(QStringLiteral("1 + 1"), [done](const QVariant &) { done(); });
    });
    const Figures evalAsync = nativeLoop([&](std::function<void()> done) {
        adapter->onAnswer = done;
        view->evalAsync(QStringLiteral("1 + 1"));
    });
    adapter->onAnswer = nullptr;
    const Figures evalSync = nativeLoop([&](std::function<void()> done) {
        view->eval(QStringLiteral("1 + 1"));
        done();
    });
    print("evalAsync", evalAsync, bareRun);
    print("eval (waiting)", evalSync, bareRun);

    // Off-screen frames of a 1280 x 720 animation beside the page's animation frames windowed.
    const QString animation = QStringLiteral(
        "data:text/html,<body style='margin:0'><canvas id=c width=1280 height=720></canvas><script>"
        "var n=0,x=document.getElementById('c').getContext('2d');window.__frames=0;"
        "(function f(){x.fillStyle='hsl('+(n++%360)+',80%,50%)';x.fillRect(0,0,1280,720);window.__frames++;"
        "requestAnimationFrame(f);})();</script></body>");
    auto *osr = new CefWebViewOsr();
    osr->resize(1280, 720);
    osr->setup(nullptr);
    int paints = 0;
    QObject::connect(osr, &CefWebView::loadStarted, [] {});
    osr->load(animation);
    runEventsFor(1000);
    QPixmap last;
    const double cpuBefore = qorbench::ownCpuMs();
    QElapsedTimer clock;
    clock.start();
    while (clock.elapsed() < 3000) {
        runEventsFor(2);
        const QPixmap frame = osr->frame();
        if (frame.cacheKey() != last.cacheKey()) {
            last = frame;
            ++paints;
        }
    }
    const double seconds = clock.elapsed() / 1000.0;
    const double cpuPerFrame = paints > 0 ? (qorbench::ownCpuMs() - cpuBefore) / paints : 0;
    view->resize(1280, 720);
    window.resize(1280, 720);
    view->load(animation);
    runEventsFor(1000);
    const int framesBefore = view->eval(QStringLiteral("window.__frames")).toInt();
    runEventsFor(3000);
    const int framesAfter = view->eval(QStringLiteral("window.__frames")).toInt();
    const double windowedFps = (framesAfter - framesBefore) / 3.0;
    std::printf("%-28s %8.1f frames/s  %8.2f ms CPU/frame   baseline windowed %8.1f frames/s   ratio %.2f\n",
                "off-screen 1280x720", paints / seconds, cpuPerFrame, windowedFps,
                windowedFps > 0 ? paints / seconds / windowedFps : 0.0);
    std::fflush(stdout);
    delete osr;
    delete view;
    CefWebView::uninitialize();
    return 0;
}

#include "main.moc"
