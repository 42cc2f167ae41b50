// The small-class chat window, its snapshot bubble, the snapshot button and the floating chat
// window of the large class.
#include "ChatTestSupport.h"

#include "adapter/imsession/NotificationCenter.h"
#include "view/headview/ClickableQLabel.h"
#include "view/MainWindow.h"
#include "view/chatviews/CSnapshotButton.h"
#include "view/chatviews/ChatView.h"
#include "view/chatviews/SmallClassChatView.h"
#include "view/exploreframe/ImFrame.h"

#include <QApplication>
#include <QMouseEvent>
#include <QPushButton>
#include <QSignalSpy>
#include <QTest>
#include <QUrl>

#include <memory>

namespace {

using qortest::waitUntil;

// gtest builds a new fixture for each test, so every case below starts as student s1 in a small
// class. Cases that need another state change it themselves, by clearing the class or switching
// its mode.
class SmallClassChatTest : public chattest::ChatFixture
{
protected:
    void SetUp() override
    {
        // The base fixture has to be set up before join() can put the student into a class.
        ChatFixture::SetUp();
        join(QStringLiteral("student"), QStringLiteral("s1"), QStringLiteral("smallClass"));
    }
};

// Showing and hiding through the notification leaves signal_hide silent; the close button hides
// the window and also emits it. The spy therefore stays at 0 after the request and reaches 1 after
// the click.
TEST_F(SmallClassChatTest, TheChatWindowHidesByItsButtonOrByRequest)
{
    SmallClassChatView window;
    EXPECT_EQ(SmallClassChatView::current(), &window);
    ASSERT_NE(window.imFrame(), nullptr);
    EXPECT_EQ(window.size(), QSize(340, 590));
    QSignalSpy hidden(&window, &SmallClassChatView::signal_hide);
    emit NotificationCenter::instance()->signal_showSmallClassChatView(true);
    EXPECT_TRUE(window.isVisible());
    emit NotificationCenter::instance()->signal_showSmallClassChatView(false);
    EXPECT_FALSE(window.isVisible());
    EXPECT_EQ(hidden.count(), 0);
    window.slot_showSmallClassChatView(true);
    // The button is looked up by object name, so renaming it in the window makes findChild()
    // return null and this line crash.
    window.findChild<QPushButton *>(QStringLiteral("smallClassChatClose"))->click();
    EXPECT_FALSE(window.isVisible());
    EXPECT_EQ(hidden.count(), 1);

    // An earlier window deleted after its successor was built leaves the successor current.
    auto earlier = std::make_unique<SmallClassChatView>();
    SmallClassChatView successor;
    earlier.reset();
    EXPECT_EQ(SmallClassChatView::current(), &successor);
}

// Positions are screen coordinates, although the window is given the main window as parent. Each
// expected corner is the cursor minus the grip, clamped between (0, 0) and (right, bottom).
TEST_F(SmallClassChatTest, DraggingKeepsTheChatWindowInsideTheMainWindow)
{
    MainWindow main;
    main.show();
    SmallClassChatView window(&main);
    window.slot_showSmallClassChatView(true);
    const QPoint origin = main.mapToGlobal(QPoint(0, 0));
    const QPoint start = origin + QPoint(10, 10);
    // Where the press lands inside the chat window. In the first case the cursor goes to (50, 45),
    // and taking off (20, 15) leaves the corner at (30, 30). For (-200, -300) the result would be
    // (-220, -315), which is held at (0, 0).
    const QPoint grip(20, 15);
    const int right = main.width() - window.width();
    const int bottom = main.height() - window.height();
    // More than 40 pixels of play on both axes keeps the (30, 30) case clear of the clamp.
    ASSERT_GT(right, 40);
    ASSERT_GT(bottom, 40);
    // Follows Qt's convention: a move names no changed button but lists the held one, while a
    // release names its button and lists none as held. The local position is worked out anew per
    // event because the window moves in between.
    auto send = [&](QEvent::Type type, const QPoint &global, Qt::MouseButton button) {
        QMouseEvent event(type, window.mapFromGlobal(global), global, type == QEvent::MouseMove ? Qt::NoButton : button,
                          type == QEvent::MouseButtonRelease ? Qt::NoButton : button, Qt::NoModifier);
        QApplication::sendEvent(&window, &event);
        return event.isAccepted();
    };
    const struct
    {
        const char *name;
        Qt::MouseButton button;
        QPoint cursor; // inside the main window
        QPoint placed; // the chat window's corner inside the main window
        bool pressTaken;
    } cases[] = {
        {"inside", Qt::LeftButton, {50, 45}, {30, 30}, true},
        {"past the left and top", Qt::LeftButton, {-200, -300}, {0, 0}, true},
        {"past the right and bottom", Qt::LeftButton, {5000, 5000}, {right, bottom}, true},
        {"with the right button", Qt::RightButton, {50, 45}, {10, 10}, false},
    };
    for (const auto &c : cases) {
        SCOPED_TRACE(c.name);
        // The previous case left the window elsewhere, so each one starts again from (10, 10).
        window.move(start);
        // A right-button press is left unaccepted and starts no drag, which is why that case ends
        // where it began.
        EXPECT_EQ(send(QEvent::MouseButtonPress, start + grip, c.button), c.pressTaken);
        send(QEvent::MouseMove, origin + c.cursor, c.button);
        send(QEvent::MouseButtonRelease, origin + c.cursor, c.button);
        EXPECT_EQ(window.pos(), origin + c.placed);
    }
}

TEST_F(SmallClassChatTest, TheBubbleSitsAboveItsAnchorAndAsksForSnapshots)
{
    QWidget host;
    host.setGeometry(300, 300, 200, 100);
    auto *anchor = new QWidget(&host);
    anchor->setGeometry(50, 50, 40, 24);
    host.show();
    SmallclassChatPopView popup;
    popup.setupUi();
    popup.showAt(anchor);
    // The anchor's place is read back from the screen, since the window system may shift the host.
    // A corner at (350, 350) would put the bubble at (293, 262).
    const QPoint corner = anchor->mapToGlobal(QPoint(0, 0));
    EXPECT_EQ(popup.pos(), QPoint(corner.x() - 57, corner.y() - 88));
    EXPECT_EQ(popup.findChildren<ClickableQLabel *>().size(), 2);

    QSignalSpy snapshots(NotificationCenter::instance(), &NotificationCenter::signal_takeSnapshot);
    QSignalSpy chatShown(NotificationCenter::instance(), &NotificationCenter::signal_showSmallClassChatView);
    ReportBeacons beacons;
    // The first item asks for the chat window to be hidden at once and for the snapshot later, so
    // the spy must still read 0 before the event loop runs.
    popup.slot_labelclicked();
    EXPECT_EQ(chatShown.count(), 1);
    EXPECT_FALSE(chatShown.at(0).at(0).toBool());
    EXPECT_EQ(snapshots.count(), 0); // a moment later
    ASSERT_TRUE(waitUntil([&] { return snapshots.count() == 1; }));
    EXPECT_EQ(snapshots.at(0).at(0).toString(), QStringLiteral("im"));
    // The report also arrives later; the assertion keeps first() from being called on an empty
    // list.
    ASSERT_TRUE(waitUntil([&] { return !beacons.with("subopt", "hide_chatview_printscreen").isEmpty(); }));
    const qortest::Beacon hideReport = beacons.with("subopt", "hide_chatview_printscreen").first();
    EXPECT_EQ(hideReport.value("opt"), "useropt");
    EXPECT_EQ(hideReport.value("module"), "common");
    EXPECT_EQ(hideReport.value("code"), "56");
    EXPECT_EQ(hideReport.value("status"), "0");
    EXPECT_EQ(QUrl::fromPercentEncoding(hideReport.value("extra").toUtf8()), "hide_chatview_to_snap");
    popup.slotSnaplabelclicked();
    ASSERT_TRUE(waitUntil([&] { return snapshots.count() == 2; }));
    EXPECT_EQ(chatShown.count(), 1); // the second kind keeps the chat window

    // Without a class the bubble has no items.
    context()->clearCurentClass();
    // A second bubble is built because the first already got its items in setupUi() while the
    // class existed.
    SmallclassChatPopView empty;
    empty.setupUi();
    EXPECT_TRUE(empty.findChildren<ClickableQLabel *>().isEmpty());
}

TEST_F(SmallClassChatTest, TheSpaceBarDoesNotClickTheSnapshotButton)
{
    CSnapshotButton button;
    button.show();
    QSignalSpy clicks(&button, &QPushButton::clicked);
    button.setFocus();
    QTest::keyClick(&button, Qt::Key_Space);
    EXPECT_EQ(clicks.count(), 0);
    // The mouse click proves that the button does emit clicked(), so the zero after the space bar
    // means the key was ignored.
    QTest::mouseClick(&button, Qt::LeftButton);
    EXPECT_EQ(clicks.count(), 1);
}

TEST_F(SmallClassChatTest, TheSnapshotButtonOpensItsBubbleOnEnteringAndAfterARelease)
{
    QWidget host;
    host.setGeometry(300, 300, 200, 100);
    auto *button = new CSnapshotButton(&host);
    button->setGeometry(50, 50, 24, 24);
    host.show();
    SmallclassChatPopView *popup = button->popupView();
    ASSERT_NE(popup, nullptr);
    QSignalSpy popped(NotificationCenter::instance(), &NotificationCenter::signal_showPopWindow);
    // Sends the enter event directly, so the result doesn't depend on where the real cursor is.
    const auto enter = [&] {
        QEvent event(QEvent::Enter);
        QApplication::sendEvent(button, &event);
    };

    button->setEnabled(false);
    enter();
    EXPECT_FALSE(popup->isVisible());
    button->setEnabled(true);
    enter();
    EXPECT_TRUE(popup->isVisible());
    // Stops the test before at(0) would read from an empty spy.
    ASSERT_EQ(popped.count(), 1);
    EXPECT_EQ(popped.at(0).at(0).value<QWidget *>(), popup);
    EXPECT_TRUE(popped.at(0).at(1).toBool());
    enter(); // already open: not announced again
    EXPECT_EQ(popped.count(), 1);

    // A release opens it again a moment later.
    popup->hide();
    QTest::mouseClick(button, Qt::LeftButton);
    EXPECT_FALSE(popup->isVisible());
    ASSERT_TRUE(waitUntil([&] { return popup->isVisible(); }));
    EXPECT_EQ(popped.count(), 2);

    // A large class opens it only while the screen is shared.
    popup->hide();
    // Nothing here has started a screen share, so entering must neither show the bubble nor
    // announce it.
    context()->setClassMode(QStringLiteral("largeClass"));
    enter();
    EXPECT_FALSE(popup->isVisible());
    EXPECT_EQ(popped.count(), 2);
}

TEST_F(SmallClassChatTest, TheFloatingChatWindowBorrowsItsContent)
{
    ChatView window;
    QWidget area;
    window.setContentWidget(&area);
    EXPECT_EQ(window.contentWidget(), &area);
    EXPECT_EQ(area.parentWidget() != nullptr, true);
    window.removeContentWidget();
    EXPECT_EQ(window.contentWidget(), nullptr);
    // The checks above cover just the window's content pointer. Dropping the parent by hand leaves
    // this stack-allocated widget with no owner that could delete it.
    area.setParent(nullptr);
}

} // namespace
