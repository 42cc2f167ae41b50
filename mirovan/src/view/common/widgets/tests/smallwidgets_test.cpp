#include "view/common/widgets/DoubleClickableFrame.h"
#include "view/common/widgets/GifLabel.h"
#include "view/common/widgets/LoopMovie.h"
#include "view/common/widgets/NoFocusFrameDelegate.h"

#include "TestSupport.h"

#include <QBuffer>
#include <QListWidget>
#include <QPainter>
#include <QSignalSpy>
#include <QTemporaryDir>
#include <QTest>
#include <gtest/gtest.h>

namespace {

// A 2 x 2 GIF with one frame per colour index, 10 ms each, and no loop extension: it plays once.
QByteArray playOnceGif(int frames)
{
    QByteArray gif("GIF89a");
    auto le16 = [&gif](int v) { gif.append(char(v & 0xff)).append(char((v >> 8) & 0xff)); };
    le16(2);
    le16(2);
    gif.append(char(0xF1)).append('\0').append('\0'); // 4-colour global table
    gif.append(QByteArray::fromHex("ff0000" "00ff00" "0000ff" "ffffff"));
    for (int f = 0; f < frames; ++f) {
        gif.append(QByteArray::fromHex("21f904"));
        gif.append(char(0x04)); // dispose: keep nothing of the previous frame
        le16(1);
        gif.append('\0').append('\0');
        gif.append(char(0x2C));
        le16(0);
        le16(0);
        le16(2);
        le16(2);
        gif.append('\0');
        // LZW with a clear code before every pixel keeps every code 3 bits wide.
        gif.append(char(2));
        QList<int> codes;
        for (int p = 0; p < 4; ++p)
            codes << 4 << (f % 4);
        codes << 5;
        QByteArray data;
        int bits = 0, count = 0;
        for (int code : codes) {
            bits |= code << count;
            count += 3;
            while (count >= 8) {
                data.append(char(bits & 0xff));
                bits >>= 8;
                count -= 8;
            }
        }
        if (count > 0)
            data.append(char(bits & 0xff));
        gif.append(char(data.size())).append(data).append('\0');
    }
    gif.append(char(0x3B));
    return gif;
}

class GifFixture : public ::testing::Test
{
protected:
    QTemporaryDir dir;
    QString gifPath;

    void SetUp() override
    {
        gifPath = dir.filePath("once.gif");
        ASSERT_TRUE(qortest::writeFile(gifPath, playOnceGif(3)));
    }
};

TEST_F(GifFixture, LoopMovieStartsAgainAfterItsLastFrame)
{
    LoopMovie movie;
    movie.setFileName(gifPath);
    ASSERT_TRUE(movie.isValid());
    EXPECT_EQ(movie.loopCount(), 0); // the file itself plays once
    QList<int> frames;
    QObject::connect(&movie, &QMovie::frameChanged, [&frames](int frame) { frames << frame; });
    movie.start();
    EXPECT_TRUE(qortest::waitUntil([&] { return frames.count(0) >= 3; }));
    EXPECT_EQ(movie.state(), QMovie::Running);
    EXPECT_EQ(frames.mid(0, 4), QList<int>({0, 1, 2, 0}));
}

TEST_F(GifFixture, GifLabelCreatesItsMovieOnFirstUseAtTheLabelsSize)
{
    GifLabel label;
    label.resize(40, 30);
    label.setPlaying(true); // no path yet
    EXPECT_EQ(label.loopMovie(), nullptr);

    label.setGifPath(gifPath);
    label.setPlaying(false);
    ASSERT_NE(label.loopMovie(), nullptr);
    EXPECT_EQ(label.loopMovie()->state(), QMovie::NotRunning);
    EXPECT_EQ(label.movie(), label.loopMovie());
    EXPECT_EQ(label.loopMovie()->parent(), &label);

    label.resize(80, 60);
    label.setGifPath(dir.filePath("other.gif"));
    label.setPlaying(true);
    EXPECT_EQ(label.loopMovie()->state(), QMovie::Running);
    EXPECT_EQ(label.loopMovie()->scaledSize(), QSize(40, 30));
    EXPECT_EQ(label.loopMovie()->fileName(), gifPath);
}

TEST(DoubleClickableFrame, OnlyLeftDoubleClicksAreReported)
{
    DoubleClickableFrame frame;
    frame.resize(100, 40);
    QSignalSpy spy(&frame, &DoubleClickableFrame::signal_doubleClicked);
    QTest::mouseDClick(&frame, Qt::RightButton, Qt::NoModifier, QPoint(10, 10));
    EXPECT_EQ(spy.count(), 0);
    QTest::mouseDClick(&frame, Qt::LeftButton, Qt::NoModifier, QPoint(10, 10));
    EXPECT_EQ(spy.count(), 1);
}

// Sees the option the delegate hands to the styled painting.
class WatchingDelegate : public NoFocusFrameDelegate
{
public:
    mutable QStyle::State state;
    mutable int pixelSize = 0;

protected:
    void initStyleOption(QStyleOptionViewItem *option, const QModelIndex &index) const override
    {
        state = option->state;
        pixelSize = option->font.pixelSize();
        NoFocusFrameDelegate::initStyleOption(option, index);
    }
};

TEST(NoFocusFrameDelegate, PaintsWithoutFocusInATwelvePixelFont)
{
    QListWidget list;
    list.addItem("entry");
    WatchingDelegate delegate;
    QStyleOptionViewItem option;
    option.state = QStyle::State_HasFocus | QStyle::State_Selected | QStyle::State_Enabled;
    option.rect = QRect(0, 0, 100, 20);
    option.font.setPointSize(30);
    QImage image(100, 20, QImage::Format_ARGB32);
    QPainter painter(&image);
    delegate.paint(&painter, option, list.model()->index(0, 0));
    EXPECT_FALSE(delegate.state.testFlag(QStyle::State_HasFocus));
    EXPECT_TRUE(delegate.state.testFlag(QStyle::State_Selected));
    EXPECT_EQ(delegate.pixelSize, 12);
}

} // namespace
