// The note boards of a teacher and a student over the whiteboard test server, set up the way the
// class boards do: the teacher's strokes and scroll position reach the student's board.
#include "view/virovovuviews/tests/WhiteboardClassFixture.h"

#include "adapter/imsession/NotificationCenter.h"
#include "model/ClassEntry.h"
#include "modules/note_board/StudentNoteBoardPanel.h"
#include "modules/note_board/TeacherNoteBoardPanel.h"

#include <QPushButton>
#include <QScrollBar>
#include <gtest/gtest.h>

using namespace whiteboardtest;

namespace {

// Gives "note_u1_t1_01". Both panels are handed this id, so they meet in the same document.
const QString NoteDoc = TeacherNoteBoardPanel::noteDocId(QStringLiteral("u1"), QStringLiteral("t1"));

// Holds one panel for each role on top of the fixture's teacher and student members.
// openTeacherNote has to run before openStudentNote, which reads the teacher panel's size and
// board height.
class NoteBoardTest : public WhiteboardClassFixture
{
protected:
    std::unique_ptr<TeacherNoteBoardPanel> teacherNote;
    std::unique_ptr<StudentNoteBoardPanel> studentNote;

    void SetUp() override
    {
        WhiteboardClassFixture::SetUp();
        // In class, in the client's numbering.
        context()->getCurrentClass()->setStatus(2);
    }
    void TearDown() override
    {
        // The panels hold shared pointers to the rooms, so they let go of them before the base
        // fixture is taken down.
        studentNote.reset();
        teacherNote.reset();
        WhiteboardClassFixture::TearDown();
    }

    // What the teacher's board does before showing the note area.
    void openTeacherNote()
    {
        teacherNote = std::make_unique<TeacherNoteBoardPanel>(nullptr);
        teacherNote->setVirovovuRoom(teacher.room);
        teacherNote->initUI();
        // 645 leaves 600 for drawing once the header of 45 is off. A board size of 0 makes the
        // panel take 20 times its own height: 645 * 20 = 12900.
        teacherNote->setPanelSize(645, 300, 0, 0);
        teacherNote->setContainerRect(0, 0, 1000, 700);
        teacherNote->setCurrentDoc(NoteDoc, 1);
        teacherNote->show();
        teacherNote->activateVirovovuFrame();
    }

    // What the student's board does on "syncNoteMode" with the teacher's sizes.
    void openStudentNote(int height)
    {
        studentNote = std::make_unique<StudentNoteBoardPanel>(nullptr);
        studentNote->initUI();
        studentNote->setVirovovuRoom(student.room);
        // The area is attached at the width the drawing board has now; followTeacherSize resizes
        // the board only afterwards.
        studentNote->setCurrentDoc(NoteDoc, 1);
        // A failure here returns from this helper only: the calling test goes on, with a panel
        // that was neither moved nor shown.
        ASSERT_TRUE(studentNote->followTeacherSize(height, teacherNote->width(), teacherNote->height(),
                                                   teacherNote->drawBoardHeight()));
        studentNote->move(700, 0);
        studentNote->show();
    }

    // Looks up the widget inside the document's host frame that the tests drag on and grab pixels
    // from. It is null while the document has no context or frame, so the polling callers look it
    // up again on each try.
    static QWidget *drawingWidget(const Member &m)
    {
        VirovovuContext *c = m.context(NoteDoc);
        return c && c->hostFrame() ? c->hostFrame()->findChild<QWidget *>() : nullptr;
    }
};

} // namespace

