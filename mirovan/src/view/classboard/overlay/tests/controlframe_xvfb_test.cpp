// On a composited X display the student's large-class control frame lets the teacher's video,
// a native window under it, show through, while its explore column stays drawn.
#include "view/classboard/tests/StudentBoardFixture.h"

#include "TestSupport.h"
#include "view/common/FrameBase.h"

#include <QGuiApplication>
#include <QPainter>
#include <QScreen>
#include <gtest/gtest.h>

using studentboardtest::StudentClassBoardTest;

namespace {

// Stands in for the player's native video window in the core video's place.
class RedVideoWindow : public QWidget
{
public:
    explicit RedVideoWindow(QWidget *parent) : QWidget(parent) { setAttribute(Qt::WA_NativeWindow); }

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

TEST_F(StudentClassBoardTest, TheVideoUnderTheControlFrameShowsThrough)
{
    joinClass(QStringLiteral("student"), 2, "largeClass");
    if (context()->getClassMode() != 3)
        GTEST_SKIP() << "not a large class here";
    StudentClassBoard *b = board();
    FrameBase *frame = b->largeClassControlFrame();
    ASSERT_NE(frame, nullptr);
    QFrame *core = b->coreVideoFrame();
    ASSERT_NE(core, nullptr);
    window()->showNormal();
    window()->raise();
    ASSERT_TRUE(qortest::waitUntil([&] { return core->isVisible() && core->width() > 100; }, 20000));
    auto *video = new RedVideoWindow(core);
    video->setGeometry(core->rect());
    video->show();
    ASSERT_TRUE(qortest::waitUntil([&] { return frame->isVisible(); }, 20000));
    // In the video part, left of the explore column and above the teacher's name.
    const int videoWidth = frame->width() - (b->exploreFrame() ? b->exploreFrame()->width() : 0);
    const QPoint inVideo = frame->mapToGlobal(QPoint(videoWidth / 2, frame->height() / 2));
    const bool shown = qortest::waitUntil([&] { return reddish(pixelAt(inVideo)); }, 20000);
    qortest::saveArtefact(QGuiApplication::primaryScreen()->grabWindow(0).toImage(),
                          QStringLiteral("student-large-class-control-frame.png"));
    EXPECT_TRUE(shown) << pixelAt(inVideo).name().toStdString();
}
