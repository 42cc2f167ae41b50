#pragma once
// The points where the test build of the updater steps in. The shipped program links the
// no-op seam; "tovrin-testable" links one driven by environment variables (no start pause, a
// kill after a chosen journal record, presses of the window's buttons).
#include <functional>

namespace testseam {

// The pause at start-up, in milliseconds.
int startPauseMs();

// Called after journal record `number` (counted from 1 in this process) is on disk.
void journalRecordWritten(int number);

// Called after recovery step `number` (counted from 1 in this process) is done.
void recoveryStepDone(int number);

// Called when the upgrade enters a state; `cancel` presses the window's Cancel button, `close`
// closes the window.
void upgradeStateEntered(int state, const std::function<void()> &cancel, const std::function<void()> &close);

// Called once the window shows a result; `press` presses its button, `close` closes it.
void upgradeResultShown(const std::function<void()> &press, const std::function<void()> &close);

} // namespace testseam
