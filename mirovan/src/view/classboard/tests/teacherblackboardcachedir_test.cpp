// The blackboard cache folder made for a document name: one folder per class and name below the
// data location, whatever the name holds.
#include "TeacherBoardFixture.h"

#include "model/ClassEntry.h"

#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QStandardPaths>
#include <gtest/gtest.h>

using namespace teacherboardtest;

namespace {

class TeacherBlackboardCacheDirTest : public TeacherBoardFixture
{
protected:
    // The cache folder of the board's class.
    QString classFolder() const
    {
        return QDir(QStandardPaths::writableLocation(QStandardPaths::AppDataLocation))
            .filePath(QStringLiteral("blackboard_writing/") +
                      TeacherClassBoard::blackboardPathPart(board()->currentClass()->getClassUniqueId()));
    }
};

} // namespace

TEST_F(TeacherBlackboardCacheDirTest, EachNameGetsAFolderInsideTheClasssCache)
{
    joinRunningClass({});
    ASSERT_NE(board()->currentClass(), nullptr);
    const QString classFolder = this->classFolder();
    struct Case
    {
        const char *docName;
        const char *folder;
    };
    const Case cases[] = {
        {"Lesson 1", "Lesson 1"},
        // A name never reaches outside the class's folder.
        {"../../outside", "_.._outside"},
        {"a/b", "a_b"},
        {"", "_"},
    };
    for (const Case &c : cases) {
        SCOPED_TRACE(c.docName);
        board()->createBlackboardWritingCacheDir(QStringLiteral("/ignored/file.pptx"), QString::fromUtf8(c.docName));
        const QString made = board()->blackboardFilesCacheDir();
        EXPECT_EQ(made, QDir::cleanPath(QDir(classFolder).filePath(QString::fromUtf8(c.folder))));
        EXPECT_TRUE(QFileInfo(made).isDir());
        EXPECT_TRUE(made.startsWith(classFolder + QLatin1Char('/')));
    }
}

TEST_F(TeacherBlackboardCacheDirTest, AFolderThatCannotBeMadeLeavesNoCacheFolder)
{
    joinRunningClass({});
    ASSERT_NE(board()->currentClass(), nullptr);
    board()->createBlackboardWritingCacheDir(QString(), QStringLiteral("first"));
    ASSERT_FALSE(board()->blackboardFilesCacheDir().isEmpty());
    // A file where the document's folder should be: the folder cannot be made.
    const QString blocker = QDir(classFolder()).filePath(QStringLiteral("blocked"));
    QFile file(blocker);
    ASSERT_TRUE(file.open(QIODevice::WriteOnly));
    file.close();
    board()->createBlackboardWritingCacheDir(QString(), QStringLiteral("blocked"));
    EXPECT_TRUE(board()->blackboardFilesCacheDir().isEmpty());
}
