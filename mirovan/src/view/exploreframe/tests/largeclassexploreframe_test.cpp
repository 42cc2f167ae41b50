// The large-class explore column of teachers and assistants: its parts from top to bottom, the
// tabs with the unread badge and the hands-up mark, the member count title, the seat placeholder
// and its hints, the chat moving into the floating window and back across page resets, the
// class-status looks, the member list address and the invitation address.
#include "LargeClassColumnFixture.h"
#include "WidthContainer.h"

#include "adapter/imsession/NotificationCenter.h"
#include "logtext/LoggedMessage.h"
#include "modules/cef-web-adapter/CefClientWebAdapter.h"
#include "modules/cef-web-view/CefWebView.h"
#include "model/UserState.h"
#include "plugins/LargeClassStudentInfo.h"
#include "view/chatviews/ChatView.h"
#include "view/chatviews/ChatWebView.h"
#include "view/chatviews/ChatwebChannel.h"
#include "view/dialog/speedclassshare/SpeedClassShareDialog.h"
#include "view/exploreframe/ImFrame.h"
#include "view/exploreframe/LargeClassExploreFrame.h"
#include "view/memberlist/MemberListMaskView.h"
#include "view/memberlist/MemberListWebView.h"
#include "view/memberlist/TabBtnMemberListView.h"
#include "view/noticeboard/NoticeBoardFrame.h"

#include <QLabel>
#include <QPointer>
#include <QPushButton>
#include <QSignalSpy>
#include <QVBoxLayout>

using namespace seattest;

