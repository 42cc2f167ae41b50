// The tool bar, its pop-out panels and the save popup on their own: what a press chooses, what
// the panels keep, and where the popup stands. The room is not entered; it caches the pen.
#include "WhiteboardClassFixture.h"

#include "adapter/imsession/NotificationCenter.h"
#include "report/SensorsReportManager.h"
#include "view/virovovuviews/SaveBlackboradPopView.h"

#include "ChildTestRun.h"

#include <QCoreApplication>
#include <QCursor>
#include <QLabel>
#include <QLayout>
#include <gtest/gtest.h>

using namespace whiteboardtest;

namespace {

// Gives each test a fresh bar bound to the teacher's room, so a press on the bar can be checked by
// the pen type, font size or pen option that the room then reports.
class ToolbarTest : public WhiteboardClassFixture
{
protected:
    void SetUp() override
    {
        WhiteboardClassFixture::SetUp();
        // The operate flag sits on a process-wide singleton. It is raised before the bar is built
        // and lowered again in TearDown, or it would leak into whichever test runs next.
        serializationCenter::instance()->setUserOperateEnabled(true);
        bar = std::make_unique<VirovovuFrame>(nullptr);
        // The room is handed over before the layout is made, and the frames built inside the tests
        // below keep the same order.
        bar->setVirovovuRoom(teacher.room.data());
        bar->initLayout();
    }
    void TearDown() override
    {
        // The bar was given a raw pointer to the room, so it has to go before the base fixture's
        // TearDown runs.
        bar.reset();
        serializationCenter::instance()->setUserOperateEnabled(false);
        WhiteboardClassFixture::TearDown();
    }
    std::unique_ptr<VirovovuFrame> bar;
};

// The save popup shown from a button at (800, 300), 40 by 40; the popup is the test's to delete.
struct ShownSavePopup
{
    ShownSavePopup()
    {
        anchor.setGeometry(800, 300, 40, 40);
        anchor.show();
        // Created without a parent, so no Qt object deletes it; each test ends by deleting it
        // through a QPointer.
        popup = new SaveBlackboradPopView(nullptr);
        popup->init();
        popup->showPopView(true, &anchor);
    }
    QWidget anchor;
    // A QPointer turns null if the popup is deleted elsewhere, so a test can tell a hidden popup
    // from a destroyed one, and deleting a null one does nothing.
    QPointer<SaveBlackboradPopView> popup;
};

// The bar's items as one line: "+5" a spacing, "doc" a button without its "Button", "26x1" a
// separator by its size.
QString layoutLine(const VirovovuFrame &bar)
{
    // The bar's layout is reached through the parent widget of its document button. The button
    // must therefore exist even for a profile that does not list it, as in the FloatingWithGrips
    // case; otherwise the line reads "no layout" and the comparison fails.
    const VirovovuButton *doc = bar.button("docButton");
    const QLayout *layout = doc && doc->parentWidget() ? doc->parentWidget()->layout() : nullptr;
    if (!layout)
        return QStringLiteral("no layout");
    QStringList items;
    for (int i = 0; i < layout->count(); ++i) {
        QLayoutItem *item = layout->itemAt(i);
        if (const QWidget *w = item->widget()) {
            // Buttons are told from separators by type, as both are plain widgets to the layout.
            // "Button" has six letters, so "docButton" becomes "doc".
            if (qobject_cast<const QPushButton *>(w))
                items << w->objectName().chopped(6);
            else
                items << QStringLiteral("%1x%2").arg(w->width()).arg(w->height());
        } else if (const QSpacerItem *spacer = item->spacerItem()) {
            // A box layout's spacing has its length along the bar and 0 across it, so the larger
            // of the two is the spacing in either direction. An item that is neither widget nor
            // spacer adds nothing to the line.
            items << QStringLiteral("+%1").arg(qMax(spacer->sizeHint().width(), spacer->sizeHint().height()));
        }
    }
    return items.join(QLatin1Char(' '));
}

// One profile and the bar expected from it; the line is written in the form that layoutLine
// returns.
struct LayoutCase
{
    // Also becomes the suffix of the test's name, so it may hold just the characters GoogleTest
    // accepts there: no spaces or punctuation.
    const char *name;
    const char *virovovu; // the tool bar's profile section
    // Passed to the bar before initLayout, which is when the extra leading items are laid out.
    bool floating;
    bool vertical;
    const char *line;
};

// GoogleTest finds this overload by the argument's type and prints the case's name in a failure
// instead of the raw bytes of the struct.
void PrintTo(const LayoutCase &c, std::ostream *os)
{
    *os << c.name;
}

// Only a signed-in teacher in a class: nothing reads the profile before the test has written it.
class ToolbarLayoutTest : public contexttest::ContextFixture, public ::testing::WithParamInterface<LayoutCase>
{
};

} // namespace

