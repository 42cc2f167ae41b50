// The share frame, its buttons and the source dialog on a real X display: what a press, a drag
// and the end buttons send, how the head bar folds, and what the dialog answers.
#include "view/sharescreenview/ScreenshareDialog.h"
#include "view/sharescreenview/ScreenshareTool.h"
#include "view/sharescreenview/ShareScreenButton.h"
#include "view/sharescreenview/ShareScreenWidget.h"
#include "TestSupport.h"
#include "tests/KeepLocal.h"

#include <QCheckBox>
#include <QCoreApplication>
#include <QCursor>
#include <QFile>
#include <QGuiApplication>
#include <QLabel>
#include <QMouseEvent>
#include <QPixmap>
#include <QRegularExpression>
#include <QScreen>
#include <QSignalSpy>
#include <QTemporaryDir>
#include <QTest>
#include <QToolButton>
#include <gtest/gtest.h>

namespace {

// Delivers the event synchronously, so its effect can be checked on the next line. The default
// global position (-1, -1) means "map pos through the widget". A move names no changed button,
// anything else names the left one; buttons is the state after the event, so a release passes
// NoButton.
void sendMouse(QWidget *w, QEvent::Type type, const QPoint &pos, Qt::MouseButtons buttons,
               const QPoint &globalPos = QPoint(-1, -1))
{
    QMouseEvent event(type, pos, globalPos == QPoint(-1, -1) ? w->mapToGlobal(pos) : globalPos,
                      type == QEvent::MouseMove ? Qt::NoButton : Qt::LeftButton, buttons, Qt::NoModifier);
    QCoreApplication::sendEvent(w, &event);
}

QRect primary()
{
    return QGuiApplication::primaryScreen()->geometry();
}

// A head-bar drag by the given offset, delivered as the bar's mouse events.
void dragBar(DragBaseLabel *bar, const QPoint &offset)
{
    // The pointer moves on the screen while the bar moves under it.
    const QPoint from(bar->width() / 2, 10);
    // Taken once, before the press: the bar moves during the drag, so mapping the local point
    // again later would count the bar's own travel a second time.
    const QPoint globalFrom = bar->mapToGlobal(from);
    sendMouse(bar, QEvent::MouseButtonPress, from, Qt::LeftButton, globalFrom);
    for (int i = 1; i <= 5; ++i) {
        // The local point stays the same and only the global one advances. For an offset of (100,
        // 50) the steps are (20, 10), (40, 20) and so on up to the full offset.
        sendMouse(bar, QEvent::MouseMove, from, Qt::LeftButton, globalFrom + offset * i / 5);
        QCoreApplication::processEvents(); // the move is queued
    }
    // The release repeats the last move's position, so it adds no travel of its own.
    sendMouse(bar, QEvent::MouseButtonRelease, from, Qt::NoButton, globalFrom + offset);
    QCoreApplication::processEvents();
}

} // namespace

TEST(ShareScreenButtonTest, APressAndReleaseClicksButAMoveInBetweenDoesNot)
{
    ShareScreenButton button(nullptr);
    button.resize(115, 30);
    // The pairs are picture and colour for the normal, hovered and pressed looks, in that order.
    button.setImages("n.png", "#000001", "h.png", "#000002", "p.png", "#000003");
    QSignalSpy clicks(&button, &ShareScreenButton::signal_Clicked);

    sendMouse(&button, QEvent::MouseButtonPress, {5, 5}, Qt::LeftButton);
    EXPECT_EQ(button.shownIcon(), "p.png");
    sendMouse(&button, QEvent::MouseButtonRelease, {5, 5}, Qt::NoButton);
    EXPECT_EQ(clicks.count(), 1);
    // After the release the mouse still counts as being over the button, so the hover picture
    // follows and not the normal one.
    EXPECT_EQ(button.shownIcon(), "h.png");

    sendMouse(&button, QEvent::MouseButtonPress, {5, 5}, Qt::LeftButton);
    // A shift of (2, 1) is enough to turn the press into something other than a click, so the
    // count below stays at 1.
    sendMouse(&button, QEvent::MouseMove, {7, 6}, Qt::LeftButton);
    sendMouse(&button, QEvent::MouseButtonRelease, {7, 6}, Qt::NoButton);
    EXPECT_EQ(clicks.count(), 1);
}

