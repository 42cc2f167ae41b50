// The shared report vocabulary: texts that stand in several places stay distinct constants,
// and the constants are usable while other units are still being initialised.
#include "report/InteractionSteps.h"
#include "report/ReportConstants.h"

#include <gtest/gtest.h>

namespace {

// Taken during static initialisation, as the tables of other units do.
const QString kEarlyCopy = ReportEvent::avJoinRet;

TEST(ReportConstants, ReadyBeforeMainRuns)
{
    EXPECT_EQ(kEarlyCopy, "av_join_ret");
}

TEST(ReportConstants, RepeatedTextsAreDistinctConstants)
{
    EXPECT_EQ(ReportEvent::join, ReportEvent::memberJoin);
    EXPECT_NE(&ReportEvent::join, &ReportEvent::memberJoin);
    EXPECT_EQ(ReportEvent::leave, ReportEvent::memberLeave);
    EXPECT_NE(&ReportEvent::leave, &ReportEvent::memberLeave);
    EXPECT_EQ(ReportEvent::join, "join");
    EXPECT_EQ(ReportEvent::leave, "leave");
}

TEST(ReportConstants, CodeRangesDifferBetweenErrorsAndKeyTips)
{
    // "3000" is the whiteboard's among the errors and the signalling channel's among the key tips.
    EXPECT_EQ(ErrorCode::virovovu3000, "3000");
    EXPECT_EQ(KeyTipCode::channel3000, "3000");
    EXPECT_EQ(ErrorCode::channel4001, "4001");
    EXPECT_EQ(KeyTipCode::virovovu4000, "4000");
    EXPECT_EQ(UserOptCode::common70, "70");
}

// Texts that look like slips are the system's own and must go out unchanged.
TEST(ReportConstants, TextsAreKeptAsTheSystemSpellsThem)
{
    const std::pair<const QString *, const char *> cases[] = {
        {&ReportEvent::virovovuSingleAuthorize, "virovovu_sigle_authorize"},
        {&ReportEvent::kelvoClasswareDownload, "kelvo_classsware_download"},
        {&ReportEvent::kelvoClasswareGotopage, "kelvo_classware_gotopage"},
        {&ReportEvent::blackboardUploadImage, "blackboard_uploadImage"},
        {&ReportEvent::videoBreakEnd, "videoBreakEnd"},
        {&ReportEvent::startClassReceived, "startclass"},
        {&ClickEvent::PC_screenshot_yes, "PC_screenshot_yes"},
        {&ClickEvent::PC_Xroom_Stage_Click, "PC_Xroom_Stage_Click"},
        {&InteractionStep::webReady, "web_ready"},
        {&ReportModule::virovovu, "virovovu"},
    };
    for (const auto &item : cases)
        EXPECT_EQ(*item.first, QLatin1String(item.second));
}

} // namespace