TEST_F(NoteBoardTest, TheTeachersStrokesOnTheNoteBoardReachTheStudentsNoteBoard)
{
    join(teacher, 1, "1001");
    join(student, 2, "2002");
    openTeacherNote();
    // Equal heights give a scale of 1, so a point on the teacher's area is the same point on the
    // student's.
    openStudentNote(645);
    // The note area is the board's own: the course document's area stays where it was.
    ASSERT_NE(teacher.context(NoteDoc), nullptr);
    EXPECT_EQ(teacher.context(NoteDoc)->hostFrame()->parentWidget(), teacherNote->drawBoardFrame());
    EXPECT_EQ(teacher.context("doc-1")->hostFrame()->parentWidget(), teacher.panel.get());
    EXPECT_EQ(student.context(NoteDoc)->hostFrame()->parentWidget(), studentNote->drawBoardFrame());

    teacher.room->setPenType(Virovovu::PenTypePen);
    teacher.room->setPenColor(QColor(0xFF00AFE9));
    QWidget *area = drawingWidget(teacher);
    ASSERT_NE(area, nullptr);
    drag(area, QPoint(40, 40), QPoint(240, 140));
    // The middle of the drag: (40 + 240) / 2 = 140 and (40 + 140) / 2 = 90. It lies on the line
    // whatever the pen's width.
    const QPoint onStroke(140, 90);
    auto studentPixel = [&](const QPoint &p) {
        QWidget *w = drawingWidget(student);
        return w ? w->grab().toImage().pixel(p) : 0u;
    };
    // The stroke reaches the student through the server, so its pixel is polled rather than read
    // once.
    ASSERT_TRUE(qortest::waitUntil([&] { return near(studentPixel(onStroke), 0xFF00AFE9); }, 10000));
    // A point far below the stroke: without this check an area filled entirely with the pen's
    // colour would pass.
    EXPECT_FALSE(near(studentPixel(QPoint(140, 400)), 0xFF00AFE9));
    // The course document on the student shows none of it.
    EXPECT_FALSE(near(pixel(student, "doc-1", onStroke), 0xFF00AFE9));
}

TEST_F(NoteBoardTest, TheTeachersScrollIsSentAndTheStudentFollowsItScaled)
{
    join(teacher, 1, "1001");
    join(student, 2, "2002");
    openTeacherNote();
    // A student window half as tall (header left out): everything at half the size.
    openStudentNote(45 + (645 - 45) / 2);
    // (345 - 45) / (645 - 45) = 0.5. The same factor takes the teacher's width of 300 to 150 and
    // the board height of 12900 to 6450.
    EXPECT_FLOAT_EQ(studentNote->getScrollScale(), 0.5f);
    EXPECT_EQ(studentNote->width(), 150);
    EXPECT_EQ(studentNote->drawBoardHeight(), 645 * 20 / 2);
    EXPECT_FALSE(studentNote->scrollBar()->isEnabled());

    // Created after both panels are open, so that only the scroll below is counted.
    QSignalSpy sync(teacherNote.get(), &NoteBoardPanel::signal_syncNoteBordPos);
    teacherNote->scrollBar()->setValue(1000);
    ASSERT_EQ(sync.count(), 1);
    EXPECT_EQ(sync[0][0].toString(), QString());
    EXPECT_EQ(teacherNote->verticalScrollPosition(), 1000);
    EXPECT_EQ(teacherNote->horizontalScrollPosition(), 0);

    // The student's board passes on the teacher's "scroll_y_offset".
    studentNote->setScrollPosition(0, teacherNote->verticalScrollPosition());
    // 1000 * 0.5 = 500. Disabling the bar stops the user's input only; a position set from code
    // still moves it.
    EXPECT_EQ(studentNote->verticalScrollPosition(), 500);
}

TEST_F(NoteBoardTest, ADocumentAskedForBeforeTheRoomEntersWaitsForASuccessfulEnter)
{
    // The room is initialized but not entered, which is the state in which a document has to wait.
    ASSERT_TRUE(teacher.room->initialize());
    teacherNote = std::make_unique<TeacherNoteBoardPanel>(nullptr);
    teacherNote->initUI();
    teacherNote->setVirovovuRoom(teacher.room);
    teacherNote->setPanelSize(600, 300, 0, 0);
    teacherNote->setCurrentDoc(NoteDoc, 1);
    EXPECT_EQ(teacherNote->getPendingDocId(), NoteDoc);
    EXPECT_EQ(teacherNote->getCurrentDocId(), QString());

    // A failed enter leaves it pending.
    emit teacher.room->EnterRoomResult(3);
    EXPECT_EQ(teacherNote->getPendingDocId(), NoteDoc);
    EXPECT_EQ(teacher.context(NoteDoc), nullptr);

    // Created after the failed result above, so its first entry is the real enter and the code
    // checked below belongs to that.
    QSignalSpy entered(teacher.room.data(), &VirovovuRoom::EnterRoomResult);
    teacher.room->EnterRoom(1, "c1", "1001", 2);
    ASSERT_TRUE(qortest::waitUntil([&] { return entered.count() == 1; }, 10000));
    ASSERT_EQ(entered[0][0].toInt(), 0);
    // Code 0 turns the waiting id and page into the current ones and empties the pending id,
    // without a second setCurrentDoc.
    EXPECT_EQ(teacherNote->getCurrentDocId(), NoteDoc);
    EXPECT_EQ(teacherNote->getCurrentPageIndex(), 1);
    EXPECT_EQ(teacherNote->getPendingDocId(), QString());
    ASSERT_NE(teacher.context(NoteDoc), nullptr);
    EXPECT_EQ(teacher.context(NoteDoc)->hostFrame()->parentWidget(), teacherNote->drawBoardFrame());
}

