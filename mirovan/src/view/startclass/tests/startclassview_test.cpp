/*
 * Drives the start button as its surroundings do: by clicks, by changing the status of the shared
 * current class, and by results emitted through the NotificationCenter. The fixture signs in a
 * teacher, enters a class in status 1 and sets the view over an anchor widget in a shown main
 * window, so a test begins with a built but hidden view. Outcomes are read from visibility,
 * enabled state, position, opacity and captured log lines.
 */
#include "view/startclass/StartClassCenterView.h"

#include "tests/ContextFixture.h"
#include "adapter/imsession/NotificationCenter.h"
#include "model/ClassEntry.h"
#include "utils/uisettings/UISettings.h"
#include "view/MainWindow.h"

#include <QLabel>
#include <QPointer>
#include <QPushButton>
#include <QSignalSpy>
#include <QTest>

namespace {

class StartClassViewTest : public contexttest::ContextFixture
{
protected:
    std::unique_ptr<MainWindow> mainWindow;
    QWidget *anchor = nullptr;
    // Becomes null when the view destroys itself, which lets tests check for that and makes the
    // delete in TearDown harmless afterwards.
    QPointer<StartClassCenterView> view;
    qortest::LogCapture log;

    void SetUp() override
    {
        ContextFixture::SetUp();
        UISettings::instance()->loadStrings(":/json/scripts/string-en.json", "en");
        UISettings::instance()->setLanguage("en");
        start();
        signIn("teacher", "t1");
        enterClass({{"id", "c1"}, {"category", "1vsN"}, {"status", 1}});
        setStatus(1);
        mainWindow = std::make_unique<MainWindow>();
        mainWindow->setGeometry(0, 0, 1200, 700);
        mainWindow->show();
        anchor = new QWidget(mainWindow.get());
        anchor->setGeometry(100, 50, 1000, 600);
        view = new StartClassCenterView(anchor, mainWindow.get());
        view->setup();
    }
    void TearDown() override
    {
        // The view goes while its parent window, the anchor and the class context still exist.
        delete view.data();
        mainWindow.reset();
        ContextFixture::TearDown();
    }
    void setStatus(int status) { context()->getCurrentClass()->setStatus(status); }
    void result(int code)
    {
        emit NotificationCenter::instance()->signal_toggleClassResult(context()->getCurrentClass(), code);
    }
    void finishAnimation()
    {
        // A null view counts as finished, because the end of the animation may already have
        // deleted it.
        ASSERT_TRUE(qortest::waitUntil([this] { return view.isNull() || !view->isAnimating(); }, 3000));
        // Deferred deletions otherwise wait for the event loop; delivering them here lets the
        // caller check at once whether the view is gone.
        QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
    }
};

TEST_F(StartClassViewTest, BuiltHiddenAndCentredOverTheAnchorWhenShown)
{
    EXPECT_TRUE(view->isHidden());
    EXPECT_EQ(view->findChild<QLabel *>("startClassText")->text(), "Start class");
    EXPECT_EQ(view->startButton()->focusPolicy(), Qt::NoFocus);
    view->showStartClassBtn();
    EXPECT_FALSE(view->isHidden());
    // 170 x 84, wider where the text needs it: the whole text shows beside the bell.
    EXPECT_EQ(view->height(), 84);
    EXPECT_GE(view->width(), 170);
    const QLabel *text = view->findChild<QLabel *>("startClassText");
    EXPECT_GE(text->width(), text->sizeHint().width());
    EXPECT_LE(text->geometry().right(), view->startButton()->width());
    // 258 is (600 - 84) / 2. At the least width of 170, x would be (1000 - 170) / 2 = 415.
    EXPECT_EQ(view->pos(), anchor->mapToGlobal(QPoint((1000 - view->width()) / 2, 258)));

    // Narrower than the view: it overhangs both sides equally, rounded toward zero.
    anchor->resize(101, 600);
    view->adjustDisplayPos();
    // At a width of 170 this is -69 / 2 = -34, as integer division drops the fraction; rounding
    // down would give -35.
    EXPECT_EQ(view->pos(), anchor->mapToGlobal(QPoint((101 - view->width()) / 2, 258)));
}

TEST_F(StartClassViewTest, ClickOnAWaitingClassAsksTheBoard)
{
    QSignalSpy clicks(NotificationCenter::instance(), &NotificationCenter::signal_CenterClassBtnClicked);
    view->showStartClassBtn();
    view->startButton()->click();
    EXPECT_EQ(clicks.count(), 1);
    // A disabled button ignores further clicks, so the board is not asked twice while the result
    // is awaited.
    EXPECT_FALSE(view->startButton()->isEnabled());
    EXPECT_FALSE(view->isReset());
}

TEST_F(StartClassViewTest, ClickOnAClassInAnotherStateResetsTheView)
{
    QSignalSpy clicks(NotificationCenter::instance(), &NotificationCenter::signal_CenterClassBtnClicked);
    view->showStartClassBtn();
    setStatus(2);
    view->startButton()->click();
    EXPECT_EQ(clicks.count(), 0);
    EXPECT_TRUE(view->isReset());
    EXPECT_TRUE(view->isHidden());
}

TEST_F(StartClassViewTest, ResultsWhileWaitingOrNot)
{
    struct Case
    {
        int status, result;
        bool shown, enabled;
    };
    // In status 1 these results bring the button back; in status 2, result 2 changes nothing and 6
    // enables the button without showing it. The repeated first row checks that one result does
    // not stop the view from hearing the next.
    const QList<Case> cases{
        {1, 5, true, true}, {1, 5, true, true}, {1, 3, true, true}, {1, 8, true, true},
        {2, 2, false, false}, {2, 6, false, true},
    };
    for (const Case &c : cases) {
        // Each row starts hidden and disabled, so whatever is shown or enabled afterwards comes
        // from that row's result.
        view->startButton()->setEnabled(false);
        view->hide();
        setStatus(c.status);
        result(c.result);
        EXPECT_EQ(!view->isHidden(), c.shown) << c.status << " " << c.result;
        EXPECT_EQ(view->startButton()->isEnabled(), c.enabled) << c.status << " " << c.result;
    }
}

TEST_F(StartClassViewTest, SuccessShrinksIntoTheHeaderAndDestroysTheView)
{
    view->showStartClassBtn();
    view->startButton()->click();
    setStatus(2);
    view->showAnimation(QPoint(900, 8));
    result(1);
    EXPECT_FALSE(view->startButton()->isEnabled());
    EXPECT_TRUE(view->isAnimating());
    finishAnimation();
    EXPECT_TRUE(view.isNull());
    result(5); // reaches nothing
    EXPECT_TRUE(log.contains("life-cycle:StartClassCenterView::~StartClassCenterView"));
}

TEST_F(StartClassViewTest, ResetDuringTheAnimationKeepsTheViewHidden)
{
    view->showStartClassBtn();
    view->showAnimation(QPoint(900, 8));
    // Unlike a reset at rest, this one leaves the view connected: the result still arrives, but is
    // only logged.
    view->reset();
    EXPECT_TRUE(view->isHidden());
    result(5);
    EXPECT_TRUE(log.contains("StartClassCenterView::onStartClassResult but already reset: 5"));
    finishAnimation();
    // The end of the animation must not delete a view that was reset meanwhile.
    ASSERT_FALSE(view.isNull());
    EXPECT_TRUE(view->isHidden());
    EXPECT_TRUE(log.contains("StartClassCenterView::slot_AnimationFinished:already reset"));
}

TEST_F(StartClassViewTest, ResetOutsideTheAnimationStopsFollowingResults)
{
    view->reset();
    log.clear();
    result(5);
    EXPECT_FALSE(log.contains("StartClassCenterView::onStartClassResult"));
    EXPECT_TRUE(view->isHidden());
}

TEST_F(StartClassViewTest, DimmingChangesOnlyTheOpacityOfAVisibleView)
{
    view->tempHideBtn();
    EXPECT_DOUBLE_EQ(view->windowOpacity(), 1.0);
    view->showStartClassBtn();
    const QPoint place = view->pos();
    view->tempHideBtn();
    // Qt keeps the opacity in 255ths, so 0.01 reads back as 2 / 255, about 0.0078, hence the
    // tolerance.
    EXPECT_NEAR(view->windowOpacity(), 0.01, 0.005);
    EXPECT_EQ(view->pos(), place);
    view->recoverBtnFromTempHide();
    EXPECT_DOUBLE_EQ(view->windowOpacity(), 1.0);
}

} // namespace
