/*
 * Feeds a page the strokes and commands of other users and checks what it keeps, paints and logs.
 * Records go in through receiveStroke or applyRemoteStroke, commands through receiveCommand or
 * applyRemoteCommand, and stored pages through the unSerialization calls. The tests then read
 * page->strokes() for the model and the recording view for the painting. A stroke is found by user
 * id and stroke id together, so stroke 1 of user 7 and stroke 1 of user 8 are two strokes. The
 * view keeps collecting until reset(), so a test resets it just before the step it measures.
 */
#include "PageTestSupport.h"

#include "TestSupport.h"
#include "model/TextureStroke.h"

#include <QBuffer>
#include <QDataStream>
#include <QRegularExpression>
#include <QTemporaryDir>
#include <QUndoCommand>
#include <QUndoStack>

#include <gtest/gtest.h>

namespace {

// Lays out bytes as the page readers take them: a qint32 count, then the data of each record. The
// count has a fixed width of four bytes because BrokenStreamsGiveWhatCouldBeRead overwrites
// exactly those.
QByteArray pageStream(const QList<BrushDataPtr> &records)
{
    QByteArray bytes;
    QDataStream out(&bytes, QIODevice::WriteOnly);
    out << qint32(records.size());
    for (const BrushDataPtr &r : records)
        out << r.data();
    return bytes;
}

// Gives a command that names its strokes by id. CmdMove and CmdChange carry whole records instead,
// so their tests pass an empty id list and call setStrokes afterwards.
CmdData command(int type, int author, QList<int> ids, uchar flag)
{
    CmdData c;
    c.setType(type);
    c.setUserId(author);
    c.setStrokeIds(ids);
    c.setFlag(flag);
    return c;
}

} // namespace

class PageRemoteTest : public ::testing::Test, public PageFixture
{
protected:
    // The action is set after record() has built the stroke, so it replaces whatever action the
    // fixture gave it.
    BrushDataPtr step(int userId, int strokeId, int action, QList<Point> points, int penType = PenPen)
    {
        BrushDataPtr r = record(userId, strokeId, penType, points);
        r->setAction(action);
        return r;
    }
    // Compares ids and ignores flags: a stroke that is merely flagged deleted or cleared still
    // counts as held. False therefore means the page has taken it out of its list.
    bool holds(int userId, int strokeId) const
    {
        for (const StrokePtr &s : page->strokes()) {
            if (s->data()->userId() == userId && s->data()->strokeId() == strokeId)
                return true;
        }
        return false;
    }
};

TEST_F(PageRemoteTest, UnknownContinuationIsDroppedUnlessThePageIsEmpty)
{
    // Has to be the first stroke of the test, since the exception under test applies to an empty
    // page alone.
    page->receiveStroke(step(7, 1, ActionContinue, {Point(1, 1)}));
    EXPECT_TRUE(holds(7, 1)); // an empty page takes it

    qortest::LogCapture log;
    page->receiveStroke(step(7, 2, ActionContinue, {Point(1, 1)}));
    EXPECT_FALSE(holds(7, 2));
    EXPECT_TRUE(log.contains(QStringLiteral("**********dismatch message userid: 7, strokeid: 2, status: 2.")));
    // A removal of an unknown stroke must not create that stroke either.
    page->receiveStroke(step(7, 3, ActionRemove, {Point(1, 1)}));
    EXPECT_FALSE(holds(7, 3));

    // The action doubles as the stroke id, which gives three separate strokes. The page already
    // holds (7, 1), so they are taken because of their action and not because the page is empty.
    for (int action : {ActionStart, ActionEnd, ActionTextFinished})
        page->receiveStroke(step(8, action, action, {Point(1, 1)}));
    EXPECT_TRUE(holds(8, ActionStart) && holds(8, ActionEnd) && holds(8, ActionTextFinished));
    EXPECT_TRUE(page->strokes().last()->data()->remote());
}

