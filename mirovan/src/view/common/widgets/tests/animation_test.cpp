/*
 * Checks the animation from its bytes to the screen: PngaFile builds test files in a temporary
 * folder, AnimationButton plays them, and the width of the label's pixmap tells which frame is
 * showing. Further tests compare the shipped animations with what the pnga tool builds from their
 * source pictures, and check the tool's frame order and exit codes. The last ones examine the
 * labels and layout that IconPushButton::setup() creates. The tool tests start a separate program,
 * so it must be present in qortest::binDir() when they run.
 */
#include "view/common/widgets/AnimationButton.h"
#include "view/common/widgets/IconPushButton.h"
#include "view/common/widgets/PngaFile.h"

#include "TestSupport.h"

#include <QBuffer>
#include <QDataStream>
#include <QDir>
#include <QHBoxLayout>
#include <QImage>
#include <QLabel>
#include <QProcess>
#include <QTemporaryDir>
#include <gtest/gtest.h>

namespace {

// A square picture of the side as PNG bytes; the side tells the frames apart on screen.
QByteArray pngOfSide(int side)
{
    QImage image(side, side, QImage::Format_ARGB32);
    image.fill(Qt::red);
    QByteArray bytes;
    QBuffer buffer(&bytes);
    buffer.open(QIODevice::WriteOnly);
    image.save(&buffer, "PNG");
    return bytes;
}

// Uses the same writer as the shipped format. An empty frame list gives just the 12-byte header:
// tag, interval and count, four bytes each, which the damaged-file cases cut at known places.
QByteArray pngaBytes(qint32 tag, qint32 interval, const QList<QByteArray> &frames)
{
    PngaFile file;
    file.formatTag = tag;
    file.intervalMs = interval;
    file.frames = frames;
    return file.toBytes();
}

// Gives each test a fresh button and folder. window must stay declared before button, since the
// button's initializer takes its address; the window then deletes the button as its child.
class AnimationButtonTest : public ::testing::Test
{
protected:
    QTemporaryDir dir;
    QWidget window;
    AnimationButton *button = new AnimationButton(&window);

