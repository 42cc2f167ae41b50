// Blackboard saving: the page with its strokes as a picture or a zip, and the targets it refuses.
#include "view/tests/MainWindowFixture.h"

#include "adapter/docadapter/SlideAdapter.h"
#include "view/classboard/TeacherClassBoard.h"
#include "view/common/ToastTipManager.h"

#include <JlCompress.h>

#include <QDialog>
#include <QDir>
#include <QFileDialog>
#include <QImage>
#include <QRegularExpression>
#include <QTemporaryDir>
#include <gtest/gtest.h>

#include <memory>

using namespace mainwindowtest;

namespace {

class BlackboardTest : public MainWindowFixture
{
protected:
    QTemporaryDir folder;
    std::unique_ptr<TeacherClassBoard> board;

    void SetUp() override
    {
        MainWindowFixture::SetUp();
        ASSERT_TRUE(folder.isValid());
        startClient(R"({"appId":"app1","streamService":"rtc","startMode":"isolated"})", "teacher");
        enterClass(classJson());
        board = std::make_unique<TeacherClassBoard>(nullptr);
        board->setup();
        ToastTipManager::instance()->attach(window(), 20, 0);
        ToastTipManager::instance()->setReady();
    }

    void TearDown() override
    {
        board.reset();
        MainWindowFixture::TearDown();
    }

    static QPixmap filled(const QSize &size, const QColor &color)
    {
        QPixmap pixmap(size);
        pixmap.fill(color);
        return pixmap;
    }
};

// A teacher board whose current document is the test's.
class DocumentBoard : public TeacherClassBoard
{
public:
    using TeacherClassBoard::TeacherClassBoard;
    QObject *document = nullptr;

protected:
    QObject *currentDocAdapter() override { return document; }
};

// A document of a given kind that only answers its kind.
class KindOnlyDocument : public SlideAdapter
{
public:
    explicit KindOnlyDocument(int type) : SlideAdapter(QStringLiteral("doc-kind"), nullptr), type_(type) {}
    bool openPresentation(const QString &) override { return true; }
    void refresh() override {}
    int getDocType() const override { return type_; }

private:
    int type_;
};

} // namespace

// The board deleted while the file is asked (its page went away) saves nothing to the file chosen.
TEST_F(BlackboardTest, ABoardDeletedWhileItsFileIsAskedSavesNothing)
{
    board.reset();
    KindOnlyDocument document(1);
    auto *pageBoard = new DocumentBoard(nullptr);
    pageBoard->setup();
    pageBoard->document = &document;
    pageBoard->getWhiteBoardPanel()->show();
    QPointer<QObject> watch = pageBoard;
    const QString path = folder.filePath(QStringLiteral("gone.png"));
    const auto answer = fileDialogAnswer(path);
    answerer->custom = [&](QWidget *dialog) {
        if (!qobject_cast<QFileDialog *>(dialog))
            return false;
        QMetaObject::invokeMethod(qApp, [&] { delete pageBoard; }, Qt::QueuedConnection);
        QMetaObject::invokeMethod(dialog, [dialog, answer] { answer(dialog); }, Qt::QueuedConnection);
        return true;
    };
    pageBoard->saveBlackboard(true);
    answerer->custom = nullptr;
    EXPECT_TRUE(watch.isNull());
    EXPECT_FALSE(QFileInfo::exists(path));
}

TEST_F(BlackboardTest, APageIsGrabbedFromTheSlideAreaUnlessItIsAnH5PageWithoutItsPrinter)
{
    struct Case
    {
        int docType;
        bool written;
    };
    board.reset();
    for (const Case &c : QList<Case>{{1, true}, {5, false}}) {
        KindOnlyDocument document(c.docType);
        DocumentBoard pageBoard(nullptr);
        pageBoard.setup();
        pageBoard.document = &document;
        pageBoard.getWhiteBoardPanel()->show();
        pageBoard.resize(640, 480);
        const QString path = folder.filePath(QStringLiteral("page%1.png").arg(c.docType));
        answerer->custom = fileDialogAnswer(path);
        pageBoard.saveBlackboard(true);
        answerer->custom = nullptr;
        const QImage saved(path);
        EXPECT_EQ(!saved.isNull(), c.written) << c.docType;
        if (c.written)
            EXPECT_EQ(saved.size(), pageBoard.sliderFrame()->size());
        EXPECT_FALSE(ToastTipManager::instance()->isToastShown("coursewareNotVisible")) << c.docType;
        EXPECT_FALSE(ToastTipManager::instance()->isToastShown("failedToSaveBlackboard")) << c.docType;
    }
}

TEST_F(BlackboardTest, OnePictureHasTheStrokesOverThePage)
{
    const QString path = folder.filePath("lesson.png");
    QPixmap page = filled({64, 48}, Qt::white);
    auto strokes = QSharedPointer<QPixmap>::create(filled({16, 16}, Qt::red));
    board->saveBlackboardHelper(path, ClassBoard::kSinglePicture, page, strokes);
    const QImage saved(path);
    ASSERT_FALSE(saved.isNull());
    EXPECT_EQ(saved.size(), QSize(64, 48));
    EXPECT_EQ(QColor(saved.pixel(2, 2)), QColor(Qt::red));
    EXPECT_EQ(QColor(saved.pixel(40, 40)), QColor(Qt::white));
}

