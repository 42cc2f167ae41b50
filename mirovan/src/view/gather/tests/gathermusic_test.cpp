// The background music of gather mode: the teacher announces and plays, the students follow,
// a late joiner gets the current song, and a failing song is reopened at most three times.
#include "view/timer/tests/ClassToolFixture.h"

#include "tests/FakeMediaPlayer.h"
#include "view/gather/GatherImSession.h"
#include "view/gather/GatherMusicPlayer.h"

#include <gtest/gtest.h>

using namespace tooltest;
using playertest::FakeMediaPlayer;

namespace {

const QString kSong = "http://media.example/one.mp3";
const QString kOther = "http://media.example/two.mp3";

class GatherMusicTest : public ClassToolFixture
{
protected:
    // The engines are replaced before a test builds a GatherMusicPlayer, so that the player it
    // creates is a fake one. The cast in fake() is unchecked and relies on this.
    playertest::ScopedEngines engines{{"Qt", "VLC", "Zego", "KmOverlay"}};
    GatherImSession gather;

    FakeMediaPlayer *fake(GatherMusicPlayer &music) const { return static_cast<FakeMediaPlayer *>(music.player()); }
    // Each opening of a song records one call containing "add ", so this counts first openings and
    // reopenings alike.
    int opens(GatherMusicPlayer &music) const { return int(fake(music)->calls.filter("add ").size()); }
};

TEST_F(GatherMusicTest, TheTeacherAnnouncesEverySongPlayAndPause)
{
    joinAs("teacher", "t1");
    GatherMusicPlayer music(nullptr, &gather);
    ASSERT_NE(fake(music), nullptr);
    // The pause flag starts at 1, so the first song is loaded but not started and is announced
    // with ispause 1.
    music.play(kSong);
    EXPECT_EQ(fake(music)->state(), QMediaPlayer::StoppedState) << "the first song opens paused";
    EXPECT_EQ(fake(music)->playlist, QStringList({kSong}));
    music.pausePlay(false);
    EXPECT_EQ(fake(music)->state(), QMediaPlayer::PlayingState);
    EXPECT_EQ(music.pauseFlag(), 0);
    // pausePlay(false) has set the flag to 0, and a new song takes over the current flag: it
    // starts at once and is announced with ispause 0.
    music.play(kOther);
    EXPECT_EQ(fake(music)->state(), QMediaPlayer::PlayingState) << "a new song keeps playing";
    music.pausePlay(true);
    EXPECT_EQ(fake(music)->state(), QMediaPlayer::PausedState);

    // Four calls make four commands in the same order: open, play, open, pause.
    const QList<QJsonObject> sentCommands = commands("gatherMode");
    ASSERT_EQ(sentCommands.size(), 4);
    EXPECT_EQ(sentCommands.at(0).value("ispause").toInt(), 1);
    EXPECT_EQ(sentCommands.at(1).value("play").toInt(), 1);
    EXPECT_EQ(sentCommands.at(2).value("url").toString(), kOther);
    EXPECT_EQ(sentCommands.at(2).value("ispause").toInt(), 0);
    EXPECT_EQ(sentCommands.at(3).value("play").toInt(), 0);

    sent.clear();
    // The late joiner gets an ordinary open command for the current song, addressed to that user
    // only. Its ispause is 1 because the music was paused just before.
    music.syncToUser("s2");
    ASSERT_TRUE(qortest::waitUntil([&] { return !commands("gatherMode").isEmpty(); }));
    EXPECT_EQ(targets("gatherMode").first(), "s2");
    EXPECT_EQ(commands("gatherMode").first().value("url").toString(), kOther);
    EXPECT_EQ(commands("gatherMode").first().value("ispause").toInt(), 1);

    music.stop();
    EXPECT_TRUE(music.currentUrl().isEmpty());
    // The flag is back at its starting value, so a song chosen after a stop opens paused like the
    // first one.
    EXPECT_EQ(music.pauseFlag(), 1);
    EXPECT_EQ(fake(music)->state(), QMediaPlayer::StoppedState);
}

TEST_F(GatherMusicTest, StudentsFollowTheTeacherAndCannotDriveTheMusic)
{
    joinAs("student", "s1");
    GatherMusicPlayer music(nullptr, &gather);
    // Neither call may touch the player or send a command, since a student's music is driven only
    // by the received signals below.
    music.play(kSong);
    music.pausePlay(false);
    EXPECT_TRUE(fake(music)->playlist.isEmpty());
    EXPECT_TRUE(sent.isEmpty());

    emit gather.signal_recvOpenMp3(kSong, 0);
    ASSERT_TRUE(qortest::waitUntil([&] { return fake(music)->state() == QMediaPlayer::PlayingState; }));
    EXPECT_EQ(music.currentUrl(), kSong);
    emit gather.signal_recvPauseMp3(true);
    ASSERT_TRUE(qortest::waitUntil([&] { return fake(music)->state() == QMediaPlayer::PausedState; }));
    emit gather.signal_recvOpenMp3(kOther, 1);
    ASSERT_TRUE(qortest::waitUntil([&] { return music.currentUrl() == kOther; }));
    // The state is Stopped and not Paused because the new song was never started.
    EXPECT_EQ(fake(music)->state(), QMediaPlayer::StoppedState) << "loaded paused";
    emit fake(music)->signal_playEnd();
    ASSERT_TRUE(qortest::waitUntil([&] { return fake(music)->state() == QMediaPlayer::PlayingState; }))
        << "the music loops";
}

TEST_F(GatherMusicTest, AskingForTheStateAlreadyReachedKeepsIt)
{
    // A song chosen while paused stays paused for everybody.
    joinAs("teacher", "t1");
    GatherMusicPlayer teacher(nullptr, &gather);
    teacher.play(kSong);
    teacher.pausePlay(false);
    teacher.pausePlay(true);
    // The flag is 1 from the pause before, so the new song is loaded without starting and the
    // students are told the same.
    teacher.play(kOther);
    EXPECT_NE(fake(teacher)->state(), QMediaPlayer::PlayingState);
    EXPECT_EQ(teacher.pauseFlag(), 1);
    ASSERT_FALSE(commands("gatherMode").isEmpty());
    EXPECT_EQ(commands("gatherMode").last().value("url").toString(), kOther);
    EXPECT_EQ(commands("gatherMode").last().value("ispause").toInt(), 1);

    // A student told to play while playing does nothing more.
    joinAs("student", "s1");
    GatherMusicPlayer student(nullptr, &gather);
    // The slots are called directly because the teacher's player is still alive on the same gather
    // session, and a signal from gather could reach both.
    student.slot_recvOpenMp3(kSong, 0);
    ASSERT_EQ(fake(student)->state(), QMediaPlayer::PlayingState);
    // The number of recorded play calls is compared, since the state alone would not reveal a
    // second, needless play.
    const int plays = int(fake(student)->calls.count("play"));
    student.slot_recvPauseMp3(false);
    EXPECT_EQ(int(fake(student)->calls.count("play")), plays);
    EXPECT_EQ(student.pauseFlag(), 0);
}

TEST_F(GatherMusicTest, AFailingSongIsReopenedAtMostThreeTimes)
{
    joinAs("student", "s1");
    GatherMusicPlayer music(nullptr, &gather);
    music.slot_recvOpenMp3(kSong, 0);
    ASSERT_EQ(opens(music), 1);
    qortest::LogCapture log;
    // The first opening counts as 1, so the three rounds reach 2, 3 and 4 openings.
    for (int reopen = 1; reopen <= GatherMusicPlayer::kMaxReopens; ++reopen) {
        emit fake(music)->signal_error(1, "unreachable");
        // If both errors of a burst counted, the second round would already use up the limit of
        // three.
        emit fake(music)->signal_error(1, "unreachable"); // a burst counts once
        ASSERT_TRUE(qortest::waitUntil([&] { return opens(music) == 1 + reopen; })) << reopen;
    }
    // The fourth failure opens nothing more: the count stays at 4 and the log names the song that
    // was given up.
    emit fake(music)->signal_error(1, "unreachable");
    EXPECT_TRUE(log.contains("given up after 3 reopens:" + kSong));
    EXPECT_EQ(opens(music), 4);

    // A new song counts afresh.
    music.slot_recvOpenMp3(kOther, 0);
    emit fake(music)->signal_error(1, "unreachable");
    // Opening the new song is the fifth opening and its reopening the sixth, which could not
    // happen if the old count were kept. The playlist holds the new song once, so a reopening
    // replaces the entry.
    ASSERT_TRUE(qortest::waitUntil([&] { return opens(music) == 6; }));
    EXPECT_EQ(fake(music)->playlist, QStringList({kOther}));
}

} // namespace
