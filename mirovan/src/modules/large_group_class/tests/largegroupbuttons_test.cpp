// The group name plate and the next-group button of a large group class, driven by the group
// registry's signals.
#include "TestSupport.h"
#include "logtext/LoggedMessage.h"
#include "modules/large_group_class/LargeGroupClassGroupNameButton.h"
#include "modules/large_group_class/LargeGroupClassNextGroupButton.h"
#include "plugins/GroupManager.h"

#include <QLabel>
#include <QPushButton>
#include <QSignalSpy>
#include <QTimer>
#include <gtest/gtest.h>

namespace {

// Both widgets listen to the process-wide GroupManager, so the test emits its signals directly
// instead of running a class. The board is shown first because isVisible() is false for any child
// of a hidden parent.
TEST(LargeGroupNamePlate, ShowsTheAnnouncedNameAndHidesWithoutOne)
{
    QWidget board;
    board.resize(400, 300);
    board.show();
    auto *plate = new LargeGroupClassGroupNameButton(&board);
    EXPECT_EQ(plate->size(), QSize(120, 30));
    plate->setVisible(true);
    EXPECT_FALSE(plate->isVisible()) << "no name yet";
    emit GroupManager::instance()->signal_onUpdateGroupName(QStringLiteral("Team3"));
    EXPECT_TRUE(plate->isVisible());
    // findChildren returns direct children in the order they were added, so index 0 is the picture
    // and index 1 the text.
    const QList<QLabel *> labels = plate->findChildren<QLabel *>();
    ASSERT_EQ(labels.size(), 2);
    EXPECT_FALSE(labels.at(0)->pixmap() == nullptr || labels.at(0)->pixmap()->isNull()) << "the flag picture";
    EXPECT_EQ(labels.at(1)->text(), "Team3");
    const QImage picture = plate->grab().toImage();
    qortest::saveArtefact(picture, QStringLiteral("large-group-name-plate.png"));
    EXPECT_EQ(QColor(picture.pixel(100, 15)), QColor(59, 63, 82));
    emit GroupManager::instance()->signal_onUpdateGroupName(QString());
    EXPECT_FALSE(plate->isVisible());
}

// The name comes from a student's join message: it is logged on one line.
TEST(LargeGroupNamePlate, LogsTheAnnouncedNameOnOneLine)
{
    // The board is never shown here: the log line depends on the signal alone.
    QWidget board;
    new LargeGroupClassGroupNameButton(&board);
    const QString name = QStringLiteral("Team\nforged: line");
    // The capture has to exist before the signal is emitted, or the line would be missed.
    qortest::LogCapture log;
    emit GroupManager::instance()->signal_onUpdateGroupName(name);
    const QString label = QStringLiteral("LargeGroupClassGroupNameButton::setGroupName:");
    // Comparing whole lists also proves that the name is logged exactly once.
    EXPECT_EQ(log.messagesWith(label), QStringList{label + loggedMessage(name)});
}

// The strip owns the button widget and deletes it. It is declared first because the initialiser of
// next already needs its address.
class NextGroupButtonTest : public ::testing::Test
{
protected:
    QWidget strip;
    LargeGroupClassNextGroupButton *next = new LargeGroupClassNextGroupButton(&strip);
    // The inner button and timer are found by type, so a second child of either type could make
    // these lookups ambiguous.
    QPushButton *button() const { return next->findChild<QPushButton *>(); }
    QTimer *timer() const { return next->findChild<QTimer *>(); }

    void SetUp() override
    {
        strip.show();
        next->setFixedSize(40, 112);
    }
};

TEST_F(NextGroupButtonTest, FollowsTheRegistrysVisibility)
{
    emit GroupManager::instance()->signal_updateNextGroupVisible(true);
    EXPECT_TRUE(next->isVisible());
    EXPECT_EQ(button()->size(), QSize(40, 112));
    emit GroupManager::instance()->signal_updateNextGroupVisible(false);
    EXPECT_FALSE(next->isVisible());
}

// The ticks are made by calling onTimer() directly, so the test needs no real seconds. Ticks 1 to
// 9 show "9s" down to "1s", tick 10 unlocks the button, and tick 11 stops the timer.
TEST_F(NextGroupButtonTest, APressMovesTheStageAndLocksForTenTicks)
{
    QSignalSpy moved(GroupManager::instance(), &GroupManager::signal_onNextGroup);
    button()->click();
    EXPECT_EQ(moved.count(), 1);
    EXPECT_FALSE(button()->isEnabled());
    EXPECT_EQ(button()->text(), "10s");
    EXPECT_EQ(timer()->interval(), 1000);
    for (int left = 9; left >= 1; --left) {
        next->onTimer();
        EXPECT_EQ(button()->text(), QStringLiteral("%1s").arg(left));
        EXPECT_FALSE(button()->isEnabled());
    }
    next->onTimer();
    EXPECT_EQ(button()->text(), ">>");
    EXPECT_TRUE(button()->isEnabled());
    // The timer outlives the lock by one tick; the next call finds nothing left to count and stops
    // it.
    EXPECT_TRUE(timer()->isActive());
    next->onTimer();
    EXPECT_FALSE(timer()->isActive());
    // Still one: running out the countdown does not move the stage again.
    EXPECT_EQ(moved.count(), 1);
}

TEST_F(NextGroupButtonTest, TheLockEndsOnItsOwnTicks)
{
    next->setTickMs(5);
    button()->click();
    EXPECT_FALSE(button()->isEnabled());
    // Waiting for the timer to stop, not for the button, covers the last tick too. Eleven ticks of
    // 5 ms take far less than the 5 s limit.
    EXPECT_TRUE(qortest::waitUntil([this] { return !timer()->isActive(); }, 5000));
    EXPECT_TRUE(button()->isEnabled());
    EXPECT_EQ(button()->text(), ">>");
}

} // namespace
