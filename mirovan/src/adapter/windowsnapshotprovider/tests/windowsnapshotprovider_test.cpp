#include "adapter/windowsnapshotprovider/WindowSnapShotProvider.h"

#include "TestSupport.h"
#include "view/MainWindow.h"

#include <QPainter>
#include <QSignalSpy>
#include <QTest>

#include <gtest/gtest.h>

#include <memory>
#include <vector>

namespace {

// A widget painted in one colour, or left and right halves in two.
class ColourWidget : public QWidget
{
public:
    explicit ColourWidget(QColor colour, QWidget *parent = nullptr)
        : QWidget(parent)
        , left(colour)
        , right(colour)
    {
    }
    void paintEvent(QPaintEvent *) override
    {
        QPainter painter(this);
        painter.fillRect(QRect(0, 0, width() / 2, height()), left);
        painter.fillRect(QRect(width() / 2, 0, width() - width() / 2, height()), right);
    }
    void paintIn(QColor colour)
    {
        left = right = colour;
        repaint();
    }
    QColor left;
    QColor right;
};

// Ticks are taken on demand so that the queue is deterministic.
class TickedProvider : public WindowSnapShotProvider
{
public:
    using WindowSnapShotProvider::takeSnapshot;
};

QRgb pixelOf(const std::vector<quint32> &image, int width, int x, int y)
{
    return image[size_t(y * width + x)] & 0xFFFFFFu;
}

constexpr QRgb kRed = 0xFF0000u;
constexpr QRgb kGreen = 0x00FF00u;
constexpr QRgb kBlue = 0x0000FFu;
constexpr QRgb kWhite = 0xFFFFFFu;

class WindowSnapShotProviderTest : public ::testing::Test
{
protected:
    // A shown top-level window of the given size, fully painted.
    std::unique_ptr<ColourWidget> showWindow(QSize size, QColor colour)
    {
        auto window = std::make_unique<ColourWidget>(colour);
        window->resize(size);
        window->show();
        EXPECT_TRUE(QTest::qWaitForWindowExposed(window.get()));
        window->repaint();
        return window;
    }

    // The next image, read into a buffer of its own size.
    std::vector<quint32> nextImage(WindowSnapShotProvider &provider, int &width, int &height)
    {
        const QSize size = provider.imageSize();
        std::vector<quint32> image(size_t(size.width() * size.height()));
        uchar *data = reinterpret_cast<uchar *>(image.data());
        width = size.width();
        height = size.height();
        if (!provider.captureImage(data, width, height))
            image.clear();
        return image;
    }

    // Starts the provider on the window with a live overlay box of 320 x 240 at (960, 0), given a
    // blue frame of the size, and takes a snapshot.
    void startWithLiveOverlay(TickedProvider &provider, QWidget *window, QSize frameSize)
    {
        provider.attachWidget(window);
        provider.start();
        provider.setOverlayEnabled(true);
        provider.setOverlayLive(true);
        provider.setOverlayRect(QRect(window->mapToGlobal(QPoint(960, 0)), QSize(320, 240)));
        const std::vector<quint32> frame(size_t(frameSize.width() * frameSize.height()), 0xFF0000FFu);
        provider.setOverlayFrame(reinterpret_cast<const uchar *>(frame.data()), frameSize.width(), frameSize.height());
        provider.takeSnapshot();
    }

    // The overlay is blue at the corners of where it was drawn and the white window just outside.
    static void expectOverlayDrawnAt(const std::vector<quint32> &image, int width, int height, const QRect &drawn)
    {
        EXPECT_EQ(pixelOf(image, width, drawn.left(), drawn.top()), kBlue);
        EXPECT_EQ(pixelOf(image, width, drawn.right(), drawn.bottom()), kBlue);
        EXPECT_EQ(pixelOf(image, width, drawn.left() - 1, drawn.top()), kWhite);
        if (drawn.top() > 0)
            EXPECT_EQ(pixelOf(image, width, drawn.left(), drawn.top() - 1), kWhite);
        if (drawn.right() + 1 < width)
            EXPECT_EQ(pixelOf(image, width, drawn.right() + 1, drawn.bottom()), kWhite);
        if (drawn.bottom() + 1 < height)
            EXPECT_EQ(pixelOf(image, width, drawn.left(), drawn.bottom() + 1), kWhite);
    }
};

} // namespace