TEST_F(PageRemoteTest, RemoteFreehandPaintsOnlyItsNewSegments)
{
    page->receiveStroke(step(7, 1, ActionStart, {Point(10, 10)}));
    view.reset();
    page->receiveStroke(step(7, 1, ActionContinue, {Point(20, 20)}));
    // One new point makes one line, joined to the point the page already holds; a repaint of the
    // stroke would show up in view.clips instead.
    ASSERT_EQ(view.lines.size(), 1);
    EXPECT_EQ(view.lines[0].userId, 7);
    EXPECT_TRUE(view.clips.isEmpty()); // no full repaint while drawing
    EXPECT_EQ(view.updates.size(), 1);

    view.reset();
    page->receiveStroke(step(7, 1, ActionEnd, {Point(30, 30)}));
    EXPECT_EQ(view.clips.size(), 1); // the whole stroke is repainted at its end
    // One point came with each of the three records: 1 + 1 + 1.
    EXPECT_EQ(page->strokes().first()->data()->points().size(), 3);

    // Nothing is painted into a hidden page; the stroke still grows.
    page->receiveStroke(step(7, 2, ActionStart, {Point(10, 10)}));
    // Hidden only after the start record, so that the continuation finds its stroke.
    page->setPageState(PageRender::StateHidden);
    view.reset();
    page->receiveStroke(step(7, 2, ActionContinue, {Point(40, 40)}));
    EXPECT_TRUE(view.lines.isEmpty());
    EXPECT_EQ(page->strokes().last()->data()->points().size(), 2);
}

// A pull can take a stroke while it is drawn: the author's next record then starts with points
// the pulled copy holds already, which the page takes once. Later records, and the records of a
// stroke that was not pulled, are taken as they come.
TEST_F(PageRemoteTest, ThePullOfAStrokeBeingDrawnDoesNotDoubleItsPoints)
{
    const Point a(10, 10, 0), b(20, 15, 9), c(30, 20, 10), d(40, 25, 11), e(50, 30, 10);
    // `pulled` is what the pull delivered, `next` the author's following record, `whole` the
    // expected points. The overlap is the tail of `pulled` that equals the head of `next`: with
    // {a, b, c} and {b, c, d} it is b, c, so only d is added. {a, b} and {c, d} share nothing and
    // are simply joined, while {c, d} after {a, b, c, d} adds no point.
    const struct {
        const char *name;
        QList<Point> pulled;
        int action;
        QList<Point> next;
        QList<Point> whole;
    } cases[] = {
        {"start record after a pull of the press", {a}, ActionStart, {a, b, c}, {a, b, c}},
        {"continue record after a pull that ran ahead", {a, b, c}, ActionContinue, {b, c, d}, {a, b, c, d}},
        {"continue record after a pull of what was sent", {a, b}, ActionContinue, {c, d}, {a, b, c, d}},
        {"end record holding only pulled points", {a, b, c, d}, ActionEnd, {c, d}, {a, b, c, d}},
    };
    // A shown and a hidden page take strokes through different methods, and both have to cut the
    // overlap in the same way.
    for (int state : {PageRender::StateShown, PageRender::StateHidden}) {
        page->setPageState(state);
        const auto deliver = [&](const BrushDataPtr &r) {
            if (state == PageRender::StateHidden)
                page->applyRemoteStroke(r);
            else
                page->receiveStroke(r);
        };
        for (const auto &k : cases) {
            SCOPED_TRACE(testing::Message() << k.name << ", page state " << state);
            BrushDataPtr pulled = record(7, 1, PenPen, k.pulled);
            // Marks the pulled copy as a stroke still being drawn.
            pulled->setAction(ActionStart);
            // With true the load replaces the page's strokes. The size check below relies on it:
            // in the second state the page still holds (8, 2) from the first, yet one stroke must
            // be left.
            page->unSerialization({pulled}, true);
            deliver(step(7, 1, k.action, k.next));
            ASSERT_EQ(page->strokes().size(), 1);
            EXPECT_EQ(page->strokes().first()->data()->points(), k.whole);
            // The overlap is cut once per pull. This record again begins with the last point held,
            // and now that point stays: {a, b, c} followed by {c, e} gives {a, b, c, c, e}.
            deliver(step(7, 1, ActionContinue, {k.whole.last(), e}));
            EXPECT_EQ(page->strokes().first()->data()->points(), k.whole + QList<Point>({k.whole.last(), e}));
        }
        // The counterpart without a pull: the continuation repeats a, and both copies are kept,
        // because a pen may really rest on one point.
        page->receiveStroke(step(8, 2, ActionStart, {a}));
        deliver(step(8, 2, ActionContinue, {a, b}));
        EXPECT_EQ(page->strokes().last()->data()->points(), (QList<Point>{a, a, b}));
    }
}

