// What the user's actions leave on the drawing widget's layers, painted through the page's index,
// over the base layer, around lifted strokes and from kept layers, is pixel for pixel what a whole
// repaint of the same page paints.
#include "AreaTestSupport.h"
#include "control/LayerCache.h"
#include "control/StrokeIndex.h"
#include "user/MouseAction.h"

#include <QRandomGenerator>

#include <functional>

namespace {

constexpr int OtherUser = 8;

BrushDataPtr freehand(QRandomGenerator &random, int userId, int strokeId, int pageId = 1)
{
    BrushDataPtr record(new BrushData);
    Pen pen;
    pen.type = PenPen;
    pen.size = uchar(2 + random.bounded(6));
    pen.color = 0xFF000000u | random.bounded(0x1000000);
    if (random.bounded(3) == 0)
        pen.color = (pen.color & 0x00FFFFFFu) | 0x80000000u; // half transparent ink shows the order
    record->setPen(pen);
    record->setUserId(userId);
    record->setStrokeId(strokeId);
    record->setPageId(pageId);
    record->setDocId(QStringLiteral("doc"));
    record->setAreaWidth(800);
    record->setAreaHeight(600);
    record->setFlag(FlagDrawn, true);
    record->setAction(ActionEnd);
    QList<Point> points;
    int x = 150 + random.bounded(500);
    int y = 100 + random.bounded(400);
    for (int i = 0; i < 30; ++i) {
        x = qBound(0, x + random.bounded(-15, 16), 799);
        y = qBound(0, y + random.bounded(-15, 16), 599);
        points.append(Point(x, y, 16));
    }
    record->appendPoints(points);
    return record;
}

struct PaintFixture : AreaFixture
{
    PaintFixture() : AreaFixture(Virovovu::RoleTeacher, false), random(7) { fill(1); }

    // 60 overlapping strokes, every other one the local user's.
    void fill(int pageId)
    {
        QList<BrushDataPtr> records;
        for (int i = 0; i < 60; ++i)
            records.append(freehand(random, i % 2 ? OtherUser : LocalUser, 1000 * pageId + i, pageId));
        pages()->getPage(pageId, false)->unSerialization(records, true);
    }

    // Another user's stroke arriving in three records; `afterStart` runs after the first.
    void remoteStroke(int strokeId, const std::function<void()> &afterStart = {})
    {
        const BrushDataPtr whole = freehand(random, OtherUser, strokeId);
        const QList<Point> points = whole->points();
        for (int from = 0; from < points.size(); from += 10) {
            BrushDataPtr part(new BrushData(*whole));
            part->setPoints(points.mid(from, 10));
            part->setAction(from == 0 ? ActionStart : from + 10 >= points.size() ? ActionEnd : ActionContinue);
            pages()->receiveStroke(part);
            if (from == 0 && afterStart)
                afterStart();
        }
    }

    // Where another user's stroke begins: the first point of the record remoteStroke sends next.
    QPoint nextRemoteStart()
    {
        QRandomGenerator copy = random;
        const Point first = freehand(copy, OtherUser, 0)->points().first();
        return QPoint(first.x, first.y);
    }

    // Another user's finished stroke of 20 points in even steps.
    void remoteLine(int strokeId, QPoint from, QPoint step)
    {
        BrushDataPtr line = freehand(random, OtherUser, strokeId);
        QList<Point> points;
        for (int i = 0; i < 20; ++i)
            points.append(Point(from.x() + step.x() * i, from.y() + step.y() * i, 16));
        line->setPoints(points);
        pages()->receiveStroke(line);
    }

    void remoteCommand(int type, const QList<int> &ids, int flag)
    {
        CmdData cmd;
        cmd.setType(type);
        cmd.setUserId(OtherUser);
        cmd.setPageId(pages()->currentPageId());
        cmd.setDocId(QStringLiteral("doc"));
        cmd.setStrokeIds(ids);
        cmd.setFlag(uchar(flag));
        pages()->dispatchCmd(cmd);
    }

