// The media engine's screen source on a real X display: a test card on the screen comes out of
// the region grab and out of a screen publisher's preview in its colours.
#include "TestSupport.h"

#include <media/engine/MediaEngine.h>
#include <media/engine/ScreenGrabber.h>

#include <QPainter>
#include <QTest>
#include <QWidget>
#include <gtest/gtest.h>

using namespace mediaengine;

namespace {

// Four coloured quarters: red, green, blue and white.
class TestCard : public QWidget
{
public:
    bool painted = false;

protected:
    void paintEvent(QPaintEvent *) override
    {
        // SetUp waits for this flag, since an exposed window may not have drawn its quarters yet.
        painted = true;
        QPainter p(this);
        const int w = width() / 2, h = height() / 2;
        p.fillRect(0, 0, w, h, Qt::red);
        p.fillRect(w, 0, w, h, Qt::green);
        p.fillRect(0, h, w, h, Qt::blue);
        p.fillRect(w, h, w, h, Qt::white);
    }
};

// Each channel may differ by up to 39, which allows for small colour shifts on the way and still
// tells the four card colours apart.
bool near(QRgb a, QColor b)
{
    return qAbs(qRed(a) - b.red()) < 40 && qAbs(qGreen(a) - b.green()) < 40 && qAbs(qBlue(a) - b.blue()) < 40;
}

// The quarters' centres of a picture of the card.
void expectCard(const QImage &image)
{
    // A failed assertion here leaves only this helper, before the pixel reads below; the calling
    // test goes on.
    ASSERT_FALSE(image.isNull());
    const int w = image.width(), h = image.height();
    // The quarters' centres are far from the colour edges. For 400 x 300 they are (100, 75), (300,
    // 75), (100, 225) and (300, 225).
    EXPECT_TRUE(near(image.pixel(w / 4, h / 4), Qt::red)) << std::hex << image.pixel(w / 4, h / 4);
    EXPECT_TRUE(near(image.pixel(3 * w / 4, h / 4), Qt::green)) << std::hex << image.pixel(3 * w / 4, h / 4);
    EXPECT_TRUE(near(image.pixel(w / 4, 3 * h / 4), Qt::blue)) << std::hex << image.pixel(w / 4, 3 * h / 4);
    EXPECT_TRUE(near(image.pixel(3 * w / 4, 3 * h / 4), Qt::white)) << std::hex << image.pixel(3 * w / 4, 3 * h / 4);
}

class ScreenGrabTest : public ::testing::Test
{
protected:
    void SetUp() override
    {
        card.setWindowFlags(Qt::Window | Qt::FramelessWindowHint);
        // The tests grab this same rectangle, so a change here must be made there too.
        card.setGeometry(200, 150, 400, 300);
        card.show();
        ASSERT_TRUE(QTest::qWaitForWindowExposed(&card));
        // The first paint reaches the screen in the same turn that paints it.
        ASSERT_TRUE(qortest::waitUntil([this] { return card.painted; }));
    }
    TestCard card;
};

} // namespace

TEST_F(ScreenGrabTest, ARegionGrabReadsTheScreenInItsColours)
{
    ScreenGrabber grabber;
    ASSERT_TRUE(grabber.hasDisplay());
    FramePtr frame;
    // The screen may show the card a little later than Qt paints it, so the grab is repeated until
    // the red quarter appears. The frame is tested before it is read, and the last one is kept for
    // the checks below.
    ASSERT_TRUE(qortest::waitUntil([&] {
        frame = grabber.grab(200, 150, 400, 300);
        return frame && near(toImage(*frame).pixel(100, 75), Qt::red);
    }));
    EXPECT_EQ(frame->width, 400);
    EXPECT_EQ(frame->height, 300);
    expectCard(toImage(*frame));
    qortest::saveArtefact(toImage(*frame), "screengrab-card.png");
}

TEST_F(ScreenGrabTest, ARegionPartlyOffTheScreenIsClippedAndOneWhollyOffHasNoPicture)
{
    ScreenGrabber grabber;
    // The expected size assumes a 1920 x 1080 display: 1920 - 1900 leaves 20 columns and 1080 -
    // 1000 leaves 80 rows.
    FramePtr clipped = grabber.grab(1900, 1000, 100, 100);
    ASSERT_TRUE(clipped);
    EXPECT_EQ(clipped->width, 20);
    EXPECT_EQ(clipped->height, 80);
    EXPECT_FALSE(grabber.grab(3000, 0, 100, 100));
    // An empty region has no picture either, even at a point on the screen.
    EXPECT_FALSE(grabber.grab(0, 0, 0, 0));
}

TEST_F(ScreenGrabTest, AScreenPublisherShowsTheSharedRegion)
{
    ASSERT_TRUE(Engine::instance().start());
    auto publisher = Engine::instance().createPublisher();
    publisher->setUserId("t1");
    publisher->setVideoSource(VideoSource::Screen);
    publisher->setScreenRegion(200, 150, 400, 300);
    publisher->setCaptureSize(400, 300, 15);
    publisher->setPreviewWindow(91);
    publisher->startPreview();
    ASSERT_TRUE(qortest::waitUntil([&] {
        const QImage image = Engine::instance().renderedFrame(91);
        // The size is compared first, so no pixel is read from an image that is still empty or too
        // small.
        return image.size() == QSize(400, 300) && near(image.pixel(100, 75), Qt::red);
    }, 10000));
    expectCard(Engine::instance().renderedFrame(91));
    // The publisher is released while its engine is still running.
    publisher->release();
    Engine::instance().stop();
}
