// Measures the launcher's course list against the legacy web peer: 200 courses, then each
// course's 5 class times, read and shown as rows until the window has painted them, beside the
// same replies fetched and parsed with bare jsoncpp into 200 plain QLabel rows; and the tick
// that recomputes 200 class-time rows from a server time and repaints, beside 200 labels
// changing their text, both as a share of a 16 ms frame. One run of each; ratios follow.
#include "../common/BenchMain.h"
#include "../common/RatioReporter.h"

#include "CLauncherConfig.h"
#include "CTQLiveClassListUI.h"
#include "CourseRequests.h"
#include "LegacyWebServer.h"

#include "duilib/UIManager.h"
#include "duilib/testing/SkinHarness.h"
#include "http/CHttpRequest.h"

#include <QApplication>
#include <QDateTime>
#include <QElapsedTimer>
#include <QLabel>
#include <QTemporaryDir>
#include <QVBoxLayout>
#include <QWidget>

#include <json/json.h>

#include <memory>

using namespace corvina;
using qortest::LegacyWebServer;

namespace {

constexpr int Courses = 200;
constexpr int ClassTimes = 5;
constexpr int TickCourses = 40; // 200 class-time rows under their 40 courses

class ListWindow : public DuiLib::WindowImplBase
{
public:
    ListWindow() : list(new CTQLiveClassListUI) {}
    DuiLib::CDuiString GetSkinFile() override
    {
        return DuiLib::CDuiString(L"<Window size=\"800,600\"><VerticalLayout name=\"root\"/></Window>");
    }
    LPCTSTR GetWindowClassName() const override { return L"BenchListWindow"; }
    void InitWindow() override { static_cast<DuiLib::CContainerUI *>(m_PaintManager.FindControl(L"root"))->Add(list); }
    CTQLiveClassListUI *list;
};

QByteArray listBody()
{
    QByteArray items;
    for (int i = 1; i <= Courses; ++i)
        items += (i > 1 ? "," : "") + QByteArray(R"({"id":)") + QByteArray::number(i) + R"(,"title":"Course )"
                 + QByteArray::number(i) + R"(","signupStatus":1,"roomType":2})";
    return R"({"success":true,"result":{"list":[)" + items + "]}}";
}

QByteArray detailBody(const QByteArray &target)
{
    const int at = target.indexOf("liveCourseId=");
    const QByteArray id = target.mid(at + 13);
    QByteArray children;
    const QDateTime start = QDateTime::currentDateTime().addDays(1);
    for (int i = 0; i < ClassTimes; ++i)
        children += (i ? "," : "") + QByteArray(R"({"classTimeId":)") + id + QByteArray::number(i) + R"(,"subTitle":"Lesson )"
                    + QByteArray::number(i) + R"(","startTime":")" + start.addSecs(3600 * i).toString("yyyyMMddHHmm").toLatin1()
                    + R"(","dur":45,"operationState":"toBegin"})";
    return R"({"success":true,"dto":{"id":)" + id + R"(,"title":"Course","children":{"list":[)" + children + "]}}}";
}

LegacyWebServer &web()
{
    static LegacyWebServer server;
    return server;
}

void coursesToRows(benchmark::State &state)
{
    for (auto _ : state) {
        auto window = std::make_unique<ListWindow>();
        window->Create(0, L"bench", WS_OVERLAPPEDWINDOW | WS_VISIBLE, 0, 0, 0, 800, 600);
        QElapsedTimer timer;
        timer.start();
        LiveCourseList courses;
        fetchCourseList(myCoursesUrl(), courses);
        window->list->addCourses(courses, nullptr);
        for (const LiveCourseRecord &course : courses) {
            LiveCourseList times;
            fetchCourseDetail(courseDetailUrl(course.id), times);
            window->list->addClassTimes(times, window->list->findCourseRow(course.id));
        }
        window->list->expandCourse(1, true);
        duitest::layout(*window);
        const QImage shot = duitest::grab(window->GetHWND());
        state.SetIterationTime(double(timer.nsecsElapsed()) / 1e9);
        state.counters["rows"] = window->list->GetCount();
        benchmark::DoNotOptimize(shot.width());
        ::DestroyWindow(window->GetHWND());
        duitest::settle();
    }
}

void bareJsonAndLabels(benchmark::State &state)
{
    for (auto _ : state) {
        QWidget widget;
        widget.resize(800, 600);
        auto *layout = new QVBoxLayout(&widget);
        QElapsedTimer timer;
        timer.start();
        Json::CharReaderBuilder builder;
        std::unique_ptr<Json::CharReader> reader(builder.newCharReader());
        auto get = [&](const CString &url) {
            tessaly::CHttpRequest request;
            request.get(url, CString());
            const std::string body = request.responseBody();
            Json::Value value;
            reader->parse(body.data(), body.data() + body.size(), &value, nullptr);
            return value;
        };
        const Json::Value list = get(myCoursesUrl())["result"]["list"];
        for (const Json::Value &course : list) {
            const Json::Value detail = get(courseDetailUrl(course["id"].asUInt()));
            layout->addWidget(new QLabel(QString::fromStdString(course["title"].asString() + " "
                                                                + std::to_string(detail["dto"]["children"]["list"].size())),
                                         &widget));
        }
        const QImage shot = widget.grab().toImage();
        state.SetIterationTime(double(timer.nsecsElapsed()) / 1e9);
        benchmark::DoNotOptimize(shot.width());
    }
}

