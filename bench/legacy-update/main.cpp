// Times the legacy updater fetching and checking a 200 MB installer from a loopback server (from
// its start to its exit, relocation included; the installer stand-in is no program, so nothing
// runs after the check) against curl -o and openssl dgst -verify doing the same work.
#include "../common/BenchMain.h"
#include "../common/RatioReporter.h"

#include "CertifiedKey.h"
#include "TestHttpServer.h"

#include <QCoreApplication>
#include <QDir>
#include <QElapsedTimer>
#include <QFile>
#include <QProcess>
#include <QTemporaryDir>
#include <QThread>

#include <benchmark/benchmark.h>

#include <cstdio>
#include <memory>

namespace {

constexpr qint64 kInstallerBytes = 200ll * 1000 * 1000;

struct Setup
{
    QTemporaryDir root;
    qortest::TestHttpServer server;
    QString installer; // the same bytes on disk, for the baseline
    QString signature;
    QString publicKey;
    QString url;
    bool ok = false;
};

Setup *setup = nullptr;

bool writeFile(const QString &path, const QByteArray &bytes)
{
    QDir().mkpath(QFileInfo(path).absolutePath());
    QFile f(path);
    return f.open(QIODevice::WriteOnly) && f.write(bytes) == bytes.size();
}

int runTool(const QString &program, const QStringList &args, const QProcessEnvironment &env = QProcessEnvironment::systemEnvironment())
{
    QProcess p;
    p.setProcessEnvironment(env);
    p.setProcessChannelMode(QProcess::ForwardedErrorChannel);
    p.setStandardOutputFile(QProcess::nullDevice());
    p.start(program, args);
    if (!p.waitForFinished(600000)) {
        p.kill();
        p.waitForFinished();
        return -1;
    }
    return p.exitStatus() == QProcess::NormalExit ? p.exitCode() : -1;
}

bool prepare(Setup &s)
{
    const QString app = s.root.filePath("app");
    QDir().mkpath(app);
    if (!QFile::copy(QStringLiteral(QOR_BIN_DIR "/update-testable"), app + "/update"))
        return false;
    const auto key = qortest::CertifiedKey::selfSigned("bench signer", {});
    s.publicKey = app + "/update.pem";
    const QString privateKey = s.root.filePath("signer.key");
    if (!writeFile(s.publicKey, QByteArray::fromStdString(key.publicKeyPem()))
        || !writeFile(privateKey, QByteArray::fromStdString(key.privateKeyPem())))
        return false;
    s.installer = s.root.filePath("TessalySetup");
    QFile file(s.installer);
    if (!file.open(QIODevice::WriteOnly))
        return false;
    for (qint64 at = 0; at < kInstallerBytes; at += 1 << 20)
        file.write(qortest::TestHttpServer::patternBytes(at, qMin<qint64>(1 << 20, kInstallerBytes - at)));
    file.close();
    s.signature = s.root.filePath("TessalySetup.sig");
    if (runTool("openssl", {"dgst", "-sha256", "-sign", privateKey, "-out", s.signature, s.installer}) != 0)
        return false;
    QFile sig(s.signature);
    if (!sig.open(QIODevice::ReadOnly) || !s.server.start())
        return false;
    s.server.route("/pkg/TessalySetup", qortest::TestHttpServer::Response::large(kInstallerBytes));
    s.server.route("/pkg/TessalySetup.sig", qortest::TestHttpServer::Response::ok(sig.readAll()));
    s.url = s.server.url("/pkg/TessalySetup");
    return true;
}

void updaterDownload(benchmark::State &state)
{
    if (!setup->ok) {
        state.SkipWithError("setup failed");
        return;
    }
    static int runs = 0;
    for (auto _ : state) {
        // Folders of their own: the log of one run must not end the next.
        const QString run = setup->root.filePath(QStringLiteral("run%1").arg(runs++));
        QDir().mkpath(run + "/runtime");
        QFile::setPermissions(run + "/runtime", QFile::ReadOwner | QFile::WriteOwner | QFile::ExeOwner);
        QProcessEnvironment env = QProcessEnvironment::systemEnvironment();
        env.insert("XDG_DATA_HOME", run + "/data");
        env.insert("XDG_CACHE_HOME", run + "/cache");
        env.insert("XDG_CONFIG_HOME", run + "/config");
        env.insert("QOR_RUNTIME_DIR", run + "/runtime");
        env.insert("QT_QPA_PLATFORM", "offscreen");
        env.insert("QOR_TEST_PRESS", "cancel");
        const QString log = run + "/data/Mirovan/TQ-Update/Log/log.txt";
        QElapsedTimer timer;
        timer.start();
        runTool(setup->root.filePath("app/update"), {QStringLiteral(" %1;;;").arg(setup->url)}, env);
        // The relocated copy does the work; it writes its end into the log.
        QByteArray text;
        while (timer.elapsed() < 600000) {
            QFile f(log);
            if (f.open(QIODevice::ReadOnly) && (text = f.readAll()).contains("Update EXIT"))
                break;
            QThread::msleep(5);
        }
        state.SetIterationTime(double(timer.nsecsElapsed()) / 1e9);
        if (!text.contains("Info : file download finished"))
            state.SkipWithError("the updater did not finish the download");
    }
}

void curlAndOpenssl(benchmark::State &state)
{
    if (!setup->ok) {
        state.SkipWithError("setup failed");
        return;
    }
    for (auto _ : state) {
        const QString out = setup->root.filePath("curl.bin");
        QElapsedTimer timer;
        timer.start();
        const int curl = runTool("curl", {"-s", "-o", out, setup->url + "?random=1"});
        const int verify = runTool("openssl", {"dgst", "-sha256", "-verify", setup->publicKey, "-signature",
                                               setup->signature, out});
        state.SetIterationTime(double(timer.nsecsElapsed()) / 1e9);
        if (curl != 0 || verify != 0)
            state.SkipWithError("curl or openssl failed");
        QFile::remove(out);
    }
}

} // namespace

BENCHMARK(updaterDownload)->Iterations(3)->UseManualTime()->Unit(benchmark::kMillisecond);
BENCHMARK(curlAndOpenssl)->Iterations(3)->UseManualTime()->Unit(benchmark::kMillisecond);

int main(int argc, char **argv)
{
    if (!qorbench::startBenchmarks(argc, argv))
        return 1;
    QCoreApplication app(argc, argv);
    auto s = std::make_unique<Setup>();
    std::printf("writing and signing a %lld MB installer...\n", kInstallerBytes / 1000000);
    s->ok = prepare(*s);
    setup = s.get();
    return qorbench::runWithRatios({
        {"updaterDownload/iterations:3/manual_time", "curlAndOpenssl/iterations:3/manual_time", "",
         "updater start to exit against curl -o and openssl dgst -verify"},
    });
}
