/*
 * Checks the popup through which a teacher acts on the whole class at once. A test enters a class
 * with a role and a status and then calls open(), which builds the popup and returns the names of
 * its buttons. Role and status have to be set first, because the popup picks its buttons while it
 * is built. An action must come out of NotificationCenter as one announcement with the right
 * arguments and must leave the popup closed.
 */
#include "view/previewframe/tests/SeatFixture.h"

#include "adapter/imsession/NotificationCenter.h"
#include "view/exploreframe/UserToolCasePopup.h"

#include <QBoxLayout>
#include <QSignalSpy>
#include <QToolButton>

#include <map>

using namespace seattest;

namespace {

class UserToolCaseTest : public SeatFixture
{
protected:
    std::unique_ptr<UserToolCasePopup> popup;
    // Builds a new popup in place of the former one, so a test can call this again after entering
    // with another status or role. The returned names show which actions are offered.
    QStringList open()
    {
        popup = std::make_unique<UserToolCasePopup>(mainWindow.get());
        popup->setPopupWidth(120);
        // Three button rows plus the two 4-pixel gaps at the ends, which make up the 8.
        popup->setPopupHeight(3 * UserToolCasePopup::kRowHeight + 8);
        popup->initPopupStyle();
        QStringList names;
        for (QToolButton *button : popup->findChildren<QToolButton *>())
            names << button->objectName();
        return names;
    }
    void TearDown() override
    {
        // The popup was built on the fixture's main window, so it is destroyed before the base
        // fixture is torn down.
        popup.reset();
        SeatFixture::TearDown();
    }
};

TEST_F(UserToolCaseTest, InClassTheTeacherGetsThreeActions)
{
    enterAs("teacher", "1vsN", 2);
    EXPECT_EQ(open(), (QStringList{"authorizeAllButton", "unauthorizeAll", "rewardAllButton"}));
    // Equal stretches around every button, a 4-pixel gap at either end.
    auto *panel = popup->findChild<QFrame *>("smallclasstoolpopview");
    ASSERT_NE(panel, nullptr);
    auto *column = qobject_cast<QBoxLayout *>(panel->layout());
    ASSERT_NE(column, nullptr);
    QStringList items;
    // Writes the layout out as text from top to bottom: a button by its object name, a spacer by
    // its stretch factor or, when that is 0, by its fixed height. Three buttons, four stretches
    // and two gaps give nine items.
    for (int i = 0; i < column->count(); ++i) {
        QLayoutItem *item = column->itemAt(i);
        if (item->widget())
            items << item->widget()->objectName();
        else if (column->stretch(i) > 0)
            items << QString("stretch %1").arg(column->stretch(i));
        else
            items << QString("gap %1").arg(item->sizeHint().height());
    }
    EXPECT_EQ(items.join(", ").toStdString(), "gap 4, stretch 1, authorizeAllButton, stretch 1, unauthorizeAll, "
                                              "stretch 1, rewardAllButton, stretch 1, gap 4");
    QSignalSpy authorize(NotificationCenter::instance(), &NotificationCenter::signal_authorizeAll);
    // The popup has to be visible first; otherwise the check that the click closed it would prove
    // nothing.
    popup->show();
    popup->findChild<QToolButton *>("unauthorizeAll")->click();
    ASSERT_EQ(authorize.count(), 1);
    // Authorizing and unauthorizing share one signal, and the bool argument tells them apart.
    EXPECT_FALSE(authorize.at(0).at(0).toBool());
    EXPECT_FALSE(popup->isVisible());
}

TEST_F(UserToolCaseTest, EachActionAnnouncesItsOwnSignalOnceAndCloses)
{
    struct Case
    {
        const char *button; // null: the slot that no button calls
        const char *slot;
        const char *signal; // the one announcement expected
        QVariantList arguments;
    };
    const Case cases[] = {
        {"authorizeAllButton", nullptr, "authorizeAll", {true}},
        {"unauthorizeAll", nullptr, "authorizeAll", {false}},
        {"rewardAllButton", nullptr, "rewardAll", {}},
        {nullptr, "slot_onMuteAllAudioBtnClicked", "muteAllAudio", {}},
    };
    enterAs("teacher", "1vsN", 2);
    for (const Case &c : cases) {
        // A fresh popup for each case, because the action of the case before has closed the last
        // one.
        open();
        NotificationCenter *center = NotificationCenter::instance();
        QSignalSpy authorize(center, &NotificationCenter::signal_authorizeAll);
        QSignalSpy reward(center, &NotificationCenter::signal_rewardAll);
        QSignalSpy mute(center, &NotificationCenter::signal_muteAllAudio);
        // All three signals are watched in every case, so an action that sends a second, unrelated
        // announcement fails as well as one that sends none.
        const std::map<QString, QSignalSpy *> spies{
            {"authorizeAll", &authorize}, {"rewardAll", &reward}, {"muteAllAudio", &mute}};
        popup->show();
        if (c.button) {
            auto *button = popup->findChild<QToolButton *>(c.button);
            ASSERT_NE(button, nullptr) << c.button;
            button->click();
        } else {
            // Without a button to click, the slot is called by name through the meta-object;
            // invokeMethod returns false if no such slot exists.
            ASSERT_TRUE(QMetaObject::invokeMethod(popup.get(), c.slot)) << c.slot;
        }
        const QString label = c.button ? c.button : c.slot;
        for (const auto &entry : spies) {
            // The key is a QString, so this compares the text and not two pointers.
            const bool expected = entry.first == c.signal;
            ASSERT_EQ(entry.second->count(), expected ? 1 : 0)
                << label.toStdString() << " " << entry.first.toStdString();
            if (expected)
                EXPECT_EQ(entry.second->at(0), c.arguments) << label.toStdString();
        }
        EXPECT_FALSE(popup->isVisible()) << label.toStdString();
    }
}

TEST_F(UserToolCaseTest, OutsideClassOrForOthersThePanelIsEmpty)
{
    // A teacher gets no buttons with status 1 or 3, in contrast to status 2 above. An assistant
    // gets none even with status 2, so role and status must both fit.
    for (int status : {1, 3}) {
        enterAs("teacher", "1vsN", status);
        EXPECT_TRUE(open().isEmpty()) << status;
    }
    enterAs("assistant", "1vsN", 2);
    EXPECT_TRUE(open().isEmpty());
}

} // namespace
