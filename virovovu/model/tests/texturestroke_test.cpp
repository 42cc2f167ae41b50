/*
 * Checks picture strokes from URL to shown image, against a local HTTP server and a temporary
 * cache folder. A stroke looks for its picture in the cache under a name derived from the URL, and
 * otherwise downloads it, stores it and signals a repaint; a failure shows an error picture of 160
 * x 90 instead. The cache root is static state shared by all strokes, so the fixture sets it
 * before a test and resets it afterwards. Replies arrive through the event loop, which is why
 * tests wait on conditions, and call settle() before claiming that no request was sent.
 */
#include "model/TextureStroke.h"

#include "FakeView.h"
#include "StrokeTestSupport.h"
#include "TestHttpServer.h"
#include "TestSupport.h"

#include <QBuffer>
#include <QDir>
#include <QFile>
#include <QSignalSpy>
#include <QTemporaryDir>
#include <QTest>

#include <gtest/gtest.h>

using qortest::TestHttpServer;

namespace {

// One flat colour is enough, since the tests recognise a picture by its pixel size. The buffer
// writes straight into the returned array and must be open before the image is saved to it.
QByteArray pngOf(int width, int height)
{
    QImage image(width, height, QImage::Format_ARGB32);
    image.fill(Qt::darkCyan);
    QByteArray bytes;
    QBuffer buffer(&bytes);
    buffer.open(QIODevice::WriteOnly);
    image.save(&buffer, "PNG");
    return bytes;
}

// A size of 0 x 0 leaves the stroke to take its size from the picture; tests that pass a size
// check whether it is kept or replaced.
BrushDataPtr pictureRecord(const QString &url, int width = 0, int height = 0)
{
    BrushDataPtr record = makeRecord(PenImage, {Point(300, 200)}, 2, 800, width, height);
    record->setImageUrl(url);
    return record;
}

// The box of a picture of w x h around (300, 200), grown by the margin of pen 2 (3).
QRect baseBoxOf(int w, int h)
{
    // The halves are integer divisions: for 133 x 400 the left edge is 300 - 66 = 234, and with
    // the margin the box becomes (231, -3), 139 x 406.
    return QRect(300 - w / 2, 200 - h / 2, w, h).adjusted(-3, -3, 3, 3);
}

} // namespace

class TextureStrokeTest : public ::testing::Test
{
protected:
    void SetUp() override
    {
        ASSERT_TRUE(cacheRoot.isValid());
        // The stroke does not create this folder itself, so without it downloads would be shown
        // but not cached.
        QDir(cacheRoot.path()).mkpath(QStringLiteral("texturecache"));
        TextureStroke::setCacheRoot(cacheRoot.path());
        ASSERT_TRUE(server.start());
    }
    // The root is static and would otherwise still name this test's temporary folder after the
    // fixture has removed it.
    void TearDown() override { TextureStroke::setCacheRoot(QString()); }

    // Returns once a picture asked for now has been fetched and shown: a request the stroke under
    // test had sent before would have reached the server by then.
    void settle()
    {
        // A new number for each call gives a URL that is not in the cache yet, so the marker
        // really has to go through the server.
        const QString path = QStringLiteral("/marker%1.png").arg(++m_markers);
        server.route(path, TestHttpServer::Response::ok(pngOf(8, 8), "image/png"));
        TextureStroke marker(pictureRecord(server.url(path)), &page.data);
        ASSERT_TRUE(qortest::waitUntil([&] { return marker.image() && marker.image()->size() == QSize(8, 8); }));
    }
    int m_markers = 0;

    QTemporaryDir cacheRoot;
    TestHttpServer server;
    TestPage page;
};