TEST(ShareScreenButtonTest, ASelectedButtonKeepsThePressedLookWhenTheMouseLeaves)
{
    ShareScreenButton button(nullptr);
    button.setImages("n.png", "#000001", "h.png", "#000002", "p.png", "#000003");
    // The first sheet is for the unselected state, the second for the selected one; the blue of
    // the second is what shows that the selection applied it.
    button.setStyleSheets("ShareScreenButton{}", "ShareScreenButton{background-color: #3d85d7;border-radius: 4px;}");
    button.setSelected(true);
    EXPECT_EQ(button.shownIcon(), "p.png");
    EXPECT_TRUE(button.styleSheet().contains("#3d85d7"));
    // Leaving would put an unselected button back to its normal look; the selection has to outrank
    // it until setSelected(false).
    QEvent leave(QEvent::Leave);
    QCoreApplication::sendEvent(&button, &leave);
    EXPECT_EQ(button.shownIcon(), "p.png");
    button.setSelected(false);
    EXPECT_EQ(button.shownIcon(), "n.png");
    EXPECT_EQ(button.shownColor(), "#000001");
}

// Gives each test a shown tool of 800 by 600 at (300, 200), sharing an area and with computer
// sound on. The area signals of the set-up are dropped, so a test counts only the updates it
// causes itself.
class ScreenshareToolTest : public ::testing::Test
{
protected:
    void SetUp() override
    {
        tool = std::make_unique<ScreenshareTool>(nullptr, true);
        areas = std::make_unique<QSignalSpy>(tool.get(), &ScreenshareTool::signal_shareAreaChanged);
        tool->setGeometry(300, 200, 800, 600);
        tool->shareArea();
        ASSERT_TRUE(QTest::qWaitForWindowExposed(tool.get()));
        // Queued area updates from showing the window are let through first and then cleared;
        // otherwise a late one would be counted as the test's own.
        QCoreApplication::processEvents();
        areas->clear();
    }
    // Rebuilds the rectangle from the signal's four arguments: x, y, width, height. At least one
    // signal must have been recorded, which is why the callers assert the count first.
    QRect lastArea() const
    {
        const QList<QVariant> &a = areas->last();
        return QRect(a[0].toInt(), a[1].toInt(), a[2].toInt(), a[3].toInt());
    }
    void dragHeadBar(const QPoint &offset) { dragBar(tool->headBar(), offset); }
    std::unique_ptr<ScreenshareTool> tool;
    std::unique_ptr<QSignalSpy> areas;
};

TEST_F(ScreenshareToolTest, TheShareAreaIsTheWindowLessItsBorderAndAtLeast512By382)
{
    // The border takes 4 pixels on each side: 300 + 4, 200 + 4, 800 - 8 and 600 - 8.
    EXPECT_EQ(tool->shareRect(), QRect(304, 204, 792, 592));
    // Less the border, 100 by 100 would leave only 92 by 92; the minimum takes over instead.
    tool->resize(100, 100);
    EXPECT_EQ(tool->shareRect().size(), QSize(512, 382));
}

TEST_F(ScreenshareToolTest, AHeadBarDragSendsOneAreaUpdate)
{
    // Five moves and a release must come out as a single signal that carries the final place: 304
    // + 100 and 204 + 50, with the size unchanged.
    dragHeadBar(QPoint(100, 50));
    ASSERT_EQ(areas->count(), 1);
    EXPECT_EQ(lastArea(), QRect(404, 254, 792, 592));
}

