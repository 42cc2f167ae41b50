// The web dialog against a group page of the page server: the page objects it sees, the
// classroom actions the page may take on a teacher's client only, the group answers, the
// service-line switch of a retry, and the ways the dialog closes.
#include "adapter/webadapter/webkit/WebKitFrame.h"
#include "adapter/webadapter/webkit/WebKitView.h"
#include "view/dialog/webuidialog/WebUIDialog.h"

#include "adapter/business/HostUrlCenter.h"
#include "adapter/webadapter/JSInjectObject.h"
#include "adapter/webadapter/WebAdapter.h"
#include "controller/classcontroller/ClassController.h"
#include "controller/devicecontroller/DeviceController.h"
#include "model/User.h"
#include "model/UserManager.h"
#include "model/UserState.h"
#include "model/StreamTypes.h"
#include "plugins/GroupManager.h"
#include "tests/ContextFixture.h"
#include "utils/uisettings/UISettings.h"

#include "TestSupport.h"
#include "pages/PageServer.h"

#include <QSignalSpy>
#include <QToolButton>

namespace {

using qortest::waitUntil;

// The smallest further page object: a name is enough for the page to find it.
class UserListObject : public JSInjectObject
{
public:
    QString jsObjectName() const override { return QStringLiteral("userListAdapter"); }
};

// Runs the dialog against pages served by the test itself. A test calls join() and then open(), or
// builds the dialog by hand where it needs other addresses or modality, and reads the page's side
// through js().
class WebUIDialogTest : public contexttest::ContextFixture
{
protected:
    qortest::PageServer pages;
    // Turns null when the dialog is deleted, whoever deletes it. The closing test waits for that,
    // and TearDown() can delete it without asking whether it is still there.
    QPointer<WebUIDialog> dialog;

    void SetUp() override
    {
        ContextFixture::SetUp();
        start();
        UISettings::instance()->setLanguage(QStringLiteral("en"));
        UISettings::instance()->loadStrings(QStringLiteral(":/json/scripts/string-en.json"), QStringLiteral("en"));
        // A fatal failure in SetUp() keeps the test body from running, so no test waits for pages
        // that nobody serves.
        ASSERT_TRUE(pages.start());
    }
    void TearDown() override
    {
        // The dialog goes first, while the context and the page server still exist. Deleting null
        // is harmless when the test has already closed it.
        delete dialog.data();
        GroupManager::instance()->reset();
        ContextFixture::TearDown();
    }

    void join(const QString &type, const QString &id)
    {
        signIn(type, id);
        enterClass({{"id", "c1"}, {"institutionId", 7}, {"category", "1vsN"}, {"teacher_id", "t1"}});
    }

    // A shown, non-modal dialog with the group page loaded.
    void open(const QString &path = QStringLiteral("/webkit/group.html"), const QString &lineKey = QString())
    {
        // Overwrites the pointer without deleting, so an earlier dialog must be gone before open()
        // is called again.
        dialog = new WebUIDialog(nullptr, false);
        // The geometry checks of the closing test are worked out from this size.
        dialog->setGeometry(0, 0, 510, 360);
        dialog->setShowCloseButton(true);
        dialog->addJSObject(QSharedPointer<JSInjectObject>(new UserListObject));
        dialog->addJSObject(nullptr);
        dialog->loadPage(pages.url(path), lineKey);
        // The spy starts after loadPage() and could miss a load that has already finished, so the
        // wait also accepts a page whose script has set its "seen" string. A failed ASSERT here
        // leaves only open(), not the calling test.
        QSignalSpy loaded(dialog->webAdapter(), &WebAdapter::signal_loadFinished);
        ASSERT_TRUE(waitUntil([&] { return loaded.count() > 0 || js("typeof seen") == "string"; }, 20000));
    }

    // Runs the script synchronously in the main frame and gives its result as text; a script
    // without a result gives an empty string. The dialog must be alive and its view built, because
    // neither pointer is checked.
    QString js(const QString &script)
    {
        return dialog->webView()->page()->mainFrame()->evaluateJavaScript(script).toString();
    }

