// The troubleshooting tip of the device help icons: its size follows its steps and its texts,
// and leaving an icon hides it unless the pointer has moved onto the tip.
#include "setup/VideoHelp.h"

#include "TestSupport.h"

#include <QCoreApplication>
#include <QCursor>
#include <QDir>
#include <QEvent>
#include <QFile>
#include <QListWidget>
#include <QTemporaryDir>
#include <gtest/gtest.h>
#include <memory>

namespace {

// Counts the timer events the tip receives, so a test can wait for its hide check to run.
class TimerCounter : public QObject
{
public:
    int ticks = 0;

protected:
    // An event filter runs before the watched object gets the event, so a tick is counted while
    // the tip has yet to handle it. A test that needs one finished check therefore waits for the
    // second tick.
    bool eventFilter(QObject *, QEvent *event) override
    {
        if (event->type() == QEvent::Timer)
            ++ticks;
        // False passes the event on. With true the tip would not receive its timer event, and the
        // hide check being waited for would not run.
        return false;
    }
};

// The tip comes from instance() and is not owned here, so SetUp gives it known entries and
// TearDown hides and empties it for the next test. Host and icon are new for each test, and the
// host deletes the icon as its child.
class VideoHelpTipTest : public ::testing::Test
{
protected:
    void SetUp() override
    {
        host.setGeometry(100, 100, 300, 200);
        icon = new VideoHelp(&host);
        icon->setGeometry(20, 20, 14, 14);
        host.show();
        tip = QVideoHelpTip::instance();
        ASSERT_NE(tip, nullptr);
        // A kind without a steps file keeps the entries the list holds.
        tip->steps()->clear();
        // The second entry is the longer one, which is why the width test measures item 1.
        tip->steps()->addItems({QStringLiteral("Plug the camera in"),
                                QStringLiteral("Close every other program that may use the camera now")});
    }
    void TearDown() override
    {
        tip->hide();
        tip->steps()->clear();
    }
    // sendEvent returns after the icon has handled the event, so a test can check the tip on the
    // next line without moving the real pointer.
    void enter()
    {
        QEvent event(QEvent::Enter);
        QCoreApplication::sendEvent(icon, &event);
    }
    // The tip is still visible when this returns, because hiding waits for a timer event and so
    // for the event loop to run.
    void leave()
    {
        QEvent event(QEvent::Leave);
        QCoreApplication::sendEvent(icon, &event);
    }
    static int textWidth(const QLabel *label) { return label->fontMetrics().horizontalAdvance(label->text()); }

    QWidget host;
    VideoHelp *icon = nullptr;
    QVideoHelpTip *tip = nullptr;
};

} // namespace

TEST_F(VideoHelpTipTest, WithoutTextsTheTipIsTheStepsWithoutMarginsTenPixelsWider)
{
    icon->setTipInfo(QStringLiteral("nosuchkind"), QString(), false, false);
    enter();
    ASSERT_TRUE(tip->isVisible());
    QListWidget *steps = tip->steps();
    const int longest = steps->fontMetrics().horizontalAdvance(steps->item(1)->text());
    EXPECT_GE(steps->width(), longest);
    // A list 300 wide and 180 high gives a tip of 320 by 200.
    EXPECT_EQ(tip->width(), steps->width() + 10 + 8 + 2);
    EXPECT_EQ(tip->height(), steps->height() + 20);
    EXPECT_GT(steps->height(), 0);
    EXPECT_EQ(tip->findChild<QLabel *>(QStringLiteral("deviceNegativeEffectLabel"))->isVisible(), false);
    EXPECT_EQ(tip->findChild<QLabel *>(QStringLiteral("deviceHelpHintLabel"))->isVisible(), false);
}

TEST_F(VideoHelpTipTest, ALongWarningWidensTheWholeTip)
{
    const QString warning(QStringLiteral("If you encounter camera exception, please use the following method to debug, "
                                         "and if nothing helps ask the teacher of your school"));
    icon->setTipInfo(QStringLiteral("nosuchkind"), warning, true, true);
    enter();
    ASSERT_TRUE(tip->isVisible());
    const auto *label = tip->findChild<QLabel *>(QStringLiteral("deviceNegativeEffectLabel"));
    ASSERT_TRUE(label->isVisible());
    EXPECT_TRUE(tip->findChild<QLabel *>(QStringLiteral("deviceHelpHintLabel"))->isVisible());
    // The warning is longer than both entries, so its text sets the width of the list too. At 700
    // pixels of text the list is 700 wide and the tip 750, where the layout without texts would
    // give 720.
    EXPECT_EQ(tip->steps()->width(), textWidth(label));
    EXPECT_EQ(tip->width(), textWidth(label) + 40 + 8 + 2);
    EXPECT_EQ(tip->height(), tip->steps()->height() + 101);
}

