#include "AreaTestSupport.h"

#include "data/MouseMoveData.h"
#include "model/StrokeFactory.h"

#include <QBuffer>

#include <functional>

namespace {

int countOf(const qortest::LogCapture &log, const QString &text)
{
    int n = 0;
    for (const QString &line : log.messages())
        n += line.contains(text);
    return n;
}

const QString StaticRequest = QStringLiteral("request static strokes");

BrushDataPtr remoteRecord(int pageId, int strokeId = 1, int action = ActionEnd)
{
    BrushDataPtr r(new BrushData);
    r->setUserId(9);
    r->setStrokeId(strokeId);
    r->setPageId(pageId);
    r->setDocId(QStringLiteral("doc"));
    r->setAreaWidth(800);
    r->setAreaHeight(600);
    Pen pen;
    pen.type = PenLine;
    r->setPen(pen);
    r->setPoints({Point(10, 10), Point(90, 60)});
    r->setAction(action);
    r->setFlag(FlagDrawn, true);
    return r;
}

CmdData command(int type, int pageId)
{
    CmdData cmd;
    cmd.setType(type);
    cmd.setPageId(pageId);
    cmd.setUserId(9);
    return cmd;
}

} // namespace

class PageManagerTest : public ::testing::Test, public AreaFixture
{
};

TEST_F(PageManagerTest, ShowingANewPageCreatesItAndMakesItsStackActive)
{
    qortest::LogCapture log;
    pages()->showPage(3);
    EXPECT_EQ(pages()->currentPageId(), 3);
    ASSERT_TRUE(pages()->findPage(3));
    EXPECT_EQ(pages()->undoGroup()->activeStack(), pages()->findPage(3)->undoStack());
    EXPECT_EQ(pages()->findPage(3)->pageState(), PageRender::StateShown);
    EXPECT_EQ(pages()->findPage(1)->pageState(), PageRender::StateHidden);
    EXPECT_EQ(countOf(log, StaticRequest), 1); // the teacher's only request is the creation's

    // The page already shown is only repainted: nothing is deactivated.
    pages()->showPage(3);
    EXPECT_EQ(pages()->findPage(3)->pageState(), PageRender::StateShown);
}

TEST(PageManagerStudentTest, StudentAsksAgainForAStalePage)
{
    AreaFixture f(Virovovu::RoleStudent);
    qortest::LogCapture log;
    f.pages()->showPage(3);
    EXPECT_EQ(countOf(log, StaticRequest), 2);
}

TEST_F(PageManagerTest, HidingDeactivatesTheCurrentPageWhateverTheId)
{
    pages()->showPage(2);
    pages()->hidePage(5);
    EXPECT_EQ(pages()->findPage(2)->pageState(), PageRender::StateHidden);
    EXPECT_FALSE(pages()->findPage(5));
}

TEST_F(PageManagerTest, FreezeHidesAndUnfreezeShowsTheCurrentPageOnly)
{
    pages()->getPage(2, true);
    pages()->freeze();
    EXPECT_EQ(page()->pageState(), PageRender::StateHidden);
    pages()->unfreeze();
    EXPECT_EQ(page()->pageState(), PageRender::StateShown);
    EXPECT_NE(pages()->findPage(2)->pageState(), PageRender::StateShown);

    // Without a current page neither makes one.
    area.resetArea();
    pages()->unfreeze();
    EXPECT_FALSE(pages()->findPage(-1));
}

// The log tells which of the two ran, and on which page.
TEST_F(PageManagerTest, FreezeAndUnfreezeLogUnderTheirOwnNames)
{
    pages()->showPage(2);
    qortest::LogCapture log;
    pages()->freeze();
    pages()->unfreeze();
    EXPECT_EQ(countOf(log, QStringLiteral(",PageManager::freeze:pageId:2")), 1);
    EXPECT_EQ(countOf(log, QStringLiteral(",PageManager::unfreeze:pageId:2")), 1);
}

