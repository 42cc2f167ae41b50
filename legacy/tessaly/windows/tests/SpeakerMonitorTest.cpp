// The student monitor's tiles follow the speakers: tile i shows speaker i, also after a tile whose
// live window could not open.
#include "windows/SpeakerMonitor.h"

#include "dialogs/CLiveAVWnd.h"
#include "dialogs/CMonitorContainerWnd.h"
#include "dialogs/CVideoStreamWnd.h"

#include "MainWndTestSupport.h"

#include <QTemporaryDir>

using namespace tessaly;

namespace {

class OwnerWnd : public DuiLib::WindowImplBase
{
protected:
    DuiLib::CDuiString GetSkinFile() override
    {
        return DuiLib::CDuiString(L"<Window size=\"900,700\"><VerticalLayout/></Window>");
    }
    LPCTSTR GetWindowClassName() const override { return L"__qorSpeakerMonitorOwner__"; }
};

UserInfo speaker(std::uint32_t id, int role = 132)
{
    UserInfo u;
    u.userId = id;
    u.role = std::uint8_t(role);
    u.screenName = QStringLiteral("S%1").arg(id).toStdWString().c_str();
    return u;
}

class SpeakerMonitorTest : public ::testing::Test
{
protected:
    void SetUp() override
    {
        mainwndtest::useSkinsAndFreshMedia();
        ASSERT_NE(owner_.Create(0, L"Owner", DuiLib::UI_WNDSTYLE_FRAME, 0), HWND(0));
        monitor_ = std::make_unique<SpeakerMonitor>(owner_.GetHWND(), nullptr);
        ASSERT_NE(monitor_->window(), nullptr);
    }
    void TearDown() override
    {
        mainwndtest::useSkinsAndFreshMedia();
        monitor_.reset();
        ::DestroyWindow(owner_.GetHWND());
        duitest::settle();
    }
    // A tile added while the skin has no live window file: its window cannot open.
    void addWithoutSkin(const UserInfo &user)
    {
        QTemporaryDir empty;
        ASSERT_TRUE(empty.isValid());
        DuiLib::CPaintManagerUI::SetResourcePath(empty.path().toStdWString().c_str());
        monitor_->addTile(user);
        mainwndtest::useSkinsAndFreshMedia();
    }
    // The speaker each of the monitor's live windows shows, in order.
    std::vector<std::uint32_t> shown() const
    {
        std::vector<std::uint32_t> ids;
        for (int i = 0; i < monitor_->window()->count(); ++i)
            ids.push_back(monitor_->window()->windowAt(i)->speaker().userId);
        return ids;
    }
    HWND videoOf(int window) const { return monitor_->window()->windowAt(window)->largeVideoWnd()->GetHWND(); }

    OwnerWnd owner_;
    std::unique_ptr<SpeakerMonitor> monitor_;
};

} // namespace

TEST_F(SpeakerMonitorTest, ATileWhoseWindowFailedLeavesTheOthersWithTheirSpeakers)
{
    monitor_->addTile(speaker(30));
    ASSERT_NO_FATAL_FAILURE(addWithoutSkin(speaker(31)));
    EXPECT_EQ(shown(), (std::vector<std::uint32_t>{30})) << "the first tile keeps its speaker";
    EXPECT_EQ(monitor_->tiles().size(), 2u);
    EXPECT_EQ(monitor_->videoTarget(1), HWND(0));

    monitor_->addTile(speaker(32));
    ASSERT_EQ(shown(), (std::vector<std::uint32_t>{30, 32}));
    EXPECT_EQ(monitor_->videoTarget(2), videoOf(1)) << "the third speaker renders into his own window";

    // A new record for the third speaker reaches his own window, not the one before the gap.
    monitor_->bindTile(2, speaker(32, 2));
    EXPECT_EQ(monitor_->window()->windowAt(1)->speaker().role, 2);
    EXPECT_EQ(monitor_->window()->windowAt(0)->speaker().role, 132);

    // Removing the windowless tile closes no window; removing the first closes his.
    monitor_->removeTile(1);
    EXPECT_EQ(shown(), (std::vector<std::uint32_t>{30, 32}));
    monitor_->removeTile(0);
    EXPECT_EQ(shown(), (std::vector<std::uint32_t>{32}));
    EXPECT_EQ(monitor_->videoTarget(0), videoOf(0));
}
