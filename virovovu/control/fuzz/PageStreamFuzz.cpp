// Fuzz target of the page stream reader and of the stroke geometry on what it reads: any bytes
// give some strokes or none, and every stroke kind is laid out, tested and painted without a
// crash or a division by zero. Pictures are left out: they would fetch their URL.
#include "control/PageRender.h"
#include "interface/PageData.h"
#include "model/StrokeFactory.h"
#include "model/tests/FakeView.h"

#include <QByteArray>
#include <QDataStream>
#include <QGuiApplication>

#include <cstdint>

// Fontconfig keeps its caches for the life of the process; LeakSanitizer reads this hook.
extern "C" const char *__lsan_default_suppressions()
{
    return "leak:libfontconfig.so\n";
}

extern "C" int LLVMFuzzerTestOneInput(const uint8_t *data, size_t size)
{
    static QGuiApplication *app = [] {
        qputenv("QT_QPA_PLATFORM", "offscreen");
        static int argc = 1;
        static char name[] = "fuzz_pagestream";
        static char *argv[] = {name, nullptr};
        return new QGuiApplication(argc, argv);
    }();
    Q_UNUSED(app);

    if (size < 2)
        return 0;
    // The first two bytes pick the width of the area the strokes scale to.
    PageData page;
    page.areaWidth = qint16((data[0] << 8) | data[1]);
    page.areaHeight = 600;
    const QByteArray bytes = QByteArray::fromRawData(reinterpret_cast<const char *>(data + 2), int(size - 2));
    QDataStream in(bytes);
    const StrokeFactory factory;
    FakeView view;
    for (const BrushDataPtr &record : PageRender::readRecords(in)) {
        if (record->pen().type == PenImage)
            continue;
        record->setFlag(FlagDrawn, true);
        const StrokePtr stroke = factory.CreateStroke(record, &page);
        if (!stroke)
            continue;
        stroke->updateGeometry();
        stroke->setView(&view);
        stroke->draw(&view, 0, 2);
        const QRect bounds = stroke->boundingRect();
        stroke->hitTest(Point(bounds.center().x(), bounds.center().y()));
        stroke->containsPoint(Point(bounds.left(), bounds.top()));
        stroke->intersects(bounds.adjusted(5, 5, -5, -5));
        ResizeParam param;
        param.handle = int(record->strokeId() & 7);
        param.newWidth = float(record->width()) * 2;
        param.newHeight = float(record->height());
        stroke->resize(param);
        stroke->moveBy(record->areaWidth(), record->areaHeight(), true);
        stroke->compoundStoke(record, true);
    }
    return 0;
}
