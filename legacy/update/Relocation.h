#pragma once
// The updater's first steps: leaving the installation folder for a copy of itself in the
// private temporary folder, and ending the client before the installer runs.
#include <QString>

namespace update {

// A fresh copy of the running updater, "TQ-Update0" to "TQ-Update9" in the temporary folder (the
// first name no running updater holds), with the installation's "update.pem" beside it; empty
// when none could be made.
QString selfRelocate();

// Ends the first process of this user (not this one) whose executable is the client path, and
// waits up to `waitMs` for it to be gone so that the installer never meets it running. Nothing
// for an empty path. The pid ended, 0 when none.
qint64 killClientProcesses(const QString &clientPath, int waitMs = 10000);

} // namespace update
