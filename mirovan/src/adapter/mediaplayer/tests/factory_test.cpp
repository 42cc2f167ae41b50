// The engine factory and the remembered choice "coreMediaPlayer".
#include "adapter/mediaplayer/MediaPlayer.h"
#include "tests/ContextFixture.h"
#include "tests/LogCapture.h"

#include <QFile>
#include <QtGlobal>
#include <memory>

using namespace contexttest;

namespace {

// Checks which engine MediaPlayer::createPlayer gives for a kind and which word it leaves in the
// runtime value "coreMediaPlayer". Each test calls start() first, with settings where they matter,
// then creates players through the fixture, which owns them by unique_ptr. The runtime value shows
// what is remembered, and the local data file shows whether anything was saved.
class PlayerFactory : public ContextFixture
{
protected:
    std::unique_ptr<MediaPlayer> create(const QString &kind) { return std::unique_ptr<MediaPlayer>(MediaPlayer::createPlayer(kind)); }
    QString remembered() const { return ClientContext::instance()->getRuntimeValue("coreMediaPlayer"); }
    QString localDat() const { return ClientContext::instance()->getLocalDataPath(); }
};

TEST_F(PlayerFactory, EmptyKindWithNothingStoredGivesQtAndStoresNothing)
{
    start();
    auto player = create("");
    EXPECT_EQ(player->playerType(), "Qt");
    EXPECT_EQ(remembered(), "");
    EXPECT_FALSE(QFile::exists(localDat())) << "empty equals empty: nothing to save";
}

TEST_F(PlayerFactory, EmptyKindFallsBackToTheSetting)
{
    // Nothing is remembered yet, so the setting decides. Unlike the case above, the word taken
    // from it is stored and the file is written.
    start(R"({"appId":"app1","mediaPlayer":"Qt"})");
    auto player = create("");
    EXPECT_EQ(player->playerType(), "Qt");
    EXPECT_EQ(remembered(), "Qt");
    EXPECT_TRUE(QFile::exists(localDat()));
}

// Without a libvlc core (an option it does not know) the Qt engine stands in for VLC.
class NoVlcCore
{
public:
    // The environment belongs to the whole process, so the old value is kept and put back when the
    // object leaves its scope.
    NoVlcCore() : saved_(qgetenv("QOR_VLC_TEST_ARGS")) { qputenv("QOR_VLC_TEST_ARGS", "--no-such-option-here"); }
    ~NoVlcCore() { qputenv("QOR_VLC_TEST_ARGS", saved_); }

private:
    QByteArray saved_;
};

TEST_F(PlayerFactory, VlcIsMadeWhenItsCoreStartsAndRemembered)
{
    start();
    // A different value is set beforehand, so the check below proves that making the engine
    // overwrites the variable.
    qputenv("VLC_ARGS", "--something-else");
    auto player = create("VLC");
    EXPECT_EQ(player->playerType(), "VLC");
    EXPECT_TRUE(player->isValid());
    EXPECT_EQ(qgetenv("VLC_ARGS"), " --packetizer-mpegvideo-sync-iframe --avcodec-hw=any");
    EXPECT_EQ(remembered(), "VLC");
    player.reset();
    // An empty kind takes the remembered one.
    EXPECT_EQ(create("")->playerType(), "VLC");
}

TEST_F(PlayerFactory, TheLastExplicitKindIsRememberedEvenWhenQtStandsIn)
{
    start();
    NoVlcCore noCore;
    struct Case { QString kind; QString remembered; };
    // The kind is matched by case: "vlc" gives Qt without any attempt at VLC, so no failure is
    // logged, yet the word is remembered as given.
    const Case cases[] = {{"VLC", "VLC"}, {"Qt", "Qt"}, {"vlc", "vlc"}, {"anything", "anything"}};
    for (const Case &c : cases) {
        LogCapture log;
        auto player = create(c.kind);
        EXPECT_EQ(player->playerType(), "Qt") << c.kind.toStdString();
        EXPECT_EQ(remembered(), c.remembered);
        EXPECT_EQ(log.contains("error:MediaPlayer::createPlayer:create VLC player failed"), c.kind == "VLC");
        if (c.kind == "VLC") {
            // The failure is told before the failed engine goes, which logs its own teardown.
            const QString text = log.text();
            // indexOf gives -1 for missing text, so a missing teardown line fails here too. That
            // the first text is there was checked just above.
            EXPECT_LT(text.indexOf("create VLC player failed"), text.indexOf("VLCMediaPlayer::destroyTimers()"))
                << text.toStdString();
        }
    }
    // An empty kind now takes the remembered word.
    create("");
    EXPECT_EQ(remembered(), "anything");
}

TEST_F(PlayerFactory, VendorKindsNeverBecomeTheRememberedChoice)
{
    start();
    // An explicit kind comes first, so there is a remembered word that the vendor kinds could
    // wrongly replace.
    create("Qt");
    for (const char *kind : {"Zego", "KmOverlay"}) {
        auto player = create(kind);
        ASSERT_NE(player, nullptr);
        EXPECT_EQ(remembered(), "Qt") << kind;
    }
}

TEST_F(PlayerFactory, DefaultsOfTheInterface)
{
    start();
    auto player = create("Qt");
    EXPECT_TRUE(player->isPlayerType(""));
    EXPECT_TRUE(player->isPlayerType("Qt"));
    EXPECT_FALSE(player->isPlayerType("VLC"));
    player->setVolume(30);
    // The Qt engine still reports 100 after being given 30, so volume() can't be used to read back
    // what was set.
    EXPECT_EQ(player->volume(), 100);
    EXPECT_FALSE(player->needsPreload());
    EXPECT_FALSE(player->isPreloaded());
    EXPECT_TRUE(player->isValid());
}

} // namespace
