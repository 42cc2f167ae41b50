#pragma once
// Small helpers of the windows' tests.
#include <QString>

#include <functional>

namespace windowtest {

// A data folder of the test program's own (XDG_DATA_HOME), set once.
QString dataFolder();
// Runs the Qt and kit queues until `done` answers true or `ms` pass; its last answer.
bool waitFor(const std::function<bool()> &done, int ms = 15000);

} // namespace windowtest
