// A program with the crash hooks (not installed) that starts another program while a thread of
// its own loads a library (argv[1], slow to load). Qt's process start clones the process and has
// the child set SIGPIPE before it runs the program. Exits 0 when the program started within a
// second, 1 when it did not, 2 on a bad command line.
#include "crash/ApiHooks.h"

#include <QCoreApplication>
#include <QProcess>
#include <chrono>
#include <csignal>
#include <dlfcn.h>
#include <thread>

int main(int argc, char **argv)
{
    if (argc != 2 || !crash::isGuardedSignal(SIGSEGV))
        return 2;
    QCoreApplication application(argc, argv);
    const QByteArray library(argv[1]);
    std::thread loader([library] { dlopen(library.constData(), RTLD_NOW); });
    std::this_thread::sleep_for(std::chrono::milliseconds(300));
    QProcess program;
    program.start(QStringLiteral("/bin/true"), QStringList());
    const bool started = program.waitForStarted(1000);
    if (started)
        program.waitForFinished(5000);
    else
        program.kill();
    loader.join();
    return started ? 0 : 1;
}
