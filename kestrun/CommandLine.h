#pragma once
// The uploader's command line: 18 options, each with one name and a value.
#include "ReportFilePara.h"

#include <QCoreApplication>

namespace kestrun {

// Whether --writelog was "1".
bool &writeLogSwitch();

// Fills the record and the process-wide defaults; false when --url or --mg stayed empty.
bool parseCommandLine(const QCoreApplication &application, ReportFilePara &record);

void messageHandler(QtMsgType type, const QMessageLogContext &context, const QString &text);

} // namespace kestrun