    QLabel *picture() const { return button->findChild<QLabel *>(); }
    // The width doubles as the frame's number, because the tests make each picture with its own
    // side length. A null pixmap gives 0.
    int shownSide() const
    {
        return picture()->pixmap(Qt::ReturnByValue).width();
    }
    QString writePnga(const QString &name, const QByteArray &bytes)
    {
        const QString path = dir.filePath(name);
        EXPECT_TRUE(qortest::writeFile(path, bytes));
        return path;
    }
};

TEST_F(AnimationButtonTest, ButtonStartsHiddenAndTranslucent)
{
    // Showing a parent also shows its children unless they were hidden explicitly, so this tests
    // the hide() in the button's constructor.
    window.show();
    EXPECT_FALSE(button->isVisible());
    EXPECT_TRUE(button->testAttribute(Qt::WA_TranslucentBackground));
    EXPECT_EQ(button->frameInterval(), 16);
}

TEST_F(AnimationButtonTest, HandsUpAnimationShowsItsSingleFrameAtOnce)
{
    button->playPnga(":/gif/images/handsup_animation.pnga");
    // The window is not shown in this test, so isVisible() would be false in any case; isHidden()
    // looks at the button's own flag.
    EXPECT_FALSE(button->isHidden());
    EXPECT_TRUE(button->isPlaying());
    EXPECT_EQ(button->frameCount(), 1);
    EXPECT_EQ(button->frameInterval(), 1000);
    EXPECT_FALSE(picture()->pixmap(Qt::ReturnByValue).isNull());
}

TEST_F(AnimationButtonTest, FramesLoopUntilStopped)
{
    button->playPnga(writePnga("three.pnga", pngaBytes(34308, 5, {pngOfSide(1), pngOfSide(2), pngOfSide(3)})));
    // The first frame is set inside playPnga(), before the timer starts, so it can be checked
    // without waiting.
    EXPECT_EQ(shownSide(), 1);
    QList<int> seen{1};
    EXPECT_TRUE(qortest::waitUntil([&] {
        // A width is noted only when it differs from the last one, so several looks at the same
        // frame count once.
        if (shownSide() != seen.last())
            seen << shownSide();
        return seen.size() >= 5;
    }));
    // The return from 3 to 1 is the wrap in showNextFrame(): after the third frame the index is 3,
    // equal to the frame count, and goes back to 0.
    EXPECT_EQ(seen.mid(0, 5), QList<int>({1, 2, 3, 1, 2}));

    button->stopPnga();
    EXPECT_FALSE(button->isPlaying());
    EXPECT_EQ(button->frameCount(), 0);
    // stopPnga() hides the label, not the button itself.
    EXPECT_TRUE(picture()->isHidden());
}

TEST_F(AnimationButtonTest, FormatTagIsNotChecked)
{
    // Any tag plays as long as the rest of the layout fits; 7 stands in for a foreign one, and the
    // interval of 40 still comes from the header.
    button->playPnga(writePnga("other.pnga", pngaBytes(7, 40, {pngOfSide(4)})));
    EXPECT_EQ(button->frameCount(), 1);
    EXPECT_EQ(shownSide(), 4);
    EXPECT_EQ(button->frameInterval(), 40);
}

TEST_F(AnimationButtonTest, MissingFileIsLoggedAndLeavesNoFrames)
{
    qortest::LogCapture log;
    button->playPnga(dir.filePath("missing.pnga"));
    EXPECT_TRUE(log.contains("[ERROR]: PNGA file open failed"));
    EXPECT_EQ(button->frameCount(), 0);
    EXPECT_FALSE(button->isPlaying());
    // The path is stored before the file is opened, so it names the last file asked for, even one
    // that failed.
    EXPECT_EQ(button->filePath(), dir.filePath("missing.pnga"));
    // Stopping with no timer and no frames must be harmless.
    button->stopPnga();
    EXPECT_EQ(button->frameCount(), 0);
}

TEST_F(AnimationButtonTest, StopThenPlayShowsOnlyTheNewFrames)
{
    // The interval of 1000 ms keeps ticks from changing the frame before the checks below.
    button->playPnga(writePnga("a.pnga", pngaBytes(34308, 1000, {pngOfSide(1), pngOfSide(2)})));
    button->stopPnga();
    button->playPnga(writePnga("b.pnga", pngaBytes(34308, 1000, {pngOfSide(5)})));
    EXPECT_EQ(button->frameCount(), 1);
    EXPECT_EQ(shownSide(), 5);
    // stopPnga() hid the label, so the second playPnga() has to make it visible again.
    EXPECT_FALSE(picture()->isHidden());
}

TEST_F(AnimationButtonTest, PlayingAgainWithoutStopAppendsAndRestartsAtTheFirstFrame)
{
    button->playPnga(writePnga("a.pnga", pngaBytes(34308, 1000, {pngOfSide(1), pngOfSide(2)})));
    button->playPnga(writePnga("b.pnga", pngaBytes(34308, 1000, {pngOfSide(5)})));
    // playPnga() appends and only stopPnga() clears: 2 frames from a.pnga plus 1 from b.pnga make
    // 3. The index restarts at 0, which is the first frame of a.pnga, hence the width of 1 below.
    EXPECT_EQ(button->frameCount(), 3);
    EXPECT_EQ(shownSide(), 1);
}

// Files that open but do not hold what they promise.
TEST_F(AnimationButtonTest, DamagedFilesPlayWhatTheyHold)
{
    const QByteArray whole = pngaBytes(34308, 1000, {pngOfSide(1), pngOfSide(2)});
    // left(6) keeps the tag and half of the interval. left(8) keeps both whole, and the four ff
    // bytes then read as a count of -1, so the frame loop never runs. Cutting 10 bytes from the
    // whole file damages the second picture but leaves the first complete. The broken picture
    // still counts as a frame, as the button appends a null pixmap for it.
    struct Case
    {
        const char *name;
        QByteArray bytes;
        int frames;
        const char *logged; // the reason in the log, if any
    } cases[] = {
        {"empty", QByteArray(), 0, "incomplete header"},
        {"cut in the header", pngaBytes(34308, 1000, {}).left(6), 0, "incomplete header"},
        {"header only", pngaBytes(34308, 1000, {}), 0, nullptr},
        {"cut in the second frame", whole.left(whole.size() - 10), 1, "truncated after 1 of 2 frames"},
        {"negative count", pngaBytes(34308, 1000, {}).left(8) + QByteArray::fromHex("ffffffff"), 0, nullptr},
        {"zero interval", pngaBytes(34308, 0, {pngOfSide(1)}), 1, nullptr},
        {"broken picture", pngaBytes(34308, 1000, {QByteArray("not a png")}), 1, nullptr},
    };
    for (const Case &c : cases) {
        SCOPED_TRACE(c.name);
        // All cases share one button, and without this the frames of the previous case would stay
        // in the count.
        button->stopPnga();
        qortest::LogCapture log;
        const QString path = writePnga("damaged.pnga", c.bytes);
        button->playPnga(path);
        EXPECT_EQ(button->frameCount(), c.frames);
        EXPECT_EQ(button->isPlaying(), c.frames > 0);
        // The interval survives stopPnga(). The cases with an incomplete header leave the default
        // 16, "header only" sets 1000, and "zero interval" keeps that 1000 because 0 is not taken
        // over.
        EXPECT_GT(button->frameInterval(), 0);
        // The file opened: what went wrong is its content, not the opening.
        EXPECT_FALSE(log.contains("PNGA file open failed"));
        // The truncated file is logged although read() returns true: playPnga() prints the error
        // text whenever there is one, then plays the frames it got. Cases without a text make no
        // claim about the log.
        if (c.logged)
            EXPECT_TRUE(log.contains(path + ":" + c.logged)) << log.text().toStdString();
    }
}

// The shipped animations, and that each is what the tool builds from its frames.
TEST(PngaResources, ShippedAnimationsAreBuiltFromTheirFrames)
{
    struct Case
    {
        const char *name;
        int frames;
        int interval;
    } cases[] = {
        {"handsup_animation", 1, 1000}, {"class_reward", 43, 40},      {"class_reward_2", 43, 40},
        {"class_reward_3", 43, 40},     {"class_reward_add1", 20, 33}, {"class_reward_add2", 20, 33},
        {"class_reward_add3", 20, 33},  {"class_reward_add4", 20, 33}, {"class_reward_add5", 20, 33},
    };
    QTemporaryDir dir;
    for (const Case &c : cases) {
        SCOPED_TRACE(c.name);
        PngaFile shipped;
        // The fatal checks end the whole test, since comparing frames of an unreadable or short
        // animation would say nothing.
        ASSERT_TRUE(shipped.read(QStringLiteral(":/gif/images/%1.pnga").arg(c.name)));
        EXPECT_EQ(shipped.formatTag, 34308);
        EXPECT_EQ(shipped.intervalMs, c.interval);
        ASSERT_EQ(shipped.frames.size(), c.frames);
        for (const QByteArray &frame : qAsConst(shipped.frames))
            EXPECT_FALSE(QImage::fromData(frame, "PNG").isNull());

        const QString built = dir.filePath(QStringLiteral("%1.pnga").arg(c.name));
        const QString frames = QStringLiteral(QOR_SOURCE_DIR "/mirovan/resources/animations/%1").arg(c.name);
        // No --tag is passed, so the match below also requires the tool's default tag to be 34308.
        EXPECT_EQ(QProcess::execute(qortest::binDir() + "/pnga",
                                    {"--interval", QString::number(c.interval), "-o", built, frames}),
                  0);
        // The shipped animation is serialized again for the comparison, so equal bytes mean the
        // same tag, interval, frame count and PNG data.
        EXPECT_EQ(qortest::readFile(built), shipped.toBytes());
    }
}

TEST(PngaTool, BuildsFromFilesInTheGivenOrderAndRefusesBadInput)
{
    QTemporaryDir dir;
    // The names sort opposite to the order in which the files are passed, so the two ways of
    // ordering give different results.
    const QString a = dir.filePath("b_first.png");
    const QString b = dir.filePath("a_second.png");
    ASSERT_TRUE(qortest::writeFile(a, pngOfSide(1)));
    ASSERT_TRUE(qortest::writeFile(b, pngOfSide(2)));
    // Lies in the same folder as the pictures; the folder run below must leave it out, and
    // out.pnga too.
    ASSERT_TRUE(qortest::writeFile(dir.filePath("notes.txt"), "not a frame"));
    const QString tool = qortest::binDir() + "/pnga";
    const QString out = dir.filePath("out.pnga");

    EXPECT_EQ(QProcess::execute(tool, {"--interval", "25", "--tag", "99", "-o", out, a, b}), 0);
    PngaFile file;
    ASSERT_TRUE(file.read(out));
    EXPECT_EQ(file.formatTag, 99);
    EXPECT_EQ(file.intervalMs, 25);
    EXPECT_EQ(file.frames, QList<QByteArray>({pngOfSide(1), pngOfSide(2)}));

    // A folder gives its PNG files in name order.
    EXPECT_EQ(QProcess::execute(tool, {"--interval", "25", "-o", out, dir.path()}), 0);
    // Reusing file is fine, as read() clears the earlier frames before it adds new ones.
    ASSERT_TRUE(file.read(out));
    EXPECT_EQ(file.frames, QList<QByteArray>({pngOfSide(2), pngOfSide(1)}));

    // Exit code 2 stands for a command line that cannot be used: a zero interval, no output or no
    // input. Code 1 in the last two checks stands for input that is not a PNG picture or does not
    // exist.
    EXPECT_EQ(QProcess::execute(tool, {"--interval", "0", "-o", out, a}), 2);
    EXPECT_EQ(QProcess::execute(tool, {"--interval", "25", a}), 2);
    EXPECT_EQ(QProcess::execute(tool, {"--interval", "25", "-o", out}), 2);
    EXPECT_EQ(QProcess::execute(tool, {"--interval", "25", "-o", out, dir.filePath("notes.txt")}), 1);
    EXPECT_EQ(QProcess::execute(tool, {"--interval", "25", "-o", out, dir.filePath("absent.png")}), 1);
}

TEST(IconPushButton, WithoutIconOnlyTheCentredTextIsLaidOut)
{
    IconPushButton button;
    button.setButtonText("Music", 14);
    // Dropped, not remembered: setup() takes its text from setButtonText(), so "Music" is what
    // appears.
    button.setLabelText("before setup"); // no label yet
    button.setup();
    EXPECT_EQ(button.findChild<QLabel *>("iconPushButton"), nullptr);
    auto *text = button.findChild<QLabel *>("labeltext");
    ASSERT_NE(text, nullptr);
    EXPECT_EQ(text->text(), "Music");
    // One item means that the spacer is left out together with the icon.
    EXPECT_EQ(button.layout()->count(), 1);
    EXPECT_EQ(button.layout()->itemAt(0)->alignment(), Qt::AlignHCenter | Qt::AlignVCenter);
    button.setLabelText("<b>Song</b>");
    EXPECT_EQ(text->text(), "<b>Song</b>");
    // text() returns the same string in either format, so this check is the one that shows the
    // tags are not taken as markup.
    EXPECT_EQ(text->textFormat(), Qt::PlainText);
}

TEST(IconPushButton, IconSitsBeforeOrAfterTheText)
{
    for (bool after : {false, true}) {
        SCOPED_TRACE(after ? "after" : "before");
        IconPushButton button;
        button.setIcons(":/icon/a.png", ":/icon/b.png");
        button.setIconSize(30, 20);
        if (after)
            button.setIconAfterText();
        button.setup();
        auto *icon = button.findChild<QLabel *>("iconPushButton");
        auto *text = button.findChild<QLabel *>("labeltext");
        ASSERT_NE(icon, nullptr);
        // setFixedSize() acts at once, so the size can be checked without showing the button.
        EXPECT_EQ(icon->size(), QSize(30, 20));
        EXPECT_EQ(icon->styleSheet(), "#iconPushButton{border-image: url(:/icon/a.png);}#iconPushButton:hover{border-"
                                      "image: url(:/icon/b.png);}");
        // setButtonText() was not called, so the field's default text appears.
        EXPECT_EQ(text->text(), "set text here");
        QLayout *layout = button.layout();
        // Icon, spacer and text; the spacer stays in the middle in both orders, 6 pixels wide at
        // the scale of 1.
        ASSERT_EQ(layout->count(), 3);
        EXPECT_EQ(layout->itemAt(0)->widget(), after ? static_cast<QWidget *>(text) : icon);
        EXPECT_EQ(layout->itemAt(1)->spacerItem()->sizeHint().width(), 6);
        EXPECT_EQ(layout->itemAt(2)->widget(), after ? static_cast<QWidget *>(icon) : text);
    }
}

} // namespace
