/*
 * Checks the general question and tip dialog: its layout by kind, its answers, its waiting behind
 * another dialog, its countdown, placement, dragging and painting. A dialog comes from the static
 * create(), runs in exec() or execWaiting(), and is asked for its answer afterwards. Since both
 * calls block, a handler is registered with onNextModalDialog first and acts from inside the loop.
 * Tests that run a loop to an answer need a SchedulePage with its main window, because without one
 * exec() returns at once. The language and the screen layout are shared state, set and restored
 * around the tests.
 */
#include "view/dialog/ConfirmDialog.h"

#include "TestSupport.h"
#include "tests/NextModalDialog.h"
#include "utils/uisettings/UISettings.h"
#include "utils/viewutility/ScreenLayout.h"
#include "view/MainWindow.h"
#include "view/SchedulePage.h"

#include <QApplication>
#include <QDialog>
#include <QKeyEvent>
#include <QLabel>
#include <QMouseEvent>
#include <QPushButton>
#include <QTimer>
#include <gtest/gtest.h>

#include <functional>
#include <memory>

namespace {

using dialogtest::onNextModalDialog;

// The assertion returns from this helper only. If the button is missing, the caller goes on, and a
// dialog waiting for that click stays open.
void click(QWidget *dialog, const char *name)
{
    QPushButton *button = dialog->findChild<QPushButton *>(name);
    ASSERT_NE(button, nullptr) << name;
    button->click();
}

class ConfirmDialogTest : public ::testing::Test
{
protected:
    void SetUp() override
    {
        // The tests that expect exec() to return at once rely on there being no main window; those
        // that need one create their own page.
        ASSERT_EQ(MainWindow::instance(), nullptr);
        UISettings *ui = UISettings::instance();
        ui->setLanguage("en");
        ui->loadStrings(":/json/scripts/string-en.json", "en");
    }
    // The override is static and would otherwise carry its made-up screens into the next test.
    void TearDown() override { ScreenLayout::setOverride(std::nullopt); }