// The profile is read once per process, so each layout is tried in a process of its own.
TEST_P(ToolbarLayoutTest, TheProfileOrdersTheButtonsAndSeparatorsOfTheBar)
{
    // The parent process does nothing but start this same test again in a child and take over its
    // result. It returns before start(), so its own one reading of the profile is not spent on
    // this case.
    if (!qortest::runningAsTestChild()) {
        EXPECT_TRUE(qortest::runCurrentTestInChild());
        return;
    }
    // Written before start() so that the first reading already finds it. The case's JSON text
    // replaces %1 as it stands, so it must be a complete JSON object.
    writeAppFile(QStringLiteral("profile.ini"),
                 QStringLiteral(R"({"default": {"ui": {"virovovu": %1}}})").arg(GetParam().virovovu).toUtf8());
    start();
    signIn(QStringLiteral("teacher"), QStringLiteral("t1"));
    enterClass({{"id", "c1"}, {"category", "1vsN"}, {"teacher_id", "t1"}, {"status", 2}});
    VirovovuFrame bar(nullptr);
    bar.setFloating(GetParam().floating);
    bar.initLayout();
    EXPECT_EQ(bar.isVertical(), GetParam().vertical);
    // Equal minimum and maximum fix the bar's thickness at 50: the width of a vertical bar, the
    // height of a horizontal one.
    EXPECT_EQ(GetParam().vertical ? bar.minimumWidth() : bar.minimumHeight(), 50);
    EXPECT_EQ(GetParam().vertical ? bar.maximumWidth() : bar.maximumHeight(), 50);
    EXPECT_EQ(layoutLine(bar).toStdString(), GetParam().line);
    // No case lists the select button, yet the bar still owns it and keeps it hidden, while the
    // pen is listed in every case. isHidden is asked because the bar itself is not shown, which
    // would make isVisible false for both.
    EXPECT_TRUE(bar.button("selectButton")->isHidden());
    EXPECT_FALSE(bar.button("penButton")->isHidden());

    // Laid out again, the bar keeps its buttons and leaves no item of the first layout behind.
    const VirovovuButton *pen = bar.button("penButton");
    bar.initLayout();
    // The same pointer shows that the second layout reuses the button, so pointers held by callers
    // stay valid.
    EXPECT_EQ(bar.button("penButton"), pen);
    EXPECT_EQ(layoutLine(bar).toStdString(), GetParam().line);
}

// In these cases "|" becomes a line across the bar, 26x1 when vertical and 1x26 when horizontal. A
// vertical bar also gets a line before undo without being asked: "pen", "undo" gives "pen 26x1
// undo", but "pen undo" when horizontal. A missing layout key means vertical, while "Vertical"
// with a capital does not match and gives horizontal. An unknown name such as "nothing" leaves no
// item, and floating puts two short lines with their spacings in front.
INSTANTIATE_TEST_SUITE_P(
    Layouts, ToolbarLayoutTest,
    ::testing::Values(
        LayoutCase{"WithoutTheLayoutKey", R"({"buttons": ["doc", "|", "pen", "undo", "redo"]})", false, true,
                   "+5 doc 26x1 pen 26x1 undo redo +5"},
        LayoutCase{"Horizontal", R"({"layout": "horizontal", "buttons": ["doc", "|", "pen", "undo", "redo"]})", false,
                   false, "+5 doc 1x26 pen undo redo +5"},
        LayoutCase{"AnyOtherTextIsHorizontal", R"({"layout": "Vertical", "buttons": ["doc", "pen"]})", false, false,
                   "+5 doc pen +5"},
        LayoutCase{"FloatingWithGrips", R"({"layout": "vertical", "buttons": ["pen", "nothing", "undo"]})", true,
                   true, "+5 +5 16x1 16x1 +5 pen 26x1 undo +5"},
        LayoutCase{"FloatingHorizontal", R"({"layout": "horizontal", "buttons": ["doc", "pen"]})", true, false,
                   "+5 +5 1x16 1x16 +5 doc pen +5"}),
    [](const ::testing::TestParamInfo<LayoutCase> &info) { return std::string(info.param.name); });

