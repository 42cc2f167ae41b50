#pragma once
// Where a program of the suite keeps its writable data, computed for any program name, so a
// companion finds the client's folder by the client's own rule.
#include <QString>

// $XDG_DATA_HOME/<appName> (no organisation level); when that is the program's configuration
// folder too ($XDG_CONFIG_HOME/<appName>), its "data" sub-folder instead, so a clean-up of the
// configuration never reaches the data. Nothing is created; empty without a data location.
QString appDataLocation(const QString &appName);
