// Times one full-package upgrade through the updater against the plain tools doing the same
// steps, and samples the product's path for the time it holds the updater instead of the product.
#include "UpdateFixture.h"
#include "UpdateServer.h"
#include "win32/sysinfo/FileVersion.h"

#include <QCoreApplication>
#include <QDir>
#include <QElapsedTimer>
#include <QFile>
#include <QProcess>
#include <QRandomGenerator>
#include <QSettings>
#include <QTemporaryDir>

#include <atomic>
#include <cstdio>
#include <thread>

namespace {

constexpr int kFiles = 300;
// Keep this a multiple of 4: the fill in main writes whole 32-bit words, 512000 / 4 = 128000 of
// them, over an uninitialized buffer, and a remainder would stay unset.
constexpr int kFileBytes = 500 * 1024; // 300 x 500 KiB = 150 MB

// Creates the parent folders first, because QFile does not. False means the open failed or the
// write fell short.
bool writeFile(const QString &path, const QByteArray &bytes)
{
    QDir().mkpath(QFileInfo(path).absolutePath());
    QFile f(path);
    return f.open(QIODevice::WriteOnly) && f.write(bytes) == bytes.size();
}

// Blocks until the program ends, or kills it after ten minutes, and returns the wall time in ms,
// process start included. The exit code is not passed on, so a caller has to judge success from
// what the program left on disk.
qint64 run(const QString &program, const QStringList &args, const QProcessEnvironment &env = QProcessEnvironment::systemEnvironment())
{
    QElapsedTimer timer;
    timer.start();
    QProcess p;
    p.setProcessEnvironment(env);
    p.setProcessChannelMode(QProcess::ForwardedErrorChannel);
    p.setStandardOutputFile(QProcess::nullDevice());
    p.start(program, args);
    if (!p.waitForFinished(600000))
        p.kill();
    return timer.elapsed();
}

} // namespace