TEST_F(NoteBoardTest, SwitchingDocumentsHidesTheOldAreaAndTheTeacherSkipsTheSameDocument)
{
    join(teacher, 1, "1001");
    openTeacherNote();
    VirovovuContext *note = teacher.context(NoteDoc);
    ASSERT_NE(note, nullptr);
    EXPECT_TRUE(note->hostFrame()->isVisible());

    // The same document again leaves the area alone (it stays hidden once hidden by hand).
    note->hostFrame()->hide();
    teacherNote->setCurrentDoc(NoteDoc, 2);
    EXPECT_FALSE(note->hostFrame()->isVisible());
    EXPECT_EQ(teacherNote->getCurrentPageIndex(), 1);
    note->hostFrame()->show();

    // An empty id changes nothing.
    teacherNote->setCurrentDoc(QString(), 1);
    // The empty id differs from the current one and so passes the teacher's own comparison;
    // applyDocument is what turns it away, before the current id changes.
    EXPECT_EQ(teacherNote->getCurrentDocId(), NoteDoc);

    // Page -1 attaches the area and shows no page.
    teacherNote->setCurrentDoc("note_other", -1);
    // Switching hides the old document's area but keeps its context, so the pointer taken earlier
    // can still be asked.
    EXPECT_FALSE(note->hostFrame()->isVisible());
    ASSERT_NE(teacher.context("note_other"), nullptr);
    EXPECT_TRUE(teacher.context("note_other")->hostFrame()->isVisible());
    EXPECT_EQ(teacherNote->getCurrentPageIndex(), -1);
}

TEST_F(NoteBoardTest, PanelSizesGiveTheDrawingBoardItsHeight)
{
    teacherNote = std::make_unique<TeacherNoteBoardPanel>(nullptr);
    teacherNote->initUI();
    struct Case
    {
        int boardWidth, boardHeight;
        QSize board;
    };
    // Without a board height the board is 20 times as high as the panel, 600 * 20 = 12000, even
    // when a width is given. A given height of 900 is taken as it stands.
    for (const Case &c : {Case{0, 0, {300, 12000}}, Case{300, 900, {300, 900}}, Case{300, 0, {300, 12000}}}) {
        teacherNote->setPanelSize(600, 300, c.boardWidth, c.boardHeight);
        EXPECT_EQ(teacherNote->size(), QSize(300, 600));
        EXPECT_EQ(teacherNote->drawBoardFrame()->size(), c.board) << c.boardWidth << "x" << c.boardHeight;
        EXPECT_EQ(teacherNote->canvasWidth(), 294);
    }
    teacherNote->setContainerRect(10, 20, 500, 400);
    teacherNote->move(110, 70);
    // The container's origin seen from the panel, with the sign turned round: 110 - 10 = 100 and
    // 70 - 20 = 50. The size is the container's, not the panel's.
    EXPECT_EQ(teacherNote->relativeRect(), QRect(100, 50, 500, 400));
    EXPECT_EQ(teacherNote->panelGeometry(), QRect(110, 70, 300, 600));
}

TEST_F(NoteBoardTest, ATeacherHeightWithoutDrawingAreaIsRefused)
{
    studentNote = std::make_unique<StudentNoteBoardPanel>(nullptr);
    studentNote->initUI();
    // 45 is the edge case: 45 - 45 = 0 would be the divisor of the scale. Smaller heights would
    // make the scale negative.
    for (int ph : {45, 30, 0, -5})
        EXPECT_FALSE(studentNote->followTeacherSize(600, 300, ph, 12000)) << ph;
    // The refusal comes before the scale is stored and the panel sized, so both keep their
    // starting values.
    EXPECT_FLOAT_EQ(studentNote->getScrollScale(), 1.0f);
    EXPECT_EQ(studentNote->drawBoardHeight(), 0);
    EXPECT_TRUE(studentNote->followTeacherSize(600, 300, 600, 12000));
    EXPECT_EQ(studentNote->drawBoardHeight(), 12000);
}