namespace {

// Short forms for the inputs and the one text used again and again below; they use the column
// directly, so open() must have run first.
class LargeClassExploreFrameTest : public largeclasscolumntest::LargeClassColumnFixture
{
protected:
    ChatwebChannel *channel() const { return column->chatWebView()->channel().data(); }
    // Sends the count as the chat page's channel would, without a page being loaded.
    void unread(int count) { emit channel()->sigImUnreadMsgNumChanged(count); }
    // Calls onPreviewNumChanged by name through the meta-object, so the method has to stay a slot
    // or invokable with a single int; after a rename this would still compile and the call would
    // simply fail at run time.
    void seats(int count) { QMetaObject::invokeMethod(column.get(), "onPreviewNumChanged", Q_ARG(int, count)); }
    QString title() const { return column->memberTab()->button()->text(); }
};

TEST_F(LargeClassExploreFrameTest, TheColumnHoldsSeatsTabsMessagesAndTheMemberList)
{
    open();
    auto *layout = qobject_cast<QVBoxLayout *>(column->layout());
    ASSERT_NE(layout, nullptr);
    ASSERT_EQ(layout->count(), 5); // no invitation outside a speed class
    EXPECT_EQ(layout->itemAt(0)->widget(), column->seatContainer());
    // The indexes fix the order: seats on top, then the messages, then the member list, which
    // starts hidden as it shares its place with the messages.
    EXPECT_EQ(layout->itemAt(3)->widget(), column->messageFrame());
    EXPECT_EQ(layout->itemAt(4)->widget(), column->memberListView());
    EXPECT_EQ(column->inviteButton(), nullptr);
    EXPECT_TRUE(column->memberListView()->isHidden());
    EXPECT_EQ(column->noticeBoard()->parentWidget(), column->messageFrame());
    EXPECT_EQ(column->imFrame()->parentWidget(), column->messageFrame());
    EXPECT_TRUE(column->seatContainer()->styleSheet().contains("bg_large_class_seat.png"));
    // The floating chat window exists from the start but is not shown.
    ASSERT_NE(column->chatWindow(), nullptr);
    EXPECT_TRUE(column->chatWindow()->isHidden());

    // The seat area keeps a 4:3 shape, so 300 wide means 300 * 3 / 4 = 225 high. Pending events
    // are processed first so that the new size has reached the container.
    column->setFixedWidth(300);
    QCoreApplication::processEvents();
    EXPECT_EQ(column->seatContainer()->height(), 225);
}

TEST_F(LargeClassExploreFrameTest, TabsSwitchTheMessagesAndTheMemberListAndTheBadgeFollowsUnreadMessages)
{
    open();
    ASSERT_FALSE(column->chatTabBlock()->isHidden());
    unread(5); // the chat tab is selected: nothing to show
    EXPECT_TRUE(column->unreadBadge()->isHidden());

    // Selecting a tab swaps the two views and also the two blocks: the selected tab's block is
    // hidden and the other one is shown.
    column->memberTab()->button()->click();
    EXPECT_TRUE(column->messageFrame()->isHidden());
    EXPECT_FALSE(column->memberListView()->isHidden());
    // The chat is not logged in here: the list shows under its mask.
    ASSERT_NE(column->memberListView()->maskView(), nullptr);
    EXPECT_FALSE(column->memberListView()->maskView()->isHidden());
    EXPECT_TRUE(column->memberTab()->isSelected());
    EXPECT_TRUE(column->chatTabBlock()->isHidden());
    EXPECT_FALSE(column->memberTabBlock()->isHidden());

    // Up to 99 the badge shows the number, above that "99+"; zero and the negative -2 hide it,
    // marked here by a null text.
    const struct { int count; const char *badge; } cases[] = {{3, "3"}, {99, "99"}, {150, "99+"}, {0, nullptr}, {-2, nullptr}};
    for (const auto &c : cases) {
        unread(c.count);
        EXPECT_EQ(column->unreadBadge()->isHidden(), c.badge == nullptr) << c.count;
        if (c.badge)
            EXPECT_EQ(column->unreadBadge()->text(), c.badge) << c.count;
    }

    // A hand goes up while the member tab is selected: no red dot; on the chat tab: the dot.
    UserState *state = UserManager::instance()->getOrCreateUserState("s1");
    // The test announces the change itself on the next line, as the column listens to the signal.
    state->setHandUp(true);
    emit UserManager::instance()->signal_userStateUpdated(state);
    EXPECT_TRUE(column->memberTab()->redDot()->isHidden());
    // The badge is filled first, so that the click on the chat tab has something to clear.
    unread(12);
    column->chatTab()->click();
    EXPECT_FALSE(column->messageFrame()->isHidden());
    EXPECT_TRUE(column->memberListView()->isHidden());
    EXPECT_TRUE(column->unreadBadge()->isHidden());
    // The hand is still up and only the announcement is repeated; now that the member tab is not
    // selected, the dot must appear. Selecting that tab clears it again.
    emit UserManager::instance()->signal_userStateUpdated(state);
    EXPECT_FALSE(column->memberTab()->redDot()->isHidden());
    column->memberTab()->button()->click();
    EXPECT_TRUE(column->memberTab()->redDot()->isHidden());
}

TEST_F(LargeClassExploreFrameTest, TheSelectedChatTabGetsNoBadgeWhileTheColumnIsHidden)
{
    open();
    // isHidden() tells whether a widget was hidden itself, not whether a parent is, so the badge
    // can be judged even while the whole column is off the screen.
    column->hide();
    unread(5);
    EXPECT_TRUE(column->unreadBadge()->isHidden());
    column->show();
    EXPECT_TRUE(column->unreadBadge()->isHidden());

    // On the member tab the badge counts whether or not the column is on show.
    column->memberTab()->button()->click();
    // The same hidden column, but with the chat tab not selected: now the 7 messages must show on
    // the badge.
    column->hide();
    unread(7);
    EXPECT_FALSE(column->unreadBadge()->isHidden());
    EXPECT_EQ(column->unreadBadge()->text(), "7");
}

// The number handed on is derived from the badge: 12 stays 12, "99+" becomes 100 and a hidden
// badge gives 0.
TEST_F(LargeClassExploreFrameTest, ThePageSetUpPassesOnTheNumberTheBadgeShows)
{
    open();
    column->memberTab()->button()->click();
    QSignalSpy passed(NotificationCenter::instance(), &NotificationCenter::signal_unreadMsgChanged);
    // A full badge still counts more than 99, so the board's own badge does not vanish.
    const struct { int unread; int passed; } cases[] = {{12, 12}, {150, 100}, {0, 0}};
    for (const auto &c : cases) {
        unread(c.unread);
        // Drops whatever the new count itself set off, so the spy holds only what
        // onPageSetupFinished() sends.
        passed.clear();
        column->onPageSetupFinished();
        ASSERT_EQ(passed.count(), 1) << c.unread;
        EXPECT_EQ(passed.first().first().toInt(), c.passed) << c.unread;
        // Ends the page so that the next round starts with a page set-up of its own.
        column->onPageReset();
    }
}

TEST_F(LargeClassExploreFrameTest, TheMemberTitleChangesAtTheFirstCountAndOnceMoreAfterFiveSeconds)
{
    open();
    EXPECT_EQ(title(), "Students(0)");
    LargeClassStudentInfo *info = LargeClassStudentInfo::instance();
    // The first count shows at once. The next two come right after it and are held back, so the
    // title stays at 10 and later jumps straight to 12 without showing 11.
    for (int count : {10, 11, 12}) {
        // The count is stored before it is announced, so a receiver that reads the store finds the
        // new value.
        info->setMemberCount(count);
        emit NotificationCenter::instance()->signal_memberCountChanged(count);
    }
    EXPECT_EQ(title(), "Students(10)");
    // The event loop has to run for the delayed update to arrive, hence a wait with a generous
    // limit and not a fixed pause.
    ASSERT_TRUE(qortest::waitUntil([this] { return title() == "Students(12)"; }, 20000));
}

TEST_F(LargeClassExploreFrameTest, TheSeatHintsShowOnlyForATeacherWhoseSeatsWentAway)
{
    for (const char *role : {"teacher", "assistant"}) {
        // Adds the role to each failure message of this round.
        SCOPED_TRACE(role);
        open(role);
        auto *strip = new QFrame; // the column takes it into its seat container
        column->setActorsPreviewFrame(strip);
        EXPECT_EQ(strip->parentWidget(), column->seatContainer());
        // Seats must come before they can go: two seats show the strip and clear the background
        // picture, and zero seats then bring back the picture and, for a teacher, the hint and the
        // name.
        seats(2);
        EXPECT_FALSE(strip->isHidden());
        EXPECT_EQ(column->seatContainer()->styleSheet(), "#containerFrame{background:transparent;}");
        seats(0);
        EXPECT_TRUE(strip->isHidden());
        EXPECT_TRUE(column->seatContainer()->styleSheet().contains("bg_large_class_seat.png"));
        const bool teacher = QString(role) == "teacher";
        EXPECT_EQ(column->hintLabel()->isHidden(), !teacher);
        EXPECT_EQ(column->nameLabel()->isHidden(), !teacher);
        if (teacher)
            EXPECT_EQ(column->nameLabel()->text(), context()->getCurrentUser()->getName());
        // Destroys the column before the next round signs in another user; open() replaces it only
        // after signing in, so otherwise the old column would live through the change.
        column.reset();
    }
}

TEST_F(LargeClassExploreFrameTest, TheColumnFollowsTheWidthOfTheSeatStripInItsSeatContainer)
{
    open();
    auto *strip = new WidthContainer; // the column takes it into its seat container
    column->setActorsPreviewFrame(strip);
    EXPECT_EQ(strip->parentWidget(), column->seatContainer());
    EXPECT_EQ(column->actorsPreviewFrame(), strip);
    // The strip sits inside the seat container and is not an item of the column's own layout, so
    // the column's item order does not change.
    EXPECT_EQ(column->layout()->indexOf(strip), -1);
    // The string form picks the signal without arguments. Its signature is checked only at run
    // time, where a mismatch would leave a spy that counts nothing.
    QSignalSpy widthChanged(column.get(), SIGNAL(signal_widthChanged()));
    emit strip->signal_widthChanged(300);
    EXPECT_EQ(column->width(), 300);
    EXPECT_EQ(widthChanged.count(), 1);
    // The seat container keeps the 4:3 shape of the column's width.
    EXPECT_EQ(column->seatContainer()->maximumHeight(), 225);
    // Least and greatest height agree, so the container is fixed at 300 * 3 / 4 = 225.
    EXPECT_EQ(column->seatContainer()->minimumHeight(), 225);
}

TEST_F(LargeClassExploreFrameTest, APageResetTakesTheChatBackAndTheNextPageGetsANewWindow)
{
    open();
    // Guarded pointers, which turn null if the object is deleted; the test relies on this to show
    // that the chat frame survives while the first window does not.
    QPointer<ImFrame> im = column->imFrame();
    QPointer<ChatView> first = column->chatWindow();
    // Finishing the page set-up moves the chat frame out of the message frame and into the
    // floating window.
    column->onPageSetupFinished();
    EXPECT_EQ(first->contentWidget(), im.data());
    EXPECT_TRUE(first->isAncestorOf(im));

    emit NotificationCenter::instance()->signal_ChatBtnClicked();
    EXPECT_TRUE(first->isVisible());
    // reset() together with the page reset discards the window. The chat frame must have gone back
    // to the message frame by then, or it would be deleted along with its parent.
    column->reset();
    column->onPageReset();
    ASSERT_FALSE(im.isNull());
    EXPECT_EQ(im->parentWidget(), column->messageFrame());
    EXPECT_EQ(column->chatWindow(), nullptr);
    // The window is removed by a deferred delete; delivering it now proves both that the window
    // goes and that the chat frame was no longer inside it.
    QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
    EXPECT_TRUE(first.isNull());
    ASSERT_FALSE(im.isNull());
    EXPECT_NE(im->chatView(), nullptr);
    emit NotificationCenter::instance()->signal_ChatBtnClicked(); // no window: nothing

    column->onPageSetupFinished();
    ASSERT_NE(column->chatWindow(), nullptr);
    EXPECT_EQ(column->chatWindow()->contentWidget(), im.data());
    emit NotificationCenter::instance()->signal_ChatBtnClicked();
    EXPECT_TRUE(column->chatWindow()->isVisible());
    // A page reset without reset() also returns the chat, but this time the window is kept and
    // only hidden.
    column->onPageReset();
    EXPECT_EQ(im->parentWidget(), column->messageFrame());
    EXPECT_TRUE(column->chatWindow()->isHidden());
}

TEST_F(LargeClassExploreFrameTest, AClassThatEndedHidesTheMemberTabAndBothBlocks)
{
    // A class that has already ended when the column is set up must look the same as one that ends
    // later, which the second half covers.
    open(QStringLiteral("teacher"), 3);
    EXPECT_TRUE(column->memberTab()->isHidden());
    EXPECT_TRUE(column->chatTabBlock()->isHidden());
    column.reset();

    open();
    ASSERT_FALSE(column->memberTab()->isHidden());
    ClassEntry *entry = context()->getCurrentClass();
    // The status is changed first and announced after, as the signal only hands over the entry
    // that carries it.
    entry->setStatus(3);
    emit NotificationCenter::instance()->signal_classStatusUpdated(entry);
    EXPECT_TRUE(column->memberTab()->isHidden());
    EXPECT_TRUE(column->chatTabBlock()->isHidden());
    EXPECT_TRUE(column->memberTabBlock()->isHidden());
    EXPECT_TRUE(column->seatContainer()->isHidden());
    // Only the member and seat parts go; the messages stay readable after the class.
    EXPECT_FALSE(column->messageFrame()->isHidden());
    // Compared character by character, so any change to the column's style text has to be repeated
    // here.
    EXPECT_EQ(column->chatTab()->styleSheet(), "QPushButton {color:rgb(255,255,255);background-color:transparent;};");
}

// needLianMai set to 1 makes the class "interactive", and without it the class is "common". The
// watcher flag is 0 for the teacher and 1 for the assistant.
TEST_F(LargeClassExploreFrameTest, TheMemberListAddressNamesClassKindLanguageStatusAndWatcher)
{
    for (const char *role : {"teacher", "assistant"}) {
        open(role, 2, {{"needLianMai", 1}});
        // Set before classBoardReady(), the call after which the list's address is checked.
        context()->setConfigValue("userListPageUrl", "http://127.0.0.1:9/list.html");
        column->classBoardReady();
        // The whole text is compared, so the order of the parameters counts as well as their
        // values.
        EXPECT_EQ(column->memberListView()->pageUrl(),
                  QStringLiteral("http://127.0.0.1:9/list.html?classtype=interactive&language=%1&classstatus=2&watcher=%2&pcnewarch=1&pcnewarch=1")
                      .arg(context()->getLanguage() == "en" ? "en" : "ch", QString(role) == "teacher" ? "0" : "1"));
        column.reset();
    }
    open();
    context()->setConfigValue("userListPageUrl", "http://127.0.0.1:9/list.html");
    column->classBoardReady();
    EXPECT_TRUE(column->memberListView()->pageUrl().contains("?classtype=common&"));
}

// A speed class gets the short share page and a button in the column; another class gets the web
// share page, which also carries the lesson title, in a larger window and without a button.
TEST_F(LargeClassExploreFrameTest, TheInvitationAddressOfASpeedClassAndOfAnother)
{
    open(QStringLiteral("teacher"), 2, {{"is_speedClass", "true"}, {"command", "k7"}});
    context()->setConfigValue("startPageUrl", "http://start/");
    ASSERT_NE(column->inviteButton(), nullptr);
    QSize size;
    // A static call: it works from the signed-in class and writes the window size through the
    // pointer, 320 by 220 here and 420 by 320 below.
    EXPECT_EQ(LargeClassExploreFrame::inviteAddress(&size), "http://start/speedClass/share?command=k7&lesson_id=c42");
    EXPECT_EQ(size, QSize(320, 220));
    column.reset();

    open(QStringLiteral("teacher"), 2, {{"command", "k8"}, {"title", "Maths & 数学"}});
    context()->setConfigValue("startPageUrl", "http://start/");
    EXPECT_EQ(column->inviteButton(), nullptr);
    // The title is percent-encoded, so its "&" becomes %26 and cannot begin a new parameter; the
    // two Chinese characters become three UTF-8 bytes each.
    EXPECT_EQ(LargeClassExploreFrame::inviteAddress(&size),
              "http://start/speedClass/share-web?command=k8&lesson_id=c42&lesson_title=Maths%20%26%20%E6%95%B0%E5%AD%A6");
    EXPECT_EQ(size, QSize(420, 320));
}

TEST_F(LargeClassExploreFrameTest, TheInvitationButtonShowsTheSharePageWithItsOwnBridge)
{
    open(QStringLiteral("teacher"), 2, {{"is_speedClass", "true"}, {"command", "k7"}});
    context()->setConfigValue("startPageUrl", "http://127.0.0.1:9/");
    ASSERT_NE(column->inviteButton(), nullptr);
    column->inviteButton()->click();
    // Found among the column's children, so the column owns the dialog while it is open.
    auto *dialog = column->findChild<SpeedClassShareDialog *>();
    ASSERT_NE(dialog, nullptr);
    // Not modal: the click returns with the page up.
    EXPECT_TRUE(dialog->isVisible());
    // Size and address are the ones inviteAddress() gives for a speed class.
    EXPECT_EQ(dialog->size(), QSize(320, 220));
    EXPECT_EQ(dialog->loadedUrl(), "http://127.0.0.1:9/speedClass/share?command=k7&lesson_id=c42");
    auto *bridge = qobject_cast<CefClientWebAdapter *>(dialog->webAdapter());
    ASSERT_NE(bridge, nullptr);
    // The page's view must talk to the dialog's own adapter and not to one shared with other
    // pages.
    EXPECT_EQ(dialog->webView()->apiAdapter(), bridge);
    QPointer<SpeedClassShareDialog> guard = dialog;
    // Closing must also delete the dialog; the deferred delete is delivered by hand before the
    // guard is checked.
    dialog->close();
    QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
    EXPECT_TRUE(guard.isNull());
}

// The class's command comes from the server: the logged address is cut and escaped, so it can
// neither flood the log nor forge a line.
TEST_F(LargeClassExploreFrameTest, TheLoggedInvitationAddressIsCutAndEscaped)
{
    // The first command carries a line break followed by text that looks like a log line, the
    // second is 20000 characters long; one tests the escaping, the other the cutting.
    for (const QString &command : {QStringLiteral("k7\nLargeClassExploreFrame::forged"), QString(20000, 'k')}) {
        open(QStringLiteral("teacher"), 2, {{"is_speedClass", "true"}, {"command", command}});
        context()->setConfigValue("startPageUrl", "http://127.0.0.1:9/");
        ASSERT_NE(column->inviteButton(), nullptr);
        // The size pointer may be null when only the address is wanted.
        const QString address = LargeClassExploreFrame::inviteAddress(nullptr);
        qortest::LogCapture log;
        column->inviteButton()->click();
        // Expects exactly the text loggedMessage() makes of the address, and the check below makes
        // sure that the raw address does not appear as well.
        EXPECT_TRUE(log.contains("LargeClassExploreFrame::inviteStudentButtonClicked: " + loggedMessage(address)))
            << log.text().left(300).toStdString();
        EXPECT_FALSE(log.contains(address));
        column.reset();
        // Carries out any deletions still pending, so the next round does not start with leftovers
        // of this one.
        QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
    }
}

} // namespace