TEST_F(VideoHelpTipTest, LeavingTheIconKeepsTheTipWhileThePointerIsOnIt)
{
    icon->setTipInfo(QStringLiteral("nosuchkind"), QString(), false, false);
    enter();
    ASSERT_TRUE(tip->isVisible());
    TimerCounter counter;
    tip->installEventFilter(&counter);
    const QPoint before = QCursor::pos();
    // The pointer has to be on the tip before the icon is left, or the first check could already
    // hide it.
    QCursor::setPos(tip->geometry().center());
    leave();
    // Reaching two ticks also shows that the check repeats while the pointer stays on the tip. The
    // later move away is noticed by such a repeat, with no second leave event.
    ASSERT_TRUE(qortest::waitUntil([&] { return counter.ticks >= 2; }));
    EXPECT_TRUE(tip->isVisible()) << "the pointer is on the tip";
    QCursor::setPos(host.geometry().bottomRight() + QPoint(200, 200));
    EXPECT_TRUE(qortest::waitUntil([&] { return !tip->isVisible(); }));
    tip->removeEventFilter(&counter);
    // The pointer belongs to the whole desktop, so its old place is put back.
    QCursor::setPos(before);
}

TEST_F(VideoHelpTipTest, TheTipShowsTheStepsFileOfTheEnteredIconBesideIt)
{
    QTemporaryDir app;
    ASSERT_TRUE(app.isValid());
    // Held by pointer so that the override can end in the middle of the test, once the steps have
    // been read.
    auto appDir = std::make_unique<qortest::ScopedEnvironment>("QOR_APP_DIR", QFile::encodeName(app.path()));
    const QString file = QVideoHelpTip::stepsFile(QStringLiteral("speaker"));
    ASSERT_TRUE(file.startsWith(app.path() + QStringLiteral("/res/speaker_solutions_")));
    // Entries are separated by a star and a line break. The lone star on the second line makes an
    // empty entry, which has to be dropped: four pieces, three entries.
    ASSERT_TRUE(qortest::writeFile(file, QByteArray("Turn the volume up*\n*\nPick another speaker*\nRestart the computer")));

    auto *other = new VideoHelp(&host);
    other->setGeometry(120, 60, 14, 14);
    // The host is already visible, and a child added after that stays hidden until it is shown
    // itself.
    other->show();
    other->setTipInfo(QStringLiteral("speaker"), QStringLiteral("No sound"), true, false);
    icon->setTipInfo(QStringLiteral("nosuchkind"), QString(), false, false);
    // frameGeometry is relative to the host, hence the mapping to the screen. For the 14 by 14
    // icon at (20, 20) the bottom right pixel is (33, 33), so the tip starts at (38, -2) from the
    // host's corner.
    const auto besideIcon = [this](const VideoHelp *help) {
        return host.mapToGlobal(help->frameGeometry().bottomRight()) + QPoint(5, -35);
    };

    enter();
    ASSERT_TRUE(tip->isVisible());
    EXPECT_EQ(tip->pos(), besideIcon(icon));
    EXPECT_EQ(tip->steps()->count(), 2) << "a kind without a steps file keeps the entries";

    // Straight from one icon to the next: content and place change without a hide between.
    leave();
    // No event loop runs between the leave and this enter, so the timer of the hide check cannot
    // fire in between.
    QEvent enterOther(QEvent::Enter);
    QCoreApplication::sendEvent(other, &enterOther);
    appDir.reset();
    ASSERT_TRUE(tip->isVisible());
    EXPECT_EQ(tip->pos(), besideIcon(other));
    QStringList entries;
    for (int i = 0; i < tip->steps()->count(); ++i)
        entries << tip->steps()->item(i)->text();
    EXPECT_EQ(entries, QStringList({QStringLiteral("Turn the volume up"), QStringLiteral("Pick another speaker"),
                                    QStringLiteral("Restart the computer")}));
    const auto *warning = tip->findChild<QLabel *>(QStringLiteral("deviceNegativeEffectLabel"));
    EXPECT_EQ(warning->text(), QStringLiteral("No sound"));
    EXPECT_TRUE(warning->isVisible());
    EXPECT_FALSE(tip->findChild<QLabel *>(QStringLiteral("deviceHelpHintLabel"))->isVisible());
}

// Every kind the device pages give their icons has its steps installed in both languages, so no
// icon shows the steps left over from another kind.
TEST_F(VideoHelpTipTest, EveryIconKindFindsItsStepsBesideTheProgram)
{
    // The files of both languages are opened directly, since entering an icon shows the steps of
    // one language only.
    for (const char *kind : {"camera", "render", "mic", "speaker"}) {
        for (const char *language : {"ch", "en"}) {
            QFile file(QStringLiteral("%1/res/%2_solutions_%3.txt").arg(QStringLiteral(QOR_TEST_BIN_DIR), kind, language));
            ASSERT_TRUE(file.open(QIODevice::ReadOnly | QIODevice::Text)) << kind << " " << language;
            EXPECT_GE(QString::fromUtf8(file.readAll()).split(QStringLiteral("*\n"), Qt::SkipEmptyParts).size(), 1)
                << kind << " " << language;
        }
        icon->setTipInfo(QString::fromLatin1(kind), QString(), false, false);
        enter();
        ASSERT_TRUE(tip->isVisible()) << kind;
        EXPECT_GE(tip->steps()->count(), 1) << kind;
        EXPECT_TRUE(tip->steps()->findItems(QStringLiteral("Plug the camera in"), Qt::MatchExactly).isEmpty())
            << kind << ": the entries of an earlier kind are left";
        leave();
        // The tip is refilled with a marker entry that the next kind must replace. The first kind
        // meets the same entry from SetUp.
        tip->steps()->clear();
        tip->steps()->addItem(QStringLiteral("Plug the camera in"));
    }
}
