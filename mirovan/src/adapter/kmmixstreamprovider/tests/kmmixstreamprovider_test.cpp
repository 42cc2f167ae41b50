/*
 * Checks the mixed picture pixel by pixel: solid colours go in as screen frames, camera frames or
 * background images, and single output pixels show which layer ended up on top. Most tests pause
 * the snapshots and push their own screen frame, so composing needs no window; the last test uses
 * a real widget and switches between both sources. The tests share compose(), which pulls one
 * picture through captureImage().
 */
#include "adapter/kmmixstreamprovider/KmMixStreamProvider.h"

#include "TestSupport.h"

#include <QImage>
#include <QPainter>
#include <QTemporaryDir>
#include <QTest>

#include <gtest/gtest.h>

#include <vector>

namespace {

// Colours are 0xAARRGGBB with full alpha. Scaling a solid colour should leave it unchanged, so the
// tests can compare exact values.
constexpr quint32 kRed = 0xFFFF0000u;
constexpr quint32 kBlue = 0xFF0000FFu;
constexpr quint32 kGreen = 0xFF00FF00u;
constexpr quint32 kYellow = 0xFFFFFF00u;
constexpr quint32 kWhite = 0xFFFFFFFFu;

// Makes takeSnapshot() public, so a test can take a snapshot at a chosen moment instead of waiting
// for one.
class TickedMix : public KmMixStreamProvider
{
public:
    using KmMixStreamProvider::takeSnapshot;
};

std::vector<quint32> solid(int width, int height, quint32 colour)
{
    return std::vector<quint32>(size_t(width * height), colour);
}

const uchar *bytes(const std::vector<quint32> &pixels)
{
    return reinterpret_cast<const uchar *>(pixels.data());
}

class KmMixStreamProviderTest : public ::testing::Test
{
protected:
    // The composed output of the provider, empty when it delivered none.
    std::vector<quint32> compose(KmMixStreamProvider &provider, QSize size = QSize(1280, 720))
    {
        // The buffer starts as transparent black, a value that none of the expected colours has,
        // so a pixel left undrawn cannot pass for a drawn one.
        std::vector<quint32> out(size_t(size.width() * size.height()), 0);
        uchar *data = reinterpret_cast<uchar *>(out.data());
        int width = size.width();
        int height = size.height();
        if (!provider.captureImage(data, width, height))
            out.clear();
        return out;
    }
    // The row length is fixed at 1280, so this fits only pictures composed at the default size.
    static quint32 at(const std::vector<quint32> &image, int x, int y) { return image[size_t(y * 1280 + x)]; }

    QString writeImage(const QString &name, quint32 colour)
    {
        // 64x36 has the same 16:9 shape as the 1280x720 output, a factor of 20 both ways.
        QImage image(64, 36, QImage::Format_ARGB32);
        image.fill(QColor::fromRgba(colour));
        const QString path = dir.filePath(name);
        EXPECT_TRUE(image.save(path));
        return path;
    }

    QTemporaryDir dir;
};

} // namespace

TEST_F(KmMixStreamProviderTest, ScreenFramesAndCameraFillTheirAreasOverAWhiteBackground)
{
    KmMixStreamProvider provider;
    EXPECT_EQ(provider.imageSize(), QSize(1280, 720));
    provider.setLayout(QSize(1280, 720), QRect(0, 0, 960, 720), QRect(960, 0, 320, 240));
    provider.setSnapshotPaused(true);
    provider.setOverlayEnabled(true);
    provider.start();
    const auto screen = solid(480, 360, kRed);
    const auto camera = solid(640, 480, kBlue);
    provider.setScreenFrame(bytes(screen), 480, 360);
    provider.setOverlayFrame(bytes(camera), 640, 480);

    const auto image = compose(provider);
    ASSERT_FALSE(image.empty());
    EXPECT_EQ(at(image, 0, 0), kRed);
    // The checked points sit on the borders: (959, 719) is the last pixel of the screen area and
    // (960, 0) the first of the camera area. The camera ends at row 239, so row 240 already shows
    // the background.
    EXPECT_EQ(at(image, 959, 719), kRed);
    EXPECT_EQ(at(image, 960, 0), kBlue);
    EXPECT_EQ(at(image, 1279, 239), kBlue);
    EXPECT_EQ(at(image, 1000, 240), kWhite);
    EXPECT_EQ(at(image, 1279, 719), kWhite);
}

TEST_F(KmMixStreamProviderTest, CameraOnlyMixScalesTheCameraToTheWholeOutput)
{
    KmMixStreamProvider provider;
    // The default QRect has width 0, so the screen layer is skipped although a screen frame is
    // pushed below.
    provider.setLayout(QSize(1280, 720), QRect(), QRect(0, 0, 1280, 720));
    provider.setSnapshotPaused(true);
    provider.setOverlayEnabled(true);
    const auto screen = solid(480, 360, kRed);
    const auto camera = solid(640, 360, kBlue);
    provider.setScreenFrame(bytes(screen), 480, 360);
    provider.setOverlayFrame(bytes(camera), 640, 360);
    const auto image = compose(provider);
    ASSERT_FALSE(image.empty());
    EXPECT_EQ(at(image, 0, 0), kBlue);
    EXPECT_EQ(at(image, 1279, 719), kBlue);
}

