/*
 * Tests three kinds of short-lived notices: bubbles that delete themselves after a given time, a
 * bar that hides two seconds after being shown, and a reconnect tip whose text is looked up by
 * key. The timed tests use real timers, with waitUntil polling a condition up to a limit. Lower
 * bounds on elapsed time prove that a notice doesn't vanish early, while the generous upper limits
 * merely stop a hanging test.
 */
#include "view/common/CommonBubbleTips.h"
#include "view/common/CommonHintBar.h"
#include "view/common/ReconnectTipBar.h"

#include "TestSupport.h"
#include "utils/uisettings/UISettings.h"
#include "view/MainWindow.h"

#include <QAbstractEventDispatcher>
#include <QApplication>
#include <QElapsedTimer>
#include <QLabel>
#include <QMouseEvent>
#include <QPointer>
#include <QTimer>
#include <QToolButton>
#include <gtest/gtest.h>

namespace {

// The texts live in the shared UISettings instance, so they must be loaded before a widget that
// reads them is constructed.
void loadTexts()
{
    UISettings *ui = UISettings::instance();
    ui->setLanguage("en");
    ui->loadStrings(":/json/scripts/string-en.json", "en");
}

// The bubbles on screen or waiting for deletion.
QList<CommonBubbleTips *> bubbles()
{
    QList<CommonBubbleTips *> result;
    // Hidden top-level widgets are listed too, so a bubble that was clicked away is still found
    // until it is deleted.
    for (QWidget *widget : QApplication::topLevelWidgets()) {
        if (auto *bubble = qobject_cast<CommonBubbleTips *>(widget))
            result.append(bubble);
    }
    return result;
}

class CommonBubbleTipsTest : public ::testing::Test
{
protected:
    MainWindow mainWindow;
    void SetUp() override { mainWindow.show(); }
    // Leftover bubbles are deleted while the main window, their parent, still exists. Each one
    // then detaches itself from the parent, so it isn't destroyed twice.
    void TearDown() override
    {
        for (CommonBubbleTips *bubble : bubbles())
            delete bubble;
    }
};

TEST_F(CommonBubbleTipsTest, TheBubbleIsAsWideAsItsTextAndOnlyFlagFourMakesItEndAtThePoint)
{
    struct Case {
        int flags;
        bool endsAtPoint;
    };
    const QString text = "Poor network. Please find better connections!";
    // The flags are tested as bits: 6 is 4 + 2 and contains the 4, whereas 3000 has 8 as its
    // lowest set bit and doesn't. Comparing the value with 4 would fail the case of 6.
    for (const Case &c : {Case{0, false}, Case{3000, false}, Case{6, true}, Case{4, true}}) {
        CommonBubbleTips::showBubble(text, QPoint(500, 300), c.flags, 3000);
        ASSERT_EQ(bubbles().size(), 1) << c.flags;
        CommonBubbleTips *bubble = bubbles().at(0);
        QLabel *label = bubble->findChild<QLabel *>("LabelBubble");
        const int width = label->fontMetrics().horizontalAdvance(text);
        EXPECT_TRUE(bubble->isVisible());
        EXPECT_EQ(bubble->parentWidget(), &mainWindow);
        EXPECT_EQ(label->text(), text);
        EXPECT_EQ(label->textFormat(), Qt::PlainText);
        // The bubble's top lies 17 pixels below the given point, 300 + 17 = 317. With the flag its
        // left edge is the point minus the text width, so it extends to the left.
        EXPECT_EQ(bubble->geometry(), QRect(c.endsAtPoint ? 500 - width : 500, 317, width, 51)) << c.flags;
        // Deleted at once instead of after its 3000 ms, so the next case again finds exactly one
        // bubble.
        delete bubble;
    }
}

TEST_F(CommonBubbleTipsTest, AClickHidesTheBubbleWhichIsStillDeletedOnTime)
{
    CommonBubbleTips::showBubble("hand up", QPoint(10, 10), 0, 60);
    // A guarded pointer is needed because the bubble deletes itself; a plain one would dangle
    // after the wait.
    QPointer<CommonBubbleTips> bubble = bubbles().value(0);
    ASSERT_FALSE(bubble.isNull());
    QMouseEvent press(QEvent::MouseButtonPress, QPointF(2, 2), Qt::LeftButton, Qt::LeftButton, Qt::NoModifier);
    QApplication::sendEvent(bubble, &press);
    EXPECT_FALSE(bubble->isVisible());
    EXPECT_FALSE(bubble.isNull());
    EXPECT_TRUE(qortest::waitUntil([&] { return bubble.isNull(); }, 2000));
}

TEST(CommonHintBarTest, ABarAcrossTheParentThatHidesTwoSecondsAfterEachShow)
{
    QWidget parent;
    parent.resize(640, 400);
    parent.show();
    CommonHintBar bar(&parent);
    EXPECT_EQ(bar.objectName(), "CommonHintBar");
    EXPECT_EQ(bar.size(), QSize(640, 28));
    EXPECT_FALSE(bar.isWindow());
    bar.setText("<b>The teacher has muted the chat</b>");
    EXPECT_EQ(bar.text(), "<b>The teacher has muted the chat</b>");
    // Plain text format makes the tags appear literally, so message text cannot bring in
    // formatting.
    EXPECT_EQ(bar.findChild<QLabel *>("asklabel")->textFormat(), Qt::PlainText);

    bar.show();
    QElapsedTimer shown;
    shown.start();
    EXPECT_TRUE(bar.isVisible());
    ASSERT_TRUE(qortest::waitUntil([&] { return !bar.isVisible(); }, 5000));
    // Coarse timers may fire up to 5 % early.
    EXPECT_GE(shown.elapsed(), 1800);
}

TEST(CommonHintBarTest, TheCloseButtonHidesAtOnceAndTheNextShowStartsAFreshPeriod)
{
    QWidget parent;
    parent.show();
    CommonHintBar bar(&parent);
    bar.show();
    // Closed and shown again a quarter into the first period.
    bool reshown = false;
    QElapsedTimer sinceReshow;
    // Closing and showing again happen inside one callback, so the waiting code never sees the
    // hidden state in between. If the first timer survived, it would hide the bar about 1500 ms
    // after the second show, well below the 1800 required.
    QTimer::singleShot(500, Qt::PreciseTimer, &bar, [&] {
        bar.findChild<QToolButton *>("TIPCLOSE")->click();
        EXPECT_FALSE(bar.isVisible());
        bar.show();
        sinceReshow.start();
        reshown = true;
    });
    ASSERT_TRUE(qortest::waitUntil([&] { return reshown; }, 5000));
    EXPECT_TRUE(bar.isVisible());
    ASSERT_TRUE(qortest::waitUntil([&] { return !bar.isVisible(); }, 5000));
    // The first period's timer is gone: the bar stays its full new period (coarse: 5 % early).
    EXPECT_GE(sinceReshow.elapsed(), 1800);
}

TEST(CommonHintBarTest, ShowingAgainBeforeThePeriodEndsKeepsTheRunningTimer)
{
    QWidget parent;
    parent.show();
    CommonHintBar bar(&parent);
    // Asks the event dispatcher for the timers registered to the bar object itself. The timer id
    // tells a timer that keeps running from one that was restarted, without waiting for it.
    auto timers = [&] { return QAbstractEventDispatcher::instance()->registeredTimers(&bar); };
    bar.show();
    ASSERT_EQ(timers().size(), 1);
    const int first = timers().at(0).timerId;
    // The owner hides and shows it again without closing it: the first period goes on.
    bar.hide();
    bar.show();
    ASSERT_EQ(timers().size(), 1);
    EXPECT_EQ(timers().at(0).timerId, first);
    // Closing drops the timer, so the next show starts a period of its own.
    bar.findChild<QToolButton *>("TIPCLOSE")->click();
    EXPECT_TRUE(timers().isEmpty());
    bar.show();
    ASSERT_EQ(timers().size(), 1);
    EXPECT_EQ(timers().at(0).interval, 2000);
}

TEST(ReconnectTipBarTest, ShowsTheKeysTextOrSaysThatItIsEmpty)
{
    loadTexts();
    QWidget parent;
    parent.show();
    ReconnectTipBar bar(&parent);
    QLabel *label = bar.findChild<QLabel *>();
    // The label already has a default text before the first setTip call, so the constructor must
    // have read the strings.
    EXPECT_EQ(label->text(), "Network error, reconnecting...");
    bar.setTip(true, "refreshtxt");
    EXPECT_TRUE(bar.isVisible());
    EXPECT_EQ(label->text(), "Courseware refreshing, please wait");
    bar.resize(500, 40);
    EXPECT_EQ(label->size(), QSize(500, 40));
    // An unknown key yields a fixed fallback text. The text is updated even though the same call
    // hides the bar.
    bar.setTip(false, "noSuchKey");
    EXPECT_FALSE(bar.isVisible());
    EXPECT_EQ(label->text(), "tip content is empty");
}

} // namespace
