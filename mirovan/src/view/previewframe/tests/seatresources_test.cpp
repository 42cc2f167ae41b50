/*
 * Checks that the pictures named by the seats, their bars and the floating windows are in the
 * resources, and that a nine-patch background paints as expected. The first test builds a list of
 * resource paths and loads each one. The second paints a good background and an unusable one onto
 * images in memory and reads single pixels back, so neither test needs a seat.
 */
#include "SeatFixture.h"

#include "view/common/NinePatchBackground.h"

#include <QPainter>
#include <QPixmap>

namespace {

// Every picture the seats, their bars and the floating windows name, with and without suffix.
TEST(SeatResourcesTest, EveryPictureTheSeatsNameLoads)
{
    QStringList paths{":/bkg/images/bg_large_class_seat.png", ":/bkg/images/bg_class_seat_upplatform.png",
                      ":/icon/images/icon_handsup_video.png", ":/icon/images/floatframe_preview_background.png",
                      ":/icon/images/floatpreview_drag.png"};
    // Each of these names gives four paths: icon_open_mic stands for icon_open_mic.png and
    // icon_open_mic_hover.png, and for both again without .png.
    for (const char *name : {"icon_ry_reward", "icon_open_camera", "icon_open_mic", "icon_unauthorized",
                             "icon_authorized", "preview/bar_camera_open", "preview/bar_camera_close",
                             "preview/bar_mic_open", "preview/bar_mic_close", "preview/bar_authorize_open",
                             "preview/bar_authorize_close", "preview/bar_reward", "icon_enter_board",
                             "icon_leave_board", "icon_stop_stream_talk", "icon_assist_test_device",
                             "large_class_handup", "preview/teacherbar/page_left", "preview/teacherbar/page_right"}) {
        paths << QString(":/icon/images/%1.png").arg(name) << QString(":/icon/images/%1_hover.png").arg(name);
        paths << QString(":/icon/images/%1").arg(name) << QString(":/icon/images/%1_hover").arg(name);
    }
    // For these names no hover picture is asked for.
    for (const char *name : {"preview/someoneoffline", "preview/bar_camera_close3", "preview/bar_authorized2",
                             "preview/bar_mic_close3", "preview/preview_page_left", "preview/preview_page_right",
                             "rostrumRoomIcon", "stageRoomIcon", "icon_unauthorizeCoursware", "icon_authorizeCoursware",
                             "preview/bar_coursware_authorize3", "close"})
        paths << QString(":/icon/images/%1.png").arg(name) << QString(":/icon/images/%1").arg(name);
    // Levels 0 to 8 inclusive make nine steps with two pictures each.
    for (int level = 0; level <= 8; ++level)
        paths << QString(":/icon/images/preview/preview_volume_level%1.png").arg(level)
              << QString(":/icon/images/preview/preview_volume_level%1-2.png").arg(level);
    for (const char *quality : {"excellent", "good", "poor", "bad", "unknown"})
        paths << QString(":/icon/images/preview_network_%1").arg(quality)
              << QString(":/icon/images/preview_network_%1_hover").arg(quality);
    for (const QString &path : paths)
        EXPECT_FALSE(QPixmap(path).isNull()) << path.toStdString();
}

TEST(SeatResourcesTest, TheFloatingBackgroundIsANinePatchAndABrokenOneIsLoggedAndSkipped)
{
    NinePatchBackground background(":/icon/images/floatframe_preview_background.png");
    ASSERT_FALSE(background.isNull());
    QImage canvas(240, 180, QImage::Format_ARGB32);
    canvas.fill(Qt::transparent);
    {
        // The block ends the painter before the canvas is read.
        QPainter painter(&canvas);
        background.paint(painter, canvas.size(), "SeatResourcesTest:");
    }
    // A pixel near the top edge shows the border colour and the centre the fill.
    EXPECT_EQ(QColor(canvas.pixel(120, 1)), QColor(0, 202, 176));
    EXPECT_EQ(QColor(canvas.pixel(120, 90)), QColor(32, 34, 45));

    qortest::LogCapture log;
    // This picture loads as a plain pixmap, as the test above shows, but does not serve as a
    // nine-patch: painting has to leave the image untouched. The log is captured from before the
    // constructor, so a message from either step counts.
    NinePatchBackground broken(":/icon/images/floatpreview_drag.png");
    QImage other(50, 50, QImage::Format_ARGB32);
    // A new QImage has undefined pixels, so without this fill the comparison below would mean
    // nothing.
    other.fill(Qt::transparent);
    QPainter painter(&other);
    broken.paint(painter, other.size(), "FloatPreviewFrame::paintEvent:");
    // Compared as rgba values, because QColor made from a pixel drops the alpha and would take
    // opaque black for transparent.
    EXPECT_EQ(other.pixel(25, 25), QColor(Qt::transparent).rgba());
    EXPECT_FALSE(log.messages().isEmpty());
}

} // namespace