TEST_F(ToolbarTest, TheProfilesButtonsStandInAVerticalBarFiftyWide)
{
    EXPECT_TRUE(bar->isVertical());
    EXPECT_EQ(bar->width(), 50);
    for (const char *name : {"docButton", "selectButton", "penButton", "imageButton", "undoButton", "redoButton"}) {
        ASSERT_NE(bar->button(name), nullptr) << name;
        // The bar is never shown here, so isHidden tells whether the button itself was hidden;
        // isVisible would be false for all of them.
        EXPECT_FALSE(bar->button(name)->isHidden()) << name;
    }
    EXPECT_FALSE(bar->button("undoButton")->isEnabled());
    EXPECT_TRUE(bar->button("penButton")->hasMore());
    EXPECT_TRUE(bar->button("smartEraserButton")->hasMore()); // a teacher's eraser opens its panel

    VirovovuFrame share(nullptr);
    // Both settings are made before initLayout, because a refused image button is not hidden but
    // never created, and button() then returns null.
    share.setImageButtonAllowed(false);
    share.setFloating(true);
    share.initLayout();
    EXPECT_EQ(share.button("imageButton"), nullptr);
}

TEST_F(ToolbarTest, TheDocumentButtonEndsDrawingOnceAndAToolStartsItAgain)
{
    // The signal's argument tells whether drawing is on. The count therefore shows both the
    // switches that happen and the repeated presses that cause none.
    QSignalSpy modes(bar.get(), &VirovovuFrame::signal_switchVirovovuMode);
    bar->clickButtonByName("laserButton");
    EXPECT_EQ(teacher.room->getPenType(), Virovovu::PenTypeLaser);
    ASSERT_EQ(modes.count(), 1);
    EXPECT_TRUE(modes[0][0].toBool());
    bar->clickButtonByName("docButton");
    bar->clickButtonByName("docButton");
    // Three presses so far but two signals: the laser turned drawing on, the first document press
    // turned it off, and the second document press changed nothing.
    ASSERT_EQ(modes.count(), 2);
    EXPECT_FALSE(modes[1][0].toBool());
    EXPECT_EQ(teacher.room->getPenType(), Virovovu::PenTypeDoc);
    EXPECT_TRUE(bar->button("docButton")->isChecked());
    // Undo is not checkable: the document gives way to the select tool and drawing resumes.
    bar->setButtonEnabled("undoButton", true);
    bar->clickButtonByName("undoButton");
    EXPECT_FALSE(bar->button("docButton")->isChecked());
    EXPECT_TRUE(bar->button("selectButton")->isChecked());
    EXPECT_EQ(modes.count(), 3);
    // The last button's name is not the checked one here: select is checked, yet the name is still
    // that of the document button.
    EXPECT_EQ(bar->lastButtonName(), "docButton");

    // Other folders select the document by name.
    ASSERT_TRUE(QMetaObject::invokeMethod(bar.get(), "selectDoc"));
    EXPECT_TRUE(bar->button("docButton")->isChecked());
}

