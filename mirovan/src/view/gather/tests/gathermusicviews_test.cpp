// The gather music control: its sizes follow the scale set before setupUI, the list opens and
// closes, choosing a song plays it once, and the round button toggles play and pause.
#include "view/timer/tests/ClassToolFixture.h"

#include "mirovan/ReportBeacons.h"
#include "modules/common-ui/CircleWidget.h"
#include "tests/FakeMediaPlayer.h"
#include "view/gather/GatherImSession.h"
#include "view/gather/GatherMusicPlayView.h"
#include "view/gather/GatherMusicPlayer.h"
#include "view/gather/GatherSeatView.h"
#include "view/gather/MusicPlayButtonView.h"
#include "view/gather/SongLineView.h"

#include <QLabel>
#include <QPushButton>
#include <QSignalSpy>
#include <QTest>
#include <QUrl>
#include <gtest/gtest.h>

using namespace tooltest;

namespace {

QVector<GatherMusicItem> threeSongs()
{
    // The index equals the position in the list. The third song has no name on purpose, to show
    // the placeholder text.
    return {{0, "One", "http://m.example/1.mp3"}, {1, "Two", "http://m.example/2.mp3"}, {2, "", "http://m.example/3.mp3"}};
}

class GatherMusicViewsTest : public ClassToolFixture
{
protected:
    playertest::ScopedEngines engines{{"Qt", "VLC", "Zego", "KmOverlay"}};
    GatherImSession gather;
};

TEST_F(GatherMusicViewsTest, TheListOpensAndClosesAtItsHeights)
{
    joinAs("teacher", "t1");
    GatherMusicPlayView view;
    // Without a player the list still works; only the commands to the students are absent.
    view.setSongs(threeSongs(), nullptr);
    view.setupUI();
    EXPECT_EQ(view.size(), QSize(203, 50));
    // Three lines of 32, 25 and 14 more make 135.
    EXPECT_EQ(view.dropFrameHeight(), 3 * 32 + 25 + 14);
    auto *songButton = view.findChild<QPushButton *>("mTopPlaySongBtn");
    ASSERT_NE(songButton, nullptr);
    songButton->click();
    // The open height is 48 plus the 135 of the list, so 183; closing returns to 50.
    EXPECT_EQ(view.height(), 48 + 135);
    songButton->click();
    EXPECT_EQ(view.height(), 50);
    ASSERT_EQ(view.songLines().size(), 3);
    EXPECT_EQ(view.songLines().at(2)->findChild<QPushButton *>("pSongName")->text(), "no song set");
}

TEST_F(GatherMusicViewsTest, SizesFollowTheScaleSetBeforeSetup)
{
    joinAs("teacher", "t1");
    GatherMusicPlayView view;
    view.setScale(1.5f);
    view.setSongs(threeSongs(), nullptr);
    view.setupUI();
    // At scale 1 the size is 201 + 2 by 48 + 2. Only the inner part is scaled: 201 * 1.5 = 301.5
    // is cut to 301, 48 becomes 72, and the 2 stays as it is.
    EXPECT_EQ(view.size(), QSize(301 + 2, 72 + 2));
    // Each measure is scaled and cut by itself: 32 gives 48, 25 gives 37 and 7 gives 10, so the
    // sum is 201. Scaling the total of 135 would give 202 instead.
    EXPECT_EQ(view.dropFrameHeight(), 3 * 48 + 37 + 2 * 10);
}

TEST_F(GatherMusicViewsTest, ChoosingASongPlaysItOnceAndTheButtonTogglesPlayAndPause)
{
    joinAs("teacher", "t1");
    GatherMusicPlayer music(nullptr, &gather);
    GatherMusicPlayView view;
    view.setSongs(threeSongs(), &music);
    view.setupUI();
    // Index 0 is current from the start, so clicking it counts as no change and sends nothing.
    view.songLines().at(0)->findChild<QPushButton *>("pSongName")->click();
    EXPECT_TRUE(commands("gatherMode").isEmpty()) << "the current song plays nothing";
    view.songLines().at(1)->findChild<QPushButton *>("pSongName")->click();
    ASSERT_EQ(commands("gatherMode").size(), 1);
    EXPECT_EQ(commands("gatherMode").first().value("url").toString(), "http://m.example/2.mp3");
    EXPECT_EQ(view.currentIndex(), 1);
    // The song was announced, but choosing one is not a press of the round button, so the button
    // still shows the paused state.
    EXPECT_FALSE(view.playButton()->isPlaying()) << "the button keeps its state";

    qortest::LogCapture log;
    QSignalSpy toggled(view.playButton(), &MusicPlayButtonView::signal_gather_playStateChanged);
    // A press without a release is enough, so the button acts on the press and not on a full
    // click.
    QTest::mousePress(view.playButton(), Qt::LeftButton);
    EXPECT_TRUE(view.playButton()->ring()->isRotating());
    QTest::mousePress(view.playButton(), Qt::LeftButton);
    ASSERT_EQ(toggled.count(), 2);
    EXPECT_TRUE(toggled.at(0).first().toBool());
    EXPECT_FALSE(toggled.at(1).first().toBool());
    EXPECT_FALSE(view.playButton()->ring()->isRotating());
    // One command for the chosen song and one for each of the two presses.
    ASSERT_EQ(commands("gatherMode").size(), 3);
    EXPECT_EQ(commands("gatherMode").at(1).value("play").toInt(), 1);
    EXPECT_EQ(commands("gatherMode").at(2).value("play").toInt(), 0);

    view.clearPlayer();
    // The button still toggles itself, but there is no player left to send a command.
    QTest::mousePress(view.playButton(), Qt::LeftButton);
    EXPECT_EQ(commands("gatherMode").size(), 3) << "without the player only the views change";
}

TEST_F(GatherMusicViewsTest, PlayAndPauseClicksAreReportedAsUserOperationsOfTheClassroom)
{
    ReportBeacons beacons;
    joinAs("teacher", "t1");
    GatherMusicPlayView view;
    // The player is null, so the reports come from the views and do not depend on music being
    // played.
    view.setSongs(threeSongs(), nullptr);
    view.setupUI();
    QTest::mousePress(view.playButton(), Qt::LeftButton);
    QTest::mousePress(view.playButton(), Qt::LeftButton);
    // Beacons arrive later than the presses, and the wait for both keeps at(i) below within range.
    ASSERT_TRUE(qortest::waitUntil([&] { return beacons.with("code", "67").size() == 2; }));
    const QStringList actions{"play", "pause"};
    for (int i = 0; i < 2; ++i) {
        const qortest::Beacon beacon = beacons.with("code", "67").at(i);
        EXPECT_EQ(beacon.value("opt"), "useropt");
        EXPECT_EQ(beacon.value("module"), "common");
        EXPECT_EQ(beacon.value("subopt"), "AggregationMode_Click_PlayMusic");
        EXPECT_EQ(beacon.value("action"), actions.at(i));
        // Nothing was chosen, so the name is that of the first song, which is current by default.
        EXPECT_EQ(beacon.value("name"), "One");
        // extra is sent percent-encoded and has to be decoded before comparing; the first one
        // reads "play_One".
        EXPECT_EQ(QUrl::fromPercentEncoding(beacon.value("extra").toUtf8()), actions.at(i) + "_One");
    }
}

TEST_F(GatherMusicViewsTest, ASeatShowsItsNameElidedAtTheBottomLeft)
{
    joinAs("teacher", "t1");
    GatherSeatView seat;
    seat.setupUi(160, 90, 40);
    EXPECT_EQ(seat.size(), QSize(160, 90));
    EXPECT_TRUE(seat.nameLabel()->isHidden());
    // The label sits at y = 90 - 30 - 4 = 56, which leaves a margin of 4 at the left and at the
    // bottom.
    EXPECT_EQ(seat.nameLabel()->pos(), QPoint(4, 90 - 30 - 4));
    seat.setName("Maximiliana Bartholomew-Fitzgeraldine Longname");
    EXPECT_FALSE(seat.nameLabel()->isHidden());
    // The name is too long for a seat 160 wide, so the shown text ends in the ellipsis character.
    EXPECT_TRUE(seat.nameLabel()->text().endsWith(QChar(0x2026))) << seat.nameLabel()->text().toStdString();
    // An empty name both clears the text and hides the label, so no empty label stays on the seat.
    seat.setName(QString());
    EXPECT_TRUE(seat.nameLabel()->isHidden());
    EXPECT_TRUE(seat.nameLabel()->text().isEmpty());
}

} // namespace
