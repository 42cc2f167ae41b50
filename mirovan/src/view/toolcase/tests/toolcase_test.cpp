/*
 * Opens both tool popups inside a test main window and checks which buttons they offer, how large
 * they are and what a click sets off. A test enters a class with a role, category and status, sets
 * the configuration, and only then calls open(), since the buttons are chosen while the popup is
 * being built. The table-driven tests reopen the popup for each row. Signal spies and a shared
 * list of event names record what the clicks emit and in which order.
 */
#include "view/headview/tests/HeaderFixture.h"

#include "adapter/imsession/NotificationCenter.h"
#include "report/SensorsReportManager.h"
#include "view/exploreframe/XRoomPopUp.h"
#include "view/toolcase/SmallClassToolcasePopup.h"

#include <QAbstractButton>
#include <QPointer>
#include <QSignalSpy>

using headertest::HeaderFixture;

namespace {

class ToolCaseTest : public HeaderFixture
{
protected:
    // Becomes null by itself when the popup is destroyed, so the deletes below are harmless even
    // if a closed popup has already gone.
    QPointer<ToolCasePopUp> popup;

    void TearDown() override
    {
        delete popup.data();
        HeaderFixture::TearDown();
    }
    // Replaces the previous popup with a new one of the given type. Width and height must be set
    // before initPopupStyle(), because the small-class buttons take their width from the popup as
    // they are built. A height of 0 means none is set, which suits the popup that computes its
    // own.
    template <typename Popup>
    Popup *open(int width, int height = 0)
    {
        delete popup.data();
        auto *made = new Popup(mainWindow.get());
        made->setPopupWidth(width);
        if (height)
            made->setPopupHeight(height);
        made->initPopupStyle();
        popup = made;
        return made;
    }
    // Lists the names in the order the buttons were added, so comparing the lists checks the order
    // as well as the choice.
    QStringList buttons() const
    {
        QStringList names;
        for (QAbstractButton *button : popup->findChildren<QAbstractButton *>())
            names << button->objectName();
        return names;
    }
};

TEST_F(ToolCaseTest, FloatToolCaseButtonsByModeRoleAndSettings)
{
    struct Case
    {
        const char *role, *category;
        bool sameCity, backupMix;
        QStringList buttons;
    };
    // Neighbouring rows differ in one input to isolate a rule: for "largeClass", either the backup
    // mix or the assistant role alone removes the local media button, and "largeGroupClass" loses
    // the responder that "smallClass" has.
    const QList<Case> cases{
        {"teacher", "1vs1", false, false, {"dice", "timerCaption"}},
        {"teacher", "1vsN", false, false, {"dice", "responder", "timerCaption"}},
        {"teacher", "largeClass", false, false, {"onlineTestButton", "openLocalMediaButton", "timerCaption"}},
        {"teacher", "largeClass", false, true, {"onlineTestButton", "timerCaption"}},
        {"assistant", "largeClass", false, false, {"onlineTestButton", "timerCaption"}},
        {"teacher", "smallClass", false, false, {"onlineTestButton", "dice", "responder", "timerCaption"}},
        {"teacher", "largeGroupClass", false, false, {"onlineTestButton", "dice", "timerCaption"}},
        {"teacher", "1vsN", true, false, {"dice", "responder", "timerCaption", "NormalRedPacket"}},
    };
    for (const Case &c : cases) {
        enter(c.role, c.category, 2);
        context()->getCurrentClass()->setSameCityClass(c.sameCity);
        setConfig("backupMixStream", c.backupMix ? "true" : "");
        // The height is 8 + 34 * 4 = 144, room for four buttons, the most that any row expects.
        open<ToolCasePopUp>(96, 8 + 34 * 4);
        EXPECT_EQ(buttons(), c.buttons) << c.role << " " << c.category;
        // The inner frame is laid out whatever the buttons.
        EXPECT_NE(popup->findChild<QFrame *>("popupviewcenterframe")->layout(), nullptr);
    }
    // Looks at the popup of the last row, which is still open after the loop.
    auto *timer = popup->findChild<QAbstractButton *>("timerCaption");
    EXPECT_EQ(timer->text(), "Timer");
    EXPECT_EQ(timer->size(), QSize(96, 34));
    EXPECT_TRUE(timer->isCheckable());
}

TEST_F(ToolCaseTest, SmallClassToolCaseByStatusGatherAndScreenSharing)
{
    struct Case
    {
        const char *category;
        int status;
        const char *gather;
        bool sharing;
        QStringList buttons;
    };
    // The full set in display order, expected when the status is 2, gathering is on and no screen
    // is shared.
    const QStringList all{"xSpaceButton", "massButton", "onlineTestButton", "NormalRedPacket",
                          "dice",         "responder",  "timerCaption",     "randomRollcall"};
    // Status 1 offers at most the gather button and status 3 nothing, even with gathering on.
    // Sharing the screen removes both X space and the roll call.
    const QList<Case> cases{
        {"smallClass", 1, "0", false, {}},
        {"smallClass", 1, "1", false, {"massButton"}},
        {"smallClass", 2, "1", false, all},
        {"smallClass", 2, "0", true, {"onlineTestButton", "NormalRedPacket", "dice", "responder", "timerCaption"}},
        {"smallClass", 3, "1", false, {}},
        {"largeGroupClass", 2, "0", false,
         {"xSpaceButton", "onlineTestButton", "NormalRedPacket", "dice", "timerCaption", "randomRollcall"}},
        {"1vs1", 2, "0", false, {"xSpaceButton", "NormalRedPacket", "dice", "timerCaption", "randomRollcall"}},
    };
    for (const Case &c : cases) {
        enter("teacher", c.category, c.status);
        setConfig("gatherEnable", c.gather);
        // The sharing state belongs to the main window, which outlives a row, so each row sets it
        // one way or the other.
        c.sharing ? mainWindow->shareScreen() : mainWindow->unshareScreen();
        open<SmallClassToolcasePopup>(120);
        EXPECT_EQ(buttons(), c.buttons) << c.category << " " << c.status;
        // 35 per button plus 8: the full set of eight gives 288, an empty popup 8.
        EXPECT_EQ(popup->height(), 35 * c.buttons.size() + 8) << c.category << " " << c.status;
        const bool separator = popup->findChild<QWidget *>("toolcaseSeparator") != nullptr;
        // The line is tied to the status and not to the number of buttons.
        EXPECT_EQ(separator, c.status == 2);
    }
    mainWindow->unshareScreen();
    EXPECT_EQ(popup->findChild<QAbstractButton *>("dice")->size(), QSize(120, 34));
}

TEST_F(ToolCaseTest, EveryToolClickHidesTheCaseAndAnnouncesTheTool)
{
    NotificationCenter *hub = NotificationCenter::instance();
    struct Case
    {
        const char *button;
        QSignalSpy *spy;
    };
    // These spies live through the whole loop. A count of 1 therefore also shows that no earlier
    // click on another button had emitted the same signal.
    QSignalSpy dice(hub, &NotificationCenter::signal_diceClicked), responder(hub, &NotificationCenter::signal_responderClicked),
        timer(hub, &NotificationCenter::signal_timerClicked), test(hub, &NotificationCenter::signal_onlineTest),
        mass(hub, &NotificationCenter::signal_massClicked), red(hub, &NotificationCenter::signal_redPacketClicked),
        roll(hub, &NotificationCenter::signal_randomRollCall);
    const QList<Case> cases{{"dice", &dice},   {"responder", &responder}, {"timerCaption", &timer},
                            {"onlineTestButton", &test}, {"massButton", &mass}, {"NormalRedPacket", &red},
                            {"randomRollcall", &roll}};
    enter("teacher", "smallClass", 2);
    setConfig("gatherEnable", "1");
    for (const Case &c : cases) {
        open<SmallClassToolcasePopup>(120);
        popup->show();
        QSignalSpy closed(popup.data(), &BasePopupView::signal_popClose);
        popup->findChild<QAbstractButton *>(c.button)->click();
        EXPECT_EQ(c.spy->count(), 1) << c.button;
        EXPECT_EQ(closed.count(), 1) << c.button;
        // Either outcome is accepted, as closing may hide the popup or destroy it.
        EXPECT_TRUE(popup.isNull() || popup->isHidden()) << c.button;
        // Carries out pending deferred deletions now, since no event loop runs between the rows to
        // do it.
        QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
    }
    QSignalSpy packet(hub, &NotificationCenter::signal_OpenNormalRedPacket);
    // The plain popup shows its red-packet button for same-city classes alone, so the flag must be
    // set before open().
    context()->getCurrentClass()->setSameCityClass(true);
    open<ToolCasePopUp>(96, 200);
    popup->show();
    popup->findChild<QAbstractButton *>("NormalRedPacket")->click();
    ASSERT_EQ(packet.count(), 1);
    EXPECT_EQ(packet.at(0).at(0).toInt(), 1);
}

TEST_F(ToolCaseTest, AnalyticsOfAToolClickGoBeforeOrAfterItsSignalByTool)
{
    enter("teacher", "smallClass", 2);
    // Declared before receiver, so it is destroyed after it. The connections end with receiver,
    // and no lambda can write to a list that is gone.
    QStringList order;
    QObject receiver;
    NotificationCenter *hub = NotificationCenter::instance();
    // Writes "signal shown" if the popup is still visible when the signal arrives. The expected
    // plain "signal" thus also proves that the popup was hidden first.
    auto announced = [this, &order] { order << (popup && popup->isVisible() ? "signal shown" : "signal"); };
    QObject::connect(hub, &NotificationCenter::signal_responderClicked, &receiver, announced);
    QObject::connect(hub, &NotificationCenter::signal_redPacketClicked, &receiver, announced);
    QObject::connect(hub, &NotificationCenter::signal_randomRollCall, &receiver, announced);
    // A direct connection records the report at the moment it is emitted, which the comparison of
    // order relies on.
    QObject::connect(SensorsReportManager::instance(), &SensorsReportManager::signal_report, &receiver,
                     [&order](const QString &event, const QVariantMap &) { order << event; }, Qt::DirectConnection);
    struct Case
    {
        const char *button;
        std::string order;
    };
    // The red packet is announced before it is reported; the other two are reported first.
    const QList<Case> cases{
        {"responder", "PC_Quickquestion_Click, signal"},
        {"NormalRedPacket", "signal, PC_Redenvelope_Click"},
        {"randomRollcall", "PC_Randomcall_Click, signal"},
    };
    for (const Case &c : cases) {
        order.clear();
        open<SmallClassToolcasePopup>(120);
        popup->show();
        popup->findChild<QAbstractButton *>(c.button)->click();
        EXPECT_EQ(order.join(", ").toStdString(), c.order) << c.button;
        QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
    }
}

TEST_F(ToolCaseTest, XSpacePopupKeepsTheCaseOpenUntilItCloses)
{
    enter("teacher", "smallClass", 2);
    auto *toolcase = open<SmallClassToolcasePopup>(120);
    // Placed low on purpose: 650 + 292 = 942 must reach past the main window's bottom edge for the
    // upward shift to be exercised.
    toolcase->move(600, 650);
    toolcase->show();
    toolcase->findChild<QAbstractButton *>("xSpaceButton")->click();
    QPointer<XRoomPopUp> xroom = toolcase->xRoomPopup();
    ASSERT_FALSE(xroom.isNull());
    EXPECT_EQ(xroom->size(), QSize(200, 292));
    EXPECT_EQ(xroom->x(), 600 - 200 - 3);
    EXPECT_EQ(xroom->y(), mainWindow->height() - 292); // kept inside the main window's height
    EXPECT_TRUE(toolcase->isXRoomShown());

    // Sent by hand, so the result does not depend on whether the platform really moves the
    // activation between windows.
    QEvent deactivate(QEvent::WindowDeactivate);
    QApplication::sendEvent(toolcase, &deactivate);
    EXPECT_FALSE(toolcase->isHidden());

    // Closing emits signal_popClose, which clears the flag and hides the tool case in the same
    // call, so both can be checked straight away.
    xroom->close();
    EXPECT_FALSE(toolcase->isXRoomShown());
    EXPECT_TRUE(popup.isNull() || popup->isHidden());
    QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
}

} // namespace
