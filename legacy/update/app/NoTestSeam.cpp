#include "app/TestSeam.h"

namespace updateseam {

int installWaitMs()
{
    return 600000;
}

int retryPauseMs()
{
    return 1000;
}

int progressIntervalMs()
{
    return 2000;
}

QString caFile()
{
    return QString();
}

void viewShown(int, const QString &, int, int, const std::function<void(const QString &)> &)
{
}

void progressShown(int)
{
}

} // namespace updateseam