TEST_F(ScreenshareToolTest, AnEdgeResizeSendsOneAreaUpdateOnRelease)
{
    // The base's hit test reads the cursor: hover the right edge first.
    const QPoint edge(tool->geometry().right() - 1, tool->geometry().center().y());
    QCursor::setPos(edge);
    // A move with no button held lets the window notice the edge under the cursor; the press that
    // follows then starts a resize there.
    sendMouse(tool.get(), QEvent::MouseMove, tool->mapFromGlobal(edge), Qt::NoButton, edge);
    sendMouse(tool.get(), QEvent::MouseButtonPress, tool->mapFromGlobal(edge), Qt::LeftButton, edge);
    for (int dx : {20, 50, 100}) {
        const QPoint to = edge + QPoint(dx, 0);
        QCursor::setPos(to);
        sendMouse(tool.get(), QEvent::MouseMove, tool->mapFromGlobal(to), Qt::LeftButton, to);
    }
    // The window has been resized three times by now, but nothing is announced while the button is
    // down.
    EXPECT_EQ(areas->count(), 0);
    const QPoint end = edge + QPoint(100, 0);
    sendMouse(tool.get(), QEvent::MouseButtonRelease, tool->mapFromGlobal(end), Qt::NoButton, end);
    ASSERT_EQ(areas->count(), 1);
    // The window now spans x 300 to 1198, which is 899 pixels, and 899 - 8 = 891. It grew by 99
    // and not 100 because the grab point lay one pixel inside the edge.
    EXPECT_EQ(lastArea(), QRect(304, 204, 891, 592)); // the right edge followed the pointer to x 1198
}

TEST_F(ScreenshareToolTest, ADragThatLeavesTheScreenIsPulledBackWithOneUpdate)
{
    // With a width of 800 the window's last column is 101 pixels short of the screen's, so the
    // drag by 600 below would carry it 499 pixels past the edge.
    tool->move(primary().right() - 900, 200);
    // The programmatic move may announce an area too; it is flushed and cleared so that only the
    // drag is counted.
    QCoreApplication::processEvents();
    areas->clear();
    // Moves off the screen are clamped to the primary screen: the window ends wholly on it.
    dragHeadBar(QPoint(600, 0));
    ASSERT_EQ(areas->count(), 1);
    EXPECT_TRUE(primary().contains(tool->geometry())) << qPrintable(QString("%1,%2").arg(tool->x()).arg(tool->width()));
}

TEST_F(ScreenshareToolTest, InFullScreenTheHeadBarDoesNotMoveTheWindow)
{
    tool->shareFullScreen();
    // The window system applies the new geometry asynchronously, so the test waits for it before
    // taking the reference rectangle.
    ASSERT_TRUE(qortest::waitUntil([&] { return tool->geometry() == primary(); }));
    QCoreApplication::processEvents();
    const QRect before = tool->geometry();
    areas->clear();
    dragHeadBar(QPoint(100, 50));
    EXPECT_EQ(tool->geometry(), before);
    EXPECT_EQ(areas->count(), 0);
}

TEST_F(ScreenshareToolTest, TheEndIsAskedOnceByButtonAndClose)
{
    QSignalSpy ends(tool.get(), &ScreenshareTool::signal_onEnd);
    QToolButton *end = tool->findChild<QToolButton *>("endButton");
    ASSERT_NE(end, nullptr);
    // Three requests to end, two clicks and a close, may lead to one signal only, so a listener
    // does not have to guard against repeats.
    end->click();
    end->click();
    tool->close();
    EXPECT_EQ(ends.count(), 1);
}

TEST_F(ScreenshareToolTest, TheComputerSoundButtonTogglesAndSetComputerSoundAnnouncesIt)
{
    QSignalSpy sound(tool.get(), &ScreenshareTool::signal_onComputerSound);
    // The tool was built with the sound option, and the sound starts switched on; the first click
    // therefore switches it off.
    EXPECT_TRUE(tool->isComputerSoundOn());
    ShareScreenButton *button = tool->findChild<ShareScreenButton *>("computerSoundButton");
    ASSERT_NE(button, nullptr);
    sendMouse(button, QEvent::MouseButtonPress, {5, 5}, Qt::LeftButton);
    sendMouse(button, QEvent::MouseButtonRelease, {5, 5}, Qt::NoButton);
    ASSERT_EQ(sound.count(), 1);
    EXPECT_FALSE(sound.last()[0].toBool());
    EXPECT_TRUE(button->shownIcon().endsWith("soundclose_normal.png"));
    // A change made from code is announced just as a click is, which brings the count to 2.
    tool->setComputerSound(true);
    ASSERT_EQ(sound.count(), 2);
    EXPECT_TRUE(tool->isComputerSoundOn());

    // Built without the sound option, the tool stays silent when the sound is set to false, and
    // its head bar is 330 wide instead of 417.
    ScreenshareTool silent(nullptr, false);
    QSignalSpy none(&silent, &ScreenshareTool::signal_onComputerSound);
    silent.setComputerSound(false);
    EXPECT_EQ(none.count(), 0);
    EXPECT_EQ(silent.headBar()->width(), 330);
}

