// Measures turning an A4 PDF page (text and shapes) into a PNG: the documents' renderer in the
// process, beside "mutool draw" at the same scale (1.335, 96.12 dpi), which a user would run
// instead and which pays a process start for every page.
#include "modules/mupdf/MuPdfRender.h"

#include <QCoreApplication>
#include <QGuiApplication>
#include <QPainter>
#include <QPdfWriter>
#include <QProcess>
#include <QTemporaryDir>

#include "../common/BenchMain.h"
#include "../common/RatioReporter.h"

#include <benchmark/benchmark.h>

namespace {

// Borrowed from main, whose folder outlives the benchmark run; it must be set before writeA4,
// which already builds its path from it.
QTemporaryDir *g_dir = nullptr;
QString g_pdf;

QString writeA4()
{
    const QString path = g_dir->filePath(QStringLiteral("a4.pdf"));
    QPdfWriter writer(path);
    writer.setPageSize(QPageSize(QPageSize::A4));
    // At 72 dpi one painter unit is one point, so A4 is about 595 x 842 units and the last line's
    // baseline, 40 + 39 * 18 = 742, still lies on the page.
    writer.setResolution(72);
    QPainter painter(&writer);
    for (int row = 0; row < 40; ++row)
        painter.drawText(QPointF(40, 40 + row * 18), QStringLiteral("Line %1 of the lesson's worksheet, with some words.").arg(row));
    painter.setBrush(Qt::blue);
    painter.drawEllipse(QRectF(300, 500, 200, 120));
    painter.end();
    return path;
}

void pdfRenderToJpgInProcess(benchmark::State &state)
{
    const QByteArray pdf = g_pdf.toUtf8();
    const QByteArray png = g_dir->filePath(QStringLiteral("ours.png")).toUtf8();
    for (auto _ : state) {
        if (pdfRenderToJPG(pdf.constData(), png.constData(), 1, 100, 0) != 0)
            state.SkipWithError("pdfRenderToJPG failed");
    }
    // One iteration is one page, so items_per_second reads as pages per second.
    state.SetItemsProcessed(state.iterations());
}

void mutoolDraw(benchmark::State &state)
{
    const QString png = g_dir->filePath(QStringLiteral("mutool.png"));
    for (auto _ : state) {
        QProcess mutool;
        // PDF units are 72 to the inch, hence 72 * 1.335 = 96.12.
        mutool.start(QStringLiteral("/usr/bin/mutool"),
                     {QStringLiteral("draw"), QStringLiteral("-q"), QStringLiteral("-r"), QStringLiteral("96.12"),
                      QStringLiteral("-o"), png, g_pdf, QStringLiteral("1")});
        if (!mutool.waitForFinished(30000) || mutool.exitCode() != 0) {
            state.SkipWithError("mutool draw failed (package mupdf-tools)");
            break;
        }
    }
    state.SetItemsProcessed(state.iterations());
}

} // namespace

// Rates must use wall time because mutool works in a child process, whose processor time the
// benchmark's own thread does not show. UseRealTime also appends "/real_time" to the name, and the
// pair in main has to match it exactly.
BENCHMARK(pdfRenderToJpgInProcess)->Unit(benchmark::kMillisecond)->UseRealTime();
BENCHMARK(mutoolDraw)->Unit(benchmark::kMillisecond)->UseRealTime();

int main(int argc, char **argv)
{
    if (!qorbench::startBenchmarks(argc, argv))
        return 1;
    // Painting text needs Qt's font support, so the application object exists before writeA4.
    QGuiApplication app(argc, argv);
    QTemporaryDir dir;
    g_dir = &dir;
    g_pdf = writeA4();
    // The ratio is ours over mutool's: 50 against 25 pages/s prints 2.00. A side without a figure
    // counts as 0 and drops the ratio line.
    return qorbench::runWithRatios({
        {"pdfRenderToJpgInProcess/real_time", "mutoolDraw/real_time", "items_per_second", "pages/s; goal: >= 1"},
    });
}
