// The content masks of the class board, its flips between video and document, and the layout
// policy each class mode gets.
#include "view/tests/MainWindowFixture.h"

#include "adapter/imsession/NotificationCenter.h"
#include "view/classboard/ClassBoardContentLayoutPolicy.h"
#include "ChildTestRun.h"
#include "tests/LogCapture.h"
#include "utils/ProcessFlag.h"
#include "view/classboard/TeacherClassBoard.h"
#include "view/exploreframe/FloatExploreFrame.h"
#include "view/previewcontainer/Actors1vsNPreviewFrame.h"
#include "view/virovovuviews/WhiteBoardPanel.h"

#include <QSignalSpy>
#include <gtest/gtest.h>

#include <memory>

using namespace mainwindowtest;

namespace {

// Runs a teacher's class board without the main window and checks its content masks, its flips
// between document and video, and the room it leaves for a seat strip. The using declarations open
// the ClassBoard methods the tests call directly, so a mask or a flip can be requested without a
// class event. The fixture starts the client, enters a class and only then builds the board, which
// takes its class data from that context. Tests that loop over cases destroy the board, stop the
// client and call fresh() before the next round builds another.
class MaskBoard : public TeacherClassBoard
{
public:
    using TeacherClassBoard::TeacherClassBoard;
    using ClassBoard::createMaskFrame;
    using ClassBoard::flipContentToSlide;
    using ClassBoard::flipContentToVideo;
    using ClassBoard::maskContentFrame;
    using ClassBoard::reAdjustFloatPreviewFrame;
    using ClassBoard::resizeMaskFrame;
    using ClassBoard::setCurrentClass;
};

class MasksTest : public MainWindowFixture
{
protected:
    // The client and the class must be there before the board's setup. The board has no parent
    // widget, so the returned pointer is its owner and must let go of it before the client stops.
    // The size of 1280 by 720 is what the mask geometry checks count on.
    std::unique_ptr<MaskBoard> makeBoard(const QJsonObject &entry)
    {
        startClient(R"({"appId":"app1","streamService":"rtc","startMode":"isolated"})", "teacher");
        enterClass(entry);
        auto board = std::make_unique<MaskBoard>(nullptr);
        board->setup();
        board->resize(1280, 720);
        return board;
    }

    // A missing label gives a text of its own, so it can't be mistaken for a label that is there
    // but empty.
    static QString labelText(QWidget *mask, const char *name)
    {
        const QLabel *label = mask->findChild<QLabel *>(QLatin1String(name));
        return label ? label->text() : QStringLiteral("<none>");
    }
};

} // namespace

TEST_F(MasksTest, TheWelcomeMaskShowsTheClassTitleCutAtFiftyCharacters)
{
    // Fifty characters still fit. With 51, the label holds the first 50 and three dots, 53
    // characters in all.
    struct Case {
        int length;
        int shown;
        bool dots;
    } cases[] = {{50, 50, false}, {51, 50, true}};
    for (const Case &c : cases) {
        SCOPED_TRACE(c.length);
        QJsonObject entry = classJson();
        // The title has to be in the entry before makeBoard enters the class, because the mask
        // reads it from the current class.
        entry.insert("title", QString(c.length, QLatin1Char('x')));
        auto board = makeBoard(entry);
        board->setCurrentClass(context()->getCurrentClass());
        board->maskContentFrame("welcomeToClassRoom", true);
        const QString title = labelText(board->contentMask(), "classRoomMaskClassTitleLabel");
        EXPECT_EQ(title, QString(c.shown, QLatin1Char('x')) + (c.dots ? "..." : ""));
        EXPECT_EQ(board->maskTitle(), UISettings::instance()->getString("welcomeToClassRoom"));
        // isHidden asks for the frame's own state, so the check does not depend on whether the
        // board itself is on screen.
        EXPECT_FALSE(board->contentMask()->findChild<QWidget *>("classRoomMaskClassInfoFrame")->isHidden());
        // The second argument decides whether the class info is shown: the same mask now hides the
        // frame it showed a moment ago.
        board->maskContentFrame("classOver", false);
        EXPECT_TRUE(board->contentMask()->findChild<QWidget *>("classRoomMaskClassInfoFrame")->isHidden());
        // The order matters: the board goes while its client still runs, then fresh() readies the
        // fixture for the next startClient.
        board.reset();
        stopClient();
        fresh();
    }
}