TEST_F(ScreenshareToolTest, TheClockCountsHoursPastNinetyNine)
{
    // This is 359999 seconds, or 99:59:59, so a single tick has to carry into a third hour digit
    // instead of wrapping to 00.
    tool->startClock(100 * 3600 - 1);
    ASSERT_TRUE(qortest::waitUntil([&] { return tool->clockText() == "100:00:00"; }, 3000)) << qPrintable(tool->clockText());
    QLabel *clock = tool->findChild<QLabel *>("clockLabel");
    ASSERT_NE(clock, nullptr);
    // The label's style is expected as bare declarations; a closing brace without its opening one
    // would make Qt reject the sheet.
    EXPECT_FALSE(clock->styleSheet().contains('}'));
}

TEST_F(ScreenshareToolTest, TheHeadBarFoldsAfterTheMouseLeavesAndUnfoldsOnEnter)
{
    // The event is sent by hand, so the result does not depend on where the real pointer is.
    // Folding comes after a delay, hence the wait; unfolding is checked right after the enter
    // event.
    QEvent leave(QEvent::Leave);
    QCoreApplication::sendEvent(tool->headBar(), &leave);
    ASSERT_TRUE(qortest::waitUntil([&] { return tool->isHeadBarFolded(); }, 8000));
    EXPECT_EQ(tool->headBar()->size(), QSize(44, 24));
    // The folded handle stays centred on the window: (800 - 44) / 2 = 378.
    EXPECT_EQ(tool->headBar()->x(), (tool->width() - 44) / 2);
    QEvent enter(QEvent::Enter);
    QCoreApplication::sendEvent(tool->headBar(), &enter);
    EXPECT_FALSE(tool->isHeadBarFolded());
    EXPECT_EQ(tool->headBar()->size(), QSize(417, 44));
}

TEST_F(ScreenshareToolTest, OnlyTheBorderAndHeadBarTakeTheMouse)
{
    // The mask is in window coordinates. Outside it the window takes no mouse input, so the middle
    // of the shared area, here (400, 300), leaves clicks to whatever lies beneath.
    const QRegion mask = tool->mask();
    EXPECT_FALSE(mask.contains(QPoint(400, 300)));
    EXPECT_TRUE(mask.contains(QPoint(1, 300)));
    EXPECT_TRUE(mask.contains(tool->headBar()->geometry().center()));
}

TEST(ScreenshareDialogTest, TheThumbnailsActAsARadioGroup)
{
    ScreenshareDialog dialog(nullptr, true);
    const QList<ScreenshareThumbnaiButton *> thumbs = dialog.thumbnails();
    ASSERT_EQ(thumbs.size(), 2);
    EXPECT_TRUE(dialog.isFullScreen());
    EXPECT_TRUE(thumbs[0]->isChecked());
    thumbs[0]->click(); // clicking the selected one keeps it
    EXPECT_TRUE(thumbs[0]->isChecked());
    EXPECT_TRUE(dialog.isFullScreen());
    thumbs[1]->click();
    EXPECT_FALSE(thumbs[0]->isChecked());
    EXPECT_TRUE(thumbs[1]->isChecked());
    EXPECT_FALSE(dialog.isFullScreen());
    EXPECT_TRUE(thumbs[1]->shownIcon().endsWith("sharearea_checked.png"));

    // The first argument picks full screen over area, the second sets the computer sound box.
    dialog.setSelection(true, false);
    EXPECT_TRUE(dialog.isFullScreen());
    dialog.setSelection(false, true);
    EXPECT_FALSE(dialog.isFullScreen());
    EXPECT_TRUE(dialog.isComputerSoundChecked());
}