TEST_F(WindowSnapShotProviderTest, CropsToMultiplesOfFourAndCopiesTheWidgetsPixels)
{
    auto window = showWindow(QSize(1303, 742), Qt::white);
    ColourWidget child(kRed, window.get());
    child.setGeometry(20, 10, 1283, 722);
    child.left = QColor(kRed);
    child.right = QColor(kGreen);
    child.show();
    child.repaint();

    TickedProvider provider;
    provider.attachWidget(&child);
    provider.start();
    provider.takeSnapshot();
    EXPECT_EQ(provider.imageSize(), QSize(1280, 720));

    int width = 0;
    int height = 0;
    const std::vector<quint32> image = nextImage(provider, width, height);
    ASSERT_FALSE(image.empty());
    EXPECT_EQ(pixelOf(image, width, 0, 0), kRed);
    EXPECT_EQ(pixelOf(image, width, 640, 719), kRed);   // 1283 / 2 = 641 columns of red
    EXPECT_EQ(pixelOf(image, width, 641, 0), kGreen);
    EXPECT_EQ(pixelOf(image, width, 1279, 719), kGreen);
}

TEST_F(WindowSnapShotProviderTest, KeepsTheThreeNewestSnapshotsAndRepeatsTheLastOne)
{
    auto window = showWindow(QSize(64, 48), Qt::black);
    TickedProvider provider;
    provider.attachWidget(window.get());
    provider.start();
    const QRgb colours[] = {kRed, kGreen, kBlue, kWhite};
    for (QRgb colour : colours) {
        window->paintIn(QColor(colour));
        provider.takeSnapshot();
    }
    int width = 0;
    int height = 0;
    for (QRgb expected : {kGreen, kBlue, kWhite, kWhite}) {
        const std::vector<quint32> image = nextImage(provider, width, height);
        ASSERT_FALSE(image.empty());
        EXPECT_EQ(pixelOf(image, width, 10, 10), expected);
    }
    provider.stop();
    EXPECT_TRUE(nextImage(provider, width, height).empty());
}

TEST_F(WindowSnapShotProviderTest, ImageHandedOutByPointerSurvivesBeingDroppedFromTheQueue)
{
    auto window = showWindow(QSize(64, 48), Qt::red);
    TickedProvider provider;
    provider.attachWidget(window.get());
    provider.start();
    provider.takeSnapshot();
    uchar *own = nullptr;
    int width = 0;
    int height = 0;
    ASSERT_TRUE(provider.captureImage(own, width, height));
    ASSERT_NE(own, nullptr);
    const auto *ownPixels = reinterpret_cast<const quint32 *>(own);

    // The red image is still queued, so the fourth snapshot drops it; the fifth must not reuse
    // its buffer while the caller holds the pointer.
    constexpr QRgb kGrey = 0x808080u;
    for (QRgb colour : {kGreen, kBlue, kWhite, kGrey}) {
        window->paintIn(QColor(colour));
        provider.takeSnapshot();
        EXPECT_EQ(ownPixels[0] & 0xFFFFFFu, kRed) << std::hex << colour;
    }
    for (QRgb expected : {kBlue, kWhite, kGrey}) {
        const std::vector<quint32> image = nextImage(provider, width, height);
        ASSERT_FALSE(image.empty());
        EXPECT_EQ(pixelOf(image, width, 10, 10), expected);
    }
}

TEST_F(WindowSnapShotProviderTest, SmallCallerBufferOnlyLearnsTheSize)
{
    auto window = showWindow(QSize(64, 48), Qt::red);
    TickedProvider provider;
    provider.attachWidget(window.get());
    provider.start();
    provider.takeSnapshot();
    std::vector<quint32> small(10, 0x12345678u);
    uchar *data = reinterpret_cast<uchar *>(small.data());
    int width = 2;
    int height = 5;
    EXPECT_FALSE(provider.captureImage(data, width, height));
    EXPECT_EQ(width, 64);
    EXPECT_EQ(height, 48);
    EXPECT_EQ(small[0], 0x12345678u);

    // Without a buffer the caller gets the provider's own image.
    uchar *own = nullptr;
    width = height = 0;
    ASSERT_TRUE(provider.captureImage(own, width, height));
    ASSERT_NE(own, nullptr);
    EXPECT_EQ(reinterpret_cast<const quint32 *>(own)[0] & 0xFFFFFFu, kRed);
}

