/*
 * Follows a text from the click that opens the editor to its undo steps. The editor's signals for
 * started, changed and completed drive the page, which updates the current stroke, sends a record
 * for each step and pushes one TextChangedCommand if the text differs at the end. Some tests emit
 * these signals by hand, others click and use the widget's real editor. `sent` collects what goes
 * out to the room in order, so its size and last entry show what a step sent. The last group tests
 * TextChangedCommand directly, without an editor.
 */
#include "AreaTestSupport.h"
#include "PageTestSupport.h"

#include "model/TextChangedCommand.h"
#include "user/MouseAction.h"

#include <QFontDatabase>

namespace {

const QString Family = QStringLiteral("DejaVu Sans");

// A finished text of the local user, taken in by the page; its record is the stroke's.
StrokePtr receivedOwnText(PageFixture &f, int strokeId, const QString &text)
{
    // The page takes this as a stroke of its own user, and first() below is right only while the
    // page was empty before.
    BrushDataPtr r = f.record(PageFixture::LocalUser, strokeId, PenText, {Point(10, 10)});
    r->setText(TextDrawable(text, Family, 15));
    f.page->receiveStroke(r);
    return f.page->strokes().first();
}

} // namespace

// The text tool on a page of its own: where the editor opens.
class PageTextToolTest : public ::testing::Test, public PageFixture
{
};

TEST_F(PageTextToolTest, EditorOpensAboveTheClickByTheFontSize)
{
    // The raise is no fixed multiple of the font size (15 gives 12, 20 gives 23, 30 gives 30), so
    // each size is listed. With size 15 a click at y = 300 opens the editor at 288.
    const struct
    {
        int fontSize;
        int raise;
    } cases[] = {{15, 12}, {30, 30}, {20, 23}};
    Pen pen = roomData.getPen();
    pen.type = PenText;
    roomData.setPen(pen);
    for (const auto &c : cases) {
        SCOPED_TRACE(c.fontSize);
        roomData.setFont(Font(c.fontSize, Family));
        // The list keeps growing across clicks, and the size check expects the start of this round
        // alone.
        view.textEditStarts.clear();
        MouseAction press;
        press.action = MousePress;
        press.point = Point(200, 300);
        page->onMouseEvent(press);
        ASSERT_EQ(view.textEditStarts.size(), 1);
        EXPECT_EQ(view.textEditStarts.first(), Point(200, 300 - c.raise));
    }
}

// The text editor's signals on the area's widget, as the editor gives them.
class PageTextTest : public ::testing::Test, public AreaFixture
{
protected:
    PageTextTest()
    {
        // Registers the font from its file, so that text boxes are measured with this family and
        // not with a substitute.
        QFontDatabase::addApplicationFont(QStringLiteral("/usr/share/fonts/truetype/dejavu/DejaVuSans.ttf"));
        roomData()->setFont(Font(15, Family));
        setPen(PenText);
    }

    // Emits what the editor would, without opening one. Calls have to come in the editor's order:
    // opened, typed as often as needed, closed.
    void opened(const QString &text = QString()) { emit widget()->signal_textEditStarted(text, QRect()); }
    void typed(const QString &text) { emit widget()->signal_textEditChanged(text, QRect(0, 0, 80, 24), true); }
    void closed(const QString &text) { emit widget()->signal_textEditCompeleted(text, QRect(0, 0, 80, 24)); }
    // The stroke the page worked on last. It stays the same after closed(), so tests can look at
    // the finished text, and it is a shape if a shape was drawn last.
    StrokePtr text() const { return page()->currentStroke(); }
};