// Stored strokes loaded for a page that is not shown leave the page hidden and the undo group
// as it was, and ask nothing more of the server.
TEST_F(PageManagerTest, StrokesLoadedWithoutShowingStayOffTheUndoGroup)
{
    QUndoStack *active = pages()->undoGroup()->activeStack();
    qortest::LogCapture log;
    pages()->unSerializatePageDataWithOutShow(5, {remoteRecord(5)});
    const QSharedPointer<PageRender> loaded = pages()->findPage(5);
    ASSERT_TRUE(loaded);
    EXPECT_EQ(loaded->strokes().size(), 1);
    EXPECT_FALSE(loaded->isStaticStale());
    EXPECT_NE(loaded->pageState(), PageRender::StateShown);
    EXPECT_FALSE(pages()->undoGroup()->stacks().contains(loaded->undoStack()));
    EXPECT_EQ(pages()->undoGroup()->activeStack(), active);
    EXPECT_EQ(countOf(log, StaticRequest), 0);
    EXPECT_TRUE(log.contains(QStringLiteral("unSerializatePageDataWithOutShow pageid = 5")));
}

// With no page shown (the current id -1), the requests meant for the shown page find none: no
// page is made up under -1, nothing is pulled or sent for it, and a picture gets no id.
TEST_F(PageManagerTest, RequestsForTheShownPageWaitForOne)
{
    area.resetArea();
    ASSERT_EQ(pages()->currentPageId(), -1);
    MouseAction press;
    press.action = MousePress;
    press.point = Point(100, 100);
    press.button = press.buttons = Qt::LeftButton;
    MouseMoveData cursor;
    cursor.userId = QStringLiteral("9");
    cursor.shown = true;
    int pictureId = 0;
    const struct
    {
        const char *name;
        std::function<void()> request;
    } requests[] = {
        {"mouse", [&] { pages()->dispatchMouseEvent(press); }},
        {"draw picture", [&] { pictureId = pages()->drawImage(QStringLiteral("http://127.0.0.1:1/a.png")); }},
        {"picture url", [&] { pages()->updateImageUrl(0, QStringLiteral("http://127.0.0.1:1/b.png"), true); }},
        {"cursor", [&] { pages()->showRemoteCursor(&cursor); }},
        {"command", [&] { pages()->onCmdClicked(Virovovu::CmdClearPage); }},
        {"insert picture", [&] { pages()->insertImage(QString(), false); }},
    };
    for (const auto &r : requests) {
        SCOPED_TRACE(r.name);
        qortest::LogCapture log;
        r.request();
        EXPECT_FALSE(pages()->findPage(-1));
        EXPECT_EQ(countOf(log, StaticRequest), 0);
        EXPECT_TRUE(log.contains(QStringLiteral("no page is shown")));
    }
    EXPECT_EQ(pictureId, -1);
    EXPECT_TRUE(sent.isEmpty());

    // Shown again, the page takes them.
    area.showPage(1);
    pages()->dispatchMouseEvent(press);
    press.action = MouseRelease;
    press.buttons = 0;
    press.point = Point(180, 140);
    pages()->dispatchMouseEvent(press);
    EXPECT_EQ(page()->strokes().size(), 1);
}

// The room may be uninitialised, and released, while its area still shows pages: the area's page
// manager reaches nothing of it from then on.
TEST_F(PageManagerTest, PagesReachNothingOfARoomThatLetTheAreaGo)
{
    const QString resend = QStringLiteral("resendStaticDataOnNetReconnecting");
    area.onRoomDisconnected(); // page 1 would be sent again when shown in the room
    room->uninit();
    qortest::LogCapture log;
    pages()->showPage(2);
    pages()->showPage(1);
    EXPECT_EQ(countOf(log, resend), 0);
    EXPECT_EQ(countOf(log, StaticRequest), 0);

    // Released, its state is gone with it: the area goes on showing pages and taking input.
    room->Release();
    room = nullptr;
    pages()->showPage(3);
    drag(QPoint(100, 100), QPoint(200, 150));
    area.setCmdType(Virovovu::CmdUndo);
    pages()->showPage(1);
    EXPECT_EQ(pages()->currentPageId(), 1);
}

