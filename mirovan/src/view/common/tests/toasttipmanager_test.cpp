/*
 * Exercises the toast manager against a real main window: toasts are made, stacked in rows,
 * replaced, closed by id, key, timer or button, and moved with their anchor. The manager is one
 * shared instance, which makes toasts only after attach has given it an anchor and setReady has
 * been called, in that order. The fixture does both before a test and detaches afterwards. Results
 * are read from the live toast windows and from captured log messages, since those show which
 * toast was closed and why.
 */
#include "view/common/ToastTipManager.h"

#include "TestSupport.h"
#include "utils/uisettings/UISettings.h"
#include "view/MainWindow.h"
#include "view/common/toasttip/ManualToastAction.h"
#include "view/common/toasttip/TipBarBase.h"

#include <QCoreApplication>
#include <QLabel>
#include <QPainter>
#include <QPushButton>
#include <QSignalSpy>
#include <gtest/gtest.h>

#include <algorithm>
#include <memory>

namespace {

// Differs from the origin in both axes, so a toast placed in window instead of screen coordinates
// fails the position checks.
const QPoint kAnchorPos(100, 80);
const int kTop = 20;

class ToastTipManagerTest : public ::testing::Test
{
protected:
    // Shared by the tests of the process, so ids run on from one test to the next; tests compare
    // them with each other, not with fixed numbers.
    ToastTipManager *toasts = ToastTipManager::instance();
    // Held by pointer so that a test can destroy the window early and put a new one in its place.
    std::unique_ptr<MainWindow> mainWindow = std::make_unique<MainWindow>();

    void SetUp() override
    {
        UISettings *ui = UISettings::instance();
        ui->setLanguage("en");
        ui->loadStrings(":/json/scripts/string-en.json", "en");
        mainWindow->setMinimumSize(0, 0); // the window's own minimum is larger
        mainWindow->setGeometry(QRect(kAnchorPos, QSize(1000, 600)));
        mainWindow->show();
        // attach leaves the manager not ready, so setReady has to come after it.
        toasts->attach(mainWindow.get(), kTop, 0);
        toasts->setReady();
    }
    void TearDown() override
    {
        // Detached again: the next test starts as the client does.
        toasts->attach(nullptr, 0, 0);
    }

