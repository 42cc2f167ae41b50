// The automatic-reward switch shows the server's answer, never the click itself.
#include "setup/CommView.h"
#include "setup/SetupManager.h"

#include "adapter/business/tests/BusinessFixture.h"

#include <QRadioButton>
#include <QSignalSpy>
#include <gtest/gtest.h>

using namespace businesstest;

namespace {

class CommViewTest : public BusinessFixture
{
};

TEST_F(CommViewTest, TheSwitchChangesOnlyWhenTheSettingsAnswerArrives)
{
    begin("teacher", "t1", {{"id", "c1"}, {"category", "1vs1"}, {"teacher_id", "t1"}});
    startLocalStore();
    // Holds the server's answer back, which gives the test time to look at the switch while the
    // request is pending.
    server.setFault("/client/set/teacher/config", Fault::Delay, 1, 300);
    CommView view;
    view.show();
    auto *check = view.findChild<QRadioButton *>("radiocheck");
    ASSERT_NE(check, nullptr);
    const bool before = check->isChecked();
    // Created before the click, so the answer cannot be missed.
    QSignalSpy answered(SetupManager::instance(), &SetupManager::signals_updateAutoRewardUI);
    check->click();
    EXPECT_EQ(check->isChecked(), before) << "the click alone changes nothing shown";
    EXPECT_FALSE(check->isEnabled());
    view.hide();
    view.show();
    EXPECT_FALSE(check->isEnabled()) << "still pending when shown again";
    ASSERT_TRUE(waitFor(answered));
    // Compared with the value the answer carries and not with the opposite of before, because the
    // server decides what is shown.
    EXPECT_EQ(check->isChecked(), answered.first().first().toBool());
    EXPECT_TRUE(check->isEnabled());
}

} // namespace