// The note board went before its picture was taken: a zip of the course alone is no save of both.
TEST_F(BlackboardTest, AZipWithoutTheNoteBoardPictureFailsAndLeavesSameNamedFilesByTheTargetAlone)
{
    const QString path = folder.filePath("notes.final.zip");
    // A file of the member's name already lies beside the target.
    const QString neighbour = folder.filePath("notes_virovovu.jpg");
    ASSERT_TRUE(qortest::writeFile(neighbour, "mine"));
    QPixmap page = filled({32, 32}, Qt::blue);
    board->saveBlackboardHelper(path, ClassBoard::kZipOfPictures, page, QSharedPointer<QPixmap>::create());
    EXPECT_TRUE(ToastTipManager::instance()->isToastShown("failedToSaveBlackboard"));
    EXPECT_FALSE(QFileInfo::exists(path));
    QFile kept(neighbour);
    ASSERT_TRUE(kept.open(QIODevice::ReadOnly));
    EXPECT_EQ(kept.readAll(), "mine");
    EXPECT_FALSE(QFileInfo::exists(folder.filePath("notes_noteboard.jpg")));

    // A zip chosen to be replaced stays as it was.
    const QString earlier = folder.filePath("earlier.zip");
    ASSERT_TRUE(qortest::writeFile(earlier, "earlier"));
    board->saveBlackboardHelper(earlier, ClassBoard::kZipOfPictures, page, QSharedPointer<QPixmap>::create());
    QFile replaced(earlier);
    ASSERT_TRUE(replaced.open(QIODevice::ReadOnly));
    EXPECT_EQ(replaced.readAll(), "earlier");
}

TEST_F(BlackboardTest, AReadOnlyTargetIsRefusedAndKept)
{
    const QString path = folder.filePath("locked.jpg");
    ASSERT_TRUE(qortest::writeFile(path, "old"));
    QFile::setPermissions(path, QFile::ReadOwner | QFile::ReadUser);
    EXPECT_TRUE(ClassBoard::isReadOnlyTarget(path));
    EXPECT_FALSE(ClassBoard::isReadOnlyTarget(folder.filePath("new.jpg")));
    QPixmap page = filled({8, 8}, Qt::green);
    board->saveBlackboardHelper(path, ClassBoard::kSinglePicture, page, QSharedPointer<QPixmap>::create());
    EXPECT_TRUE(ToastTipManager::instance()->isToastShown("filereadonly"));
    QFile file(path);
    ASSERT_TRUE(file.open(QIODevice::ReadOnly));
    EXPECT_EQ(file.readAll(), "old");
}

TEST_F(BlackboardTest, AFolderThatCannotBeWrittenToGivesTheFailureTip)
{
    QPixmap page = filled({8, 8}, Qt::green);
    board->saveBlackboardHelper(folder.filePath("missing/dir/x.jpg"), ClassBoard::kSinglePicture, page,
                                QSharedPointer<QPixmap>::create());
    EXPECT_TRUE(ToastTipManager::instance()->isToastShown("failedToSaveBlackboard"));
    // Without a visible whiteboard nothing is asked for.
    board->saveBlackboard(true);
    EXPECT_TRUE(ToastTipManager::instance()->isToastShown("coursewareNotVisible"));
}

TEST_F(BlackboardTest, TheFileIsAskedOnlyWithoutAnotherModalDialogAndACancelKeepsTheLastFolder)
{
    context()->setRuntimeValue(QStringLiteral("CoursePicPath"), folder.path());
    QDialog other;
    window()->setModalDialog(&other);
    EXPECT_TRUE(board->chooseCoursePicturePath(ClassBoard::kSinglePicture).isEmpty());
    window()->setModalDialog(nullptr);
    EXPECT_FALSE(answerer->texts.contains("QFileDialog")) << "no file dialog beside another modal one";

    // The user wanders to another folder and cancels.
    ASSERT_TRUE(QDir(folder.path()).mkdir(QStringLiteral("elsewhere")));
    QString offered;
    answerer->custom = [&](QWidget *dialog) {
        auto *files = qobject_cast<QFileDialog *>(dialog);
        if (!files)
            return false;
        offered = files->selectedFiles().value(0);
        files->setDirectory(folder.filePath(QStringLiteral("elsewhere")));
        QMetaObject::invokeMethod(files, "reject", Qt::QueuedConnection);
        return true;
    };
    EXPECT_TRUE(board->chooseCoursePicturePath(ClassBoard::kZipOfPictures).isEmpty());
    answerer->custom = nullptr;
    const QRegularExpression defaultName(QStringLiteral("^%1/Lesson_\\d{8}_\\d{6}\\.zip$")
                                             .arg(QRegularExpression::escape(folder.path())));
    EXPECT_TRUE(defaultName.match(offered).hasMatch()) << offered.toStdString();
    EXPECT_EQ(context()->getRuntimeValue(QStringLiteral("CoursePicPath")), folder.path());
}
