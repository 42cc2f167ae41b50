// The reward animations, the reward-all pop view and the count badge over a main window.
#include "view/previewframe/tests/SeatFixture.h"

#include "adapter/imsession/NotificationCenter.h"
#include "view/classreward/ClassRewardPlayer.h"
#include "view/classreward/ClassRewardPlayers.h"
#include "view/classreward/ClassRewardStatusView.h"
#include "view/classreward/PreviewRewardPlayer.h"
#include "view/classreward/RewardPopViewRight.h"
#include "view/common/widgets/PngaFile.h"

#include <QBuffer>
#include <QPointer>
#include <QSignalSpy>
#include <QTest>
#include <gtest/gtest.h>

namespace {

// Returns an encoded PNG file image, not raw pixels, because the players decode each frame with
// the "PNG" format.
QByteArray pngBytes(const QColor &colour, int size)
{
    QImage image(size, size, QImage::Format_ARGB32);
    image.fill(colour);
    QByteArray bytes;
    QBuffer buffer(&bytes);
    buffer.open(QIODevice::WriteOnly);
    image.save(&buffer, "PNG");
    return bytes;
}

class RewardViewsTest : public seattest::SeatFixture
{
protected:
    // A short animation, so that queued rewards play out quickly.
    QString shortAnimation(int frames = 3)
    {
        PngaFile pnga;
        // Three frames take three ticks and a fourth ends the animation, so one full-screen reward
        // lasts about 40 ms.
        pnga.intervalMs = 10;
        for (int i = 0; i < frames; ++i)
            pnga.frames << pngBytes(QColor(255, 0, 0), 40);
        const QString path = temp->filePath("short.pnga");
        EXPECT_TRUE(pnga.write(path));
        return path;
    }
};

// Counts the paint events of the object it is installed on; returning false lets them go on to
// that object, so it still draws.
class PaintCounter : public QObject
{
public:
    int paints = 0;
    bool eventFilter(QObject *, QEvent *event) override
    {
        if (event->type() == QEvent::Paint)
            ++paints;
        return false;
    }
};

TEST_F(RewardViewsTest, TheBuiltInAnimationsAreRead)
{
    enterAs("teacher");
    ClassRewardPlayer big(":/gif/images/class_reward.pnga", mainWindow.get());
    EXPECT_EQ(big.frameCount(), 43);
    // 43 frames at 40 ms make the big animation last about 1.7 seconds, which is why the queue
    // tests use a short one.
    EXPECT_EQ(big.frameInterval(), 40);
    PreviewRewardPlayer seat(nullptr);
    for (int count = 1; count <= 5; ++count)
        EXPECT_TRUE(seat.loadFile(QStringLiteral(":/gif/images/class_reward_add%1.pnga").arg(count)));
    // The same label loaded five files in turn; 20 is the length of the last one alone, since each
    // load replaces the frames.
    EXPECT_EQ(seat.frameCount(), 20);

    qortest::LogCapture log;
    // The constructor survives an unreadable file and leaves the player with no frames.
    ClassRewardPlayer missing(temp->filePath("none.pnga"), mainWindow.get());
    EXPECT_EQ(missing.frameCount(), 0);
    EXPECT_TRUE(log.contains("[ERROR]: PNGA file open failed"));
}

TEST_F(RewardViewsTest, RewardsArrivingDuringAnAnimationPlayInOrderAfterIt)
{
    enterAs("teacher");
    ClassRewardPlayer player(shortAnimation(), mainWindow.get());
    std::unique_ptr<MainWindowPreviewFrame> seat(seattest::makeSeat());
    QStringList asked;
    // Replaces the lookup through the current board and records the order in which users are asked
    // for.
    player.setSeatLocator([&](const QString &userId) -> PreviewFrame * {
        asked << userId;
        return userId == "nobody" ? nullptr : seat.get();
    });
    player.setPlayEnabled(true);
    player.playReward({"a1", "a2"}, 1, true);
    EXPECT_TRUE(player.isAnimating());
    player.playReward({"b1"}, 2, true);
    player.playReward({"nobody", "c1"}, 6, false);
    // The reward being animated stays queued until its last frame has been shown, so it counts
    // along with the two waiting ones.
    EXPECT_EQ(player.queuedCount(), 3);
    EXPECT_TRUE(asked.isEmpty()) << "the seat animations wait for the big one";
    ASSERT_TRUE(qortest::waitUntil([&] { return player.queuedCount() == 0 && !player.isAnimating(); }));
    // The end of the first animation takes a1 and a2 and starts the second; the end of that takes
    // b1. The third reward is not full screen, so playNext handles it in the same pass, and a user
    // without a seat does not stop the next one.
    EXPECT_EQ(asked, QStringList({"a1", "a2", "b1", "nobody", "c1"}));
    EXPECT_TRUE(player.isHidden());
}

TEST_F(RewardViewsTest, ADisabledPlayerDropsWhatItIsGiven)
{
    enterAs("teacher");
    ClassRewardPlayer player(shortAnimation(), mainWindow.get());
    int asked = 0;
    player.setSeatLocator([&](const QString &) -> PreviewFrame * {
        ++asked;
        return nullptr;
    });
    qortest::LogCapture log;
    // A new player is disabled until told otherwise. The seat-only reward is dropped by playNext,
    // the full-screen one by startAnimation, so both ways of refusing are covered.
    player.playReward({"s1"}, 1, false);
    player.playReward({"s1"}, 1, true);
    EXPECT_EQ(player.queuedCount(), 0);
    EXPECT_FALSE(player.isAnimating());
    EXPECT_EQ(asked, 0);

    player.setPlayEnabled(true);
    player.playReward({"s1"}, 1, true);
    player.playReward({"s2"}, 1, true);
    // Disabling in the middle of an animation empties the queue, stops the timer and hides the
    // window before the call returns.
    player.setPlayEnabled(false);
    EXPECT_EQ(player.queuedCount(), 0);
    EXPECT_FALSE(player.isAnimating());
    EXPECT_TRUE(player.isHidden());
}

TEST_F(RewardViewsTest, TheSeatAnimationPlaysCentredOnceAndGoes)
{
    enterAs("teacher");
    QWidget overlay;
    overlay.resize(300, 200);
    overlay.show();
    // The player deletes itself when done, so only a QPointer can tell that it has gone.
    QPointer<PreviewRewardPlayer> player = new PreviewRewardPlayer(&overlay);
    QSignalSpy finished(player.data(), &PreviewRewardPlayer::signal_finished);
    player->play(2);
    // The first picture appears with the first timer tick, and the centred geometry is set on that
    // same tick, so both are checked only after the wait.
    ASSERT_TRUE(qortest::waitUntil([&] { return player && player->pixmap() && !player->pixmap()->isNull(); }));
    const QSize frame = player->pixmap()->size();
    EXPECT_EQ(player->geometry(), QRect(QPoint((300 - frame.width()) / 2, (200 - frame.height()) / 2), frame));
    ASSERT_TRUE(qortest::waitUntil([&] { return player.isNull(); }));
    EXPECT_EQ(finished.count(), 1);

    QPointer<PreviewRewardPlayer> six = new PreviewRewardPlayer(&overlay);
    six->play(6);
    // deleteLater merely posts an event; sending the deferred deletions here destroys the player
    // without waiting for an event loop.
    QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
    EXPECT_TRUE(six.isNull()) << "a count without a file shows nothing";
}

TEST_F(RewardViewsTest, ThePopViewLaysOutFiveCountButtonsAndClosesAfterAClick)
{
    enterAs("teacher");
    RewardPopViewRight view(mainWindow.get());
    view.initUI();
    EXPECT_EQ(view.size(), QSize(208, 170));
    // Columns start at 24 and are 60 apart; the rows are at 52 and 106.
    const QList<QPoint> places = {{24, 52}, {84, 52}, {144, 52}, {24, 106}, {84, 106}};
    for (int i = 0; i < 5; ++i) {
        auto *button = view.findChild<QPushButton *>(QStringLiteral("rewardCount%1").arg(i + 1));
        ASSERT_NE(button, nullptr);
        EXPECT_EQ(button->pos(), places.at(i));
        EXPECT_EQ(button->size(), QSize(40, 40));
    }
    view.show();
    QSignalSpy closed(&view, &RewardPopViewRight::signal_closed);
    qortest::LogCapture log;
    // click() runs the connected slot before it returns, so the log line and the cleared shown
    // flag can be checked at once, while the close follows 300 ms later.
    view.findChild<QPushButton *>("rewardCount3")->click();
    EXPECT_TRUE(log.contains("RewardPopViewRight::rewardAll"));
    EXPECT_FALSE(view.isShown());
    ASSERT_TRUE(qortest::waitUntil([&] { return closed.count() == 1; }));
    EXPECT_TRUE(view.isHidden());

    // A second reward-all within two seconds is refused with a tip.
    view.show();
    // The click above started the 2000 ms guard and waiting for the close used up roughly 300 ms
    // of it, so this call still falls inside. The tip dialog it raises is dismissed by rejecting
    // it.
    answering([](ConfirmDialog *dialog) { dialog->reject(); }, [&] { view.AwardClass(2); });
    EXPECT_TRUE(log.contains("popTipDialog:" + UISettings::instance()->getString("classreward_too_frequency")));
}

TEST_F(RewardViewsTest, ThePopViewClosesSoonAfterLosingActivation)
{
    enterAs("teacher");
    RewardPopViewRight view(mainWindow.get());
    view.initUI();
    view.show();
    QSignalSpy closed(&view, &RewardPopViewRight::signal_closed);
    QSignalSpy popped(NotificationCenter::instance(), &NotificationCenter::signal_showPopWindow);
    QEvent deactivate(QEvent::WindowDeactivate);
    // Sent directly to the view, so the test does not depend on the desktop really moving the
    // activation to another window.
    QCoreApplication::sendEvent(&view, &deactivate);
    EXPECT_FALSE(view.isShown());
    EXPECT_TRUE(view.isVisible()) << "it goes a moment later";
    ASSERT_TRUE(qortest::waitUntil([&] { return closed.count() == 1; }));
    EXPECT_TRUE(view.isHidden());
    // signal_showPopWindow is emitted just before close(), so once the close has been seen the
    // notification must have arrived too, and exactly once.
    ASSERT_EQ(popped.count(), 1);
    EXPECT_EQ(popped.at(0).at(0).value<QWidget *>(), &view);
    EXPECT_FALSE(popped.at(0).at(1).toBool());
}

TEST_F(RewardViewsTest, TheBadgeRepaintsOnlyForANewCount)
{
    enterAs("teacher");
    ClassRewardStatusView badge(mainWindow.get());
    EXPECT_EQ(badge.size(), QSize(24, 15));
    PaintCounter counter;
    // Installed before show(), otherwise the first paint could be missed.
    badge.installEventFilter(&counter);
    badge.show();
    ASSERT_TRUE(qortest::waitUntil([&] { return counter.paints >= 1; })); // the first paint
    counter.paints = 0;
    badge.setCount(3);
    ASSERT_TRUE(qortest::waitUntil([&] { return counter.paints == 1; }));
    badge.setCount(3);
    QCoreApplication::sendPostedEvents();
    badge.repaint(); // a marker paint after the unchanged count
    // One paint came from the change to 3 and one from repaint(), which paints immediately. A
    // repaint caused by the unchanged count would have made it three.
    EXPECT_EQ(counter.paints, 2);
    badge.setCount(4);
    ASSERT_TRUE(qortest::waitUntil([&] { return counter.paints == 3; }));
    EXPECT_EQ(badge.count(), 4);
}

TEST_F(RewardViewsTest, TheAnimationIdPicksThePlayerAndLeavingDisablesAll)
{
    enterAs("student");
    ClassRewardPlayers players;
    EXPECT_FALSE(players.isMade());
    // One reward for id "2" makes all three players, yet only the third starts. Full screen is
    // needed here, because a seat-only reward starts no timer and isAnimating would stay false.
    players.play({"nobody"}, 1, "2", true);
    ASSERT_TRUE(players.isMade());
    EXPECT_TRUE(players.playerFor("2")->isAnimating());
    EXPECT_FALSE(players.playerFor("1")->isAnimating());
    // An unknown id shares the first player with "0", and so does the empty id below, recognised
    // by the 43 frames of the first file.
    EXPECT_EQ(players.playerFor("x"), players.playerFor("0"));
    EXPECT_EQ(players.playerFor("")->frameCount(), 43);
    players.disableAll();
    for (const char *id : {"0", "1", "2"})
        EXPECT_FALSE(players.playerFor(id)->isPlayEnabled()) << id;
    // The animation started above would still be running by its own timing, so it is disableAll
    // that stopped it.
    EXPECT_FALSE(players.playerFor("2")->isAnimating());
}

} // namespace
