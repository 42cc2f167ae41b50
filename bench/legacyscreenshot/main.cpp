// What the classic window's "CaptureBtn" costs on a 1920 x 1080 main window: the screen grab of
// its rectangle and the BMP written into the capture folder. Beside it, in the same run,
// QScreen::grabWindow and QImage::save as BMP of the same rectangle; the whole must stay well
// under 200 ms, the stall a user would notice after the click.
#include "common/BenchMain.h"
#include "common/RatioReporter.h"

#include "app/CGlobalContext.h"
#include "windows/CMainWnd.h"

#include "duilib/UIManager.h"
#include "win32/msg/WindowState.h"

#include <QApplication>
#include <QDir>
#include <QGuiApplication>
#include <QImage>
#include <QPixmap>
#include <QScreen>
#include <QTemporaryDir>

#include <cstdio>
#include <memory>

namespace {

tessaly::CMainWnd *g_window = nullptr;
QTemporaryDir *g_folder = nullptr;

void BM_TakeScreenshot(benchmark::State &state)
{
    for (auto _ : state) {
        if (!g_window->takeScreenshot()) {
            state.SkipWithError("no screenshot written");
            break;
        }
    }
}
BENCHMARK(BM_TakeScreenshot)->Unit(benchmark::kMillisecond);

void BM_QtGrabAndSaveBmp(benchmark::State &state)
{
    QScreen *screen = QGuiApplication::primaryScreen();
    const QString path = QDir(g_folder->path()).filePath(QStringLiteral("qt.bmp"));
    for (auto _ : state) {
        const QPixmap grabbed = screen->grabWindow(0, 0, 0, 1920, 1080);
        if (grabbed.isNull() || !grabbed.toImage().save(path, "BMP")) {
            state.SkipWithError("Qt's grab or save failed");
            break;
        }
    }
}
BENCHMARK(BM_QtGrabAndSaveBmp)->Unit(benchmark::kMillisecond);

} // namespace

int main(int argc, char **argv)
{
    if (!qorbench::startBenchmarks(argc, argv))
        return 1;
    QApplication app(argc, argv);
    QTemporaryDir folder;
    g_folder = &folder;

    DuiLib::CPaintManagerUI::SetResourcePath(QStringLiteral(TESSALY_SKIN_DIR).toStdWString().c_str());
    tessaly::CGlobalContext *context = tessaly::CGlobalContext::instance();
    tessaly::OptionInfo options = context->options();
    options.capturepath = CString(folder.path() + QStringLiteral("/shots"));
    context->setOptions(options);
    auto window = std::make_unique<tessaly::CMainWnd>();
    if (!window->Create(0, L"TessalyV3", 0x10C70000, win32::WS_EX_APPWINDOW, 0, 0, 0, 0)) {
        std::printf("legacyscreenshot: the main window was not made\n");
        return 1;
    }
    context->setMainWindow(window->GetHWND());
    win32::MoveWindow(window->GetHWND(), 0, 0, 1920, 1080, TRUE);
    for (int i = 0; i < 20; ++i)
        app.processEvents();
    g_window = window.get();

    return qorbench::runWithRatios({{"BM_TakeScreenshot", "BM_QtGrabAndSaveBmp", "", "budget 200 ms a screenshot"}}, [&] {
        window->Close();
        app.processEvents();
        window.reset();
        tessaly::CGlobalContext::destroyInstance();
    });
}