TEST_F(MasksTest, TheLargeClassMaskIsBuiltOnceAndKeepsItsKindAfterward)
{
    auto board = makeBoard(classJson());
    QSignalSpy built(NotificationCenter::instance(), &NotificationCenter::signal_largeClassMask);
    // The asked key is replaced here: the signal and the title both carry waitingForLargeClass
    // instead of welcomeToClassRoom.
    board->createMaskFrame("welcomeToClassRoom", false);
    ASSERT_EQ(built.count(), 1);
    EXPECT_EQ(built[0][0].toString(), "waitingForLargeClass");
    EXPECT_EQ(board->maskTitle(), UISettings::instance()->getString("waitingForLargeClass"));
    // The pointer is kept to tell a reused mask from a rebuilt one; the whiteboardMaskFrame child
    // marks the large-class kind.
    QWidget *mask = board->contentMask();
    ASSERT_NE(mask->findChild<QFrame *>("whiteboardMaskFrame"), nullptr);
    board->createMaskFrame("classOver", false);
    EXPECT_EQ(built.count(), 1);
    EXPECT_EQ(board->contentMask(), mask);
    // A common mask request only retitles the large-class mask.
    board->maskContentFrame("classexpirehint", false);
    EXPECT_EQ(board->contentMask(), mask);
    EXPECT_NE(mask->findChild<QFrame *>("whiteboardMaskFrame"), nullptr);
    EXPECT_EQ(board->maskTitle(), UISettings::instance()->getString("classexpirehint"));
}

// Each flip logs where the document and the core video frames lie, but only with verbose logging.
TEST_F(MasksTest, TheFlipsLogTheFramesScreenPlacesOnlyWithVerboseLogging)
{
    auto board = makeBoard(classJson());
    // The flag outlives this test, so its value is put back at the end. The loop uses EXPECT and
    // not ASSERT, which would return before that.
    const bool wasVerbose = isVerboseLogEnabled();
    for (const bool verbose : {true, false}) {
        SCOPED_TRACE(verbose);
        isVerboseLogEnabled = verbose;
        // A new capture for each round keeps the lines of the verbose round out of the quiet one.
        LogCapture log;
        board->flipContentToSlide();
        board->flipContentToVideo();
        for (const char *topic : {"flipContentToSlide", "flipContentToVideo"}) {
            for (const char *frame : {"sliderFrame", "coreVideoFrame"}) {
                const QString line = QStringLiteral("resize-hint:%1:%2 global:").arg(QLatin1String(topic), QLatin1String(frame));
                EXPECT_EQ(log.contains(line), verbose) << line.toStdString();
            }
        }
    }
    isVerboseLogEnabled = wasVerbose;
}

// A repeated flip does not lay the content out again; the document's flip still turns the
// whiteboard on each time, the video's turns it off only once.
TEST_F(MasksTest, ARepeatedFlipLaysOutOnce)
{
    // The statuses are what the whiteboard panel signals over two equal flips: on twice for the
    // document, off once for the video.
    struct Case {
        bool toSlide;
        QList<bool> statuses;
    } cases[] = {{true, {true, true}}, {false, {false}}};
    for (const Case &c : cases) {
        SCOPED_TRACE(c.toSlide);
        auto board = makeBoard(classJson());
        auto *panel = qobject_cast<WhiteBoardPanel *>(board->getWhiteBoardPanel());
        ASSERT_NE(panel, nullptr);
        // The document goes up first so that the first flip to video is a real change. This
        // happens before the spy and the log capture start, so it isn't counted.
        if (!c.toSlide)
            board->flipContentToSlide();
        QSignalSpy statuses(panel, &WhiteBoardPanel::onVirovovuStatusChanged);
        LogCapture log;
        for (int i = 0; i < 2; ++i)
            c.toSlide ? board->flipContentToSlide() : board->flipContentToVideo();
        EXPECT_EQ(board->contentMode(), c.toSlide ? 2 : 1);
        QList<bool> seen;
        for (const QList<QVariant> &args : qAsConst(statuses))
            seen << args.at(0).toBool();
        EXPECT_EQ(seen, c.statuses);
        // Two flips and one layout line: the second flip found the mode already set.
        EXPECT_EQ(log.messagesWith(QStringLiteral("resize-hint:ClassBoard::ajustClassBoradContentSizeAndPos()")).size(), 1);
        board.reset();
        stopClient();
        fresh();
    }
}

// The welcome icon of the common mask follows the profile: left out for a background-only look,
// with the profile's picture when one is named, else without a picture of its own.
namespace {

// The name becomes the end of the test's name, and styleSheet is compared only where an icon is
// expected.
struct IconProfile {
    const char *name;
    const char *profile;
    bool icon;
    const char *styleSheet;
};

// MasksTest is already a fixture, so the parameter comes in through WithParamInterface, which adds
// GetParam without a second test base.
class MaskIconProfileTest : public MasksTest, public ::testing::WithParamInterface<IconProfile>
{
};

} // namespace

