// Start-up time of the client: from the process start to the first paint of its start page, and
// to its loopback start page loaded in the browser. Baselines: a bare Qt widgets program that
// shows one widget and reports its first paint, and a bare QtWebEngine program that opens one view
// on the same page and reports it loaded. All are measured alternately in one run on a private
// Xvfb display (the program starts one itself when there is no display). Prints the median and
// the 90th percentile of each and the ratios of the medians.
//   bench_startup [runs]        (default 15)
//   bench_startup --bare        the widgets baseline itself
// The QtWebEngine baseline is the program bench_startup_webview beside it (a program of its own,
// so that the widgets baseline does not load QtWebEngine).
#include "LocalPosts.h"
#include "pages/PageServer.h"

#include <QApplication>
#include <QDir>
#include <QElapsedTimer>
#include <QFile>
#include <QPainter>
#include <QProcess>
#include <QTemporaryDir>
#include <QThread>
#include <QWidget>

#include <algorithm>
#include <cstdio>
#include <functional>
#include <vector>

namespace {

// The baseline: one widget that prints "painted" once it has painted.
class BareWidget : public QWidget
{
protected:
    void paintEvent(QPaintEvent *) override
    {
        QPainter(this).fillRect(rect(), Qt::white);
        if (!painted_) {
            painted_ = true;
            std::puts("painted");
            std::fflush(stdout);
        }
    }

private:
    bool painted_ = false;
};

// Starts the program and waits until `ready` says so; milliseconds from the start, or -1.
double timeTo(const QString &program, const QStringList &arguments, const QProcessEnvironment &env,
              const std::function<bool(QProcess &)> &ready)
{
    QProcess process;
    process.setProcessEnvironment(env);
    QElapsedTimer clock;
    clock.start();
    process.start(program, arguments);
    double result = -1;
    while (clock.elapsed() < 60000 && process.state() != QProcess::NotRunning) {
        process.waitForReadyRead(2);
        if (ready(process)) {
            result = double(clock.nsecsElapsed()) / 1e6;
            break;
        }
    }
    process.kill();
    process.waitForFinished(5000);
    return result;
}

double percentile(std::vector<double> values, double p)
{
    std::sort(values.begin(), values.end());
    const size_t index = std::min(values.size() - 1, size_t(p * double(values.size() - 1) + 0.5));
    return values[index];
}

} // namespace

