/*
 * Checks the bubble's size, placing, tail, hide timer and buttons against a plain widget acting as
 * the player. The fixture loads the English texts and runs setup() before each test, so every test
 * starts with a built, hidden bubble. Mostly the hide timer is fired by a hand-made event instead
 * of waiting five seconds; one test lets a short timer run for real. As show() does not make the
 * bubble visible, tests that look at visibility call setVisible(true) first.
 */
#include "view/popup/mediaplayer/ChangeMediaPlayerPopupView.h"

#include "TestSupport.h"
#include "utils/uisettings/UISettings.h"

#include <QAbstractEventDispatcher>
#include <QApplication>
#include <QLabel>
#include <QPushButton>
#include <QSignalSpy>
#include <QTimerEvent>
#include <gtest/gtest.h>
#include <memory>

namespace {

class ChangeMediaPlayerPopupTest : public ::testing::Test
{
protected:
    // Owns the control and the bubble as its children, so neither is deleted by hand. It has to be
    // declared first because both are constructed with its address.
    QWidget player;
    QWidget *control = new QWidget(&player);
    ChangeMediaPlayerPopupView *bubble = new ChangeMediaPlayerPopupView(&player);

    void SetUp() override
    {
        UISettings *ui = UISettings::instance();
        ui->setLanguage("en");
        // The strings must be loaded before the texts are read, and the texts set before setup()
        // measures them.
        ui->loadStrings(":/json/scripts/string-en.json", "en");
        bubble->setLabelText(ui->getString("videoPlayerLabelText"));
        bubble->setLinkText(ui->getString("videoPlayerLinkText"));
        bubble->setShowInterval(5000);
        bubble->setup();
        player.setGeometry(0, 0, 800, 500);
        control->setGeometry(400, 300, 40, 30);
    }
    QPushButton *button(const char *name) const { return bubble->findChild<QPushButton *>(name); }
    // Delivers the timer event at once, under the id the bubble holds at that moment. A timer has
    // to be running, otherwise the bubble does not take the event as its own.
    void fireTimer()
    {
        QTimerEvent event(bubble->hideTimerId());
        QApplication::sendEvent(bubble, &event);
    }
};

TEST_F(ChangeMediaPlayerPopupTest, SetupSizesTheBubbleToItsTexts)
{
    auto *label = bubble->findChild<QLabel *>("changeMediaPlayerLabel");
    ASSERT_NE(label, nullptr);
    EXPECT_EQ(label->text(), "Play failed,black or blurred screen,click");
    EXPECT_EQ(button("changeMediaPlayerLink")->text(), "here");
    EXPECT_EQ(button("changeMediaPlayerClose")->size(), QSize(10, 10));
    // The 10 is the close button's width and the 50 the margins and gaps.
    EXPECT_EQ(bubble->size(),
              QSize(label->width() + button("changeMediaPlayerLink")->width() + 10 + 50, 50));
    EXPECT_TRUE(bubble->isHidden());
    EXPECT_TRUE(bubble->testAttribute(Qt::WA_DeleteOnClose));

    // Texts set later do not reach the built bubble.
    bubble->setLabelText("later");
    EXPECT_EQ(label->text(), "Play failed,black or blurred screen,click");
    EXPECT_EQ(bubble->labelText(), "later");
}

TEST_F(ChangeMediaPlayerPopupTest, TailPointsAtTheControlsMiddle)
{
    bubble->show(control);
    const QPoint global = control->mapToGlobal(QPoint());
    // 20 is half of the control's width of 40, and 50 is the bubble's height.
    EXPECT_EQ(bubble->pos(), QPoint(global.x() + 20 - bubble->width() + 23, global.y() - 50 + 5));
    EXPECT_NE(bubble->hideTimerId(), 0);
    // A null control must be ignored without a crash.
    bubble->show(nullptr);
    bubble->show(QPoint(10, 20));
    // The given point is shifted by 7 both ways: 10 and 20 become 17 and 27.
    EXPECT_EQ(bubble->pos(), QPoint(17, 27));
}

TEST_F(ChangeMediaPlayerPopupTest, NoRoomOnTheLeftTurnsTheTailLeftForGood)
{
    // Taken before the first show(), while the tail is still on the right, as the picture to
    // compare with.
    const QImage rightTail = bubble->grab().toImage();
    // Subtracting the player's own screen position puts the control at screen x 10 wherever the
    // window happens to be.
    control->move(10 - player.mapToGlobal(QPoint()).x(), 300);
    bubble->show(control);
    const QPoint global = control->mapToGlobal(QPoint());
    EXPECT_EQ(bubble->pos().x(), global.x() + 23);
    const QImage leftTail = bubble->grab().toImage();
    EXPECT_NE(leftTail, rightTail);

    // Here there is room on the left again, yet the picture has to stay the left-tailed one.
    control->move(600, 300);
    bubble->show(control);
    EXPECT_EQ(bubble->grab().toImage(), leftTail);
}

TEST_F(ChangeMediaPlayerPopupTest, HidesWhenItsTimeIsUp)
{
    bubble->setVisible(true);
    bubble->show(control);
    bubble->show(control);
    ASSERT_NE(bubble->hideTimerId(), 0);
    // An id that is not the bubble's: the event must be passed on without hiding anything.
    QTimerEvent other(bubble->hideTimerId() + 1000);
    QApplication::sendEvent(bubble, &other);
    EXPECT_TRUE(bubble->isVisible());
    fireTimer();
    EXPECT_FALSE(bubble->isVisible());
    // The id goes back to 0, which is how others can tell that no hide timer is running.
    EXPECT_EQ(bubble->hideTimerId(), 0);

    // Following the control without a restart neither shows it again nor starts a timer.
    bubble->show(control, false);
    EXPECT_FALSE(bubble->isVisible());
    EXPECT_EQ(bubble->hideTimerId(), 0);
}

TEST_F(ChangeMediaPlayerPopupTest, ARestartLeavesOnlyTheLaterHideTimerRunning)
{
    bubble->show(control);
    bubble->show(control);
    // Asks the event dispatcher itself, because hideTimerId() knows just the latest timer; one
    // left over from the first show() would make two entries.
    const auto timers = QAbstractEventDispatcher::instance()->registeredTimers(bubble);
    ASSERT_EQ(timers.size(), 1);
    EXPECT_EQ(timers.first().timerId, bubble->hideTimerId());
    EXPECT_EQ(timers.first().interval, 5000);
    fireTimer();
    // The handler stops the timer in addition to forgetting its id.
    EXPECT_TRUE(QAbstractEventDispatcher::instance()->registeredTimers(bubble).isEmpty());
}

TEST_F(ChangeMediaPlayerPopupTest, ShortShowingTimeEndsOnItsOwn)
{
    bubble->setShowInterval(20);
    bubble->setVisible(true);
    bubble->show(control);
    // The wait may last up to 2000 ms for a timer of 20 ms, which leaves room for a slow machine.
    EXPECT_TRUE(qortest::waitUntil([&] { return !bubble->isVisible(); }, 2000));
}

TEST_F(ChangeMediaPlayerPopupTest, LinkAsksForAnotherPlayerAndCloseOnlyHides)
{
    QSignalSpy change(bubble, &ChangeMediaPlayerPopupView::signal_changeMediaPlayer);
    bubble->setVisible(true);
    button("changeMediaPlayerClose")->click();
    EXPECT_FALSE(bubble->isVisible());
    EXPECT_EQ(change.count(), 0);
    // Showing it again works because the close button hides the bubble and does not delete it.
    bubble->setVisible(true);
    button("changeMediaPlayerLink")->click();
    EXPECT_FALSE(bubble->isVisible());
    EXPECT_EQ(change.count(), 1);
}

TEST_F(ChangeMediaPlayerPopupTest, PaintsTheBubbleBackground)
{
    // Grabbing renders the widget through its paint event even while it is hidden.
    const QImage picture = bubble->grab().toImage();
    EXPECT_EQ(picture.pixelColor(8, 20), QColor(Qt::white)); // left of the label
    // The bottom left corner lies outside the bubble's shape and must stay fully transparent.
    EXPECT_EQ(picture.pixelColor(0, bubble->height() - 1).alpha(), 0);
}

} // namespace