TEST_F(TextureStrokeTest, FailedUploadShowsTheErrorPictureWithoutRequest)
{
    // The route would deliver a good picture, so a count of 0 below means that none was asked for,
    // not that a request failed.
    server.route(QStringLiteral("/a.png"), TestHttpServer::Response::ok(pngOf(10, 10), "image/png"));
    BrushDataPtr record = pictureRecord(server.url(QStringLiteral("/a.png")), 50, 50);
    record->setUploaded(false);
    TextureStroke stroke(record, &page.data);
    // The error picture's size replaces the record's own 50 x 50.
    EXPECT_EQ(record->width(), 160);
    EXPECT_EQ(record->height(), 90);
    EXPECT_EQ(stroke.shapeSize(), QSize(160, 90));
    settle();
    EXPECT_EQ(server.requestCount(QStringLiteral("/a.png")), 0);
}

TEST_F(TextureStrokeTest, DownloadSetsNaturalSizeAndFillsTheCache)
{
    struct Case {
        QSize pixels;
        QSize shape;
    };
    // The longer side is limited to 400 and the other follows: 800 x 600 is halved to 400 x 300,
    // and 300 x 900 shrinks by 400/900 to 133 x 400. A picture of 300 x 200 is within the limit
    // and keeps its size.
    const Case cases[] = {
        {QSize(800, 600), QSize(400, 300)},
        {QSize(300, 900), QSize(133, 400)},
        {QSize(300, 200), QSize(300, 200)},
    };
    for (const Case &c : cases) {
        const QString path = QStringLiteral("/p%1x%2.png").arg(c.pixels.width()).arg(c.pixels.height());
        server.route(path, TestHttpServer::Response::ok(pngOf(c.pixels.width(), c.pixels.height()), "image/png"));
        const QString url = server.url(path);
        TextureStroke stroke(pictureRecord(url), &page.data);
        // Attaching the spies after construction is early enough, because the reply is handled
        // only once waitUntil runs the event loop.
        QSignalSpy repaint(&stroke, &Stroke::signal_strokeInRectNeedPaint);
        QSignalSpy original(&stroke, &Stroke::signal_orignalRectChanged);
        ASSERT_TRUE(qortest::waitUntil([&] { return repaint.count() > 0; })) << qPrintable(path);
        EXPECT_EQ(stroke.image()->size(), c.pixels);
        EXPECT_EQ(stroke.shapeSize(), c.shape);
        ASSERT_EQ(original.count(), 1);
        EXPECT_EQ(original.first().first().toRect(), baseBoxOf(c.shape.width(), c.shape.height()));
        // The cache holds the picture at full pixel size; only the shape on the page is scaled
        // down.
        QImage cached(TextureStroke::cachePath(url));
        EXPECT_EQ(cached.size(), c.pixels) << qPrintable(path);
    }
}

TEST_F(TextureStrokeTest, CachedPictureNeedsNoRequest)
{
    const QString url = server.url(QStringLiteral("/cached.png"));
    QImage picture(64, 32, QImage::Format_ARGB32);
    picture.fill(Qt::red);
    // The file goes exactly where the stroke will look. The server has no route for this URL, so
    // the picture can only come from the cache.
    ASSERT_TRUE(picture.save(TextureStroke::cachePath(url)));

    BrushDataPtr record = pictureRecord(url);
    TextureStroke stroke(record, &page.data);
    // No event loop has run since construction, so a cached picture has to be loaded at once,
    // within the constructor.
    ASSERT_NE(stroke.image(), nullptr);
    EXPECT_EQ(stroke.image()->size(), QSize(64, 32));
    // The author's own record takes the picture's natural size.
    EXPECT_EQ(record->width(), 64);
    EXPECT_EQ(record->height(), 32);
    FakeView view;
    stroke.draw(&view, 0, 2);
    ASSERT_EQ(view.images.size(), 1);
    EXPECT_EQ(view.images[0].size, QSize(64, 32));
    settle();
    EXPECT_EQ(server.requestCount(QStringLiteral("/cached.png")), 0);
}

