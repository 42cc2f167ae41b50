#pragma once
// The system's ping command as an argument list: the Windows options "-n" (echo requests) and
// "-l" (bytes of data) map to the program's own, and the target is checked to be one host name
// or address, so no value can add an option or another argument.
#include <QString>
#include <QStringList>

namespace win32 {

// The ping program by absolute path from the system folders (never PATH); empty when none is installed.
QString pingProgramPath();

// Arguments for `count` echo requests of `packetSize` data bytes each to host; empty (with a
// logged error) when host is no plain host name or address or a number is out of range.
QStringList pingArguments(const QString &host, int count, int packetSize);

} // namespace win32
