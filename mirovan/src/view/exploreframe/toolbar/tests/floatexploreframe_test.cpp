/*
 * Drives a real FloatExploreFrame through clicks, hub signals, sent events and direct calls, and
 * checks how its column, side panels, popups and separate windows respond. A test enters a class
 * and then builds the bar, mostly through make(), because the buttons depend on role, class mode
 * and status. Confirm dialogs go through answering(), which takes the reply and the action that
 * raises the dialog. Log captures show that a refusal took the expected path where the state alone
 * would not tell.
 */
#include "ToolBarFixture.h"
#include "adapter/webadapter/webkit/WebKitFrame.h"
#include "adapter/webadapter/webkit/WebKitPage.h"
#include "adapter/webadapter/webkit/WebKitView.h"

#include "adapter/business/HostUrlCenter.h"
#include "adapter/imsession/NotificationCenter.h"
#include "controller/classcontroller/TeacherClassController.h"
#include "docmanager/MutiDocManager.h"
#include "docmanager/POpDocNavList.h"
#include "view/ClassRoomPage.h"
#include "view/classreward/RewardPopViewRight.h"
#include "view/chatviews/ChatWebView.h"
#include "view/chatviews/ChatwebChannel.h"
#include "view/cloudbox/CloudBoxFrame.h"
#include "view/common/frames/MoveableFrame.h"
#include "view/exploreframe/FloatExploreFrame.h"
#include "view/memberlist/StudentRankWebView.h"
#include "view/previewframe/SmallclassChangeLayoutBtn.h"

#include <QKeyEvent>
#include <QLabel>
#include <QListWidget>
#include <QSignalSpy>
#include <QToolButton>
#include <QUrlQuery>

using namespace toolbartest;

namespace {

// Owns one bar at a time. The bar is handed the main window, and a Qt parent deletes its children,
// so the bar has to be destroyed before that window; make() and TearDown() both keep to this.
class FloatExploreFrameTest : public ToolBarFixture
{
protected:
    std::unique_ptr<FloatExploreFrame> bar;

