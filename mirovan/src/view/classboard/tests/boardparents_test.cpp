// Where the boards put two windows of theirs: the student's H5 courseware page bar on the slide
// refresh frame, and the assistant's step test of a checked student centred over the slide when it
// shows, else over the core video.
#include "StudentBoardFixture.h"

#include "TestSupport.h"
#include "modules/cef-web-adapter/StudentWebPPTAdapter.h"
#include "setup/RemoteDeviceCheckSession.h"
#include "view/classboard/AssistantClassBoard.h"
#include "view/common/FrameBase.h"
#include "controller/devicecontroller/DeviceController.h"
#include "view/device/StepDeviceTestDialog.h"

#include <gtest/gtest.h>

using studentboardtest::StudentClassBoardTest;
using studentboardtest::streamMessage;

namespace {

struct Flips : ClassBoard
{
    using ClassBoard::flipContentToSlide;
    using ClassBoard::flipContentToVideo;
};

} // namespace

TEST_F(StudentClassBoardTest, TheH5CoursewarePageBarRidesOnTheSlideRefreshFrame)
{
    joinClass(QStringLiteral("student"));
    StudentClassBoard *b = board();
    ASSERT_NE(b->slideRefreshFrame(), nullptr);
    for (const uint type : {5u, 13u}) {
        SCOPED_TRACE(type);
        const QString id = QStringLiteral("h%1").arg(type);
        ASSERT_TRUE(b->onOpenDoc(id, type, "http://127.0.0.1:9/page.html"));
        auto *page = qobject_cast<StudentWebPPTAdapter *>(b->document(id));
        ASSERT_NE(page, nullptr);
        ASSERT_NE(page->pageBar(), nullptr);
        EXPECT_EQ(page->pageBar()->parentWidget(), b->slideRefreshFrame());
        // The bar still never shows.
        EXPECT_FALSE(page->pageBar()->isVisible());
    }
}

// The bar is placed again when the board lays its content out, on the refresh frame's new size;
// a page turn the student's own bar reports goes nowhere: the teacher's turns lead.
TEST_F(StudentClassBoardTest, TheH5PageBarFollowsTheRefreshFrameAndItsOwnTurnsAreIgnored)
{
    joinClass(QStringLiteral("student"));
    StudentClassBoard *b = board();
    ASSERT_TRUE(b->onOpenDoc(QStringLiteral("h5"), 5u, "http://127.0.0.1:9/page.html"));
    auto *page = qobject_cast<StudentWebPPTAdapter *>(b->document(QStringLiteral("h5")));
    ASSERT_NE(page, nullptr);
    QWidget *bar = page->pageBar();
    ASSERT_NE(bar, nullptr);
    QWidget *frame = b->slideRefreshFrame();
    frame->setMinimumSize(0, 0);
    frame->resize(600, 400);
    bar->move(0, 0);
    ASSERT_TRUE(QMetaObject::invokeMethod(b, "resizeWhiteboard", Qt::DirectConnection));
    EXPECT_EQ(bar->pos(), StudentWebPPTAdapter::barPosition(frame->size(), bar->size()));

    sent.clear();
    qortest::LogCapture log;
    emit page->signal_gotopage(QStringLiteral("h5"), 3, 0);
    EXPECT_TRUE(log.contains("StudentClassBoard::slot_gotoPage: ignored"));
    EXPECT_TRUE(sent.isEmpty());
}

TEST_F(StudentClassBoardTest, TheAssistantsStepTestSitsOverTheSlideWhenItShowsElseOverTheCoreVideo)
{
    AssistantClassBoard *b = joinAsAssistantBesideStudent();
    ASSERT_NE(b, nullptr);
    RemoteDeviceCheckSession *checks = RemoteDeviceCheckSession::instance();
    ASSERT_TRUE(QMetaObject::invokeMethod(b, "streamAdded", Qt::DirectConnection,
                                          Q_ARG(QString, streamMessage("addStream", "s2", "student", 2))));
    // The dialog centres itself on the widget it was given.
    struct Case {
        bool slide;
        QWidget *anchor;
    } cases[] = {{true, b->sliderFrame()}, {false, b->coreVideoFrame()}};
    for (const Case &c : cases) {
        SCOPED_TRACE(c.slide);
        if (c.slide)
            (b->*(&Flips::flipContentToSlide))();
        else
            (b->*(&Flips::flipContentToVideo))();
        ASSERT_EQ(b->sliderFrame()->isVisible(), c.slide);
        // The hidden core video keeps a size of its own, so the two places differ.
        if (c.slide)
            b->coreVideoFrame()->setFixedSize(40, 30);
        QPoint placed;
        QSize size;
        bool seen = false;
        answerDeviceCheckOfS2(b, [&](QWidget *dialog) {
            auto *test = qobject_cast<StepDeviceTestDialog *>(dialog);
            if (!test)
                return false;
            placed = test->pos();
            size = test->size();
            seen = true;
            QMetaObject::invokeMethod(test, "reject", Qt::QueuedConnection);
            return true;
        });
        ASSERT_TRUE(QMetaObject::invokeMethod(b, "onRemoteCheckDevices", Qt::DirectConnection, Q_ARG(QString, "s2")));
        EXPECT_TRUE(qortest::waitUntil([&] { return seen && b->deviceSettingsDialog() == nullptr; }, 20000));
        const QPoint origin = c.anchor->mapToGlobal(QPoint(0, 0));
        EXPECT_EQ(placed, origin + QPoint((c.anchor->width() - size.width()) / 2, (c.anchor->height() - size.height()) / 2));
        answerer->custom = nullptr;
        checks->stop();
        checks->start();
    }
}
