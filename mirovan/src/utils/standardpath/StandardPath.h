#pragma once
// The client's folders under the writable data location.
#include <QString>

class StandardPath
{
public:
    // path := the writable data location; true when it exists or could be made.
    static bool getDataLocationPath(QString &path);
    // path := data location + "/" + name, every missing level created; false when either fails.
    static bool getDataSubPath(const QString &name, QString &path);
    // The same sub-folder, or an empty text when it cannot be made.
    static QString getDataSubPath(const QString &name);
};

// The writable data location, created when missing.
QString getDataLocationPath();
