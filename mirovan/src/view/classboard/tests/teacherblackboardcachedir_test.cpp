// The blackboard cache folder made for a document name: one folder per class and name below the
// data location, whatever the name holds.
#include "TeacherBoardFixture.h"

#include "model/ClassEntry.h"
#include "utils/standardpath/StandardPath.h"
#include "utils/utility/Utility.h"

#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QStandardPaths>
#include <QCoreApplication>
#include <QPair>
#include <QTemporaryDir>
#include <gtest/gtest.h>

using namespace teacherboardtest;

namespace {

// Checks how createBlackboardWritingCacheDir turns a document name into a folder and what
// blackboardFilesCacheDir then gives back. Each test joins a running class first, because the
// expected path contains the current class's id and classFolder() uses that class without a null
// check. The tests go through names with separators or no characters, a folder blocked by a file,
// and data and configuration locations that are the same folder.
class TeacherBlackboardCacheDirTest : public TeacherBoardFixture
{
protected:
    // The cache folder of the board's class.
    QString classFolder() const
    {
        return QDir(getDataLocationPath())
            .filePath(QStringLiteral("blackboard_writing/") +
                      fileNamePart(board()->currentClass()->getClassUniqueId()));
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
    // The second case traced: in "../../outside" both slashes become underscores and the leading
    // dots are gone, which gives "_.._outside". The inner dots may stay, since without a separator
    // beside them they name no parent folder. The empty name still needs a folder of its own, here
    // "_".
    const Case cases[] = {
        {"Lesson 1", "Lesson 1"},
        // A name never reaches outside the class's folder.
        {"../../outside", "_.._outside"},
        {"a/b", "a_b"},
        {"", "_"},
    };
    for (const Case &c : cases) {
        SCOPED_TRACE(c.docName);
        // The file path plays no part in the expected folder; only the name does.
        board()->createBlackboardWritingCacheDir(QStringLiteral("/ignored/file.pptx"), QString::fromUtf8(c.docName));
        const QString made = board()->blackboardFilesCacheDir();
        EXPECT_EQ(made, QDir::cleanPath(QDir(classFolder).filePath(QString::fromUtf8(c.folder))));
        EXPECT_TRUE(QFileInfo(made).isDir());
        // The slash added to the prefix makes this fail for the class folder itself and for a
        // sibling whose name merely begins the same way.
        EXPECT_TRUE(made.startsWith(classFolder + QLatin1Char('/')));
    }
}

TEST_F(TeacherBlackboardCacheDirTest, AFolderThatCannotBeMadeLeavesNoCacheFolder)
{
    joinRunningClass({});
    ASSERT_NE(board()->currentClass(), nullptr);
    // One folder has to succeed first: the empty result at the end then shows that the old path
    // was dropped, not that none was ever set. It also creates the class folder in which the
    // blocking file is placed.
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

TEST_F(TeacherBlackboardCacheDirTest, TheCacheStaysInTheDataFolderWhenDataAndConfigurationCoincide)
{
    joinRunningClass({});
    ASSERT_NE(board()->currentClass(), nullptr);
    QTemporaryDir home;
    ASSERT_TRUE(home.isValid());
    // Declared after home and so destroyed before it: the variables are put back before the
    // temporary folder is removed.
    struct EnvironmentBack
    {
        QList<QPair<const char *, QByteArray>> kept;
        void set(const char *name, const QByteArray &value)
        {
            // A null array marks a variable that was not set, so the destructor unsets it instead
            // of leaving it set but empty.
            kept.append({name, qEnvironmentVariableIsSet(name) ? qgetenv(name) : QByteArray()});
            qputenv(name, value);
        }
        ~EnvironmentBack()
        {
            for (const auto &variable : kept) {
                if (variable.second.isNull())
                    qunsetenv(variable.first);
                else
                    qputenv(variable.first, variable.second);
            }
        }
    } environment;
    // Both variables name the same folder, which makes the data and configuration locations
    // coincide. They change only after the join, just before the call under test.
    environment.set("XDG_DATA_HOME", home.path().toUtf8());
    environment.set("XDG_CONFIG_HOME", home.path().toUtf8());
    board()->createBlackboardWritingCacheDir(QString(), QStringLiteral("Lesson 1"));
    // The client's data sub-folder, apart from the configuration it cleans at start-up.
    const QString expected = QDir(home.path()).filePath(
        QCoreApplication::applicationName() + QStringLiteral("/data/blackboard_writing/") +
        fileNamePart(board()->currentClass()->getClassUniqueId()) + QStringLiteral("/Lesson 1"));
    EXPECT_EQ(board()->blackboardFilesCacheDir().toStdString(), expected.toStdString());
    EXPECT_TRUE(QFileInfo(expected).isDir());
}
