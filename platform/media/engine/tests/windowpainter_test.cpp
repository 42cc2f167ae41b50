// Pictures drawn into a window land in a surface of their own over the window's other children.
#include "media/engine/WindowPainter.h"

#include "TestSupport.h"

#include <QLabel>
#include <QTimer>
#include <QWidget>
#include <gtest/gtest.h>

TEST(WindowPainterTest, APictureGoesIntoItsOwnSurfaceNotIntoAChildTheWindowAlreadyHas)
{
    QWidget window;
    window.resize(160, 90);
    auto *label = new QLabel(QStringLiteral("name"), &window);
    label->setObjectName(QStringLiteral("seatName"));
    window.show();
    QImage red(16, 9, QImage::Format_RGB32);
    red.fill(Qt::red);
    mediaengine::paintIntoWindow(mediaengine::WindowId(window.winId()), red);
    QWidget *surface = nullptr;
    ASSERT_TRUE(qortest::waitUntil([&] {
        surface = window.findChild<QWidget *>(QStringLiteral("engineRenderSurface"));
        return surface != nullptr;
    }));
    EXPECT_EQ(surface->geometry(), window.rect());
    // A second picture reuses that surface and leaves the label as it was.
    mediaengine::paintIntoWindow(mediaengine::WindowId(window.winId()), red);
    bool done = false;
    QTimer::singleShot(5, [&] { done = true; });
    ASSERT_TRUE(qortest::waitUntil([&] { return done; }));
    EXPECT_EQ(window.findChildren<QWidget *>(QStringLiteral("engineRenderSurface")).size(), 1);
    EXPECT_EQ(label->text(), "name");
    const QImage shot = window.grab().toImage();
    EXPECT_EQ(QColor(shot.pixel(80, 45)), QColor(Qt::red));
}