// The cross, the box's indicator, the help mark and both looks of each source are drawn from
// pictures that must be in the resources, or the dialog shows empty buttons.
TEST(ScreenshareDialogTest, EveryPictureTheDialogShowsIsInTheResources)
{
    ScreenshareDialog dialog(nullptr, true);
    QStringList pictures;
    // Captures the path between the quotes of each url('...') in a style sheet.
    const QRegularExpression url(QStringLiteral("url\\('([^']+)'\\)"));
    const QList<QWidget *> styled{dialog.closeButton(), dialog.computerSoundBox()};
    for (const QWidget *w : styled) {
        for (auto it = url.globalMatch(w->styleSheet()); it.hasNext();)
            pictures << it.next().captured(1);
    }
    // The fixed count keeps the test from passing on nothing: if the expression stopped matching,
    // the loop below would have no style sheet pictures to check.
    EXPECT_EQ(pictures.size(), 3);
    for (ScreenshareThumbnaiButton *thumb : dialog.thumbnails()) {
        // Checked and unchecked thumbnails show different pictures, so both states are set and
        // read.
        for (bool checked : {false, true}) {
            thumb->setChecked(checked);
            pictures << thumb->shownIcon();
        }
    }
    for (const QString &picture : qAsConst(pictures))
        EXPECT_FALSE(QPixmap(picture).isNull()) << picture.toStdString();
    // The label returns a null pointer when no pixmap was set, and a null pixmap when one was set
    // but could not be loaded; both are ruled out.
    ASSERT_NE(dialog.helpLabel()->pixmap(), nullptr);
    EXPECT_FALSE(dialog.helpLabel()->pixmap()->isNull());
}

TEST(ScreenshareDialogTest, WithoutTheSoundOptionTheBoxAndHelpAreHidden)
{
    ScreenshareDialog dialog(nullptr, false);
    // The dialog is never shown, so isVisible() would be false in either case. isVisibleTo() tells
    // whether the widget would appear along with the dialog, which is what the option decides.
    EXPECT_FALSE(dialog.computerSoundBox()->isVisibleTo(&dialog));
    EXPECT_FALSE(dialog.helpLabel()->isVisibleTo(&dialog));
    EXPECT_FALSE(dialog.isComputerSoundChecked());
}

TEST(ScreenshareDialogTest, WithoutAMainWindowExecRefusesAtOnce)
{
    ScreenshareDialog dialog(nullptr, true);
    // The call has to return 0 by itself, since nothing in this test would end a dialog that
    // waited for an answer.
    EXPECT_EQ(dialog.exec(), 0);
    EXPECT_FALSE(dialog.isVisible());
}

// A left-button drag carries the dialog by the mouse's travel; after the release a move leaves it.
TEST(ScreenshareDialogTest, ALeftButtonDragCarriesTheDialogUntilReleased)
{
    ScreenshareDialog dialog(nullptr, true);
    dialog.move(200, 100);
    // Unlike sendMouse, this takes the changed button as well, so a right-button press can be
    // sent. The global point follows from where the dialog stands at that moment.
    auto send = [&dialog](QEvent::Type type, const QPoint &local, Qt::MouseButton button, Qt::MouseButtons held) {
        QMouseEvent event(type, local, dialog.mapToGlobal(local), button, held, Qt::NoModifier);
        QCoreApplication::sendEvent(&dialog, &event);
    };
    send(QEvent::MouseButtonPress, QPoint(10, 10), Qt::LeftButton, Qt::LeftButton);
    send(QEvent::MouseMove, QPoint(30, 25), Qt::NoButton, Qt::LeftButton);
    // The press was at global (210, 110) and the move at (230, 125): a travel of (20, 15) added to
    // (200, 100).
    EXPECT_EQ(dialog.pos(), QPoint(220, 115));
    // The dialog now stands under the mouse where the drag began.
    send(QEvent::MouseMove, QPoint(10, 10), Qt::NoButton, Qt::LeftButton);
    // Local (10, 10) now maps to (230, 125) again, the same global point as before, so there is no
    // travel and the dialog must not jump.
    EXPECT_EQ(dialog.pos(), QPoint(220, 115));
    send(QEvent::MouseButtonRelease, QPoint(10, 10), Qt::LeftButton, Qt::NoButton);
    send(QEvent::MouseMove, QPoint(50, 50), Qt::NoButton, Qt::NoButton);
    EXPECT_EQ(dialog.pos(), QPoint(220, 115));
    // Only the left button starts a drag; a right-button press and move leave the dialog in place.
    send(QEvent::MouseButtonPress, QPoint(10, 10), Qt::RightButton, Qt::RightButton);
    send(QEvent::MouseMove, QPoint(40, 40), Qt::NoButton, Qt::RightButton);
    EXPECT_EQ(dialog.pos(), QPoint(220, 115));
}

