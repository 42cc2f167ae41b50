/*
 * Drives the update prompt through its public buttons and signals, first as a plain object and
 * then inside a running modal loop. The early tests build the prompt without a window and read its
 * state directly. The later ones call exec(), which blocks, so each sets up a timer or an event
 * filter beforehand to act while the loop runs. The prompt only ends after an answer, and it takes
 * turns with other dialogs through the main window's modal registration, which the tests read back
 * at the end.
 */
#include "view/dialog/CheckUpdateDialog.h"

#include "TestSupport.h"
#include "utils/uisettings/UISettings.h"
#include "view/MainWindow.h"

#include <QKeyEvent>
#include <QPointer>
#include <QPushButton>
#include <QSignalSpy>
#include <QTextEdit>
#include <QTimer>
#include <gtest/gtest.h>

#include <functional>
#include <memory>

namespace {

class CheckUpdateDialogTest : public ::testing::Test
{
protected:
    // Captions are compared as English text below, so the language and its strings have to be in
    // place before a dialog is built.
    void SetUp() override
    {
        UISettings *ui = UISettings::instance();
        ui->setLanguage("en");
        ui->loadStrings(":/json/scripts/string-en.json", "en");
    }
};

} // namespace

TEST_F(CheckUpdateDialogTest, ButtonsByNewVersionAndCancelReportTheChoiceOnPress)
{
    // Width and height follow the flags: a main button alone is 270 wide, one beside a cancel
    // button 130, and only a new version gets the taller 274 form with release notes.
    struct Case {
        bool newVersion, cancel;
        QString mainText;
        int mainWidth;
        QSize size;
        const char *mainSignal; // which signal the main button gives
    } cases[] = {
        {true, false, "Update Now", 270, {310, 274}, "accept(false)"},
        {true, true, "Update Now", 130, {310, 274}, "accept(true)"},
        {false, true, "Ok", 130, {310, 180}, "noUpdate"},
    };
    for (const Case &c : cases) {
        SCOPED_TRACE(c.mainSignal);
        CheckUpdateDialog dialog(c.newVersion, c.cancel, nullptr);
        EXPECT_EQ(dialog.mainButton()->text(), c.mainText);
        EXPECT_EQ(dialog.mainButton()->width(), c.mainWidth);
        EXPECT_EQ(dialog.size(), c.size);
        EXPECT_EQ(dialog.cancelButton() != nullptr, c.cancel);
        EXPECT_EQ(dialog.releaseNotes() != nullptr, c.newVersion);
        QSignalSpy accept(&dialog, &CheckUpdateDialog::acceptUpdate);
        QSignalSpy reject(&dialog, &CheckUpdateDialog::rejectUpdate);
        QSignalSpy none(&dialog, &CheckUpdateDialog::noUpdate);
        // Emitting the signal by hand runs the directly connected slots before the next line, so
        // the spies can be read without an event loop.
        emit dialog.mainButton()->pressed(); // the press answers, before any release
        if (c.newVersion) {
            // Has to stop the test on failure, because the next line indexes the first recorded
            // signal. Its argument repeats the cancel flag the dialog was built with.
            ASSERT_EQ(accept.count(), 1);
            EXPECT_EQ(accept[0][0].toBool(), c.cancel);
        } else {
            EXPECT_EQ(none.count(), 1);
        }
        if (c.cancel) {
            emit dialog.cancelButton()->pressed();
            EXPECT_EQ(reject.count(), 1);
        }
    }
}

TEST_F(CheckUpdateDialogTest, FormattedReleaseNotesAreShownFormatted)
{
    CheckUpdateDialog dialog(true, true, nullptr);
    dialog.setUpdateInfoContent("<p>1. <b>Faster</b> start</p><p>2. Fixes</p>");
    EXPECT_EQ(dialog.updateInfoContent(), "<p>1. <b>Faster</b> start</p><p>2. Fixes</p>");
    // Each paragraph becomes one line of plain text and the bold tags vanish, while
    // updateInfoContent() above still returns the markup as it was set.
    EXPECT_EQ(dialog.releaseNotes()->toPlainText(), "1. Faster start\n2. Fixes");
}