TEST_P(MaskIconProfileTest, TheWelcomeIconFollowsTheProfile)
{
    // The profile is read once per process: each case writes its own in a child process.
    if (!qortest::runningAsTestChild()) {
        // The parent process stops after this; the checks below run in the child, which enters
        // this same test again.
        qortest::runCurrentTestInChild();
        return;
    }
    // The file must be written before makeBoard starts the client, since a later change would not
    // be read.
    writeAppFile(QStringLiteral("profile.ini"), GetParam().profile);
    auto board = makeBoard(classJson());
    board->maskContentFrame("welcomeToClassRoom", true);
    const QLabel *icon = board->contentMask()->findChild<QLabel *>("classRoomMaskIconLabel");
    ASSERT_EQ(icon != nullptr, GetParam().icon);
    if (icon) {
        // The size is the same with and without a picture.
        EXPECT_EQ(icon->size(), QSize(331, 276));
        // The profile's images/w.png turns into the resource path :/images/w.png, while a profile
        // that names no picture leaves the style sheet empty.
        EXPECT_EQ(icon->styleSheet(), QLatin1String(GetParam().styleSheet));
    }
}

// BackgroundOnly names a picture as well, which shows that onlybackground wins over welcomeIcon.
INSTANTIATE_TEST_SUITE_P(
    Profiles, MaskIconProfileTest,
    ::testing::Values(IconProfile{"BackgroundOnly", R"({"global": {"ui": {"onlybackground": "true", "welcomeIcon": "w.png"}}})",
                                  false, ""},
                      IconProfile{"NamedPicture", R"({"global": {"ui": {"welcomeIcon": "images/w.png"}}})", true,
                                  "image: url(':/images/w.png')"},
                      IconProfile{"NoPicture", R"({"global": {"ui": {"onlybackground": "false"}}})", true, ""}),
    [](const ::testing::TestParamInfo<IconProfile> &info) { return std::string(info.param.name); });

TEST_F(MasksTest, EachClassModeGetsItsLayoutPolicy)
{
    struct Case {
        const char *category;
        const char *policy;
    } cases[] = {{"1vs1", "FixedApsect4x3ClassBoardContentLayoutPolicy"},
                 {"largeClass", "FixedApsect4x3ClassBoardContentLayoutPolicy"},
                 {"1vsN", "FixedApsectSmallGroupClassBoardContentLayoutPolicy"},
                 {"smallClass", "FixedApsectSmallGroupClassBoardContentLayoutPolicy"},
                 {"QMT", "FitAspectClassBoardContentLayoutPolicy"}};
    for (const Case &c : cases) {
        SCOPED_TRACE(c.category);
        QJsonObject entry = classJson();
        // The category must be set before the board is built. The policy is then recognised by its
        // meta-object's class name, so renaming a policy class means changing this table too.
        entry.insert("category", c.category);
        auto board = makeBoard(entry);
        ASSERT_NE(board->contentLayoutPolicy(), nullptr);
        EXPECT_STREQ(board->contentLayoutPolicy()->metaObject()->className(), c.policy);
        board.reset();
        stopClient();
        fresh();
    }
}

// The mask and the floating tool bar's top room make way for a seat strip above the content; a
// strip without height leaves the mask at the top, and no strip leaves the bar no room.
TEST_F(MasksTest, TheMaskAndTheFloatingBarMakeWayOnlyForASeatStripAboveTheContent)
{
    // A strip of 80 puts the mask at 80 + 10 = 90 and gives the bar 80 + 56 = 136. At height 0 the
    // mask's gap of 10 goes away but the bar's 56 stays. Without a strip the height of 80 counts
    // for nothing.
    struct Case {
        const char *name;
        bool strip;
        int seatHeight;
        int maskTop;
        int barRoom;
    } cases[] = {{"no strip", false, 80, 0, 0}, {"a strip without height", true, 0, 0, 56},
                 {"a strip of seats", true, 80, 90, 136}};
    for (const Case &c : cases) {
        SCOPED_TRACE(c.name);
        auto board = makeBoard(classJson());
        // The seats and the bar are children of the board, so board.reset() deletes them too.
        auto *seats = new Actors1vsNPreviewFrame(board.get());
        seats->setFixedHeight(c.seatHeight);
        board->setActorsPreviewFrame(seats, c.strip);
        auto *bar = new FloatExploreFrame(board.get());
        bar->setup();
        board->attacheExploreFrame(nullptr, bar);
        board->setCurrentClass(context()->getCurrentClass());
        board->maskContentFrame("welcomeToClassRoom", true);
        board->resizeMaskFrame();
        board->reAdjustFloatPreviewFrame();
        ASSERT_NE(board->contentMask(), nullptr);
        // The mask loses at the bottom nothing it gives up at the top: with its top at 90 it is
        // 630 high and still ends at 720.
        EXPECT_EQ(board->contentMask()->geometry(), QRect(0, c.maskTop, 1280, 720 - c.maskTop));
        ASSERT_NE(bar->topSpacer(), nullptr);
        EXPECT_EQ(bar->topSpacer()->height(), c.barRoom);
        board.reset();
        stopClient();
        fresh();
    }
}
