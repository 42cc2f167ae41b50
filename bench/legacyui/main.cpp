// The kit against plain Qt widgets on one teacher-window-shaped layout: build, full paint at
// 1920 x 1080 and a hot button's repaint. "budget_%" is each run's share of a 16 ms frame.
#include "common/BenchMain.h"
#include "common/RatioReporter.h"

#include "duilib/UICommonControls.h"
#include "duilib/UIContainer.h"
#include "duilib/UIDlgBuilder.h"
#include "duilib/UIManager.h"

#include <QApplication>
#include <QHBoxLayout>
#include <QImage>
#include <QLabel>
#include <QPainter>
#include <QPushButton>
#include <QVBoxLayout>
#include <QWidget>

#include <chrono>
#include <memory>

namespace {

// One frame at about 60 a second; budget() expresses each run as a percentage of it.
constexpr double kFrameSeconds = 0.016;
// At 5 pixels each, 200 rows take 1000 of the 1040 pixels left under the 40 pixel title bar, so
// the whole list is in view and painted. The same holds for the chat lines.
constexpr int kRows = 200;
constexpr int kChat = 200;
constexpr int kToolButtons = 80;

// Builds the kit's layout as skin XML. buildWidgets() repeats the same structure by hand, so a
// change to the sizes or counts here has to be made there too, or the ratios no longer compare
// like with like.
QString skin()
{
    QString x = QStringLiteral("<Window size=\"1920,1080\"><VerticalLayout name=\"root\" bkcolor=\"#FFF4F6F8\">"
                               "<HorizontalLayout name=\"titlebar\" height=\"40\" bkcolor=\"#FF2040A0\">"
                               "<Label name=\"title\" text=\"Class\" textcolor=\"#FFFFFFFF\"/>");
    // The buttons are named tool0 to tool79; the hot button benchmarks look up tool40, so the
    // count must stay above 40.
    for (int i = 0; i < kToolButtons; ++i)
        x += QStringLiteral("<Button name=\"tool%1\" width=\"20\" text=\"%1\" hotbkcolor=\"#FF3366CC\"/>").arg(i);
    x += QStringLiteral("<Button name=\"minbtn\" width=\"30\" text=\"_\"/><Button name=\"closebtn\" width=\"30\" text=\"x\"/>"
                        "</HorizontalLayout><HorizontalLayout name=\"body\">"
                        "<VerticalLayout name=\"members\" width=\"300\" bkcolor=\"#FFFFFFFF\">");
    for (int i = 0; i < kRows; ++i)
        x += QStringLiteral("<HorizontalLayout height=\"5\"><Label text=\"Student %1\"/><Button width=\"30\" text=\"mic\"/>"
                            "</HorizontalLayout>")
                 .arg(i);
    // The board has no width of its own and takes what the side columns leave: 1920 - 300 - 360 =
    // 1260 pixels.
    x += QStringLiteral("</VerticalLayout><VerticalLayout name=\"board\" bkcolor=\"#FFFFFFFF\"/>"
                        "<VerticalLayout name=\"chat\" width=\"360\" bkcolor=\"#FFFAFAFA\">");
    for (int i = 0; i < kChat; ++i)
        x += QStringLiteral("<Label height=\"5\" text=\"{b}Teacher{/b}: line %1\" showhtml=\"true\"/>").arg(i);
    x += QStringLiteral("</VerticalLayout></HorizontalLayout></VerticalLayout></Window>");
    return x;
}

// Keeps the manager together with the tree attached to it. `root` is a plain pointer that this
// struct doesn't delete; use it only while the manager lives.
struct Kit
{
    std::unique_ptr<DuiLib::CPaintManagerUI> manager = std::make_unique<DuiLib::CPaintManagerUI>();
    DuiLib::CControlUI *root = nullptr;
};

// Parses the XML, attaches the tree to the manager and lays it out at full size by giving the root
// its rectangle. No window is made, so the paint benchmarks can draw straight into an image.
Kit buildKit(const std::wstring &xml)
{
    Kit kit;
    DuiLib::CDialogBuilder builder;
    kit.root = builder.Create(xml.c_str(), nullptr, nullptr, kit.manager.get());
    kit.manager->AttachDialog(kit.root);
    kit.root->SetPos(RECT{0, 0, 1920, 1080}, false);
    return kit;
}

// The Qt counterpart of skin() and buildKit(), returned styled and laid out but never shown. The
// caller owns the top widget, and deleting it deletes the whole tree.
std::unique_ptr<QWidget> buildWidgets()
{
    auto top = std::make_unique<QWidget>();
    top->setStyleSheet(QStringLiteral("QWidget{background:#F4F6F8;} QPushButton{background:#2040A0;color:white;border:none;}"
                                      "QPushButton:hover{background:#3366CC;} QLabel{color:black;}"));
    auto *v = new QVBoxLayout(top.get()); // each widget below is owned by its parent
    v->setContentsMargins(0, 0, 0, 0);
    v->setSpacing(0);
    auto *bar = new QWidget;
    bar->setFixedHeight(40);
    auto *barLayout = new QHBoxLayout(bar);
    barLayout->setContentsMargins(0, 0, 0, 0);
    barLayout->addWidget(new QLabel(QStringLiteral("Class")));
    // The two extra buttons stand in for the kit's "minbtn" and "closebtn", which makes 82 in all,
    // tool0 to tool81.
    for (int i = 0; i < kToolButtons + 2; ++i) {
        auto *b = new QPushButton(QString::number(i));
        b->setObjectName(QStringLiteral("tool%1").arg(i));
        b->setFixedWidth(20);
        barLayout->addWidget(b);
    }
    v->addWidget(bar);
    auto *body = new QWidget;
    auto *bodyLayout = new QHBoxLayout(body);
    bodyLayout->setContentsMargins(0, 0, 0, 0);
    auto *members = new QWidget;
    members->setFixedWidth(300);
    auto *ml = new QVBoxLayout(members);
    ml->setSpacing(0);
    for (int i = 0; i < kRows; ++i) {
        auto *row = new QWidget;
        row->setFixedHeight(5);
        auto *rl = new QHBoxLayout(row);
        rl->setContentsMargins(0, 0, 0, 0);
        rl->addWidget(new QLabel(QStringLiteral("Student %1").arg(i)));
        rl->addWidget(new QPushButton(QStringLiteral("mic")));
        ml->addWidget(row);
    }
    bodyLayout->addWidget(members);
    // The empty widget is the board; its stretch of 1 gives it the width left between the two
    // fixed columns.
    bodyLayout->addWidget(new QWidget, 1);
    auto *chat = new QWidget;
    chat->setFixedWidth(360);
    auto *cl = new QVBoxLayout(chat);
    cl->setSpacing(0);
    for (int i = 0; i < kChat; ++i) {
        auto *line = new QLabel(QStringLiteral("<b>Teacher</b>: line %1").arg(i));
        line->setFixedHeight(5);
        cl->addWidget(line);
    }
    bodyLayout->addWidget(chat);
    v->addWidget(body, 1);
    top->resize(1920, 1080);
    // Qt normally puts off styling and layout until a widget is shown. As this one never is, both
    // are asked for here, so they count as building and not as the first paint.
    top->ensurePolished();
    top->layout()->activate();
    return top;
}

// `seconds` is the run's sum: 0.8 s over 100 iterations is 8 ms each, which gives 50.
void budget(benchmark::State &state, double seconds)
{
    state.counters["budget_%"] = 100.0 * seconds / double(state.iterations()) / kFrameSeconds;
}

// Calls the body once per iteration and sums its time on a clock of its own, because the counter
// needs seconds and has to be set after the loop. Whatever a benchmark prepares before calling
// this stays out of the figure.
template <typename F>
void timed(benchmark::State &state, F &&body)
{
    double seconds = 0;
    for (auto _ : state) {
        const auto start = std::chrono::steady_clock::now();
        body();
        seconds += std::chrono::duration<double>(std::chrono::steady_clock::now() - start).count();
    }
    budget(state, seconds);
}

void kitBuild(benchmark::State &state)
{
    // The XML text is made once, outside the timing; parsing it is part of each build.
    const std::wstring xml = skin().toStdWString();
    // The kit is a temporary that lives to the end of the statement, so tearing it down is timed
    // along with building it. qtBuild does the same with its widgets.
    timed(state, [&] { benchmark::DoNotOptimize(buildKit(xml).root); });
}

void qtBuild(benchmark::State &state)
{
    timed(state, [&] { benchmark::DoNotOptimize(buildWidgets().get()); });
}

void kitFullPaint(benchmark::State &state)
{
    Kit kit = buildKit(skin().toStdWString());
    QImage canvas(1920, 1080, QImage::Format_ARGB32_Premultiplied);
    // The tree and the canvas are reused, while the painter and its device context are made anew
    // for each paint and are timed. The context is deleted first, as it draws through the painter.
    timed(state, [&] {
        QPainter painter(&canvas);
        HDC dc = createPainterDC(&painter);
        kit.root->DoPaint(dc, RECT{0, 0, 1920, 1080});
        deletePainterDC(dc);
    });
}

void qtFullPaint(benchmark::State &state)
{
    const auto top = buildWidgets();
    QImage canvas(1920, 1080, QImage::Format_ARGB32_Premultiplied);
    // Renders the widget tree into the image without a window, as the kit's paint does.
    timed(state, [&] { top->render(&canvas); });
}

void kitHotButton(benchmark::State &state)
{
    Kit kit = buildKit(skin().toStdWString());
    QImage canvas(1920, 1080, QImage::Format_ARGB32_Premultiplied);
    // Read once before the timing, as the layout doesn't change between paints. The lookup's
    // result is used unchecked, so the name must exist in skin().
    const RECT button = kit.manager->FindControl(L"tool40")->GetPos();
    timed(state, [&] {
        QPainter painter(&canvas);
        // Painting still starts at the root, so the backgrounds behind the button are drawn again
        // too. The clip keeps that drawing inside the button's rectangle, and DoPaint gets the
        // same rectangle as its area.
        painter.setClipRect(DuiLib::toQRect(button));
        HDC dc = createPainterDC(&painter);
        kit.root->DoPaint(dc, button);
        deletePainterDC(dc);
    });
}

void qtHotButton(benchmark::State &state)
{
    const auto top = buildWidgets();
    QImage canvas(1920, 1080, QImage::Format_ARGB32_Premultiplied);
    auto *button = top->findChild<QPushButton *>(QStringLiteral("tool40"));
    // The button's own position is relative to the title bar, so it is mapped to the top widget,
    // whose coordinates match the canvas.
    const QRect area(button->mapTo(top.get(), QPoint(0, 0)), button->size());
    // The region limits what is drawn, and the offset puts it at the button's own place on the
    // canvas instead of the corner.
    timed(state, [&] { top->render(&canvas, area.topLeft(), QRegion(area)); });
}

BENCHMARK(kitBuild)->Unit(benchmark::kMillisecond);
BENCHMARK(qtBuild)->Unit(benchmark::kMillisecond);
BENCHMARK(kitFullPaint)->Unit(benchmark::kMillisecond);
BENCHMARK(qtFullPaint)->Unit(benchmark::kMillisecond);
// The single button is reported in microseconds, the builds and full paints in milliseconds.
BENCHMARK(kitHotButton)->Unit(benchmark::kMicrosecond);
BENCHMARK(qtHotButton)->Unit(benchmark::kMicrosecond);

} // namespace

int main(int argc, char **argv)
{
    if (!qorbench::startBenchmarks(argc, argv))
        return 1;
    // Qt widgets can't be created without the application object, so it comes before any benchmark
    // runs.
    QApplication app(argc, argv);
    // Each pair sets a kit benchmark against its Qt counterpart by registered name, so renaming a
    // function means changing it here too.
    return qorbench::runWithRatios({
        {"kitBuild", "qtBuild", "", "skin build / Qt widgets with style sheets"},
        {"kitFullPaint", "qtFullPaint", "", "full paint at 1920 x 1080"},
        {"kitHotButton", "qtHotButton", "", "one hot button's repaint"},
    });
}
