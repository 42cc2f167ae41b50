// A 32-seat small class, every student present with a player: turning a page of the six-seat
// layout, switching between the six- and sixteen-seat layouts, and handing the class list in
// again. Baselines from the same run: one 16 ms frame and the 100 ms a click may take to page.
#include "common/BenchMain.h"
#include "common/ClientBench.h"
#include "common/QuietPlayer.h"
#include "common/RatioReporter.h"

#include "ClientContext.h"
#include "model/User.h"
#include "model/UserManager.h"
#include "view/previewcontainer/ActorsSmall32ClassPreviewFrameFlexible.h"

#include <QApplication>
#include <QFile>
#include <QTemporaryDir>
#include <memory>
#include <vector>

#include <benchmark/benchmark.h>

namespace {

using qorbench::QuietPlayer;

// Each measured function builds its own full class through `fullClass()` before its timed loop, so
// setup stays out of the figures. An iteration then makes one call on the strip and drains the
// event queue, which charges the events that call posted to the same iteration. `budget` does no
// work and only reports fixed times, which `main` pairs by name with the measured ones. The strip
// is handed raw player pointers while `players` keeps ownership, so both must stay together in one
// object.
struct Class32
{
    std::unique_ptr<ActorsSmall32ClassPreviewFrameFlexible> strip;
    std::vector<std::unique_ptr<QuietPlayer>> players;
    QList<User *> students;
};

Class32 fullClass()
{
    Class32 c;
    c.strip = std::make_unique<ActorsSmall32ClassPreviewFrameFlexible>();
    c.strip->initLayout();
    c.strip->resize(1600, 200);
    c.strip->show();
    // The user manager is one shared instance, so every build hands it the same ids, "1" to "32".
    for (int id = 1; id <= 32; ++id)
        c.students << UserManager::instance()->addOrUpdateUser(QString::number(id), QStringLiteral("S"),
                                                               QStringLiteral("student"), QString(), QString());
    c.strip->setStudents(c.students);
    for (User *student : qAsConst(c.students)) {
        // Growing the vector moves the owning pointers, not the players, so addresses already
        // given to the strip stay valid.
        c.players.push_back(std::make_unique<QuietPlayer>());
        c.strip->addActorPreview(student, c.players.back().get(), VideoSourceRemotePlayer, StreamTypeVideoAudio);
    }
    // Handles the pending show and layout events here, so the first timed iteration doesn't pay
    // for them.
    QCoreApplication::processEvents();
    return c;
}

void pageTurn(benchmark::State &state)
{
    Class32 c = fullClass();
    for (auto _ : state) {
        // Going by the current position makes a turn from the first page go forward and one from
        // any other page go back, instead of running on to the last page.
        if (c.strip->pageStart() == 0)
            c.strip->slot_nextPreviewPageClick();
        else
            c.strip->slot_prePreviewPageClick();
        QCoreApplication::processEvents();
    }
}

void layoutSwitch(benchmark::State &state)
{
    Class32 c = fullClass();
    for (auto _ : state) {
        // Asking for the layout not in force makes each iteration request a real change.
        if (c.strip->isSixSeatLayout())
            c.strip->forceSixteenSeatLayout();
        else
            c.strip->forceSixSeatLayout();
        QCoreApplication::processEvents();
    }
}

void setStudents(benchmark::State &state)
{
    Class32 c = fullClass();
    for (auto _ : state) {
        c.strip->setStudents(c.students);
        QCoreApplication::processEvents();
        state.PauseTiming();
        // `processEvents()` leaves objects given to `deleteLater()` outside a running event loop
        // waiting, so they are deleted here, untimed, rather than piling up over the iterations.
        QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
        state.ResumeTiming();
    }
}

// The budgets the figures are read against.
void budget(benchmark::State &state)
{
    // The argument is in milliseconds and the library takes seconds: 16 becomes 0.016.
    for (auto _ : state)
        state.SetIterationTime(double(state.range(0)) / 1000.0);
}

BENCHMARK(pageTurn)->Unit(benchmark::kMillisecond);
BENCHMARK(layoutSwitch)->Unit(benchmark::kMillisecond);
BENCHMARK(setStudents)->Unit(benchmark::kMillisecond);
// Manual time puts the "/manual_time" suffix on the names that the pairs in `main` must match
// exactly.
BENCHMARK(budget)->Arg(16)->Arg(100)->UseManualTime()->Unit(benchmark::kMillisecond);

} // namespace

int main(int argc, char **argv)
{
    if (!qorbench::startBenchmarks(argc, argv))
        return 1;
    QApplication app(argc, argv);
    // Declared before the run so that the folder still exists when `stopBenchClient` is called.
    QTemporaryDir dir;
    if (!qorbench::startBenchClient(dir))
        return 1;
    return qorbench::runWithRatios({
        {"pageTurn", "budget/16/manual_time", "", "a page turn within one frame"},
        {"pageTurn", "budget/100/manual_time", "", "click to page"},
        {"layoutSwitch", "budget/100/manual_time", "", "click to the other layout"},
        {"setStudents", "budget/100/manual_time", "", "class list handed in again"},
    }, qorbench::stopBenchClient);
}
