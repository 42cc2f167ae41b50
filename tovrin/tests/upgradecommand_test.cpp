// The file commands of a package on their own: what execute leaves in the installation, and what
// undo or the clean-up after success make of it.
#include "TestSupport.h"
#include "common/FileDigest.h"
#include "runner/UpgradeCommand.h"

#include <QDir>
#include <QFileInfo>
#include <QTemporaryDir>

#include <gtest/gtest.h>

namespace {

// The content of a file, or "(none)" when nothing is there.
std::string contentOf(const QString &path)
{
    return QFileInfo::exists(path) ? qortest::readFile(path).toStdString() : std::string("(none)");
}

} // namespace

TEST(MoveCommand, ExecuteThenUndoOrCleanUp)
{
    struct Case
    {
        const char *name;
        const char *target;    // before the run, nullptr for none
        const char *staleOld;  // a file already at the ".old" name, nullptr for none
        bool rightDigest;
        bool executed;
        const char *afterExecute, *oldAfterExecute;
        const char *afterUndo, *oldAfterUndo;
        const char *afterCleanUp, *oldAfterCleanUp;
    };
    const Case cases[] = {
        {"a digest that does not match touches nothing", "old", nullptr, false, false,
         "old", "(none)", "old", "(none)", "old", "(none)"},
        {"a target with the new digest already is left as it is", "new", nullptr, true, true,
         "new", "(none)", "new", "(none)", "new", "(none)"},
        {"an older target is kept aside until the clean-up", "old", nullptr, true, true,
         "new", "old", "old", "(none)", "new", "(none)"},
        {"an older target replaces a stale backup", "old", "stale", true, true,
         "new", "old", "old", "(none)", "new", "(none)"},
        {"a new file is added", nullptr, nullptr, true, true,
         "new", "(none)", "(none)", "(none)", "new", "(none)"},
        {"a new file leaves a stale backup name alone", nullptr, "stale", true, true,
         "new", "stale", "(none)", "stale", "new", "stale"},
    };
    for (const Case &c : cases) {
        for (const bool undo : {true, false}) {
            SCOPED_TRACE(std::string(c.name) + (undo ? ", undone" : ", cleaned up"));
            QTemporaryDir dir;
            const QString source = dir.filePath("package/bin/app.dll");
            const QString dest = dir.filePath("install/bin");
            const QString target = dest + "/app.dll";
            ASSERT_TRUE(qortest::writeFile(source, "new"));
            if (c.target)
                ASSERT_TRUE(qortest::writeFile(target, c.target));
            if (c.staleOld)
                ASSERT_TRUE(qortest::writeFile(target + ".old", c.staleOld));
            const QString md5 = c.rightDigest ? fileMd5(source) : QStringLiteral("00000000000000000000000000000000");

            runner::MoveCommand command(source, QStringLiteral("bin/app.dll"), md5, dest);
            EXPECT_EQ(command.execute(), c.executed);
            EXPECT_EQ(contentOf(target), c.afterExecute);
            EXPECT_EQ(contentOf(target + ".old"), c.oldAfterExecute);
            EXPECT_EQ(contentOf(source), "new") << "the package keeps its file";
            if (undo) {
                EXPECT_TRUE(command.undo());
                EXPECT_EQ(contentOf(target), c.afterUndo);
                EXPECT_EQ(contentOf(target + ".old"), c.oldAfterUndo);
            } else {
                command.cleanUp();
                EXPECT_EQ(contentOf(target), c.afterCleanUp);
                EXPECT_EQ(contentOf(target + ".old"), c.oldAfterCleanUp);
            }
            EXPECT_FALSE(QFileInfo::exists(target + ".new"));
        }
    }
}

TEST(DeleteCommand, RemovesTheLastPartOfItsNameAndPutsItBackOnUndo)
{
    QTemporaryDir dir;
    const QString dest = dir.filePath("install/plugins");
    const QString entry = dest + "/file.dll";
    ASSERT_TRUE(qortest::writeFile(entry, "v1"));

    runner::DeleteCommand absent(QStringLiteral("none.dll"), QString(), dest);
    EXPECT_TRUE(absent.execute());
    EXPECT_TRUE(absent.undo());

    runner::DeleteCommand command(QStringLiteral("sub/dir/file.dll"), QString(), dest);
    EXPECT_TRUE(command.execute());
    EXPECT_FALSE(QFileInfo::exists(entry));
    EXPECT_EQ(contentOf(entry + ".old"), "v1");
    EXPECT_TRUE(command.undo());
    EXPECT_EQ(contentOf(entry), "v1");
    EXPECT_FALSE(QFileInfo::exists(entry + ".old"));

    runner::DeleteCommand again(QStringLiteral("file.dll"), QString(), dest);
    EXPECT_TRUE(again.execute());
    again.cleanUp();
    EXPECT_EQ(QDir(dest).entryList(QDir::Files), QStringList());

    runner::DeleteCommand noFolder(QStringLiteral("file.dll"), QString(), dir.filePath("install/none"));
    EXPECT_FALSE(noFolder.execute());
}
