// The watermark page in its transparent frame: the board shows through, the text stands faint
// and tilted in one of the page's places, any character of the text arrives unchanged, and an
// empty text hides the frame at once.
#include "modules/watermark/WatermarkFrame.h"
#include "view/webtools/tests/ToolPageFixture.h"

#include <QUrlQuery>

using namespace browsertest;

namespace {

class WatermarkTest : public tooltest::ToolPageTest
{
protected:
    void SetUp() override
    {
        ToolPageTest::SetUp();
        joinClass("student", "s1");
        // The overlay the student board keeps over its content: a translucent top-level window.
        board = std::make_unique<QWidget>(nullptr, Qt::FramelessWindowHint);
        board->setAttribute(Qt::WA_TranslucentBackground);
        board->resize(1000, 600);
        board->show();
    }
    void TearDown() override
    {
        board.reset();
        ToolPageTest::TearDown();
    }

    WatermarkFrame *newFrame()
    {
        auto *frame = new WatermarkFrame(board.get());
        frame->resize(board->size());
        return frame;
    }

    std::unique_ptr<QWidget> board;
};

TEST_F(WatermarkTest, TheTextStandsFaintOverTheBoardInOneOfItsPlaces)
{
    WatermarkFrame *frame = newFrame();
    const QString text = "A&B#C=D+E <b>x</b> 138";
    frame->setWatermark(text, 0);
    EXPECT_TRUE(frame->isHidden());
    ASSERT_TRUE(qortest::waitUntil([&] { return frame->isVisible(); }));
    EXPECT_EQ(QUrlQuery(QUrl(frame->loadedUrl())).queryItemValue("randomTime"), "0");
    ASSERT_TRUE(qortest::waitUntil([&] {
        return evalValue(frame->webView(), "document.getElementById('watermark') ? 1 : 0").toInt() == 1;
    }, 20000));
    EXPECT_EQ(evalValue(frame->webView(), "document.getElementById('watermark').textContent").toString(), text);
    EXPECT_EQ(evalValue(frame->webView(), "window.watermarkInterval").toInt(), 60);
    EXPECT_EQ(evalValue(frame->webView(), "document.getElementById('logo').children.length").toInt(), 1);

    // Placed 10 to 15 % from the left or the right, its top in one of the three bands.
    const QJsonObject box = pageJson(frame->webView(), R"(JSON.stringify((function () {
        var s = document.getElementById('watermark').style;
        return {left: s.left, right: s.right, top: s.top};
    })()))");
    const QString side = box.value("left").toString().isEmpty() ? "right" : "left";
    EXPECT_TRUE(box.value(side == "left" ? "right" : "left").toString().isEmpty());
    const double nearEdge = box.value(side).toString().chopped(1).toDouble();
    EXPECT_GE(nearEdge, 10);
    EXPECT_LE(nearEdge, 15);
    const double top = box.value("top").toString().chopped(1).toDouble();
    EXPECT_TRUE((top >= 10 && top <= 15) || (top >= 40 && top <= 45) || (top >= 65 && top <= 70)) << top;

    // Pixels: the overlay stays transparent everywhere but where the faint text lies.
    QImage picture;
    int clear = 0, lit = 0, white = 0;
    ASSERT_TRUE(qortest::waitUntil([&] {
        picture = board->grab().toImage().convertToFormat(QImage::Format_ARGB32);
        clear = lit = white = 0;
        for (int y = 0; y < picture.height(); ++y)
            for (int x = 0; x < picture.width(); ++x) {
                const QColor c = picture.pixelColor(x, y);
                if (c.alpha() == 0)
                    ++clear;
                else if (c.alpha() > 40 && c.lightness() > 60)
                    ++lit;
                if (c == QColor(Qt::white))
                    ++white;
            }
        return lit > 50;
    }, 15000));
    qortest::saveArtefact(picture, "watermark");
    EXPECT_GT(clear, picture.width() * picture.height() * 95 / 100);
    EXPECT_EQ(white, 0); // faint: no text pixel is fully white and opaque

    // An empty text hides the frame at once and logs no text.
    qortest::LogCapture log;
    frame->setWatermark(QString(), 30);
    EXPECT_TRUE(frame->isHidden());
    frame->setWatermark("13800001111", 30);
    EXPECT_FALSE(log.contains("13800001111"));
}

TEST_F(WatermarkTest, AHiddenWatermarkStaysHiddenWhenAnEarlierTextWasStillWaitingToLoad)
{
    WatermarkFrame *frame = newFrame();
    frame->setWatermark("s1 Student", 30);
    frame->setWatermark(QString(), 30);
    // Asked later with the same delay: once this one shows, the first frame's delayed load has had its turn.
    WatermarkFrame *later = newFrame();
    later->setWatermark("s1 Student", 30);
    ASSERT_TRUE(qortest::waitUntil([&] { return later->isVisible(); }));
    EXPECT_TRUE(frame->isHidden());
    EXPECT_TRUE(frame->loadedUrl().isEmpty());
}

} // namespace
