// The class-end reminder: one toast when the class's end time comes, none otherwise.
#include "tests/ContextFixture.h"

#include "TestSupport.h"
#include "utils/uisettings/UISettings.h"
#include "view/classboard/ClassEndTips.h"
#include "view/MainWindow.h"
#include "view/common/ToastTipManager.h"

#include <QAbstractEventDispatcher>
#include <gtest/gtest.h>

#include <memory>

namespace {

// Runs the class-end countdown against the real clock, with a shown main window to carry its
// toast. Each test builds its own ClassEndTips on the fixture's window, hands it an end time and
// then looks at the countdown from two sides: what isCounting() says and which Qt timers are
// registered on the object. SetUp starts the client and loads the English strings before the
// window exists, and attaches the toast manager to that window last; TearDown takes this apart in
// the opposite order.
class ClassEndTipsTest : public contexttest::ContextFixture
{
protected:
    std::unique_ptr<MainWindow> window;
    QString text;

    void SetUp() override
    {
        ContextFixture::SetUp();
        start(R"({"appId":"app1"})");
        UISettings *ui = UISettings::instance();
        ui->setLanguage(QStringLiteral("en"));
        ui->loadStrings(QStringLiteral(":/json/scripts/string-en.json"), QStringLiteral("en"));
        text = ui->getString(QStringLiteral("classendtips"));
        window = std::make_unique<MainWindow>();
        window->setMinimumSize(0, 0);
        window->setGeometry(QRect(100, 80, 1000, 600));
        window->show();
        ToastTipManager::instance()->attach(window.get(), 20, 0);
        ToastTipManager::instance()->setReady();
    }

    void TearDown() override
    {
        // The toast manager is one shared instance that outlives the test, so it lets go of the
        // window before the window is destroyed.
        ToastTipManager::instance()->attach(nullptr, 0, 0);
        window.reset();
        ContextFixture::TearDown();
    }

    // The countdowns the tips have running.
    static QList<QAbstractEventDispatcher::TimerInfo> countdowns(ClassEndTips &tips)
    {
        // Qt lists the timers by the object they are registered on, so a countdown left behind by
        // an earlier end time shows up here even when isCounting() is false.
        return QAbstractEventDispatcher::instance()->registeredTimers(&tips);
    }
};

} // namespace

TEST_F(ClassEndTipsTest, TheEndTimeShowsTheReminderOnce)
{
    ASSERT_FALSE(text.isEmpty());
    ClassEndTips tips(window.get());
    tips.setClassEndTime(QDateTime::currentDateTime().addMSecs(300));
    EXPECT_TRUE(tips.isCounting());
    ASSERT_TRUE(qortest::waitUntil([&] { return ToastTipManager::instance()->isToastShown(QStringLiteral("classendtips")); }, 5000));
    EXPECT_FALSE(tips.isCounting());
    EXPECT_TRUE(countdowns(tips).isEmpty());
}

TEST_F(ClassEndTipsTest, AnEndTimeThatHasComeStartsNothing)
{
    ClassEndTips tips(window.get());
    for (qint64 offset : {0, -1000}) {
        tips.setClassEndTime(QDateTime::currentDateTime().addMSecs(offset));
        EXPECT_FALSE(tips.isCounting()) << offset;
        EXPECT_TRUE(countdowns(tips).isEmpty()) << offset;
    }
    tips.setClassEndTime(QDateTime());
    EXPECT_FALSE(tips.isCounting());
    EXPECT_TRUE(countdowns(tips).isEmpty());
}

TEST_F(ClassEndTipsTest, ASecondEndTimeReplacesTheFirstAndAStopEndsIt)
{
    ClassEndTips tips(window.get());
    tips.setClassEndTime(QDateTime::currentDateTime().addMSecs(200));
    tips.setClassEndTime(QDateTime::currentDateTime().addSecs(3600));
    // Only the hour-long countdown is left: the first one can no longer fire.
    const auto running = countdowns(tips);
    ASSERT_EQ(running.size(), 1);
    // An hour is 3,600,000 ms; the bound of 3,500,000 leaves 100 seconds of slack and still rules
    // out the 200 ms countdown.
    EXPECT_GT(running.first().interval, 3500 * 1000);
    EXPECT_TRUE(tips.isCounting());
    tips.stopClasstimer();
    EXPECT_FALSE(tips.isCounting());
    EXPECT_TRUE(countdowns(tips).isEmpty());
}

TEST_F(ClassEndTipsTest, AnEndBeyondATimersRangeIsStillAwaited)
{
    ClassEndTips tips(window.get());
    // Thirty days is more than a timer's millisecond interval holds.
    tips.setClassEndTime(QDateTime::currentDateTime().addDays(30));
    EXPECT_TRUE(tips.isCounting());
    // 30 days are 2,592,000,000 ms, above the 2,147,483,647 an int holds, so one timer cannot span
    // the whole wait; a single shorter one runs in the meantime.
    EXPECT_EQ(countdowns(tips).size(), 1);
    EXPECT_FALSE(ToastTipManager::instance()->isToastShown(QStringLiteral("classendtips")));
}