TEST_F(NoteBoardTest, TheCloseButtonAsksToLeaveNoteModeOnlyWhileShown)
{
    teacherNote = std::make_unique<TeacherNoteBoardPanel>(nullptr);
    teacherNote->initUI();
    QSignalSpy mode(NotificationCenter::instance(), &NotificationCenter::signal_changeNoteBoardMode);
    auto *close = teacherNote->findChild<QPushButton *>("closeButton");
    ASSERT_NE(close, nullptr);
    // Qt's click() also works on a button that is not visible, so the silence checked here comes
    // from the panel and not from Qt.
    close->click();
    EXPECT_EQ(mode.count(), 0);
    teacherNote->show();
    close->click();
    ASSERT_EQ(mode.count(), 1);
    EXPECT_FALSE(mode[0][0].toBool());

    studentNote = std::make_unique<StudentNoteBoardPanel>(nullptr);
    studentNote->initUI();
    // isHidden tells an explicit hide apart from a parent that was not shown yet; isVisible would
    // be false in both cases and prove nothing here.
    EXPECT_TRUE(studentNote->findChild<QPushButton *>("closeButton")->isHidden());
}

TEST_F(NoteBoardTest, WithTheClassEndedThePanelsBuildNothingAndEveryCallDoesNothing)
{
    // The status has to change before initUI runs, because that is where the widgets are built or
    // left out.
    context()->getCurrentClass()->setStatus(3);
    join(teacher, 1, "1001");
    teacherNote = std::make_unique<TeacherNoteBoardPanel>(nullptr);
    studentNote = std::make_unique<StudentNoteBoardPanel>(nullptr);
    // Calling through the base type still runs each role's overrides, so their handling of missing
    // widgets is covered too.
    for (NoteBoardPanel *panel : std::initializer_list<NoteBoardPanel *>{teacherNote.get(), studentNote.get()}) {
        panel->initUI();
        EXPECT_EQ(panel->findChild<QWidget *>(), nullptr);
        panel->setVirovovuRoom(teacher.room);
        panel->setPanelSize(600, 300, 0, 0);
        panel->setCurrentDoc(NoteDoc, 1);
        panel->setScrollPosition(0, 100);
        panel->hideCloseButton();
        panel->showCloseButton();
        panel->saveCurrentPage();
        panel->activateVirovovuFrame();
        EXPECT_EQ(panel->drawBoardHeight(), 0);
        EXPECT_EQ(panel->verticalScrollPosition(), 0);
    }
    // These sizes are valid and would give a scale of 1; the refusal comes from the missing
    // drawing board. The call stands outside the loop because only the student's panel has it.
    EXPECT_FALSE(studentNote->followTeacherSize(600, 300, 600, 12000));
    // The room was joined, so a document could have been opened in it; none was.
    EXPECT_EQ(teacher.context(NoteDoc), nullptr);
}

TEST_F(NoteBoardTest, TheTeachersNotePageIsKeptLocallyAndReadBackWhenShownAgain)
{
    startLocalStore();
    // What the teacher's class board tells the store at the class's start.
    serializationCenter::instance()->setCurrentUserIsTeacher(true);
    serializationCenter::instance()->setClassIdentity(QStringLiteral("0"), QStringLiteral("c1"));
    join(teacher, 1, "1001");
    openTeacherNote();
    teacher.room->setPenType(Virovovu::PenTypePen);
    teacher.room->setPenColor(QColor(0xFF00AFE9));
    drag(drawingWidget(teacher), QPoint(40, 40), QPoint(240, 140));
    const QPoint onStroke(140, 90);
    // The stroke has to be in the area before the page is saved, or a page without it would be
    // kept.
    ASSERT_TRUE(qortest::waitUntil([&] {
        QWidget *w = drawingWidget(teacher);
        return w && near(w->grab().toImage().pixel(onStroke), 0xFF00AFE9);
    }));
    teacherNote->saveCurrentPage();

    // A fresh area for the note document: the kept page comes back into it.
    teacherNote.reset();
    // Left open, the old context would still hold the stroke, and the check below would pass
    // without anything being read from the store.
    teacher.room->closeContextByDocId(NoteDoc);
    openTeacherNote();
    // The new panel starts with no current document, so setCurrentDoc runs through to
    // loadCurrentPage. The page comes back by signal, which is why the pixel is polled again.
    ASSERT_TRUE(qortest::waitUntil([&] {
        QWidget *w = drawingWidget(teacher);
        return w && near(w->grab().toImage().pixel(onStroke), 0xFF00AFE9);
    }, 10000));
    stopLocalStore();
}
