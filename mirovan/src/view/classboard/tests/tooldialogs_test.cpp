// The windows of the class tools the board closes (online test strip and window, tool dialogs,
// note board, auxiliary widget), and a whole blackboard save in a joined class on the whiteboard
// test server: one picture of the course, or a zip with the note board beside it.
#include "ClassBoardFixture.h"


#include "adapter/webonlinetest/WebOnlineTest.h"
#include "docmanager/DocContainer.h"
#include "docmanager/MutiDocManager.h"
#include "modules/cef-web-adapter/CefWebOnlineTestAdapter.h"
#include "modules/cef-web-view/CefWebView.h"
#include "modules/note_board/NoteBoardPanel.h"
#include "view/classboard/TeacherClassBoard.h"
#include "view/dialog/webonlinetestdialog/WebOnlineTestDialog.h"
#include "view/headview/OnlineTestDialogDragBar.h"
#include "view/popup/webonlinetestpopup/WebOnlineTestPopup.h"
#include "view/virovovuviews/VirovovuFrame.h"
#include "view/virovovuviews/WhiteBoardPanel.h"
#include "virovovu/VirovovuContext.h"
#include "virovovu/VirovovuRoom.h"

#include <JlCompress.h>

#include <QImage>
#include <QMouseEvent>
#include <QTest>
#include <QTemporaryDir>
#include <gtest/gtest.h>

using namespace classboardtest;
using namespace mainwindowtest;

namespace {

// Holds what the tests share: a joined teacher's board, plus a server and a scratch folder that
// are members so that both outlast the whole test body. A test calls joinAsTeacher first;
// teacher() is only useful after that.
class ToolDialogsTest : public ClassBoardFixture
{
protected:
    QTemporaryDir folder;
    // Started only by joinAsTeacher(true); the tests that join without the whiteboard leave it
    // idle.
    qortest::WhiteboardServer server;

    // The cast gives null while there is no board, or when the board is not a teacher's;
    // joinAsTeacher asserts that it is neither.
    TeacherClassBoard *teacher() const { return qobject_cast<TeacherClassBoard *>(classBoard()); }

    // A teacher in a started class; with the whiteboard, in its room on the whiteboard server.
    void joinAsTeacher(bool whiteboard)
    {
        // The order matters: the server listens and the whiteboard is switched on before the
        // client starts, and the started client is pointed at the server before it enters, so that
        // entering the class already finds the room's server.
        if (whiteboard) {
            ASSERT_TRUE(server.start());
            enableWhiteboard();
        }
        startClassClient(QStringLiteral("teacher"));
        if (whiteboard)
            useWhiteboardServer(server);
        ASSERT_NO_FATAL_FAILURE(enterAndJoin(2));
        ASSERT_NE(teacher(), nullptr);
    }

    // Closed windows go later: deferred deletes are run while waiting.
    static bool gone(const QPointer<QWidget> &widget)
    {
        // Qt holds back a deferred delete while a nested loop runs above the level that asked for
        // it, so waiting alone might never destroy the widget. Sending those events by hand does,
        // and the QPointer turning null is the proof. Gives false after 20 seconds.
        return qortest::waitUntil([&] {
            QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
            return widget.isNull();
        }, 20000);
    }
};

} // namespace

TEST_F(ToolDialogsTest, TheOnlineTestWindowClosesSilentlyOnlyWhenAskedAndThePopupCloses)
{
    joinAsTeacher(false);
    ClassBoard *board = teacher();
    // Nothing to close is harmless.
    board->closeOnlineTestDialog(true);
    board->closeOnlineTestPopup();
    // Both values are run because the flag has to reach the dialog unchanged: true must read back
    // as a silent close, false as an announced one.
    for (bool silent : {true, false}) {
        SCOPED_TRACE(silent ? "silent" : "announced");
        // Without a parent, no other widget's destruction can delete the dialog, so its
        // disappearance below comes from the close.
        auto *dialog = new WebOnlineTestDialog(board->webOnlineTest(), nullptr, false);
        board->setOnlineTestDialog(dialog);
        ASSERT_EQ(board->onlineTestDialog(), dialog);
        board->closeOnlineTestDialog(silent);
        // The board forgets the dialog at once, while the object itself lives on until deferred
        // deletes run; that is why its flags can still be read here.
        EXPECT_EQ(board->onlineTestDialog(), nullptr);
        EXPECT_EQ(dialog->isSilentClose(), silent);
        EXPECT_TRUE(dialog->isClosingDialog());
        EXPECT_TRUE(gone(dialog));
    }
    auto *popup = new WebOnlineTestPopup(board->webOnlineTest(), nullptr);
    board->setOnlineTestPopup(popup);
    board->closeOnlineTestPopup();
    EXPECT_EQ(board->onlineTestPopup(), nullptr);
    EXPECT_TRUE(gone(popup));
}

