#pragma once
// The MD5 of a file's whole content, for package checks, upgrade commands and the log upload.
#include <QString>

// 32 lower-case hexadecimal characters; empty when the file is missing or cannot be opened.
// Safe on any thread.
QString fileMd5(const QString &path);
