/*
 * Drives a SmallClassDockExploreFrame through its bar's signals, button clicks, hover events and
 * the calls a class page makes, then checks geometry, icons, popups and the student group window.
 * Each test builds the dock with make() on the fixture's main window, so role, class status and
 * language are in place before the dock reads them. Slides and deferred deletions need events to
 * be processed, so tests wait on the animation's finished signal or flush the delete events by
 * hand before looking at the result.
 */
#include "ToolBarFixture.h"

#include "adapter/imsession/NotificationCenter.h"
#include "model/serialization/serializationCenter.h"
#include "view/studentgroup/StudentGroupDialog.h"
#include "view/exploreframe/SmallClassDockControlBar.h"
#include "view/exploreframe/SmallClassDockExploreFrame.h"
#include "view/exploreframe/SmallClassDockExploreFrameButton.h"
#include "view/exploreframe/XRoomPopUp.h"
#include "view/toolcase/SmallClassToolcasePopup.h"

#include <QHoverEvent>
#include <QLabel>
#include <QPropertyAnimation>
#include <QSignalSpy>
#include <QUrlQuery>

using namespace toolbartest;

namespace {

// Owns the dock under test and finds its parts by type or object name. The helpers dereference
// dock, so make() has to run before any of them.
class SmallClassDockTest : public ToolBarFixture
{
protected:
    // Empty until make() runs. It is replaced by every further make() and released in TearDown().
    std::unique_ptr<SmallClassDockExploreFrame> dock;