TEST_F(WindowSnapShotProviderTest, SnapshotsAreTakenFromTheWindowScaledToTheMainWindow)
{
    MainWindow mainWindow;
    mainWindow.setMinimumSize(0, 0);
    mainWindow.resize(640, 360);
    auto window = showWindow(QSize(1280, 720), Qt::white);
    window->left = QColor(kRed);
    window->right = QColor(kGreen);
    // A see-through child in the top-left quarter: its snapshot is the whole window, halved.
    QWidget child(window.get());
    child.setGeometry(0, 0, 640, 360);
    child.show();
    window->repaint();
    TickedProvider provider;
    provider.attachWidget(&child);
    provider.start();
    provider.takeSnapshot();
    int width = 0;
    int height = 0;
    const std::vector<quint32> image = nextImage(provider, width, height);
    ASSERT_FALSE(image.empty());
    EXPECT_EQ(pixelOf(image, width, 10, 10), kRed);
    EXPECT_EQ(pixelOf(image, width, 319, 359), kRed);
    EXPECT_EQ(pixelOf(image, width, 321, 10), kGreen);
    EXPECT_EQ(pixelOf(image, width, 639, 359), kGreen);
}

TEST_F(WindowSnapShotProviderTest, TimerDeliversImagesAndFollowsAResize)
{
    auto window = showWindow(QSize(200, 100), Qt::blue);
    WindowSnapShotProvider provider;
    QSignalSpy available(&provider, &WindowSnapShotProvider::signal_imageAvailable);
    provider.attachWidget(window.get());
    provider.start();
    ASSERT_TRUE(qortest::waitUntil([&] { return !available.isEmpty(); }, 10000));
    EXPECT_EQ(provider.imageSize(), QSize(200, 100));

    window->resize(122, 81);
    window->repaint();
    EXPECT_TRUE(qortest::waitUntil([&] { return provider.imageSize() == QSize(120, 80); }, 10000));
    provider.stop();
    EXPECT_FALSE(provider.isStarted());
}

TEST_F(WindowSnapShotProviderTest, DestroyedWidgetStopsTheSnapshots)
{
    auto window = showWindow(QSize(64, 48), Qt::red);
    TickedProvider provider;
    provider.attachWidget(window.get());
    provider.start();
    window.reset();
    QSignalSpy available(&provider, &WindowSnapShotProvider::signal_imageAvailable);
    provider.takeSnapshot();
    EXPECT_TRUE(available.isEmpty());
    EXPECT_EQ(provider.attachedWidget(), nullptr);
}

struct OverlayCase
{
    QSize frame;
    QRect drawn;   // where the overlay must appear in the 1280 x 720 image
};

class WindowSnapShotOverlayTest : public WindowSnapShotProviderTest, public ::testing::WithParamInterface<OverlayCase>
{
};

TEST_P(WindowSnapShotOverlayTest, FitsTheFrameIntoTheOverlayBox)
{
    const OverlayCase c = GetParam();
    auto window = showWindow(QSize(1280, 720), Qt::white);
    TickedProvider provider;
    startWithLiveOverlay(provider, window.get(), c.frame);

    int width = 0;
    int height = 0;
    const std::vector<quint32> image = nextImage(provider, width, height);
    ASSERT_FALSE(image.empty());
    const QRect drawn = c.drawn;
    expectOverlayDrawnAt(image, width, height, drawn);

    // The queued image itself stays clean: with the overlay off it comes back without it.
    provider.setOverlayEnabled(false);
    const std::vector<quint32> clean = nextImage(provider, width, height);
    ASSERT_FALSE(clean.empty());
    EXPECT_EQ(pixelOf(clean, width, drawn.left(), drawn.top()), kWhite);
}

INSTANTIATE_TEST_SUITE_P(Frames, WindowSnapShotOverlayTest,
                         ::testing::Values(OverlayCase{QSize(640, 480), QRect(960, 0, 320, 240)},
                                           OverlayCase{QSize(640, 360), QRect(960, 30, 320, 180)},
                                           OverlayCase{QSize(320, 240), QRect(960, 0, 320, 240)}));

