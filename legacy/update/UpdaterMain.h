#pragma once
// The updater's entry: from the installation folder it starts a copy of itself in the private
// temporary folder and ends; the copy ends the client and runs the window until it closes.
#include <QStringList>

namespace update {

// The program's arguments (the program name first); always 0.
int updaterMain(const QStringList &arguments);

} // namespace update
