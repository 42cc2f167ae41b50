/*
 * Checks one page on its own: how it stamps new records, paints or holds back, captures a picture,
 * offers cursor positions and cleans up when destroyed. Most tests put strokes in with
 * receiveStroke, reset the recording view, call one paint method and read which clips, clears,
 * lines and updates arrived; the capture test uses a real VirovovuArea to get pixels. Hiding the
 * page or taking its canvas away stops painting, and signals of roomData bring back a waiting
 * repaint or mark the strokes as stale.
 */
#include "PageTestSupport.h"

#include "TestSupport.h"
#include "view/VirovovuArea.h"

#include <QApplication>
#include <QClipboard>
#include <QMimeData>
#include <QPixmap>
#include <QTest>
#include <QUndoCommand>
#include <QUndoStack>

#include <gtest/gtest.h>

// googletest builds a new object for each test, so the page, view and room data from PageFixture
// never carry strokes or pens over from another test.
class PageRenderTest : public ::testing::Test, public PageFixture
{
};

TEST_F(PageRenderTest, StampsNewRecordsOfThisPage)
{
    for (int expectedId : {0, 1, 2}) {
        BrushDataPtr r(new BrushData);
        // Point and action are set beforehand to prove that initBrushData wipes them; on a blank
        // record the last checks could not fail.
        r->appendPoint(Point(3, 3));
        r->setAction(ActionEnd);
        page->initBrushData(r);
        EXPECT_EQ(r->strokeId(), expectedId);
        EXPECT_EQ(r->userId(), LocalUser);
        EXPECT_EQ(r->pen(), roomData.getPen());
        EXPECT_EQ(r->areaWidth(), 800);
        EXPECT_EQ(r->areaHeight(), 600);
        EXPECT_EQ(r->pageId(), 1);
        EXPECT_EQ(r->docId(), QStringLiteral("doc"));
        EXPECT_EQ(r->flags(), FlagDrawn);
        EXPECT_TRUE(r->points().isEmpty());
        EXPECT_EQ(r->action(), ActionRemove);
    }
}

TEST_F(PageRenderTest, PaintsUnlessHidden)
{
    page->receiveStroke(record(7, 1));
    view.reset();
    const QRect r(0, 0, 100, 100);
    page->repaint(&r);
    EXPECT_EQ(view.clips, QList<QRect>{r});
    ASSERT_EQ(view.clears.size(), 1);
    // 6 stands for base and top layer together (2 | 4); redrawing the base layer alone clears 2,
    // as a later test shows.
    EXPECT_EQ(view.clears[0].second, 6);
    EXPECT_EQ(view.lines.size(), 1);
    EXPECT_EQ(view.lines[0].layer, 2);
    EXPECT_EQ(view.endPaints, 1);

    // A stroke outside the rectangle is skipped.
    view.reset();
    // The default stroke starts near (10, 10), far from this rectangle.
    const QRect away(500, 500, 10, 10);
    page->repaint(&away);
    EXPECT_TRUE(view.lines.isEmpty());

    view.reset();
    // Each of the four paint calls below has to check the state for itself, as they are called
    // directly and not through one another.
    page->setPageState(PageRender::StateHidden);
    page->repaint(nullptr);
    page->repaintStrokes(nullptr, nullptr, 2);
    page->redrawBaseLayer(nullptr);
    page->requestUpdate(nullptr);
    EXPECT_TRUE(view.clips.isEmpty());
    EXPECT_TRUE(view.updates.isEmpty());
    QPixmap out;
    qortest::LogCapture log;
    EXPECT_FALSE(page->capture(&out));
    EXPECT_TRUE(log.contains(QStringLiteral("capture error, m_pageState is HIDE")));
}

TEST_F(PageRenderTest, WaitsForTheCanvasAndPaintsOnceItIsThere)
{
    page->receiveStroke(record(7, 1));
    view.reset();
    view.canvasMissing = true;
    page->repaint(nullptr);
    // The second call while waiting must not add a second connection, or the signal below would
    // paint twice.
    page->repaint(nullptr);
    EXPECT_TRUE(view.clips.isEmpty());
    QPixmap out;
    {
        qortest::LogCapture log;
        EXPECT_FALSE(page->capture(&out));
        EXPECT_TRUE(log.contains(QStringLiteral("capture error, main img is NULL")));
        // The canvas is still missing at this point, yet the null target is what gets reported.
        EXPECT_FALSE(page->capture(nullptr));
        EXPECT_TRUE(log.contains(QStringLiteral("capture error, outPixmap is NULL")));
    }
    view.canvasMissing = false;
    emit roomData.paintImageLoaded();
    EXPECT_EQ(view.clips.size(), 1);
    EXPECT_EQ(view.updates.size(), 1);
    emit roomData.paintImageLoaded(); // the waiting connection went with the first signal
    EXPECT_EQ(view.clips.size(), 1);
}

TEST_F(PageRenderTest, RedrawsTheBaseLayerWithoutTheExcepted)
{
    page->receiveStroke(record(7, 1));
    page->receiveStroke(record(7, 2));
    view.reset();
    const QList<StrokePtr> except{page->strokes().first()};
    // The list names strokes to leave out, so of two strokes one line remains. For repaintStrokes
    // below, the list names the strokes to paint.
    page->redrawBaseLayer(&except);
    ASSERT_EQ(view.clears.size(), 1);
    EXPECT_EQ(view.clears[0].second, 2);
    EXPECT_EQ(view.lines.size(), 1);

    view.reset();
    const QList<StrokePtr> second{page->strokes().last()};
    page->repaintStrokes(&second, nullptr, 4);
    EXPECT_EQ(view.clears[0].second, 4);
    ASSERT_EQ(view.lines.size(), 1);
    EXPECT_EQ(view.lines[0].layer, 4);
}

