#include "app/TestSeam.h"

namespace testseam {

int startPauseMs()
{
    return 3000;
}

void journalRecordWritten(int) {}
void recoveryStepDone(int) {}
void upgradeStateEntered(int, const std::function<void()> &, const std::function<void()> &) {}
void upgradeResultShown(const std::function<void()> &, const std::function<void()> &) {}

} // namespace testseam
