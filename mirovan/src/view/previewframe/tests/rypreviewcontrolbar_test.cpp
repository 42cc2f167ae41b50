/*
 * Builds a control bar for a seat under different roles, class categories and small-class kinds,
 * and checks which buttons it has, which of them are hidden and how wide it is. Each test enters a
 * class, chooses the small-class kind where it matters and then calls lentTo(), which makes the
 * seat, its holder and a rendered bar. Later changes come through the class controller, the main
 * window or the notification centre, after which the bar is refreshed or refreshes itself on the
 * signal. The order counts, because the set of buttons is fixed by the settings in force when the
 * bar is built.
 */
#include "SeatFixture.h"

#include "adapter/imsession/NotificationCenter.h"
#include "view/MainWindow.h"
#include "view/previewframe/RyPreviewControlBar.h"

#include <QLayout>
#include <QPushButton>
#include <QSignalSpy>
#include <memory>

using namespace seattest;

namespace {

// The full bars that a seat control frame lends: built without a holder, then bound to the
// seat under the pointer and rendered.
class EditionBarTest : public SeatFixture
{
protected:
    ScriptedPlayer player;
    std::unique_ptr<MainWindowPreviewFrame> widget;
    // Holds raw pointers to the player and the seat widget, so at the end it has to go before
    // them.
    std::unique_ptr<PreviewVideoHolder> holder;

