// On a composited X display the student's large-class control frame lets the teacher's video,
// a native window under it, show through, while its explore column stays drawn over it.
#include "view/classboard/tests/LargeClassControlFrameFixture.h"

#include "TestSupport.h"

#include <QGuiApplication>
#include <QPainter>
#include <QScreen>
#include <gtest/gtest.h>

using studentboardtest::LargeClassControlFrameTest;

namespace {

// Stands in for the core seat's window with the teacher's picture.
class RedVideoWindow : public QWidget
{
public:
    explicit RedVideoWindow(QWidget *parent) : QWidget(parent) {}

protected:
    void paintEvent(QPaintEvent *) override { QPainter(this).fillRect(rect(), Qt::red); }
};

QColor pixelAt(const QPoint &global)
{
    QCoreApplication::processEvents();
    return QGuiApplication::primaryScreen()->grabWindow(0, global.x(), global.y(), 1, 1).toImage().pixelColor(0, 0);
}

bool reddish(const QColor &colour)
{
    return colour.red() > 200 && colour.green() < 60 && colour.blue() < 60;
}

} // namespace

TEST_F(LargeClassControlFrameTest, TheVideoUnderTheControlFrameShowsThrough)
{
    StudentClassBoard *b = board();
    window()->showNormal();
    window()->raise();
    ASSERT_TRUE(qortest::waitUntil([&] { return core->isVisible() && core->width() > 100; }, 20000));
    // The core seat is a window of its own kept over the core video's place.
    auto *video = new RedVideoWindow(window());
    video->setWindowFlags(Qt::Tool | Qt::FramelessWindowHint);
    video->setGeometry(QRect(core->mapToGlobal(QPoint(0, 0)), core->size()));
    video->show();
    // Left in the video, clear of the class page's chat window.
    const QPoint videoPoint = video->geometry().topLeft() + QPoint(video->width() / 8, video->height() / 2);
    ASSERT_TRUE(qortest::waitUntil([&] { return reddish(pixelAt(videoPoint)); }, 20000))
        << pixelAt(videoPoint).name().toStdString();
    // The board lays its large class out again as the main window moves.
    ASSERT_TRUE(QMetaObject::invokeMethod(window(), "signal_windowMoved", Qt::DirectConnection));
    ASSERT_TRUE(qortest::waitUntil([&] { return frame->isVisible(); }, 20000));
    // In the video part, left of the explore column and above the teacher's name.
    const int videoWidth = frame->width() - (b->exploreFrame() ? b->exploreFrame()->width() : 0);
    const QPoint inVideo = frame->mapToGlobal(QPoint(videoWidth / 8, frame->height() / 2));
    const bool shown = qortest::waitUntil([&] { return reddish(pixelAt(inVideo)); }, 20000);
    qortest::saveArtefact(QGuiApplication::primaryScreen()->grabWindow(0).toImage(),
                          QStringLiteral("student-large-class-control-frame"));
    EXPECT_TRUE(shown) << pixelAt(inVideo).name().toStdString();
    // The explore column is drawn over the video, not hidden under it.
    ASSERT_NE(b->exploreFrame(), nullptr);
    const QPoint inColumn = b->exploreFrame()->mapToGlobal(
        QPoint(b->exploreFrame()->width() / 2, b->exploreFrame()->height() * 9 / 10));
    EXPECT_TRUE(QRect(frame->mapToGlobal(QPoint(0, 0)), frame->size()).contains(inColumn));
    EXPECT_FALSE(reddish(pixelAt(inColumn))) << pixelAt(inColumn).name().toStdString();
}
