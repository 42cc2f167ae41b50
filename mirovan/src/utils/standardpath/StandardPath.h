#pragma once
// The client's folders: the writable data location and its sub-folders, a folder of its own
// under the temporary location, and the desktop.
#include <QString>

class StandardPath
{
public:
    // path := the writable data location; true when it exists or could be made. It never is the
    // application configuration location itself (XDG may give both the same folder): then it
    // is that folder's "data", so the start-up clean-up of the configuration location never
    // reaches the data, the crash dumps above all.
    static bool getDataLocationPath(QString &path);
    // path := data location + "/" + name, every missing level created; false when either fails.
    static bool getDataSubPath(const QString &name, QString &path);
    // The same sub-folder, or an empty text when it cannot be made.
    static QString getDataSubPath(const QString &name);
    // path := temporary location + "/<application name>/", created when missing (one level,
    // this user's alone); on failure path is empty and the result false.
    static bool getTempAppPath(QString &path);
    // path := getTempAppPath + "picture/", created when missing.
    static bool getCachedPicturePath(QString &path);
    // path := desktop location + "/"; true when that folder exists.
    static bool isDesktopAvailable(QString &path);
    // The desktop location, without a trailing "/".
    static QString getDesktopPath();
};

// The writable data location, created when missing.
QString getDataLocationPath();
