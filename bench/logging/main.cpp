// Measures the logging path: what a logging call costs its caller, and how many lines per second
// the log thread writes, for plain and encrypted log files; Qt's default message handler writing
// to a file is measured in the same run for comparison.
#include "utils/log/LogBridge.h"
#include "utils/log/LogRecorder.h"

#include <QCoreApplication>
#include <QDebug>
#include <QFile>
#include <QSemaphore>
#include <QTemporaryDir>

#include "../common/RatioReporter.h"

#include <benchmark/benchmark.h>

#include <cstdio>
#include <fcntl.h>
#include <unistd.h>

namespace {

QTemporaryDir *g_dir = nullptr; // lives for the whole run, owned by main

enum Mode { Plain, Encrypted };

// Restarts the log with a fresh file in the given mode ("app.ini" decides it when the file opens).
void startLog(Mode mode, const char *name)
{
    LogBridge::instance()->stop();
    LogRecorder::stop();
    QFile ini(g_dir->filePath(QStringLiteral("app.ini")));
    ini.open(QIODevice::WriteOnly | QIODevice::Truncate);
    ini.write(mode == Plain ? R"({"evniornment":"test","filelevel":"1"})" : "{}");
    ini.close();
    LogRecorder::start(QString::fromLatin1(name));
    LogBridge::instance()->start();
}

// Returns when the log thread has written every line queued before the call.
void drainLog()
{
    QSemaphore done;
    QMetaObject::invokeMethod(LogBridge::instance(), [&done] { done.release(); }, Qt::QueuedConnection);
    done.acquire();
}

void logLine(int i, bool secret)
{
    if (secret)
        qDebug() << "BenchHttp::post: reply" << i << R"({"status":1,"data":{"token":"tk-0123456789"}})";
    else
        qDebug() << "BenchRoom::onUserJoined: userId=" << i << "name=" << "student" << "role=" << 2;
}

void callerCost(benchmark::State &state, Mode mode)
{
    startLog(mode, mode == Plain ? "nbc_caller_plain.txt" : "nbc_caller_encrypted.txt");
    int i = 0;
    for (auto _ : state)
        logLine(i++, false);
    state.SetItemsProcessed(state.iterations());
    drainLog();
}

void logThreadThroughput(benchmark::State &state, Mode mode, bool secret)
{
    constexpr int kBatch = 1000;
    startLog(mode, mode == Plain ? "nbc_throughput_plain.txt" : "nbc_throughput_encrypted.txt");
    int i = 0;
    for (auto _ : state) {
        for (int n = 0; n < kBatch; ++n)
            logLine(i++, secret);
        drainLog();
    }
    state.SetItemsProcessed(state.iterations() * kBatch);
}

// Qt's own handler, with standard error sent to a file: every call formats and writes in place.
void qtDefaultHandlerToFile(benchmark::State &state)
{
    LogBridge::instance()->stop();
    std::fflush(stderr);
    const int saved = ::dup(STDERR_FILENO);
    const int fd = ::open(g_dir->filePath(QStringLiteral("qt_default.txt")).toLocal8Bit().constData(),
                          O_WRONLY | O_CREAT | O_TRUNC, 0600);
    ::dup2(fd, STDERR_FILENO);
    ::close(fd);
    qInstallMessageHandler(nullptr);

    int i = 0;
    for (auto _ : state)
        logLine(i++, false);
    state.SetItemsProcessed(state.iterations());

    qInstallMessageHandler(logMessageHandler);
    std::fflush(stderr);
    ::dup2(saved, STDERR_FILENO);
    ::close(saved);
}

// The share of every call that is Qt's own: the debug stream's formatting, with a handler that
// does nothing.
void qtFormattingOnly(benchmark::State &state)
{
    qInstallMessageHandler([](QtMsgType, const QMessageLogContext &, const QString &) {});
    int i = 0;
    for (auto _ : state)
        logLine(i++, false);
    state.SetItemsProcessed(state.iterations());
    qInstallMessageHandler(logMessageHandler);
}

} // namespace

BENCHMARK_CAPTURE(callerCost, plain, Plain);
BENCHMARK_CAPTURE(callerCost, encrypted, Encrypted);
BENCHMARK_CAPTURE(logThreadThroughput, plain, Plain, false)->UseRealTime();
BENCHMARK_CAPTURE(logThreadThroughput, encrypted, Encrypted, false)->UseRealTime();
BENCHMARK_CAPTURE(logThreadThroughput, encrypted_masked_secret, Encrypted, true)->UseRealTime();
BENCHMARK(qtDefaultHandlerToFile);
BENCHMARK(qtFormattingOnly);

int main(int argc, char **argv)
{
    benchmark::Initialize(&argc, argv);
    if (benchmark::ReportUnrecognizedArguments(argc, argv))
        return 1;
    // Qt's handler must write to standard error, not to the journal.
    qputenv("QT_FORCE_STDERR_LOGGING", "1");
    QCoreApplication app(argc, argv);
    QTemporaryDir dir;
    g_dir = &dir;
    qputenv("QOR_APP_DIR", dir.path().toUtf8());
    qputenv("XDG_DATA_HOME", dir.filePath(QStringLiteral("data")).toUtf8());
    qputenv("XDG_CONFIG_HOME", dir.filePath(QStringLiteral("config")).toUtf8());

    qInstallMessageHandler(logMessageHandler);
    return qorbench::runWithRatios({
        {"callerCost/plain", "qtDefaultHandlerToFile", "", "caller's time per line; goal: under 1 us"},
        {"callerCost/plain", "qtFormattingOnly", "", "the debug stream's own formatting"},
        {"logThreadThroughput/plain/real_time", "qtDefaultHandlerToFile", "items_per_second", "lines/s; goal: >= 1"},
        {"logThreadThroughput/encrypted/real_time", "qtDefaultHandlerToFile", "items_per_second", "lines/s; goal: >= 1"},
        {"logThreadThroughput/encrypted_masked_secret/real_time", "qtDefaultHandlerToFile", "items_per_second",
         "lines/s of lines that name a secret"},
    }, [&] {
        LogBridge::instance()->stop();
        LogRecorder::stop();
        qInstallMessageHandler(nullptr);
    });
}
