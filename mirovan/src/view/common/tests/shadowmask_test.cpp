/*
 * Drives the mask shown over the main window during a refresh through its visible state and its
 * single timer. showFor starts the timer, whose expiry hides the mask, and hideMask ends both
 * early. The tests find the label and the timer as children of the mask and wait in real time,
 * with 2000 ms as the limit.
 */
#include "view/common/ShadowMask.h"

#include "TestSupport.h"
#include "utils/uisettings/UISettings.h"
#include "view/MainWindow.h"

#include <QElapsedTimer>
#include <QLabel>
#include <QTimer>
#include <gtest/gtest.h>

namespace {

class ShadowMaskTest : public ::testing::Test
{
protected:
    // The strings are loaded before a test makes its mask, whose label is compared with the
    // English text.
    void SetUp() override
    {
        UISettings *ui = UISettings::instance();
        ui->setLanguage("en");
        ui->loadStrings(":/json/scripts/string-en.json", "en");
        mainWindow.show();
    }
    MainWindow mainWindow;
};

TEST_F(ShadowMaskTest, ShowsTheRefreshTextForTheGivenTime)
{
    ShadowMask mask(&mainWindow);
    EXPECT_TRUE(mask.isTopLevelWindow());
    EXPECT_DOUBLE_EQ(mask.windowOpacity(), 0.6);
    EXPECT_EQ(mask.findChild<QLabel *>()->text(), "Courseware refreshing, please wait");
    mask.showFor(80);
    EXPECT_TRUE(mask.isVisible());
    EXPECT_TRUE(qortest::waitUntil([&] { return !mask.isVisible(); }, 2000));
    EXPECT_FALSE(mask.findChild<QTimer *>()->isActive());
}

TEST_F(ShadowMaskTest, ShowingAgainRestartsTheFullInterval)
{
    ShadowMask mask(&mainWindow);
    QTimer *timer = mask.findChild<QTimer *>();
    mask.showFor(150);
    // Shown again two thirds into the interval.
    bool reshown = false;
    QElapsedTimer sinceReshow;
    QTimer::singleShot(100, Qt::PreciseTimer, &mask, [&] {
        EXPECT_TRUE(mask.isVisible());
        mask.showFor(150);
        sinceReshow.start();
        reshown = true;
    });
    ASSERT_TRUE(qortest::waitUntil([&] { return reshown; }, 2000));
    // After the restart nearly 150 ms are left; had the first interval run on, about 50 would be,
    // so 100 separates the two.
    EXPECT_GT(timer->remainingTime(), 100);
    EXPECT_TRUE(mask.isVisible());
    // The bound below comes from 95 % of 150 ms, 142.5, cut to whole milliseconds.
    ASSERT_TRUE(qortest::waitUntil([&] { return !mask.isVisible(); }, 2000));
    // Coarse timers may fire up to 5 % early.
    EXPECT_GE(sinceReshow.elapsed(), 142);
}

TEST_F(ShadowMaskTest, HideMaskStopsTheTimer)
{
    ShadowMask mask(&mainWindow);
    // Hiding a mask that was never shown has to be accepted.
    mask.hideMask();
    EXPECT_FALSE(mask.isVisible());
    mask.showFor(5000);
    mask.hideMask();
    EXPECT_FALSE(mask.isVisible());
    EXPECT_FALSE(mask.findChild<QTimer *>()->isActive());
}

TEST_F(ShadowMaskTest, WhileTheMainWindowIsMinimisedTheMaskStaysHiddenAndTimesOut)
{
    ShadowMask mask(&mainWindow);
    mainWindow.minimize();
    mask.showFor(50);
    EXPECT_FALSE(mask.isVisible());
    QTimer *timer = mask.findChild<QTimer *>();
    // The timer runs out although the mask was not visible, so the restore below has nothing left
    // to show.
    EXPECT_TRUE(qortest::waitUntil([&] { return !timer->isActive(); }, 2000));
    mainWindow.showNormal();
    EXPECT_FALSE(mask.isVisible());
}

} // namespace
