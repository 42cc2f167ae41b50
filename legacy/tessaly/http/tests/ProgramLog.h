#pragma once
// The client's log in a test program run whole in one process: the logger opens its file once, in
// the data folder of its first use, so the program keeps one data folder for all its tests, and a
// test reads only the lines written since it began.
#include "common/CLogger.h"

#include <QByteArray>
#include <QFile>
#include <QString>
#include <QTemporaryDir>

namespace httptest {

// The program's data folder (XDG_DATA_HOME), made on first use.
inline QString useProgramDataFolder()
{
    static QTemporaryDir folder;
    static const bool set = qputenv("XDG_DATA_HOME", folder.path().toUtf8());
    (void)set;
    return folder.path();
}
// Made before the first test as well: a test that never asks for it may be the first to log.
inline const QString programDataFolder = useProgramDataFolder();

class LogTail
{
public:
    LogTail() : start_(QFile(path()).size()) {}
    QString text() const
    {
        QFile file(path());
        if (!file.open(QIODevice::ReadOnly) || !file.seek(start_))
            return QString();
        return QString::fromUtf8(file.readAll());
    }

private:
    static QString path() { return QString::fromStdWString(tessaly::CLogger::instance().logPath()); }
    qint64 start_;
};

} // namespace httptest
