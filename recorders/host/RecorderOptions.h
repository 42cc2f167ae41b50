#pragma once
// The command line of a recorder program, read by its entry and its adapter.
#include "win32/Win32Types.h"

#include <QString>
#include <QStringList>

namespace recorder {

struct RecorderOptions
{
    QString startMode; // "-test" (the window shown) or "-lmv" (never shown)
    QString dataPath;  // the log folder's base
    QString hostName;
    HWND hostHandle = 0;
    QString sdkAppId;
    QString signKey; // a secret: never logged
    QString userId;
    QString appId;
    QString bizId;
    int audioSampleRate = 48000;
    int businessType = 2;

    // Every position is compared with the option names, the program's own included; an option's
    // value is the next argument, which is compared in its turn.
    static RecorderOptions parse(const QStringList &arguments, const QString &programFolder);
};

// The options of this process, once the entry has read them.
const RecorderOptions &options();
void setOptions(const RecorderOptions &options);

} // namespace recorder
