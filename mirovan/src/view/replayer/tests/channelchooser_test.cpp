/*
 * Drives the chooser through real button clicks and checks its geometry, the announced address,
 * the reported fields and its self-deletion. Each case opens a chooser under the fixture's anchor
 * and, where a switch matters, sets "vodUrls" before the click, since the list is read at that
 * point. The announcement comes from a timer, so the cases wait for it; deletion is only posted by
 * close(), so they deliver it explicitly before expecting a null QPointer.
 */
#include "adapter/imsession/NotificationCenter.h"
#include "mirovan/ReportBeacons.h"
#include "tests/ContextFixture.h"
#include "utils/uisettings/UISettings.h"
#include "view/replayer/playbackChangeChannelPopupView.h"

#include <QCoreApplication>
#include <QPointer>
#include <QSignalSpy>
#include <QToolButton>
#include <QUrl>

using namespace contexttest;

namespace {

// Loads the English strings, from which the "Channel" prefix of the button names comes, and the
// backgrounds. The cases find buttons by names such as "Channel2", so they depend on this
// language.
class ChannelChooser : public ContextFixture
{
protected:
    // Its position and 40 x 20 size are the basis of the expected chooser position.
    QWidget anchor;

    void SetUp() override
    {
        ContextFixture::SetUp();
        start();
        UISettings *ui = UISettings::instance();
        ui->loadStrings(":/json/scripts/string-en.json", "en");
        ui->loadBackgrounds(":/json/scripts/background.json");
        ui->setLanguage("en");
        anchor.setGeometry(300, 200, 40, 20);
        anchor.show();
    }
    // The chooser has no parent, so only closing it or an explicit delete frees it. The QPointer
    // turns null at that moment, which lets a case observe the deletion.
    QPointer<playbackChangeChannelPopupView> open(int count, int current)
    {
        auto *popup = new playbackChangeChannelPopupView(nullptr, count, current);
        popup->setupUI();
        popup->showAt(&anchor);
        return popup;
    }
};

TEST_F(ChannelChooser, ButtonsPerChannelWithTheCurrentHighlighted)
{
    QPointer<playbackChangeChannelPopupView> popup = open(4, 2);
    // 4 * 38 + 16 = 168.
    EXPECT_EQ(popup->size(), QSize(90, 168));
    // The chooser is 50 px wider than the anchor, so it starts 25 px to the left, and one pixel
    // below the anchor's lower edge.
    EXPECT_EQ(popup->pos(), QPoint(300 - 25, 200 + 20 + 1));
    QStringList names;
    for (QToolButton *button : popup->findChildren<QToolButton *>())
        names << button->objectName();
    EXPECT_EQ(names, (QStringList{"Channel1", "Channel2", "Channel3", "Channel4"}));
    // The current index is 0-based and the names are 1-based: index 2 is "Channel3".
    EXPECT_TRUE(popup->findChild<QToolButton *>("Channel3")->styleSheet().contains("#5fa2ee"));
    EXPECT_TRUE(popup->findChild<QToolButton *>("Channel1")->styleSheet().contains("#8e9caa"));
    // Nothing closed this chooser, so it has to be deleted by hand.
    delete popup;
}

TEST_F(ChannelChooser, AChoiceIsAnnouncedAfterTheChooserClosed)
{
    // The empty entry between the semicolons is skipped, so "Channel2" stands for the second real
    // address.
    ClientContext::instance()->setConfigValue("vodUrls", "http://a/one;;http://b/two");
    QSignalSpy switched(NotificationCenter::instance(), &NotificationCenter::signal_vodUrlChanged);
    QPointer<playbackChangeChannelPopupView> popup = open(2, 0);
    popup->findChild<QToolButton *>("Channel1")->click();
    EXPECT_FALSE(popup.isNull());
    EXPECT_TRUE(popup->isVisible()) << "the current channel changes nothing";
    popup->findChild<QToolButton *>("Channel2")->click();
    // The click has already closed the chooser here, but the timer needs the event loop before it
    // can emit.
    EXPECT_EQ(switched.count(), 0) << "announced after the chooser has closed";
    ASSERT_TRUE(qortest::waitUntil([&] { return switched.count() == 1; }));
    // close() only posts the deletion; delivering the posted event here makes the null check
    // independent of when the loop would do it.
    QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
    EXPECT_TRUE(popup.isNull()) << "closing deletes the chooser";
    EXPECT_EQ(switched.at(0).at(0).toString(), "http://b/two");
}

TEST_F(ChannelChooser, AChannelNoLongerListedSelectsNothing)
{
    ClientContext::instance()->setConfigValue("vodUrls", "http://a/one;http://b/two;http://c/three");
    QPointer<playbackChangeChannelPopupView> popup = open(3, 0);
    // Shrinks the list under an open chooser: three buttons remain, but only index 0 is still
    // valid.
    ClientContext::instance()->setConfigValue("vodUrls", "http://a/one");
    QSignalSpy switched(NotificationCenter::instance(), &NotificationCenter::signal_vodUrlChanged);
    popup->findChild<QToolButton *>("Channel3")->click();
    // The rejected click must leave the index alone; otherwise a later click on that channel would
    // count as the current one.
    EXPECT_EQ(popup->currentIndex(), 0);
    EXPECT_TRUE(popup->isVisible());
    // A channel still listed goes through, and is the only one announced.
    ClientContext::instance()->setConfigValue("vodUrls", "http://a/one;http://b/two");
    // Index 1 is valid again in the two-entry list. The earlier rejected click must not have
    // queued an announcement, hence the exact count of one below.
    popup->findChild<QToolButton *>("Channel2")->click();
    ASSERT_TRUE(qortest::waitUntil([&] { return switched.count() > 0; }));
    ASSERT_EQ(switched.count(), 1);
    EXPECT_EQ(switched.at(0).at(0).toString(), "http://b/two");
}

TEST_F(ChannelChooser, ASwitchIsReportedAsTheReplayLineChange)
{
    // Created before the click, so that the report of the switch is collected.
    ReportBeacons beacons;
    ClientContext::instance()->setConfigValue("vodUrls", "http://a/one;http://b/two;http://c/three");
    QPointer<playbackChangeChannelPopupView> popup = open(3, 0);
    popup->findChild<QToolButton *>("Channel3")->click();
    ASSERT_TRUE(qortest::waitUntil([&] { return !beacons.with("code", "2007").isEmpty(); }));
    const qortest::Beacon beacon = beacons.with("code", "2007").first();
    EXPECT_EQ(beacon.value("opt"), "useropt");
    EXPECT_EQ(beacon.value("module"), "replay");
    EXPECT_EQ(beacon.value("subopt"), "replay_change_line");
    // The line numbers are 1-based, so a switch from index 0 to index 2 reads "1-3". Values with
    // reserved characters are decoded before comparing.
    EXPECT_EQ(QUrl::fromPercentEncoding(beacon.value("extra").toUtf8()), "1-3");
    EXPECT_EQ(beacon.value("fromline"), "1");
    EXPECT_EQ(beacon.value("toline"), "3");
    EXPECT_EQ(QUrl::fromPercentEncoding(beacon.value("fromurl").toUtf8()), "http://a/one");
    EXPECT_EQ(QUrl::fromPercentEncoding(beacon.value("tourl").toUtf8()), "http://c/three");
}

TEST_F(ChannelChooser, APreviousChannelOutsideTheListReportsNoFromAddress)
{
    ReportBeacons beacons;
    ClientContext::instance()->setConfigValue("vodUrls", "http://a/one;http://b/two");
    QSignalSpy switched(NotificationCenter::instance(), &NotificationCenter::signal_vodUrlChanged);
    // Index 4 has no button and no address among two channels, so nothing is highlighted and
    // "Channel1" counts as a change.
    QPointer<playbackChangeChannelPopupView> popup = open(2, 4);
    popup->findChild<QToolButton *>("Channel1")->click();
    // Waits for both results, because the report and the timed announcement arrive independently.
    ASSERT_TRUE(qortest::waitUntil([&] { return !beacons.with("code", "2007").isEmpty() && switched.count() == 1; }));
    const qortest::Beacon beacon = beacons.with("code", "2007").first();
    // The number is still reported as index 4 plus one, although no address belongs to it.
    EXPECT_EQ(beacon.value("fromline"), "5");
    EXPECT_EQ(beacon.value("toline"), "1");
    EXPECT_TRUE(beacon.value("fromurl").isEmpty());
    EXPECT_EQ(QUrl::fromPercentEncoding(beacon.value("tourl").toUtf8()), "http://a/one");
}

TEST_F(ChannelChooser, LosingActivationClosesAndDeletesTheChooser)
{
    QPointer<playbackChangeChannelPopupView> popup = open(2, 0);
    QEvent deactivate(QEvent::WindowDeactivate);
    // sendEvent returns what the chooser's event() returned, so this also checks that the
    // deactivation is consumed.
    EXPECT_TRUE(QCoreApplication::sendEvent(popup.data(), &deactivate));
    // The chooser is hidden at once but still exists, so it may be dereferenced until the posted
    // deletion is delivered.
    EXPECT_FALSE(popup->isVisible());
    QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
    EXPECT_TRUE(popup.isNull());
}

} // namespace
