// The teacher's blackboard writing: pages cached as shown, the document's PDF in the folder the
// teacher chooses once, and the names made of ids and titles kept to one path part each.
#include "TeacherBoardFixture.h"

#include "adapter/imsession/NotificationCenter.h"
#include "docmanager/DocContainer.h"
#include "docmanager/DocItem.h"
#include "docmanager/MutiDocManager.h"
#include "kmrecordserver/VantorProxy.h"
#include "model/ClassEntry.h"
#include "modules/mupdf/MuPdfRender.h"
#include "utils/standardpath/StandardPath.h"
#include "utils/utility/Utility.h"
#include "utils/uisettings/UISettings.h"

#include <QDataStream>
#include <QDialog>
#include <QDir>
#include <QFile>
#include <QFileDialog>
#include <QImage>
#include <QSignalSpy>
#include <QStandardPaths>
#include <QTemporaryDir>
#include <gtest/gtest.h>

#include <utility>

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
        const QString part = fileNamePart(QString::fromLatin1(c.text));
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

TEST(TeacherBlackboardNames, ADamagedPageIndexFileKeepsThePagesItStillHolds)
{
    struct Case
    {
        const char *name;
        quint32 count;
        QList<qint32> written;
        QList<int> read;
    };
    const Case cases[] = {
        {"cut short", 3, {5, 1}, {5, 1}},
        {"a count far beyond the file", 0x7fffffff, {2}, {2}},
        {"nothing after the count", 4, {}, {}},
        {"more than counted", 2, {5, 1, 3}, {5, 1}},
    };
    QTemporaryDir dir;
    const QString path = dir.filePath("data.txt");
    for (const Case &c : cases) {
        SCOPED_TRACE(c.name);
        QFile file(path);
        ASSERT_TRUE(file.open(QIODevice::WriteOnly | QIODevice::Truncate));
        QDataStream out(&file);
        out << c.count;
        for (const qint32 page : c.written)
            out << page;
        file.close();
        EXPECT_EQ(TeacherClassBoard::readBlackboardIndex(path), c.read);
    }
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
    // A first save into the chosen folder, then the folder goes: the next save's copy fails.
    void saveOnceThenLoseTheFolder()
    {
        joinRunningClass({});
        ASSERT_NO_FATAL_FAILURE(openPicture());
        board()->getWhiteBoardPanel()->show();
        answerFolder();
        emit NotificationCenter::instance()->signal_saveAllBlackBoard();
        ASSERT_EQ(pdfs().size(), 1);
        ASSERT_TRUE(QDir(folder.path()).removeRecursively());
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
    QSignalSpy gateway(VantorProxy::instance(), &VantorProxy::signal_commandSend);
    emit NotificationCenter::instance()->signal_saveAllBlackBoard();
    EXPECT_EQ(dialogs, 1);
    ASSERT_EQ(pdfs().size(), 1);
    EXPECT_TRUE(pdfs().first().startsWith("Lesson-Lesson 1.final-"));
    EXPECT_TRUE(toastShown("saveBlackBoardWringAlllOK"));
    // The staging copy goes to storage through the action gateway: its folder and the document.
    ASSERT_EQ(gateway.count(), 1);
    EXPECT_EQ(gateway.at(0).at(0).toInt(), VantorProxy::kUploadBlackboardWritingCommand);
    const QStringList fields = QString::fromUtf8(gateway.at(0).at(1).toByteArray()).split(',');
    ASSERT_EQ(fields.size(), 2);
    EXPECT_TRUE(fields.at(0).contains("blackboard_writing/uploadtemp/")) << fields.at(0).toStdString();
    EXPECT_EQ(QDir(fields.at(0)).entryList({"*.pdf"}, QDir::Files).size(), 1);
    EXPECT_EQ(fields.at(1), front->item()->docId());

    // The cached page stands; the second save-all asks no folder and says the file is updated.
    emit NotificationCenter::instance()->signal_saveAllBlackBoard();
    EXPECT_EQ(dialogs, 1);
    EXPECT_FALSE(pdfs().isEmpty());
    EXPECT_TRUE(toastShown("saveingBlackSaveAlllUpdate"));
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
    EXPECT_FALSE(toastShown("saveingBlackBoardWringAlll"));
}

TEST_F(TeacherBlackboardTest, AFailedSaveOffersARetryOnceAndDecliningEndsIt)
{
    ASSERT_NO_FATAL_FAILURE(saveOnceThenLoseTheFolder());
    answerer->texts.clear();
    emit NotificationCenter::instance()->signal_saveAllBlackBoard();
    EXPECT_EQ(answerer->texts,
              QStringList{UISettings::instance()->getString(QStringLiteral("saveBlackBoardWringAlllRetryDlgText"))});
    EXPECT_FALSE(toastShown("saveingBlackBoardWringAlll"));
}

// The classroom page deleted while the folder is asked: nothing is written to the folder chosen.
TEST_F(TeacherBlackboardTest, AFolderAskedWhileTheClassroomPageGoesSavesNothing)
{
    joinRunningClass({});
    openPicture();
    board()->getWhiteBoardPanel()->show();
    answerFolder();
    const auto answer = answerer->custom;
    answerer->custom = [&](QWidget *dialog) {
        if (!qobject_cast<QFileDialog *>(dialog))
            return false;
        QMetaObject::invokeMethod(window(), &MainWindow::destroyClassRoomPage, Qt::QueuedConnection);
        QMetaObject::invokeMethod(dialog, [dialog, answer] { answer(dialog); }, Qt::QueuedConnection);
        return true;
    };
    emit NotificationCenter::instance()->signal_saveAllBlackBoard();
    ASSERT_TRUE(qortest::waitUntil([&] { return !window()->classRoomPage(); }));
    answerer->custom = nullptr;
    EXPECT_EQ(dialogs, 1);
    EXPECT_TRUE(pdfs().isEmpty());
    EXPECT_FALSE(toastShown("saveingBlackBoardWringAlll"));
}

// The classroom page deleted while the retry is asked takes the question with it: no retry.
TEST_F(TeacherBlackboardTest, ARetryQuestionGoneWithTheClassroomPageEndsTheSave)
{
    ASSERT_NO_FATAL_FAILURE(saveOnceThenLoseTheFolder());
    bool asked = false;
    answerer->custom = mainwindowtest::pageGoesWhenShown<ConfirmDialog>(asked);
    QSignalSpy saves(NotificationCenter::instance(), &NotificationCenter::signal_saveAllBlackBoard);
    emit NotificationCenter::instance()->signal_saveAllBlackBoard();
    ASSERT_TRUE(qortest::waitUntil([&] { return !window()->classRoomPage(); }));
    answerer->custom = nullptr;
    EXPECT_TRUE(asked);
    EXPECT_EQ(saves.count(), 1);
    EXPECT_TRUE(window()->hasNoModalDialog());
}

// The save-all makes an A4 document: one page a cached picture, fitted to the page, not a page
// the size of the picture.
TEST_F(TeacherBlackboardTest, SaveAllWritesTheCachedPageOntoAnA4Page)
{
    joinRunningClass({});
    openPicture();
    board()->getWhiteBoardPanel()->show();
    answerFolder();
    emit NotificationCenter::instance()->signal_saveAllBlackBoard();
    const QStringList pdfs = QDir(folder.path()).entryList({"*.pdf"}, QDir::Files);
    ASSERT_EQ(pdfs.size(), 1);
    const QString pdf = folder.filePath(pdfs.first());

    QFile file(pdf);
    ASSERT_TRUE(file.open(QIODevice::ReadOnly));
    const QByteArray bytes = file.readAll();
    EXPECT_EQ(bytes.count("/Type /Page\n") + bytes.count("/Type /Page\r") + bytes.count("/Type /Page "), 1)
        << "one page";
    // A4 in points: 595 x 842.
    const int at = bytes.indexOf("MediaBox [");
    ASSERT_GE(at, 0);
    const QList<QByteArray> box = bytes.mid(at + 10, bytes.indexOf(']', at) - at - 10).simplified().split(' ');
    ASSERT_EQ(box.size(), 4);
    EXPECT_NEAR(box.at(2).toDouble(), 595, 1);
    EXPECT_NEAR(box.at(3).toDouble(), 842, 1);

    // The page shows the cached page with the picture on it, fitted to the page's width from
    // its top-left corner; below it the page stays white.
    const QString png = folder.filePath("page.png");
    pdfRenderToJPG(pdf.toLocal8Bit().constData(), png.toLocal8Bit().constData(), 1, 100, 0);
    const QImage page(png);
    ASSERT_FALSE(page.isNull());
    qortest::saveArtefact(page, "teacherblackboardpdf-a4.png");
    int red = 0;
    for (int y = 0; y < page.height(); y += 4)
        for (int x = 0; x < page.width(); x += 4) {
            const QColor c = page.pixelColor(x, y);
            red += c.red() > 200 && c.green() < 60 && c.blue() < 60 ? 1 : 0;
        }
    EXPECT_GT(red, 20) << "the picture is on the page";
    const QColor bottom = page.pixelColor(page.width() / 2, page.height() - 5);
    EXPECT_GT(bottom.green(), 200);
    EXPECT_GT(bottom.red(), 200);
}

TEST_F(TeacherBlackboardTest, ACachePdfThatCannotBeWrittenOffersARetryAndSavesNothing)
{
    joinRunningClass({});
    openPicture();
    board()->getWhiteBoardPanel()->show();
    const DocItem *item = board()->docManager()->currentContainer()->item();
    // A folder where the document's cache PDF goes: the file cannot be opened for writing.
    const QString cacheFolder = board()->blackboardDocFolder(item->docId(), false);
    ASSERT_FALSE(cacheFolder.isEmpty());
    ASSERT_TRUE(QDir().mkpath(board()->blackboardPdfFileName(cacheFolder, item, false)));
    answerFolder();
    answerer->texts.clear();
    emit NotificationCenter::instance()->signal_saveAllBlackBoard();
    EXPECT_EQ(answerer->texts,
              QStringList{UISettings::instance()->getString(QStringLiteral("saveBlackBoardWringAlllRetryDlgText"))});
    EXPECT_TRUE(QDir(folder.path()).entryList({"*.pdf"}, QDir::Files).isEmpty());
}

TEST_F(TeacherBlackboardTest, APageIndexThatCannotBeReadOffersARetryAndSavesNothing)
{
    joinRunningClass({});
    openPicture();
    board()->getWhiteBoardPanel()->show();
    const DocItem *item = board()->docManager()->currentContainer()->item();
    // The index is there but cannot be opened as a file.
    const QString cacheFolder = board()->blackboardDocFolder(item->docId(), false);
    ASSERT_FALSE(cacheFolder.isEmpty());
    ASSERT_TRUE(QDir().mkpath(cacheFolder + "/images/data.txt"));
    answerFolder();
    answerer->texts.clear();
    emit NotificationCenter::instance()->signal_saveAllBlackBoard();
    EXPECT_EQ(answerer->texts,
              QStringList{UISettings::instance()->getString(QStringLiteral("saveBlackBoardWringAlllRetryDlgText"))});
    EXPECT_TRUE(pdfs().isEmpty());
    EXPECT_FALSE(toastShown("saveBlackBoardWringAlllOK"));
}

TEST_F(TeacherBlackboardTest, AResultToastStillShownIsNotMadeAgain)
{
    joinRunningClass({});
    board()->slot_BlackboardwritingCommandDone(QByteArray(), true);
    ASSERT_TRUE(toastShown("saveBlackBoardWringAlllOK"));
    qortest::LogCapture log;
    board()->slot_BlackboardwritingCommandDone(QByteArray(), true);
    EXPECT_TRUE(log.messagesWith("ToastTipManager::makeToast").isEmpty()) << log.text().toStdString();
    EXPECT_TRUE(toastShown("saveBlackBoardWringAlllOK"));
    // A failure is always told.
    board()->slot_BlackboardwritingCommandDone(QByteArray(), false);
    EXPECT_TRUE(toastShown("saveBlackBoardWringAlllRetry"));
}

TEST_F(TeacherBlackboardTest, ThePdfHoldsTheCachedPagesInOrderWithoutThoseWhosePictureIsGone)
{
    joinRunningClass({});
    context()->setAppId(QString());
    openPicture();
    board()->getWhiteBoardPanel()->show();
    const DocItem *item = board()->docManager()->currentContainer()->item();
    // Page 0 as shown (red); pages 3 and 5 as cached before; page 7 listed but its picture gone.
    emit NotificationCenter::instance()->signal_beforeChangeDocPage();
    const QString images = board()->blackboardDocFolder(item->docId(), true);
    ASSERT_TRUE(QFileInfo::exists(images + "/0.png"));
    for (const auto &[page, colour] : {std::pair{3, Qt::blue}, std::pair{5, Qt::green}}) {
        QImage image(640, 480, QImage::Format_RGB32);
        image.fill(colour);
        ASSERT_TRUE(image.save(images + QStringLiteral("/%1.png").arg(page)));
    }
    ASSERT_TRUE(TeacherClassBoard::writeBlackboardIndex(images + "/data.txt", {5, 7, 0, 3}));

    answerFolder();
    emit NotificationCenter::instance()->signal_saveAllBlackBoard();
    ASSERT_EQ(pdfs().size(), 1);
    const QString pdf = folder.filePath(pdfs().first());
    ASSERT_EQ(MuPdfPages::pageCount(pdf), 3);
    const QList<QColor> expected{Qt::red, Qt::blue, Qt::green};
    for (int page = 1; page <= 3; ++page) {
        SCOPED_TRACE(page);
        const QImage shown = MuPdfPages::renderPage(pdf, page, QSize(300, 420));
        ASSERT_FALSE(shown.isNull());
        // The page is the one whose picture colour it shows.
        const QColor want = expected.at(page - 1);
        int matching = 0;
        for (int y = 0; y < shown.height(); y += 4)
            for (int x = 0; x < shown.width(); x += 4) {
                const QColor c = shown.pixelColor(x, y);
                matching += qAbs(c.red() - want.red()) < 60 && qAbs(c.green() - want.green()) < 60 &&
                                    qAbs(c.blue() - want.blue()) < 60
                                ? 1
                                : 0;
            }
        EXPECT_GT(matching, 20);
    }
    // Without an application id the staging folder's name starts with 0.
    const QString staging = QDir(getDataLocationPath())
                                .filePath(QStringLiteral("blackboard_writing/uploadtemp/0_t_%1_t_%2")
                                              .arg(fileNamePart(
                                                       board()->currentClass()->getClassUniqueId()),
                                                   fileNamePart(item->docId())));
    EXPECT_EQ(QDir(staging).entryList({"*.pdf"}, QDir::Files).size(), 1) << staging.toStdString();
    EXPECT_TRUE(toastShown("saveBlackBoardWringAlllOK"));
}