    static std::unique_ptr<ConfirmDialog> make(int kind, const QStringList &texts = {},
                                               const QStringList &names = {}, bool centre = true)
    {
        return std::unique_ptr<ConfirmDialog>(ConfirmDialog::create(nullptr, kind, centre, texts, names));
    }
};

TEST_F(ConfirmDialogTest, ButtonsAndSizeFollowTheKindAndTheFurtherButtons)
{
    // Kind 1 has no cancel button; 2 and the other kind tried here, 5, have one. Further buttons
    // pair texts with names by index, and an entry lacking its partner is dropped: texts A, B with
    // the single name a give one button, and names without texts give none. One further button
    // widens the dialog from 360 to 400, and with a cancel button present OK becomes 150 and
    // cancel 90 wide.
    struct Case {
        const char *name;
        int kind;
        QStringList texts;
        QStringList names;
        QSize dialog;
        int okWidth;
        int cancelWidth; // 0: no cancel button
        QStringList further;
    };
    const Case cases[] = {
        {"tip", 1, {}, {}, {360, 214}, 120, 0, {}},
        {"inquiry", 2, {}, {}, {360, 214}, 120, 120, {}},
        {"inquiry with a further button", 2, {"End class"}, {"endclass"}, {400, 214}, 150, 90, {"endclass"}},
        {"tip with a further button", 1, {"More"}, {"more"}, {400, 214}, 120, 0, {"more"}},
        {"other kinds have a cancel button", 5, {}, {}, {360, 214}, 120, 120, {}},
        {"more texts than names", 2, {"A", "B"}, {"a"}, {400, 214}, 150, 90, {"a"}},
        {"names without texts", 2, {}, {"a"}, {360, 214}, 120, 120, {}},
    };
    for (const Case &c : cases) {
        auto dialog = make(c.kind, c.texts, c.names);
        EXPECT_EQ(dialog->objectName(), "ConfirmDialog");
        EXPECT_EQ(dialog->size(), c.dialog) << c.name;
        QPushButton *ok = dialog->findChild<QPushButton *>("okButton");
        ASSERT_NE(ok, nullptr) << c.name;
        EXPECT_EQ(ok->size(), QSize(c.okWidth, 32)) << c.name;
        EXPECT_EQ(ok->text(), "Ok") << c.name;
        QPushButton *cancel = dialog->findChild<QPushButton *>("cancelButton");
        if (c.cancelWidth == 0) {
            EXPECT_EQ(cancel, nullptr) << c.name;
        } else {
            ASSERT_NE(cancel, nullptr) << c.name;
            EXPECT_EQ(cancel->size(), QSize(c.cancelWidth, 32)) << c.name;
            EXPECT_EQ(cancel->text(), "Cancel") << c.name;
        }
        // Whatever is neither OK nor cancel counts as further, so a stray extra button would fail
        // the comparison too.
        QStringList further;
        for (QPushButton *button : dialog->findChildren<QPushButton *>()) {
            if (button != ok && button != cancel) {
                further << button->objectName();
                EXPECT_EQ(button->size(), QSize(90, 32)) << c.name;
            }
        }
        EXPECT_EQ(further, c.further) << c.name;
    }
}

TEST_F(ConfirmDialogTest, TheMessageIsPlainTextAndTheContentIsOnlyStored)
{
    auto dialog = make(2);
    dialog->setText("<b>Wang</b> asks to check your devices");
    QLabel *text = dialog->findChild<QLabel *>("text");
    EXPECT_EQ(text->text(), "<b>Wang</b> asks to check your devices");
    // Plain text keeps a name or message that contains tags from being rendered as markup.
    EXPECT_EQ(text->textFormat(), Qt::PlainText);
    dialog->setContent("The class goes on without you.");
    EXPECT_EQ(dialog->content(), "The class goes on without you.");
    // The content gets no label of its own; it can only be read back through content().
    EXPECT_EQ(dialog->findChild<QLabel *>("hinttext"), nullptr);
}

TEST_F(ConfirmDialogTest, ButtonCaptionsAndVisibilityChangeOnlyExistingButtons)
{
    auto tip = make(1);
    // Both cancel setters have to tolerate the missing button of a tip, and must not create one.
    tip->setCancelButtonText("Later");
    tip->setCancelButtonVisible(true);
    EXPECT_EQ(tip->findChild<QPushButton *>("cancelButton"), nullptr);
    tip->setOkButtonText("Update now");
    EXPECT_EQ(tip->findChild<QPushButton *>("okButton")->text(), "Update now");
    tip->setOkButtonVisible(false);
    // Asks for isHidden() instead of isVisible(), because the dialog was never shown and its
    // children would count as not visible in either case.
    EXPECT_TRUE(tip->findChild<QPushButton *>("okButton")->isHidden());
}

TEST_F(ConfirmDialogTest, ExecWithoutMainWindowReturnsAtOnceWithoutAnswer)
{
    auto dialog = make(2);
    EXPECT_EQ(dialog->exec(), 0);
    EXPECT_FALSE(dialog->isVisible());
    EXPECT_FALSE(dialog->isOk());
    EXPECT_FALSE(dialog->isResult("ok"));
    EXPECT_TRUE(dialog->isResult(""));
    // For execWaiting() false means the dialog was never shown, which lets a caller tell that
    // apart from a shown dialog answered with cancel.
    EXPECT_FALSE(dialog->execWaiting());
}

TEST_F(ConfirmDialogTest, TheAnswerIsReadFromTheDialogAfterExec)
{
    SchedulePage page;
    page.createAndInitMainUi();
    struct Case {
        const char *name;
        std::function<void(QWidget *)> answer;
        bool ok;
        QString result;
    };
    // Each answer runs while the dialog is open. The further button is created as endclass but
    // asked for as EndClass, so the match has to ignore case. Escape and a close request both end
    // the dialog without being taken for cancel.
    const Case cases[] = {
        {"ok", [](QWidget *d) { click(d, "okButton"); }, true, "OK"},
        {"cancel", [](QWidget *d) { click(d, "cancelButton"); }, false, "Cancel"},
        {"further button", [](QWidget *d) { click(d, "endclass"); }, false, "EndClass"},
        {"escape",
         [](QWidget *d) {
             QKeyEvent escape(QEvent::KeyPress, Qt::Key_Escape, Qt::NoModifier);
             QApplication::sendEvent(d, &escape);
         },
         false, ""},
        {"close request", [](QWidget *d) { d->close(); }, false, ""},
    };
    for (const Case &c : cases) {
        auto dialog = make(2, {"End class"}, {"endclass"});
        // Has to come before exec(), which blocks until this handler has answered.
        onNextModalDialog(c.answer);
        // The return value is 0 even for OK, so it says nothing about the answer; callers must use
        // isOk() or isResult().
        EXPECT_EQ(dialog->exec(), 0) << c.name;
        EXPECT_EQ(dialog->isOk(), c.ok) << c.name;
        EXPECT_TRUE(dialog->isResult(c.result)) << c.name;
        EXPECT_TRUE(page.mainWindow()->hasNoModalDialog()) << c.name;
    }
}

TEST_F(ConfirmDialogTest, ExecRegistersWithTheMainWindowWhichHoldsOneModalDialogAtATime)
{
    SchedulePage page;
    page.createAndInitMainUi();
    MainWindow *mainWindow = page.mainWindow();
    auto dialog = make(2);
    bool registered = false;
    // Both start at values the nested call must change: -1 turns into 0 and true into false, so a
    // handler that never ran fails the test.
    int nested = -1;
    bool nestedShown = true;
    onNextModalDialog([&](QWidget *open) {
        registered = mainWindow->modalDialog() == open;
        auto second = make(1);
        // exec() does not queue. With another dialog registered it returns 0 at once, unshown, and
        // the open dialog keeps its registration.
        nested = second->exec();
        nestedShown = second->isVisible();
        click(open, "okButton");
    });
    dialog->exec();
    EXPECT_TRUE(registered);
    EXPECT_EQ(nested, 0);
    EXPECT_FALSE(nestedShown);
    EXPECT_TRUE(mainWindow->hasNoModalDialog());
    EXPECT_TRUE(dialog->isOk());
}

TEST_F(ConfirmDialogTest, ADialogThatMustWaitIsShownOnceTheOpenOneHasClosed)
{
    SchedulePage page;
    page.createAndInitMainUi();
    auto first = make(1);
    first->setText("first");
    auto second = make(2);
    second->setText("second");
    QStringList seen;
    bool secondShown = false;
    onNextModalDialog([&](QWidget *open) {
        seen << open->findChild<QLabel *>("text")->text();
        // Asked while the first is open: it waits instead of counting as "no".
        onNextModalDialog([&](QWidget *next) {
            seen << next->findChild<QLabel *>("text")->text();
            click(next, "okButton");
        });
        // The first events handled are those of the waiting loop: the open one closes there.
        QTimer::singleShot(0, open, [open] { click(open, "okButton"); });
        // Runs nested in the first dialog's handler. The first closes inside this call, yet
        // first->exec() can return only after the second has been answered and the handler has
        // ended.
        secondShown = second->execWaiting();
    });
    first->exec();
    EXPECT_EQ(seen, QStringList({"first", "second"}));
    EXPECT_TRUE(secondShown);
    EXPECT_TRUE(second->isOk());
    EXPECT_TRUE(first->isOk());
    EXPECT_TRUE(page.mainWindow()->hasNoModalDialog());
}

// The message may be a page's or a server's text: the waiting line holds it escaped, on one line.
TEST_F(ConfirmDialogTest, TheWaitingLineCarriesTheMessageOnOneLine)
{
    SchedulePage page;
    page.createAndInitMainUi();
    QDialog open;
    open.show();
    // Registered by hand, as this plain dialog never goes through ConfirmDialog::exec(). That
    // makes the window busy, so execWaiting() has to wait.
    page.mainWindow()->setModalDialog(&open);
    auto waiting = make(2);
    waiting->setText("two\nlines");
    // The first events handled are those of the waiting loop: the open dialog closes there.
    QTimer::singleShot(0, &open, [&open] { open.hide(); });
    onNextModalDialog([](QWidget *dialog) { click(dialog, "okButton"); });
    qortest::LogCapture log;
    EXPECT_TRUE(waiting->execWaiting());
    // The expected text holds a backslash and the letter n, not a line break, so a message cannot
    // start a log line of its own.
    EXPECT_EQ(log.messagesWith("ConfirmDialog::execWaiting"),
              QStringList({"ConfirmDialog::execWaiting:waiting for the open dialog to close:two\\nlines"}));
    // Taken back by hand before the stack dialog goes out of scope.
    page.mainWindow()->setModalDialog(nullptr);
}

TEST_F(ConfirmDialogTest, TheAutoExitCountsDownInTheMessageAndCloses)
{
    SchedulePage page;
    page.createAndInitMainUi();
    auto dialog = make(1);
    QStringList messages;
    onNextModalDialog([&](QWidget *) {
        // Counting from 3, the first step already shows 2, then 1, then 0. The dialog stays open
        // at 0, and only the fourth step closes it.
        dialog->startAutoExit(3);
        // The roll call runs the slot once itself, then the timer every second; here the
        // seconds are stepped by hand.
        for (int i = 0; i < 3 && dialog->isVisible(); ++i) {
            dialog->slot_onTimerAutoExit();
            messages << dialog->findChild<QLabel *>("text")->text();
        }
        EXPECT_TRUE(dialog->isVisible());
        dialog->slot_onTimerAutoExit();
    });
    dialog->exec();
    EXPECT_EQ(messages, QStringList({"The teacher is calling the roll. Please respond in 2 seconds.",
                                     "The teacher is calling the roll. Please respond in 1 seconds.",
                                     "The teacher is calling the roll. Please respond in 0 seconds."}));
    // Running out of time is not a yes, and the timer must be stopped so it does not fire on a
    // closed dialog.
    EXPECT_FALSE(dialog->isOk());
    EXPECT_FALSE(dialog->findChild<QTimer *>()->isActive());
}

TEST_F(ConfirmDialogTest, DialogIsCentredOnTheMainWindowOrTheVisibleStartPage)
{
    // Two full HD screens side by side, the second starting at x 1920. The main window lies on the
    // first and the start page on the second, so x tells which one was used.
    ScreenLayout::setOverride(ScreenLayout{{QRect(0, 0, 1920, 1080), QRect(1920, 0, 1920, 1080)}, 0});
    SchedulePage page;
    page.createAndInitMainUi();
    MainWindow *mainWindow = page.mainWindow();
    mainWindow->hide(); // shown by the start mode's choice
    mainWindow->setMinimumSize(0, 0); // the window's own minimum is larger
    mainWindow->setGeometry(100, 100, 800, 600);
    page.setMinimumSize(0, 0);
    page.setGeometry(2000, 200, 600, 400);

    // 360 x 214 over the main window, hidden or not, while the start page is hidden.
    EXPECT_EQ(make(1)->pos(), QPoint(100 + 220, 100 + 193));

    page.show();
    // A visible start page wins over the hidden main window: (600 - 360) / 2 = 120 and (400 - 214)
    // / 2 = 93 from the page's corner.
    EXPECT_EQ(make(1)->pos(), QPoint(2000 + 120, 200 + 93));

    // Without centring on the main window: the middle of the reference window's screen.
    EXPECT_EQ(make(1, {}, {}, false)->pos(), QPoint(1920 + 780, 433));
    mainWindow->show();
    // Set again after showing, so the expected positions rest on a known geometry. With the main
    // window visible it becomes the reference, although the start page is still shown.
    mainWindow->setGeometry(100, 100, 800, 600);
    EXPECT_EQ(make(1)->pos(), QPoint(100 + 220, 100 + 193));
    EXPECT_EQ(make(1, {}, {}, false)->pos(), QPoint(780, 433));
}

TEST_F(ConfirmDialogTest, DraggingStaysOnTheScreens)
{
    ScreenLayout::setOverride(ScreenLayout{{QRect(0, 0, 1920, 1080)}, 0});
    auto dialog = make(1);
    dialog->move(500, 400);
    dialog->show();
    // The local position is worked out from the global one at each call, because the dialog moves
    // between events and a fixed local point would no longer match.
    auto mouse = [&](QEvent::Type type, const QPoint &global, Qt::MouseButton button = Qt::LeftButton) {
        QMouseEvent event(type, dialog->mapFromGlobal(global), global, button,
                          type == QEvent::MouseButtonRelease ? Qt::NoButton : Qt::MouseButtons(button), Qt::NoModifier);
        QApplication::sendEvent(dialog.get(), &event);
    };
    // Grabs the dialog 10 pixels right of and below its corner at (500, 400). That offset is kept
    // for the whole drag, so the move to (610, 460) puts the corner at (600, 450).
    mouse(QEvent::MouseButtonPress, {510, 410});
    mouse(QEvent::MouseMove, {610, 460});
    EXPECT_EQ(dialog->pos(), QPoint(600, 450));
    // Past the right edge: corrected into the screen that holds the dialog.
    mouse(QEvent::MouseMove, {1900, 460});
    // Without correction x would be 1900 - 10 = 1890, and the right edge 2250. It is held at 1920
    // - 360 = 1560, while y stays free.
    EXPECT_EQ(dialog->pos(), QPoint(1920 - 360, 450));
    mouse(QEvent::MouseButtonRelease, {1900, 460});
    mouse(QEvent::MouseMove, {700, 700});
    // The release ends the drag, so a later move with no press before it leaves the dialog in
    // place.
    EXPECT_EQ(dialog->pos(), QPoint(1920 - 360, 450));
    // Other buttons do not drag.
    mouse(QEvent::MouseButtonPress, {1600, 460}, Qt::RightButton);
    mouse(QEvent::MouseMove, {900, 460});
    EXPECT_EQ(dialog->pos(), QPoint(1920 - 360, 450));
}

// A classroom page that goes away while one of its questions is open takes the dialog with it.
TEST_F(ConfirmDialogTest, ADialogDeletedWithItsParentWhileOpenEndsItsRunCleanly)
{
    SchedulePage page;
    page.createAndInitMainUi();
    MainWindow *mainWindow = page.mainWindow();
    struct Case {
        const char *name;
        bool waiting;
    };
    const Case cases[] = {{"exec", false}, {"execWaiting", true}};
    for (const Case &c : cases) {
        // Held by a raw pointer because the handler deletes it. The dialog is its child and dies
        // too, so after the run neither pointer may be used.
        auto *holder = new QWidget;
        ConfirmDialog *dialog = ConfirmDialog::create(holder, 1, true);
        // A running countdown belongs to the dialog and goes with it.
        dialog->startAutoExit(30);
        bool waiterTold = false;
        onNextModalDialog([&](QWidget *) {
            ModalDialogSignal *waiter = mainWindow->modalDialogSignal();
            // Returns from the handler only. The holder is then not deleted and the dialog stays
            // open, so a failure here keeps the loop running.
            ASSERT_NE(waiter, nullptr);
            QObject::connect(waiter, &ModalDialogSignal::signal_modalClosed, [&] { waiterTold = true; });
            // Destroys the dialog while its own exec() or execWaiting() is still on the call
            // stack. Those calls must notice this and return without touching members, yet still
            // free the window and tell the waiters.
            delete holder;
        });
        if (c.waiting)
            EXPECT_FALSE(dialog->execWaiting()) << c.name;
        else
            EXPECT_EQ(dialog->exec(), 0) << c.name;
        EXPECT_TRUE(mainWindow->hasNoModalDialog()) << c.name;
        EXPECT_TRUE(waiterTold) << c.name;
    }
}

TEST_F(ConfirmDialogTest, TheBackgroundIsTheRoundedNinePatchCard)
{
    auto dialog = make(1);
    const QImage picture = dialog->grab().toImage();
    // A point well inside the card is opaque white, while the outermost corner has alpha 0, so the
    // rounding shows what lies behind the dialog.
    EXPECT_EQ(QColor(picture.pixel(180, 60)), QColor(Qt::white));
    EXPECT_EQ(qAlpha(picture.pixel(0, 0)), 0);
}

TEST(Screenshots, ConfirmDialog)
{
    // Both string tables are loaded up front, and a dialog takes its captions from the language
    // current when it is created, hence the switch between the two.
    UISettings *ui = UISettings::instance();
    ui->setLanguage("en");
    ui->loadStrings(":/json/scripts/string-en.json", "en");
    ui->loadStrings(":/json/scripts/string-ch.json", "ch");
    std::unique_ptr<ConfirmDialog> question(ConfirmDialog::create(nullptr, 2, true, {"End class"}, {"endclass"}));
    question->setText("Still in the classroom, are you sure to close the client now?");
    EXPECT_FALSE(qortest::saveArtefact(question->grab().toImage(), "confirm_dialog_en").isEmpty());
    ui->setLanguage("ch");
    std::unique_ptr<ConfirmDialog> tip(ConfirmDialog::create(nullptr, 1, true));
    tip->setText(ui->getString("closeboxhint"));
    EXPECT_FALSE(qortest::saveArtefact(tip->grab().toImage(), "confirm_dialog_ch").isEmpty());
    // The settings object is shared by the whole test program, so the language goes back to
    // English for whatever runs next.
    ui->setLanguage("en");
}

} // namespace
