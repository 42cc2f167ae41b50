// The quit script: a teacher's client in a class ends on SIGTERM (a desktop's log-out) as its exit
// button ends it: out of the class, with code 0, and no process of its runtime folder (its
// browser processes, the companions it started) left behind.
#include "ClassScriptFixture.h"

#include <QFileInfo>

#include <csignal>

using namespace classscript;

TEST_F(ClassScript, TerminationEndsTheClientAndAllItStartedAsItsExitDoes)
{
    artefactPrefix = QStringLiteral("quit");
    clients = {&teacher};
    const QString klass = "5002"; // the small class of the demo data
    if (!step("sign-in", [&] { return signIn(klass); }) ||
        !step("teacher-enters", [&] { return enterAsTeacher(klass); }))
        return;

    step("terminated", [&]() -> QString {
        const auto browserProcesses = [&] {
            int count = 0;
            for (qint64 id : teacher.processesOfRuntimeFolder())
                count += QFileInfo(QFile::symLinkTarget(QStringLiteral("/proc/%1/exe").arg(id))).fileName() == "QtWebEngineProcess";
            return count;
        };
        if (browserProcesses() == 0)
            return "the client runs no browser process to end with it";
        const qint64 pid = teacher.pid();
        if (pid <= 0 || ::kill(pid_t(pid), SIGTERM) != 0)
            return "no client process to terminate";
        if (!qortest::waitUntil([&] { return !teacher.running(); }, 10000))
            return "the client still runs 10 s after SIGTERM";
        if (!teacher.logged("MainWindow::exitApp"))
            return "the client did not take its exit: " + linesWith(teacher, "SetConsoleCtrlHandler");
        QList<qint64> left;
        if (!qortest::waitUntil([&] { return (left = teacher.processesOfRuntimeFolder()).isEmpty(); }, 10000)) {
            QStringList ids;
            for (qint64 id : left)
                ids.append(QString::number(id) + " " + QFile::symLinkTarget(QStringLiteral("/proc/%1/exe").arg(id)));
            return "processes of the client's runtime folder left: " + ids.join(", ");
        }
        return {};
    });
}
