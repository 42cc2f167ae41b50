#pragma once
// The clock of the reporting subsystem: milliseconds since the epoch, read by the filters, the
// message stamps and the report modules. Tests set their own.
#include <QtGlobal>

#include <functional>

namespace ReportClock {
qint64 now();
// An empty function restores the system clock.
void set(std::function<qint64()> clock);
} // namespace ReportClock
