// The large class's quiz from the teacher's tool case: the quiz page at its address unchanged, in
// a strip 200 pixels high over the bottom of the slides, or of the video when no slides show.
#include "TeacherBoardFixture.h"

#include "modules/cef-web-view/CefWebView.h"
#include "view/popup/webonlinetestpopup/WebOnlineTestPopup.h"

#include <QPointer>
#include <QTest>

#include <gtest/gtest.h>

using namespace teacherboardtest;

namespace {

class TeacherQuizStripTest : public TeacherBoardFixture
{
protected:
    // Where the strip goes over that anchor: its width, 200 high, from the anchor's bottom less
    // 200 less its top, through the board.
    QRect stripOver(const QWidget *anchor) const
    {
        const QRect r = anchor->geometry();
        return QRect(board()->mapToGlobal(QPoint(r.x(), r.bottom() - 200 - r.y())), QSize(r.width(), 200));
    }
};

} // namespace

TEST_F(TeacherQuizStripTest, TheStripOpensOverTheSlidesOrElseTheVideoWithTheAddressUnchanged)
{
    joinRunningClass({"s1"}, "largeClass");
    ASSERT_EQ(context()->getClassMode(), 3);
    QWidget *slides = board()->sliderFrame();
    QWidget *video = board()->coreVideoFrame();
    ASSERT_NE(slides, nullptr);
    ASSERT_NE(video, nullptr);

    // Without a quiz address nothing opens.
    board()->openOnlineTest();
    EXPECT_EQ(board()->onlineTestPopup(), nullptr);
    EXPECT_EQ(board()->onlineTestDialog(), nullptr);

    const QString address = QStringLiteral("https://quiz.example/large?a=1&b=x%26y");
    context()->setConfigValue("onlinetestUrl", address);
    struct Case
    {
        const char *name;
        bool slidesShown;
    };
    for (const Case &c : {Case{"slides", true}, Case{"video", false}}) {
        SCOPED_TRACE(c.name);
        slides->setVisible(c.slidesShown);
        ASSERT_EQ(slides->isVisible(), c.slidesShown);
        QWidget *anchor = c.slidesShown ? slides : video;
        ASSERT_GT(anchor->width(), 0);
        QPointer<WebOnlineTestPopup> previous = board()->onlineTestPopup();
        board()->openOnlineTest();
        QPointer<WebOnlineTestPopup> strip = board()->onlineTestPopup();
        ASSERT_FALSE(strip.isNull());
        EXPECT_NE(strip.data(), previous.data()) << "each open makes a strip of its own";
        if (previous)
            EXPECT_TRUE(QTest::qWaitFor([&] { return previous.isNull(); }, 20000)) << "the earlier strip is closed";
        EXPECT_TRUE(strip->isWindow());
        EXPECT_EQ(strip->url(), address);
        EXPECT_EQ(strip->geometry(), stripOver(anchor));
        EXPECT_EQ(strip->size(), QSize(anchor->width(), 200));
        EXPECT_TRUE(strip->isVisible());
        ASSERT_NE(strip->webView(), nullptr);
        EXPECT_EQ(strip->webView()->size(), strip->size()) << "the page fills the strip";
        // No quiz window opens in a large class.
        EXPECT_EQ(board()->onlineTestDialog(), nullptr);
    }
    // The two anchors differ, so each case shows which one the strip took.
    EXPECT_NE(stripOver(slides), stripOver(video));
}

TEST_F(TeacherQuizStripTest, WhileTheMainWindowIsMinimisedTheStripIsKeptButNotShown)
{
    joinRunningClass({"s1"}, "largeClass");
    context()->setConfigValue("onlinetestUrl", "https://quiz.example/large");
    window()->showMinimized();
    ASSERT_TRUE(QTest::qWaitFor([&] { return window()->isMinimized(); }, 20000));
    board()->openOnlineTest();
    WebOnlineTestPopup *strip = board()->onlineTestPopup();
    ASSERT_NE(strip, nullptr);
    EXPECT_EQ(strip->url(), QStringLiteral("https://quiz.example/large"));
    EXPECT_FALSE(strip->isVisible());
}
