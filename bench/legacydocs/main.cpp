// The legacy client's courseware path, one run each: a 20 MB package through the package
// downloader (posting its reports to a window) beside a bare libcurl GET of the same bytes from
// the same loopback server, and 50 slides unpacked beside one file copy of the package.
#include "common/BenchMain.h"
#include "common/RatioReporter.h"

#include "docs/CDocFileManager.h"
#include "http/CHttpFileDownload.h"

#include "LegacyFileServer.h"
#include "TestHttpServer.h"
#include "win32/msg/MessageWindow.h"

#include <QApplication>
#include <QElapsedTimer>
#include <QFile>
#include <QTemporaryDir>

#include <curl/curl.h>

#include <memory>

namespace {

// Decimal megabytes, matching the division by 1e6 in reportMBps().
constexpr qint64 kPackageBytes = 20 * 1000 * 1000;
constexpr int kSlides = 50;

// The benchmark functions take nothing but their state, so they reach the server and the directory
// through these two. main() fills them before the runs start.
std::unique_ptr<qortest::TestHttpServer> server;
std::unique_ptr<QTemporaryDir> dir;

void reportMBps(benchmark::State &state, qint64 bytes, double seconds)
{
    // The runs are registered with UseManualTime(), so the library knows no time but the one given
    // here. 20,000,000 bytes in 0.25 s give 80 MB/s.
    state.SetIterationTime(seconds);
    state.counters["MB_per_s"] = seconds > 0 ? double(bytes) / 1e6 / seconds : 0;
}

void packageDownload(benchmark::State &state)
{
    bool ended = false;
    win32::MessageWindow window("BenchDownloads", "", [&ended](MSG *msg, LRESULT *) {
        // The report arrives as a bare pointer in lParam; the unique_ptr takes it over and deletes
        // it when the handler returns.
        std::unique_ptr<tessaly::FileDownloadReport> report(reinterpret_cast<tessaly::FileDownloadReport *>(msg->lParam));
        // A report with state 2 keeps the wait going; one with any other state ends it.
        if (report->state != 2)
            ended = true;
        return true;
    });
    for (auto _ : state) {
        tessaly::FileDownloadRequest request;
        request.window = window.hwnd();
        request.message = 2026;
        request.expectedSize = kPackageBytes;
        request.packageId = 77;
        request.name = L"deck";
        request.folder = CString(dir->path());
        tessaly::CHttpFileDownload download;
        download.prepare(request, {tessaly::FileServerEntry{{}, L"127.0.0.1", server->port()}}, 0);
        // Cleared before start(), or a value left from an earlier round would end the wait at
        // once.
        ended = false;
        QElapsedTimer timer;
        timer.start();
        download.start();
        // The window's handler runs while events are being processed, so the loop has to keep
        // processing them until a report sets `ended`.
        while (!ended)
            QCoreApplication::processEvents(QEventLoop::AllEvents, 5);
        reportMBps(state, kPackageBytes, timer.nsecsElapsed() / 1e9);
    }
}

size_t discard(char *, size_t size, size_t count, void *)
{
    // libcurl takes any other number than the bytes it passed in as a write error and ends the
    // transfer.
    return size * count;
}

void bareCurlGet(benchmark::State &state)
{
    for (auto _ : state) {
        CURL *curl = curl_easy_init();
        const std::string url = server->url("/77.tql").toStdString();
        curl_easy_setopt(curl, CURLOPT_URL, url.c_str());
        curl_easy_setopt(curl, CURLOPT_WRITEFUNCTION, discard);
        // Started after the handle is set up, so the time is that of the transfer, connecting
        // included.
        QElapsedTimer timer;
        timer.start();
        curl_easy_perform(curl);
        reportMBps(state, kPackageBytes, timer.nsecsElapsed() / 1e9);
        curl_easy_cleanup(curl);
    }
}

// main() writes the package here before the runs, and both file benchmarks read it.
QString packagePath()
{
    return dir->filePath("slides.tql");
}

void unpackSlides(benchmark::State &state)
{
    for (auto _ : state) {
        tessaly::DocPages pages;
        QElapsedTimer timer;
        timer.start();
        tessaly::CDocFileManager::unpackPackage(pages, CString(packagePath()), CString(dir->filePath("out")));
        // Counts the package's size on disk, as copyPackage() does, and not the size of what was
        // unpacked, so the two rates share one measure.
        reportMBps(state, QFile(packagePath()).size(), timer.nsecsElapsed() / 1e9);
    }
}

void copyPackage(benchmark::State &state)
{
    for (auto _ : state) {
        // QFile::copy() does not overwrite an existing file, so an old copy has to go first; this
        // is not timed.
        QFile::remove(dir->filePath("copy.tql"));
        QElapsedTimer timer;
        timer.start();
        QFile::copy(packagePath(), dir->filePath("copy.tql"));
        reportMBps(state, QFile(packagePath()).size(), timer.nsecsElapsed() / 1e9);
    }
}

// The one iteration and the manual time both become part of the name, giving
// "/iterations:1/manual_time" as the rows in main() spell it.
BENCHMARK(packageDownload)->Iterations(1)->UseManualTime()->Unit(benchmark::kMillisecond);
BENCHMARK(bareCurlGet)->Iterations(1)->UseManualTime()->Unit(benchmark::kMillisecond);
BENCHMARK(unpackSlides)->Iterations(1)->UseManualTime()->Unit(benchmark::kMillisecond);
BENCHMARK(copyPackage)->Iterations(1)->UseManualTime()->Unit(benchmark::kMillisecond);

} // namespace

int main(int argc, char **argv)
{
    if (!qorbench::startBenchmarks(argc, argv))
        return 1;
    QApplication app(argc, argv);
    dir = std::make_unique<QTemporaryDir>();
    qputenv("XDG_DATA_HOME", dir->path().toUtf8());
    server = std::make_unique<qortest::TestHttpServer>();
    if (!server->start())
        return 1;
    // The path is the one bareCurlGet() asks for, and its number is the packageId of
    // packageDownload().
    server->route("/77.tql", qortest::TestHttpServer::Response::large(kPackageBytes));
    QList<QPair<quint16, QByteArray>> slides;
    // Slides are numbered from 1 to 50.
    for (int i = 1; i <= kSlides; ++i)
        slides.append({quint16(i), qortest::TestHttpServer::patternBytes(i * 1000, 200 * 1000)});
    // Written and closed before the runs, so that the file is complete when it is unpacked and
    // copied.
    QFile package(packagePath());
    if (!package.open(QIODevice::WriteOnly))
        return 1;
    package.write(qortest::LegacyFileServer::tqlPackage(slides));
    package.close();

    return qorbench::runWithRatios({
        {"packageDownload/iterations:1/manual_time", "bareCurlGet/iterations:1/manual_time", "MB_per_s",
         "package downloader vs bare libcurl"},
        {"unpackSlides/iterations:1/manual_time", "copyPackage/iterations:1/manual_time", "MB_per_s",
         "50 slides unpacked vs one file copy"},
    }, [&] {
        // Both are released while the application object still exists; as globals they would
        // otherwise last until after main() has returned.
        server.reset();
        dir.reset();
    });
}
