/*
 * Runs the shared window helpers against made-up screens and against real main window, dialog and
 * toast objects. Placement tests set a ScreenLayout override and compare exact coordinates; dialog
 * tests register a callback first, because the call under test blocks until that callback closes
 * the dialog. The screen override, the UI settings, the toast manager and the window host are
 * process-wide, so what a test changes there lasts until it is put back.
 */
#include "utils/viewutility/ViewUtility.h"

#include "TestSupport.h"
#include "tests/NextModalDialog.h"
#include "adapter/imsession/NotificationCenter.h"
#include "utils/uisettings/UISettings.h"
#include "utils/viewutility/ScreenLayout.h"
#include "utils/viewutility/WindowHost.h"
#include "view/MainWindow.h"
#include "view/MainWindowHost.h"
#include "view/SchedulePage.h"
#include "view/common/ToastTipManager.h"
#include "view/dialog/ConfirmDialog.h"

#include <QApplication>
#include <QDialog>
#include <QKeyEvent>
#include <QLabel>
#include <QPointer>
#include <QPushButton>
#include <QTemporaryDir>
#include <QTimer>
#include <QToolButton>
#include <gtest/gtest.h>
#include <functional>
#include <memory>

namespace {

// QRect's right edge is inclusive: this screen ends at x 1919 and the next begins at 1920, so the
// two touch without a gap.
const QRect kLeftScreen(0, 0, 1920, 1080);
const QRect kRightScreen(1920, 0, 1920, 1080);

ScreenLayout sideBySide(int primaryIndex = 0)
{
    // The index picks the primary screen; tests pass 1 to tell a fallback to the primary screen
    // from a result on the left one.
    return ScreenLayout{{kLeftScreen, kRightScreen}, primaryIndex};
}

using dialogtest::onNextModalDialog;

// Records the pop-up windows announced for screen sharing while it lives.
struct PopWindowRecorder
{
    // Declared before the connection, as members are initialised in order and the slot appends to
    // this list.
    QVector<QPair<QWidget *, bool>> announced;
    QMetaObject::Connection connection = QObject::connect(
        NotificationCenter::instance(), &NotificationCenter::signal_showPopWindow,
        [this](QWidget *window, bool shown) { announced.append({window, shown}); });
    // The lambda is connected without a context object, so Qt would go on calling it with a dead
    // recorder if it were not disconnected here.
    ~PopWindowRecorder() { QObject::disconnect(connection); }
};

void clickButton(QWidget *dialog, const char *name)
{
    QPushButton *button = dialog->findChild<QPushButton *>(name);
    // A failed ASSERT leaves this helper only; the caller carries on with the button not clicked.
    ASSERT_NE(button, nullptr) << name;
    button->click();
}

// Fixture for the tests of this suite. It undoes the screen override after each test, but not
// loaded texts, dimensions or the language, which stay in the UISettings singleton.
class ViewUtilityTest : public ::testing::Test
{
protected:
    // Runs after a failed ASSERT too, so a made-up desktop does not leak into the next test.
    void TearDown() override { ScreenLayout::setOverride(std::nullopt); }

