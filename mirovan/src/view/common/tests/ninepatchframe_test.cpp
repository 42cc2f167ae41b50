/*
 * Tests a frame that paints a nine-patch picture as its background, and the background object that
 * loads it. Pictures are generated into a temporary directory, set on the frame and checked by
 * rendering the frame to an image and reading pixels. The frame itself is transparent, so a pixel
 * with zero alpha means that nothing was painted.
 */
#include "view/common/NinePatchFrame.h"

#include "TestSupport.h"
#include "kits/ninepatch/NinePatch.h"

#include <QImage>
#include <QTemporaryDir>
#include <gtest/gtest.h>

#include <memory>

namespace {

// Fully opaque, so a painted pixel can't be confused with the transparent background.
const QRgb kFill = qRgba(10, 200, 30, 255);

// A one-colour 20 x 20 picture (inner size) whose middle 10 columns and rows stretch: minimum
// size 10 x 10.
QString writePicture(const QTemporaryDir &dir, const QString &name, bool guides = true)
{
    // The outermost pixel on each side is the guide border, which leaves 20 x 20 of picture inside
    // 22 x 22.
    QImage image(22, 22, QImage::Format_ARGB32);
    image.fill(Qt::transparent);
    for (int y = 1; y <= 20; ++y)
        for (int x = 1; x <= 20; ++x)
            image.setPixel(x, y, kFill);
    // Black pixels 6 to 15 on the top and left borders mark inner columns and rows 5 to 14 as
    // stretchable. The 5 fixed pixels on either side add up to the minimum of 10. Without guides
    // the loop ends at once.
    for (int i = 6; i < 16 && guides; ++i) {
        image.setPixel(i, 0, qRgba(0, 0, 0, 255));
        image.setPixel(0, i, qRgba(0, 0, 0, 255));
    }
    const QString path = dir.filePath(name);
    image.save(path);
    return path;
}

class NinePatchFrameTest : public ::testing::Test
{
protected:
    QTemporaryDir dir;
    NinePatchFrame frame;

    void SetUp() override
    {
        ASSERT_TRUE(dir.isValid());
        frame.setAttribute(Qt::WA_TranslucentBackground);
        frame.setStyleSheet("NinePatchFrame{background:transparent;}");
    }
    // grab renders the widget immediately, so each call causes one paint, even if the frame has
    // never been shown.
    QRgb centre() { return frame.grab().toImage().pixel(frame.width() / 2, frame.height() / 2); }
};

TEST_F(NinePatchFrameTest, TheBackgroundIsStretchedOverTheWholeFrame)
{
    frame.setImage(writePicture(dir, "bg.9.png"));
    frame.resize(300, 120);
    const QImage picture = frame.grab().toImage();
    EXPECT_EQ(picture.pixel(0, 0), kFill);
    EXPECT_EQ(picture.pixel(299, 119), kFill);
    EXPECT_EQ(picture.pixel(150, 60), kFill);
}

TEST_F(NinePatchFrameTest, AFrameBelowTheMinimumSizeDrawsNothingAndLogsEveryPaint)
{
    frame.setImage(writePicture(dir, "bg.9.png"));
    // The width 8 is below the minimum of 10 while the height 40 is sufficient, so one short side
    // is enough to suppress drawing.
    frame.resize(8, 40);
    qortest::LogCapture log;
    EXPECT_EQ(qAlpha(centre()), 0);
    EXPECT_EQ(qAlpha(centre()), 0);
    // Two renderings must give two messages: the failure is reported on each paint and not
    // remembered after the first.
    EXPECT_EQ(log.messages().filter("NinePatchFrame::paintEvent:nine-patch: width 8 is below the minimum width 10").size(), 2);
}

TEST_F(NinePatchFrameTest, AnEmptyPathRemovesTheBackground)
{
    frame.setImage(writePicture(dir, "bg.9.png"));
    frame.resize(50, 50);
    EXPECT_EQ(centre(), kFill);
    frame.setImage(QString());
    EXPECT_EQ(qAlpha(centre()), 0);
}

TEST_F(NinePatchFrameTest, AMissingOrMalformedPictureIsLoggedAndDrawnAsNothing)
{
    frame.resize(50, 50);
    struct Case {
        const char *name;
        QString path;
        const char *log;
    };
    qortest::writeFile(dir.filePath("broken.png"), "not a picture");
    const Case cases[] = {
        {"missing", dir.filePath("none.9.png"), "cannot read image"},
        {"not a picture", dir.filePath("broken.png"), "cannot read image"},
        {"no guides", writePicture(dir, "plain.png", false), "no stretch guides"},
    };
    for (const Case &c : cases) {
        // A valid picture is set before each case, so the empty pixel at the end proves that the
        // failed load also removed the old background. The log is captured after it and holds just
        // the messages from then on.
        frame.setImage(writePicture(dir, "bg.9.png"));
        qortest::LogCapture log;
        frame.setImage(c.path);
        EXPECT_TRUE(log.contains(QStringLiteral("NinePatchBackground::load:"))) << c.name;
        EXPECT_TRUE(log.contains(QString::fromLatin1(c.log))) << c.name;
        EXPECT_EQ(qAlpha(centre()), 0) << c.name;
    }
}

TEST_F(NinePatchFrameTest, ASecondPictureReplacesTheFirstWhichIsReleased)
{
    NinePatchBackground first(writePicture(dir, "one.9.png"));
    // Weak pointers observe without owning. They expire only when the last shared owner lets go,
    // so the check fails if the background kept the old image or its renderer.
    std::weak_ptr<QImage> image = first.image();
    std::weak_ptr<NinePatch> renderer = first.renderer();
    first.load(writePicture(dir, "two.9.png"));
    EXPECT_TRUE(image.expired());
    EXPECT_TRUE(renderer.expired());
    EXPECT_FALSE(first.isNull());
}

TEST(NinePatchResources, TheClientsBackgroundsAreNinePatchPictures)
{
    for (const char *path : {":/bkg/images/round_corner_bg_confirm_dlg.png", ":/bkg/images/bg_virovovuframe_pop.9.png",
                             ":/bkg/images/backup_smallclass_chat.9.png", ":/bkg/ry_images/bg_ry_audio_background.png"}) {
        // These paths point into the Qt resources built into the program, so a picture that is
        // absent or has lost its guides shows up as a null background.
        qortest::LogCapture log;
        NinePatchBackground background{QString::fromLatin1(path)};
        EXPECT_FALSE(background.isNull()) << path;
    }
    EXPECT_EQ(QImage(":/bkg/ry_images/bg_ry_audio_background.png").size(), QSize(40, 40));
}

} // namespace