TEST_F(TextureStrokeTest, SameUrlKeepsThePictureAndNewUrlLoadsAgain)
{
    server.route(QStringLiteral("/one.png"), TestHttpServer::Response::ok(pngOf(40, 40), "image/png"));
    server.route(QStringLiteral("/two.png"), TestHttpServer::Response::slow(pngOf(20, 20), 64, 20));
    TextureStroke stroke(pictureRecord(server.url(QStringLiteral("/one.png"))), &page.data);
    ASSERT_TRUE(qortest::waitUntil([&] { return stroke.image() && stroke.image()->size() == QSize(40, 40); }));
    // Keeps the address, because comparing sizes could not tell the kept picture from a reloaded
    // one of 40 x 40.
    QImage *shown = stroke.image();

    stroke.setData(pictureRecord(server.url(QStringLiteral("/one.png")), 40, 40));
    EXPECT_EQ(stroke.image(), shown);
    settle();
    // The request count alone would not notice a reload from the cache, so it adds to the pointer
    // check above.
    EXPECT_EQ(server.requestCount(QStringLiteral("/one.png")), 1);

    stroke.setData(pictureRecord(server.url(QStringLiteral("/two.png")), 40, 40));
    EXPECT_EQ(stroke.image()->size(), QSize(40, 40)); // the old picture stays until the new one is in
    ASSERT_TRUE(qortest::waitUntil([&] { return stroke.image()->size() == QSize(20, 20); }));
}

TEST_F(TextureStrokeTest, LateReplyForAnEarlierUrlIsNotShown)
{
    server.route(QStringLiteral("/slow.png"), TestHttpServer::Response::slow(pngOf(70, 70), 32, 30));
    server.route(QStringLiteral("/fast.png"), TestHttpServer::Response::ok(pngOf(30, 30), "image/png"));
    const QString slowUrl = server.url(QStringLiteral("/slow.png"));
    TextureStroke stroke(pictureRecord(slowUrl), &page.data);
    // The URL changes while the first request is still under way, and its slow reply comes in
    // after the fast one.
    stroke.setData(pictureRecord(server.url(QStringLiteral("/fast.png"))));
    ASSERT_TRUE(qortest::waitUntil([&] { return stroke.image()->size() == QSize(30, 30); }));
    // The earlier picture arrives later: cached under its own URL, not shown.
    // The reply is cached and judged in one step: once its file is there, it was not shown.
    ASSERT_TRUE(qortest::waitUntil([&] { return QFile::exists(TextureStroke::cachePath(slowUrl)); }, 10000));
    EXPECT_EQ(stroke.image()->size(), QSize(30, 30));
    EXPECT_EQ(QImage(TextureStroke::cachePath(slowUrl)).size(), QSize(70, 70));
}

TEST_F(TextureStrokeTest, RemotePictureKeepsItsRecordSize)
{
    server.route(QStringLiteral("/r.png"), TestHttpServer::Response::ok(pngOf(800, 600), "image/png"));
    BrushDataPtr record = pictureRecord(server.url(QStringLiteral("/r.png")), 120, 60);
    // A remote record keeps the size it came with: 800 x 600 pixels are shown in 120 x 60, and the
    // frame is the same before and after the download.
    record->setRemote(true);
    TextureStroke stroke(record, &page.data);
    const QRect before = stroke.baseRect();
    QSignalSpy repaint(&stroke, &Stroke::signal_strokeInRectNeedPaint);
    ASSERT_TRUE(qortest::waitUntil([&] { return repaint.count() > 0; }));
    EXPECT_EQ(stroke.image()->size(), QSize(800, 600));
    EXPECT_EQ(stroke.baseRect(), before);
    EXPECT_EQ(record->width(), 120);
    // A margin of 3 on both sides of 120 makes 126; the bounding rectangle comes out one less, at
    // 125.
    EXPECT_EQ(stroke.boundingRect().width(), 120 + 5);
}