// Case one: the bar is drawing and disabled, so the document is chosen, one mode signal comes and
// the bar stays disabled. Case two: the document is already checked, so nothing is sent. Case
// three: the document button is disabled, so the tool in use stays.
TEST_F(ToolbarTest, TheDocumentDefaultModeClicksTheDocumentButtonOnlyWhereItCanBeClicked)
{
    enterClass({{"id", "c1"}, {"category", "1vs1"}, {"teacher_id", "t1"}, {"status", 2}});
    const struct
    {
        const char *name;
        // When true, the select tool is pressed first, so that the document is not the current
        // choice when the recover call arrives.
        bool drawingBefore;
        bool barEnabled;
        bool docEnabled;
        bool docChosen;
        // True when the call must really press the document button: the room's pen type becomes
        // the document's and one mode signal is sent. It differs from docChosen when the document
        // was chosen beforehand.
        bool penTypeDoc;
    } cases[] = {
        {"drawing on a bar disabled for the restore", true, false, true, true, true},
        {"the document already shown", false, true, true, true, false},
        {"the document button disabled for the class", true, true, false, false, false},
    };
    for (const auto &c : cases) {
        SCOPED_TRACE(c.name);
        VirovovuFrame frame(nullptr);
        frame.setVirovovuRoom(teacher.room.data());
        frame.initLayout();
        if (c.drawingBefore)
            frame.clickButtonByName("selectButton");
        if (!c.docEnabled)
            frame.setDocEnabled(false);
        // Done last, since the select press above needs a bar that still takes presses.
        frame.enable(c.barEnabled);
        // All cases share one room, so the pen type left by one is carried into the next. A case
        // that must change nothing is compared with the value read here, not with a fixed one.
        const int penTypeBefore = teacher.room->getPenType();
        // Attached after the preparation, so the signal sent by the select press is not counted.
        QSignalSpy modes(&frame, &VirovovuFrame::signal_switchVirovovuMode);

        ASSERT_TRUE(QMetaObject::invokeMethod(&frame, "onRecoverCall"));
        EXPECT_EQ(frame.button("docButton")->isChecked(), c.docChosen);
        EXPECT_EQ(teacher.room->getPenType(), c.penTypeDoc ? int(Virovovu::PenTypeDoc) : penTypeBefore);
        EXPECT_EQ(modes.count(), c.penTypeDoc ? 1 : 0);
        // Whatever the call does to reach the document button, the bar must end up as enabled or
        // disabled as it was.
        EXPECT_EQ(frame.isEnabled(), c.barEnabled);
    }
}

TEST_F(ToolbarTest, PanelChoicesBecomeThePenOfTheRoom)
{
    bar->clickButtonByName("textButton");
    VirovovuPopFrame *text = bar->popFrame(VirovovuPopFrame::TextPanel);
    ASSERT_NE(text, nullptr);
    EXPECT_EQ(teacher.room->getPenType(), Virovovu::PenTypeText);
    // The text panel's starting size reaches the room with the button press, before anything is
    // chosen in the panel.
    EXPECT_EQ(teacher.room->getFontSize(), 15);
    click(text->findChild<QPushButton *>("popTextButton_3"));
    EXPECT_EQ(teacher.room->getFontSize(), 30);
    EXPECT_EQ(bar->textSizeName(), "popTextButton_3");

    // The eraser: then clear goes back to the tool used before it.
    bar->clickButtonByName("penButton");
    // For a teacher this press just opens the panel, so the room keeps the pen until an eraser is
    // chosen there.
    bar->clickButtonByName("smartEraserButton");
    VirovovuPopFrame *eraser = bar->popFrame(VirovovuPopFrame::EraserPanel);
    ASSERT_NE(eraser, nullptr);
    EXPECT_EQ(eraser->size(), QSize(96, 80));
    EXPECT_EQ(teacher.room->getPenType(), Virovovu::PenTypePen); // a teacher chooses in the panel
    click(eraser->findChild<QPushButton *>("smartEraserButton"));
    EXPECT_EQ(teacher.room->getPenType(), Virovovu::PenTypeEraser);
    EXPECT_EQ(teacher.room->getPenOption(), 6);
    click(eraser->findChild<QPushButton *>("clearButton"));
    // Clear is an action and not a tool, so the room returns to the pen that was chosen before the
    // eraser.
    EXPECT_EQ(teacher.room->getPenType(), Virovovu::PenTypePen);
    // The eraser panel's actions are not checkable; its stored choice still comes back with the button.
    bar->clickButtonByName("smartEraserButton");
    EXPECT_EQ(teacher.room->getPenType(), Virovovu::PenTypeEraser);
    // Back to a plain pen first, so that the line type seen below can come from nothing but
    // setPen.
    bar->clickButtonByName("penButton");

    // A pen state carried to another bar, as a screen share does.
    bar->setPen("popGreenButton", "popLineButton", "popRudeButton_3");
    EXPECT_EQ(teacher.room->getPenType(), Virovovu::PenTypeLine);
    // setPen takes colour, shape and width in that order, all as button names. Each is read back
    // separately, so swapped arguments would show.
    EXPECT_EQ(bar->penColorName(), "popGreenButton");
    EXPECT_EQ(bar->penShapeName(), "popLineButton");
    EXPECT_EQ(bar->penWidthName(), "popRudeButton_3");
}