TEST_F(PageRenderTest, CaptureRendersStrokesIntoThePicture)
{
    VirovovuArea area;
    area.updateCanvasArea(200, 150);
    // Replaces the recording view, which has no pixels to capture.
    page->setView(&area);
    page->receiveStroke(record(7, 1, PenRect, {Point(100, 75)}));
    QPixmap out;
    ASSERT_TRUE(page->capture(&out));
    const QImage image = out.toImage();
    ASSERT_GE(image.width(), 200);
    // The rectangle's left edge at x = 80 is painted; the middle stays empty.
    const QColor edge = image.pixelColor(80, 75);
    EXPECT_GT(edge.alpha(), 200);
    // The mask drops the alpha byte, which rgb() always sets, so just the colour is compared.
    EXPECT_EQ(edge.rgb() & 0xFFFFFF, 0xD20000u); // the record's pen
    EXPECT_LE(image.pixelColor(100, 75).alpha(), 1);
}

TEST_F(PageRenderTest, DestroyingThePageKeepsTheUsersClipboard)
{
    QClipboard *clipboard = QApplication::clipboard();
    clipboard->setText(QStringLiteral("the user's own text"));
    page.reset();
    EXPECT_EQ(clipboard->text(), QStringLiteral("the user's own text"));

    // The first page is gone, so a second one is needed to show the other side: its destructor
    // clears clipboard data that carries the page's mark.
    page = std::make_unique<PageRender>(&owner);
    auto *own = new QMimeData;
    own->setImageData(QImage(4, 4, QImage::Format_ARGB32));
    PageRender::markOwnClipboardData(own);
    clipboard->setMimeData(own);
    ASSERT_TRUE(PageRender::isOwnClipboardData(clipboard->mimeData()));
    page.reset();
    EXPECT_FALSE(PageRender::isOwnClipboardData(clipboard->mimeData()));
}

TEST_F(PageRenderTest, DestructionEmptiesTheUndoStackFirst)
{
    // A command destroyed with the stack sees the page already marked as being destroyed.
    struct Probe : QUndoCommand
    {
        Probe(PageRender *p, int *seen) : page(p), seen(seen) {}
        // Runs while the stack is being emptied and reads the page, which works only because the
        // page still exists then. Commands may therefore call their page from a destructor.
        ~Probe() override { *seen = page->pageState(); }
        void redo() override {}
        PageRender *page;
        int *seen;
    };
    int seen = -1;
    // The stack owns the command and calls redo() on pushing, hence the empty override.
    page->undoStack()->push(new Probe(page.get(), &seen));
    page.reset();
    EXPECT_EQ(seen, PageRender::StateDestroying);
}

TEST_F(PageRenderTest, CursorPositionsAreOfferedAtMostEveryHundredMs)
{
    // Without write permission no position would be offered and the count would stay 0.
    roomData.setPermi(Virovovu::PermissionWrite);
    int offered = 0;
    QObject::connect(page.get(), &PageRender::signal_mouseMoveData, [&](Point &) { ++offered; });

    Point p(10, 10);
    Pen line;
    line.type = PenLine;
    roomData.setPen(line);
    QElapsedTimer clock;
    clock.start();
    // The time is the subject: offers paced faster than the interval, counted against the clock.
    for (int i = 0; i < 8; ++i) {
        page->offerCursorPosition(p);
        QTest::qWait(40);
    }
    const qint64 elapsed = clock.elapsed();
    EXPECT_GE(offered, 1);
    // An upper bound from measured time, as qWait may take longer than asked. Eight rounds of 40
    // ms last at least 320 ms; with an interval of 100 ms that allows 320 / 100 + 1 = 4 offers out
    // of 8 calls, the extra one being the first, which need not wait.
    EXPECT_LE(offered, int(elapsed / PageRender::CursorIntervalMs) + 1);

    // The free-hand pen carries the position in its strokes; a reader offers nothing.
    offered = 0;
    Pen pen;
    pen.type = PenPen;
    roomData.setPen(pen);
    // Checks absence: past the interval, an offer would be counted at once.
    QTest::qWait(PageRender::CursorIntervalMs + 10);
    page->offerCursorPosition(p);
    EXPECT_EQ(offered, 0);
    // The line pen goes back in first, so that the missing permission is the sole reason for
    // silence.
    roomData.setPen(line);
    roomData.setPermi(Virovovu::PermissionRead);
    QTest::qWait(PageRender::CursorIntervalMs + 10);
    page->offerCursorPosition(p);
    EXPECT_EQ(offered, 0);
}

TEST_F(PageRenderTest, NothingIsSentWithoutASynchronisingRoom)
{
    // No room in the global manager: sending is a no-op, not a crash.
    page->sendStroke(record(LocalUser, 1));
    CmdData command;
    command.setType(CmdDelete);
    page->sendCommand(&command);
    // Still 0: the command was not even stamped with the page's id, which is 1.
    EXPECT_EQ(command.pageId(), 0);
    Point p(1, 1);
    emit page->signal_mouseMoveData(p);
    SUCCEED();
}

TEST_F(PageRenderTest, ReconnectionMarksTheStrokesStale)
{
    // Cleared first, so the mark seen below must come from the signal.
    page->setStaticStale(false);
    emit roomData.sigReconnect();
    EXPECT_TRUE(page->isStaticStale());
}

TEST_F(PageRenderTest, ResetEmptiesStrokesAndHistory)
{
    page->receiveStroke(record(7, 1));
    page->undoStack()->push(new QUndoCommand(QStringLiteral("x")));
    page->resetPage();
    EXPECT_FALSE(page->hasStrokes());
    EXPECT_EQ(page->undoStack()->count(), 0);
}