    // The page's input as the widget hands it on, without the widget's timing.
    void input(int action, QPoint p)
    {
        MouseAction event;
        event.action = action;
        event.point = Point(p.x(), p.y());
        event.button = Qt::LeftButton;
        event.buttons = action == MouseRelease ? 0 : int(Qt::LeftButton);
        pages()->dispatchMouseEvent(event);
    }

    void drawStroke(QPoint from, QPoint step = QPoint(9, 4), int moves = 20)
    {
        input(MousePress, from);
        for (int i = 1; i <= moves; ++i)
            input(MouseMove, from + step * i + QPoint(0, (i % 3) * 5));
        input(MouseRelease, from + step * moves);
    }

    // A point on one of the local user's strokes, from the middle of the page's order.
    QPoint ownStrokePoint() const
    {
        const QList<StrokePtr> strokes = page()->strokes();
        for (int i = strokes.size() / 2; i < strokes.size(); ++i)
            if (strokes.at(i)->data()->userId() == LocalUser && strokes.at(i)->data()->isLive())
                return QPoint(strokes.at(i)->viewPoints().first().x, strokes.at(i)->viewPoints().first().y);
        return QPoint();
    }

    // With the selection tool: a press on one of the local user's strokes (or at `grip`), moves by
    // the offsets, the last one a move too unless `stepToLast` is false, and a release there when
    // asked. Returns where the drag ended.
    QPoint dragOwnStroke(std::initializer_list<QPoint> offsets, bool release, bool stepToLast = true,
        QPoint grip = QPoint())
    {
        setPen(PenSelect);
        if (grip.isNull())
            grip = ownStrokePoint();
        input(MousePress, grip);
        QPoint at = grip;
        int left = int(offsets.size());
        for (const QPoint &offset : offsets) {
            at = grip + offset;
            if (--left > 0 || stepToLast)
                input(MouseMove, at);
        }
        if (release)
            input(MouseRelease, at);
        return at;
    }

    // The layers as the actions left them, against a whole repaint of the same page.
    void expectLikeWholeRepaint(const std::string &step)
    {
        const QImage base = widget()->baseLayer().toImage();
        const QImage top = widget()->topLayer().toImage();
        page()->repaint(nullptr);
        const QImage wholeBase = widget()->baseLayer().toImage();
        const QImage wholeTop = widget()->topLayer().toImage();
        EXPECT_TRUE(base == wholeBase) << step << ": base layer differs from a whole repaint, see "
                                       << qPrintable(qortest::saveArtefact(base, QString::fromStdString(step + "-base")))
                                       << " and "
                                       << qPrintable(qortest::saveArtefact(wholeBase, QString::fromStdString(step + "-whole")));
        // Where the top layers differ, for the message.
        QRect differs;
        for (int y = 0; y < qMin(top.height(), wholeTop.height()); ++y)
            for (int x = 0; x < qMin(top.width(), wholeTop.width()); ++x)
                if (top.pixel(x, y) != wholeTop.pixel(x, y))
                    differs |= QRect(x, y, 1, 1);
        EXPECT_TRUE(top == wholeTop) << step << ": top layer differs from a whole repaint in " << differs.x() << ","
                                     << differs.y() << " " << differs.width() << "x" << differs.height();
    }