TEST_F(PageRemoteTest, RemoteTextLivesOnTheTopLayerWhileTyped)
{
    // The ids are fixed, so each call speaks of the same stroke. A record carries the whole text
    // so far, not the letters added: "a", "ab", "abc" ends as "abc".
    auto text = [&](int action, const QString &t) {
        BrushDataPtr r = step(7, 4, action, {Point(50, 50)}, PenText);
        r->setText(TextDrawable(t, QStringLiteral("DejaVu Sans"), 12));
        return r;
    };
    page->receiveStroke(text(ActionStart, QStringLiteral("a")));
    ASSERT_TRUE(holds(7, 4));
    view.reset();
    page->receiveStroke(text(ActionContinue, QStringLiteral("ab")));
    // Lifted: the base layer repainted without it, then the top layer with it.
    ASSERT_GE(view.clears.size(), 2);
    // The second value of a clear names the layers: 2 is the base layer, 4 the top layer, and 6 is
    // both (2 | 4).
    EXPECT_EQ(view.clears.last().second, 4);
    ASSERT_FALSE(view.images.isEmpty());
    view.reset();
    page->receiveStroke(text(ActionTextFinished, QStringLiteral("abc")));
    // Finishing the text clears both layers in one go, so it leaves the top layer and is painted
    // with the other strokes again.
    EXPECT_EQ(view.clears.last().second, 6);
    EXPECT_EQ(page->strokes().first()->data()->text().text, QStringLiteral("abc"));

    // For a text the remove action takes the stroke out of the page. A pen stroke treats the same
    // action as a further step, see HiddenPageTakesStepsAndCommandsIntoItsModelOnly.
    page->receiveStroke(text(ActionRemove, QString()));
    EXPECT_FALSE(holds(7, 4));
}

TEST_F(PageRemoteTest, CommandsTouchOnlyTheirAuthorsStrokesExceptClear)
{
    page->receiveStroke(record(7, 1));
    page->receiveStroke(record(8, 1));
    // Returns the flags of the user's first stroke, which is enough as each user has one here; -1
    // means the user has none.
    auto flags = [&](int user) {
        for (const StrokePtr &s : page->strokes())
            if (s->data()->userId() == user)
                return int(s->data()->flags());
        return -1;
    };

    // The command's flag is the new value of the stroke's flags, not a request to flip them: 0
    // leaves 0, FlagDrawn leaves FlagDrawn. Both users own a stroke 1, so the author alone decides
    // which one changes.
    CmdData undone = command(CmdDrawToggle, 7, {1}, 0);
    page->receiveCommand(&undone);
    EXPECT_EQ(flags(7), 0);
    EXPECT_EQ(flags(8), FlagDrawn);
    CmdData redone = command(CmdDrawToggle, 7, {1}, FlagDrawn);
    page->receiveCommand(&redone);

    // Unlike the toggle, a delete adds FlagDeleted to the flags already there, and the restore
    // takes away just that one, so FlagDrawn survives both.
    CmdData deleted = command(CmdDelete, 8, {1}, CmdFlagDelete);
    page->receiveCommand(&deleted);
    EXPECT_EQ(flags(8), FlagDrawn | FlagDeleted);
    EXPECT_EQ(flags(7), FlagDrawn);
    CmdData restored = command(CmdDelete, 8, {1}, CmdFlagRestore);
    page->receiveCommand(&restored);
    EXPECT_EQ(flags(8), FlagDrawn);

    // User 9 owns no stroke on this page, yet both strokes are flagged: a clear does not look at
    // the author.
    CmdData cleared = command(CmdClear, 9, {1}, CmdFlagClear);
    page->receiveCommand(&cleared);
    EXPECT_EQ(flags(7), FlagDrawn | FlagCleared);
    EXPECT_EQ(flags(8), FlagDrawn | FlagCleared);
    CmdData unclear = command(CmdClear, 9, {1}, CmdFlagUnclear);
    page->receiveCommand(&unclear);
    EXPECT_EQ(flags(7), FlagDrawn);

    // A drop takes the stroke out of the list, where a delete would leave it there with a flag.
    // Stroke 1 of user 8 shares the id and has to stay.
    CmdData dropped = command(CmdDrop, 7, {1}, 0);
    page->receiveCommand(&dropped);
    EXPECT_FALSE(holds(7, 1));
    EXPECT_TRUE(holds(8, 1));

    // A command type the page does not know must leave the strokes alone.
    CmdData unknown = command(42, 8, {1}, 0);
    page->receiveCommand(&unknown);
    EXPECT_TRUE(holds(8, 1));
}