TEST_F(TextureStrokeTest, FailedDownloadsShowTheErrorAndAreNotRetried)
{
    // One byte over the limit is the smallest reply that must be refused for its size.
    server.route(QStringLiteral("/big.png"), TestHttpServer::Response::large(TextureStroke::MaxDownloadBytes + 1));
    struct Case {
        QString url;
        QString path; // empty: no request may be made
    };
    const Case cases[] = {
        {server.url(QStringLiteral("/missing.png")), QStringLiteral("/missing.png")},
        {server.url(QStringLiteral("/big.png")), QStringLiteral("/big.png")},
        {QStringLiteral("file:///etc/hostname"), QString()},
        {QStringLiteral("ftp://127.0.0.1/x.png"), QString()},
    };
    for (const Case &c : cases) {
        // A new capture for each case, so that the message of an earlier URL cannot end the wait.
        // It precedes the stroke to miss nothing logged during construction.
        qortest::LogCapture log;
        TextureStroke stroke(pictureRecord(c.url), &page.data);
        QSignalSpy repaint(&stroke, &Stroke::signal_strokeInRectNeedPaint);
        ASSERT_TRUE(qortest::waitUntil([&] { return log.contains(QStringLiteral("Texture reply failed")); }, 10000))
            << qPrintable(c.url);
        EXPECT_EQ(stroke.shapeSize(), QSize(160, 90)) << qPrintable(c.url);
        // The spy was attached after construction, so even a URL refused for its scheme must
        // report its failure later and not from within the constructor.
        EXPECT_GE(repaint.count(), 1);
        EXPECT_FALSE(QFile::exists(TextureStroke::cachePath(c.url)));

        // Setting the same URL again must not start a second download, although nothing was cached
        // for it; the count below stays at 1.
        stroke.setData(pictureRecord(c.url));
        settle();
        if (!c.path.isEmpty())
            EXPECT_EQ(server.requestCount(c.path), 1) << qPrintable(c.url);
    }
}

TEST_F(TextureStrokeTest, CacheFileNames)
{
    const QString folder = cacheRoot.path() + QStringLiteral("/texturecache/");
    const QString a = TextureStroke::cachePath(QStringLiteral("http://h/a/one.png"));
    const QString b = TextureStroke::cachePath(QStringLiteral("http://h/b/two.png"));
    EXPECT_TRUE(a.startsWith(folder));
    EXPECT_TRUE(a.endsWith(QStringLiteral(".png")));
    EXPECT_TRUE(b.endsWith(QStringLiteral(".png")));
    EXPECT_NE(a, b);
    // The name is the MD5 of the whole URL in hex plus the suffix, so equal file names in
    // different folders of a server do not collide.
    EXPECT_EQ(a, folder + QString::fromLatin1(QCryptographicHash::hash("http://h/a/one.png", QCryptographicHash::Md5)
                                                  .toHex()) + QStringLiteral(".png"));
    // No dot, a dot outside the file name, a query, a suffix that is no image type: digest only,
    // never a path separator or a foreign suffix in the name.
    for (const QString &url : {QStringLiteral("http://h/picture"), QStringLiteral("http://h.example/x"),
             QStringLiteral("http://h/a.php?x=../../y"), QStringLiteral("http://h/a.exe")}) {
        const QString path = TextureStroke::cachePath(url);
        // An MD5 digest is 16 bytes, hence 32 hex digits and nothing after them.
        EXPECT_EQ(path.size(), folder.size() + 32) << qPrintable(url);
        EXPECT_TRUE(path.startsWith(folder));
    }
    // The suffix is read from the path without the query and put into lower case.
    EXPECT_TRUE(TextureStroke::cachePath(QStringLiteral("http://h/p.JPG?sig=1")).endsWith(QStringLiteral(".jpg")));
}

