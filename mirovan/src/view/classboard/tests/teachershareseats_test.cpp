// The seats while the teacher shares the screen: the newer share front end shows them in its own
// strip, so the class's seats are hidden for the share and shown again when it ends.
#include "TeacherBoardFixture.h"

#include "view/previewcontainer/ActorsPreviewFrame.h"
#include "view/previewframe/PreviewFrame.h"

#include <gtest/gtest.h>

#include <string>

using namespace teacherboardtest;

namespace {

class TeacherShareSeatsTest : public TeacherBoardFixture
{
protected:
    // The seat widgets of the container that are not hidden.
    QList<PreviewFrame *> shownSeats() const
    {
        QList<PreviewFrame *> shown;
        ActorsPreviewFrame *seats = board()->actorsPreviewFrame();
        if (!seats)
            return shown;
        for (PreviewFrame *frame : seats->findChildren<PreviewFrame *>())
            if (!frame->isHidden())
                shown.append(frame);
        return shown;
    }
};

} // namespace

TEST_F(TeacherShareSeatsTest, TheNewerFrontEndHidesTheSeatsForTheShareAndTheEndShowsThemAgain)
{
    for (const char *category : {"1vs1", "smallClass"}) {
        SCOPED_TRACE(category);
        ASSERT_NO_FATAL_FAILURE(joinRunningClass({"s1"}, category));
        ASSERT_TRUE(context()->isNewScreenShare());
        const QList<PreviewFrame *> before = shownSeats();
        ASSERT_FALSE(before.isEmpty());

        answerShareDialogWithStart();
        emit board()->floatExploreFrame()->signal_shareScreen();
        ASSERT_TRUE(board()->isScreenSharing());
        EXPECT_TRUE(shownSeats().isEmpty());

        ASSERT_TRUE(QMetaObject::invokeMethod(board(), "resetToNormalState", Qt::DirectConnection));
        ASSERT_FALSE(board()->isScreenSharing());
        for (PreviewFrame *frame : before)
            EXPECT_FALSE(frame->isHidden());
        stopClient();
        fresh();
    }
}

TEST_F(TeacherShareSeatsTest, TheOlderFrontEndLeavesTheSeatsShown)
{
    ASSERT_NO_FATAL_FAILURE(joinRunningClass({"s1"}, "1vs1"));
    context()->setConfigValue(QStringLiteral("newScreenshare"), QStringLiteral("0"));
    board()->applyScreenShareOptions();
    ASSERT_FALSE(context()->isNewScreenShare());
    const QList<PreviewFrame *> before = shownSeats();
    ASSERT_FALSE(before.isEmpty());

    emit board()->floatExploreFrame()->signal_shareScreen();
    ASSERT_TRUE(board()->isScreenSharing());
    for (PreviewFrame *frame : before)
        EXPECT_FALSE(frame->isHidden());
    ASSERT_TRUE(QMetaObject::invokeMethod(board(), "resetToNormalState", Qt::DirectConnection));
    EXPECT_FALSE(board()->isScreenSharing());
}
