// Measures a presence in the classic window among 500 to 4,000 present members: a member comes
// (805) and leaves again (806), each time sorted into member order and the "RoomList" control
// rebuilt, beside std::sort of the same members in the same order. The window handles nothing
// else meanwhile, so the table also gives each presence's share of a 100 ms stall.
#include "common/BenchMain.h"
#include "common/RatioReporter.h"

#include "windows/CMainWnd.h"

#include "app/CGlobalContext.h"

#include "duilib/UIManager.h"
#include "win/WinUser.h"

#include <QApplication>
#include <QTemporaryDir>

#include <benchmark/benchmark.h>

#include <algorithm>
#include <chrono>
#include <memory>
#include <random>

using namespace tessaly;

namespace {

constexpr double StallSeconds = 0.1;

// The generator's seed is fixed, so a given count yields the same users in the same order for
// windowPresence and stdSort. Ids run upward from 10000 without gaps, while names may repeat, as
// they are drawn from 100,000 numbers.
std::vector<UserInfo> members(int count)
{
    std::mt19937 random(7);
    // A value listed more than once is drawn more often: four of the ten slots hold 1, so about
    // 40% of the users get that role.
    static const int roles[] = {1, 1, 1, 1, 2, 130, 131, 5, 129, 250};
    std::vector<UserInfo> users;
    for (int i = 0; i < count; ++i) {
        UserInfo u;
        u.userId = std::uint32_t(10000 + i);
        u.role = std::uint8_t(roles[random() % 10]);
        const std::wstring name = L"user" + std::to_wstring(random() % 100000);
        u.userName = name.c_str();
        u.screenName = name.c_str();
        users.push_back(u);
    }
    return users;
}

// `seconds` is the sum over the whole run. 2 s over 100 iterations is 0.02 s each, shown as 0.2: a
// fraction, not a percentage.
void shareOfStall(benchmark::State &state, double seconds)
{
    state.counters["of_100ms"] = seconds / double(state.iterations()) / StallSeconds;
}

void windowPresence(benchmark::State &state)
{
    // Static, because the library may call this function several times per size; the folder then
    // stays the same for the whole process.
    static QTemporaryDir data;
    qputenv("XDG_DATA_HOME", data.path().toUtf8());
    DuiLib::CPaintManagerUI::SetResourcePath(QStringLiteral(TESSALY_SKIN_DIR).toStdWString().c_str());
    CGlobalContext *context = CGlobalContext::instance();
    context->userInfo().userId = 1;
    context->userInfo().role = 3;
    auto window = std::make_unique<CMainWnd>();
    window->Create(0, L"TessalyV3", 0x10C70000, win32::WS_EX_APPWINDOW, 0, 0, 1280, 720);
    context->setMainWindow(window->GetHWND());
    const HWND hwnd = window->GetHWND();
    ::SendMessageW(hwnd, WM_USER_MEMBER_LIST, 1, LPARAM(new std::vector<UserInfo>(members(int(state.range(0))))));
    // The guest's id lies above the highest generated one (13999 at 4,000 members), so it can't
    // collide with a listed member.
    UserInfo guest;
    guest.userId = 999999;
    guest.role = 1;
    guest.userName = L"guest";
    guest.screenName = L"guest";
    double seconds = 0;
    for (auto _ : state) {
        const auto begin = std::chrono::steady_clock::now();
        // A fresh record goes with each message, as its address travels in the LPARAM; it is
        // neither used nor deleted here after the send. Both allocations count in the measured
        // time.
        auto *came = new PresenceRecord();
        came->user = guest;
        ::SendMessageW(hwnd, WM_USER_PRESENCE, 805, LPARAM(came));
        auto *left = new PresenceRecord();
        left->user = guest;
        ::SendMessageW(hwnd, WM_USER_PRESENCE, 806, LPARAM(left));
        seconds += std::chrono::duration<double>(std::chrono::steady_clock::now() - begin).count();
    }
    shareOfStall(state, seconds);
    // Each call builds its own window and context, so both are taken down here, the window first,
    // and the next size starts anew.
    window->Close();
    window.reset();
    CGlobalContext::destroyInstance();
}

void stdSort(benchmark::State &state)
{
    const std::vector<UserInfo> users = members(int(state.range(0)));
    double seconds = 0;
    for (auto _ : state) {
        const auto begin = std::chrono::steady_clock::now();
        // The two sorts of a come and a leave.
        for (int i = 0; i < 2; ++i) {
            // Sorting a copy gives both rounds the same unsorted input; sorting in place would
            // hand the second an ordered list. The copying is part of the measured time.
            std::vector<UserInfo> copy = users;
            std::sort(copy.begin(), copy.end(), MainWndMembers::before);
            benchmark::DoNotOptimize(copy.data());
        }
        seconds += std::chrono::duration<double>(std::chrono::steady_clock::now() - begin).count();
    }
    shareOfStall(state, seconds);
}

BENCHMARK(windowPresence)->Arg(500)->Arg(1000)->Arg(2000)->Arg(4000)->Unit(benchmark::kMillisecond);
BENCHMARK(stdSort)->Arg(500)->Arg(1000)->Arg(2000)->Arg(4000)->Unit(benchmark::kMillisecond);

} // namespace

int main(int argc, char **argv)
{
    if (!qorbench::startBenchmarks(argc, argv))
        return 1;
    QApplication app(argc, argv);
    // The names must match the registered ones with their argument, such as "windowPresence/500",
    // so a size changed at the registrations must change here too.
    std::vector<qorbench::RatioReporter::Pair> pairs;
    for (const char *n : {"500", "1000", "2000", "4000"})
        pairs.push_back({std::string("windowPresence/") + n, std::string("stdSort/") + n, "",
                         "a presence (come and leave) / std::sort twice; of_100ms: its share of a 100 ms stall"});
    return qorbench::runWithRatios(pairs);
}