TEST_F(CheckUpdateDialogTest, NeitherEscapeNorACloseEndsItBeforeAnAnswer)
{
    MainWindow window;
    CheckUpdateDialog dialog(true, true, &window);
    QSignalSpy finished(&dialog, &QDialog::finished);
    // Counts timer ticks that find the dialog visible, not times it was shown: tick 1 tries to
    // dismiss it unanswered, tick 2 answers and closes.
    int shown = 0;
    QTimer poke;
    QObject::connect(&poke, &QTimer::timeout, [&] {
        // A tick may come before exec() has shown the dialog; it must not use up a step.
        if (!dialog.isVisible())
            return;
        if (++shown == 1) {
            QKeyEvent escape(QEvent::KeyPress, Qt::Key_Escape, Qt::NoModifier);
            QCoreApplication::sendEvent(&dialog, &escape);
            dialog.close();
        } else if (shown == 2) {
            // Still open: answer now, and the close is taken.
            emit dialog.cancelButton()->pressed();
            dialog.close();
        }
    });
    poke.start(10);
    dialog.exec();
    EXPECT_EQ(shown, 2);
    // Escape and the first close() must not finish the dialog, so the single finished signal comes
    // from the close after the answer.
    EXPECT_EQ(finished.count(), 1);
}

TEST_F(CheckUpdateDialogTest, APromptDeletedByItsAnswerTellsTheDialogsWaitingForIt)
{
    MainWindow window;
    auto *prompt = new CheckUpdateDialog(true, true, &window);
    // As the main window's handlers do: the answer deletes the prompt, deferred.
    QObject::connect(prompt, &CheckUpdateDialog::acceptUpdate, prompt, &QObject::deleteLater);
    // The waiter is owned here. The spy is declared after it and so destroyed first, while the
    // object it watches still exists.
    std::unique_ptr<ModalDialogSignal> waiter;
    std::unique_ptr<QSignalSpy> closed;
    // Queued before exec() blocks, so it runs inside the prompt's loop, where the prompt is
    // already the window's modal dialog.
    QTimer::singleShot(0, prompt, [&] {
        waiter.reset(window.modalDialogSignal());
        if (waiter)
            closed = std::make_unique<QSignalSpy>(waiter.get(), &ModalDialogSignal::signal_modalClosed);
        emit prompt->mainButton()->pressed();
    });
    // Turns null when the prompt is destroyed, which shows after exec() that the deferred delete
    // ran; the raw pointer must not be used from there on.
    QPointer<CheckUpdateDialog> guard(prompt);
    prompt->exec();
    EXPECT_TRUE(guard.isNull());
    EXPECT_TRUE(window.hasNoModalDialog());
    ASSERT_NE(closed, nullptr);
    EXPECT_EQ(closed->count(), 1);
}

namespace {

// Runs an action, queued, each time the watched widget is shown.
class OnShown : public QObject
{
public:
    OnShown(QWidget *watched, std::function<void()> action)
        : action_(std::move(action))
    {
        watched->installEventFilter(this);
    }

protected:
    bool eventFilter(QObject *, QEvent *event) override
    {
        // Queued, since the show event arrives before the widget has finished showing; an action
        // that blocks or closes it would otherwise run in the middle of that.
        if (event->type() == QEvent::Show)
            QMetaObject::invokeMethod(this, action_, Qt::QueuedConnection);
        return false;
    }

private:
    std::function<void()> action_;
};

} // namespace

TEST_F(CheckUpdateDialogTest, APromptBehindAnOpenDialogShowsOnceThatOneCloses)
{
    MainWindow window;
    QDialog other(&window);
    CheckUpdateDialog prompt(true, true, &window);
    bool otherHiddenWhenShown = false;
    OnShown answer(&prompt, [&] {
        otherHiddenWhenShown = !other.isVisible();
        emit prompt.cancelButton()->pressed();
        prompt.close();
    });
    bool promptReturned = false;
    // The notice arrives while the other dialog runs its loop; the user then closes that dialog.
    OnShown notice(&other, [&] {
        // Must be queued before exec(), which does not return until the prompt is done. The
        // prompt's waiting loop then delivers this reject and thereby frees its own turn.
        QMetaObject::invokeMethod(&other, &QDialog::reject, Qt::QueuedConnection);
        prompt.exec();
        promptReturned = true;
    });
    // A plain QDialog does not register itself, so the test does it by hand and takes it back
    // after the loop.
    window.setModalDialog(&other);
    other.exec();
    window.setModalDialog(nullptr);
    EXPECT_TRUE(promptReturned);
    EXPECT_TRUE(otherHiddenWhenShown);
    EXPECT_TRUE(window.hasNoModalDialog());
}

TEST_F(CheckUpdateDialogTest, ExecWithoutMainWindowShowsNothing)
{
    // Precondition: a window left over from another test would let exec() show the dialog and
    // block here.
    ASSERT_EQ(MainWindow::instance(), nullptr);
    CheckUpdateDialog dialog(true, true, nullptr);
    EXPECT_EQ(dialog.exec(), 0);
    EXPECT_FALSE(dialog.isVisible());
}