TEST_F(ToolbarTest, ColoursByNameAndByValueFallBackToWhite)
{
    EXPECT_EQ(VirovovuFrame::colorFromName("purple"), 0xFF000000u);
    EXPECT_EQ(VirovovuFrame::colorFromName("green"), 0xFF00D122u);
    VirovovuPopFrame pen(VirovovuPopFrame::PenPanel, nullptr);
    EXPECT_EQ(pen.size(), QSize(277, 256));
    // A new pen panel has no colour chosen; white is the answer to an unknown name, not the
    // starting value.
    EXPECT_TRUE(pen.currentColor().isEmpty());
    pen.selectColorByName("popNoSuchButton");
    EXPECT_EQ(pen.currentColor(), "popWhiteButton");
    EXPECT_TRUE(pen.findChild<QPushButton *>("popWhiteButton")->isChecked());
    // Purple is chosen in between so that the next white is a real change and not left over from
    // the unknown name.
    pen.selectColorByValue(0xFF8D6FC6);
    EXPECT_EQ(pen.currentColor(), "popPurpleButton");
    // An opaque value that belongs to no button, so it falls back to white just as an unknown name
    // does.
    pen.selectColorByValue(0xFF123456);
    EXPECT_EQ(pen.currentColor(), "popWhiteButton");
    // The current shape pressed again still tells the bar.
    QSignalSpy presses(&pen, &VirovovuPopFrame::signal_popBtnClick);
    click(pen.findChild<QPushButton *>("popPenButton"));
    EXPECT_EQ(presses.count(), 1);
    EXPECT_EQ(pen.currentCheckedTool(), "popPenButton");
}

TEST_F(ToolbarTest, AnInsertChoiceHidesItsPanel)
{
    VirovovuPopFrame insert(VirovovuPopFrame::InsertPanel, nullptr);
    EXPECT_EQ(insert.size(), QSize(96, 154));
    insert.show();
    QSignalSpy snapshots(NotificationCenter::instance(), &NotificationCenter::signal_scanuploadshot);
    // This panel was not made by the bar, so its presses are passed on by hand to the bar's slot,
    // called by name. With the bar as context object, the connection ends when the bar is
    // destroyed.
    QObject::connect(&insert, &VirovovuPopFrame::signal_popBtnClick, bar.get(), [this](const QString &name) {
        QMetaObject::invokeMethod(bar.get(), "onClickpopBtn", Q_ARG(QString, name));
    });
    click(insert.findChild<QPushButton *>("qrcodeuploadButton"));
    EXPECT_FALSE(insert.isVisible());
    // Panel, bar and centre live on one thread, so the whole chain has run by the time the click
    // returns and no waiting is needed.
    ASSERT_EQ(snapshots.count(), 1);
    EXPECT_EQ(snapshots[0][0].toString(), "dablo");
}

TEST_F(ToolbarTest, TheSavePopupStandsLeftOfItsButtonAndOnlyAsksTheBoards)
{
    ShownSavePopup shown;
    SaveBlackboradPopView *popup = shown.popup;
    QPointer<SaveBlackboradPopView> alive(popup);
    const QWidget &anchor = shown.anchor;
    // The popup is 137 by 72, stands 10 left of the button and is centred on its height. For a
    // button at (800, 300) and 40 tall, x is 800 - 147 = 653 and y is 300 - 16 = 284. The anchor's
    // real position is used because the window system may have moved it.
    EXPECT_EQ(popup->pos(), anchor.mapToGlobal(QPoint(0, 0)) + QPoint(-137 - 10, -(72 - 40) / 2));
    EXPECT_TRUE(popup->isVisible());
    QSignalSpy all(NotificationCenter::instance(), &NotificationCenter::signal_saveAllBlackBoard);
    QSignalSpy single(NotificationCenter::instance(), &NotificationCenter::signal_saveBlackBoard);
    QSignalSpy hidden(popup, &SaveBlackboradPopView::signal_hide);
    click(popup->findChild<QLabel *>("itemLabel"));
    EXPECT_EQ(all.count(), 1);
    // The popup's two labels lead to two different signals, so the silent one is checked as well.
    EXPECT_EQ(single.count(), 0);
    EXPECT_FALSE(popup->isVisible());
    EXPECT_EQ(hidden.count(), 1);
    delete alive.data();
}

