#include "app/TestSeam.h"

#include <QFile>
#include <QStringList>
#include <QTimer>
#include <QtGlobal>

// QOR_TEST_INSTALL_WAIT_MS, QOR_TEST_RETRY_PAUSE_MS, QOR_TEST_PROGRESS_INTERVAL_MS: the waits.
// QOR_TEST_CA_FILE: the authorities of HTTPS. QOR_TEST_VIEW_RECORD: a file that gets a line
// "view code value text" for every view shown and "progress N" for every new percentage. QOR_TEST_PRESS: buttons pressed, one per failure
// or message view, in order ("retry,cancel"); none when unset.
namespace updateseam {

namespace {

int envMs(const char *name, int fallback)
{
    bool ok = false;
    const int n = qEnvironmentVariable(name).toInt(&ok);
    return ok ? n : fallback;
}

} // namespace

int installWaitMs()
{
    return envMs("QOR_TEST_INSTALL_WAIT_MS", 600000);
}

int retryPauseMs()
{
    return envMs("QOR_TEST_RETRY_PAUSE_MS", 1000);
}

int progressIntervalMs()
{
    return envMs("QOR_TEST_PROGRESS_INTERVAL_MS", 2000);
}

QString caFile()
{
    return qEnvironmentVariable("QOR_TEST_CA_FILE");
}

namespace {

void record(const QString &line)
{
    QFile file(qEnvironmentVariable("QOR_TEST_VIEW_RECORD"));
    if (!file.fileName().isEmpty() && file.open(QIODevice::Append))
        file.write((line + QLatin1Char('\n')).toUtf8());
}

} // namespace

void progressShown(int percentage)
{
    record(QStringLiteral("progress %1").arg(percentage));
}

void viewShown(int view, const QString &text, int code, int value, const std::function<void(const QString &)> &press)
{
    record(QStringLiteral("%1 %2 %3 %4").arg(view).arg(code).arg(value).arg(text));
    if (view == 1)
        return;
    static QStringList presses = qEnvironmentVariable("QOR_TEST_PRESS").split(QLatin1Char(','), Qt::SkipEmptyParts);
    if (presses.isEmpty())
        return;
    const QString button = presses.takeFirst();
    QTimer::singleShot(0, [press, button] { press(button); });
}

} // namespace updateseam