TEST_F(PageTextTest, NewTextIsSentAsTypedAndPushedOnce)
{
    // Read before the editor opens, because the new text takes this number as its stroke id.
    const int counter = page()->strokeCounter();
    opened();
    ASSERT_TRUE(text());
    ASSERT_EQ(sent.size(), 1);
    EXPECT_EQ(sent.last().brush->action(), ActionStart);
    EXPECT_TRUE(sent.last().brush->text().text.isEmpty());
    EXPECT_TRUE(page()->selection().contains(text()));

    typed(QStringLiteral("he"));
    typed(QStringLiteral("hello"));
    ASSERT_EQ(sent.size(), 3);
    EXPECT_EQ(sent.last().brush->action(), ActionContinue);
    EXPECT_EQ(sent.last().brush->text().text, QStringLiteral("hello"));
    EXPECT_EQ(sent.last().brush->strokeId(), counter); // the stroke keeps its id
    // One number for the start and one for each of the two changes. The stroke's id does not
    // follow, so ids on a page may have gaps.
    EXPECT_EQ(page()->strokeCounter(), counter + 3);   // every change uses up a number

    closed(QStringLiteral("hello"));
    EXPECT_EQ(undoStack()->count(), 1);
    ASSERT_EQ(sent.size(), 4);
    EXPECT_EQ(sent.last().brush->action(), ActionTextFinished);
    EXPECT_TRUE(inkIn(text()->boundingRect()));

    // Undo puts back the empty text of the start record; redo the finished one.
    const BrushDataPtr after = text()->data();
    pages()->undo();
    // Start, two changes and the finish made four; the undo is sent to the room as a fifth.
    ASSERT_EQ(sent.size(), 5);
    EXPECT_TRUE(sent.last().brush->text().text.isEmpty());
    EXPECT_EQ(sent.last().brush->action(), ActionStart);
    EXPECT_NE(text()->data(), after);
    pages()->redo();
    // Redo puts back the very record object that was there before the undo, not a rebuilt one.
    EXPECT_EQ(text()->data(), after);
    EXPECT_EQ(sent.last().brush->action(), ActionTextFinished);
    EXPECT_EQ(sent.last().brush->strokeId(), counter);
}

TEST_F(PageTextTest, TextToolOpensTheWidgetsEditorAndASwitchOfPageClosesIt)
{
    // A real click, so the widget has an editor of its own that can be open or closed; opened()
    // would only emit the signal.
    click(QPoint(300, 300));
    ASSERT_TRUE(widget()->isTextEditing());
    ASSERT_EQ(sent.size(), 1);
    EXPECT_EQ(sent.last().brush->action(), ActionStart);
    typed(QStringLiteral("kept"));
    area.showPage(2); // the editor's text reaches page 1 before it is hidden
    EXPECT_FALSE(widget()->isTextEditing());
    // Page 2 is in front now, so page 1 has to be looked up by its number.
    const QSharedPointer<PageRender> first = pages()->findPage(1);
    EXPECT_EQ(first->undoStack()->count(), 1);
    EXPECT_EQ(sent.last().brush->action(), ActionTextFinished);
}

TEST_F(PageTextTest, NewTextLeftEmptyIsRemovedEverywhere)
{
    opened();
    // Fetched before closing and held here, since the page lets go of the stroke.
    const StrokePtr stroke = text();
    closed(QString());
    EXPECT_FALSE(page()->strokes().contains(stroke));
    EXPECT_EQ(undoStack()->count(), 0);
    // The start record had already gone out, so the others must be told to remove the stroke. An
    // empty new text leaves no undo step, as there is nothing to return to.
    ASSERT_EQ(sent.size(), 2);
    EXPECT_EQ(sent.last().brush->action(), ActionRemove);
    EXPECT_EQ(sent.last().brush->strokeId(), sent.first().brush->strokeId());
}

