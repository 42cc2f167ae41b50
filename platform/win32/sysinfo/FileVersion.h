#pragma once
// File version resources: every program linked with this layer carries its four-part version
// (the project version set by CMake) in the ELF section "qor_version", where fileVersion() reads
// it back from any program file, the running one or another.
#include <QString>

namespace win32 {

// The four-part version of a program file ("2.3.0.0"); empty for a file without one. With
// `hasResource`, also tells whether the file carries the section at all, so a caller can tell a
// file without a version from one whose version text is unreadable.
QString fileVersion(const QString &path, bool *hasResource = nullptr);

} // namespace win32
