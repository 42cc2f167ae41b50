// The classic window's chat output against a plain QTextEdit: 1,000 received lines with
// emoticons, each a header and a body in their own formats with the pictures inline, beside the
// same text and pictures appended as HTML. "ms_per_line" is compared.
#include "common/BenchMain.h"
#include "common/RatioReporter.h"

#include "windows/CMainWnd.h"

#include "app/CGlobalContext.h"

#include "duilib/UIManager.h"
#include "duilib/UIRichEdit.h"
#include "win/WinUser.h"

#include <QApplication>
#include <QTemporaryDir>
#include <QTextEdit>

#include <chrono>
#include <memory>

namespace {

// Lines per iteration, in both runs.
constexpr int kLines = 1000;
// The three bracketed marks correspond to the three pictures in plainTextEdit()'s HTML line, and
// the words around them are the same; change both together.
const wchar_t *const kText = L"good morning [/smile] everyone, the answer is 42 [/flower] see page 3 [/sad]";

void report(benchmark::State &state, double seconds, int lines)
{
    // Without any lines the result is 0 instead of a division by zero. 1.5 s for 3,000 lines is
    // 0.5 ms per line.
    state.counters["ms_per_line"] = lines ? seconds * 1000.0 / lines : 0;
}

void classicOutput(benchmark::State &state)
{
    tessaly::CGlobalContext *context = tessaly::CGlobalContext::instance();
    // The pictures are loaded before the window exists and before the clock starts, so no chat
    // line pays for it.
    context->loadEmotions(CString(QStringLiteral(TESSALY_SKIN_DIR "/Skin/Emotion")));
    context->userInfo().userId = 1;
    tessaly::CMainWnd window;
    window.Create(0, L"TessalyV3", 0x10C70000, 0, 0, 0, 1280, 720);
    context->setMainWindow(window.GetHWND());
    // Looked up after Create(). The cast is unchecked, so the skin has to have a control of this
    // name and it must be a CRichEditUI.
    auto *output = static_cast<DuiLib::CRichEditUI *>(window.paintManager().FindControl(L"OutputEdit"));
    output->SetLimitText(1 << 30); // the run measures writing, not the emptying of a full box
    double seconds = 0;
    int lines = 0;
    for (auto _ : state) {
        state.PauseTiming();
        // Emptied outside the timed part, so each iteration writes its 1,000 lines into an empty
        // box and not behind those of the last one.
        output->SetText(L"");
        state.ResumeTiming();
        const auto start = std::chrono::steady_clock::now();
        for (int i = 0; i < kLines; ++i) {
            // The record goes to the window as a bare pointer in LPARAM and is not touched here
            // afterwards. SendMessage returns once the window has handled the message, so the time
            // covers the handling of the line and not just its sending.
            auto *record = new tessaly::ChatRecord();
            record->kind = 1;
            // Seven senders in turn, 100 to 106, none of them the signed-in user 1.
            record->sender.userId = 100 + std::uint32_t(i % 7);
            record->sender.role = 1;
            record->sender.screenName = L"student";
            record->text = kText;
            ::SendMessageW(window.GetHWND(), tessaly::WM_USER_CHAT_MESSAGE, 0, LPARAM(record));
        }
        seconds += std::chrono::duration<double>(std::chrono::steady_clock::now() - start).count();
        lines += kLines;
    }
    report(state, seconds, lines);
    window.Close();
}

void plainTextEdit(benchmark::State &state)
{
    QTextEdit edit;
    edit.resize(300, 400);
    const QString smile = QStringLiteral(TESSALY_SKIN_DIR "/Skin/Emotion/smile.png");
    const QString flower = QStringLiteral(TESSALY_SKIN_DIR "/Skin/Emotion/flower.png");
    const QString sad = QStringLiteral(TESSALY_SKIN_DIR "/Skin/Emotion/sad.png");
    // The HTML is put together once, so the loop times appending and not the building of strings.
    const QString line = QStringLiteral("good morning <img src=\"%1\"> everyone, the answer is 42 <img src=\"%2\"> see "
                                        "page 3 <img src=\"%3\">")
                             .arg(smile, flower, sad);
    double seconds = 0;
    int lines = 0;
    for (auto _ : state) {
        state.PauseTiming();
        edit.clear();
        state.ResumeTiming();
        const auto start = std::chrono::steady_clock::now();
        for (int i = 0; i < kLines; ++i) {
            // Two appends make one chat line, the header and then the body, and they are counted
            // as one in `lines`.
            edit.append(QStringLiteral("<span style=\"color:#3894E5\">♂ student  12:00:00</span>"));
            edit.append(line);
        }
        seconds += std::chrono::duration<double>(std::chrono::steady_clock::now() - start).count();
        lines += kLines;
    }
    report(state, seconds, lines);
}

// A fixed count of 3 gives 3,000 lines per run and adds "/iterations:3" to the name, which the row
// in main() has to repeat.
BENCHMARK(classicOutput)->Unit(benchmark::kMillisecond)->Iterations(3);
BENCHMARK(plainTextEdit)->Unit(benchmark::kMillisecond)->Iterations(3);

} // namespace

int main(int argc, char **argv)
{
    if (!qorbench::startBenchmarks(argc, argv))
        return 1;
    // Declared before the application, so the directory is removed after the application is gone.
    // The variable is set first so that Qt's data paths lead there from the start.
    QTemporaryDir data;
    qputenv("XDG_DATA_HOME", data.path().toUtf8());
    QApplication app(argc, argv);
    // Has to be set before classicOutput() creates its window from the skin.
    DuiLib::CPaintManagerUI::SetResourcePath(QStringLiteral(TESSALY_SKIN_DIR).toStdWString().c_str());
    return qorbench::runWithRatios({
        {"classicOutput/iterations:3", "plainTextEdit/iterations:3", "ms_per_line",
         "1,000 chat lines with emoticons: classic output box / plain QTextEdit append"},
    }, [&] {
        tessaly::CGlobalContext::destroyInstance();
    });
}
