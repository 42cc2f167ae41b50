#include "UpdaterStart.h"

#include "app/CGlobalContext.h"
#include "common/CLogger.h"

#include "win32/process/Process.h"

#include <QCoreApplication>
#include <QFile>
#include <QString>

namespace tessaly {

CString updaterCommandLine(const std::string &installerAddress)
{
    const QString address = QString::fromUtf8(installerAddress.c_str());
    const bool web = address.startsWith(QLatin1String("http://"), Qt::CaseInsensitive)
                     || address.startsWith(QLatin1String("https://"), Qt::CaseInsensitive);
    // Only a web address with a host and without ";": the updater splits its line there and
    // fetches from it.
    if (!web || address.contains(QLatin1Char(';')) || address.indexOf(QLatin1String("://")) + 3 >= address.size()) {
        CLogger::instance().logf(L"Error : Update APP, the installer address is not an http(s) address");
        return CString();
    }
    // Windows allows 512 characters for the module path; ours is the executable's.
    const QString self = QCoreApplication::applicationFilePath().left(512);
    CString line;
    line.Format(L" %s;%s;%s;%s", address.toStdWString().c_str(), L"Tessaly直播", self.toStdWString().c_str(),
                CGlobalContext::instance()->commandLine().GetString());
    return line;
}

bool startUpdater(const CString &commandLine)
{
    const QString program = win32::companionProgramPath(QStringLiteral("update"));
    if (program.isEmpty() || !QFile::exists(program))
        return false;
    return win32::startDetached(program, {commandLine.toQString()});
}

} // namespace tessaly
