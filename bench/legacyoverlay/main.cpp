// The live window's overlays as each move of the window redraws them: the audio strip (its
// picture read again, nine pieces, name and status measured and drawn) and the name overlay, both
// 500 pixels wide and rebuilt in full by updateLayered, beside a plain QPainter fill of an image
// of the same size. "budget_%" is a run's share of a 16 ms frame.
#include "common/BenchMain.h"
#include "common/RatioReporter.h"

#include "dialogs/CAudioTipWnd.h"
#include "dialogs/CTransparentCoverWnd.h"

#include "win/Window.h"

#include <QApplication>
#include <QImage>
#include <QPainter>

#include <chrono>

namespace {

using namespace tessaly;

constexpr double kFrameSeconds = 0.016;
constexpr int kWidth = 500;

void budget(benchmark::State &state, double seconds)
{
    state.counters["budget_%"] = seconds / double(state.iterations()) / kFrameSeconds * 100.0;
}

template <typename Redraw>
void timeRedraws(benchmark::State &state, Redraw redraw)
{
    double total = 0;
    for (auto _ : state) {
        const auto t0 = std::chrono::steady_clock::now();
        redraw();
        total += std::chrono::duration<double>(std::chrono::steady_clock::now() - t0).count();
    }
    budget(state, total);
}

void BM_AudioTipUpdate(benchmark::State &state)
{
    auto *tip = new CAudioTipWnd(QStringLiteral(QOR_SOURCE_DIR "/legacy/tessaly/skin/Skin/AudioTip.png"));
    tip->createLayered(0, L"AudioTipWnd", WS_POPUP | WS_VISIBLE, 0, 0, 0, kWidth, 30);
    tip->rightMargin = 40;
    tip->setTexts(QStringLiteral("\"王小明 (Wang Xiaoming)\""), QStringLiteral("正在语音发言"));
    timeRedraws(state, [tip] { tip->updateLayered(); });
    ::DestroyWindow(*tip);
}

void BM_NameOverlayUpdate(benchmark::State &state)
{
    auto *name = new CTransparentCoverWnd(QString(), QStringLiteral("王小明 (Wang Xiaoming)"));
    name->createLayered(0, L"ScreenNameWnd", WS_POPUP | WS_VISIBLE, 0, 0, 0, kWidth, 20);
    timeRedraws(state, [name] { name->updateLayered(); });
    ::DestroyWindow(*name);
}

void BM_PlainFill(benchmark::State &state)
{
    const int height = int(state.range(0));
    timeRedraws(state, [height] {
        QImage image(kWidth, height, QImage::Format_ARGB32_Premultiplied);
        QPainter painter(&image);
        painter.fillRect(image.rect(), QColor(0, 0, 0, 140));
        painter.end();
        benchmark::DoNotOptimize(image.constBits());
    });
}

} // namespace

BENCHMARK(BM_AudioTipUpdate)->Unit(benchmark::kMicrosecond);
BENCHMARK(BM_NameOverlayUpdate)->Unit(benchmark::kMicrosecond);
BENCHMARK(BM_PlainFill)->Arg(30)->Arg(20)->Unit(benchmark::kMicrosecond);

int main(int argc, char **argv)
{
    if (!qorbench::startBenchmarks(argc, argv))
        return 1;
    QApplication app(argc, argv);
    return qorbench::runWithRatios({
        {"BM_AudioTipUpdate", "BM_PlainFill/30", "", "budget: 16 ms frame"},
        {"BM_NameOverlayUpdate", "BM_PlainFill/20", "", "budget: 16 ms frame"},
    });
}
