// Measures painting a nine-patch background at growing sizes: the renderer kit when the size has
// just changed (stretch and draw) and when it paints again at the same size (draw only), beside
// qDrawBorderPixmap, which stretches on every paint.
#include "kits/ninepatch/NinePatch.h"

#include <QApplication>
#include <QImage>
#include <QPainter>
#include <QPixmap>
#include <qdrawutil.h>

#include <benchmark/benchmark.h>

namespace {

const int kInner = 48;
const int kCorner = 13; // unscaled part on each side, as in the client's dialog backgrounds

// A white rounded card with a soft shadow, one stretch band per axis.
QImage makePicture()
{
    QImage inner(kInner, kInner, QImage::Format_ARGB32_Premultiplied);
    inner.fill(Qt::transparent);
    {
        QPainter p(&inner);
        p.setRenderHint(QPainter::Antialiasing);
        p.setPen(Qt::NoPen);
        for (int i = 4; i > 0; --i) {
            p.setBrush(QColor(0, 0, 0, 10));
            p.drawRoundedRect(QRectF(4 - i, 5 - i, kInner - 2 * (4 - i), kInner - 2 * (4 - i)), 8 + i, 8 + i);
        }
        p.setBrush(Qt::white);
        p.drawRoundedRect(QRectF(4.5, 4.5, kInner - 9, kInner - 9), 8, 8);
    }
    QImage picture(kInner + 2, kInner + 2, QImage::Format_ARGB32);
    picture.fill(Qt::transparent);
    QPainter p(&picture);
    p.drawImage(1, 1, inner);
    p.end();
    for (int i = kCorner; i < kInner - kCorner; ++i) {
        picture.setPixel(i + 1, 0, qRgba(0, 0, 0, 255));
        picture.setPixel(0, i + 1, qRgba(0, 0, 0, 255));
    }
    return picture;
}

const QImage &picture()
{
    static const QImage image = makePicture();
    return image;
}

// The same picture without its guide border, for qDrawBorderPixmap.
const QPixmap &borderPixmap()
{
    static const QPixmap pixmap = QPixmap::fromImage(picture().copy(1, 1, kInner, kInner));
    return pixmap;
}

QImage canvas(int side)
{
    QImage image(side + 1, side + 1, QImage::Format_ARGB32_Premultiplied);
    image.fill(Qt::transparent);
    return image;
}

// Every paint comes at a new size (a window being resized): stretch and draw.
void NinePatchNewSize(benchmark::State &state)
{
    const int side = int(state.range(0));
    NinePatch patch(&picture());
    QImage target = canvas(side);
    QPainter painter(&target);
    int step = 0;
    for (auto _ : state) {
        const int s = side + (step++ & 1);
        patch.setTargetSize(s, s);
        patch.draw(painter, 0, 0);
    }
    state.SetItemsProcessed(state.iterations());
}

// Repeated paints at one size: the stretched picture is prepared once.
void NinePatchSameSize(benchmark::State &state)
{
    const int side = int(state.range(0));
    NinePatch patch(&picture());
    QImage target = canvas(side);
    QPainter painter(&target);
    for (auto _ : state) {
        patch.setTargetSize(side, side);
        patch.draw(painter, 0, 0);
    }
    state.SetItemsProcessed(state.iterations());
}

void DrawBorderPixmap(benchmark::State &state)
{
    const int side = int(state.range(0));
    QImage target = canvas(side);
    QPainter painter(&target);
    const QMargins margins(kCorner, kCorner, kCorner, kCorner);
    for (auto _ : state)
        qDrawBorderPixmap(&painter, QRect(0, 0, side, side), margins, borderPixmap());
    state.SetItemsProcessed(state.iterations());
}

} // namespace

BENCHMARK(NinePatchNewSize)->RangeMultiplier(2)->Range(64, 2048);
BENCHMARK(NinePatchSameSize)->RangeMultiplier(2)->Range(64, 2048);
BENCHMARK(DrawBorderPixmap)->RangeMultiplier(2)->Range(64, 2048);

int main(int argc, char **argv)
{
    if (qEnvironmentVariableIsEmpty("QT_QPA_PLATFORM"))
        qputenv("QT_QPA_PLATFORM", "offscreen");
    QApplication app(argc, argv);
    benchmark::Initialize(&argc, argv);
    if (benchmark::ReportUnrecognizedArguments(argc, argv))
        return 1;
    benchmark::RunSpecifiedBenchmarks();
    return 0;
}