TEST_F(PageRemoteTest, ClearDropsWhatWasNotLiveAndTheHistory)
{
    page->receiveStroke(record(7, 1));
    page->receiveStroke(record(7, 2));
    page->receiveStroke(record(7, 3));
    // Stroke 2 is deleted before the clear arrives and is missing from the clear's id list, so it
    // is the one the page lets go of.
    CmdData gone = command(CmdDelete, 7, {2}, CmdFlagDelete);
    page->receiveCommand(&gone);
    // Puts one entry on the stack, so that a count of 0 afterwards shows that the clear emptied
    // it.
    page->undoStack()->push(new QUndoCommand(QStringLiteral("x")));
    // The reset comes before the page is hidden, so an update caused by hiding would be counted
    // too; the single one expected below belongs to the clear.
    view.reset();
    page->setPageState(PageRender::StateHidden);
    CmdData clear = command(CmdClear, 9, {1, 3}, CmdFlagClear);
    page->receiveCommand(&clear);
    EXPECT_FALSE(holds(7, 2));
    EXPECT_TRUE(holds(7, 1) && holds(7, 3));
    EXPECT_EQ(page->undoStack()->count(), 0);
    EXPECT_EQ(view.cancelledEdits, 1);
    EXPECT_EQ(view.updates.size(), 1); // shown again even while hidden
}

TEST_F(PageRemoteTest, MovesAndChangesGoToTheTopmostStrokeOfTheCommandsAuthor)
{
    page->receiveStroke(record(7, 1));
    page->receiveStroke(record(8, 1));
    // User 99 has no stroke here. The page has to look up stroke 1 under the command's author, 8,
    // and write that author into the record.
    BrushDataPtr moved = record(99, 1, PenPen, {Point(200, 200), Point(210, 210)});
    CmdData move = command(CmdMove, 8, {}, 0);
    move.setStrokes({moved});
    page->receiveCommand(&move);
    EXPECT_EQ(moved->userId(), 8);
    EXPECT_TRUE(moved->remote());
    // Compares pointers: the stroke adopts the delivered record itself, not a copy of it.
    EXPECT_EQ(page->strokes().last()->data(), moved);
    // Stroke 1 of user 7 has the same id and must keep its place at the fixture's default points.
    EXPECT_EQ(page->strokes().first()->data()->points().first(), Point(10, 10));

    // A change for a stroke nobody has is ignored and does not add one.
    BrushDataPtr unknown = record(8, 77);
    CmdData change = command(CmdChange, 8, {}, 0);
    change.setStrokes({unknown});
    page->receiveCommand(&change);
    EXPECT_EQ(page->strokes().size(), 2);
}