int main(int argc, char **argv)
{
    if (argc > 1 && QByteArray(argv[1]) == "--bare") {
        QApplication app(argc, argv);
        BareWidget widget;
        widget.resize(1080, 650);
        widget.show();
        return app.exec();
    }
    if (qEnvironmentVariableIsEmpty("DISPLAY")) {
        QStringList arguments{QStringLiteral("--"), QString::fromLocal8Bit(argv[0])};
        for (int i = 1; i < argc; ++i)
            arguments.append(QString::fromLocal8Bit(argv[i]));
        return QProcess::execute(QStringLiteral(QOR_XVFB_RUN), arguments);
    }
    QCoreApplication app(argc, argv);
    const int runs = argc > 1 ? qMax(1, atoi(argv[1])) : 15;

    QTemporaryDir root;
    for (const char *folder : {"app", "data", "config", "cache", "run"})
        QDir().mkpath(root.filePath(folder));
    // The client under a name of its own (it ends other copies of its name), with the demo's
    // settings: the start page without a class.
    const QString client = root.filePath("app/mirovanbench");
    QFile::copy(QStringLiteral(QOR_BIN_DIR) + "/mirovan", client);
    QFile::setPermissions(client, QFile::ReadOwner | QFile::WriteOwner | QFile::ExeOwner);
    // The loopback start page for the second figure.
    qortest::PageServer pages;
    if (!pages.start()) {
        std::fprintf(stderr, "page server did not start\n");
        return 1;
    }
    // The beacons, analytics and server time stay on this machine (no built-in host is here).
    const auto writeIni = [&](const QByteArray &startPage) {
        QFile ini(root.filePath("app/app.ini"));
        ini.open(QIODevice::WriteOnly | QIODevice::Truncate);
        ini.write(qortest::withLocalPosts(
            R"({"appId":"demo","startMode":"web","evniornment":"test","filelevel":"1","imSdkType":"1",)"
            R"("streamService":"km","dnsCheckOwnHosts":"localhost","dnsCheckProbeHosts":"localhost")" +
            (startPage.isEmpty() ? QByteArray() : ",\"startPageUrl\":\"" + startPage + "\"") + "}"));
    };
    QProcessEnvironment env = QProcessEnvironment::systemEnvironment();
    env.insert("QT_QPA_PLATFORM", "xcb");
    env.insert("QOR_APP_DIR", root.filePath("app"));
    env.insert("XDG_DATA_HOME", root.filePath("data"));
    env.insert("XDG_CONFIG_HOME", root.filePath("config"));
    env.insert("XDG_CACHE_HOME", root.filePath("cache"));
    env.insert("QOR_RUNTIME_DIR", root.filePath("run"));
    env.insert("HOME", root.path());
    const QString logs = root.filePath("data/mirovanbench/logs");

    const auto clientLogged = [&](const char *line) {
        return [&logs, line](QProcess &) {
            for (const QString &name : QDir(logs).entryList({"nbc_*.txt"}, QDir::Files)) {
                QFile log(QDir(logs).filePath(name));
                if (log.open(QIODevice::ReadOnly) && log.readAll().contains(line))
                    return true;
            }
            return false;
        };
    };
    QByteArray bareOutput;
    const auto printed = [&](const char *word) {
        return [&bareOutput, word](QProcess &p) {
            bareOutput += p.readAll();
            return bareOutput.contains(word);
        };
    };

    std::vector<double> clientTimes;
    std::vector<double> loadedTimes;
    std::vector<double> bareTimes;
    std::vector<double> webTimes;
    const QByteArray startPage = pages.url(QStringLiteral("/start/index.html")).toUtf8();
    const QString webBaseline = QCoreApplication::applicationDirPath() + "/bench_startup_webview";
    QProcessEnvironment webEnv = env;
    webEnv.insert("XDG_CACHE_HOME", root.filePath("cache/web"));
    for (int i = 0; i < runs; ++i) {
        bareOutput.clear();
        const double bare = timeTo(QString::fromLocal8Bit(argv[0]), {"--bare"}, env, printed("painted"));
        bareOutput.clear();
        const double web = timeTo(webBaseline, {QString::fromUtf8(startPage)}, webEnv, printed("loaded"));
        QDir(logs).removeRecursively();
        writeIni(QByteArray());
        const double full = timeTo(client, {}, env, clientLogged("SchedulePage::paintEvent: first paint"));
        QDir(logs).removeRecursively();
        writeIni(startPage);
        const double loaded = timeTo(client, {}, env, clientLogged("SchedulePage::webViewLoadFinished"));
        if (bare < 0 || web < 0 || full < 0 || loaded < 0) {
            std::fprintf(stderr,
                         "run %d: not there (bare %.1f ms, bare page %.1f ms, client %.1f ms, page loaded %.1f ms)\n", i,
                         bare, web, full, loaded);
            return 1;
        }
        bareTimes.push_back(bare);
        webTimes.push_back(web);
        clientTimes.push_back(full);
        loadedTimes.push_back(loaded);
    }
    const double clientMedian = percentile(clientTimes, 0.5);
    const double loadedMedian = percentile(loadedTimes, 0.5);
    const double bareMedian = percentile(bareTimes, 0.5);
    const double webMedian = percentile(webTimes, 0.5);
    std::printf("start page first paint: median %.1f ms, p90 %.1f ms (%d runs)\n", clientMedian,
                percentile(clientTimes, 0.9), runs);
    std::printf("loopback start page loaded: median %.1f ms, p90 %.1f ms\n", loadedMedian,
                percentile(loadedTimes, 0.9));
    std::printf("bare widget first paint: median %.1f ms, p90 %.1f ms\n", bareMedian, percentile(bareTimes, 0.9));
    std::printf("bare QtWebEngine view, same page loaded: median %.1f ms, p90 %.1f ms\n", webMedian,
                percentile(webTimes, 0.9));
    std::printf("ratio (median), first paint / bare widget: %.2f (goal <= 1.5)\n", clientMedian / bareMedian);
    std::printf("ratio (median), page loaded / bare QtWebEngine view: %.2f (goal <= 1.5)\n",
                loadedMedian / webMedian);
    std::printf("ratio (median), page loaded / bare widget: %.2f\n", loadedMedian / bareMedian);
    return 0;
}
