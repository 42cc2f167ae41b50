// Ending the client before the installer runs.
#include "Relocation.h"

#include "UpdateRig.h"

#include "win32/process/Process.h"

#include <QFile>
#include <QTemporaryDir>

#include <gtest/gtest.h>

TEST(Relocation, OnlyTheFirstOfTwoRunningClientsIsEnded)
{
    QTemporaryDir dir;
    ASSERT_TRUE(dir.isValid());
    const QString client = dir.filePath("tessaly");
    ASSERT_TRUE(QFile::copy("/bin/sleep", client));
    qint64 first = 0;
    qint64 second = 0;
    ASSERT_TRUE(win32::startProcess(client, " 600", &first));
    ASSERT_TRUE(win32::startProcess(client, " 600", &second));

    EXPECT_EQ(update::killClientProcesses(QString()), 0) << "an empty client path stops nothing";
    const qint64 ended = update::killClientProcesses(client);
    EXPECT_TRUE(ended == first || ended == second) << ended;
    const qint64 other = ended == first ? second : first;
    // The wait inside has seen the ended one go.
    EXPECT_FALSE(updatetest::running(ended));
    EXPECT_TRUE(updatetest::running(other));

    win32::terminateProcess(other);
    win32::waitForProcess(other, INFINITE);
}