TEST_F(PageManagerTest, DestroyingTheCurrentPageMovesToTheLargestIdLeft)
{
    pages()->destroyAllPages();
    for (int id : {1, 7, 4})
        pages()->showPage(id);
    QUndoStack *stack = pages()->findPage(4)->undoStack();
    ASSERT_TRUE(pages()->undoGroup()->stacks().contains(stack));
    pages()->destoryPage(4);
    EXPECT_EQ(pages()->currentPageId(), 7);
    EXPECT_FALSE(pages()->findPage(4));
    EXPECT_EQ(pages()->undoGroup()->stacks().size(), 2);

    pages()->destoryPage(1);
    pages()->showPage(7);
    pages()->destoryPage(7);
    EXPECT_EQ(pages()->currentPageId(), -1);
    EXPECT_TRUE(pages()->undoGroup()->stacks().isEmpty());
}

TEST_F(PageManagerTest, DestroyingAllPagesKeepsTheCurrentIdAndRecreatesItOnTheNextShow)
{
    pages()->destroyAllPages();
    EXPECT_TRUE(pages()->pages().isEmpty());
    EXPECT_EQ(pages()->currentPageId(), 1);
    pages()->showPage(2);
    EXPECT_TRUE(pages()->findPage(1)); // made again in order to be deactivated
    EXPECT_EQ(pages()->findPage(1)->pageState(), PageRender::StateHidden);
}

TEST_F(PageManagerTest, OnlineRoomDropsRecordsForPagesItNeverUsed)
{
    pages()->receiveStroke(remoteRecord(8));
    EXPECT_FALSE(pages()->findPage(8));
    CmdData cmd = command(CmdDelete, 8);
    pages()->dispatchCmd(cmd);
    EXPECT_FALSE(pages()->findPage(8));

    pages()->receiveStroke(remoteRecord(1));
    EXPECT_EQ(page()->strokes().size(), 1);
    EXPECT_TRUE(inkAt(QPoint(50, 35)));
}

TEST_F(PageManagerTest, UndoActsOnTheShownPageOnly)
{
    drag(QPoint(100, 100), QPoint(200, 150));
    const StrokePtr first = page()->strokes().first();
    area.showPage(2);
    drag(QPoint(100, 300), QPoint(200, 350));
    const StrokePtr second = page()->strokes().first();
    EXPECT_TRUE(area.canDo(Virovovu::CmdUndo));
    EXPECT_FALSE(area.canDo(Virovovu::CmdRedo));
    area.setCmdType(Virovovu::CmdUndo);
    EXPECT_FALSE(second->data()->isLive());
    EXPECT_TRUE(first->data()->isLive());
    EXPECT_TRUE(area.canDo(Virovovu::CmdRedo));
    EXPECT_FALSE(area.canDo(Virovovu::CmdClearPage));
}

TEST_F(PageManagerTest, PageCommandsOfOthersShowAndDestroyPages)
{
    CmdData show = command(CmdShowPage, 6);
    pages()->dispatchCmd(show);
    EXPECT_EQ(pages()->currentPageId(), 6);
    CmdData drop = command(CmdDrop, 6);
    pages()->dispatchCmd(drop); // type 6 changes nothing here
    EXPECT_TRUE(pages()->findPage(6));
    CmdData destroy = command(CmdDestroyPage, 6);
    pages()->dispatchCmd(destroy);
    EXPECT_FALSE(pages()->findPage(6));
    CmdData all = command(CmdDestroyAllPages, 0);
    pages()->dispatchCmd(all);
    EXPECT_TRUE(pages()->pages().isEmpty());
}

TEST_F(PageManagerTest, ShowCommandForAnEmptyPageZeroAsksForItsStrokes)
{
    pages()->getPage(0, true);
    qortest::LogCapture log;
    CmdData show = command(CmdShowPage, 0);
    pages()->dispatchCmd(show);
    EXPECT_EQ(countOf(log, StaticRequest), 1);

    // Page 0 not held: the only request is the one made while creating it.
    pages()->destroyAllPages();
    log.clear();
    pages()->dispatchCmd(show);
    EXPECT_EQ(countOf(log, StaticRequest), 1);
}

