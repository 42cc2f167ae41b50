#pragma once
// Helpers shared by the test programs.
#include <QString>
#include <QStringList>
#include <functional>

namespace qortest {

// Folder holding the built programs (companions and test peers).
QString binDir();

// Runs the Qt event loop until pred() holds or timeoutMs passes; returns pred().
bool waitUntil(const std::function<bool()> &pred, int timeoutMs = 5000);

// Writes text to a file, creating parent folders; returns false on failure.
bool writeFile(const QString &path, const QByteArray &bytes);
QByteArray readFile(const QString &path);

} // namespace qortest