    // Enters the class first and builds the bar second, so that the bar finds role, mode and
    // status in place. Settings a test needs at build time must be set before this call. The extra
    // object carries further class fields, such as lessonType.
    FloatExploreFrame *make(const QString &role, const QString &category, int status, const QJsonObject &extra = {})
    {
        // The old bar goes before the next class is entered, so a test that calls make() several
        // times does not have two bars reacting to the same hub signals.
        bar.reset();
        enter(role, category, status, extra);
        // A teacher's bar takes its enabled state from this stored flag. A false left over from
        // another test would disable the bar, and click() does nothing on a disabled button.
        serializationCenter::instance()->setUserOperateEnabled(true);
        bar = std::make_unique<FloatExploreFrame>(mainWindow.get());
        bar->resize(54, 600);
        bar->setup();
        return bar.get();
    }
    // Returns null when the role or mode gives no such button, which is why tests assert on the
    // result where the button depends on a setting.
    QToolButton *button(const char *name) const { return bar->findChild<QToolButton *>(QString::fromLatin1(name)); }
    void TearDown() override
    {
        // Destroying the bar first means that deletions it defers are still caught by the flush in
        // the base tear-down.
        bar.reset();
        ToolBarFixture::TearDown();
    }
};

// Compares built buttons, hidden or not, with the profile's list after role and mode have filtered
// it. For the teacher in "1vsN" the profile lists muteAllAudio and studentRank, yet neither gets a
// button here, and authorizeAll and rewardAll have no buttons of their own in the column.
TEST_F(FloatExploreFrameTest, ButtonsFollowRoleModeAndList)
{
    struct Case
    {
        const char *role;
        const char *category;
        QStringList buttons;
    };
    // Order matters, since whole lists are compared. The student rows show the filter at its
    // strongest: "smallClass" lists nine entries in the profile and leaves a student none.
    const QList<Case> cases = {
        {"teacher", "1vsN",
         {"layoutSwitch", "userMarButton", "cloudboxButton", "docmgrButton", "signInButton", "shareScreenButton",
          "saveblackboard", "messageButton", "toolcase"}},
        {"teacher", "smallClass",
         {"layoutSwitch", "muteAllAudioButton", "userMarButton", "cloudboxButton", "docmgrButton",
          "studentGroupButton", "signInButton", "shareScreenButton", "saveblackboard", "messageButton", "toolcase"}},
        {"student", "1vsN", {"saveblackboard", "messageButton"}},
        {"student", "smallClass", {}},
        {"assistant", "1vsN", {"layoutSwitch", "messageButton"}},
        {"student", "largeClass", {"messageButton"}},
    };
    for (const Case &c : cases) {
        make(c.role, c.category, 2);
        EXPECT_EQ(allButtons(bar->controlBar()), c.buttons) << c.role << " " << c.category;
    }
    // An empty list leaves a student nothing: the column hides.
    make("student", "QMT", 2);
    EXPECT_TRUE(allButtons(bar->controlBar()).isEmpty());
    EXPECT_TRUE(bar->controlBar()->isHidden());
}

// make() has already called setup() once. The repeated call must not build a second set of
// buttons, so exactly one docmgrButton may be found, and the width must stay that of the bare
// column.
TEST_F(FloatExploreFrameTest, ASecondSetupOnlyLogs)
{
    make("teacher", "1vsN", 2);
    qortest::LogCapture log;
    bar->setup();
    EXPECT_TRUE(log.contains("FloatExploreFrame::setup:already setup,ret"));
    EXPECT_EQ(bar->findChildren<QToolButton *>("docmgrButton").size(), 1);
    EXPECT_EQ(bar->width(), FloatExploreFrame::barWidth);
}

TEST_F(FloatExploreFrameTest, ATeachersBarFollowsTheStoredOperateFlag)
{
    // Uses enter() instead of make(), because make() would set the stored flag to true. The bar is
    // a local object, so it is gone before the fixture's tear-down begins.
    enter("teacher", "1vsN", 2);
    serializationCenter::instance()->setUserOperateEnabled(false);
    FloatExploreFrame teacherBar(mainWindow.get());
    teacherBar.setup();
    EXPECT_FALSE(teacherBar.isEnabled());
    emit NotificationCenter::instance()->signal_enable_user_operate(true);
    EXPECT_TRUE(teacherBar.isEnabled());
}

// Takes one bar through statuses 1 to 4 in turn, so each step also has to undo the one before.
// From 1 to 2 the layout switch, user, share and tool case buttons appear; from 2 to 3 everything
// but the message button goes.
TEST_F(FloatExploreFrameTest, ButtonsFollowTheClassStatus)
{
    make("teacher", "1vsN", 1);
    ClassEntry *entry = context()->getCurrentClass();
    const QStringList table = {"userMarButton", "cloudboxButton", "docmgrButton", "shareScreenButton",
                               "saveblackboard", "messageButton", "toolcase"};
    struct Case
    {
        int status;
        QStringList shown;
    };
    const QList<Case> cases = {
        {1, {"cloudboxButton", "docmgrButton", "saveblackboard", "messageButton"}},
        {2, {"layoutSwitch", "userMarButton", "cloudboxButton", "docmgrButton", "shareScreenButton", "saveblackboard",
             "messageButton", "toolcase"}},
        {3, {"messageButton"}},
        {4, {"messageButton"}},
    };
    for (const Case &c : cases) {
        // classStatusUpdated() works from the entry, so the new status has to be stored before the
        // bar is told.
        entry->setStatus(c.status);
        bar->classStatusUpdated(entry);
        QStringList shown = shownButtons(bar->controlBar());
        shown.removeAll("signInButton"); // roll call needs a class of type 2
        EXPECT_EQ(shown, c.shown) << c.status;
    }
    // With no visible button left the column hides itself.
    bar->findChild<QToolButton *>("messageButton")->hide();
    bar->classStatusUpdated(entry);
    EXPECT_TRUE(bar->controlBar()->isHidden());
    bar->classStatusUpdated(nullptr); // nothing happens
}

// Walks the panel states: 0 is no panel, 1 is courseware and 3 is the ranking. The widths are 54
// for the bare column, 260 with courseware and 404 with the ranking. Only opening the ranking
// slides; the other changes take effect at once.
TEST_F(FloatExploreFrameTest, CoursewareAndRankingPanelsWidenSlideAndCollapse)
{
    // Has to come before make(), since the ranking button is built, or left out, during setup.
    setConfig("smallClassMode", "partial");
    make("teacher", "1vsN", 2);
    ASSERT_NE(button("studentRankButton"), nullptr);

    button("docmgrButton")->click();
    EXPECT_EQ(bar->panelState(), 1);
    // 260 is the 54 pixels of the column plus 206 for the courseware panel, reached without a
    // slide.
    EXPECT_EQ(bar->width(), 260);
    EXPECT_FALSE(bar->isSlideRunning());
    EXPECT_TRUE(button("docmgrButton")->isChecked());
    // The list comes from the document manager and not from the bar, so its parent is checked to
    // prove that opening the panel moved it into this bar's side panel.
    auto *list = MutiDocManager::instance()->docNavList();
    EXPECT_EQ(list->parentWidget(), bar->sidePanel());
    EXPECT_EQ(list->rows()->count(), 0) << "refreshed: no document is in front";

    // Courseware to ranking: 144 pixels over 90 ms, steps of 24.
    button("studentRankButton")->click();
    EXPECT_EQ(bar->panelState(), 3);
    // The inner frame has its final width while the slide is still running. 404 less 260 leaves
    // 144 pixels, which is six steps of 24; the sign is negative because the frame travels left.
    EXPECT_EQ(bar->barFrame()->width(), 404);
    EXPECT_EQ(bar->slideStepPixels(), -24);
    EXPECT_FALSE(button("docmgrButton")->isChecked());
    // The bar is disabled for the length of the slide, so a click in the middle cannot start
    // another panel change. It must be enabled again once the slide ends.
    EXPECT_FALSE(bar->isEnabled());
    ASSERT_TRUE(qortest::waitUntil([&] { return !bar->isSlideRunning(); }));
    EXPECT_EQ(bar->width(), 404);
    EXPECT_TRUE(bar->isEnabled());
    // The column and the panel stand fully inside the window after the slide.
    EXPECT_EQ(bar->barFrame()->pos(), QPoint(0, 0));

    // Ranking to courseware shrinks at once.
    button("docmgrButton")->click();
    EXPECT_EQ(bar->width(), 260);
    EXPECT_FALSE(button("studentRankButton")->isChecked());
    EXPECT_TRUE(bar->rankPanel()->isHidden());

    // A second click on the button of the open panel closes it and returns the bar to the bare
    // column.
    button("docmgrButton")->click();
    EXPECT_EQ(bar->panelState(), 0);
    EXPECT_EQ(bar->width(), 54);
    EXPECT_EQ(bar->barFrame()->pos(), QPoint(0, 0));
    EXPECT_TRUE(bar->sidePanel()->isHidden());

    // From no panel the ranking slides 350 pixels in steps of 35.
    button("studentRankButton")->click();
    // 54 plus 350 makes 404, so this slide takes ten steps. The step size thus shows which width
    // the slide started from.
    EXPECT_EQ(bar->slideStepPixels(), -35);
    ASSERT_TRUE(qortest::waitUntil([&] { return !bar->isSlideRunning(); }));
    EXPECT_EQ(bar->width(), 404);
    button("studentRankButton")->click();
    EXPECT_EQ(bar->width(), 54);
    EXPECT_EQ(bar->panelState(), 0);
}

// Opening a file dialog takes activation away from the bar, which would otherwise close the panel
// the user is uploading from. The exception covers one deactivation: the first is ignored and the
// second collapses the panel.
TEST_F(FloatExploreFrameTest, LosingActivationCollapsesUnlessAFileDialogOpened)
{
    make("teacher", "1vsN", 2);
    button("docmgrButton")->click();
    QEvent deactivate(QEvent::WindowDeactivate);
    // The slot is called by name through the meta-object, so renaming it would still compile; the
    // call would fail at run time and the next check with it.
    QMetaObject::invokeMethod(bar.get(), "beforeUploadFileSelecting");
    QCoreApplication::sendEvent(bar.get(), &deactivate);
    EXPECT_EQ(bar->panelState(), 1);
    QCoreApplication::sendEvent(bar.get(), &deactivate);
    EXPECT_EQ(bar->panelState(), 0);
}

// The exception also ends when the bar becomes active again. If it stayed, the next real loss of
// activation would be ignored and the panel would stay open.
TEST_F(FloatExploreFrameTest, AnActivationEndsTheFileDialogsExceptionToo)
{
    make("teacher", "1vsN", 2);
    button("docmgrButton")->click();
    QMetaObject::invokeMethod(bar.get(), "beforeUploadFileSelecting");
    QEvent activate(QEvent::WindowActivate);
    QCoreApplication::sendEvent(bar.get(), &activate);
    QEvent deactivate(QEvent::WindowDeactivate);
    QCoreApplication::sendEvent(bar.get(), &deactivate);
    EXPECT_EQ(bar->panelState(), 0);
}

// Covers three outcomes: a null class changes nothing, a real class closes the panel, the cloud
// box and the stream flag for a teacher, and a student's bar leaves its stream flag alone.
TEST_F(FloatExploreFrameTest, ATeacherLeavingTheClassClosesThePanelsAndTheCloudBox)
{
    setConfig("smallClassMode", "partial");
    make("teacher", "1vsN", 2);
    ClassEntry *entry = context()->getCurrentClass();
    button("docmgrButton")->click();
    bar->cloudBoxWindow()->show();
    bar->setStreamOpened(true);
    bar->slot_ClassLeave(nullptr, LeaveFromNormal); // nothing without a class
    EXPECT_EQ(bar->panelState(), 1);
    EXPECT_TRUE(bar->isStreamOpened());
    bar->slot_ClassLeave(entry, LeaveFromNormal);
    EXPECT_EQ(bar->panelState(), 0);
    EXPECT_FALSE(bar->cloudBoxWindow()->isVisible());
    EXPECT_FALSE(bar->isStreamOpened());

    // A student's bar keeps what it has.
    make("student", "1vsN", 2);
    bar->setStreamOpened(true);
    bar->slot_ClassLeave(context()->getCurrentClass(), LeaveFromNormal);
    EXPECT_TRUE(bar->isStreamOpened());
}

// Opens everything a class can leave behind before calling reset(), so that each check afterwards
// has something to fail on. The assertion on the user popup guards against a popup that never
// opened.
TEST_F(FloatExploreFrameTest, AResetShowsTheColumnAndDropsWhatTheLastClassLeftOpen)
{
    make("teacher", "1vsN", 2);
    bar->show();
    bar->classStatusUpdated(context()->getCurrentClass());
    button("userMarButton")->click();
    ASSERT_NE(bar->userToolCasePopup(), nullptr);
    ASSERT_TRUE(bar->userToolCasePopup()->isVisible());
    bar->chatWindow()->show();
    bar->cloudBoxWindow()->show();
    // The column is hidden on purpose so that reset() has to show it again. The click on the next
    // button still works, because click() depends on the button being enabled and not on its being
    // visible.
    bar->controlBar()->hide();
    button("docmgrButton")->click();
    bar->setStreamOpened(true);
    QMetaObject::invokeMethod(bar.get(), "beforeUploadFileSelecting");

    bar->reset();
    EXPECT_FALSE(bar->controlBar()->isHidden());
    EXPECT_FALSE(bar->userToolCasePopup()->isVisible());
    EXPECT_FALSE(bar->chatWindow()->isVisible());
    EXPECT_FALSE(bar->cloudBoxWindow()->isVisible());
    EXPECT_FALSE(bar->isStreamOpened());
    // The file dialog's exception went with the reset.
    QEvent deactivate(QEvent::WindowDeactivate);
    // The panel state is read only after this event, so the check would fail if the earlier
    // exception still swallowed the deactivation.
    QCoreApplication::sendEvent(bar.get(), &deactivate);
    EXPECT_EQ(bar->panelState(), 0);
}

TEST_F(FloatExploreFrameTest, TheCloudBoxBackgroundFollowsItsWindowWhileWatched)
{
    make("teacher", "1vsN", 2);
    MoveableFrame *window = bar->cloudBoxWindow();
    // The frame belongs to the window and goes with it. Its parent and its object name are all
    // that connect it to the bar, which is told nothing else about it.
    auto *background = new QFrame(window);
    background->setObjectName("cloudBoxBgFrame");
    window->show(); // a hidden window gets its resize events only when shown
    window->resize(600, 700);
    EXPECT_EQ(background->size(), QSize(600, 700));
    // After the reset the background must keep 600 by 700 while the window grows to 610 by 710; it
    // follows again only after watchCloudBoxWindow().
    bar->reset(); // stops watching, and hides the window
    window->show();
    window->resize(610, 710);
    EXPECT_EQ(background->size(), QSize(600, 700));
    bar->watchCloudBoxWindow();
    window->resize(620, 720);
    EXPECT_EQ(background->size(), QSize(620, 720));
}

// Collapses the bar in the middle of a slide. The slide has to end together with the panel: a
// later step would move the inner frame away from x 0 in a window that is already 54 wide, and the
// bar would stay disabled.
TEST_F(FloatExploreFrameTest, PanelsClosedWhileTheRankingSlidesEndTheSlideAtOnce)
{
    setConfig("smallClassMode", "partial");
    make("teacher", "1vsN", 2);
    button("studentRankButton")->click();
    // Without a running slide the rest of the test would prove nothing, so it stops here in that
    // case.
    ASSERT_TRUE(bar->isSlideRunning());
    QEvent deactivate(QEvent::WindowDeactivate);
    QCoreApplication::sendEvent(bar.get(), &deactivate);
    EXPECT_EQ(bar->panelState(), 0);
    // No step is left to push the column out of the narrowed window, and the bar answers again.
    EXPECT_FALSE(bar->isSlideRunning());
    EXPECT_TRUE(bar->isEnabled());
    EXPECT_TRUE(bar->controlBar()->isEnabled());
    EXPECT_EQ(bar->width(), 54);
    EXPECT_EQ(bar->barFrame()->pos(), QPoint(0, 0));
    // The next opening slides the whole way again.
    button("studentRankButton")->click();
    // Steps of 35 again mean the full 350 pixels, so nothing of the interrupted slide is carried
    // into the next one.
    EXPECT_EQ(bar->slideStepPixels(), -35);
    ASSERT_TRUE(qortest::waitUntil([&] { return !bar->isSlideRunning(); }));
    EXPECT_EQ(bar->width(), 404);
    EXPECT_EQ(bar->barFrame()->pos(), QPoint(0, 0));
}

// While the stream is open, the user can neither close the cloud box nor open the courseware
// panel. Both attempts raise a dialog and leave the windows and the panel state as they were.
TEST_F(FloatExploreFrameTest, TheMainSpeakerStreamBlocksCoursewareAndCloudBox)
{
    make("teacher", "1vsN", 2);
    bar->cloudBoxWindow()->show();
    bar->setStreamOpened(true);
    qortest::LogCapture log;
    answering([](ConfirmDialog *dialog) { dialog->clickOk(); },
              [&] { bar->cloudBoxWindow()->findChild<QToolButton *>("cloudBoxCloseButton")->click(); });
    EXPECT_TRUE(log.contains("popTipDialog:after closs stream"));
    EXPECT_TRUE(bar->cloudBoxWindow()->isVisible());
    answering([](ConfirmDialog *dialog) { dialog->clickOk(); }, [&] { button("docmgrButton")->click(); });
    EXPECT_EQ(bar->panelState(), 0);
    // A click toggles a checkable button by itself, so the refusal also has to take the check mark
    // back; otherwise the button would show an open panel that is not there.
    EXPECT_FALSE(button("docmgrButton")->isChecked());
}

// The first opening places the window, and later ones keep the place the user moved it to, as long
// as that lies within the parent's area.
TEST_F(FloatExploreFrameTest, TheCloudBoxOpensLeftOfItsButtonOnceAndKeepsTheUsersPlace)
{
    make("teacher", "1vsN", 2);
    // Moving the bar this far right leaves room for a window of 590 pixels to its left.
    bar->move(1000, 50);
    bar->show();
    MoveableFrame *window = bar->cloudBoxWindow();
    ASSERT_NE(window, nullptr);
    EXPECT_EQ(window->size(), QSize(590, 684));
    EXPECT_EQ(window->objectName(), "cloudBoxFrame");
    button("cloudboxButton")->click();
    ASSERT_TRUE(window->isVisible());
    // The window ends 12 pixels left of the button. With the button at x 1007 it would start at
    // 1007 - 590 - 12 = 405.
    EXPECT_EQ(window->x(), button("cloudboxButton")->mapToGlobal(QPoint(0, 0)).x() - 590 - 12);
    window->move(120, 30);
    window->findChild<QToolButton *>("cloudBoxCloseButton")->click();
    EXPECT_FALSE(window->isVisible());
    button("cloudboxButton")->click();
    EXPECT_EQ(window->pos(), QPoint(120, 30));
}

// The vertical offset is half the difference between page and window, rounded down. (718 - 684) /
// 2 is 17. (651 - 684) / 2 is -16.5 and has to become -17, where plain integer division would give
// -16.
TEST_F(FloatExploreFrameTest, TheCloudBoxIsCentredOnTheClassPageRoundingHalvesDown)
{
    make("teacher", "1vsN", 2);
    mainWindow->setupClassRoomPage();
    ClassRoomPage *page = mainWindow->classRoomPage();
    ASSERT_NE(page, nullptr);
    bar->move(1000, 50);
    bar->show();
    MoveableFrame *window = bar->cloudBoxWindow();
    // Against the window's 684 pixels: a page 34 higher leaves 17 above it; a page 33 lower
    // puts it 16.5, so 17, above the page's top.
    const struct {
        int pageHeight;
        int offset;
    } cases[] = {{718, 17}, {651, -17}};
    for (const auto &c : cases) {
        SCOPED_TRACE(c.pageHeight);
        page->setFixedHeight(c.pageHeight);
        // The new height may need a pass of the event loop to take effect, and the expected
        // position is computed from it.
        ASSERT_TRUE(qortest::waitUntil([&] { return page->height() == c.pageHeight; }));
        // Outside the parent's area, so that the second opening places it again.
        window->move(-5000, -5000);
        button("cloudboxButton")->click();
        ASSERT_TRUE(window->isVisible());
        ASSERT_EQ(window->height(), 684);
        EXPECT_EQ(window->y(), page->mapToGlobal(QPoint(0, 0)).y() + c.offset);
        // Closing the window makes the next round's click an opening again, and only an opening
        // places the window.
        window->findChild<QToolButton *>("cloudBoxCloseButton")->click();
        ASSERT_FALSE(window->isVisible());
    }
}

// Reads the address the ranking page was asked for and checks its parts, then checks that the log
// records the request without the token parameter.
TEST_F(FloatExploreFrameTest, PageAddressesCarryTheClassAndTheTokenOnlyInTheQuery)
{
    setConfig("smallClassMode", "partial");
    // The frame loads the page: its address is refused on this machine.
    setConfig("studentRankUrl", contexttest::refusedUrl() + "zh/rank");
    make("teacher", "1vsN", 2);
    ASSERT_NE(bar->studentRankFrame(), nullptr);
    qortest::LogCapture log;
    bar->slot_ClassboardReady();
    // requestedUrl() holds the address that was asked for even though the connection is refused,
    // so the test needs no server.
    const QUrl rank = bar->studentRankFrame()->webView()->page()->mainFrame()->requestedUrl();
    // The configured path begins with "zh" and the requested one with "en": the language part is
    // replaced to match the one in use.
    EXPECT_EQ(rank.path(), "/en/rank");
    const QUrlQuery query(rank);
    EXPECT_EQ(query.queryItemValue("lesson"), context()->getCurrentClass()->getClassUniqueId());
    EXPECT_EQ(query.queryItemValue("token"), context()->getCurrentUser()->getToken());
    EXPECT_EQ(query.queryItemValue("userid"), context()->getCurrentUser()->getId());
    EXPECT_EQ(query.queryItemValue("lang"), "en");
    EXPECT_EQ(query.queryItemValue("pcnewarch"), "1");
    EXPECT_FALSE(query.hasQueryItem("orgid"));
    EXPECT_TRUE(log.contains("FloatExploreFrame::StudentRankUrl"));
    EXPECT_FALSE(log.contains("token="));
    // The configured address is outside text: a long one is cut in the log.
    const QString path(20000, 'r');
    setConfig("studentRankUrl", contexttest::refusedUrl() + "zh/" + path);
    make("teacher", "1vsN", 2);
    qortest::LogCapture longLog;
    bar->slot_ClassboardReady();
    EXPECT_TRUE(longLog.contains("FloatExploreFrame::StudentRankUrl"));
    EXPECT_FALSE(longLog.contains(path));
}

// Joining an unfinished class loads the cloud box page for a teacher, with the token in the query
// but not in the log. A null class and a student's bar both leave the page address empty.
TEST_F(FloatExploreFrameTest, TheCloudBoxPageOfATeachersClassHidesTheTokenInTheLog)
{
    setConfig("cloudboxUrl", "http://cloud.example/zh/box");
    HostUrlCenter::instance()->changeLineManually("cloudboxUrl", false);
    make("teacher", "1vsN", 2);
    qortest::LogCapture log;
    bar->slot_UnfinishedClassJoin(nullptr); // nothing without a class
    EXPECT_TRUE(bar->cloudBoxFrame()->pageUrl().isEmpty());
    bar->slot_UnfinishedClassJoin(context()->getCurrentClass());
    const QUrl cloud(bar->cloudBoxFrame()->pageUrl());
    EXPECT_EQ(cloud.host(), "cloud.example");
    EXPECT_EQ(cloud.path(), "/en/box");
    const QUrlQuery query(cloud);
    EXPECT_EQ(query.queryItemValue("token"), context()->getCurrentUser()->getToken());
    EXPECT_EQ(query.queryItemValue("pcnewarch"), "1");
    // The ranking address passes the language as a parameter; this one carries it only in the
    // path.
    EXPECT_FALSE(query.hasQueryItem("lang"));
    EXPECT_TRUE(log.contains("FloatExploreFrame::CloudUrl"));
    // Only the token's value is barred here; the parameter name itself may appear in the log.
    EXPECT_FALSE(log.contains("token=" + context()->getCurrentUser()->getToken()));

    // A student's bar loads no cloud box.
    make("student", "1vsN", 2);
    bar->slot_UnfinishedClassJoin(context()->getCurrentClass());
    EXPECT_TRUE(bar->cloudBoxFrame()->pageUrl().isEmpty());
}

// The request arrives as a hub signal, so the popup opens without a click on the column. The popup
// takes activation from the bar, and that must not count as the user leaving the courseware panel.
TEST_F(FloatExploreFrameTest, RewardAllOpensItsPopupBesideTheUserButtonAndKeepsThePanelOpen)
{
    make("teacher", "1vsN", 2);
    bar->classStatusUpdated(context()->getCurrentClass());
    button("docmgrButton")->click();
    emit NotificationCenter::instance()->signal_rewardAll();
    RewardPopViewRight *popup = bar->rewardPopup();
    ASSERT_NE(popup, nullptr);
    EXPECT_TRUE(popup->isVisible());
    const QPoint anchor = button("userMarButton")->mapToGlobal(QPoint(0, 0));
    // With the anchor at x 1007 and a popup 200 wide, x is 1007 + 20 - 200 - 27 + 1 = 801. The top
    // edge lies 14 pixels above the anchor.
    EXPECT_EQ(popup->pos(), QPoint(anchor.x() + 40 / 2 - popup->width() - 54 / 2 + 1, anchor.y() - 14));
    // The one deactivation the popup causes leaves the courseware panel open.
    QEvent deactivate(QEvent::WindowDeactivate);
    QCoreApplication::sendEvent(bar.get(), &deactivate);
    EXPECT_EQ(bar->panelState(), 1);
    EXPECT_TRUE(popup->isVisible());
    // A second request closes it through the popup's own close, which clears its shown flag.
    emit NotificationCenter::instance()->signal_rewardAll();
    EXPECT_FALSE(popup->isVisible());
    EXPECT_FALSE(popup->isShown());
    // The popup is hidden and kept, not deleted, so the same object serves the next request.
    EXPECT_EQ(bar->rewardPopup(), popup);
}

// Checks the calls the board uses on the bar: fading both windows out and in, keeping the chat
// window on top, and setting the height of the space above the column.
TEST_F(FloatExploreFrameTest, TheBoardsHooksFadeTheWindowsAndSizeTheSpacer)
{
    make("teacher", "1vsN", 2);
    bar->chatWindow()->show();
    bar->cloudBoxWindow()->show();
    bar->fadeOutWindows();
    EXPECT_EQ(bar->chatWindow()->windowOpacity(), 0.0);
    // Qt stores a window's opacity in steps of 1/255, so 0.01 does not read back exactly; 2/255,
    // for instance, is about 0.008. The cloud box stays just above zero, while the chat window
    // goes all the way.
    EXPECT_NEAR(bar->cloudBoxWindow()->windowOpacity(), 0.01, 0.005);
    bar->fadeInWindows();
    EXPECT_EQ(bar->chatWindow()->windowOpacity(), 1.0);
    EXPECT_EQ(bar->cloudBoxWindow()->windowOpacity(), 1.0);
    bar->setChatWindowOnTop(true);
    EXPECT_TRUE(bar->chatWindow()->windowFlags() & Qt::WindowStaysOnTopHint);
    bar->setTopSpacerHeight(120);
    // The spacer is reached by position: first item of the outer layout, then first item of the
    // layout inside it. Putting anything before either of them breaks this lookup.
    QFrame *spacer = qobject_cast<QFrame *>(bar->barFrame()->layout()->itemAt(0)->layout()->itemAt(0)->widget());
    ASSERT_NE(spacer, nullptr);
    EXPECT_EQ(spacer->height(), 120);
    EXPECT_EQ(bar->dockedWidth(), bar->width());
}

// Qt's tool buttons answer the space bar by default but not Return, so the click has to come from
// the bar's own handling of the key. The event goes straight to the button and needs no keyboard
// focus.
TEST_F(FloatExploreFrameTest, ReturnOnAToolButtonClicksIt)
{
    make("teacher", "1vsN", 2);
    QKeyEvent enter(QEvent::KeyPress, Qt::Key_Return, Qt::NoModifier);
    QCoreApplication::sendEvent(button("docmgrButton"), &enter);
    EXPECT_EQ(bar->panelState(), 1);
}

// For a teacher the count goes to the badge on the bar; for a student it goes out as a hub signal.
TEST_F(FloatExploreFrameTest, UnreadCountsOnTheBadgeAndOutside)
{
    setConfig("smallClassMode", "partial");
    make("teacher", "smallClass", 2);
    setConfig("smallClassMode", "partial"); // the class entry set it to "all"
    ASSERT_NE(bar->imController(), nullptr);
    ChatwebChannel *channel = bar->imController()->channel().data();
    QLabel *badge = bar->unreadLabel();
    ASSERT_NE(badge, nullptr);
    struct Case
    {
        int count;
        bool shown;
        const char *text;
    };
    // 99 is the last count written out and 100 becomes "99+". Zero and negative counts both hide
    // the badge and clear its text.
    for (const Case &c : QList<Case>{{7, true, "7"}, {99, true, "99"}, {100, true, "99+"}, {0, false, ""}, {-3, false, ""}}) {
        emit channel->sigImUnreadMsgNumChanged(c.count);
        EXPECT_EQ(!badge->isHidden(), c.shown) << c.count;
        EXPECT_EQ(badge->text(), c.text) << c.count;
    }
    // With the chat window open, new messages count as read: the 5 does not reach the badge, and
    // the channel's own count goes back to 0.
    bar->chatWindow()->show();
    emit channel->sigImUnreadMsgNumChanged(5);
    EXPECT_TRUE(badge->isHidden());
    EXPECT_EQ(channel->getUnreadMsgNum(), 0);

    // A student's count goes to the hub instead.
    make("student", "1vsN", 2);
    QSignalSpy outside(NotificationCenter::instance(), &NotificationCenter::signal_unreadMsgChanged);
    emit bar->imController()->channel()->sigImUnreadMsgNumChanged(4);
    emit bar->imController()->channel()->sigImUnreadMsgNumChanged(-1);
    ASSERT_EQ(outside.count(), 2);
    EXPECT_EQ(outside.at(0).at(0).toInt(), 4);
    // A negative count is raised to 0 before it is passed on, so listeners do not get -1.
    EXPECT_EQ(outside.at(1).at(0).toInt(), 0);
}

TEST_F(FloatExploreFrameTest, TheChatWindowOpensBesideTheParentsCorner)
{
    for (const char *role : {"teacher", "student"}) {
        make(role, "1vsN", 2);
        button("messageButton")->click();
        ASSERT_TRUE(bar->chatWindow()->isVisible()) << role;
        const QPoint corner = mainWindow->mapToGlobal(mainWindow->geometry().bottomRight());
        // The distance from the corner depends on the role. For a corner at (1279, 799) the
        // teacher's chat window opens at (865, 134) and the student's at (845, 134).
        const int left = QString(role) == "teacher" ? 414 : 434;
        // The chat window keeps its own fixed size; its place follows the parent's corner.
        EXPECT_EQ(bar->chatWindow()->pos(), QPoint(corner.x() - left, corner.y() - 665)) << role;
    }
}

// Nine students stand against a limit of eight. As long as not all are authorised, both
// authorising and withdrawing are refused with a dialog; the limit stops mattering once everyone
// is authorised.
TEST_F(FloatExploreFrameTest, AuthoriseAndWithdrawAllKeepTheLimitUntilAllAreAuthorised)
{
    make("teacher", "1vsN", 2);
    addStudents(9);
    auto *controller = qobject_cast<TeacherClassController *>(context()->getClassController());
    ASSERT_NE(controller, nullptr);
    qortest::LogCapture log;
    for (bool authorize : {true, false}) {
        log.clear();
        answering([](ConfirmDialog *dialog) { dialog->clickOk(); },
                  [&] { emit NotificationCenter::instance()->signal_authorizeAll(authorize); });
        EXPECT_TRUE(log.contains("by 8people")) << authorize << log.text().toStdString();
        // This line would show that the request got through to the controller, so its absence
        // proves that the bar stopped it earlier.
        EXPECT_FALSE(log.contains("TeacherClassController::toggleAuthorizeAllUsers:")) << authorize;
        EXPECT_FALSE(controller->isAllAuthorized());
    }
    // Nine students against a limit of nine is allowed, since only a number above the limit is
    // refused. No dialog is expected, hence the bare emit.
    setConfig("maxAuthNumber", "9");
    emit NotificationCenter::instance()->signal_authorizeAll(true);
    EXPECT_TRUE(controller->isAllAuthorized());
    // Once all are authorised, withdrawing them is no longer weighed against the limit.
    setConfig("maxAuthNumber", "8");
    log.clear();
    emit NotificationCenter::instance()->signal_authorizeAll(false);
    EXPECT_FALSE(log.contains("by 8people"));
    EXPECT_FALSE(controller->isAllAuthorized());
}

// The tool tip names what the next click will do, not the current state: while all are muted it
// reads "Unmute All". The icon follows the same idea.
TEST_F(FloatExploreFrameTest, MuteAllSwitchesTheControllerAndTheButtonsLook)
{
    make("teacher", "smallClass", 2);
    auto *controller = qobject_cast<TeacherClassController *>(context()->getClassController());
    ASSERT_NE(controller, nullptr);
    QToolButton *mute = button("muteAllAudioButton");
    EXPECT_EQ(mute->toolTip(), "Mute All");
    mute->click();
    EXPECT_TRUE(controller->isMuteAll());
    EXPECT_EQ(mute->toolTip(), "Unmute All");
    EXPECT_TRUE(mute->styleSheet().contains("icon_ry_all_audio_unmuted_new"));
    QString all = QStringLiteral("all");
    // This unmute comes from the hub and not from the button, so the button has to follow the
    // controller's state and not just its own clicks.
    emit NotificationCenter::instance()->signal_unmuteActor(all);
    EXPECT_FALSE(controller->isMuteAll());
    EXPECT_EQ(mute->toolTip(), "Mute All");
}

// The refusal needs mute-all, a running share and mixed computer sound together, which the three
// setters provide. The click then leaves everyone muted until the client share flag is set.
TEST_F(FloatExploreFrameTest, UnmuteAllDuringAShareWithComputerSoundIsRefusedUnlessTheClientShareFlagIsSet)
{
    make("teacher", "smallClass", 2);
    auto *controller = qobject_cast<TeacherClassController *>(context()->getClassController());
    ASSERT_NE(controller, nullptr);
    controller->setMuteAllAudio(true);
    controller->setScreenSharing(true);
    controller->setMixSpeaker(true);
    qortest::LogCapture log;
    answering([](ConfirmDialog *dialog) { dialog->clickOk(); }, [&] { button("muteAllAudioButton")->click(); });
    EXPECT_TRUE(log.contains("ShareScreenCannotMuteTipsText")) << log.text().toStdString();
    EXPECT_TRUE(controller->isMuteAll());
    // Nothing else changes between the two clicks, so this flag alone decides whether the unmute
    // goes through.
    context()->setNewScreenShare(true);
    log.clear();
    answering([](ConfirmDialog *dialog) { dialog->clickOk(); }, [&] { button("muteAllAudioButton")->click(); });
    EXPECT_FALSE(log.contains("ShareScreenCannotMuteTipsText"));
    EXPECT_FALSE(controller->isMuteAll());
}

// The popup's height depends on the class mode, and the heights lie 34 pixels apart: 76, 110 and
// 144. Its vertical place is worked out from the height and an offset that differs by mode.
TEST_F(FloatExploreFrameTest, ToolCasePopupsTakeTheirSizeAndASecondClickCloses)
{
    struct Case
    {
        const char *category;
        int height;
        int offsetY;
    };
    const QList<Case> cases{
        {"1vs1", 76, 2}, {"1vsN", 144, -34}, {"smallClass", 144, -34}, {"largeGroupClass", 110, -34},
        {"largeClass", 110, -15}, // the local-media row of the large class
    };
    for (const Case &c : cases) {
        make("teacher", c.category, 2);
        bar->show();
        bar->classStatusUpdated(context()->getCurrentClass());
        button("toolcase")->click();
        ASSERT_NE(bar->toolCasePopup(), nullptr) << c.category;
        EXPECT_EQ(bar->toolCasePopup()->size(), QSize(96, c.height)) << c.category;
        // Left of the button, 12 pixels further out, centred on it and then moved by the offset.
        const QPoint anchor = button("toolcase")->mapToGlobal(QPoint(0, 0));
        // For "1vsN" the top is (144 - 32) / 2 + 34 = 90 pixels above the button's top; for "1vs1"
        // it is (76 - 32) / 2 - 2 = 20 above.
        EXPECT_EQ(bar->toolCasePopup()->pos(),
                  QPoint(anchor.x() - 96 - 12, anchor.y() - (c.height - 32) / 2 + c.offsetY))
            << c.category;
        EXPECT_TRUE(button("toolcase")->isChecked());
        button("toolcase")->click(); // the click that closed it does not reopen it
        EXPECT_TRUE(!bar->toolCasePopup() || bar->toolCasePopup()->isHidden());
        // The check mark may be cleared by a posted event, so the queue is emptied before the
        // button is read.
        QCoreApplication::sendPostedEvents();
        EXPECT_FALSE(button("toolcase")->isChecked()) << c.category;
    }
}

// One row gives 42 pixels and each further row adds 34, so three rows give 42 + 2 * 34 = 110. The
// width stays 120.
TEST_F(FloatExploreFrameTest, TheUserPopupIsARowHighForEachClassWideActionTheListOffers)
{
    struct Case
    {
        const char *category;
        int status;
        const char *smallClassMode;
        int height;
    };
    const Case cases[] = {
        {"1vsN", 2, "", 110},          // mute all, authorise all (one row), reward all
        {"1vsN", 1, "", 42},           // before class only mute all counts
        {"1vs1", 2, "", 110},           // no mute all listed, yet the popup holds three buttons
        {"smallClass", 2, "super", 110}, // no mute-all row in the sixteen-seat grid, likewise
        {"smallClass", 2, "partial", 110},
    };
    for (const Case &c : cases) {
        SCOPED_TRACE(testing::Message() << c.category << " " << c.status << " " << c.smallClassMode);
        make("teacher", c.category, c.status);
        // Set after make(), because entering the class overwrites the value. The popup is built on
        // the click below, by which time this one is in place.
        setConfig("smallClassMode", c.smallClassMode); // the class entry set its own
        bar->show();
        ASSERT_NE(button("userMarButton"), nullptr);
        button("userMarButton")->click();
        ASSERT_NE(bar->userToolCasePopup(), nullptr);
        EXPECT_EQ(bar->userToolCasePopup()->size(), QSize(120, c.height));
    }
}

// Starting a share hides the buttons that open panels, the save button and the share button
// itself. Ending it must show them all, whatever their state was before the share began.
TEST_F(FloatExploreFrameTest, AScreenShareHidesThePanelsButtonsUntilItEnds)
{
    setConfig("smallClassMode", "partial");
    make("teacher", "1vsN", 1);
    bar->classStatusUpdated(context()->getCurrentClass());
    QSignalSpy share(bar.get(), &FloatExploreFrame::signal_shareScreen);
    // The status changes without a call to classStatusUpdated(), so the ranking button is still
    // hidden from status 1 when the share starts. That is the case the last loop checks.
    context()->getCurrentClass()->setStatus(2);
    button("shareScreenButton")->click();
    EXPECT_EQ(share.count(), 1);
    for (const char *name : {"cloudboxButton", "docmgrButton", "studentRankButton", "shareScreenButton", "saveblackboard"})
        EXPECT_TRUE(button(name)->isHidden()) << name;
    bar->onUnShareScreen();
    // The ranking button, hidden by the status before, comes back too.
    for (const char *name : {"cloudboxButton", "docmgrButton", "studentRankButton", "shareScreenButton", "saveblackboard"})
        EXPECT_FALSE(button(name)->isHidden()) << name;
}

// In a large class a share hides the share button, except when a link-up is talking and
// backupMixStream is "false". If either condition is missing, as in the second and third rows, the
// button is hidden.
TEST_F(FloatExploreFrameTest, ARunningCoHostLinkUpKeepsTheLargeClassShareButton)
{
    struct Case
    {
        const char *backupMix;
        bool talking;
        bool blocked;
    } cases[] = {{"false", true, true}, {"false", false, false}, {"true", true, false}};
    for (const Case &c : cases) {
        SCOPED_TRACE(testing::Message() << c.backupMix << " " << c.talking);
        setConfig("backupMixStream", c.backupMix);
        make("teacher", "largeClass", 2, {{"needLianMai", 1}});
        ASSERT_NE(button("shareScreenButton"), nullptr);
        context()->getClassController()->setStreamTalking(c.talking);
        bar->setScreenSharing(true);
        EXPECT_EQ(button("shareScreenButton")->isHidden(), !c.blocked);
        // Ends the link-up before the bar and the class are replaced, so that no talking state is
        // left for the next round.
        context()->getClassController()->setStreamTalking(false);
    }
}

TEST_F(FloatExploreFrameTest, RollCallAndLayoutSwitchAnnounceThemselves)
{
    make("teacher", "1vsN", 2);
    QSignalSpy rollCall(NotificationCenter::instance(), &NotificationCenter::signal_LargeClassSignIn);
    button("signInButton")->click();
    button("signInButton")->click();
    // The second click sends nothing, because roll call is already open. The button stays checked
    // until the hub reports that the view has gone.
    EXPECT_EQ(rollCall.count(), 1);
    EXPECT_TRUE(button("signInButton")->isChecked());
    emit NotificationCenter::instance()->signal_LargeClassSignInViewVisible(false);
    EXPECT_FALSE(button("signInButton")->isChecked());

    QSignalSpy layout(NotificationCenter::instance(), &NotificationCenter::signal_switchLayout);
    ASSERT_NE(bar->layoutSwitchButton(), nullptr);
    bar->setLayoutSwitchVisible(true);
    EXPECT_FALSE(bar->layoutSwitchButton()->isHidden());
    // Emitted directly in place of a click on the switch; what counts is that the bar passes it on
    // to the hub once.
    emit bar->layoutSwitchButton()->signal_pageClick();
    EXPECT_EQ(layout.count(), 1);
}

// The popup is created on the first click and reused after that. Choosing to save every board
// sends one hub signal, hides the popup and reports the hiding once.
TEST_F(FloatExploreFrameTest, TheSaveBoardButtonOpensOnePopupLeftOfItselfAndItsChoiceSavesEveryBoard)
{
    make("teacher", "1vsN", 2);
    bar->show();
    QToolButton *save = button("saveblackboard");
    save->click();
    SaveBlackboradPopView *popup = bar->saveBoardPopupView();
    ASSERT_NE(popup, nullptr);
    EXPECT_TRUE(popup->isVisible());
    const QPoint anchor = save->mapToGlobal(QPoint(0, 0));
    // QRect::right() is the last pixel inside the rectangle, so one is added to get the true edge.
    // It lies 10 pixels left of the button.
    EXPECT_EQ(popup->geometry().right() + 1, anchor.x() - 10);
    // Centres the popup on the button: a popup 100 high beside a button 32 high starts 34 pixels
    // above the button's top.
    EXPECT_EQ(popup->y(), anchor.y() - (popup->height() - save->height()) / 2);

    QSignalSpy hidden(bar.get(), &FloatExploreFrame::signal_saveBoardPopupHidden);
    QSignalSpy all(NotificationCenter::instance(), &NotificationCenter::signal_saveAllBlackBoard);
    QMetaObject::invokeMethod(popup, "slot_saveAllBlackboard");
    EXPECT_EQ(all.count(), 1);
    EXPECT_FALSE(popup->isVisible());
    EXPECT_EQ(hidden.count(), 1);

    // The one popup comes back on the next click.
    save->click();
    EXPECT_EQ(bar->saveBoardPopupView(), popup);
    EXPECT_TRUE(popup->isVisible());
}

// Each round builds a new bar, so a null save popup really means that the click created none.
TEST_F(FloatExploreFrameTest, WithTheMainSpeakerStreamOpenShareAndSaveOnlyShowTheTip)
{
    for (const char *name : {"shareScreenButton", "saveblackboard"}) {
        SCOPED_TRACE(name);
        make("teacher", "1vsN", 2);
        bar->show();
        bar->classStatusUpdated(context()->getCurrentClass());
        bar->setStreamOpened(true);
        QSignalSpy share(bar.get(), &FloatExploreFrame::signal_shareScreen);
        qortest::LogCapture log;
        answering([](ConfirmDialog *dialog) { dialog->clickOk(); }, [&] { button(name)->click(); });
        EXPECT_TRUE(log.contains("popTipDialog:after closs stream"));
        EXPECT_EQ(share.count(), 0);
        // A share would have hidden this button, so seeing it confirms that the share did not
        // start.
        EXPECT_FALSE(button("cloudboxButton")->isHidden()) << "no share started";
        EXPECT_EQ(bar->saveBoardPopupView(), nullptr);
    }
}

// Either condition is enough on its own: the student row has lesson type 0, and the teacher row
// has type 2. Both skip the choice popup and send the signal that saves a single board.
TEST_F(FloatExploreFrameTest, AStudentOrATrialLessonSavesTheBoardAtOnce)
{
    struct Case
    {
        const char *role;
        int lessonType;
    };
    for (const Case &c : {Case{"student", 0}, Case{"teacher", 2}}) {
        SCOPED_TRACE(c.role);
        make(c.role, "1vsN", 2, {{"lessonType", c.lessonType}});
        ASSERT_NE(button("saveblackboard"), nullptr);
        QSignalSpy save(NotificationCenter::instance(), &NotificationCenter::signal_saveBlackBoard);
        button("saveblackboard")->click();
        EXPECT_EQ(save.count(), 1);
        EXPECT_EQ(bar->saveBoardPopupView(), nullptr);
    }
}

// Being told that a class has ended is not enough; the entry's status decides. With 4 the panel
// and the cloud box stay open, with 3 both close.
TEST_F(FloatExploreFrameTest, ClassEndCollapsesAndHidesTheCloudBox)
{
    make("teacher", "1vsN", 2);
    button("docmgrButton")->click();
    bar->cloudBoxWindow()->show();
    ClassEntry *entry = context()->getCurrentClass();
    entry->setStatus(4);
    bar->classEnd(entry);
    EXPECT_EQ(bar->panelState(), 1);
    EXPECT_TRUE(bar->cloudBoxWindow()->isVisible());
    entry->setStatus(3);
    // This time the call comes through the hub, which also proves that the bar is connected to the
    // signal.
    emit NotificationCenter::instance()->signal_classEnd(entry);
    EXPECT_EQ(bar->panelState(), 0);
    EXPECT_FALSE(bar->cloudBoxWindow()->isVisible());
    EXPECT_TRUE(button("docmgrButton")->isHidden());
}

} // namespace

// Changing window flags makes Qt hide the widget, so the bar has to show itself again after each
// change. It may do so only if it was visible before, which the last part checks with a hidden
// bar.
TEST_F(FloatExploreFrameTest, OnTopWhileAShareHidesTheClassAndAShownBarStaysShown)
{
    make("teacher", "1vsN", 2);
    bar->show();
    bar->setFloatFrameOnTop(true);
    EXPECT_TRUE(bar->windowFlags().testFlag(Qt::WindowStaysOnTopHint));
    EXPECT_TRUE(bar->isVisible());
    bar->setFloatFrameOnTop(false);
    EXPECT_FALSE(bar->windowFlags().testFlag(Qt::WindowStaysOnTopHint));
    EXPECT_TRUE(bar->isVisible());
    bar->hide();
    bar->setFloatFrameOnTop(true);
    EXPECT_FALSE(bar->isVisible());
}