    QRandomGenerator random;
};

struct Action
{
    const char *name;
    std::function<void(PaintFixture &)> run;
};

const Action actions[] = {
    {"finish-stroke-on-top", [](PaintFixture &f) { f.drawStroke(QPoint(200, 200)); }},
    {"finish-stroke-under-a-later-remote-stroke",
        [](PaintFixture &f) {
            f.input(MousePress, QPoint(300, 250));
            for (int i = 1; i <= 10; ++i)
                f.input(MouseMove, QPoint(300 + 8 * i, 250 + 3 * i));
            // Another user's stroke arrives above the one being drawn, over the same place.
            f.remoteLine(900, QPoint(290, 240), QPoint(5, 2));
            f.input(MouseRelease, QPoint(380, 280));
        }},
    {"undo-stroke",
        [](PaintFixture &f) {
            f.drawStroke(QPoint(250, 300));
            f.pages()->undo();
        }},
    {"undo-after-a-remote-stroke-over-it",
        [](PaintFixture &f) {
            f.drawStroke(QPoint(250, 300));
            f.remoteLine(905, QPoint(260, 300), QPoint(8, 3));
            f.pages()->undo();
        }},
    {"undo-after-a-remote-delete-under-it",
        [](PaintFixture &f) {
            f.drawStroke(QPoint(150, 150), QPoint(25, 18), 20);
            for (int id = 1001; id < 1060; id += 2)
                f.remoteCommand(CmdDelete, {id}, FlagDeleted);
            f.pages()->undo();
        }},
    {"undo-then-redo",
        [](PaintFixture &f) {
            f.drawStroke(QPoint(250, 300));
            f.pages()->undo();
            f.pages()->redo();
        }},
    {"remote-stroke-arrives", [](PaintFixture &f) { f.remoteStroke(901); }},
    // The base layer changes where the stroke began before it is finished.
    {"remote-stroke-finished-under-a-local-stroke-over-its-start",
        [](PaintFixture &f) {
            const QPoint start = f.nextRemoteStart();
            f.remoteStroke(906, [&] { f.drawStroke(start - QPoint(20, 10), QPoint(3, 1)); });
        }},
    {"remote-stroke-finished-after-a-delete-under-its-start",
        [](PaintFixture &f) { f.remoteStroke(907, [&] { f.remoteCommand(CmdDelete, {1000 + 29}, FlagDeleted); }); }},
    {"remote-delete-and-undelete",
        [](PaintFixture &f) {
            f.remoteCommand(CmdDelete, {1000 + 31}, FlagDeleted);
            f.expectLikeWholeRepaint("remote-delete");
            f.remoteCommand(CmdDelete, {1000 + 31}, 0xFF & ~FlagDeleted);
        }},
    {"selection-lifted-mid-drag", [](PaintFixture &f) { f.dragOwnStroke({{8, 8}, {20, 14}, {30, 18}}, false); }},
    {"selection-dropped", [](PaintFixture &f) { f.dragOwnStroke({{8, 8}, {40, 25}}, true); }},
    // The first move only starts the drag; the release moves the stroke.
    {"selection-dropped-without-a-drag-step", [](PaintFixture &f) { f.dragOwnStroke({{8, 8}, {45, 30}}, true, false); }},
    {"selection-moved-twice-and-undone",
        [](PaintFixture &f) {
            const QPoint moved = f.dragOwnStroke({{8, 8}, {30, -20}}, true);
            f.dragOwnStroke({{8, 8}, {30, -20}}, true, true, moved);
            f.pages()->undo();
        }},
    {"selection-dragged-far-and-dropped",
        [](PaintFixture &f) { f.dragOwnStroke({{8, 8}, {60, 40}, {150, 90}, {-120, 160}, {210, -70}}, true); }},
    {"remote-delete-and-undelete-during-a-drag",
        [](PaintFixture &f) {
            const QPoint at = f.dragOwnStroke({{8, 8}, {20, 14}}, false);
            for (int id = 1001; id < 1060; id += 6)
                f.remoteCommand(CmdDelete, {id}, FlagDeleted);
            f.expectLikeWholeRepaint("remote-delete-during-a-drag");
            f.input(MouseMove, at + QPoint(30, 10));
            f.remoteCommand(CmdDelete, {1007}, 0xFF & ~FlagDeleted);
            f.input(MouseRelease, at + QPoint(40, 20));
        }},
    // Moved by its author first: the base layer has shown it in two places since.
    {"remote-delete-of-a-remotely-moved-stroke",
        [](PaintFixture &f) {
            const StrokePtr stroke = f.page()->strokes().at(21);
            BrushDataPtr moved(new BrushData(*stroke->data()));
            QList<Point> points = moved->points();
            for (Point &p : points)
                p = Point(p.x + 40, p.y + 25, p.extra);
            moved->setPoints(points);
            CmdData move;
            move.setType(CmdMove);
            move.setUserId(OtherUser);
            move.setPageId(1);
            move.setDocId(QStringLiteral("doc"));
            move.setStrokes({moved});
            f.pages()->dispatchCmd(move);
            f.expectLikeWholeRepaint("remote-move");
            f.remoteCommand(CmdDelete, {stroke->data()->strokeId()}, FlagDeleted);
        }},
    {"area-resized-during-a-drag",
        [](PaintFixture &f) {
            const QPoint at = f.dragOwnStroke({{8, 8}, {20, 14}}, false);
            f.area.setPDrawArea(0, 0, 640, 480);
            f.input(MouseMove, at + QPoint(25, 5));
            f.input(MouseRelease, at + QPoint(30, 10));
        }},
    // Segments too long for a stamp are stroked, the others stamped, in one stroke.
    {"long-segments-lifted-over-and-deleted",
        [](PaintFixture &f) {
            for (int strokeId : {908, 909}) {
                BrushDataPtr zigzag = freehand(f.random, OtherUser, strokeId);
                QList<Point> points;
                for (int i = 0; i < 24; ++i)
                    points.append(Point(i % 3 == 2 ? points.last().x + 9 : 150 + (i % 2) * 420 + strokeId % 2 * 30,
                        80 + 18 * i, 16));
                zigzag->setPoints(points);
                f.pages()->receiveStroke(zigzag);
            }
            f.expectLikeWholeRepaint("long-segments-arrived");
            const QPoint at = f.dragOwnStroke({{8, 8}, {30, 20}, {70, 35}}, false);
            f.expectLikeWholeRepaint("long-segments-lifted-over");
            f.input(MouseRelease, at);
            f.remoteCommand(CmdDelete, {908}, FlagDeleted);
        }},
    // Pens' stamps are dropped and made again while the page is painted.
    {"stamps-past-their-budget",
        [](PaintFixture &f) {
            f.widget()->segmentStamps().setBudget(48 * 1024);
            f.page()->repaint(nullptr);
            f.expectLikeWholeRepaint("stamps-past-their-budget-repainted");
            f.dragOwnStroke({{8, 8}, {40, 25}}, true);
            f.remoteCommand(CmdDelete, {1000 + 31}, FlagDeleted);
            f.remoteStroke(910);
        }},
    {"page-switched-away-and-back",
        [](PaintFixture &f) {
            f.pages()->showPage(2);
            f.fill(2);
            f.drawStroke(QPoint(100, 100));
            f.pages()->showPage(1);
            EXPECT_FALSE(f.page()->hasKeptLayer());
        }},
    {"page-changed-while-hidden",
        [](PaintFixture &f) {
            f.pages()->showPage(2);
            // The other user's stroke and delete for page 1 reach it while page 2 is shown.
            BrushDataPtr late = freehand(f.random, OtherUser, 902, 1);
            f.pages()->receiveStroke(late);
            CmdData cmd;
            cmd.setType(CmdDelete);
            cmd.setUserId(OtherUser);
            cmd.setPageId(1);
            cmd.setStrokeIds({1000 + 11});
            cmd.setFlag(FlagDeleted);
            f.pages()->dispatchCmd(cmd);
            f.pages()->showPage(1);
        }},
    {"area-resized",
        [](PaintFixture &f) {
            f.drawStroke(QPoint(200, 200));
            f.area.setPDrawArea(0, 0, 640, 480);
            f.remoteStroke(903);
            f.drawStroke(QPoint(150, 120), QPoint(5, 6));
        }},
};

void PrintTo(const Action &action, std::ostream *out)
{
    *out << action.name;
}

class PaintCacheTest : public ::testing::TestWithParam<Action>
{
};

} // namespace

