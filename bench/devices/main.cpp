// Measures a teacher's mute of the whole class: `muteAllAudio` with 500 and 2,000 joined
// students (a command and a click report a student, one save of the whole map of remote states),
// beside one save of the same map in the same run. "--quick" runs 50 students.
#include "../common/ClientBench.h"
#include "ClientContext.h"
#include "controller/devicecontroller/DeviceController.h"
#include "controller/devicecontroller/UserDevice.h"
#include "controller/devicestatesaver/DeviceStateSaver.h"
#include "model/UserManager.h"
#include "model/UserState.h"
#include "model/serialization/StateLocalSaver.h"
#include "model/serialization/serializationCenter.h"

#include <QCoreApplication>
#include <QDir>
#include <QElapsedTimer>
#include <QFile>
#include <QTemporaryDir>
#include <cstdio>
#include <cstdlib>
#include <functional>

namespace {

bool spinUntil(const std::function<bool()> &done, int timeoutMs = 60000)
{
    QElapsedTimer timer;
    timer.start();
    while (!done() && timer.elapsed() < timeoutMs)
        QCoreApplication::processEvents(QEventLoop::AllEvents, 5);
    return done();
}

// A signed-in teacher in class c1 of institution 7, with the store open in the data folder.
bool enterClass()
{
    serializationCenter::instance()->init();
    if (!ClientContext::initialize())
        return false;
    StateLocalSaver *saver = SafeSingletonEx<StateLocalSaver>::createInstance();
    saver->init();
    ClientContext *context = ClientContext::instance();
    context->setCurrentUser(QStringLiteral(R"({"id":"t1","name":"Teacher","type":"teacher","token":"tok"})"));
    if (!spinUntil([] { return StateLocalSaver::isUserDataReady(); }))
        return false;
    context->setCurrentClass(QStringLiteral(R"({"id":"c1","institutionId":7,"status":2,"teacher_id":"t1"})"));
    bool loaded = false;
    QObject::connect(saver, &StateLocalSaver::signal_classSaveDataReadFinished, [&loaded] { loaded = true; });
    saver->initClassSaveData();
    return spinUntil([&] { return loaded; });
}

void students(int count)
{
    UserManager *users = UserManager::instance();
    for (int i = 0; i < count; ++i) {
        const QString id = QStringLiteral("s%1").arg(i);
        users->addOrUpdateUser(id, id, QStringLiteral("student"), QString(), QString());
        users->getOrCreateUserState(id)->setJoined(true);
    }
}

void muteAll(int count)
{
    students(count);
    DeviceController devices;
    QElapsedTimer timer;
    timer.start();
    devices.muteAllAudio(true);
    const double muteMs = timer.nsecsElapsed() / 1e6;

    QHash<QString, UserDevice *> map;
    for (int i = 0; i < count; ++i) {
        auto *record = new UserDevice;
        record->setAudioMuted(true, true);
        map.insert(QStringLiteral("s%1").arg(i), record);
    }
    timer.restart();
    DeviceStateSaver::saveDataToDB(map);
    const double saveMs = timer.nsecsElapsed() / 1e6;
    qDeleteAll(map);
    std::printf("muteAllAudio, %5d students %14.2f ms | one save of the same map %10.3f ms | ratio %.3g\n", count,
                muteMs, saveMs, saveMs > 0 ? muteMs / saveMs : 0.0);
}

} // namespace

int main(int argc, char **argv)
{
    QCoreApplication app(argc, argv);
    const bool quick = app.arguments().contains(QStringLiteral("--quick"));
    QTemporaryDir dir;
    if (!qorbench::prepareIsolatedBenchFolders(dir)) {
        std::fprintf(stderr, "bench_devices: the program folder was not written\n");
        return 1;
    }
    qorbench::keepCriticalLinesOnly();
    if (!enterClass()) {
        std::fprintf(stderr, "bench_devices: the class did not load\n");
        return 1;
    }
    for (int count : quick ? QList<int>{50} : QList<int>{500, 2000})
        muteAll(count);
    // Saves still queued on the persistence thread are not waited for, as at the client's exit.
    std::fflush(stdout);
    dir.remove(); // _Exit runs no destructor
    std::_Exit(0);
}