    // The old dock is destroyed first, then language, role, category and status are set, because
    // the new dock is built and set up against them. The returned pointer is owned by the dock
    // member and dangles after the next make().
    SmallClassDockExploreFrame *make(const QString &role, int status, const QString &language = QStringLiteral("ch"),
                                     const QString &category = QStringLiteral("smallClass"))
    {
        dock.reset();
        setLanguage(language);
        enter(role, category, status);
        serializationCenter::instance()->setUserOperateEnabled(true);
        dock = std::make_unique<SmallClassDockExploreFrame>(mainWindow.get());
        // 44 by 600 is the collapsed size that the expected geometries below start from.
        dock->resize(44, 600);
        dock->setup();
        return dock.get();
    }
    // Gives null when no tool button has that name or when it is of another class. Callers
    // dereference the result directly, so a renamed button crashes the test instead of failing an
    // expectation.
    SmallClassDockExploreFrameButton *button(const char *name) const
    {
        return dynamic_cast<SmallClassDockExploreFrameButton *>(
            dock->findChild<QToolButton *>(QString::fromLatin1(name)));
    }
    SmallClassDockControlBar *bar() const { return qobject_cast<SmallClassDockControlBar *>(dock->controlBar()); }
    // The class page drives the dock through its tool bar base.
    FloatExploreFrame *base() const { return dock.get(); }
    // Also true before any slide has started, since an animation that was not started is stopped.
    // It therefore shows that nothing is moving, not that a slide took place; tests count the
    // finished signal for that.
    bool animationDone() const { return dock->expandAnimation()->state() != QAbstractAnimation::Running; }
    // The dock is released before the fixture's own teardown, while the main window it was built
    // on still exists.
    void TearDown() override
    {
        dock.reset();
        ToolBarFixture::TearDown();
    }
};

// A student gets a bar object without any items in it, and the dock still reports the 44 pixel
// docked width.
TEST_F(SmallClassDockTest, AStudentsDockHasAnEmptyHiddenBar)
{
    make("student", 2);
    ASSERT_NE(bar(), nullptr);
    EXPECT_EQ(bar()->layout()->count(), 0);
    EXPECT_TRUE(bar()->isHidden());
    EXPECT_EQ(dock->dockedWidth(), 44);
}

// The full width is the text width plus the 44 pixel icon strip: 65 + 44 = 109 for Chinese and 85
// + 44 = 129 for English. While collapsed, the bar frame starts at x = text width, so it covers
// just the rightmost 44 pixels of the dock.
TEST_F(SmallClassDockTest, TheTeachersButtonsAndWidthsFollowTheLanguage)
{
    struct Case
    {
        const char *language;
        int frame;
        int text;
    };
    // Each pass gets a fresh dock, because make() destroys the previous one before it switches the
    // language.
    for (const Case &c : QList<Case>{{"ch", 109, 65}, {"en", 129, 85}}) {
        make("teacher", 2, c.language);
        QStringList names;
        for (QToolButton *b : bar()->findChildren<QToolButton *>())
            names << b->objectName();
        // Comparing whole lists checks the order of the buttons as well as their presence.
        EXPECT_EQ(names, (QStringList{"cloudboxButton", "noteBoardButton", "shareScreenButton", "saveblackboard",
                                      "studentGroupButton", "toolcase"}));
        EXPECT_EQ(dock->width(), c.frame) << c.language;
        EXPECT_EQ(bar()->width(), c.frame);
        EXPECT_EQ(button("cloudboxButton")->size(), QSize(c.frame, 32));
        EXPECT_EQ(button("cloudboxButton")->textLabel()->width(), c.text);
        // Wrapping "en" in a QString compares the text; two plain char pointers would compare
        // addresses.
        EXPECT_EQ(button("cloudboxButton")->textLabel()->text(), c.language == QString("en") ? "Courseware" : "课件云盘");
        EXPECT_EQ(dock->barFrame()->geometry(), QRect(c.text, 0, 44, 600)) << c.language;
    }
}

// The frame goes from x 65, width 44 to x 0, width 109 and back. Both add up to a right edge at
// 109, so only the left edge moves. The separator stays 20 pixels narrower than the frame: 89 when
// wide, 24 when collapsed.
TEST_F(SmallClassDockTest, ThePointerSlidesTheBarOutAndBackWithItsRightEdgeFixed)
{
    make("teacher", 2);
    // The spy exists before the first signal, so its count covers every slide: 1 after expanding,
    // 2 after collapsing.
    QSignalSpy finished(dock->expandAnimation(), &QPropertyAnimation::finished);
    emit bar()->signal_expendBar();
    EXPECT_EQ(dock->expandAnimation()->duration(), 200);
    // The bar is disabled for as long as the slide runs and usable again once it has finished.
    EXPECT_FALSE(bar()->isEnabled());
    ASSERT_TRUE(qortest::waitUntil([&] { return finished.count() == 1; }));
    EXPECT_EQ(dock->barFrame()->geometry(), QRect(0, 0, 109, 600));
    EXPECT_TRUE(bar()->isEnabled());
    EXPECT_EQ(dock->findChild<QLabel *>("separatorLabel")->width(), 89);

    // Already wide: no new slide.
    emit bar()->signal_expendBar();
    // A new 200 ms slide would still be running here, because no events are processed between the
    // signal and this check.
    EXPECT_TRUE(animationDone());

    emit bar()->signal_collapseBar();
    ASSERT_TRUE(qortest::waitUntil([&] { return finished.count() == 2; }));
    EXPECT_EQ(dock->barFrame()->geometry(), QRect(65, 0, 44, 600));
    EXPECT_EQ(dock->findChild<QLabel *>("separatorLabel")->width(), 24);
}

// No signal is emitted on the bar by hand here: the hover event sent to the button alone has to
// start the slide.
TEST_F(SmallClassDockTest, HoveringAButtonCountsAsEnteringTheBar)
{
    make("teacher", 2);
    dock->show();
    SmallClassDockExploreFrameButton *cloud = button("cloudboxButton");
    // The real cursor is moved too, so that its position agrees with the hover event sent next.
    QCursor::setPos(cloud->mapToGlobal(QPoint(5, 5)));
    // The last argument is the old position; (-1, -1) lies outside the button, which makes this a
    // genuine entry. The leave event below swaps the two points.
    QHoverEvent enter(QEvent::HoverEnter, QPointF(5, 5), QPointF(-1, -1));
    QCoreApplication::sendEvent(cloud, &enter);
    EXPECT_TRUE(cloud->showsHoverIcon());
    EXPECT_EQ(cloud->textLabel()->styleSheet(), "color: rgb(255, 255, 255)");
    // Checked right after the event, while the 200 ms slide is still under way.
    EXPECT_FALSE(animationDone());
    QHoverEvent leave(QEvent::HoverLeave, QPointF(-1, -1), QPointF(5, 5));
    QCoreApplication::sendEvent(cloud, &leave);
    EXPECT_FALSE(cloud->showsHoverIcon());
}

// An open popup blocks collapsing, and closing it triggers the collapse by itself: the second
// finished signal comes without another signal_collapseBar.
TEST_F(SmallClassDockTest, TheToolCaseOpensAndClosesAndKeepsTheBarOut)
{
    make("teacher", 2);
    dock->show();
    base()->classStatusUpdated(context()->getCurrentClass());
    QSignalSpy finished(dock->expandAnimation(), &QPropertyAnimation::finished);
    emit bar()->signal_expendBar();
    ASSERT_TRUE(qortest::waitUntil([&] { return finished.count() == 1; }));

    button("toolcase")->click();
    auto *popup = qobject_cast<SmallClassToolcasePopup *>(dock->toolCasePopup());
    // Null means that no popup was made or that it has another type; the lines below need a real
    // one.
    ASSERT_NE(popup, nullptr);
    EXPECT_TRUE(popup->isVisible());
    EXPECT_EQ(popup->width(), 120);
    EXPECT_TRUE(button("toolcase")->isChecked());
    emit bar()->signal_collapseBar(); // kept out while the popup is open
    EXPECT_TRUE(animationDone());
    EXPECT_EQ(dock->barFrame()->width(), 109);

    button("toolcase")->click(); // the second click closes it
    // Either outcome counts as closed: the popup object is gone, or it still exists but is hidden.
    EXPECT_TRUE(!dock->toolCasePopup() || dock->toolCasePopup()->isHidden());
    // The button may be unchecked only after further events, so this waits rather than checking at
    // once.
    ASSERT_TRUE(qortest::waitUntil([&] { return !button("toolcase")->isChecked(); }));
    ASSERT_TRUE(qortest::waitUntil([&] { return finished.count() == 2; }));
    EXPECT_EQ(dock->barFrame()->width(), 44);
}

// Same rule as for the tool case, but the popup is closed by hiding it directly instead of by a
// second click on the button.
TEST_F(SmallClassDockTest, TheSaveButtonOpensItsPopupAndKeepsTheBarOutUntilItGoes)
{
    make("teacher", 2);
    dock->show();
    base()->classStatusUpdated(context()->getCurrentClass());
    QSignalSpy finished(dock->expandAnimation(), &QPropertyAnimation::finished);
    emit bar()->signal_expendBar();
    ASSERT_TRUE(qortest::waitUntil([&] { return finished.count() == 1; }));

    button("saveblackboard")->click();
    SaveBlackboradPopView *popup = dock->saveBoardPopupView();
    ASSERT_NE(popup, nullptr);
    EXPECT_TRUE(popup->isVisible());
    EXPECT_TRUE(button("saveblackboard")->isChecked());
    emit bar()->signal_collapseBar(); // kept out while the popup is open
    EXPECT_EQ(dock->barFrame()->width(), 109);

    popup->hide();
    // Here the button must be unchecked as soon as hide() returns, without waiting for events.
    EXPECT_FALSE(button("saveblackboard")->isChecked());
    // The collapse refused above is made up for once the popup goes; no new collapse signal is
    // sent.
    ASSERT_TRUE(qortest::waitUntil([&] { return finished.count() == 2; }));
    EXPECT_EQ(dock->barFrame()->width(), 44);
}

// Walks one class entry through the statuses 1, 2 and 3. The entry only stores the status; the
// dock reacts when classStatusUpdated() is called with it.
TEST_F(SmallClassDockTest, TheToolCaseFollowsTheStatusAndTheDockHidesAfterClass)
{
    make("teacher", 1);
    ClassEntry *entry = context()->getCurrentClass();
    base()->classStatusUpdated(entry);
    EXPECT_TRUE(button("toolcase")->isHidden());
    EXPECT_TRUE(dock->findChild<QLabel *>("separatorLabel")->isHidden());
    EXPECT_FALSE(button("noteBoardButton")->isHidden());
    // With status 1 the tool case and its separator appear only once this setting is "1", and the
    // same entry has to be passed again for the dock to notice the change.
    setConfig("gatherEnable", "1");
    base()->classStatusUpdated(entry);
    EXPECT_FALSE(button("toolcase")->isHidden());
    EXPECT_FALSE(dock->findChild<QLabel *>("separatorLabel")->isHidden());

    // The group window is opened while the status is 2, so that the change to 3 has an open window
    // to close.
    entry->setStatus(2);
    dock->show();
    button("studentGroupButton")->click();
    // A QPointer turns null when the dialog is destroyed, so the test can tell a deleted window
    // from one the dock merely forgot.
    QPointer<StudentGroupDialog> groups = dock->studentGroupDialog();
    ASSERT_FALSE(groups.isNull());
    entry->setStatus(3);
    base()->classStatusUpdated(entry);
    EXPECT_FALSE(dock->isVisible());
    EXPECT_TRUE(button("noteBoardButton")->isHidden());
    EXPECT_EQ(dock->studentGroupDialog(), nullptr);
    // The dock lets go of the window at once, but its deletion is deferred. No event loop is
    // running here, so the pending delete has to be delivered explicitly before the QPointer is
    // checked.
    QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
    EXPECT_TRUE(groups.isNull());
}

// Covers the window's whole life: a first click opens it, a click while it is open keeps the same
// window, and a click after it was hidden replaces it.
TEST_F(SmallClassDockTest, TheStudentGroupWindowIsPlacedAndItsAddressLoggedWithoutTheToken)
{
    make("teacher", 2);
    dock->show();
    // The token is set before the click because the page address is built when the window opens.
    context()->getCurrentUser()->setToken(QStringLiteral("tok-5e3"));
    // Capturing starts before the click, so the log line written while opening is included.
    qortest::LogCapture log;
    button("studentGroupButton")->click();
    StudentGroupDialog *groups = dock->studentGroupDialog();
    ASSERT_NE(groups, nullptr);
    EXPECT_EQ(groups->objectName(), "studentGroupDialog");
    EXPECT_EQ(groups->size(), QSize(750, 590));
    // 762 is the window's width of 750 plus a gap of 12, so the window ends 12 pixels to the left
    // of the button.
    EXPECT_EQ(groups->x(), button("studentGroupButton")->mapToGlobal(QPoint(0, 0)).x() - 762);
    const QUrl url(groups->url());
    EXPECT_TRUE(url.path().endsWith("group/list")) << url.toString().toStdString();
    const QUrlQuery query(url);
    EXPECT_EQ(query.queryItemValue("lessonId"), context()->getCurrentClass()->getClassUniqueId());
    EXPECT_EQ(query.queryItemValue("token"), context()->getCurrentUser()->getToken());
    // The whole address is logged with the token's value left out.
    const QStringList logged = log.messagesWith("SmallClassDockExploreFrame::slot_studentGroupBtnClicked:url:");
    ASSERT_EQ(logged.size(), 1) << log.text().toStdString();
    // Keeps everything up to and including "&token=" and drops the value. As the logged line must
    // end with this text, nothing may follow the equals sign.
    const QString withoutToken = groups->url().left(groups->url().indexOf("&token=") + int(strlen("&token=")));
    EXPECT_TRUE(logged.first().endsWith(":url:" + withoutToken)) << logged.first().toStdString();
    // Searches all of the captured log, not only the address line.
    EXPECT_FALSE(log.contains(context()->getCurrentUser()->getToken())) << log.text().toStdString();

    button("studentGroupButton")->click(); // open: only activated
    EXPECT_EQ(dock->studentGroupDialog(), groups);
    // Remembers the first window without keeping it alive, since the dock's own pointer moves on
    // to the new one.
    QPointer<StudentGroupDialog> hidden = groups;
    groups->hide();
    button("studentGroupButton")->click(); // hidden: a new window loads the page again
    StudentGroupDialog *again = dock->studentGroupDialog();
    ASSERT_NE(again, nullptr);
    EXPECT_NE(again, hidden.data());
    EXPECT_EQ(QUrlQuery(QUrl(again->url())).queryItemValue("token"), context()->getCurrentUser()->getToken());
    // Delivers the deferred delete of the replaced window; until then it would still be found
    // among the main window's children.
    QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
    EXPECT_TRUE(hidden.isNull()); // the hidden one does not stay behind
    EXPECT_EQ(mainWindow->findChildren<StudentGroupDialog *>().size(), 1);
}

// The page and its items follow the configured base as they are written: a base that routes
// behind a "#" gets them there, where its page reads them.
TEST_F(SmallClassDockTest, TheStudentGroupPageFollowsABaseThatRoutesBehindAHash)
{
    make("teacher", 2);
    dock->show();
    // Everything after the "#" is a URL fragment, so "group/list" and its items have to be
    // appended as text; set as a real path or query they would land in front of the "#".
    context()->setConfigValue(QStringLiteral("startPageUrl"), QStringLiteral("http://127.0.0.1:1/app/#/"));
    // The ampersand must arrive as %26, otherwise it would end the token and begin another item.
    context()->getCurrentUser()->setToken(QStringLiteral("a&b"));
    button("studentGroupButton")->click();
    StudentGroupDialog *groups = dock->studentGroupDialog();
    ASSERT_NE(groups, nullptr);
    // The class id is percent-encoded in the same way, so the comparison holds for ids with
    // reserved characters.
    const QString id = QString::fromLatin1(QUrl::toPercentEncoding(context()->getCurrentClass()->getClassUniqueId()));
    EXPECT_EQ(groups->url().toStdString(),
              ("http://127.0.0.1:1/app/#/group/list?lessonId=" + id + "&token=a%26b").toStdString());
}

// The expected offset is half of 575 - 590 = -15. Plain integer division would cut -7.5 to -7, so
// -8 checks that halves are rounded down for negative differences as well.
TEST_F(SmallClassDockTest, TheStudentGroupWindowIsCentredOnThePageRoundingDown)
{
    make("teacher", 2);
    dock->show();
    // A class page lower than the window by an odd amount: half of -15 rounds down to -8.
    auto *page = new QWidget;
    mainWindow->setCentralWidget(page);
    // A fixed height keeps the page at 575 whatever size the main window has.
    page->setFixedHeight(575);
    button("studentGroupButton")->click();
    StudentGroupDialog *groups = dock->studentGroupDialog();
    ASSERT_NE(groups, nullptr);
    EXPECT_EQ(groups->y(), page->mapToGlobal(QPoint(0, 0)).y() - 8);
}

// Both hooks are called through the base class and must have taken full effect on return, as the
// opacity is read without any wait.
TEST_F(SmallClassDockTest, TheFadeHooksReachTheStudentGroupWindow)
{
    make("teacher", 2);
    dock->show();
    button("studentGroupButton")->click();
    StudentGroupDialog *groups = dock->studentGroupDialog();
    ASSERT_NE(groups, nullptr);
    base()->fadeOutWindows();
    EXPECT_EQ(groups->windowOpacity(), 0.0);
    base()->fadeInWindows();
    EXPECT_EQ(groups->windowOpacity(), 1.0);
}

TEST_F(SmallClassDockTest, TheNoteBoardButtonOpensTheNoteBoard)
{
    make("teacher", 2);
    QSignalSpy noteBoard(NotificationCenter::instance(), &NotificationCenter::signal_changeNoteBoardMode);
    button("noteBoardButton")->click();
    // Stops the test if nothing was emitted, because the next line reads the first recorded
    // emission.
    ASSERT_EQ(noteBoard.count(), 1);
    EXPECT_TRUE(noteBoard.at(0).at(0).toBool());
}

// The dock's icons are resource pictures: a missing one leaves an empty bar. Each button of the
// teacher's dock (one-to-many and small class) shows its icon and, hovered, its hover icon; the
// plain bar's style sheets name pictures of the same folder.
TEST_F(SmallClassDockTest, EveryButtonShowsItsIconAndItsHoverIcon)
{
    for (const char *category : {"1vsN", "smallClass"}) {
        make("teacher", 2, QStringLiteral("en"), QString::fromLatin1(category));
        const QList<SmallClassDockExploreFrameButton *> buttons = bar()->findChildren<SmallClassDockExploreFrameButton *>();
        // Six is the number of names listed in the language test; both categories must give the
        // full set.
        ASSERT_EQ(buttons.size(), 6) << category;
        for (SmallClassDockExploreFrameButton *b : buttons) {
            // ReturnByValue selects the overload that returns a pixmap instead of a pointer into
            // the label, so this copy stays the normal icon after the label switches.
            const QPixmap normal = b->iconLabel()->pixmap(Qt::ReturnByValue);
            ASSERT_FALSE(normal.isNull()) << category << " " << b->objectName().toStdString();
            EXPECT_EQ(normal.size(), QSize(24, 24));
            QHoverEvent enter(QEvent::HoverEnter, QPointF(5, 5), QPointF(-1, -1));
            QCoreApplication::sendEvent(b, &enter);
            const QPixmap hover = b->iconLabel()->pixmap(Qt::ReturnByValue);
            ASSERT_FALSE(hover.isNull()) << b->objectName().toStdString();
            // Compares pixels, so a hover icon that repeats the normal picture fails too.
            EXPECT_NE(hover.toImage(), normal.toImage()) << b->objectName().toStdString();
            QHoverEvent leave(QEvent::HoverLeave, QPointF(-1, -1), QPointF(5, 5));
            QCoreApplication::sendEvent(b, &leave);
        }
    }
    // Each name fills the %1 below, for example ":/icon/images/icon_ry_chat.png". A path missing
    // from the resources gives a null pixmap.
    for (const char *name : {"icon_ry_user_mgr", "icon_ry_coursewaremgr", "icon_ry_student_rank", "icon_ry_student_signIn",
                             "icon_ry_chat", "icon_ry_all_audio_muted_new", "icon_ry_all_audio_unmuted_new"})
        EXPECT_FALSE(QPixmap(QString(":/icon/images/%1.png").arg(name)).isNull()) << name;
}

} // namespace