TEST_F(PageTextTest, ReopenedTextIsHiddenWhileEditedAndUnchangedAddsNoStep)
{
    opened();
    typed(QStringLiteral("hello"));
    closed(QStringLiteral("hello"));
    const StrokePtr stroke = text();
    const QRect where = stroke->boundingRect();

    // Reopened: the editor shows the text, the page does not.
    opened(QStringLiteral("hello"));
    // The stroke stays in the list and is hidden by the deleted flag alone, which closing takes
    // off again.
    EXPECT_TRUE(stroke->data()->testFlag(FlagDeleted));
    EXPECT_FALSE(page()->selection().isEmpty());
    EXPECT_FALSE(inkIn(where));
    closed(QStringLiteral("hello"));
    EXPECT_FALSE(stroke->data()->testFlag(FlagDeleted));
    EXPECT_TRUE(inkIn(where));
    // Still the step from the first edit: closing with the same text pushes nothing.
    EXPECT_EQ(undoStack()->count(), 1);

    // A changed text is one more step, undone to the text before.
    opened(QStringLiteral("hello"));
    typed(QStringLiteral("hello world"));
    closed(QStringLiteral("hello world"));
    EXPECT_EQ(undoStack()->count(), 2);
    pages()->undo();
    EXPECT_EQ(stroke->data()->text().text, QStringLiteral("hello"));
    // The edit had hidden the stroke with FlagDeleted; undoing it must bring back the old text and
    // also leave it visible.
    EXPECT_TRUE(stroke->data()->isLive());
}

TEST_F(PageTextTest, TextIsSelectedMovedDeletedUndoneAndRedone)
{
    opened();
    typed(QStringLiteral("hello"));
    closed(QStringLiteral("hello"));
    const StrokePtr stroke = text();
    const QRect placed = stroke->boundingRect();
    setPen(PenSelect);
    // The drag below moves the selection, so the text has to be selected first.
    click(placed.center());
    ASSERT_TRUE(page()->selection().contains(stroke));
    drag(placed.center(), placed.center() + QPoint(50, 60));
    EXPECT_EQ(stroke->boundingRect(), placed.translated(50, 60));
    pages()->undo();
    EXPECT_EQ(stroke->boundingRect(), placed);
    pages()->redo();
    EXPECT_EQ(stroke->boundingRect(), placed.translated(50, 60));
    area.setCmdType(Virovovu::CmdDeleteSelection);
    EXPECT_FALSE(stroke->data()->isLive());
    pages()->undo();
    EXPECT_TRUE(stroke->data()->isLive());
    // Undoing the delete shows the text at its moved place, since the move is an earlier step and
    // stays done.
    EXPECT_TRUE(inkIn(placed.translated(50, 60)));
}

TEST_F(PageTextTest, DoubleClickOpensOnlyASelectedOwnText)
{
    opened();
    typed(QStringLiteral("hello"));
    closed(QStringLiteral("hello"));
    const StrokePtr stroke = text();
    setPen(PenSelect);
    // Makes sure the first double click meets a text that is not selected; the second comes after
    // a click has selected it.
    page()->clearSelection();
    int entered = 0;
    QObject::connect(roomData(), &RoomData::enterTextEdit, [&] { ++entered; });
    MouseAction doubleClick;
    doubleClick.action = MouseDoubleClick;
    doubleClick.point = Point(stroke->boundingRect().center().x(), stroke->boundingRect().center().y());
    page()->onMouseEvent(doubleClick);
    EXPECT_EQ(entered, 0);
    click(stroke->boundingRect().center());
    ASSERT_TRUE(page()->selection().contains(stroke));
    page()->onMouseEvent(doubleClick);
    EXPECT_EQ(entered, 1);
    EXPECT_EQ(roomData()->getPen().type, PenText);
}

TEST_F(PageTextTest, EditorSignalsLeaveAShapeDrawnLastAlone)
{
    setPen(PenRect);
    click(QPoint(300, 300));
    const StrokePtr shape = page()->currentStroke();
    ASSERT_TRUE(shape);
    // A copy of the record's contents, not of the pointer: a change made in place would otherwise
    // compare equal to itself.
    const BrushData before = *shape->data();
    sent.clear();
    opened(QStringLiteral("not mine"));
    typed(QStringLiteral("still not mine"));
    closed(QStringLiteral("still not mine"));
    EXPECT_EQ(*shape->data(), before);
    EXPECT_TRUE(page()->strokes().contains(shape));
    EXPECT_TRUE(sent.isEmpty());
}