TEST_F(KmMixStreamProviderTest, WithoutCameraOverlayOnlyTheScreenIsDrawn)
{
    KmMixStreamProvider provider;
    provider.setLayout(QSize(1280, 720), QRect(0, 0, 960, 720), QRect());
    provider.setSnapshotPaused(true);
    // The camera frame is still delivered further down; switching the overlay off is what must
    // keep it out of the picture.
    provider.setOverlayEnabled(false);
    const auto screen = solid(480, 360, kRed);
    const auto camera = solid(640, 480, kBlue);
    provider.setScreenFrame(bytes(screen), 480, 360);
    provider.setOverlayFrame(bytes(camera), 640, 480);
    const auto image = compose(provider);
    ASSERT_FALSE(image.empty());
    EXPECT_EQ(at(image, 500, 300), kRed);
    EXPECT_EQ(at(image, 1000, 100), kWhite);
}

TEST_F(KmMixStreamProviderTest, BackgroundImageIsScaledToTheOutputAndReplacedByANewPath)
{
    qortest::LogCapture log;
    KmMixStreamProvider provider;
    provider.setSnapshotPaused(true);
    const auto screen = solid(96, 72, kRed);
    // No layout is set, so the default areas apply: 96x72 grows tenfold to 960x720.
    provider.setScreenFrame(bytes(screen), 96, 72);

    provider.setBackgroundImagePath(writeImage("green.png", kGreen));
    auto image = compose(provider);
    ASSERT_FALSE(image.empty());
    // (1000, 600) lies to the right of the screen area, and the camera overlay has not been
    // enabled, so the background shows there.
    EXPECT_EQ(at(image, 1000, 600), kGreen);
    EXPECT_EQ(at(image, 100, 100), kRed);

    provider.setBackgroundImagePath(writeImage("yellow.png", kYellow));
    image = compose(provider);
    EXPECT_EQ(at(image, 1000, 600), kYellow);

    // A path that cannot be loaded drops the yellow background as well, and the picture falls back
    // to white.
    provider.setBackgroundImagePath(dir.filePath("missing.png"));
    image = compose(provider);
    EXPECT_EQ(at(image, 1000, 600), kWhite);
    // The line is the fixed text alone.
    EXPECT_EQ(log.messagesWith("failed to load background image").join('\n').toStdString(),
              "KmMixStreamProvider::init: failed to load background image");
}

TEST_F(KmMixStreamProviderTest, RefusesACallerBufferSmallerThanTheOutput)
{
    KmMixStreamProvider provider;
    provider.setSnapshotPaused(true);
    const auto screen = solid(96, 72, kRed);
    provider.setScreenFrame(bytes(screen), 96, 72);
    // 640x360 is below the output in both directions, so captureImage() refuses it and compose()
    // returns an empty picture.
    EXPECT_TRUE(compose(provider, QSize(640, 360)).empty());
    uchar *none = nullptr;
    int width = 1280;
    int height = 720;
    EXPECT_FALSE(provider.captureImage(none, width, height));
}

TEST_F(KmMixStreamProviderTest, SnapshotsOfAWidgetFillTheScreenAreaAndSwitchingSourcesIsSafe)
{
    QWidget window;
    window.resize(320, 240);
    // The window fills itself with the palette's colour, which gives the snapshot one known colour
    // to compare.
    window.setAutoFillBackground(true);
    QPalette palette = window.palette();
    palette.setColor(QPalette::Window, QColor::fromRgba(kGreen));
    window.setPalette(palette);
    window.show();
    ASSERT_TRUE(QTest::qWaitForWindowExposed(&window));
    window.repaint();

    TickedMix provider;
    provider.setLayout(QSize(1280, 720), QRect(0, 0, 960, 720), QRect(960, 0, 320, 240));
    provider.attachWidget(&window);
    provider.start();
    EXPECT_TRUE(compose(provider).empty()); // nothing queued yet
    provider.takeSnapshot();
    auto image = compose(provider);
    ASSERT_FALSE(image.empty());
    EXPECT_EQ(at(image, 480, 360), kGreen);
    // This point is right of the screen area and below the camera area, so only the background can
    // show.
    EXPECT_EQ(at(image, 1100, 600), kWhite);

    // To the screen capture's frames and back again: the pooled buffers stay the queue's.
    provider.setSnapshotPaused(true);
    const auto screen = solid(96, 72, kRed);
    provider.setScreenFrame(bytes(screen), 96, 72);
    image = compose(provider);
    EXPECT_EQ(at(image, 480, 360), kRed);
    // The provider was started before the pause, and leaving the pause must start it again without
    // another call to start().
    provider.setSnapshotPaused(false);
    EXPECT_TRUE(provider.isStarted());
    provider.takeSnapshot();
    image = compose(provider);
    EXPECT_EQ(at(image, 480, 360), kGreen);
    // A frame pushed while snapshots run replaces the pooled image as the current one, and stop()
    // has to cope with that state.
    provider.setScreenFrame(bytes(screen), 96, 72);
    provider.stop();
}