    // Takes the bar through its stages in order: setupUi() makes the buttons, the holder is bound,
    // and render() fills in the state for that holder. The bar works on the fixture's holder, so
    // callers keep it local and it is gone before TearDown resets the holder. The main window is
    // its Qt parent, but the unique_ptr deletes it first and Qt then removes it from the parent's
    // children.
    template <class Bar>
    std::unique_ptr<Bar> lentTo(User *user)
    {
        widget.reset(makeSeat(mainWindow.get()));
        holder = std::make_unique<PreviewVideoHolder>(user, VideoSourceRemotePlayer, &player, widget.get(),
                                                      StreamTypeVideoAudio, true);
        auto bar = std::make_unique<Bar>(mainWindow.get(), nullptr);
        bar->setupUi();
        bar->setPreviewHolder(holder.get());
        bar->render();
        return bar;
    }
    // The small-class kind of the settings, chosen after entering: entering a small class resets it.
    void choose(const char *smallClassMode)
    {
        if (*smallClassMode)
            setConfig("smallClassMode", smallClassMode);
    }
    // The buttons in the order of the row that holds them.
    static QStringList buttonNames(const QWidget &bar)
    {
        // findChildren follows the object tree, which need not be the order on screen, so the
        // names are read from the layout. Layout items without a widget, such as spacers, drop out
        // at the qobject_cast. A bar without buttons or without a layout gives an empty list.
        QStringList names;
        const QList<QPushButton *> buttons = bar.findChildren<QPushButton *>();
        if (buttons.isEmpty() || !buttons.first()->parentWidget()->layout())
            return names;
        QLayout *row = buttons.first()->parentWidget()->layout();
        for (int i = 0; i < row->count(); ++i) {
            if (auto *button = qobject_cast<QPushButton *>(row->itemAt(i)->widget()))
                names << button->objectName();
        }
        EXPECT_EQ(names.size(), buttons.size()) << "every button sits in the row";
        return names;
    }
    static bool shown(const QWidget &bar, const char *name)
    {
        QPushButton *button = bar.findChild<QPushButton *>(name);
        // isHidden() tells whether the button itself was hidden; isVisible() would be false as
        // well for a bar that is not on screen. A missing button counts as not shown.
        return button && !button->isHidden();
    }
    void TearDown() override
    {
        setConfig("smallClassMode", "");
        // The holder goes before the widget it points to, and both before the base fixture tears
        // down.
        holder.reset();
        widget.reset();
        SeatFixture::TearDown();
    }
};

TEST_F(EditionBarTest, ButtonsFollowTheViewersRoleTheClassModeAndTheSmallClassKind)
{
    const QStringList teacherSet{"rewardButton", "authorizeButton", "controlCameraButton", "controlMicButton"};
    const QStringList devices{"controlCameraButton", "controlMicButton"};
    struct Case
    {
        const char *role;
        const char *category;
        const char *smallClassMode;
        QStringList buttons;
        int iconSize;
    };
    // Student and assistant get the two device buttons only, and so does the teacher in a large
    // class. The partial kind appends the stage button to the teacher's set, and the large group
    // class drops authorisation. The icons are 30 pixels in 1vs1 and largeClass and 23 in the
    // other rows.
    const Case cases[] = {
        {"teacher", "1vs1", "", teacherSet, 30},
        {"teacher", "1vsN", "", teacherSet, 23},
        {"teacher", "largeClass", "", devices, 30},
        {"student", "1vsN", "", devices, 23},
        {"assistant", "1vsN", "", devices, 23},
        {"teacher", "smallClass", "partial", teacherSet + QStringList{"authorizeStreamButton"}, 23},
        {"teacher", "smallClass", "super", teacherSet, 23},
        {"teacher", "largeGroupClass", "", {"rewardButton", "controlCameraButton", "controlMicButton"}, 23},
    };
    for (const Case &c : cases) {
        enterAs(c.role, c.category);
        choose(c.smallClassMode);
        auto bar = lentTo<RyPreviewControlBar>(student);
        const std::string label = std::string(c.role) + " " + c.category + " " + c.smallClassMode;
        // Compares which buttons exist and in what order, hidden ones included: the stage button
        // is in the list although a render hides it.
        EXPECT_EQ(buttonNames(*bar), c.buttons) << label;
        EXPECT_EQ(bar->iconSize(), c.iconSize) << label;
        for (QPushButton *button : bar->findChildren<QPushButton *>())
            EXPECT_EQ(button->size(), QSize(c.iconSize, c.iconSize)) << label << " " << button->objectName().toStdString();
        EXPECT_TRUE(shown(*bar, "controlMicButton")) << label;
        EXPECT_TRUE(bar->findChild<QPushButton *>("controlMicButton")->styleSheet().contains("bar_mic_open.png")) << label;
    }
}

TEST_F(EditionBarTest, TheWideBarAddsTheCoursewareButtonOnlyWhereCoursewareIsLent)
{
    struct Case
    {
        const char *category;
        const char *smallClassMode;
        bool courseware;
    };
    for (const Case &c : {Case{"1vsN", "", true}, Case{"smallClass", "", true}, Case{"smallClass", "partial", false},
                          Case{"smallClass", "super", false}, Case{"largeGroupClass", "", false}, Case{"1vs1", "", false}}) {
        enterAs("teacher", c.category);
        choose(c.smallClassMode);
        auto bar = lentTo<RyPreviewControlBarEx>(student);
        const std::string label = std::string(c.category) + " " + c.smallClassMode;
        QPushButton *courseware = bar->findChild<QPushButton *>("authorizeCoursewareButton");
        // An assertion, because the lines after it use the pointer wherever the table expects the
        // button.
        ASSERT_EQ(courseware != nullptr, c.courseware) << label;
        EXPECT_EQ(bar->findChild<QPushButton *>("authorizeStreamButton"), nullptr) << label;
        EXPECT_EQ(bar->height(), 24) << label;
        if (!courseware)
            continue;
        // value(0) gives a null string for an empty list, so a missing row fails the comparison
        // instead of reading past the end.
        EXPECT_EQ(buttonNames(*bar).value(0), QStringLiteral("authorizeCoursewareButton")) << label;
        bar->slot_authorizeCoursewareOperation();
        EXPECT_TRUE(courseware->isHidden()) << label;
    }
}

TEST_F(EditionBarTest, WidthAndButtonsFollowTheClassTheGatherViewAndTheScreenShare)
{
    enterAs("teacher", "1vs1", 1);
    auto bar = lentTo<RyPreviewControlBar>(student);
    // Made after lentTo(), so width changes from the first render are not counted.
    QSignalSpy widths(bar.get(), &RyPreviewControlBar::signal_widthChanged);
    // Not in class: two buttons' worth, reward and authorisation hidden.
    bar->refreshButtons();
    // In this test a width is 34 for each button plus 4: two give 72, three 106 and four 140.
    EXPECT_EQ(bar->width(), 72);
    EXPECT_FALSE(shown(*bar, "rewardButton"));
    EXPECT_FALSE(shown(*bar, "authorizeButton"));

    context()->getCurrentClass()->setStatus(2);
    // The bar follows this signal by itself; no refreshButtons() is called before the width is
    // checked.
    emit NotificationCenter::instance()->signal_classStatusUpdated(context()->getCurrentClass());
    EXPECT_EQ(bar->width(), 140);
    EXPECT_TRUE(shown(*bar, "rewardButton"));
    EXPECT_TRUE(shown(*bar, "authorizeButton"));

    ClassController *controller = context()->getClassController();
    // An open gather view takes authorisation away but leaves the reward, which makes three
    // buttons: 3 * 34 + 4 = 106. Each switch is turned back before the next, so that it is tested
    // alone.
    controller->setGatherOpen(true);
    bar->refreshButtons();
    EXPECT_EQ(bar->width(), 106);
    EXPECT_TRUE(shown(*bar, "rewardButton"));
    EXPECT_FALSE(shown(*bar, "authorizeButton"));
    controller->setGatherOpen(false);

    controller->setScreenSharing(true);
    bar->refreshButtons();
    EXPECT_TRUE(shown(*bar, "rewardButton"));
    EXPECT_FALSE(shown(*bar, "authorizeButton"));
    controller->setScreenSharing(false);

    mainWindow->shareScreen();
    bar->refreshButtons();
    EXPECT_EQ(bar->width(), 3 * 34 + 4);
    mainWindow->unshareScreen();

    ASSERT_FALSE(widths.isEmpty());
    EXPECT_EQ(widths.last().at(0).toInt(), bar->width());

    // A seat without a user keeps the last width and says nothing.
    const int before = bar->width();
    const int signalled = widths.count();
    PreviewVideoHolder empty(nullptr, VideoSourceType(0), nullptr, nullptr, StreamTypeNone, true);
    bar->setPreviewHolder(&empty);
    bar->refreshButtons();
    EXPECT_EQ(bar->width(), before);
    EXPECT_EQ(widths.count(), signalled);
    // The empty holder is a local that dies before the bar, so the bar is bound back to the
    // fixture's holder first.
    bar->setPreviewHolder(holder.get());
}

TEST_F(EditionBarTest, TheTeachersOwnSeatIsNarrowAlsoWhileSharing)
{
    enterAs("teacher", "1vs1");
    auto bar = lentTo<RyPreviewControlBar>(teacher);
    EXPECT_EQ(bar->width(), 72);
    mainWindow->shareScreen();
    bar->refreshButtons();
    // Sharing leaves the width of one button: the 30 pixel icon plus 6 and 4 makes 40, down from
    // 72.
    EXPECT_EQ(bar->width(), 30 + 6 + 4);
    mainWindow->unshareScreen();
}

TEST_F(EditionBarTest, TheStageButtonIsHiddenAfterARenderFollowsTheGrantAndSendsTheUserUp)
{
    enterAs("teacher", "smallClass");
    choose("partial");
    auto bar = lentTo<RyPreviewControlBar>(student);
    QPushButton *stage = bar->findChild<QPushButton *>("authorizeStreamButton");
    ASSERT_NE(stage, nullptr);
    EXPECT_TRUE(stage->isHidden());
    EXPECT_TRUE(stage->styleSheet().contains("icon_enter_board"));

    QSignalSpy streams(NotificationCenter::instance(), &NotificationCenter::signal_controlUserStream);
    // click() works on a hidden button as long as it is enabled, so the stage button needs no
    // showing first. One click changes the holder's state and sends the user's id with the stream
    // type.
    stage->click();
    EXPECT_EQ(holder->authorizeState(), 1);
    ASSERT_EQ(streams.count(), 1);
    EXPECT_EQ(streams.at(0).at(0).toString(), QStringLiteral("s1"));
    EXPECT_EQ(streams.at(0).at(1).value<StreamType>(), StreamTypeVideoAudio);

    // The icon changes from enter to leave with the grant; the render that follows hides the
    // button again, whatever its icon.
    bar->updateStageButton();
    EXPECT_TRUE(stage->styleSheet().contains("icon_leave_board"));
    bar->render();
    EXPECT_TRUE(stage->isHidden());

    // Without a seat user the stage button sends nothing.
    PreviewVideoHolder empty(nullptr, VideoSourceType(0), nullptr, nullptr, StreamTypeNone, true);
    bar->setPreviewHolder(&empty);
    // The count stays at 1, the click from before: with no user in the holder there is nobody to
    // send up.
    stage->click();
    EXPECT_EQ(streams.count(), 1);
    bar->setPreviewHolder(holder.get());
}

} // namespace