TEST_P(PaintCacheTest, LayersEqualAWholeRepaint)
{
    PaintFixture f;
    f.expectLikeWholeRepaint(std::string(GetParam().name) + "-before");
    GetParam().run(f);
    f.expectLikeWholeRepaint(GetParam().name);
}

INSTANTIATE_TEST_SUITE_P(Actions, PaintCacheTest, ::testing::ValuesIn(actions),
    [](const ::testing::TestParamInfo<Action> &info) {
        std::string name = info.param.name;
        std::replace(name.begin(), name.end(), '-', '_');
        return name;
    });

TEST(PaintCachePictureTest, PictureArrivingEqualsAWholeRepaint)
{
    PaintFixture f;
    QTemporaryDir dir;
    QImage picture(120, 80, QImage::Format_ARGB32);
    picture.fill(QColor(20, 160, 60, 200));
    const QString path = dir.filePath(QStringLiteral("picture.png"));
    ASSERT_TRUE(picture.save(path));
    f.widget()->insertImage(path, false);
    QCoreApplication::processEvents();
    f.expectLikeWholeRepaint("picture-arrived");
    // A remote stroke over the picture, then the picture dropped from the selection.
    f.remoteStroke(904);
    f.page()->clearSelection();
    f.expectLikeWholeRepaint("picture-covered");
}

