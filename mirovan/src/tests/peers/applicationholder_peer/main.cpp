// The application holder in a process of its own, so that the holder makes the application and
// runs its loop: a push button hears a shortcut through the installed filter, a nested exec and
// one quit leave the loop running, a second quit ends it. One JSON line on standard output.
#include "ApplicationHolder.h"
#include "utils/localserver/tests/peers/PeerOutput.h"

#include <QApplication>
#include <QKeySequence>
#include <QPushButton>
#include <QShortcutEvent>
#include <QTimer>

int main(int argc, char **argv)
{
    QApplication *application = ApplicationHolder::application(argc, argv);
    QJsonObject result;
    result["sameApplication"] = ApplicationHolder::application(argc, argv) == application;

    QPushButton button;
    int clicks = 0;
    QObject::connect(&button, &QPushButton::clicked, [&] { ++clicks; });
    QShortcutEvent shortcut(QKeySequence(QStringLiteral("Alt+S")), 0, false);
    QCoreApplication::sendEvent(&button, &shortcut);
    result["clicksWithFilter"] = clicks;

    bool secondQuitRan = false;
    QTimer::singleShot(0, [&] {
        ApplicationHolder::exec(); // the loop runs already: counted only
        result["nestingInside"] = ApplicationHolder::nesting();
        ApplicationHolder::quit();
        result["runningAfterFirstQuit"] = ApplicationHolder::isRunning();
        result["nestingAfterFirstQuit"] = ApplicationHolder::nesting();
        // Runs only while the loop still runs.
        QTimer::singleShot(0, [&] {
            secondQuitRan = true;
            ApplicationHolder::quit();
        });
    });
    ApplicationHolder::exec();
    result["secondQuitRan"] = secondQuitRan;
    result["runningAfterLoop"] = ApplicationHolder::isRunning();
    result["nestingAfterLoop"] = ApplicationHolder::nesting();

    ApplicationHolder::release();
    clicks = 0;
    QShortcutEvent later(QKeySequence(QStringLiteral("Alt+S")), 0, false);
    QCoreApplication::sendEvent(&button, &later);
    result["clicksAfterRelease"] = clicks;
    peer::report(result);
    return 0;
}