// Once the overlay is no longer live, the overlay fitted last is reused: moving the box moves it
// by the same offset, and a box of another size fits it again.
TEST_F(WindowSnapShotProviderTest, AMovedOrResizedOverlayBoxTakesTheFittedOverlayAlong)
{
    const struct
    {
        const char *name;
        QRect box;     // the new overlay box, in window coordinates
        QRect drawn;   // where the overlay must appear
    } cases[] = {
        {"moved", QRect(900, 100, 320, 240), QRect(900, 130, 320, 180)},
        {"resized", QRect(960, 0, 160, 120), QRect(960, 15, 160, 90)},
    };
    for (const auto &c : cases) {
        SCOPED_TRACE(c.name);
        auto window = showWindow(QSize(1280, 720), Qt::white);
        TickedProvider provider;
        startWithLiveOverlay(provider, window.get(), QSize(640, 360));
        int width = 0;
        int height = 0;
        const std::vector<quint32> first = nextImage(provider, width, height);
        ASSERT_FALSE(first.empty());
        ASSERT_EQ(pixelOf(first, width, 960, 30), kBlue);

        provider.setOverlayLive(false);
        provider.setOverlayRect(QRect(window->mapToGlobal(c.box.topLeft()), c.box.size()));
        const std::vector<quint32> image = nextImage(provider, width, height);
        ASSERT_FALSE(image.empty());
        expectOverlayDrawnAt(image, width, height, c.drawn);
    }
}

TEST_F(WindowSnapShotProviderTest, OverlayOnTheProvidersOwnImageUsesAPrivateCopy)
{
    auto window = showWindow(QSize(64, 48), Qt::white);
    TickedProvider provider;
    provider.attachWidget(window.get());
    provider.start();
    provider.setOverlayEnabled(true);
    provider.setOverlayLive(true);
    provider.setOverlayRect(QRect(window->mapToGlobal(QPoint(0, 0)), QSize(8, 8)));
    const std::vector<quint32> frame(64, 0xFFFF0000u);
    provider.setOverlayFrame(reinterpret_cast<const uchar *>(frame.data()), 8, 8);
    provider.takeSnapshot();
    for (int round = 0; round < 2; ++round) {
        uchar *own = nullptr;
        int width = 0;
        int height = 0;
        ASSERT_TRUE(provider.captureImage(own, width, height));
        EXPECT_EQ(reinterpret_cast<const quint32 *>(own)[0] & 0xFFFFFFu, kRed);
        EXPECT_EQ(reinterpret_cast<const quint32 *>(own)[9 * 64] & 0xFFFFFFu, kWhite);
    }
    provider.setOverlayEnabled(false);
    int width = 0;
    int height = 0;
    const std::vector<quint32> clean = nextImage(provider, width, height);
    ASSERT_FALSE(clean.empty());
    EXPECT_EQ(pixelOf(clean, width, 0, 0), kWhite);
}

TEST(WindowSnapShotBlit, ClipsAtTheDestinationEdges)
{
    WindowSnapShotProvider provider;
    std::vector<quint32> source(320 * 2);
    for (int i = 0; i < 320 * 2; ++i)
        source[size_t(i)] = quint32(i % 320);
    std::vector<quint32> destination(1280 * 4, 0xAAAAAAAAu);
    provider.blit(reinterpret_cast<uchar *>(destination.data()), 1280, 4,
                  reinterpret_cast<const uchar *>(source.data()), QRect(-100, 1, 320, 2), 4);
    EXPECT_EQ(destination[1280 * 1 + 0], 100u);
    EXPECT_EQ(destination[1280 * 1 + 219], 319u);
    EXPECT_EQ(destination[1280 * 1 + 220], 0xAAAAAAAAu);
    EXPECT_EQ(destination[1280 * 2 + 0], 100u);
    EXPECT_EQ(destination[0], 0xAAAAAAAAu);

    // Wholly outside: nothing.
    std::vector<quint32> untouched(destination);
    provider.blit(reinterpret_cast<uchar *>(destination.data()), 1280, 4,
                  reinterpret_cast<const uchar *>(source.data()), QRect(1280, 0, 320, 2), 4);
    provider.blit(reinterpret_cast<uchar *>(destination.data()), 1280, 4,
                  reinterpret_cast<const uchar *>(source.data()), QRect(0, -2, 320, 2), 4);
    EXPECT_EQ(destination, untouched);
}
