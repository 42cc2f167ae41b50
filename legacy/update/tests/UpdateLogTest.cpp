// The updater's log as a started program sees it: neither the file nor its lock is handed down,
// and while the updater holds the log no other opener can take it.
#include "UpdateLog.h"

#include "win32/process/Process.h"

#include <QDir>
#include <QFile>
#include <QFileInfo>

#include <gtest/gtest.h>

#include <fcntl.h>
#include <sys/file.h>
#include <unistd.h>

namespace {

// The files a process holds open, by the paths they resolve to.
QStringList openFiles(qint64 pid)
{
    QStringList paths;
    const QDir fds(QStringLiteral("/proc/%1/fd").arg(pid));
    for (const QString &fd : fds.entryList(QDir::Files | QDir::System | QDir::NoDotAndDotDot))
        paths.append(QFileInfo(fds.filePath(fd)).symLinkTarget());
    return paths;
}

} // namespace

TEST(UpdateLog, AStartedProgramHoldsNeitherTheLogNorItsLock)
{
    update::UpdateLog::instance().logf(L"Info : before a start");
    const QString log = QFileInfo(update::UpdateLog::filePath()).canonicalFilePath();
    ASSERT_FALSE(log.isEmpty()) << "the log was opened";

    // Another opener is kept out while the updater holds the log.
    const int other = ::open(QFile::encodeName(log).constData(), O_WRONLY | O_APPEND | O_CLOEXEC);
    ASSERT_GE(other, 0);
    EXPECT_NE(::flock(other, LOCK_EX | LOCK_NB), 0);
    ::close(other);

    qint64 pid = 0;
    ASSERT_TRUE(win32::startProcess(QStringLiteral("/bin/sleep"), QStringLiteral(" 600"), &pid));
    // The start returns once the child runs its program: its descriptors are the ones it keeps.
    const QStringList held = openFiles(pid);
    win32::terminateProcess(pid);
    win32::waitForProcess(pid, INFINITE);
    EXPECT_FALSE(held.isEmpty()) << "the child's descriptors were read";
    EXPECT_FALSE(held.contains(log)) << held.join(' ').toStdString();
}
