// The screenshot BMP: headers sized from the picture, bottom-up rows, row padding for 24 bits,
// the time-stamped name, and an empty rectangle or folder writing nothing.
#include "windows/ScreenshotWriter.h"

#include <QDir>
#include <QFile>
#include <QGuiApplication>
#include <QScreen>
#include <QTest>
#include <QWidget>
#include <QTemporaryDir>
#include <QtEndian>

#include <gtest/gtest.h>

#include <csignal>

#include <sys/resource.h>

using namespace tessaly;

namespace {

std::uint32_t u32(const QByteArray &b, int at)
{
    return qFromLittleEndian<std::uint32_t>(b.constData() + at);
}

std::uint16_t u16(const QByteArray &b, int at)
{
    return qFromLittleEndian<std::uint16_t>(b.constData() + at);
}

// A picture whose every pixel says where it is.
QImage pattern(int width, int height, QImage::Format format)
{
    QImage image(width, height, format);
    for (int y = 0; y < height; ++y)
        for (int x = 0; x < width; ++x)
            image.setPixel(x, y, qRgb(x * 40, y * 50, 200));
    return image;
}

} // namespace

TEST(ScreenshotWriter, HeadersComeFromThePictureAndRowsGoBottomUp)
{
    struct Case
    {
        QImage::Format format;
        int bits;
        int rowBytes;
    };
    // 5 pixels: 20 bytes a row at 32 bits; 15 padded to 16 at 24 bits.
    for (const Case &c : {Case{QImage::Format_RGB32, 32, 20}, Case{QImage::Format_RGB888, 24, 16}}) {
        const QImage image = pattern(5, 3, c.format);
        const QByteArray bmp = ScreenshotWriter::encode(image);
        ASSERT_EQ(bmp.size(), 54 + c.rowBytes * 3) << c.bits;
        EXPECT_EQ(u16(bmp, 0), 0x4D42);
        EXPECT_EQ(u32(bmp, 2), std::uint32_t(bmp.size()));
        EXPECT_EQ(u32(bmp, 10), 54u);
        EXPECT_EQ(u32(bmp, 14), 40u);
        EXPECT_EQ(u32(bmp, 18), 5u);
        EXPECT_EQ(u32(bmp, 22), 3u) << "a positive height: bottom-up";
        EXPECT_EQ(u16(bmp, 26), 1);
        EXPECT_EQ(u16(bmp, 28), c.bits);
        EXPECT_EQ(u32(bmp, 30), 0u);
        EXPECT_EQ(u32(bmp, 34), std::uint32_t(c.rowBytes * 3));

        // Qt reads it back as the same picture.
        QImage back;
        ASSERT_TRUE(back.loadFromData(bmp, "BMP")) << c.bits;
        ASSERT_EQ(back.size(), image.size());
        for (int y = 0; y < 3; ++y)
            for (int x = 0; x < 5; ++x)
                EXPECT_EQ(back.pixel(x, y) & 0xFFFFFF, image.pixel(x, y) & 0xFFFFFF) << x << "," << y;
        // The first stored row is the picture's last (B, G, R of pixel (1, 2)).
        const int bytes = c.bits / 8;
        EXPECT_EQ(std::uint8_t(bmp[54 + bytes + 0]), 200);
        EXPECT_EQ(std::uint8_t(bmp[54 + bytes + 1]), 100);
        EXPECT_EQ(std::uint8_t(bmp[54 + bytes + 2]), 40);
    }
    EXPECT_TRUE(ScreenshotWriter::encode(QImage()).isEmpty());
}