TEST_F(ToolDialogsTest, TheClassEndClosesTheToolDialogsAndHidesTheNoteBoardAndTheAuxiliaryWidget)
{
    joinAsTeacher(false);
    ClassBoard *board = teacher();
    QPointer<QWidget> tool = new QWidget;
    // A plain widget is only hidden by a close. With this attribute the close also deletes it,
    // which lets gone() tell that it was closed.
    tool->setAttribute(Qt::WA_DeleteOnClose);
    tool->show();
    board->addClassToolDialog(tool);
    // A null dialog after a real one must neither crash the class end nor keep the real one from
    // being closed.
    board->addClassToolDialog(nullptr);
    auto *extra = new QWidget(board);
    extra->show();
    board->setAuxiliaryWidget(extra);
    ASSERT_NE(board->noteBoardPanel(), nullptr);
    board->noteBoardPanel()->show();

    emit NotificationCenter::instance()->signal_classEnd(board->currentClass());
    EXPECT_TRUE(gone(tool));
    // isHidden() looks at the widget's own state, whereas isVisible() would also be false just
    // because a parent is not shown.
    EXPECT_TRUE(board->noteBoardPanel()->isHidden());
    EXPECT_TRUE(extra->isHidden());
    // The auxiliary widget goes with the board.
    QPointer<QWidget> kept(extra);
    stopClient();
    EXPECT_TRUE(gone(kept));
}

TEST_F(ToolDialogsTest, AResetClosesTheOnlineTestWindowsWithoutTellingTheClassAndResetsTheTest)
{
    joinAsTeacher(false);
    ClassBoard *board = teacher();
    WebOnlineTest *test = board->webOnlineTest();
    // The test has to be running first, with an id of 0 or more; otherwise the -1 expected after
    // the reset would prove nothing.
    ASSERT_GE(test->startOnlineTest(R"({"type":"1"})", QStringLiteral("cb")), 0);
    auto *dialog = new WebOnlineTestDialog(test, nullptr, false);
    auto *popup = new WebOnlineTestPopup(test, nullptr);
    // Guarded pointers are taken while both windows surely exist, since a QPointer made from a
    // destroyed widget would dangle.
    QPointer<QWidget> dialogAlive(dialog), popupAlive(popup);
    board->setOnlineTestDialog(dialog);
    board->setOnlineTestPopup(popup);
    board->reset();
    EXPECT_EQ(test->currentTestId(), -1);
    EXPECT_TRUE(dialog->isSilentClose());
    EXPECT_TRUE(gone(dialogAlive));
    EXPECT_TRUE(gone(popupAlive));
}