    // Loads both tables whatever the language, so a test can also ask getString for a text in a
    // named language.
    void loadTexts(const char *language)
    {
        UISettings *ui = UISettings::instance();
        ui->setLanguage(language);
        ui->loadStrings(":/json/scripts/string-ch.json", "ch");
        ui->loadStrings(":/json/scripts/string-en.json", "en");
    }
};

// --- window placement -------------------------------------------------------------------------

TEST_F(ViewUtilityTest, FitRectInScreenAcceptsOrCorrectsDraggedFrames)
{
    struct Case {
        const char *name;
        QVector<QRect> screens;
        // The frame before the drag. The screen that wholly contains it is the home screen into
        // which a refused position is corrected.
        QRect current;
        QPoint proposed;
        bool accepted;
        QPoint result;
    };
    const QVector<QRect> twoEqual = {kLeftScreen, kRightScreen};
    // The right screen ends at y 719 while the left one goes on to 1079, which leaves an area
    // below it that belongs to no screen.
    const QVector<QRect> shortRight = {kLeftScreen, QRect(1920, 0, 1280, 720)};
    // Each screen loses its top row, so the left one covers y 1 to 1079. Off the bottom, 1000 +
    // 300 passes 1080 and y becomes 1080 - 300 = 780. Off the right, 3700 + 400 passes 3840 and x
    // becomes 3440. Across the border the four corners lie on the desktop, so nothing is corrected
    // even though no single screen holds the frame.
    const Case cases[] = {
        {"inside one screen", twoEqual, {100, 100, 400, 300}, {500, 500}, true, {500, 500}},
        {"across the border of two screens", twoEqual, {100, 100, 400, 300}, {1800, 100}, true, {1800, 100}},
        {"off the left edge", twoEqual, {100, 100, 400, 300}, {-50, 200}, true, {0, 200}},
        {"off the bottom", twoEqual, {100, 100, 400, 300}, {200, 1000}, true, {200, 780}},
        {"into the top pixel row", twoEqual, {100, 100, 400, 300}, {200, 0}, true, {200, 1}},
        {"off the right of the desktop", twoEqual, {2000, 100, 400, 300}, {3700, 100}, true, {3440, 100}},
        // The union is the screens' area, not their bounding box: a corner below the short
        // screen is off the desktop, so the frame is pulled back into its home screen.
        {"corner below a shorter screen", shortRight, {100, 100, 400, 300}, {1800, 600}, true, {1520, 600}},
        {"no home screen", twoEqual, {5000, 5000, 400, 300}, {4000, 100}, false, {4000, 100}},
    };
    for (const Case &c : cases) {
        // The primary index has no part in this check, which goes through the screens alone.
        ScreenLayout::setOverride(ScreenLayout{c.screens, 0});
        int x = c.proposed.x();
        int y = c.proposed.y();
        EXPECT_EQ(fitRectInScreen(x, y, c.current), c.accepted) << c.name;
        // Checked for the refused move as well: without a home screen the coordinates must come
        // back untouched.
        EXPECT_EQ(QPoint(x, y), c.result) << c.name;
    }
}

TEST_F(ViewUtilityTest, ClampRectToScreenMovesAndShrinksIntoTheScreenOfItsCentre)
{
    struct Case {
        const char *name;
        QRect rect;
        bool changed;
        QRect result;
    };
    // The centre picks the screen: the frame at x 1700 has its centre at 1899, still on the left
    // one, and moves to 1920 - 400 = 1520. The oversized frame is first cut to 1920 x 1079, the
    // screen without its top row, and then moved to (0, 1). With the centre on no screen the
    // rectangle stays as it is, although it is off the desktop.
    const Case cases[] = {
        {"inside", {100, 100, 400, 300}, false, {100, 100, 400, 300}},
        {"sticking out right", {1700, 100, 400, 300}, true, {1520, 100, 400, 300}},
        {"sticking out of the second screen's bottom", {2000, 900, 400, 300}, true, {2000, 780, 400, 300}},
        {"over the top row", {100, 0, 400, 300}, true, {100, 1, 400, 300}},
        {"larger than the screen", {-100, -100, 2500, 1500}, true, {0, 1, 1920, 1079}},
        {"centre off every screen", {5000, 100, 400, 300}, false, {5000, 100, 400, 300}},
    };
    ScreenLayout::setOverride(sideBySide());
    for (const Case &c : cases) {
        // The function changes its argument in place, so each case works on a copy.
        QRect rect = c.rect;
        EXPECT_EQ(clampRectToScreen(rect), c.changed) << c.name;
        EXPECT_EQ(rect, c.result) << c.name;
    }
}

TEST_F(ViewUtilityTest, ClampPositionToPrimaryScreenOnlyForFramesOnIt)
{
    // The right screen is primary here, covering x 1920 to 3839.
    ScreenLayout::setOverride(sideBySide(1));
    int x = 3700;
    int y = 0;
    // The primary screen's full geometry: the top row is allowed here.
    EXPECT_TRUE(clampPositionToPrimaryScreen(x, y, QRect(2000, 100, 400, 300)));
    // 3700 + 400 passes 3840, so x becomes 3840 - 400 = 3440.
    EXPECT_EQ(QPoint(x, y), QPoint(3440, 0));

    x = 10;
    y = 10;
    // The current frame lies on the left screen, not the primary one, so the call refuses and
    // leaves x and y alone.
    EXPECT_FALSE(clampPositionToPrimaryScreen(x, y, QRect(100, 100, 400, 300)));
    EXPECT_EQ(QPoint(x, y), QPoint(10, 10));
}

TEST_F(ViewUtilityTest, CenterOnMainWindowScreenFollowsTheVisibleReferenceWindow)
{
    ScreenLayout::setOverride(sideBySide(1));
    QWidget widget;
    widget.resize(400, 300);

    // A null widget is ignored; the call only has to return.
    centerWidgetOnMainWindowScreen(nullptr);
    centerWidgetOnMainWindowScreen(&widget); // no main window: the primary screen
    // (1920 - 400) / 2 = 760 from the left of the right screen, and (1080 - 300) / 2 = 390 from
    // its top.
    EXPECT_EQ(widget.pos(), QPoint(1920 + 760, 390));

    SchedulePage page;

    page.createAndInitMainUi();
    page.hide();
    MainWindow *mainWindow = page.mainWindow();
    mainWindow->hide();
    // Lifts any minimum size, which would otherwise keep the window larger than the sizes set
    // below.
    mainWindow->setMinimumSize(0, 0);
    // The hidden main window is on the left screen and the hidden page on the right, so using the
    // main window as reference would give x 760.
    mainWindow->setGeometry(100, 100, 800, 600);
    page.setGeometry(2100, 100, 800, 600);

    centerWidgetOnMainWindowScreen(&widget); // neither visible
    EXPECT_EQ(widget.pos(), QPoint(1920 + 760, 390));

    page.show();
    centerWidgetOnMainWindowScreen(&widget); // main window hidden: the start page's screen
    EXPECT_EQ(widget.pos(), QPoint(1920 + 760, 390));
    // The page's centre is now at x 699 on the left screen. The result changes to 760, which shows
    // that the page is followed and not just the primary screen.
    page.move(300, 100);
    centerWidgetOnMainWindowScreen(&widget);
    EXPECT_EQ(widget.pos(), QPoint(760, 390));

    page.hide();
    mainWindow->show();
    // With the page hidden again, the main window's centre at x 2399 takes the widget back to the
    // right screen.
    mainWindow->move(2000, 100);
    centerWidgetOnMainWindowScreen(&widget);
    EXPECT_EQ(widget.pos(), QPoint(1920 + 760, 390));

    // The reference window itself is centred on the primary screen, which here is the right one.
    mainWindow->move(100, 100);
    // Odd sizes show the rounding: 1920 - 801 = 1119 halves to 559, and 1080 - 601 = 479 halves to
    // 239.
    mainWindow->resize(801, 601);
    centerWidgetOnMainWindowScreen(mainWindow);
    // The window stood on the left screen. As its own reference it would have stayed there, at x
    // 559.
    EXPECT_EQ(mainWindow->pos(), QPoint(1920 + 559, 239));
}

TEST_F(ViewUtilityTest, CenterOnMainWindowScreenRoundsTowardMinusInfinity)
{
    ScreenLayout::setOverride(ScreenLayout{{kLeftScreen}, 0});
    QWidget widget;
    widget.resize(1921, 1081);
    centerWidgetOnMainWindowScreen(&widget);
    // 1920 - 1921 = -1, and shifting right by one keeps -1 where a division by 2 would give 0.
    EXPECT_EQ(widget.pos(), QPoint(-1, -1));
}

TEST_F(ViewUtilityTest, CenterOnParentPlacesChildrenInParentCoordinates)
{
    QWidget parent;
    parent.resize(400, 300);
    QWidget child(&parent);
    child.resize(101, 50);
    centerWidgetOnParent(&child, &parent);
    // A child without the window flag is moved in its parent's coordinates, and no screen is
    // consulted: (400 - 101) / 2 = 149 and (300 - 50) / 2 = 125.
    EXPECT_EQ(child.pos(), QPoint(149, 125));
    centerWidgetOnParent(nullptr, &parent);
}

TEST_F(ViewUtilityTest, CenterOnParentKeepsWindowsOnTheParentsScreen)
{
    ScreenLayout::setOverride(sideBySide());
    struct Case {
        const char *name;
        QRect parent;
        QSize dialog;
        QPoint result;
    };
    // Here the full screen is used, so y 0 is allowed. By the right edge, 1800 + (100 - 400) / 2 =
    // 1650 would end at 2050, so x becomes 1920 - 400 = 1520. The 2000 wide dialog starts at 700
    // and is pulled to 1920 - 2000 = -80; the left edge is not checked again after that.
    const Case cases[] = {
        {"fits", {100, 100, 800, 600}, {400, 300}, {300, 250}},
        {"pushed right of the left edge", {0, 100, 200, 600}, {400, 300}, {0, 250}},
        {"pushed below the top edge", {100, 0, 800, 100}, {400, 300}, {300, 0}},
        {"pulled left of the right edge", {1800, 100, 100, 600}, {400, 300}, {1520, 250}},
        {"on the second screen", {2000, 500, 400, 500}, {400, 600}, {2000, 450}},
        // Wider than the screen: flush with the right edge, partly left of the screen.
        {"wider than the screen", {1500, 100, 400, 300}, {2000, 200}, {-80, 150}},
    };
    for (const Case &c : cases) {
        QWidget parent;
        parent.setGeometry(c.parent);
        // A QDialog is a window even with a parent, so it takes the branch that works in global
        // coordinates.
        QDialog dialog(&parent);
        dialog.resize(c.dialog);
        centerWidgetOnParent(&dialog, &parent);
        EXPECT_EQ(dialog.pos(), c.result) << c.name;
    }
}

TEST_F(ViewUtilityTest, RestoreMainWindowOnlyWhenMinimised)
{
    SchedulePage page;
    page.createAndInitMainUi();
    MainWindow *mainWindow = page.mainWindow();
    mainWindow->show();
    {
        // The inner block ends this capture, so the check after minimising reads a log of its own.
        qortest::LogCapture log;
        restoreMainWindow();
        EXPECT_FALSE(log.contains("MainWindow::restore"));
    }
    mainWindow->showMinimized();
    // If the platform did not minimise the window, the restore below would have nothing to do and
    // its checks would mean nothing.
    ASSERT_TRUE(mainWindow->isMinimized());
    qortest::LogCapture log;
    restoreMainWindow();
    EXPECT_TRUE(log.contains("MainWindow::restore"));
    EXPECT_FALSE(mainWindow->isMinimized());
    EXPECT_TRUE(mainWindow->isVisible());
}

// --- styles and widgets -----------------------------------------------------------------------

TEST_F(ViewUtilityTest, ImageButtonStyles)
{
    EXPECT_EQ(makeImageButtonStyle(":/icon/a.png", ":/icon/b.png"),
              "QPushButton {image: url(':/icon/a.png'); border: none; background-color:transparent;} "
              "QPushButton:hover{image: url(':/icon/b.png')} QToolTip{background-color:white;color:black;}");
    // The same image fills both the normal and the hover rule, so hovering changes only the
    // background and its rounding.
    EXPECT_EQ(makeImageButtonStyleWithHover(":/icon/a.png", "#1e2030", 4),
              "QPushButton {image: url(':/icon/a.png'); border: none; background-color:transparent;} "
              "QPushButton:hover{image: url(':/icon/a.png'); background-color:#1e2030; border-radius:4px;} "
              "QToolTip{background-color:white;color:black;}");
}

TEST_F(ViewUtilityTest, ElidedLabelTextFitsTheLabelPlusTheExtraWidth)
{
    // A null label is ignored.
    setElidedLabelText(nullptr, "text", 0);

    QLabel label;
    label.resize(120, 20);
    // 200 characters, meant to be too long for the widest limit tried below.
    const QString longText = QString("classroom ").repeated(20);
    const QFontMetrics metrics = label.fontMetrics();

    setElidedLabelText(&label, "short", 0);
    EXPECT_EQ(label.text(), "short");

    // The limits are 120, 160 and 80 pixels; a negative extra keeps part of the label free.
    for (int extra : {0, 40, -40}) {
        setElidedLabelText(&label, longText, extra);
        // U+2026 is the single ellipsis character that elidedText puts in place of the cut end.
        EXPECT_TRUE(label.text().endsWith(QChar(0x2026))) << extra;
        EXPECT_LE(metrics.horizontalAdvance(label.text()), 120 + extra) << extra;
        // Guards against a label that meets the width limit only by being empty.
        EXPECT_GT(metrics.horizontalAdvance(label.text()), 0) << extra;
    }
}

TEST_F(ViewUtilityTest, CreateToolButtonTakesItsToolTipFromTheTable)
{
    loadTexts("en");
    QWidget parent;
    QToolButton *button = createToolButton(&parent, "okTool", "ok", 32, 24);
    EXPECT_EQ(button->parent(), &parent);
    EXPECT_EQ(button->objectName(), "okTool");
    EXPECT_EQ(button->toolTip(), "Ok");
    EXPECT_EQ(button->size(), QSize(32, 24));
    // setFixedSize works by making the minimum and the maximum the same.
    EXPECT_EQ(button->minimumSize(), button->maximumSize());
    EXPECT_EQ(button->sizePolicy().horizontalPolicy(), QSizePolicy::Fixed);
    EXPECT_EQ(button->sizePolicy().verticalPolicy(), QSizePolicy::Fixed);
    EXPECT_EQ(button->styleSheet(), "QToolTip{background-color:white;color:black;}");
    // An unknown key still yields a button, just without a tooltip.
    EXPECT_TRUE(createToolButton(&parent, "none", "noSuchTooltipKey", 10, 10)->toolTip().isEmpty());
}

TEST_F(ViewUtilityTest, ExploreFrameWidthComesFromTheDimensionTable)
{
    UISettings *ui = UISettings::instance();
    ui->loadDimensions(":/json/scripts/dimen.json");
    // 240 is also the fallback in getExploreFrameWidth, so it takes the 300 below to show that the
    // table is read.
    EXPECT_EQ(getExploreFrameWidth(), 240);
    QTemporaryDir dir;
    // The width is written as a JSON string and must still come back as a number.
    ASSERT_TRUE(qortest::writeFile(dir.filePath("dimen.json"), R"({"exploreFrameWidth": "300"})"));
    ui->loadDimensions(dir.filePath("dimen.json"));
    EXPECT_EQ(getExploreFrameWidth(), 300);
    // Puts the bundled table back, since later tests share the singleton.
    ui->loadDimensions(":/json/scripts/dimen.json");
}

// --- dialogs ----------------------------------------------------------------------------------

TEST_F(ViewUtilityTest, PopTipDialogShowsTheTextAndAnnouncesTheWindow)
{
    SchedulePage page;
    page.createAndInitMainUi();
    page.mainWindow()->show();
    // Must exist before the dialog is opened, as the first announcement is made before it runs.
    PopWindowRecorder recorder;
    QString shownText;
    QPointer<QWidget> shown;
    onNextModalDialog([&](QWidget *dialog) {
        // A QPointer, so that the end of the test can see the dialog being deleted.
        shown = dialog;
        shownText = dialog->findChild<QLabel *>("text")->text();
        // One announcement while the dialog is open: screen sharing hears of the window before the
        // dialog runs, and of its end only afterwards.
        EXPECT_EQ(recorder.announced.size(), 1);
        clickButton(dialog, "okButton");
    });
    qortest::LogCapture log;
    popTipDialog("the class is over", true, page.mainWindow());
    EXPECT_EQ(shownText, "the class is over");
    EXPECT_TRUE(log.contains("popTipDialog:the class is over"));
    ASSERT_EQ(recorder.announced.size(), 2);
    // Compared before the deferred delete below, which clears the QPointer.
    EXPECT_EQ(recorder.announced.at(0), qMakePair(shown.data(), true));
    EXPECT_EQ(recorder.announced.at(1), qMakePair(shown.data(), false));
    // popTipDialog only calls deleteLater. No event loop runs at this level, so the pending
    // deletion is carried out by hand.
    QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
    EXPECT_TRUE(shown.isNull());
}

// Dialog texts come from web pages and servers too: each call's line holds the text escaped, so a
// line break in it cannot split the log line or forge another one.
TEST_F(ViewUtilityTest, DialogTextsAreLoggedOnOneLine)
{
    // Holds a line feed, a carriage return and a tab, each of which must appear in the log as a
    // backslash and a letter.
    const QString text = QStringLiteral("first\n[WARNING]forged\r\tend");
    // No main window is needed: both functions log before they ask for a dialog.
    const struct {
        const char *label;
        std::function<void()> pop;
    } cases[] = {
        {"popTipDialog:", [&] { popTipDialog(text); }},
        {"popInquiryDlg:", [&] { popInquiryDlg(text); }},
    };
    for (const auto &c : cases) {
        qortest::LogCapture log;
        c.pop();
        const QStringList lines = log.messagesWith(c.label);
        // ASSERT rather than EXPECT, as the next check takes the first line and needs one to
        // exist.
        ASSERT_EQ(lines.size(), 1) << c.label;
        EXPECT_EQ(lines.first(), QString::fromLatin1(c.label) + QStringLiteral("first\\n[WARNING]forged\\r\\tend"))
            << c.label;
        EXPECT_FALSE(log.contains(QStringLiteral("\n"))) << c.label;
    }
}

TEST_F(ViewUtilityTest, PopTipDialogWithoutMainWindowShowsNothing)
{
    // The test depends on no main window being left over from an earlier one.
    ASSERT_EQ(MainWindow::instance(), nullptr);
    popTipDialog("nobody sees this");
    EXPECT_EQ(QApplication::activeModalWidget(), nullptr);
}

TEST_F(ViewUtilityTest, PopTipDialogWithKeyShowsTheKeysText)
{
    loadTexts("ch");
    SchedulePage page;
    page.createAndInitMainUi();
    page.mainWindow()->show();
    QString shownText;
    onNextModalDialog([&](QWidget *dialog) {
        shownText = dialog->findChild<QLabel *>("text")->text();
        // Closes the tip with Escape instead of its button, so this way out must also end the
        // blocking call.
        QKeyEvent escape(QEvent::KeyPress, Qt::Key_Escape, Qt::NoModifier);
        QApplication::sendEvent(dialog, &escape);
    });
    qortest::LogCapture log;
    popTipDialogWithKey("joinfailed", true, nullptr);
    EXPECT_EQ(shownText, UISettings::instance()->getString("joinfailed", "ch"));
    // The second line is written after the dialog has run, so both being there shows that the call
    // came to its end.
    EXPECT_EQ(log.messages().filter("popTipDialogWithKey"),
              QStringList({"popTipDialogWithKey joinfailed", "popTipDialogWithKey end...joinfailed"}));
}

TEST_F(ViewUtilityTest, PopTipDialogWithKeyWithoutTextShowsNothing)
{
    SchedulePage page;
    page.createAndInitMainUi();
    page.mainWindow()->show();
    PopWindowRecorder recorder;
    qortest::LogCapture log;
    popTipDialogWithKey("noSuchTipKey", true, nullptr);
    // The closing log line is missing because a key without a text returns before any dialog is
    // made.
    EXPECT_EQ(log.messages(), QStringList({"popTipDialogWithKey noSuchTipKey"}));
    EXPECT_TRUE(recorder.announced.isEmpty());
}

TEST_F(ViewUtilityTest, PopInquiryDlgIsTrueOnlyForOk)
{
    SchedulePage page;
    page.createAndInitMainUi();
    page.mainWindow()->show();
    struct Case {
        const char *name;
        std::function<void(QWidget *)> answer;
        bool expected;
    };
    // Four ways to close the question. Cancel, Escape and the window's close control must all
    // count as no.
    const Case cases[] = {
        {"ok", [](QWidget *d) { clickButton(d, "okButton"); }, true},
        {"cancel", [](QWidget *d) { clickButton(d, "cancelButton"); }, false},
        {"escape", [](QWidget *d) {
             QKeyEvent escape(QEvent::KeyPress, Qt::Key_Escape, Qt::NoModifier);
             QApplication::sendEvent(d, &escape);
         }, false},
        {"close control", [](QWidget *d) { d->close(); }, false},
    };
    for (const Case &c : cases) {
        QString content;
        onNextModalDialog([&](QWidget *dialog) {
            // Read before the answer closes the dialog.
            content = qobject_cast<ConfirmDialog *>(dialog)->content();
            c.answer(dialog);
        });
        EXPECT_EQ(popInquiryDlg("leave?", "the class goes on", page.mainWindow()), c.expected) << c.name;
        EXPECT_EQ(content, "the class goes on") << c.name;
    }
}

// A classroom page that goes away while one of its dialogs is open takes the dialog with it: the
// call ends without touching it, an inquiry without an answer.
TEST_F(ViewUtilityTest, ADialogDeletedWithItsParentWhileOpenEndsTheCallCleanly)
{
    // Needed by the keyed tip: without a text it would return early and never open the dialog that
    // the callback acts on.
    loadTexts("en");
    SchedulePage page;
    page.createAndInitMainUi();
    page.mainWindow()->show();
    struct Case {
        const char *name;
        // The tips return nothing, so their lambdas return false to share one table with the
        // inquiry.
        std::function<bool(QWidget *)> pop;
        // Of the three, only popTipDialog announces its window to screen sharing.
        bool announced;
    };
    const Case cases[] = {
        {"tip", [](QWidget *parent) { popTipDialog("the class is over", true, parent); return false; }, true},
        {"tip with key", [](QWidget *parent) { popTipDialogWithKey("joinfailed", true, parent); return false; }, false},
        {"inquiry", [](QWidget *parent) { return popInquiryDlg("leave?", QString(), parent); }, false},
    };
    for (const Case &c : cases) {
        PopWindowRecorder recorder;
        // Allocated with new, as the callback deletes it while the dialog is still running.
        auto *holder = new QWidget;
        // Deleting the parent deletes the dialog inside its own modal run. The caller's QPointer
        // turns null, which keeps it from calling deleteLater on a dead object.
        onNextModalDialog([&](QWidget *) { delete holder; });
        EXPECT_FALSE(c.pop(holder)) << c.name;
        // Only the opening is announced: the deleted window is named to nobody afterwards.
        EXPECT_EQ(recorder.announced.size(), c.announced ? 1 : 0) << c.name;
        // The main window must have dropped its registration too, or the next case would wait for
        // a dialog that no longer exists.
        EXPECT_TRUE(page.mainWindow()->hasNoModalDialog()) << c.name;
        QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
    }
}

TEST_F(ViewUtilityTest, PopInquiryDlgIsFalseWithoutMainWindow)
{
    // No dialog can be made, and that counts as a no.
    EXPECT_FALSE(popInquiryDlg("no main window"));
    EXPECT_EQ(QApplication::activeModalWidget(), nullptr);
}

TEST_F(ViewUtilityTest, PopInquiryDlgWaitsWhileAnotherDialogIsOpen)
{
    SchedulePage page;
    page.createAndInitMainUi();
    page.mainWindow()->show();
    QDialog other;
    other.show();
    // Registered by hand, since a plain QDialog does not tell the main window about itself.
    page.mainWindow()->setModalDialog(&other);
    // The open dialog closes once the question waits on it (the first events handled are those of
    // its waiting loop); only then is the question shown and answered.
    QTimer::singleShot(0, &other, [&] {
        // The other dialog was opened with show and is not modal, so nothing modal may be active
        // while the question waits.
        EXPECT_EQ(QApplication::activeModalWidget(), nullptr);
        other.hide();
        // Set up inside the waiting loop, before the question appears, so the callback meets the
        // question and not the other dialog.
        onNextModalDialog([](QWidget *dialog) { clickButton(dialog, "okButton"); });
    });
    qortest::LogCapture log;
    // Blocks through both the wait and the question; the timer above runs during the wait.
    EXPECT_TRUE(popInquiryDlg("another dialog was open"));
    EXPECT_TRUE(log.contains("waiting for the open dialog to close"));
    EXPECT_TRUE(other.isHidden());
    // The other dialog is declared after the page and so destroyed first; the main window must not
    // keep a pointer to it.
    page.mainWindow()->setModalDialog(nullptr);
}

TEST_F(ViewUtilityTest, PopInquiryDlgWithKeyUsesBothTexts)
{
    loadTexts("en");
    SchedulePage page;
    page.createAndInitMainUi();
    page.mainWindow()->show();

    qortest::LogCapture log;
    // The title key decides: without its text the call returns false, even though the content key
    // has one. No callback is set because no dialog opens.
    EXPECT_FALSE(popInquiryDlgWithKey("noSuchInquiryKey", "joinfailed"));
    // A single line, as popInquiryDlg, which logs one of its own, is not reached.
    EXPECT_EQ(log.messages(), QStringList({"popInquiryDlgWithKey:noSuchInquiryKey"}));

    QString text;
    QString content;
    onNextModalDialog([&](QWidget *dialog) {
        text = dialog->findChild<QLabel *>("text")->text();
        content = qobject_cast<ConfirmDialog *>(dialog)->content();
        clickButton(dialog, "okButton");
    });
    EXPECT_TRUE(popInquiryDlgWithKey("closeboxhint", "joinfailed"));
    EXPECT_EQ(text, UISettings::instance()->getString("closeboxhint", "en"));
    EXPECT_EQ(content, UISettings::instance()->getString("joinfailed", "en"));
}

// --- toasts -----------------------------------------------------------------------------------

TEST_F(ViewUtilityTest, ToastShortcutsReachTheToastManager)
{
    loadTexts("en");
    SchedulePage page;
    page.createAndInitMainUi();
    // The main window is up at this point, so the 0 below comes from the manager not being ready,
    // not from a missing window.
    page.mainWindow()->show();
    // No toast until a class board has attached and readied the manager.
    EXPECT_EQ(showToast(StayToast, "reconnecting", 3000), 0);
    ToastTipManager::instance()->attach(page.mainWindow(), 20, 0);
    ToastTipManager::instance()->setReady();
    const int id = showToast(StayToast, "reconnecting", 3000);
    // 0 stands for no toast, and the steps below need a real id.
    ASSERT_GT(id, 0);
    auto toastText = [&] {
        // Carries out pending deletions first, so the label of a closed toast is not found any
        // more.
        QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
        const QList<QLabel *> labels = page.mainWindow()->findChildren<QLabel *>("tipTextLabel");
        // Empty unless exactly one label is found, so two toasts at once would also fail the text
        // checks.
        return labels.size() == 1 ? labels.first()->text() : QString();
    };
    // "reconnecting" is a UI text key and is shown as its text, while the update below is no key
    // and appears as given.
    EXPECT_EQ(toastText(), "Network error, reconnecting...");
    updateToastText(id, "still reconnecting");
    EXPECT_EQ(toastText(), "still reconnecting");
    closeToast(id);
    EXPECT_TRUE(toastText().isEmpty());
    // Detaches the shared manager before the page and its main window are destroyed.
    ToastTipManager::instance()->attach(nullptr, 0, 0);
}

// --- without the client's windows ------------------------------------------------------------

TEST_F(ViewUtilityTest, WithoutTheClientsWindowHostTheShortcutsShowNothing)
{
    // Gives the keyed calls a text, so they get as far as the host instead of returning at the
    // empty-text check.
    loadTexts("en");
    // The main window goes on the left screen and the right one is primary, so centring at 760
    // would reveal that the window was still being used.
    ScreenLayout::setOverride(sideBySide(1));
    SchedulePage page;
    page.createAndInitMainUi();
    MainWindow *mainWindow = page.mainWindow();
    mainWindow->show();
    mainWindow->move(100, 100);
    ToastTipManager::instance()->attach(mainWindow, 20, 0);
    // The manager is attached and ready, so the toast's 0 below can come only from the base host.
    ToastTipManager::instance()->setReady();
    PopWindowRecorder recorder;
    // Swaps the host for the length of the test. As a destructor does the undoing, a failed ASSERT
    // cannot leave later tests without windows.
    struct BaseHost
    {
        BaseHost() { setWindowHost(nullptr); }
        ~BaseHost()
        {
            // The client's host is handed down once at load, so it has to be put back here by
            // hand. This object is declared after the page and destroyed before it, so the manager
            // is detached while the main window still exists.
            setWindowHost(mainWindowHost());
            ToastTipManager::instance()->attach(nullptr, 0, 0);
        }
    } baseHost;

    QWidget widget;
    widget.resize(400, 300);
    centerWidgetOnMainWindowScreen(&widget); // no reference window: the primary screen
    EXPECT_EQ(widget.pos(), QPoint(1920 + 760, 390));
    popTipDialog("nobody sees this", true, mainWindow);
    popTipDialogWithKey("joinfailed");
    EXPECT_FALSE(popInquiryDlg("no window to ask in", "content", mainWindow));
    EXPECT_FALSE(popInquiryDlgWithKey("closeboxhint"));
    EXPECT_EQ(QApplication::activeModalWidget(), nullptr);
    // popTipDialog returns on the null dialog before it announces anything.
    EXPECT_TRUE(recorder.announced.isEmpty());
    EXPECT_EQ(showToast(StayToast, "reconnecting", 3000), 0);
    mainWindow->showMinimized();
    restoreMainWindow();
    // The base host's restore does nothing, so the window stays minimised.
    EXPECT_TRUE(mainWindow->isMinimized());
}

} // namespace