TEST(ShareScreenWidgetTest, ANewFrameSharesTheAreaUnderItsHeadBarWithoutSound)
{
    ShareScreenWidget frame(nullptr);
    EXPECT_FALSE(frame.isComputerSoundOn());
    frame.setGeometry(300, 200, 800, 600);
    frame.show();
    ASSERT_TRUE(QTest::qWaitForWindowExposed(&frame));
    // The display may still report an older size of the window after it is exposed.
    ASSERT_TRUE(qortest::waitUntil([&] { return frame.geometry() == QRect(300, 200, 800, 600); }))
        << frame.geometry().width() << "x" << frame.geometry().height();
    // The margins are 2 pixels left, right and below, and 40 above for the head bar: 300 + 2, 200
    // + 40, 800 - 4 and 600 - 42.
    EXPECT_EQ(frame.shareRect(), QRect(302, 240, 796, 558));
    frame.resize(100, 100);
    // By the same margins this is the area of a 520 by 390 frame, although 100 by 100 was asked
    // for.
    EXPECT_EQ(frame.shareRect().size(), QSize(516, 348));
    EXPECT_TRUE(frame.findChild<ShareScreenButton *>("shareAreaButton")->isSelected());
}

TEST(ShareScreenWidgetTest, AHeadBarDragSendsOneAreaUpdate)
{
    ShareScreenWidget frame(nullptr);
    frame.setGeometry(300, 200, 800, 600);
    frame.show();
    ASSERT_TRUE(QTest::qWaitForWindowExposed(&frame));
    ASSERT_TRUE(qortest::waitUntil([&] { return frame.geometry() == QRect(300, 200, 800, 600); }));
    QCoreApplication::processEvents();
    QSignalSpy areas(&frame, &ShareScreenWidget::signal_ShareAreaChanged);
    // Each drag reports once, the area under the head bar where the drag left the frame.
    for (int drag = 1; drag <= 2; ++drag) {
        dragBar(frame.headBar(), QPoint(100, 50));
        ASSERT_EQ(areas.count(), drag);
        const QList<QVariant> &a = areas.last();
        EXPECT_EQ(QRect(a[0].toInt(), a[1].toInt(), a[2].toInt(), a[3].toInt()),
                  QRect(302 + 100 * drag, 240 + 50 * drag, 796, 558));
    }
}