TEST(PaintCacheShowTest, ShowingAPageAgainPutsItsKeptLayerBack)
{
    PaintFixture f;
    const QImage shown = f.widget()->baseLayer().toImage();
    f.pages()->showPage(2);
    ASSERT_TRUE(f.pages()->findPage(1)->hasKeptLayer());
    // Page 2 paints into the same widget: nothing of page 1 stays on it.
    f.drawStroke(QPoint(100, 100));
    EXPECT_FALSE(f.widget()->baseLayer().toImage() == shown);
    f.pages()->showPage(1);
    EXPECT_FALSE(f.pages()->findPage(1)->hasKeptLayer());
    EXPECT_TRUE(f.pages()->findPage(2)->hasKeptLayer());
    EXPECT_TRUE(f.widget()->baseLayer().toImage() == shown);
}

TEST(PaintCacheShowTest, TheBudgetDropsTheLeastRecentlyShownPageFirst)
{
    PaintFixture f;
    const qint64 layerBytes = qint64(f.widget()->baseLayer().width()) * f.widget()->baseLayer().height()
        * f.widget()->baseLayer().depth() / 8;
    f.pages()->layerCache()->setBudget(2 * layerBytes);
    for (int pageId : {2, 3, 4})
        f.pages()->showPage(pageId);
    // Pages 1, 2 and 3 were hidden in that order; two fit.
    EXPECT_FALSE(f.pages()->findPage(1)->hasKeptLayer());
    EXPECT_TRUE(f.pages()->findPage(2)->hasKeptLayer());
    EXPECT_TRUE(f.pages()->findPage(3)->hasKeptLayer());
    EXPECT_EQ(f.pages()->layerCache()->usedBytes(), 2 * layerBytes);
    f.pages()->showPage(2);
    f.pages()->showPage(1);
    // Page 3 is now the least recently shown of the kept ones.
    EXPECT_FALSE(f.pages()->findPage(3)->hasKeptLayer());
    EXPECT_TRUE(f.pages()->findPage(4)->hasKeptLayer());
    EXPECT_TRUE(f.pages()->findPage(2)->hasKeptLayer());
    f.pages()->layerCache()->setBudget(0);
    EXPECT_EQ(f.pages()->layerCache()->usedBytes(), 0);
    EXPECT_FALSE(f.pages()->findPage(2)->hasKeptLayer());
}

TEST(StrokeIndexTest, QueriesFollowTheStrokesRectanglesAndKeepThePaintOrder)
{
    PaintFixture f;
    const QSharedPointer<PageRender> page = f.page();
    const auto expected = [&](const QRect &area) {
        QVector<Stroke *> found;
        for (const StrokePtr &stroke : page->strokes())
            if (stroke->boundingRect().intersects(area))
                found.append(stroke.data());
        return found;
    };
    const QRect areas[] = {QRect(0, 0, 800, 600), QRect(300, 200, 40, 40), QRect(-50, -50, 60, 60),
        QRect(700, 500, 1, 1), QRect(0, 0, 5000, 5000)};
    for (const QRect &area : areas)
        EXPECT_EQ(page->strokeIndex().query(area), expected(area));
    // A move through the selection tool and a resize of the area change rectangles behind the
    // index's back; it follows them.
    f.dragOwnStroke({{8, 8}, {200, 150}}, true);
    f.area.setPDrawArea(0, 0, 500, 400);
    for (const QRect &area : areas)
        EXPECT_EQ(page->strokeIndex().query(area), expected(area));
}