// A record is marked remote when its author is another user and never unmarked: a mover's copy
// of one of this user's strokes, which the mover held as remote, names the mover as its author.
TEST_F(PageRemoteTest, RemoteMarkIsOnlyEverRaised)
{
    // One way for a record to reach the page, with the author it must name afterwards.
    struct Case {
        const char *how;
        std::function<void(PageRender &, const BrushDataPtr &)> deliver;
        int author;
    };
    // A stroke message keeps the author written in the record, while move and change overwrite it
    // with the author of the command. That is why the first case expects LocalUser and the others
    // 8.
    const Case cases[] = {
        {"stroke message", [](PageRender &p, const BrushDataPtr &r) { p.receiveStroke(r); }, LocalUser},
        {"move", [](PageRender &p, const BrushDataPtr &r) {
             CmdData move = command(CmdMove, 8, {}, 0);
             move.setStrokes({r});
             p.receiveCommand(&move);
         }, 8},
        {"change", [](PageRender &p, const BrushDataPtr &r) {
             CmdData change = command(CmdChange, 8, {}, 0);
             change.setStrokes({r});
             p.receiveCommand(&change);
         }, 8},
    };
    for (const Case &c : cases) {
        PageRender fresh(&owner);
        fresh.setView(&view);
        // Move and change need a stroke 1 of user 8 to act on; without it they would find nothing
        // and the record would not be adopted.
        fresh.receiveStroke(record(8, 1));
        BrushDataPtr held = record(LocalUser, 1, PenPen, {Point(200, 200), Point(210, 210)});
        // The author is the local user, so nothing in the record's ids would raise this mark; the
        // test sees whether delivery wipes it.
        held->setRemote(true);
        c.deliver(fresh, held);
        EXPECT_EQ(held->userId(), c.author) << c.how;
        EXPECT_TRUE(held->remote()) << c.how;
        EXPECT_EQ(fresh.strokes().last()->data(), held) << c.how;
    }
}

// A page that is not shown takes the replay into its model alone and paints nothing.
TEST_F(PageRemoteTest, HiddenPageTakesStepsAndCommandsIntoItsModelOnly)
{
    page->setPageState(PageRender::StateHidden);
    page->applyRemoteStroke(record(7, 1));
    page->applyRemoteStroke(record(8, 1));
    ASSERT_EQ(page->strokes().size(), 2);
    view.reset();
    auto flags = [&](int user) {
        for (const StrokePtr &s : page->strokes())
            if (s->data()->userId() == user)
                return int(s->data()->flags());
        return -1;
    };

    // Action 0 removes only a text; for a pen stroke it is one more step of it.
    page->applyRemoteStroke(step(7, 1, ActionRemove, {Point(70, 50)}));
    EXPECT_TRUE(holds(7, 1));

    // Remembered rather than assumed, so the check says just that the toggle for user 7 did not
    // reach user 8.
    const int othersFlags = flags(8);
    // The flag replaces the old value as a whole: FlagDrawn is gone afterwards and FlagDeleted
    // stands alone, which also makes this stroke the one that is not live when the clear is undone
    // below.
    CmdData toggle = command(CmdDrawToggle, 7, {1}, FlagDeleted);
    page->applyRemoteCommand(&toggle);
    EXPECT_EQ(flags(7), FlagDeleted);
    EXPECT_EQ(flags(8), othersFlags);

    BrushDataPtr moved = record(99, 1, PenPen, {Point(200, 200), Point(210, 210)});
    CmdData move = command(CmdMove, 8, {}, 0);
    move.setStrokes({moved});
    page->applyRemoteCommand(&move);
    EXPECT_EQ(moved->userId(), 8);
    EXPECT_EQ(page->strokes().last()->data(), moved);

    // Undoing a clear keeps strokes that are not live but still empties the history.
    page->undoStack()->push(new QUndoCommand(QStringLiteral("x")));
    CmdData unclear = command(CmdClear, 9, {1}, CmdFlagUnclear);
    page->applyRemoteCommand(&unclear);
    EXPECT_EQ(page->undoStack()->count(), 0);
    EXPECT_TRUE(holds(7, 1));

    // The page notes that it owes a repaint instead of painting, so all the view's lists stay
    // empty from the reset above to here.
    EXPECT_TRUE(page->isRefreshPending());
    EXPECT_TRUE(view.lines.isEmpty());
    EXPECT_TRUE(view.paths.isEmpty());
    EXPECT_TRUE(view.updates.isEmpty());
}