TEST(ShareScreenWidgetTest, FullScreenSharesTheScreenAndTheEndIsAskedOnce)
{
    // The full-screen button's click beacon goes to a local address: a client context of a
    // settings file of this test's own.
    QTemporaryDir app;
    ASSERT_TRUE(qortest::writeFile(app.filePath("app.ini"), R"({"appId":"app1"})"));
    qputenv("QOR_APP_DIR", QFile::encodeName(app.path()));
    qputenv("XDG_DATA_HOME", QFile::encodeName(app.filePath("data")));
    const contexttest::LocalReportsContext reports;
    ShareScreenWidget frame(nullptr);
    frame.setGeometry(300, 200, 800, 600);
    frame.show();
    ASSERT_TRUE(QTest::qWaitForWindowExposed(&frame));
    QSignalSpy areas(&frame, &ShareScreenWidget::signal_ShareAreaChanged);
    QSignalSpy cancels(&frame, &ShareScreenWidget::signal_ShareAreaCancelled);
    ShareScreenButton *full = frame.findChild<ShareScreenButton *>("fullScreenButton");
    sendMouse(full, QEvent::MouseButtonPress, {5, 5}, Qt::LeftButton);
    sendMouse(full, QEvent::MouseButtonRelease, {5, 5}, Qt::NoButton);
    ASSERT_FALSE(areas.isEmpty());
    const QList<QVariant> &a = areas.last();
    // In full screen the head bar takes nothing off the top; only 2 pixels go on each side, so a
    // 1920 by 1080 screen at the origin gives (2, 2) and 1916 by 1076.
    EXPECT_EQ(QRect(a[0].toInt(), a[1].toInt(), a[2].toInt(), a[3].toInt()), primary().adjusted(2, 2, -2, -2));
    EXPECT_TRUE(full->isSelected());

    ShareScreenButton *end = frame.findChild<ShareScreenButton *>("endButton");
    sendMouse(end, QEvent::MouseButtonPress, {5, 5}, Qt::LeftButton);
    sendMouse(end, QEvent::MouseButtonRelease, {5, 5}, Qt::NoButton);
    // Closing after the end button must not cancel a second time.
    frame.close();
    EXPECT_EQ(cancels.count(), 1);
}

// Every look of every bar button, in both modes and both sound states, and the folded bar's
// handle are drawn from pictures that must be in the resources, or the bars show bare texts.
TEST(ShareBarPicturesTest, EveryPictureTheShareBarsShowIsInTheResources)
{
    QStringList pictures;
    // Records the normal and the hover picture of a button. The selection is lifted first, because
    // a selected button keeps its pressed look. A failed assertion leaves only this lambda, not
    // the test.
    const auto looksOf = [&pictures](ShareScreenButton *button) {
        ASSERT_NE(button, nullptr);
        button->setSelected(false);
        pictures << button->shownIcon();
        QEvent enter(QEvent::Enter);
        QCoreApplication::sendEvent(button, &enter);
        pictures << button->shownIcon();
    };
    const auto click = [](ShareScreenButton *button) {
        sendMouse(button, QEvent::MouseButtonPress, {5, 5}, Qt::LeftButton);
        sendMouse(button, QEvent::MouseButtonRelease, {5, 5}, Qt::NoButton);
    };

    ScreenshareTool tool(nullptr, true);
    for (bool sound : {true, false}) {
        tool.setComputerSound(sound);
        for (const char *name : {"computerSoundButton", "newShareButton"})
            looksOf(tool.findChild<ShareScreenButton *>(name));
    }
    QToolButton *handle = tool.findChild<QToolButton *>("handleButton");
    ASSERT_NE(handle, nullptr);
    const QRegularExpressionMatch url = QRegularExpression(QStringLiteral("url\\('([^']+)'\\)")).match(handle->styleSheet());
    ASSERT_TRUE(url.hasMatch());
    pictures << url.captured(1);

    ShareScreenWidget frame(nullptr);
    frame.setGeometry(300, 200, 800, 600);
    ShareScreenButton *sound = frame.findChild<ShareScreenButton *>("computerSoundButton");
    for (const char *mode : {"shareAreaButton", "fullScreenButton"}) {
        click(frame.findChild<ShareScreenButton *>(mode));
        // Two clicks per mode show the buttons in both sound states and leave the sound as it was
        // before the loop.
        for (int toggle = 0; toggle < 2; ++toggle) {
            click(sound);
            for (const char *name : {"shareAreaButton", "fullScreenButton", "computerSoundButton", "endButton"})
                looksOf(frame.findChild<ShareScreenButton *>(name));
        }
    }
    pictures.removeDuplicates();
    // 41 entries are collected: 8 from the tool's buttons, 1 from the handle and 32 from the
    // frame. Buttons that look alike in several states repeat their pictures, which leaves 24
    // different ones.
    EXPECT_EQ(pictures.size(), 4 + 20);
    for (const QString &picture : qAsConst(pictures))
        EXPECT_FALSE(QPixmap(picture).isNull()) << picture.toStdString();
}
