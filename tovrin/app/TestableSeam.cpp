#include "app/TestSeam.h"

#include <QTimer>
#include <QtGlobal>

#include <csignal>
#include <unistd.h>

// QOR_TEST_KILL_AT=N: SIGKILL right after journal record N. QOR_TEST_KILL_RECOVERY_AT=N: SIGKILL
// after recovery step N. QOR_TEST_CANCEL_AT_STATE=S: press Cancel when state S starts.
// QOR_TEST_CLOSE_INSTEAD: close the window there instead; QOR_TEST_CLOSE_TWICE: and once more. QOR_TEST_KILL_IN_STATE=S: SIGKILL when
// state S starts. QOR_TEST_RESULT_PRESS: "button" (default) presses the result button, "close" closes the window,
// "none" leaves it.
namespace testseam {

namespace {

int envNumber(const char *name)
{
    bool ok = false;
    const int n = qEnvironmentVariable(name).toInt(&ok);
    return ok ? n : -1;
}

void killAt(const char *variable, int number)
{
    if (number == envNumber(variable))
        ::kill(::getpid(), SIGKILL);
}

} // namespace

int startPauseMs()
{
    return 0;
}

void journalRecordWritten(int number)
{
    killAt("QOR_TEST_KILL_AT", number);
}

void recoveryStepDone(int number)
{
    killAt("QOR_TEST_KILL_RECOVERY_AT", number);
}

void upgradeStateEntered(int state, const std::function<void()> &cancel, const std::function<void()> &close)
{
    static bool cancelled = false;
    if (!cancelled && state == envNumber("QOR_TEST_CANCEL_AT_STATE")) {
        cancelled = true;
        QTimer::singleShot(0, qEnvironmentVariableIsSet("QOR_TEST_CLOSE_INSTEAD") ? close : cancel);
        if (qEnvironmentVariableIsSet("QOR_TEST_CLOSE_TWICE"))
            QTimer::singleShot(0, close);
    }
    killAt("QOR_TEST_KILL_IN_STATE", state);
}

void upgradeResultShown(const std::function<void()> &press, const std::function<void()> &close)
{
    const QString how = qEnvironmentVariable("QOR_TEST_RESULT_PRESS", QStringLiteral("button"));
    if (how == QLatin1String("button"))
        QTimer::singleShot(0, press);
    else if (how == QLatin1String("close"))
        QTimer::singleShot(0, close);
}

} // namespace testseam