TEST_F(TextureStrokeTest, ResizeKeepsTheAspect)
{
    const QString url = server.url(QStringLiteral("/sized.png"));
    QImage picture(100, 50, QImage::Format_ARGB32);
    picture.fill(Qt::blue);
    ASSERT_TRUE(picture.save(TextureStroke::cachePath(url)));
    BrushDataPtr record = pictureRecord(url, 100, 50);
    TextureStroke stroke(record, &page.data);
    ResizeParam param;
    param.handle = 3;
    param.newWidth = 200;
    param.newHeight = 50;
    // The top left corner of the picture: (300 - 100 / 2, 200 - 50 / 2). The width asks for a
    // factor of 2 and the height for 1; the width decides, so 100 x 50 becomes 200 x 100.
    param.fixedPoint = Point(250, 175);
    stroke.resize(param);
    EXPECT_EQ(record->width(), 200);
    EXPECT_EQ(record->height(), 100);
    // A picture is not drawn by dragging, so there is no changed area to return.
    EXPECT_TRUE(stroke.compoundStoke(pictureRecord(url), true).isNull());
}

TEST_F(TextureStrokeTest, PictureWithoutSidesResizesSafely)
{
    // A peer's picture record of size 0 x 0 keeps that size: the resize has no factor to apply.
    const QString url = server.url(QStringLiteral("/zero.png"));
    QImage picture(10, 10, QImage::Format_ARGB32);
    picture.fill(Qt::blue);
    ASSERT_TRUE(picture.save(TextureStroke::cachePath(url)));
    BrushDataPtr record = pictureRecord(url, 0, 0);
    // Marked remote so that the 0 x 0 stays; a local record would take the natural size of the 10
    // x 10 picture.
    record->setRemote(true);
    TextureStroke stroke(record, &page.data);
    ASSERT_EQ(stroke.shapeSize(), QSize(0, 0));
    ResizeParam param;
    param.handle = 0;
    param.newWidth = 50;
    param.newHeight = 50;
    stroke.resize(param);
    EXPECT_EQ(record->width(), 0);
    EXPECT_EQ(record->points().size(), 1);
}

TEST_F(TextureStrokeTest, PictureIsShownEvenWhenTheCacheCannotBeWritten)
{
    QTemporaryDir noFolder; // no "texturecache" inside: the stroke never makes it
    TextureStroke::setCacheRoot(noFolder.path());
    server.route(QStringLiteral("/nocache.png"), TestHttpServer::Response::ok(pngOf(12, 12), "image/png"));
    const QString url = server.url(QStringLiteral("/nocache.png"));
    qortest::LogCapture log;
    TextureStroke stroke(pictureRecord(url), &page.data);
    // The URL follows the prefix directly, which ties the message to this very picture.
    ASSERT_TRUE(qortest::waitUntil([&] { return log.contains(QStringLiteral("cacheTexture failed:") + url); }));
    EXPECT_EQ(stroke.image()->size(), QSize(12, 12));
    // Hidden entries are listed as well, so a temporary file left by the failed write would show
    // up here.
    EXPECT_TRUE(QDir(noFolder.path()).entryList(QDir::AllEntries | QDir::NoDotAndDotDot | QDir::Hidden).isEmpty());
}

TEST_F(TextureStrokeTest, AFailedReplyIsLoggedWithTheServersTextEscaped)
{
    // The reason phrase is the picture server's own text: it must not put a terminal escape or a
    // second line into the log.
    server.route(QStringLiteral("/escape.png"),
        TestHttpServer::Response::rawBytes("HTTP/1.1 404 Not\x1b[2JFound\x07\r\nContent-Length: 0\r\n\r\n"));
    // The reason phrase holds an escape sequence and a bell character. The log must keep its
    // readable part, "Not", in a single line while neither control character gets through as such.
    qortest::LogCapture log;
    TextureStroke stroke(pictureRecord(server.url(QStringLiteral("/escape.png"))), &page.data);
    ASSERT_TRUE(qortest::waitUntil([&] { return log.contains(QStringLiteral("Texture reply failed")); }));
    const QStringList lines = log.messages().filter(QStringLiteral("Texture reply failed"));
    ASSERT_EQ(lines.size(), 1);
    EXPECT_TRUE(lines.first().contains(QStringLiteral("Not"))) << qPrintable(lines.first());
    EXPECT_FALSE(lines.first().contains(QChar(0x1b)));
    EXPECT_FALSE(lines.first().contains(QChar(0x07)));
}