TEST_F(PageTextTest, HiddenPageNoLongerHearsTheEditor)
{
    // Leaving and coming back, then showing the same page again, are the moves that could connect
    // the editor twice. One opening would then send two start records instead of one.
    area.showPage(2);
    area.showPage(1);
    area.showPage(1); // shown twice: still one connection
    opened();
    EXPECT_EQ(sent.size(), 1);
    area.showPage(2);
    sent.clear();
    // Kept by pointer because page 1 is hidden and the editor's next signal must not reach it.
    const QSharedPointer<PageRender> first = pages()->findPage(1);
    const int before = first->strokes().size();
    emit widget()->signal_textEditStarted(QString(), QRect());
    EXPECT_EQ(first->strokes().size(), before);
}

// A clear from the room while the user types closes the editor and drops the edit's undo step:
// a completion coming after it records and sends nothing.
TEST_F(PageTextTest, ARemoteClearAbandonsTheTextBeingTyped)
{
    click(QPoint(300, 300));
    ASSERT_TRUE(widget()->isTextEditing());
    typed(QStringLiteral("typed"));
    const StrokePtr stroke = text();
    ASSERT_TRUE(stroke);
    CmdData clear;
    clear.setType(CmdClear);
    clear.setUserId(9);
    // The clear lists the text, so it counts as live and is flagged rather than dropped, which is
    // why the page still holds it once below.
    clear.setStrokeIds({stroke->data()->strokeId()});
    clear.setFlag(CmdFlagClear);
    sent.clear();
    page()->receiveCommand(&clear);
    EXPECT_FALSE(widget()->isTextEditing());
    // The text counts as finished although the user never closed the editor.
    EXPECT_EQ(stroke->data()->action(), ActionTextFinished);
    EXPECT_EQ(page()->strokes().count(stroke), 1);

    // This late completion is the point of the test: the pending undo step went with the clear, so
    // neither a step nor a message may follow.
    closed(QStringLiteral("typed"));
    EXPECT_EQ(undoStack()->count(), 0);
    EXPECT_TRUE(sent.isEmpty());
}

TEST(TextChangedCommandTest, ChangeMeansOnlyTheText)
{
    const struct
    {
        const char *before;
        const char *after;
        bool changed;
    } cases[] = {{"", "", false}, {"", "a", true}, {"a", "", true}, {"a", "a", false}, {"a", "b", true}};
    for (const auto &c : cases) {
        SCOPED_TRACE(c.before);
        // A new page for each case, because receivedOwnText returns the first stroke of the page.
        PageFixture f;
        const StrokePtr stroke = receivedOwnText(f, 1, QString::fromLatin1(c.before));
        const BrushDataPtr r = stroke->data();
        // The state before the edit is taken here, so the command has to be made before the stroke
        // gets its new record.
        TextChangedCommand command(f.page.get(), stroke);
        BrushDataPtr next(new BrushData(*r));
        Pen pen = next->pen();
        pen.color = 0xFF00FF00; // colour and font alone are no change
        next->setPen(pen);
        next->setText(TextDrawable(QString::fromLatin1(c.after), QStringLiteral("Other"), 30));
        stroke->compoundStoke(next, false);
        // Takes the stroke's present record as the result, so it must follow compoundStoke. For ""
        // and "" colour, family and size all differ by now, and the edit still counts as
        // unchanged.
        command.setAfter();
        EXPECT_EQ(command.isChanged(), c.changed);
    }
}