int main(int argc, char *argv[])
{
    QCoreApplication app(argc, argv);
    QTemporaryDir root;
    const QString bin = QStringLiteral(QOR_BIN_DIR);
    const QString appDir = root.filePath("app");
    const QString tree = root.filePath("v2");
    QDir().mkpath(appDir);
    QDir().mkpath(tree);
    QFile::copy(bin + "/tovrin-testable", appDir + "/tovrin");
    QFile::copy(bin + "/fake_mirovan_v1", appDir + "/mirovan");
    // Version 2 goes only into the tree to be zipped; the installation starts with version 1.
    QFile::copy(bin + "/fake_mirovan_v2", tree + "/mirovan");
    std::printf("building %d files of %d KiB...\n", kFiles, kFileBytes / 1024);
    for (int i = 0; i < kFiles; ++i) {
        QByteArray bytes(kFileBytes, Qt::Uninitialized);
        // Random bytes do not compress, so the package stays about as large as the tree.
        QRandomGenerator::global()->fillRange(reinterpret_cast<quint32 *>(bytes.data()), kFileBytes / 4);
        // Thirty files land in each of ten folders; file 237 becomes data/d7/f237.bin.
        writeFile(QStringLiteral("%1/data/d%2/f%3.bin").arg(tree).arg(i % 10).arg(i), bytes);
    }
    const QString zip = root.filePath("full.zip");
    qortest::UpdateFixture::zipTree(tree, zip);
    QFile zipFile(zip);
    zipFile.open(QIODevice::ReadOnly);
    const QByteArray package = zipFile.readAll();

    qortest::UpdateServer server;
    server.start();
    server.addPackage("full.zip", package);
    // The process id keeps the name apart from that of a run going on at the same time. The ini
    // and the folder of update.json must use the same name.
    const QString name = QStringLiteral("bench%1").arg(QCoreApplication::applicationPid());
    QSettings ini(appDir + "/tovrin.ini", QSettings::IniFormat);
    ini.beginGroup("product");
    for (const auto &kv : std::initializer_list<std::pair<const char *, QString>>{
             {"ProductName", "mirovan"}, {"ProductDesc", "client"}, {"ProductUrl", "https://www.lumivo.cn"},
             {"ProductExe", "mirovan"}, {"ProductTn", "7"}, {"UpdateUrl", server.checkUrl()},
             {"CheckInterval", "3600"}, {"CheckIntervalAfterUserCancel", "3600"},
             {"ProductReportUrl", server.beaconUrl()}, {"ProductLogUploadUrl", server.logUploadUrl()},
             {"LocalServerName", name}})
        ini.setValue(kv.first, kv.second);
    ini.endGroup();
    // The updater is another process and ini lives until main returns, so the settings must reach
    // the disk here.
    ini.sync();
    writeFile(root.filePath("data/tovrin/") + name + "/update.json",
              qortest::UpdateFixture::description("2.0.0.0", qortest::UpdateFixture::package(
                  server.packageUrl("full.zip"), qortest::UpdateFixture::md5OfBytes(package),
                  qortest::UpdateFixture::fileGroup(tree))));

    // Baseline: the plain tools doing download, digest, unzip and copy into a second installation.
    const QString plain = root.filePath("plain");
    QDir().mkpath(plain + "/install");
    // Each step reads what the one before it wrote, so they run in sequence and their times add
    // up.
    qint64 baseline = run("curl", {"-s", "-o", plain + "/full.zip", server.packageUrl("full.zip")});
    baseline += run("md5sum", {plain + "/full.zip"});
    baseline += run("unzip", {"-q", plain + "/full.zip", "-d", plain + "/unzipped"});
    // The trailing "/." copies the folder's contents, not the folder itself.
    baseline += run("cp", {"-r", plain + "/unzipped/.", plain + "/install"});

    QProcessEnvironment env = QProcessEnvironment::systemEnvironment();
    env.insert("XDG_DATA_HOME", root.filePath("data"));
    env.insert("XDG_CONFIG_HOME", root.filePath("config"));
    env.insert("QOR_RUNTIME_DIR", root.filePath("run"));
    env.insert("QOR_TEST_RESULT_PRESS", "close");
    env.insert("QT_QPA_PLATFORM", "offscreen");
    const QString product = appDir + "/mirovan";
    // Read before the upgrade, which replaces the file at this path.
    const QString productVersion = win32::fileVersion(product);
    std::atomic<bool> done{false};
    std::atomic<qint64> unusableMs{0};
    // Sampling needs its own thread because run() blocks this one until the updater exits.
    std::thread sampler([&] {
        QElapsedTimer since;
        bool away = false;
        while (!done) {
            // A missing file counts as away, and so does one with the updater's own version.
            const bool isProduct = QFile::exists(product) && win32::fileVersion(product) != win32::fileVersion(appDir + "/tovrin");
            // The clock starts only on the change to away, so later samples do not restart it.
            // Away seen at 100 ms and back at 140 ms adds 40, and separate absences add up.
            if (!isProduct && !away) {
                away = true;
                since.start();
            } else if (isProduct && away) {
                away = false;
                unusableMs += since.elapsed();
            }
            // The pause bounds the precision: an absence that fits between two samples goes
            // unseen.
            std::this_thread::sleep_for(std::chrono::milliseconds(2));
        }
    });
    const qint64 updater = run(appDir + "/tovrin", {"--mode=manual", "--action=upgrade", "--guid=g", "--masterpid=1",
                                                    "--masterhwnd=1", "--lang=en"}, env);
    // Must come before the join, or the sampler would loop forever.
    done = true;
    sampler.join();
    const bool upgraded = win32::fileVersion(product) == QLatin1String("2.0.0.0");
    // The count is the 300 data files plus the program, 301.
    std::printf("package: %.1f MB, %d files; installed %s -> %s\n", package.size() / 1e6, kFiles + 1,
                qPrintable(productVersion), upgraded ? "2.0.0.0" : "(not upgraded)");
    std::printf("baseline curl + md5sum + unzip -q + cp: %lld ms\n", static_cast<long long>(baseline));
    std::printf("updater upgrade run (download, MD5, unzip, commands, log upload): %lld ms\n", static_cast<long long>(updater));
    std::printf("ratio updater / baseline: %.2f\n", baseline > 0 ? double(updater) / double(baseline) : 0.0);
    std::printf("product path held by the updater's copy: %lld ms (%.1f %% of the run)\n",
                static_cast<long long>(unusableMs.load()), updater > 0 ? 100.0 * double(unusableMs) / double(updater) : 0.0);
    return upgraded ? 0 : 1;
}