void tickOverRows(benchmark::State &state)
{
    auto window = std::make_unique<ListWindow>();
    window->Create(0, L"bench", WS_OVERLAPPEDWINDOW | WS_VISIBLE, 0, 0, 0, 800, 600);
    LiveCourseList records;
    const QDateTime start = QDateTime::currentDateTime().addDays(1);
    for (int i = 1; i <= TickCourses; ++i) {
        LiveCourseRecord course;
        course.id = std::uint32_t(i);
        course.title = L"Course";
        records.push_back(course);
        for (int t = 0; t < ClassTimes; ++t) {
            LiveCourseRecord time = course;
            time.classTimeId = std::uint32_t(i * 10 + t);
            time.startTime = start.addSecs(3600 * t).toString("yyyyMMddHHmm").toStdWString();
            records.push_back(time);
        }
    }
    window->list->addCourses(records, nullptr);
    window->list->expandCourse(1, true);
    duitest::layout(*window);
    const std::wstring now = QDateTime::currentDateTime().toString("yyyyMMddHHmmss").toStdWString();
    for (auto _ : state) {
        QElapsedTimer timer;
        timer.start();
        window->list->refreshStates(now);
        const QImage shot = duitest::grab(window->GetHWND());
        const double seconds = double(timer.nsecsElapsed()) / 1e9;
        state.SetIterationTime(seconds);
        state.counters["share_of_16ms"] = seconds / 0.016;
        benchmark::DoNotOptimize(shot.width());
    }
    ::DestroyWindow(window->GetHWND());
    duitest::settle();
}

void tickOverLabels(benchmark::State &state)
{
    QWidget widget;
    widget.resize(800, 600);
    auto *layout = new QVBoxLayout(&widget);
    QList<QLabel *> labels;
    for (int i = 0; i < TickCourses * ClassTimes; ++i) {
        labels.append(new QLabel(QStringLiteral("Course"), &widget));
        layout->addWidget(labels.last());
    }
    widget.grab();
    int round = 0;
    for (auto _ : state) {
        QElapsedTimer timer;
        timer.start();
        for (QLabel *label : labels)
            label->setText(QStringLiteral("Course %1").arg(++round));
        const QImage shot = widget.grab().toImage();
        const double seconds = double(timer.nsecsElapsed()) / 1e9;
        state.SetIterationTime(seconds);
        state.counters["share_of_16ms"] = seconds / 0.016;
        benchmark::DoNotOptimize(shot.width());
    }
}

} // namespace

BENCHMARK(coursesToRows)->Iterations(1)->UseManualTime()->Unit(benchmark::kMillisecond);
BENCHMARK(bareJsonAndLabels)->Iterations(1)->UseManualTime()->Unit(benchmark::kMillisecond);
BENCHMARK(tickOverRows)->Iterations(1)->UseManualTime()->Unit(benchmark::kMillisecond);
BENCHMARK(tickOverLabels)->Iterations(1)->UseManualTime()->Unit(benchmark::kMillisecond);

int main(int argc, char **argv)
{
    if (!qorbench::startBenchmarks(argc, argv))
        return 1;
    QTemporaryDir runtime;
    qputenv("QOR_RUNTIME_DIR", QFile::encodeName(runtime.path()));
    qputenv("XDG_DATA_HOME", QFile::encodeName(runtime.path()));
    QApplication app(argc, argv);
    if (!web().start())
        return 1;
    win32::setWinHttpTransport(web().transport());
    web().route("/ajax/live/client/myList", LegacyWebServer::json(listBody()));
    web().route("/ajax/live/client/detail", [](const qortest::TestHttpServer::Request &request) {
        return LegacyWebServer::json(detailBody(request.target));
    });
    CLauncherConfig *config = CLauncherConfig::instance();
    config->liveHost = L"livebeta.rodaduri.com";
    config->liveHostPort = 80;
    config->accountName = L"bench";
    DuiLib::CPaintManagerUI::SetResourcePath(QCoreApplication::applicationDirPath().toStdWString().c_str());
    return qorbench::runWithRatios({
        {"coursesToRows/iterations:1/manual_time", "bareJsonAndLabels/iterations:1/manual_time", "",
         "200 courses x 5 class times to painted rows against bare jsoncpp and 200 labels"},
        {"tickOverRows/iterations:1/manual_time", "tickOverLabels/iterations:1/manual_time", "",
         "the 1 s tick over the rows against 200 labels"},
        {"tickOverRows/iterations:1/manual_time", "tickOverLabels/iterations:1/manual_time", "share_of_16ms",
         "share of a 16 ms frame"},
    });
}
