#include "view/previewframe/tests/SeatFixture.h"

#include "adapter/imsession/NotificationCenter.h"
#include "view/exploreframe/UserToolCasePopup.h"

#include <QSignalSpy>
#include <QToolButton>

using namespace seattest;

namespace {

class UserToolCaseTest : public SeatFixture
{
protected:
    std::unique_ptr<UserToolCasePopup> popup;
    QStringList open()
    {
        popup = std::make_unique<UserToolCasePopup>(mainWindow.get());
        popup->setPopupWidth(120);
        popup->setPopupHeight(3 * UserToolCasePopup::kRowHeight + 8);
        popup->initPopupStyle();
        QStringList names;
        for (QToolButton *button : popup->findChildren<QToolButton *>())
            names << button->objectName();
        return names;
    }
    void TearDown() override
    {
        popup.reset();
        SeatFixture::TearDown();
    }
};

TEST_F(UserToolCaseTest, InClassTheTeacherGetsThreeActions)
{
    enterAs("teacher", "1vsN", 2);
    EXPECT_EQ(open(), (QStringList{"authorizeAllButton", "unauthorizeAll", "rewardAllButton"}));
    QSignalSpy authorize(NotificationCenter::instance(), &NotificationCenter::signal_authorizeAll);
    popup->show();
    popup->findChild<QToolButton *>("unauthorizeAll")->click();
    ASSERT_EQ(authorize.count(), 1);
    EXPECT_FALSE(authorize.at(0).at(0).toBool());
    EXPECT_FALSE(popup->isVisible());
}

TEST_F(UserToolCaseTest, OutsideClassOrForOthersThePanelIsEmpty)
{
    for (int status : {1, 3}) {
        enterAs("teacher", "1vsN", status);
        EXPECT_TRUE(open().isEmpty()) << status;
    }
    enterAs("assistant", "1vsN", 2);
    EXPECT_TRUE(open().isEmpty());
}

} // namespace
