#pragma once
// The points where the test build of the updater steps in. The shipped program links the
// defaults (NoTestSeam.cpp); "update-testable" links values and actions driven by environment
// variables (TestableSeam.cpp).
#include <QString>

#include <functional>

namespace updateseam {

// How long the installer may run, in milliseconds (600000).
int installWaitMs();

// The pause after a failed download try (1000 ms).
int retryPauseMs();

// The least time between two progress messages (2000 ms).
int progressIntervalMs();

// The PEM authorities HTTPS servers are checked against; empty: the system's.
QString caFile();

// The window shows a view (0 message, 1 progress, 2 failure) with its text and, for a failure,
// its code and value. `press` presses a button by name: "bottom", "close", "retry", "cancel",
// "link".
void viewShown(int view, const QString &text, int code, int value, const std::function<void(const QString &)> &press);

// The window took a new percentage from the download.
void progressShown(int percentage);

} // namespace updateseam
