// The canvases of the teacher's mixed streams.
#include "view/classboard/MixStreamLayout.h"

#include <QImage>
#include <gtest/gtest.h>

namespace {

// Checks where MixStreamLayout places each stream on the main and the H5 canvas. Each test takes
// the facts of a plain class, changes a few and reads the inputs of the resulting config. The
// order of the inputs matters as much as their places, since a later picture lies over an earlier
// one. An input's right and bottom edges are exclusive while QRect's corners are inclusive, so
// this helper takes one off: 0 to 960 becomes columns 0 to 959.
QRect rectOf(const MixStreamInput &in)
{
    return QRect(QPoint(in.left, in.top), QPoint(in.right - 1, in.bottom - 1));
}

// The ratio is height over width, so 0.75 is a 4:3 picture. Fields not set here keep the defaults
// of MixStreamFacts.
MixStreamFacts facts(float ratio = 0.75f)
{
    MixStreamFacts f;
    f.target = QStringLiteral("rtmp://s/app_c_u_7");
    f.primaryStream = QStringLiteral("screen");
    f.teacherStream = QStringLiteral("camera");
    f.primaryAspectRatio = ratio;
    f.previewViewMode = 0;
    f.backgroundImage = QStringLiteral("preset-id://1736011776_live_normal.jpg");
    return f;
}

} // namespace

TEST(MixStreamLayout, ThePrimaryPictureFitsItsAspectInTheLeftArea)
{
    struct Case
    {
        float ratio;
        QRect primary;
    };
    // The left area is 960 by 720. A ratio of 0.5625 gives a height of 540, centred from row (720
    // - 540) / 2 = 90. A ratio of 1 is limited by the height: 720 wide, from column (960 - 720) /
    // 2 = 120. At 0.7505 the height would be 720.48, and the picture still fills the area.
    const Case cases[] = {
        {0.75f, QRect(QPoint(0, 0), QPoint(959, 719))},
        {0.7505f, QRect(QPoint(0, 0), QPoint(959, 719))},
        {0.5625f, QRect(QPoint(0, 90), QPoint(959, 629))},
        {1.0f, QRect(QPoint(120, 0), QPoint(839, 719))},
    };
    for (const Case &c : cases) {
        SCOPED_TRACE(c.ratio);
        const MixStreamConfig config = MixStreamLayout::mainMix(facts(c.ratio));
        EXPECT_EQ(config.width, 1280);
        EXPECT_EQ(config.height, 720);
        EXPECT_EQ(config.mixSequence, 1);
        EXPECT_TRUE(config.outputIsUrl);
        // The literal doesn't fit a signed int, so the cast is needed to compare it with the
        // signed field.
        EXPECT_EQ(config.backgroundColor, int(0xFFFFFF00));
        ASSERT_EQ(config.inputs.size(), 2);
        EXPECT_EQ(config.inputs[0].streamId, "screen");
        EXPECT_EQ(rectOf(config.inputs[0]), c.primary);
        EXPECT_EQ(config.inputs[0].contentValue, 2);
        // The teacher gets the top of the 320 columns that remain to the right of the primary.
        EXPECT_EQ(rectOf(config.inputs[1]), QRect(960, 0, 320, 240));
    }
}

TEST(MixStreamLayout, AMutedTeacherCameraCountsOnlyWithItsSoundUnderThePrimary)
{
    // Ratio 1 moves the primary to column 120, which shows that the 16 by 16 camera follows the
    // primary's corner and not the canvas's. It comes first in the list, so the primary covers it.
    MixStreamFacts f = facts(1.0f);
    f.teacherCameraNormal = false;
    const MixStreamConfig config = MixStreamLayout::mainMix(f);
    ASSERT_EQ(config.inputs.size(), 2);
    EXPECT_EQ(config.inputs[0].streamId, "camera");
    EXPECT_EQ(rectOf(config.inputs[0]), QRect(120, 0, 16, 16));
    EXPECT_EQ(config.inputs[1].streamId, "screen");
}

TEST(MixStreamLayout, TheBackupLineLeavesAMutedTeacherOutAndMarksTheShare)
{
    for (const bool sharing : {true, false}) {
        SCOPED_TRACE(sharing);
        MixStreamFacts f = facts();
        f.backupMode = true;
        f.screenSharing = sharing;
        f.teacherCameraNormal = false;
        f.backgroundImage = QStringLiteral(":/bkg/images/largeclass_background_720P.jpg");
        const MixStreamConfig config = MixStreamLayout::mainMix(f);
        // The muted camera isn't even kept as a small covered input here, unlike on the main line.
        ASSERT_EQ(config.inputs.size(), 1);
        EXPECT_EQ(config.inputs[0].contentValue, sharing ? 1 : 0);
        EXPECT_EQ(config.backgroundImage, f.backgroundImage);
    }
    // The backup line's background is built in, at the mix's own size.
    EXPECT_EQ(QImage(QStringLiteral(":/bkg/images/largeclass_background_720P.jpg")).size(), QSize(1280, 720));
}