TEST(ScreenshotWriter, FileIsTimeStampedInTheFolderAndNothingIsWrittenForAnEmptyRectangle)
{
    QTemporaryDir dir;
    const QDateTime when(QDate(2026, 12, 28), QTime(7, 5, 9));
    EXPECT_EQ(ScreenshotWriter::fileName(dir.path(), when), dir.path() + "/20261228070509.bmp");

    const QString path = ScreenshotWriter::fileName(dir.path(), when);
    ASSERT_TRUE(ScreenshotWriter::write(path, pattern(4, 4, QImage::Format_RGB32)));
    // Written anew: a smaller picture leaves no tail of the bigger one.
    ASSERT_TRUE(ScreenshotWriter::write(path, pattern(2, 1, QImage::Format_RGB32)));
    EXPECT_EQ(QFile(path).size(), 54 + 8);
    EXPECT_FALSE(ScreenshotWriter::write(dir.path() + "/missing/x.bmp", pattern(2, 1, QImage::Format_RGB32)));

    const QString folder = dir.path() + "/a/b";
    EXPECT_TRUE(ScreenshotWriter::capture(RECT{10, 10, 10, 50}, folder, when).isEmpty());
    EXPECT_TRUE(ScreenshotWriter::capture(RECT{0, 0, 20, 20}, QString(), when).isEmpty());
    EXPECT_FALSE(QDir(folder).exists());
}

// A write that stops part way (the file size limit stands in for a full disk) reports failure and
// leaves the path as it was: no file where there was none, the earlier picture where there was one.
TEST(ScreenshotWriter, AWriteThatFailsPartWayLeavesNoHalfPicture)
{
    QTemporaryDir dir;
    const QString fresh = dir.path() + "/fresh.bmp";
    const QString earlier = dir.path() + "/earlier.bmp";
    ASSERT_TRUE(ScreenshotWriter::write(earlier, pattern(2, 1, QImage::Format_RGB32)));
    const QByteArray before = [&] {
        QFile f(earlier);
        return f.open(QIODevice::ReadOnly) ? f.readAll() : QByteArray();
    }();
    ASSERT_FALSE(before.isEmpty());

    struct rlimit saved{};
    ASSERT_EQ(::getrlimit(RLIMIT_FSIZE, &saved), 0);
    const auto oldHandler = std::signal(SIGXFSZ, SIG_IGN);
    struct rlimit small = saved;
    small.rlim_cur = 4096;
    ASSERT_EQ(::setrlimit(RLIMIT_FSIZE, &small), 0);
    // 200 x 200 at 32 bits: 160 000 bytes, far past the limit.
    const bool wroteFresh = ScreenshotWriter::write(fresh, pattern(200, 200, QImage::Format_RGB32));
    const bool wroteEarlier = ScreenshotWriter::write(earlier, pattern(200, 200, QImage::Format_RGB32));
    ::setrlimit(RLIMIT_FSIZE, &saved);
    std::signal(SIGXFSZ, oldHandler);

    EXPECT_FALSE(wroteFresh);
    EXPECT_FALSE(wroteEarlier);
    EXPECT_FALSE(QFile::exists(fresh));
    QFile f(earlier);
    ASSERT_TRUE(f.open(QIODevice::ReadOnly));
    EXPECT_EQ(f.readAll(), before);
    EXPECT_EQ(QDir(dir.path()).entryList(QDir::Files), QStringList{"earlier.bmp"}) << "no temporary file left";
}

// A window reaching past the screen's edges is shot from the screen's corner up to its size.
TEST(ScreenshotWriter, AWindowPartlyOffTheScreenIsClippedToIt)
{
    QScreen *screen = QGuiApplication::primaryScreen();
    ASSERT_NE(screen, nullptr);
    const QRect virtualScreen = screen->virtualGeometry();
    // Something on the screen to shoot.
    QWidget cover;
    cover.setWindowFlags(Qt::FramelessWindowHint);
    cover.setGeometry(virtualScreen);
    cover.show();
    ASSERT_TRUE(QTest::qWaitForWindowExposed(&cover));
    QTemporaryDir dir;
    const QDateTime when(QDate(2026, 12, 28), QTime(7, 5, 9));
    const struct Case {
        RECT rect;
        int width, height;
    } cases[] = {
        {RECT{-50, -30, 70, 50}, 70, 50},
        {RECT{20, 10, virtualScreen.width() + 40, virtualScreen.height() + 25}, virtualScreen.width() - 20,
         virtualScreen.height() - 10},
    };
    for (const Case &c : cases) {
        const QString shot = ScreenshotWriter::capture(c.rect, dir.path(), when);
        ASSERT_FALSE(shot.isEmpty()) << c.rect.left << "," << c.rect.top;
        const QImage image(shot);
        EXPECT_EQ(image.width(), c.width) << c.rect.left;
        EXPECT_EQ(image.height(), c.height) << c.rect.top;
    }
}

