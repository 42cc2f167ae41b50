// The teacher's blackboard writing: pages cached as shown, the document's PDF in the folder the
// teacher chooses once, and the names made of ids and titles kept to one path part each.
#include "TeacherBoardFixture.h"

#include "adapter/imsession/NotificationCenter.h"
#include "docmanager/DocContainer.h"
#include "docmanager/DocItem.h"
#include "docmanager/MutiDocManager.h"
#include "utils/uisettings/UISettings.h"
#include "view/common/ToastTipManager.h"

#include <QDialog>
#include <QDir>
#include <QFileDialog>
#include <QImage>
#include <QStandardPaths>
#include <QTemporaryDir>
#include <gtest/gtest.h>

using namespace teacherboardtest;

TEST(TeacherBlackboardNames, EachIdTitleOrNameIsOnePathPart)
{
    struct Case
    {
        const char *text;
        const char *part;
    };
    const Case cases[] = {
        {"Lesson 1", "Lesson 1"}, {"a/b\\c", "a_b_c"}, {"../../etc", "_.._etc"}, {"..", "_"},
        {"", "_"},                {"x:y*?", "x_y__"},  {"t\x01t", "t_t"},
    };
    for (const Case &c : cases) {
        SCOPED_TRACE(c.text);
        const QString part = TeacherClassBoard::blackboardPathPart(QString::fromLatin1(c.text));
        EXPECT_EQ(part, QString::fromLatin1(c.part));
        EXPECT_FALSE(part.contains('/'));
    }
}

TEST(TeacherBlackboardNames, ThePageIndexFileKeepsItsPagesInOrder)
{
    QTemporaryDir dir;
    const QString path = dir.filePath("data.txt");
    ASSERT_TRUE(TeacherClassBoard::writeBlackboardIndex(path, {5, 1, 3}));
    EXPECT_EQ(TeacherClassBoard::readBlackboardIndex(path), QList<int>({5, 1, 3}));
    EXPECT_TRUE(TeacherClassBoard::readBlackboardIndex(dir.filePath("none.txt")).isEmpty());
}

namespace {

class TeacherBlackboardTest : public TeacherBoardFixture
{
protected:
    QTemporaryDir folder;
    int dialogs = 0;

    QString picture()
    {
        QImage image(64, 48, QImage::Format_RGB32);
        image.fill(Qt::red);
        const QString path = folder.filePath("Lesson 1.final.png");
        image.save(path);
        return path;
    }
    // The folder dialog picks the test's folder; a retry offer is declined.
    void answerFolder()
    {
        answerer->confirm = false;
        answerer->custom = [this](QWidget *dialog) {
            auto *files = qobject_cast<QFileDialog *>(dialog);
            if (!files)
                return false;
            ++dialogs;
            // Accepting the shown folder itself, as the folder mode does without a selection.
            files->setDirectory(folder.path());
            QMetaObject::invokeMethod(files, "done", Qt::QueuedConnection, Q_ARG(int, QDialog::Accepted));
            return true;
        };
    }
    // Opens the picture once the class's blank page is in front, and waits until it is.
    void openPicture()
    {
        MutiDocManager *docs = board()->docManager();
        ASSERT_NE(docs, nullptr);
        const auto frontName = [docs] {
            DocContainer *front = docs->currentContainer();
            return front && front->item() ? front->item()->docName() : QString();
        };
        ASSERT_TRUE(qortest::waitUntil([&] { return frontName() == "0.blank"; }, 20000));
        const QString path = picture();
        board()->openDoc(path);
        ASSERT_TRUE(qortest::waitUntil([&] { return frontName() == path; }, 20000));
    }
    QStringList pdfs() const { return QDir(folder.path()).entryList({"*.pdf"}, QDir::Files); }
};

} // namespace