TEST_F(PageManagerTest, ShowCommandWaitsForTheClassToStart)
{
    room->setSyncPaused(true);
    qortest::LogCapture log;
    CmdData show = command(CmdShowPage, 4);
    pages()->dispatchCmd(show);
    EXPECT_TRUE(log.contains(QStringLiteral("room CMD_SHOWPAGE disabled because class is not started")));
    EXPECT_EQ(pages()->currentPageId(), 1);
    room->setSyncPaused(false);
}

TEST_F(PageManagerTest, PageCommandsOfATeacherReachTheRoom)
{
    pages()->sendShowPage(4);
    pages()->sendHidePage(4);
    pages()->sendDestroyPage(4);
    pages()->sendDestroyAllPages();
    const int types[] = {CmdShowPage, CmdHidePage, CmdDestroyPage, CmdDestroyAllPages};
    const int ids[] = {4, 4, 4, 1};
    ASSERT_EQ(sent.size(), 4);
    for (int i = 0; i < 4; ++i) {
        EXPECT_EQ(sent.at(i).cmdType, types[i]);
        EXPECT_EQ(sent.at(i).cmd->pageId(), ids[i]);
    }
}

TEST_F(PageManagerTest, ResetEmptiesEveryPageAndForgetsTheCurrentOne)
{
    drag(QPoint(100, 100), QPoint(200, 150));
    area.resetArea();
    EXPECT_EQ(pages()->currentPageId(), -1);
    EXPECT_TRUE(pages()->findPage(1)->strokes().isEmpty());
    EXPECT_EQ(pages()->findPage(1)->undoStack()->count(), 0);
}

TEST_F(PageManagerTest, DisconnectionMarksEveryPageForResend)
{
    pages()->getPage(5, true);
    area.onRoomDisconnected();
    for (const auto &p : pages()->pages())
        EXPECT_TRUE(p->isResendPending());
}

// A teacher's page marked while the room was away has its strokes re-sent once, when it is
// next shown in the entered room; a page shown before the room is entered is marked instead.
TEST_F(PageManagerTest, TeacherResendsAMarkedPageOnceWhenShown)
{
    const QString resend = QStringLiteral("resendStaticDataOnNetReconnecting");
    area.onRoomDisconnected();
    qortest::LogCapture log;
    pages()->showPage(2); // made after the disconnection: nothing to re-send
    EXPECT_EQ(countOf(log, resend), 0);
    pages()->showPage(1);
    EXPECT_EQ(countOf(log, resend), 1);
    EXPECT_TRUE(log.contains(QStringLiteral("pageTypeId=doc, pageId=1")));
    EXPECT_FALSE(pages()->findPage(1)->isResendPending());
    pages()->showPage(2);
    pages()->showPage(1);
    EXPECT_EQ(countOf(log, resend), 1);

    AreaFixture away(Virovovu::RoleTeacher, false);
    away.pages()->showPage(3);
    EXPECT_TRUE(away.pages()->findPage(3)->isResendPending());
}

TEST(PageManagerOfflineTest, ReplayReachesHiddenPagesWithoutPainting)
{
    AreaFixture f(Virovovu::RoleTeacher, false);
    f.pages()->receiveStroke(remoteRecord(8));
    ASSERT_TRUE(f.pages()->findPage(8));
    const QSharedPointer<PageRender> hidden = f.pages()->findPage(8);
    EXPECT_EQ(hidden->strokes().size(), 1);
    EXPECT_TRUE(hidden->isRefreshPending());
    EXPECT_FALSE(f.inkAt(QPoint(50, 35))); // page 1 is the one shown

    // A continuation of a stroke the page never saw is dropped; its end makes it.
    f.pages()->receiveStroke(remoteRecord(8, 2, ActionContinue));
    EXPECT_EQ(hidden->strokes().size(), 1);

    // Commands on the hidden page: delete touches only the author's strokes.
    CmdData del = command(CmdDelete, 8);
    del.setStrokeIds({1});
    del.setFlag(CmdFlagDelete);
    f.pages()->dispatchCmd(del);
    EXPECT_FALSE(hidden->strokes().first()->data()->isLive());
    CmdData restore = del;
    restore.setUserId(3);
    restore.setFlag(CmdFlagRestore);
    f.pages()->dispatchCmd(restore);
    EXPECT_FALSE(hidden->strokes().first()->data()->isLive());

    // The clear marks every author's listed strokes and first drops what is not live.
    f.pages()->receiveStroke(remoteRecord(8, 3));
    CmdData clear = command(CmdClear, 8);
    clear.setUserId(3);
    clear.setStrokeIds({3});
    clear.setFlag(CmdFlagClear);
    f.pages()->dispatchCmd(clear);
    ASSERT_EQ(hidden->strokes().size(), 1);
    EXPECT_TRUE(hidden->strokes().first()->data()->testFlag(FlagCleared));

    // Shown, the page paints what the replay left.
    CmdData unclear = clear;
    unclear.setFlag(CmdFlagUnclear);
    f.pages()->dispatchCmd(unclear);
    f.area.showPage(8);
    EXPECT_FALSE(hidden->isRefreshPending());
    EXPECT_TRUE(f.inkAt(QPoint(50, 35)));
}

