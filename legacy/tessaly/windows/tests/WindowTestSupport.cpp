/*
 * Points the tests at a temporary data folder and waits for conditions by running both queues in
 * turn.
 */
#include "WindowTestSupport.h"

#include "duilib/testing/SkinHarness.h"

#include <QCoreApplication>
#include <QElapsedTimer>
#include <QTemporaryDir>

namespace windowtest {

QString dataFolder()
{
    static QTemporaryDir folder;
    static const bool set = qputenv("XDG_DATA_HOME", folder.path().toUtf8());
    (void)set;
    return folder.path();
}

bool waitFor(const std::function<bool()> &done, int ms)
{
    QElapsedTimer timer;
    timer.start();
    while (!done() && timer.elapsed() < ms) {
        QCoreApplication::processEvents(QEventLoop::AllEvents, 20);
        duitest::settle();
    }
    // Asked once more, so a condition met by the last pass counts despite the time-out.
    return done();
}

} // namespace windowtest