    // The live toasts, top to bottom.
    QList<TipBarBase *> shown() const
    {
        // A toast closed with deleteLater stays a child of the window until its deferred delete is
        // handled; flushing these first keeps closed toasts out of the list.
        QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
        QList<TipBarBase *> tips = mainWindow->findChildren<TipBarBase *>();
        tips.erase(std::remove_if(tips.begin(), tips.end(), [](TipBarBase *t) { return !t->isVisible(); }),
                   tips.end());
        // The order of children follows their creation, not their place on the screen, so they are
        // sorted by y.
        std::sort(tips.begin(), tips.end(), [](TipBarBase *a, TipBarBase *b) { return a->y() < b->y(); });
        return tips;
    }
    // Vertical positions relative to the anchor, with their raw texts.
    QList<QPair<int, QString>> rows() const
    {
        QList<QPair<int, QString>> result;
        // A toast's y is a screen coordinate; taking off the anchor's 80 turns a toast at 100 into
        // row position 20.
        for (TipBarBase *tip : shown())
            result.append({tip->y() - kAnchorPos.y(), tip->text()});
        return result;
    }
};

TEST_F(ToastTipManagerTest, NothingIsShownBeforeTheClassBoardAttachesAndReadiesTheManager)
{
    // Undoes the fixture's attach, to start without an anchor.
    toasts->attach(nullptr, 0, 0);
    qortest::LogCapture log;
    // Without an anchor the result is 0, the id that stands for no toast, and the calls that
    // follow have to return without a log message.
    EXPECT_EQ(toasts->makeToast(StayToast, "reconnecting", 0, nullptr), 0);
    toasts->closeTip(1);
    toasts->updateTipText(1, "x");
    toasts->setTopOffset(40);
    toasts->reset();
    EXPECT_TRUE(log.messages().isEmpty());

    toasts->attach(mainWindow.get(), kTop, 0);
    // An anchor alone is not enough: still 0 until setReady.
    EXPECT_EQ(toasts->makeToast(StayToast, "reconnecting", 0, nullptr), 0);
    EXPECT_TRUE(shown().isEmpty());
    toasts->setReady();
    EXPECT_GT(toasts->makeToast(StayToast, "reconnecting", 0, nullptr), 0);
    EXPECT_EQ(shown().size(), 1);
}

TEST_F(ToastTipManagerTest, ToastsStackInRowsAndMoveUpWhenOneCloses)
{
    qortest::LogCapture log;
    const int first = toasts->makeToast(StayToast, "one", 0, nullptr);
    const int second = toasts->makeToast(StayToast, "two", 0, nullptr);
    toasts->makeToast(StayToast, "three", 0, nullptr);
    EXPECT_EQ(second, first + 1);
    // Rows lie 44 pixels apart, the bar's height of 36 and a gap of 8, counted from the top
    // offset: 20, 20 + 44 = 64, 64 + 44 = 108.
    EXPECT_EQ(rows(), (QList<QPair<int, QString>>{{20, "one"}, {64, "two"}, {108, "three"}}));
    EXPECT_TRUE(log.contains(QStringLiteral("ToastTipManager::makeToast,index:%1,1,one").arg(first)));

    toasts->closeTip(first);
    // The two toasts left move up by one row each, from 64 to 20 and from 108 to 64.
    EXPECT_EQ(rows(), (QList<QPair<int, QString>>{{20, "two"}, {64, "three"}}));
    EXPECT_TRUE(log.contains("ToastTipManager::closeTip,need refresh"));
}

TEST_F(ToastTipManagerTest, ToastsAreCentredOverTheAnchorWithTheHorizontalOffset)
{
    toasts->makeToast(StayToast, "short", 0, nullptr);
    TipBarBase *tip = shown().value(0);
    ASSERT_NE(tip, nullptr);
    // The short text with its margin stays below the minimum width, so the bar is exactly 200
    // wide.
    EXPECT_EQ(tip->size(), QSize(200, 36));
    // Half of the free width is 400, which gives x = 100 + 400 = 500; the offset of -150 below
    // moves it to 350.
    EXPECT_EQ(tip->x(), kAnchorPos.x() + (1000 - 200) / 2);

    // The same toast is checked again after each setter, so a change of offset has to reach toasts
    // already shown.
    toasts->setHorizontalOffset(-150);
    EXPECT_EQ(tip->x(), kAnchorPos.x() + (1000 - 200) / 2 - 150);
    toasts->setTopOffset(60);
    EXPECT_EQ(tip->y(), kAnchorPos.y() + 60);
}

TEST_F(ToastTipManagerTest, ATextOfALiveToastReplacesItInTheLastRow)
{
    const int old = toasts->makeToast(StayToast, "reconnecting", 0, nullptr);
    toasts->makeToast(StayToast, "other", 0, nullptr);
    // The old toast goes first, which lifts "other" to 20, and the new one takes the row after it
    // at 64 under a new id.
    const int replacement = toasts->makeToast(StayToast, "reconnecting", 0, nullptr);
    EXPECT_NE(replacement, old);
    EXPECT_EQ(rows(), (QList<QPair<int, QString>>{{20, "other"}, {64, "reconnecting"}}));
    // A key is shown in the current language, any other text as it is.
    EXPECT_EQ(shown().at(1)->findChild<QLabel *>("tipTextLabel")->text(), "Network error, reconnecting...");
    EXPECT_EQ(shown().at(0)->findChild<QLabel *>("tipTextLabel")->text(), "other");
    // The lookup goes by the text given to makeToast, not by the translated text on the label.
    EXPECT_TRUE(toasts->isToastShown("reconnecting"));
    EXPECT_FALSE(toasts->isToastShown("Network error, reconnecting..."));
}

TEST_F(ToastTipManagerTest, EachAutoCloseToastClosesAfterItsOwnDuration)
{
    // The longer toast first: its timer, not the first to expire, closes it.
    toasts->makeToast(AutoCloseToast, "long", 400, nullptr);
    toasts->makeToast(AutoCloseToast, "short", 100, nullptr);
    // Only the 100 ms toast may be gone at this point; the one left has to be "long", moved to or
    // kept in the first row.
    ASSERT_TRUE(qortest::waitUntil([&] { return shown().size() == 1; }, 2000));
    EXPECT_EQ(rows(), (QList<QPair<int, QString>>{{20, "long"}}));
    ASSERT_TRUE(qortest::waitUntil([&] { return shown().isEmpty(); }, 2000));
}

TEST_F(ToastTipManagerTest, AutoCloseTimersOfClearedToastsCloseNothing)
{
    qortest::LogCapture log;
    const int gone = toasts->makeToast(AutoCloseToast, "gone", 50, nullptr);
    // Removes the toast while its 50 ms timer may still be pending; the expiry must not act on the
    // toasts made afterwards.
    toasts->clearTips();
    const int later = toasts->makeToast(StayToast, "stays", 0, nullptr);
    // Started after the cleared toast's timer with the same duration, so it expires after it.
    const int marker = toasts->makeToast(AutoCloseToast, "marker", 50, nullptr);
    // Waiting for the marker's log line proves that the earlier timer has had its turn, so the
    // missing line for the cleared toast means something.
    ASSERT_TRUE(qortest::waitUntil(
        [&] { return log.contains(QStringLiteral("ToastTipManager::autoCloseTip:%1").arg(marker)); }, 2000));
    EXPECT_FALSE(log.contains(QStringLiteral("ToastTipManager::autoCloseTip:%1").arg(gone)));
    EXPECT_EQ(rows(), (QList<QPair<int, QString>>{{20, "stays"}}));
    toasts->closeTip(later);
}

TEST_F(ToastTipManagerTest, AManualToastStaysUntilItsActionIsDone)
{
    ManualToastAction *action = toasts->manualToastAction("micDeviceMuteAction", "Unmute");
    // A known key returns the existing action, and the caption of the second call is ignored, as
    // the next check shows.
    EXPECT_EQ(toasts->manualToastAction("micDeviceMuteAction", "other"), action);
    EXPECT_EQ(action->buttonText(), "Unmute");
    EXPECT_EQ(toasts->findToast("micDeviceMuteAction"), action);
    EXPECT_EQ(toasts->findToast("none"), nullptr);
    QSignalSpy done(action, &ManualToastAction::signal_doAction);

    EXPECT_GT(toasts->makeToast(ManualToast, "microphoneIsMuted", 0, action), 0);
    EXPECT_TRUE(action->isShown());
    // One action carries one toast at a time: while it is shown, even a different text is refused
    // with 0.
    EXPECT_EQ(toasts->makeToast(ManualToast, "microphoneIsMuted again", 0, action), 0);

    ASSERT_EQ(shown().size(), 1);
    // The bar's button only emits signal_doAction, and the shown flag is cleared by close alone,
    // so the checks below prove that the manager's side closes the action in answer.
    shown().at(0)->findChild<QPushButton *>("tipActionButton")->click();
    EXPECT_EQ(done.count(), 1);
    EXPECT_FALSE(action->isShown());
    EXPECT_TRUE(shown().isEmpty());

    // Shown again later, then closed through its key.
    EXPECT_GT(toasts->makeToast(ManualToast, "microphoneIsMuted", 0, action), 0);
    EXPECT_EQ(shown().size(), 1);
    toasts->closeToastByKey("micDeviceMuteAction");
    EXPECT_TRUE(shown().isEmpty());
    EXPECT_FALSE(action->isShown());
}

TEST_F(ToastTipManagerTest, ClearTipsClosesEveryToastAndKeepsTheActions)
{
    ManualToastAction *action = toasts->manualToastAction("micDeviceMuteAction", "Unmute");
    toasts->makeToast(ManualToast, "microphoneIsMuted", 0, action);
    toasts->makeToast(StayToast, "one", 0, nullptr);
    // Closing the toasts also has to clear the action's flag, or a later makeToast with that
    // action would be refused.
    toasts->clearTips();
    EXPECT_TRUE(shown().isEmpty());
    EXPECT_FALSE(action->isShown());
    EXPECT_EQ(toasts->findToast("micDeviceMuteAction"), action);
    // reset deletes the actions.
    toasts->reset();
    EXPECT_EQ(toasts->findToast("micDeviceMuteAction"), nullptr);
}

TEST_F(ToastTipManagerTest, UpdateTipTextRecentresTheToast)
{
    qortest::LogCapture log;
    const int id = toasts->makeToast(StayToast, "a", 0, nullptr);
    // Sixty wide letters and the margin of 80 exceed the minimum of 200, so the bar grows and its
    // x has to be worked out again from the new width.
    toasts->updateTipText(id, QString(60, QLatin1Char('w')));
    TipBarBase *tip = shown().value(0);
    ASSERT_NE(tip, nullptr);
    EXPECT_GT(tip->width(), 200);
    EXPECT_EQ(tip->x(), kAnchorPos.x() + (1000 - tip->width()) / 2);
    EXPECT_TRUE(log.contains(QStringLiteral("ToastTipManager::updateTipText,id:%1,").arg(id)));
}

TEST_F(ToastTipManagerTest, OutsideToastTextsAreLoggedOnOneLineAndCutShort)
{
    // Names and page texts reach the toasts: a forged line, and a text far longer than a log line.
    const QString texts[] = {
        QStringLiteral("Li\nToastTipManager::closeTip,id:1 raised a hand"),
        QString(20000, QLatin1Char('w')),
    };
    for (const QString &text : texts) {
        // A new capture for each text keeps the messages of the previous round out of the counts.
        qortest::LogCapture log;
        const int id = toasts->makeToast(StayToast, text, 0, nullptr);
        ASSERT_GT(id, 0);
        toasts->updateTipText(id, text);
        // Exactly one message per call: the newline in the first text must not split it in two.
        EXPECT_EQ(log.messagesWith(QStringLiteral("ToastTipManager::makeToast,index:%1,").arg(id)).size(), 1);
        EXPECT_EQ(log.messagesWith(QStringLiteral("ToastTipManager::updateTipText,id:%1,").arg(id)).size(), 1);
        // The second text has 20000 characters, well over the limit of 8192, so it passes only
        // when cut.
        qortest::expectLinesWholeAndBounded(log, 8 * 1024);
        toasts->closeTip(id);
    }
}

TEST_F(ToastTipManagerTest, ClosingAnUnknownIdIsOnlyLogged)
{
    toasts->makeToast(StayToast, "one", 0, nullptr);
    // Begins after the toast was made, so the capture holds what closeTip writes.
    qortest::LogCapture log;
    toasts->closeTip(99999);
    EXPECT_TRUE(log.contains("ToastTipManager::closeTip,not found:99999"));
    EXPECT_EQ(shown().size(), 1);
}

TEST_F(ToastTipManagerTest, ResetKeepsTheTextIndexAndTheIds)
{
    const int before = toasts->makeToast(StayToast, "again", 0, nullptr);
    toasts->reset();
    EXPECT_TRUE(shown().isEmpty());
    // reset takes back the ready state but keeps the anchor, so setReady alone is enough to make
    // toasts again.
    EXPECT_EQ(toasts->makeToast(StayToast, "again", 0, nullptr), 0);
    toasts->setReady();
    qortest::LogCapture log;
    const int after = toasts->makeToast(StayToast, "again", 0, nullptr);
    EXPECT_GT(after, before);
    // The text is still indexed under the id from before the reset. The new toast therefore tries
    // to replace that one, finds it gone, logs this and is made all the same.
    EXPECT_TRUE(log.contains(QStringLiteral("ToastTipManager::closeTip,not found:%1").arg(before)));
    EXPECT_EQ(rows(), (QList<QPair<int, QString>>{{20, "again"}}));
}

TEST_F(ToastTipManagerTest, ToastsFollowTheClientsMinimiseOfTheMainWindow)
{
    toasts->makeToast(StayToast, "before", 0, nullptr);
    mainWindow->minimize();
    // Hidden toasts still exist; shown leaves them out because they are not visible.
    EXPECT_TRUE(shown().isEmpty());
    // Made while minimised: hidden, and still hidden after the restore until the next refresh.
    toasts->makeToast(StayToast, "during", 0, nullptr);
    mainWindow->showNormal();
    // The restore brings back the toast that was visible before, while the row at 64 is already
    // reserved for the other.
    EXPECT_EQ(rows(), (QList<QPair<int, QString>>{{20, "before"}}));
    toasts->refreshTipsDisplay();
    EXPECT_EQ(rows(), (QList<QPair<int, QString>>{{20, "before"}, {64, "during"}}));
}

TEST_F(ToastTipManagerTest, ToastsGoWithTheirAnchor)
{
    const int id = toasts->makeToast(StayToast, "one", 0, nullptr);
    // The guarded pointer turns null when the toast is destroyed, so the check needs no access to
    // a deleted object.
    QPointer<TipBarBase> tip = shown().value(0);
    mainWindow.reset();
    EXPECT_TRUE(tip.isNull());
    // The manager is detached with its anchor.
    EXPECT_EQ(toasts->makeToast(StayToast, "two", 0, nullptr), 0);
    // The id belongs to a toast that went with its window; the call has to cope with that.
    toasts->closeTip(id);

    // A new anchor starts afresh: not ready, and the first toast in the first row.
    mainWindow = std::make_unique<MainWindow>();
    mainWindow->setMinimumSize(0, 0); // the window's own minimum is larger
    mainWindow->setGeometry(QRect(kAnchorPos, QSize(1000, 600)));
    mainWindow->show();
    toasts->attach(mainWindow.get(), kTop, 0);
    EXPECT_EQ(toasts->makeToast(StayToast, "three", 0, nullptr), 0);
    toasts->setReady();
    toasts->makeToast(StayToast, "three", 0, nullptr);
    // A row count carried over from the old window would put this toast at 64 instead of 20.
    EXPECT_EQ(rows(), (QList<QPair<int, QString>>{{20, "three"}}));
}

// Paints a stay, an auto-close and a manual toast into one picture for looking at. It runs without
// the fixture, so it loads the strings, attaches and detaches on its own.
TEST(Screenshots, ToastStack)
{
    UISettings *ui = UISettings::instance();
    ui->setLanguage("en");
    ui->loadStrings(":/json/scripts/string-en.json", "en");
    MainWindow mainWindow;
    mainWindow.setGeometry(50, 50, 720, 260);
    mainWindow.setStyleSheet("MainWindow{background:#e9edf2;}");
    mainWindow.show();
    ToastTipManager *toasts = ToastTipManager::instance();
    toasts->attach(&mainWindow, 20, 0);
    toasts->setReady();
    toasts->makeToast(StayToast, "reconnecting", 0, nullptr);
    // Ten seconds keep this toast open while the picture is painted.
    toasts->makeToast(AutoCloseToast, "The teacher has started the class", 10000, nullptr);
    ManualToastAction *action = toasts->manualToastAction("micDeviceMuteAction", ui->getString("unmuteDevice"));
    toasts->makeToast(ManualToast, "microphoneIsMuted", 0, action);

    // The toasts are windows of their own: paint each where it lies over the main window.
    QImage picture = mainWindow.grab().toImage();
    QPainter painter(&picture);
    for (TipBarBase *tip : mainWindow.findChildren<TipBarBase *>()) {
        // pos is in screen coordinates for a top-level window; taking off the main window's screen
        // origin gives the place in the picture.
        if (tip->isVisible())
            painter.drawPixmap(tip->pos() - mainWindow.mapToGlobal(QPoint(0, 0)), tip->grab());
    }
    // The painter has to let go of the picture before it is saved.
    painter.end();
    EXPECT_FALSE(qortest::saveArtefact(picture, "toast_stack").isEmpty());
    // The window is a local and the manager outlives it, so the anchor is withdrawn before the
    // window is destroyed.
    toasts->attach(nullptr, 0, 0);
}

} // namespace