TEST_F(TeacherBlackboardTest, ThePageOnScreenIsCachedAndSaveAllAsksTheFolderOnce)
{
    joinRunningClass({});
    openPicture();
    // As once the whiteboard room is entered: the drawing layer lies over the picture.
    ASSERT_NE(board()->getWhiteBoardPanel(), nullptr);
    board()->getWhiteBoardPanel()->show();
    DocContainer *front = board()->docManager()->currentContainer();
    EXPECT_EQ(TeacherClassBoard::blackboardDocName(front->item()), "Lesson 1.final");

    emit NotificationCenter::instance()->signal_beforeChangeDocPage();
    const QString images = board()->blackboardFilesCacheDir();
    ASSERT_FALSE(images.isEmpty());
    EXPECT_TRUE(QFileInfo::exists(images + "/0.png"));
    EXPECT_EQ(TeacherClassBoard::readBlackboardIndex(images + "/data.txt"), QList<int>{0});

    answerFolder();
    emit NotificationCenter::instance()->signal_saveAllBlackBoard();
    EXPECT_EQ(dialogs, 1);
    ASSERT_EQ(pdfs().size(), 1);
    EXPECT_TRUE(pdfs().first().startsWith("Lesson-Lesson 1.final-"));
    EXPECT_TRUE(ToastTipManager::instance()->isToastShown("saveBlackBoardWringAlllOK") ||
                ToastTipManager::instance()->isToastShown(UISettings::instance()->getString("saveBlackBoardWringAlllOK")));

    // The cached page stands; the second save-all asks no folder and says the file is updated.
    emit NotificationCenter::instance()->signal_saveAllBlackBoard();
    EXPECT_EQ(dialogs, 1);
    EXPECT_FALSE(pdfs().isEmpty());
    EXPECT_TRUE(ToastTipManager::instance()->isToastShown("saveingBlackSaveAlllUpdate") ||
                ToastTipManager::instance()->isToastShown(UISettings::instance()->getString("saveingBlackSaveAlllUpdate")));
}

TEST_F(TeacherBlackboardTest, AFolderThatCannotBeAskedOrIsCancelledSavesNothing)
{
    joinRunningClass({});
    openPicture();
    board()->getWhiteBoardPanel()->show();
    // Another modal dialog is open: no folder is asked and nothing is written.
    QDialog other;
    window()->setModalDialog(&other);
    emit NotificationCenter::instance()->signal_saveAllBlackBoard();
    window()->setModalDialog(nullptr);
    EXPECT_EQ(dialogs, 0);
    // The teacher cancels the folder dialog.
    answerer->custom = [this](QWidget *dialog) {
        auto *files = qobject_cast<QFileDialog *>(dialog);
        if (files) {
            ++dialogs;
            QMetaObject::invokeMethod(files, "reject", Qt::QueuedConnection);
        }
        return files != nullptr;
    };
    emit NotificationCenter::instance()->signal_saveAllBlackBoard();
    EXPECT_EQ(dialogs, 1);
    EXPECT_TRUE(pdfs().isEmpty());
    EXPECT_FALSE(ToastTipManager::instance()->isToastShown("saveingBlackBoardWringAlll") ||
                 ToastTipManager::instance()->isToastShown(UISettings::instance()->getString("saveingBlackBoardWringAlll")));
}

TEST_F(TeacherBlackboardTest, AFailedSaveOffersARetryOnceAndDecliningEndsIt)
{
    joinRunningClass({});
    openPicture();
    board()->getWhiteBoardPanel()->show();
    answerFolder();
    emit NotificationCenter::instance()->signal_saveAllBlackBoard();
    ASSERT_EQ(pdfs().size(), 1);
    // The chosen folder went away: the copy for the teacher fails.
    ASSERT_TRUE(QDir(folder.path()).removeRecursively());
    answerer->texts.clear();
    emit NotificationCenter::instance()->signal_saveAllBlackBoard();
    EXPECT_EQ(answerer->texts,
              QStringList{UISettings::instance()->getString(QStringLiteral("saveBlackBoardWringAlllRetryDlgText"))});
    EXPECT_FALSE(ToastTipManager::instance()->isToastShown("saveingBlackBoardWringAlll") ||
                 ToastTipManager::instance()->isToastShown(UISettings::instance()->getString("saveingBlackBoardWringAlll")));
}