    DeviceController *devices() { return context()->getClassController()->getDeviceController(); }
};

TEST_F(WebUIDialogTest, ThePageSeesTheDialogTheBridgeAndTheAddedObjectsAndItsBoxesAreSilent)
{
    join(QStringLiteral("teacher"), QStringLiteral("t1"));
    open();
    // One "object" each for the dialog, the common bridge and the added user list; the null passed
    // to addJSObject() adds nothing.
    EXPECT_EQ(js(QStringLiteral("seen")), QStringLiteral("object,object,object"));
    EXPECT_EQ(js(QStringLiteral("answers")), QStringLiteral("true,")); // the prompt's text stays empty
    // A reload gives the next page the same objects.
    dialog->webView()->reload();
    ASSERT_TRUE(waitUntil([&] { return js(QStringLiteral("typeof seen")) == "string"; }, 20000));
    // QtWebKit clears the window object when a page is loaded anew, so objects added just once
    // would be missing here.
    EXPECT_EQ(js(QStringLiteral("seen")), QStringLiteral("object,object,object"));
}

TEST_F(WebUIDialogTest, DeviceAndRewardActionsWorkOnlyOnTheTeachersClient)
{
    join(QStringLiteral("teacher"), QStringLiteral("t1"));
    UserManager::instance()->addUser(contexttest::userJson(QStringLiteral("s1"), QStringLiteral("student")));
    UserManager::instance()->getOrCreateUserState(QStringLiteral("s1"))->setOnline(true);
    open();
    // The two devices start in opposite states, microphone open and camera muted, so that both
    // directions of a switch are covered.
    devices()->updateAudioMuteState(QStringLiteral("s1"), false);
    devices()->muteVideo(true, QStringLiteral("s1"), false);
    devices()->setRemoteDeviceStatus(QStringLiteral("s1"), StreamTypeVideo, StreamDeviceStatusMuted);
    // Asking to open an open microphone succeeds without effect; a plain toggle would mute it and
    // fail the next check.
    EXPECT_EQ(js(QStringLiteral("groupWebAdapter.mic('s1', true)")), QStringLiteral("true")); // already open
    EXPECT_FALSE(devices()->isAudioMuted(QStringLiteral("s1")));
    EXPECT_EQ(js(QStringLiteral("groupWebAdapter.mic('s1', false)")), QStringLiteral("true"));
    EXPECT_TRUE(devices()->isAudioMuted(QStringLiteral("s1")));
    js(QStringLiteral("groupWebAdapter.camera('s1', true)"));
    EXPECT_FALSE(devices()->isVideoMuted(QStringLiteral("s1")));
    // The page's questions follow the switches just made: the microphone was closed and the camera
    // opened.
    EXPECT_EQ(js(QStringLiteral("String(groupWebAdapter.isAudioMuted('s1'))")), QStringLiteral("true"));
    EXPECT_EQ(js(QStringLiteral("String(groupWebAdapter.isVideoMuted('s1'))")), QStringLiteral("false"));

    // A student's client shows the rank page; its page changes nobody's devices.
    delete dialog.data();
    // Changes the role of the signed-in user in place; class, student and group data stay as they
    // were.
    context()->getCurrentUser()->setType(QStringLiteral("student"));
    open();
    // The first half left s1 muted. Without this step a mute that wrongly got through would look
    // the same as a refused one.
    devices()->updateAudioMuteState(QStringLiteral("s1"), false);
    qortest::LogCapture log;
    // The page gets true even for a refusal, so it cannot tell from the result that nothing
    // happened.
    EXPECT_EQ(js(QStringLiteral("groupWebAdapter.mic('s1', false)")), QStringLiteral("true"));
    EXPECT_FALSE(devices()->isAudioMuted(QStringLiteral("s1")));
    QSignalSpy seat(GroupManager::instance(), &GroupManager::signal_updateSeat);
    js(QStringLiteral("groupWebAdapter.updateSeat('g1', true)"));
    // The seat action is checked by its signal: on a student's client nothing may be emitted.
    EXPECT_EQ(seat.count(), 0);
    EXPECT_TRUE(log.contains(QStringLiteral("WebUIDialog: refused on this client: mic")));
}

TEST_F(WebUIDialogTest, GroupAnswersUseTheClassesFullGroupId)
{
    join(QStringLiteral("teacher"), QStringLiteral("t1"));
    User *a = UserManager::instance()->addUser(contexttest::userJson(QStringLiteral("s1"), QStringLiteral("student")));
    User *b = UserManager::instance()->addUser(contexttest::userJson(QStringLiteral("s2"), QStringLiteral("student")));
    // The page says "g1", but groups are kept under class id, institution id and group id joined
    // by underscores: c1, 7 and g1 give "c1_7_g1". The second student joins first on purpose,
    // because the member list below is expected as "s1,s2" and not in order of joining.
    GroupManager::instance()->addUser(QStringLiteral("c1_7_g1"), QStringLiteral("Team1"), b);
    GroupManager::instance()->addUser(QStringLiteral("c1_7_g1"), QStringLiteral("Team1"), a);
    open();
    EXPECT_EQ(js(QStringLiteral("String(groupWebAdapter.emGroupList('g1'))")), QStringLiteral("2"));
    EXPECT_EQ(js(QStringLiteral("groupWebAdapter.emMemberList('g1')")), QStringLiteral("s1,s2"));
    EXPECT_EQ(js(QStringLiteral("String(groupWebAdapter.isSeatByGroupId('g1'))")), QStringLiteral("true"));
    // A group nobody has joined is no error: it counts 0 members, lists an empty string and has no
    // seat.
    EXPECT_EQ(js(QStringLiteral("String(groupWebAdapter.emGroupList('g9'))")), QStringLiteral("0"));
    EXPECT_EQ(js(QStringLiteral("groupWebAdapter.emMemberList('g9')")), QString());
    EXPECT_EQ(js(QStringLiteral("String(groupWebAdapter.isSeatByGroupId('g9'))")), QStringLiteral("false"));
    QSignalSpy seat(GroupManager::instance(), &GroupManager::signal_updateSeat);
    js(QStringLiteral("groupWebAdapter.updateSeat('g1', false)"));
    ASSERT_EQ(seat.count(), 1);
    // The signal carries the full id, not the page's short one, so its receivers can look the
    // group up directly.
    EXPECT_EQ(seat.at(0).at(0).toString(), QStringLiteral("c1_7_g1"));
    EXPECT_FALSE(seat.at(0).at(1).toBool());
}

TEST_F(WebUIDialogTest, ARetrySwitchesTheLineOfItsKeyAndTheTokenStaysOutOfTheLog)
{
    join(QStringLiteral("teacher"), QStringLiteral("t1"));
    dialog = new WebUIDialog(nullptr, false);
    // A retry before loadPage() has no address to work on: it must neither crash nor count.
    dialog->reload(); // nothing loaded yet
    EXPECT_EQ(dialog->reloadCount(), 0);
    delete dialog.data();

    const QString base = pages.url(QStringLiteral("/"));
    const QString backup = pages.hostUrl(QStringLiteral("localhost"), QStringLiteral("/"));
    // The main address is stored under the line key and the second one under the same key with
    // "backup" appended. Both lead to the test's page server, the backup by the name localhost, so
    // the host of the loaded page tells which line was used.
    context()->setConfigValue(QStringLiteral("groupUrl"), base);
    context()->setConfigValue(QStringLiteral("groupUrlbackup"), backup);
    qortest::LogCapture log;
    dialog = new WebUIDialog(nullptr, false);
    dialog->resize(420, 590);
    // Passing the key ties the address to its pair of lines; without it the retry could not know
    // which line to switch.
    dialog->loadPage(base + QStringLiteral("webkit/group.html?lessonId=c1_7&token=secret-token"), QStringLiteral("groupUrl"));
    dialog->reload();
    EXPECT_EQ(dialog->reloadCount(), 1);
    // Only the line's base is exchanged. The path and the query, token included, must survive, or
    // the retried page would open without its lesson.
    EXPECT_EQ(dialog->url(), backup + QStringLiteral("webkit/group.html?lessonId=c1_7&token=secret-token"));
    // Both conditions are needed: the main line's page may have set "seen" already, and the host
    // alone does not show that the page's script has run.
    ASSERT_TRUE(waitUntil([&] { return dialog->webView()->url().host() == QLatin1String("localhost") &&
                                       js(QStringLiteral("typeof seen")) == "string"; }, 20000));
    EXPECT_TRUE(log.contains(QStringLiteral("WebUIDialog::openUrl:")));
    EXPECT_FALSE(log.contains(QStringLiteral("secret-token")));
    // The chosen line belongs to a shared instance that outlives this test, so a later one would
    // otherwise start on the backup.
    HostUrlCenter::instance()->changeLine(QStringLiteral("groupUrl")); // back to the main line
}

TEST_F(WebUIDialogTest, TheTokenStaysOutOfTheLogWhereverTheAddressCarriesIt)
{
    join(QStringLiteral("teacher"), QStringLiteral("t1"));
    const QString base = pages.url(QStringLiteral("/webkit/group.html"));
    // A page routed behind "#" gets its items in the fragment, as a hash-routed start page has them.
    const QString addresses[] = {
        base + QStringLiteral("?lessonId=c1_7&token=secret-token"),
        base + QStringLiteral("#/embedded/grouprank?deviceName=pc&lessonId=c1_7&token=secret-token"),
        base + QStringLiteral("?deviceName=pc#/embedded/group?token=secret-token&lessonId=c1_7"),
    };
    // The addresses carry the token in the query, in the fragment after other items, and first in
    // the fragment behind a separate query.
    for (const QString &address : addresses) {
        // A capture per address, so that lines logged for one cannot satisfy the checks of the
        // next.
        qortest::LogCapture log;
        dialog = new WebUIDialog(nullptr, false);
        dialog->resize(420, 590);
        dialog->openUrl(address);
        // Called by hand to get the failure line at once instead of waiting for a load to fail.
        dialog->loadFinished(false);
        EXPECT_TRUE(log.contains(QStringLiteral("WebUIDialog::openUrl:"))) << address.toStdString();
        // The rest of the address must stay readable: dropping the whole query or fragment would
        // hide the token but also the lesson.
        EXPECT_TRUE(log.contains(QStringLiteral("lessonId=c1_7"))) << address.toStdString();
        EXPECT_TRUE(log.contains(QStringLiteral("failed to load url:"))) << address.toStdString();
        EXPECT_FALSE(log.contains(QStringLiteral("secret-token"))) << address.toStdString();
        delete dialog.data();
    }

    // Loaded for real, the bridge's own lines about the address leave it out as well.
    qortest::LogCapture log;
    dialog = new WebUIDialog(nullptr, false);
    dialog->resize(420, 590);
    // Takes the address with the token in its fragment. The empty key means that it belongs to no
    // service line.
    dialog->loadPage(addresses[1], QString());
    ASSERT_TRUE(waitUntil([&] { return js(QStringLiteral("typeof seen")) == "string"; }, 20000));
    EXPECT_TRUE(log.contains(QStringLiteral("WebAdapter::load:")));
    EXPECT_FALSE(log.contains(QStringLiteral("secret-token")));
}

TEST_F(WebUIDialogTest, TheDialogClosesByPageCloseButtonAndLeavingButNotByTheGroupClose)
{
    join(QStringLiteral("teacher"), QStringLiteral("t1"));
    open();
    // The page asks for another geometry: the dialog keeps its own, the close button its place.
    auto *button = dialog->findChild<QToolButton *>(QStringLiteral("closeWebUIButton"));
    ASSERT_NE(button, nullptr);
    emit dialog->webView()->page()->geometryChangeRequested(QRect(5, 5, 100, 100));
    // The button's holder is placed from the right edge: 510 - 50 gives x 460, and with a width of
    // 30 it ends 20 pixels before the edge.
    EXPECT_EQ(button->parentWidget()->geometry(), QRect(510 - 50, 8, 30, 30));
    // The view leaves a 2 pixel border on all sides: 510 - 4 is 506 and 360 - 4 is 356.
    EXPECT_EQ(dialog->webView()->geometry(), QRect(2, 2, 506, 356));

    // The group close: no closed signal.
    QSignalSpy closed(dialog.data(), &WebUIDialog::signal_dialogClosed);
    js(QStringLiteral("groupWebAdapter.closeDialog()"));
    // The deletion may come only with a later turn of the event loop, so the test waits for the
    // pointer to become null.
    ASSERT_TRUE(waitUntil([&] { return dialog.isNull(); }));
    // The spy outlives its sender and keeps its count, so it can be read after the dialog is gone.
    EXPECT_EQ(closed.count(), 0);

    // The page's window.close(), the close button, leaving the room: one closed signal each.
    const std::function<void(WebUIDialog *)> closers[] = {
        [this](WebUIDialog *) { js(QStringLiteral("window.close()")); },
        [](WebUIDialog *d) { d->findChild<QToolButton *>(QStringLiteral("closeWebUIButton"))->click(); },
        [](WebUIDialog *) { emit NotificationCenter::instance()->signal_leaveRoom(nullptr, eLeaveFrom()); },
    };
    // Every way of closing destroys its dialog, so each round opens a new one. Leaving the room is
    // announced with a null class, which the dialog's slot has to cope with.
    for (const auto &closeIt : closers) {
        open();
        QSignalSpy each(dialog.data(), &WebUIDialog::signal_dialogClosed);
        closeIt(dialog.data());
        ASSERT_TRUE(waitUntil([&] { return dialog.isNull(); }));
        // Exactly one: a close path that announced itself twice would make the opener react twice.
        EXPECT_EQ(each.count(), 1);
    }
}

TEST_F(WebUIDialogTest, WebDebuggingTurnsAModalDialogIntoAShownOne)
{
    join(QStringLiteral("teacher"), QStringLiteral("t1"));
    // Set before the dialog exists, so that it holds whenever the dialog reads it.
    context()->setConfigValue(QStringLiteral("enableWebDebug"), QStringLiteral("true"));
    dialog = new WebUIDialog(nullptr, true);
    // A modal dialog would keep this call waiting until it is closed, and nothing here closes it,
    // so the test would hang.
    dialog->loadPage(pages.url(QStringLiteral("/webkit/group.html")), QString()); // returns at once
    EXPECT_TRUE(dialog->isVisible());
    EXPECT_FALSE(dialog->isModal());
}

} // namespace