TEST_F(PageRemoteTest, PageStreamRoundTripKeepsEveryStroke)
{
    QTemporaryDir cache;
    // The cache root is set on the class, not on a page, so it holds for both pages made below and
    // would outlast the test.
    TextureStroke::setCacheRoot(cache.path());
    page->receiveStroke(record(7, 1));
    page->receiveStroke(record(LocalUser, 4, PenRect, {Point(100, 100)}));
    BrushDataPtr picture = record(7, 2, PenImage, {Point(300, 300)});
    // A loopback address keeps any request for the picture on this machine.
    picture->setImageUrl(QStringLiteral("http://127.0.0.1:1/p.png"));
    page->receiveStroke(picture);
    // Stroke 1 goes into the stream flagged as deleted; the comparison of flags below shows that
    // such strokes are written and read back too.
    CmdData gone = command(CmdDelete, 7, {1}, CmdFlagDelete);
    page->receiveCommand(&gone);

    QByteArray bytes;
    {
        QDataStream out(&bytes, QIODevice::WriteOnly);
        page->serialization(out);
    }
    PageRender copy(&owner);
    copy.setView(&view);
    QDataStream in(bytes);
    copy.unSerializationFromLocal(in);
    ASSERT_EQ(copy.strokes().size(), page->strokes().size());
    for (int i = 0; i < copy.strokes().size(); ++i) {
        const BrushData &a = *page->strokes().at(i)->data();
        const BrushData &b = *copy.strokes().at(i)->data();
        EXPECT_EQ(b.userId(), a.userId());
        EXPECT_EQ(b.strokeId(), a.strokeId());
        EXPECT_EQ(b.flags(), a.flags());
        EXPECT_EQ(b.points(), a.points());
        EXPECT_EQ(b.imageUrl(), a.imageUrl());
        // The expectation is worked out from the author: strokes of user 7 come back marked
        // remote, the local user's do not.
        EXPECT_EQ(b.remote(), a.userId() != LocalUser);
    }
    // The highest stroke id of the local user is 4, so the counter goes on at 5; ids 1 and 2
    // belong to user 7.
    EXPECT_EQ(copy.strokeCounter(), 5);

    // The manager's page stream leaves pictures off the page.
    PageRender plain(&owner);
    plain.setView(&view);
    QDataStream again(bytes);
    plain.unSerialization(again);
    // Three strokes are in the stream, and the picture is left out.
    EXPECT_EQ(plain.strokes().size(), 2);
    // Set back because the temporary directory is deleted when `cache` goes out of scope.
    TextureStroke::setCacheRoot(QString());
}

TEST_F(PageRemoteTest, NextOwnStrokeIdIsAboveEveryLoadedOne)
{
    // The local user's ids are 0, 5 and 9, so the next one is 9 + 1 = 10. The 40 of user 7 is
    // there to catch a counter that looks at all authors, which would give 41; counting the
    // strokes would give 4.
    const QByteArray bytes =
        pageStream({record(LocalUser, 0), record(LocalUser, 5), record(7, 40), record(LocalUser, 9)});
    struct Case {
        const char *how;
        std::function<void(PageRender &)> load;
    };
    // Each load opens a stream of its own over the same bytes, since reading moves a stream
    // forward and a shared one would be at its end for the second page.
    const Case cases[] = {
        {"page stream", [&](PageRender &p) { QDataStream in(bytes); p.unSerialization(in); }},
        {"local cache", [&](PageRender &p) { QDataStream in(bytes); p.unSerializationFromLocal(in); }},
        {"static strokes", [&](PageRender &p) {
             p.unSerialization({record(LocalUser, 0), record(LocalUser, 5), record(7, 40), record(LocalUser, 9)}, true);
         }},
    };
    for (const Case &c : cases) {
        PageRender fresh(&owner);
        fresh.setView(&view);
        c.load(fresh);
        BrushDataPtr next(new BrushData);
        fresh.initBrushData(next);
        EXPECT_EQ(next->strokeId(), 10) << c.how;
    }
}

TEST_F(PageRemoteTest, StaticLoadKeepsStrokesDrawnWhileDisconnected)
{
    page->receiveStroke(record(LocalUser, 0));
    page->receiveStroke(record(LocalUser, 1)); // drawn offline: the server does not have it
    page->receiveStroke(record(7, 3));
    // With false the load merges: strokes 0 and 3 are on both sides and are not doubled, stroke 1
    // is known here alone and stays, stroke 2 of user 8 is new. That makes four.
    page->unSerialization({record(LocalUser, 0), record(7, 3), record(8, 2)}, false);
    EXPECT_TRUE(holds(LocalUser, 0) && holds(LocalUser, 1) && holds(7, 3) && holds(8, 2));
    EXPECT_EQ(page->strokes().size(), 4);
    EXPECT_TRUE(page->isRefreshPending());
    BrushDataPtr next(new BrushData);
    page->initBrushData(next);
    // The local user's ids are 0 and 1, so 2 is next; the 3 belongs to user 7.
    EXPECT_EQ(next->strokeId(), 2);
}