TEST(TextChangedCommandTest, UndoAndRedoSwapTheRecordsBeforeAndAfterUnderTheStrokesId)
{
    PageFixture f;
    const StrokePtr stroke = receivedOwnText(f, 7, QStringLiteral("old"));
    const BrushDataPtr r = stroke->data();
    TextChangedCommand command(f.page.get(), stroke);
    command.hideForEdit();
    EXPECT_TRUE(stroke->data()->testFlag(FlagDeleted));
    EXPECT_FALSE(f.page->selection().contains(stroke));

    BrushDataPtr next(new BrushData(*r));
    // A different id on purpose, as each change uses up a number. After redo the stroke holds this
    // same record, now with id 7: the command writes the stroke's own id into it, so other users
    // still find the stroke.
    next->setStrokeId(12);
    next->setText(TextDrawable(QStringLiteral("new"), Family, 15));
    stroke->compoundStoke(next, false);
    command.setAfter();
    // The second round starts from what redo left behind and shows that neither step spoils the
    // records for the next one.
    for (int round = 1; round <= 2; ++round) {
        SCOPED_TRACE(round);
        command.undo();
        EXPECT_EQ(stroke->data(), command.before());
        EXPECT_EQ(stroke->data()->text().text, QStringLiteral("old"));
        EXPECT_EQ(stroke->data()->strokeId(), 7);
        EXPECT_TRUE(stroke->data()->testFlag(FlagDrawn));
        EXPECT_FALSE(stroke->data()->testFlag(FlagDeleted));
        command.redo();
        EXPECT_EQ(stroke->data(), next);
        EXPECT_EQ(stroke->data()->strokeId(), 7);
        EXPECT_EQ(stroke->data()->action(), ActionTextFinished);
        EXPECT_FALSE(stroke->data()->testFlag(FlagDeleted));
    }
}

TEST(TextChangedCommandTest, WithoutAPageNoStepTouchesTheStroke)
{
    PageFixture f;
    const StrokePtr stroke = receivedOwnText(f, 7, QStringLiteral("kept"));
    const BrushDataPtr record = stroke->data();
    const int flags = record->flags();
    TextChangedCommand command(nullptr, stroke);
    command.hideForEdit();
    command.setAfter();
    command.applyAfter();
    command.undo();
    command.redo();
    EXPECT_EQ(stroke->data(), record);
    EXPECT_EQ(record->flags(), flags);
    // A redo on a page would have set ActionTextFinished, so ActionEnd shows that the record was
    // left alone.
    EXPECT_EQ(record->action(), ActionEnd);
}

// A new text typed and then deleted again before the editor closes leaves the page, and its frame
// leaves the paper with it.
TEST_F(PageTextTest, TextTypedAndDeletedAgainLeavesNoFrameBehind)
{
    click(QPoint(300, 300));
    typed(QStringLiteral("abc"));
    ASSERT_TRUE(text());
    // Read while the text is selected; once it is deleted, the selection has no entry to ask for
    // the frame.
    const QRect framed = page()->selection().value(text())->outerRect();
    // Takes a new image of the top layer on each call, so it can be asked before and after.
    // QRect's bottom() and right() are the last pixels inside, hence <=, and an alpha of 1 still
    // counts as empty.
    const auto topInk = [&] {
        const QImage top = widget()->topLayer().toImage();
        for (int y = framed.top(); y <= framed.bottom(); ++y)
            for (int x = framed.left(); x <= framed.right(); ++x)
                if (qAlpha(top.pixel(x, y)) > 1)
                    return true;
        return false;
    };
    // Proves that the frame was painted; without this the final check would also pass if the
    // search looked in the wrong place.
    ASSERT_TRUE(topInk());
    typed(QString());
    // Closes the real editor, which leads to the completion with an empty text and so to the
    // removal.
    widget()->finishTextEdit();
    EXPECT_TRUE(page()->strokes().isEmpty());
    EXPECT_TRUE(page()->selection().isEmpty());
    EXPECT_FALSE(topInk());
    EXPECT_EQ(sent.last().brush->action(), ActionRemove);
}