// Two saves of one board: the first with the note board closed gives a single picture, the second
// with it open gives a zip.
TEST_F(ToolDialogsTest, ASaveWritesTheCourseAloneOrZipsItWithTheOpenNoteBoard)
{
    if (runInOwnProcess())
        return;
    joinAsTeacher(true);
    TeacherClassBoard *board = teacher();
    ASSERT_TRUE(qortest::waitUntil([&] { return board->virovovuRoom()->isEntered(); }, 20000));
    // Entering the class opens the default whiteboard page; its panel lies over the course area.
    ASSERT_TRUE(qortest::waitUntil([&] {
        DocContainer *front = MutiDocManager::instance()->currentContainer();
        return front && board->virovovuRoom()->contextByDocId(front->docId());
    }, 20000));
    board->getWhiteBoardPanel()->show();
    board->resize(1280, 720);
    // A blue stroke on the page: the saved picture carries it over the course.
    QSharedPointer<VirovovuRoom> room = board->virovovuRoom();
    VirovovuContext *page = room->contextByDocId(MutiDocManager::instance()->currentContainer()->docId());
    // The mouse events go straight to a child widget of the page's frame. A missing page, frame or
    // child all end as null and stop at the assertion.
    QWidget *surface = page && page->hostFrame() ? page->hostFrame()->findChild<QWidget *>() : nullptr;
    ASSERT_NE(surface, nullptr);
    room->enableDraw(true);
    room->setPenType(Virovovu::PenTypePen);
    room->setPenWidth(12);
    room->setPenColor(QColor(0, 0, 255));
    QTest::mousePress(surface, Qt::LeftButton, Qt::NoModifier, QPoint(40, 40));
    for (int i = 1; i <= 10; ++i) {
        // The move itself is caused by no button but reports the left one as held, as in a drag.
        // The last step, i = 10, lands on (240, 140), where the button is then released.
        QMouseEvent move(QEvent::MouseMove, QPoint(40 + 20 * i, 40 + 10 * i), Qt::NoButton, Qt::LeftButton,
                         Qt::NoModifier);
        QCoreApplication::sendEvent(surface, &move);
        QTest::qWait(10); // paces the moves like a hand's; the stroke is waited for below
    }
    QTest::mouseRelease(surface, Qt::LeftButton, Qt::NoModifier, QPoint(240, 140));
    ASSERT_TRUE(qortest::waitUntil([&] { return page->haveStoke(); }, 20000));

    QString filter;
    const QString picture = folder.filePath(QStringLiteral("course.jpg"));
    // The answer is set before the save because the file dialog opens within that call; it picks
    // the path and records the filter offered.
    answerer->custom = fileDialogAnswer(picture, &filter);
    board->saveBlackboard(true);
    EXPECT_EQ(filter, "Images (*.jpg);;Images (*.png);;Images (*.bmp)");
    const QImage saved(picture);
    ASSERT_FALSE(saved.isNull());
    EXPECT_EQ(saved.size(), board->sliderFrame()->size());
    // JPEG is lossy, so the pure blue of the pen is matched within limits rather than exactly.
    // Looking at every second pixel both ways is enough for a stroke 12 wide.
    bool blue = false;
    for (int y = 0; y < saved.height() && !blue; y += 2)
        for (int x = 0; x < saved.width() && !blue; x += 2) {
            const QColor c = saved.pixelColor(x, y);
            blue = c.blue() > 200 && c.red() < 60 && c.green() < 60;
        }
    EXPECT_TRUE(blue) << "the stroke over the page";
    // The folder is remembered, not the full path of the picture.
    EXPECT_EQ(context()->getRuntimeValue(QStringLiteral("CoursePicPath")), folder.path());

    emit NotificationCenter::instance()->signal_changeNoteBoardMode(true);
    NoteBoardPanel *note = board->noteBoardPanel();
    ASSERT_NE(note, nullptr);
    // The note board must be on screen and have its own drawing context before the save, which
    // then covers both boards.
    ASSERT_TRUE(qortest::waitUntil([&] { return note->isVisible() && note->virovovuContext(); }, 20000));
    const QString zip = folder.filePath(QStringLiteral("lesson.final.zip"));
    answerer->custom = fileDialogAnswer(zip, &filter);
    board->saveBlackboard(true);
    EXPECT_EQ(filter, "zip (*.zip)");
    // The members take their prefix from the zip's name up to its first dot: "lesson.final.zip"
    // gives "lesson". Sorting keeps the check independent of the order in the archive.
    QStringList members = JlCompress::getFileList(zip);
    members.sort();
    EXPECT_EQ(members, QStringList({"lesson_noteboard.jpg", "lesson_virovovu.jpg"}));
    // The pictures were made apart from the target's folder and are gone.
    EXPECT_FALSE(QFileInfo::exists(folder.filePath(QStringLiteral("lesson_noteboard.jpg"))));
    EXPECT_FALSE(QFileInfo::exists(folder.filePath(QStringLiteral("lesson_virovovu.jpg"))));
}

// The toolbar serves one drawing context at a time, and the test follows which one it holds as the
// note area opens and closes.
TEST_F(ToolDialogsTest, TheNoteBoardBesideTheCourseTakesTheToolsAndClosedGivesThemBack)
{
    if (runInOwnProcess())
        return;
    joinAsTeacher(true);
    TeacherClassBoard *board = teacher();
    ASSERT_TRUE(qortest::waitUntil([&] { return board->virovovuRoom()->isEntered(); }, 20000));
    auto *course = qobject_cast<WhiteBoardPanel *>(board->getWhiteBoardPanel());
    VirovovuFrame *tools = board->virovovuToolBar();
    ASSERT_NE(tools, nullptr);
    // The course page needs an id and the toolbar a context before the switch, or there would be
    // nothing to give back at the end.
    ASSERT_TRUE(qortest::waitUntil([&] { return !course->currentDocId().isEmpty() && tools->currentContext(); }, 20000));
    NoteBoardPanel *note = board->noteBoardPanel();
    ASSERT_NE(note, nullptr);
    note->setCurrentDoc(QStringLiteral("note-1"), 0);
    ASSERT_TRUE(qortest::waitUntil([&] { return note->virovovuContext() != nullptr; }, 20000));

    // The tools must start elsewhere, or the equality after the switch would hold without any
    // change.
    ASSERT_NE(tools->currentContext(), note->virovovuContext());
    board->showCourseAreaAndNoteArea();
    EXPECT_FALSE(note->isHidden());
    EXPECT_EQ(tools->currentContext(), note->virovovuContext());
    board->showCourseArea();
    EXPECT_TRUE(note->isHidden());
    // The expected context is looked up through the course's current document, so the tools must
    // return to the page now in front.
    EXPECT_EQ(tools->currentContext(), board->virovovuRoom()->contextByDocId(course->currentDocId()));
}