TEST(MixStreamLayout, TheCameraInThePrimaryViewKeepsItsOwnAspect)
{
    MixStreamFacts f = facts();
    f.previewViewMode = 1;
    f.coreShowsLocalCamera = true;
    // The camera's 16:9 shape now replaces the 0.75 from facts(): 960 by 540 from row 90. The
    // teacher's picture shrinks to 320 by 180, centred in its 240 rows from row 30.
    f.cameraIs4x3 = false;
    const MixStreamConfig main = MixStreamLayout::mainMix(f);
    ASSERT_EQ(main.inputs.size(), 2);
    EXPECT_EQ(rectOf(main.inputs[0]), QRect(QPoint(0, 90), QPoint(959, 629)));
    EXPECT_EQ(rectOf(main.inputs[1]), QRect(QPoint(960, 30), QPoint(1279, 209)));
    EXPECT_EQ(main.backgroundColor, int(0xFFFFFF00));

    const MixStreamConfig h5 = MixStreamLayout::h5Mix(f);
    EXPECT_EQ(h5.backgroundColor, 0);
    EXPECT_EQ(h5.width, 960);
    EXPECT_EQ(h5.mixSequence, 2);
    EXPECT_TRUE(h5.backgroundImage.isEmpty());
    ASSERT_EQ(h5.inputs.size(), 2);
    // On the H5 canvas the 240 by 135 picture stays at the top edge instead of being centred.
    EXPECT_EQ(rectOf(h5.inputs[1]), QRect(QPoint(720, 0), QPoint(959, 134)));
}

TEST(MixStreamLayout, TheH5TeacherPictureLiesOverThePrimarysTopRightCorner)
{
    const MixStreamConfig h5 = MixStreamLayout::h5Mix(facts());
    ASSERT_EQ(h5.inputs.size(), 2);
    EXPECT_EQ(rectOf(h5.inputs[0]), QRect(0, 0, 960, 720));
    // A quarter of the width, 960 / 4 = 240, set against the right edge at 960 - 240 = 720.
    EXPECT_EQ(rectOf(h5.inputs[1]), QRect(720, 0, 240, 180));
    EXPECT_EQ(h5.backgroundColor, int(0xFFFFFF00));
}

TEST(MixStreamLayout, TheTalkingStudentSitsWhereHisSeatFloatsOrCountsOnlyWithHisSound)
{
    MixStreamFacts f = facts();
    f.studentStreams = QStringList{QStringLiteral("student")};
    // Without a seat to place, names alone add nothing.
    EXPECT_EQ(MixStreamLayout::mainMix(f).inputs.size(), 2);

    // With a rectangle the student is added last, above the others, at exactly that place.
    f.studentRect = QRect(10, 20, 240, 180);
    MixStreamConfig config = MixStreamLayout::mainMix(f);
    ASSERT_EQ(config.inputs.size(), 3);
    EXPECT_EQ(config.inputs[2].streamId, "student");
    EXPECT_EQ(rectOf(config.inputs[2]), QRect(10, 20, 240, 180));

    // With his camera off he keeps an input, so the count stays 3, but it leaves the seat at (10,
    // 20) and moves to the front of the list, under the primary's corner.
    f.studentCameraNormal = false;
    config = MixStreamLayout::mainMix(f);
    ASSERT_EQ(config.inputs.size(), 3);
    EXPECT_EQ(config.inputs[0].streamId, "student");
    EXPECT_EQ(rectOf(config.inputs[0]), QRect(0, 0, 16, 16));
}

TEST(MixStreamLayout, AnEmptyPrimaryIsStillSentAndWithoutTeacherItsSelectorIsZero)
{
    MixStreamFacts f = facts();
    f.primaryStream.clear();
    f.teacherStream.clear();
    const MixStreamConfig config = MixStreamLayout::mainMix(f);
    // The one input left is the primary with an empty stream id; it isn't dropped for being empty.
    ASSERT_EQ(config.inputs.size(), 1);
    EXPECT_TRUE(config.inputs[0].streamId.isEmpty());
    EXPECT_EQ(config.inputs[0].contentValue, 0);
}
