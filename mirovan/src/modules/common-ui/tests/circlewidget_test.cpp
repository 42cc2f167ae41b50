/*
 * Checks the circle widget by calling its timer slot directly and reading pixels from a grab of
 * the widget, so no test waits for real time. The angle is checked as a number, and the painting
 * by where a known colour ends up.
 */
#include "modules/common-ui/CircleWidget.h"

#include <QDir>
#include <QImage>
#include <QPainter>
#include <QTimer>
#include <gtest/gtest.h>

namespace {

// A picture whose top half is red and bottom half blue shows which way is up.
QString twoColourPicture(const QString &path)
{
    QImage picture(40, 40, QImage::Format_ARGB32);
    picture.fill(Qt::blue);
    // The temporary painter ends with this statement, so the picture is finished before it is
    // saved.
    QPainter(&picture).fillRect(0, 0, 40, 20, Qt::red);
    picture.save(path);
    return path;
}

QColor topMiddle(CircleWidget &widget)
{
    // Row 3 lies well inside the top half: red when the picture is upright, blue after half a
    // turn.
    return QColor(widget.grab().toImage().pixel(widget.width() / 2, 3));
}

TEST(CircleWidget, RotationTurnsByTenDegreesAndWrapsAfterAFullTurn)
{
    CircleWidget widget;
    widget.setRotating(true);
    // The second call must reuse the timer, hence the single QTimer child expected below.
    widget.setRotating(true);
    EXPECT_EQ(widget.findChildren<QTimer *>().size(), 1);
    EXPECT_EQ(widget.findChild<QTimer *>()->interval(), 50);
    QList<int> angles;
    // Index 35 holds the 36th tick, 36 times 10 or 360 degrees. The next tick starts again from 0
    // and gives 10.
    for (int i = 0; i < 38; ++i) {
        QMetaObject::invokeMethod(&widget, "onTimeout");
        angles << widget.angle();
    }
    EXPECT_EQ(angles.first(), 10);
    EXPECT_EQ(angles.at(35), 360);
    EXPECT_EQ(angles.at(36), 10);
}

TEST(CircleWidget, UprightWhenRotationIsOffAndTurnedWhenOn)
{
    const QString path = QDir::tempPath() + "/circlewidget_test.png";
    CircleWidget widget;
    widget.resize(40, 40);
    widget.setImage(twoColourPicture(path));
    EXPECT_EQ(topMiddle(widget), QColor(Qt::red));

    widget.setRotating(true);
    for (int i = 0; i < 18; ++i) // 180 degrees
        QMetaObject::invokeMethod(&widget, "onTimeout");
    EXPECT_EQ(topMiddle(widget), QColor(Qt::blue));

    // Off: upright again, though the angle keeps advancing.
    widget.setRotating(false);
    // The 19th tick: 180 becomes 190 although rotation is off.
    QMetaObject::invokeMethod(&widget, "onTimeout");
    EXPECT_EQ(widget.angle(), 190);
    EXPECT_EQ(topMiddle(widget), QColor(Qt::red));
    EXPECT_TRUE(widget.findChild<QTimer *>()->isActive());
}

TEST(CircleWidget, OddSizesTurnAroundTheIntegerHalf)
{
    const QString path = QDir::tempPath() + "/circlewidget_odd.png";
    // An odd side of 31 gives the centre 31 / 2 = 15, not 15.5, which shifts the turned picture by
    // one pixel.
    QImage picture(31, 31, QImage::Format_ARGB32);
    picture.fill(Qt::transparent);
    picture.setPixel(0, 0, qRgb(0, 255, 0));
    picture.save(path);
    CircleWidget widget;
    widget.resize(31, 31);
    widget.setImage(path);
    widget.setRotating(true);
    for (int i = 0; i < 18; ++i)
        QMetaObject::invokeMethod(&widget, "onTimeout");
    // (0, 0) turned by 180 degrees around (15, 15) lands on (30, 30) minus the pixel: (29, 29).
    const QImage shown = widget.grab().toImage();
    EXPECT_EQ(QColor(shown.pixel(29, 29)), QColor(0, 255, 0));
}

TEST(CircleWidget, EmptyPathKeepsThePictureAndAMissingOnePaintsNothing)
{
    const QString path = QDir::tempPath() + "/circlewidget_keep.png";
    CircleWidget widget;
    widget.resize(40, 40);
    widget.setImage(twoColourPicture(path));
    widget.setImage(QString());
    EXPECT_EQ(topMiddle(widget), QColor(Qt::red));
    // Unlike the empty path, this one replaces the stored image with one that failed to load, so
    // the red is gone.
    widget.setImage("/no/such/picture.png");
    EXPECT_NE(topMiddle(widget), QColor(Qt::red));
}

} // namespace