TEST_F(PageRemoteTest, BrokenStreamsGiveWhatCouldBeRead)
{
    qortest::LogCapture log;
    QByteArray bytes = pageStream({record(7, 1), record(7, 2)});
    struct Case {
        const char *what;
        QByteArray bytes;
        int strokes;
        QString logged; // the line's own message, empty when nothing is wrong
    };
    QByteArray huge = bytes;
    // Overwrites the count. QDataStream is big-endian by default, so the bytes read as 2147483647.
    // Two whole records still follow, but a count that cannot be true makes the reader take none
    // of them.
    huge.replace(0, 4, QByteArray::fromHex("7fffffff"));
    // Records are numbered from 0: with the last three bytes gone, record 1 is unreadable and
    // record 0 is kept. The count is signed, so ffffffff reads as -1. No bytes and two bytes both
    // end before the count is complete and give the same message.
    const Case cases[] = {
        {"whole", bytes, 2, QString()},
        {"second record cut", bytes.left(bytes.size() - 3), 1,
            QStringLiteral("page stream stops at an unreadable record 1 of 2")},
        {"count beyond the bytes", huge, 0, QStringLiteral("page stream announces 2147483647 strokes, more than it holds")},
        {"negative count", QByteArray::fromHex("ffffffff"), 0,
            QStringLiteral("page stream announces -1 strokes, more than it holds")},
        {"nothing", QByteArray(), 0, QStringLiteral("page stream ends before its stroke count")},
        {"count cut", QByteArray::fromHex("0000"), 0, QStringLiteral("page stream ends before its stroke count")},
    };
    for (const Case &c : cases) {
        // One log serves all cases, so it is emptied for each; otherwise the check for a single
        // line would also see the lines of earlier cases.
        log.clear();
        PageRender fresh(&owner);
        fresh.setView(&view);
        QDataStream in(c.bytes);
        fresh.unSerializationFromLocal(in);
        EXPECT_EQ(fresh.strokes().size(), c.strokes) << c.what;
        const QStringList lines = log.messagesWith(QStringLiteral("page stream "));
        if (c.logged.isEmpty()) {
            EXPECT_TRUE(lines.isEmpty()) << c.what;
            continue;
        }
        // In the library's own line form, like every other line it writes.
        ASSERT_EQ(lines.size(), 1) << c.what;
        // The source line number is left open as \d+, so edits to that file do not break the test,
        // while file, method and message must match in full. escape() has the message taken
        // literally.
        EXPECT_TRUE(QRegularExpression(QStringLiteral("^\\[virovovu\\],control/PageRenderRemote\\.cpp,\\d+,"
                                                      "PageRender::readRecords:")
                                       + QRegularExpression::escape(c.logged) + QStringLiteral("$"))
                        .match(lines.first())
                        .hasMatch())
            << c.what << ": " << qPrintable(lines.first());
    }
}

TEST_F(PageRemoteTest, RecordsWithoutAStrokeKindAreSkipped)
{
    qortest::LogCapture log;
    // The eraser record comes first, which shows that skipping it does not stop the reader from
    // taking the next one.
    QDataStream in(pageStream({record(7, 1, PenEraser), record(7, 2)}));
    page->unSerialization(in);
    EXPECT_EQ(page->strokes().size(), 1);
    EXPECT_TRUE(log.contains(QStringLiteral("stroke is null")));
    // The static load meets the same problem with a message of its own. The text is compared
    // letter by letter, so its spelling here has to follow the one in the log.
    page->unSerialization({record(7, 1, PenNone)}, true);
    EXPECT_TRUE(log.contains(QStringLiteral("waring: static stroke unserialization, stroke ptr is NULL")));
}
