#include "view/previewframe/tests/SeatFixture.h"

#include "TestHttpServer.h"
#include "adapter/imsession/NotificationCenter.h"
#include "view/exploreframe/ImFrame.h"
#include "view/snapshootview/SnapImageViewer.h"

#include <QBuffer>
#include <QPointer>
#include <QSignalSpy>

using namespace seattest;

namespace {

class ImFrameTest : public SeatFixture
{
};

QByteArray pngBytes()
{
    QImage image(8, 6, QImage::Format_RGB32);
    image.fill(Qt::blue);
    QByteArray bytes;
    QBuffer buffer(&bytes);
    buffer.open(QIODevice::WriteOnly);
    image.save(&buffer, "PNG");
    return bytes;
}

TEST_F(ImFrameTest, AChatPictureOpensFromTheWebOnlyAndOneWindowAtATime)
{
    enterAs("teacher");
    qortest::TestHttpServer server;
    ASSERT_TRUE(server.start());
    server.route("/pic.png", qortest::TestHttpServer::Response::ok(pngBytes(), "image/png"));
    ImFrame frame(mainWindow.get());

    qortest::LogCapture log;
    for (const char *address : {"file:///etc/passwd", "javascript:alert(1)", "ftp://127.0.0.1/pic.png", "http://"}) {
        emit NotificationCenter::instance()->signal_imImageViewerClick(address, "pic.png", 0, 0);
        EXPECT_EQ(frame.imageViewer(), nullptr) << address;
    }
    EXPECT_EQ(log.messages().filter("not a web address").size(), 4);

    emit NotificationCenter::instance()->signal_imImageViewerClick(server.url("/pic.png"), "pic.png", 0, 0);
    QPointer<SnapImageViewer> first = frame.imageViewer();
    ASSERT_FALSE(first.isNull());
    ASSERT_TRUE(qortest::waitUntil([&] { return first->hasPicture(); }));
    EXPECT_EQ(first->displaySize(), QSize(8, 6));
    emit NotificationCenter::instance()->signal_imImageViewerClick(server.url("/pic.png"), "second.png", 80, 60);
    QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
    EXPECT_TRUE(first.isNull());
    ASSERT_NE(frame.imageViewer(), nullptr);
    frame.reset();
    QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
    EXPECT_EQ(frame.imageViewer(), nullptr);
    frame.reset();
}

} // namespace
