/*
 * Sorts protocol role numbers into teachers and students, and derives the default folders for
 * recordings, screenshots and sign-ins from the user's video and desktop locations.
 */
#include "ContextRecords.h"

#include <QStandardPaths>

namespace tessaly {

bool isTeacherRole(int role)
{
    return role == 3 || role == 128;
}

bool isStudentRole(int role)
{
    // The assistant's 5 is in neither group, so mainWindowKindFor tests it separately.
    return role == 1 || role == 2 || (role >= 129 && role <= 133) || role == 250;
}

OptionInfo::OptionInfo()
{
    // Only the paths are built here; nothing is made on disk.
    const QString videos = QStandardPaths::writableLocation(QStandardPaths::MoviesLocation);
    const QString desktop = QStandardPaths::writableLocation(QStandardPaths::DesktopLocation);
    recordpath = CString(videos + QString::fromUtf8("/Tessaly录课"));
    capturepath = CString(desktop + QString::fromUtf8("/Tessaly直播截图"));
    signinpath = CString(desktop + QString::fromUtf8("/Tessaly直播签到"));
}

} // namespace tessaly