TEST(PageManagerOfflineTest, ReplayedTextRemovalTakesTheTextOffAHiddenPage)
{
    AreaFixture f(Virovovu::RoleTeacher, false);
    BrushDataPtr text = remoteRecord(8, 4, ActionStart);
    Pen pen;
    pen.type = PenText;
    text->setPen(pen);
    text->setPoints({});
    text->setText(TextDrawable(QString(), QStringLiteral("DejaVu Sans"), 15));
    f.pages()->receiveStroke(text);
    ASSERT_EQ(f.pages()->findPage(8)->strokes().size(), 1);
    BrushDataPtr removal(new BrushData(*text));
    removal->setAction(ActionRemove);
    f.pages()->receiveStroke(removal);
    EXPECT_TRUE(f.pages()->findPage(8)->strokes().isEmpty());
}

// A page written with serializePage reads back equal into another area.
TEST_F(PageManagerTest, SerializedPageReadsBackEqual)
{
    for (int tool : {PenPen, PenLine, PenLineArrow, PenRect, PenEllipse, PenTriangle}) {
        setPen(tool);
        const int n = page()->strokes().size();
        drag(QPoint(100 + 60 * n, 100), QPoint(150 + 60 * n, 180));
    }
    roomData()->setPen([] { Pen p; p.type = PenImage; return p; }());
    page()->drawImage(QStringLiteral("http://127.0.0.1:1/a.png"));
    BrushDataPtr text = remoteRecord(1, 20, ActionTextFinished);
    Pen textPen;
    textPen.type = PenText;
    text->setPen(textPen);
    text->setPoints({Point(300, 400)});
    text->setText(TextDrawable(QStringLiteral("hello"), QStringLiteral("DejaVu Sans"), 15));
    text->setWidth(80);
    text->setHeight(20);
    text->updateTextPosition(80);
    pages()->receiveStroke(text);
    ASSERT_EQ(page()->strokes().size(), 8);

    QByteArray bytes;
    {
        QDataStream out(&bytes, QIODevice::WriteOnly);
        area.serializePage(&out, 1);
    }
    QDataStream in(bytes);
    const QList<BrushDataPtr> back = PageRender::readRecords(in);
    ASSERT_EQ(back.size(), page()->strokes().size());
    for (int i = 0; i < back.size(); ++i) {
        SCOPED_TRACE(i);
        EXPECT_EQ(*back.at(i), *page()->strokes().at(i)->data());
    }
    QByteArray rewritten;
    {
        QDataStream out(&rewritten, QIODevice::WriteOnly);
        out << qint32(back.size());
        for (const BrushDataPtr &r : back)
            out << r.data();
    }
    EXPECT_EQ(rewritten, bytes);

    // Read into a page of its own, every stroke is made again.
    QDataStream again(bytes);
    area.unSerializePage(&again, 9, false);
    const QSharedPointer<PageRender> copy = pages()->findPage(9);
    ASSERT_TRUE(copy);
    ASSERT_EQ(copy->strokes().size(), 8);
    for (int i = 0; i < 8; ++i)
        EXPECT_EQ(copy->strokes().at(i)->kind(), page()->strokes().at(i)->kind());
}