TEST_F(ToolbarTest, TheSavePopupHidesWhenAnotherWindowIsActivated)
{
    ShownSavePopup shown;
    SaveBlackboradPopView *popup = shown.popup;
    QPointer<SaveBlackboradPopView> alive(popup);
    ASSERT_TRUE(popup->isVisible());
    QSignalSpy hidden(popup, &SaveBlackboradPopView::signal_hide);
    QEvent deactivate(QEvent::WindowDeactivate);
    // Sent straight to the popup, so the test does not depend on a window manager really
    // activating another window.
    QCoreApplication::sendEvent(popup, &deactivate);
    EXPECT_FALSE(popup->isVisible());
    EXPECT_EQ(hidden.count(), 1);
    ASSERT_FALSE(alive.isNull()); // hiding keeps the popup for the next press
    delete alive.data();
}

TEST_F(ToolbarTest, TheSavePopupHidesOnceWhenTheCursorLeavesIt)
{
    ShownSavePopup shown;
    SaveBlackboradPopView *popup = shown.popup;
    QPointer<SaveBlackboradPopView> alive(popup);
    QSignalSpy hidden(popup, &SaveBlackboradPopView::signal_hide);
    // Moves the real cursor far from the popup, so that the leave events below agree with where
    // the cursor is.
    QCursor::setPos(0, 0);
    QEvent enter(QEvent::Enter);
    QCoreApplication::sendEvent(popup, &enter);
    EXPECT_TRUE(popup->isVisible());
    // The second leave reaches a popup that is already hidden and must not send signal_hide again.
    for (int i = 0; i < 2; ++i) {
        QEvent leave(QEvent::Leave);
        QCoreApplication::sendEvent(popup, &leave);
    }
    EXPECT_FALSE(popup->isVisible());
    EXPECT_EQ(hidden.count(), 1);
    delete alive.data();
}

TEST_F(ToolbarTest, EachSaveChoiceAsksItsBoardsOnceAndReportsItsSaveType)
{
    struct Case
    {
        // Object name of the label to press, by which the popup's child is found.
        const char *label;
        bool all;
        const char *saveType;
    };
    const Case cases[] = {
        {"itemLabelhidechat", false, "save_type_single"},
        {"itemLabel", true, "save_type_all"},
    };
    for (const Case &c : cases) {
        // A choice hides the popup, so each case gets its own popup and its own spies, counting
        // from zero.
        ShownSavePopup shown;
        QPointer<SaveBlackboradPopView> alive(shown.popup);
        QSignalSpy all(NotificationCenter::instance(), &NotificationCenter::signal_saveAllBlackBoard);
        QSignalSpy single(NotificationCenter::instance(), &NotificationCenter::signal_saveBlackBoard);
        QStringList reports;
        // Declared after the list the lambda writes to, so it is destroyed first and cuts the
        // connection while the list still exists.
        QObject receiver;
        QObject::connect(
            SensorsReportManager::instance(), &SensorsReportManager::signal_report, &receiver,
            [&reports](const QString &event, const QVariantMap &properties) {
                reports << event + ' ' + properties.value(QStringLiteral("save_type")).toString();
            },
            Qt::DirectConnection);
        click(shown.popup->findChild<QLabel *>(c.label));
        EXPECT_EQ(all.count(), c.all ? 1 : 0) << c.label;
        EXPECT_EQ(single.count(), c.all ? 0 : 1) << c.label;
        EXPECT_FALSE(shown.popup->isVisible()) << c.label;
        // The reports are joined with ", ", so a second report, or one with another save type,
        // would make the text differ.
        EXPECT_EQ(reports.join(", ").toStdString(), std::string("PC_Save_Single_Click ") + c.saveType) << c.label;
        delete alive.data();
    }
}
