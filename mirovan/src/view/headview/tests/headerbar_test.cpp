/*
 * Checks the classroom header bar, the class clock, the course info popup and the blinking jobs. A
 * header bar test enters a class with a role and a status, builds the bar for it, then clicks its
 * buttons or emits notifications. The reactions are collected in the fixture's fields, from
 * signals of the bar and of process-wide notification and report singletons. Those singletons
 * outlive a test, so the fixture connects to them once and disconnects at the end. The clock and
 * blinking tests either trigger a tick by hand or poll with a time limit.
 */
#include "HeaderFixture.h"

#include "adapter/imsession/NotificationCenter.h"
#include "controller/classcontroller/ClassController.h"
#include "controller/connectstatehandler/CommandController.h"
#include "model/ClassEntry.h"
#include "mirovan/ReportBeacons.h"
#include "report/SensorsReportManager.h"
#include "view/headview/ClassStatusFrame.h"
#include "view/headview/RYClassInfoPopupView.h"
#include "view/headview/RyClassBoardActionFrame.h"
#include "view/headview/RyClassBoardHeaderBar.h"
#include "view/previewframe/FlickerManager.h"

#include <QClipboard>
#include <QLabel>
#include <QSignalSpy>
#include <QTest>
#include <QToolButton>

using headertest::HeaderFixture;

namespace {

// The counters and the list of events add up over a whole test, also when build() replaces the
// bar, so a test with several cases has to clear whatever it checks per case.
class HeaderBarTest : public HeaderFixture
{
protected:
    RyClassBoardHeaderBar *bar = nullptr;
    int toggles = 0;
    int leaves = 0;
    QStringList tracked;
    QList<QMetaObject::Connection> connections;

    void TearDown() override
    {
        // The lambdas hold this, and the singletons would go on calling them after the test object
        // is gone. The bar is deleted next, before the base class tears down its own objects,
        // because it was made with the main window.
        for (const auto &c : qAsConst(connections))
            QObject::disconnect(c);
        delete bar;
        HeaderFixture::TearDown();
    }
    // May be called again within a test, after enter() with another role or class. The toggle
    // connection belongs to the bar and dies with it, so it is made each time. The singleton
    // connections are kept, since a second set would count every signal twice. Both paths end by
    // enabling the commands, once the new bar is there to react.
    void build()
    {
        delete bar;
        bar = new RyClassBoardHeaderBar(mainWindow.get());
        bar->setup();
        bar->setGeometry(0, 0, 1280, 44);
        bar->show();
        QObject::connect(bar, &ClassBoardHeaderBar::signal_toggleClass, [this] { ++toggles; });
        if (!connections.isEmpty())
            return enableCommands();
        connections << QObject::connect(NotificationCenter::instance(), &NotificationCenter::signal_leaveRoom,
                                        [this](const ClassEntry *, eLeaveFrom) { ++leaves; });
        // Direct, so the event name is in the list as soon as the emitting call returns, and the
        // order of the list is the order of the events.
        connections << QObject::connect(SensorsReportManager::instance(), &SensorsReportManager::signal_report,
                                        mainWindow.get(),
                                        [this](const QString &event, const QVariantMap &) { tracked << event; },
                                        Qt::DirectConnection);
        enableCommands();
    }
    void enableCommands()
    {
        CommandController *commands = context()->getClassController()->getCommandController();
        // Going off and on gives a change even if the controller was on already. It also undoes an
        // earlier case that left the class, which ends with the controller disabled.
        commands->setEnabled(false);
        commands->setEnabled(true);
    }
    // Null for a student, whose bar is built without this button.
    QPushButton *startButton() const { return bar->findChild<QPushButton *>("startButton"); }
    QString nameText() const { return bar->findChild<QLabel *>("classNameLabel")->text(); }
    void clickExit() { bar->findChild<QToolButton *>("exitClassRoomButton")->click(); }
};

TEST_F(HeaderBarTest, StartButtonFollowsTheClassStatusForTeachersOnly)
{
    enter("teacher", "1vsN", 1);
    build();
    ASSERT_NE(startButton(), nullptr);
    struct Case
    {
        int status;
        QString text;
        bool containerShown;
    };
    // Only status 1 reads Start. Status 2 gives End, and at 3, 4 and 0 the text is still End but
    // the container around the button is hidden.
    const QList<Case> cases{{1, "Start", true}, {2, "End", true}, {3, "End", false}, {4, "End", false}, {0, "End", false}};
    for (const Case &c : cases) {
        context()->getCurrentClass()->setStatus(c.status);
        bar->classStatusUpdated(context()->getCurrentClass());
        EXPECT_EQ(startButton()->text(), c.text) << c.status;
        // isHidden looks at the container's own state, so the result does not depend on whether
        // the main window is on the screen, as isVisible would.
        EXPECT_EQ(!startButton()->parentWidget()->isHidden(), c.containerShown) << c.status;
        EXPECT_TRUE(startButton()->isEnabled());
    }
    // The loop ended on status 0, so this is the colour that goes with End. Setting status 1
    // brings the one for Start.
    EXPECT_TRUE(startButton()->styleSheet().contains("rgba(87,93,123,1)"));
    context()->getCurrentClass()->setStatus(1);
    bar->classStatusUpdated(context()->getCurrentClass());
    EXPECT_TRUE(startButton()->styleSheet().contains("rgba(82,128,251,1)"));

    EXPECT_EQ(bar->startButtonPosition(), startButton()->mapToGlobal(QPoint(0, 0)));

    bar->reset();
    EXPECT_EQ(startButton()->text(), "Start");
    EXPECT_FALSE(startButton()->isEnabled());

    // The second build replaces the teacher's bar. With no button to locate, startButtonPosition
    // falls back to (0, 0).
    enter("student", "1vsN", 2);
    build();
    EXPECT_EQ(startButton(), nullptr);
    EXPECT_EQ(bar->startButtonPosition(), QPoint(0, 0));
}

TEST_F(HeaderBarTest, TitleIsCutByLanguageAndShownAsPlainText)
{
    const QString thirty = QString(30, QChar(0x8bfe));
    const QString sixty = QString(60, 'x');
    // An emoji whose two UTF-16 units straddle the Chinese limit of 22.
    const QString straddling = QString(21, 'a') + QString::fromUtf8("\xF0\x9F\x98\x80") + QString(10, 'b');
    struct Case
    {
        QString language, title, shown;
    };
    // The limit is 22 units for ch and 50 for en, so thirty characters are cut in one language and
    // whole in the other. The ID is added after the cut and does not count towards the limit:
    // sixty letters give fifty, then the dots, then the ID.
    const QList<Case> cases{
        {"ch", thirty, thirty.left(22) + "..."},
        {"en", thirty, thirty},
        {"en", sixty, sixty.left(50) + "..."},
        {"ch", "<b>Bold</b>", "<b>Bold</b>"},
        {"ch", straddling, QString(21, 'a') + "..."},
    };
    for (const Case &c : cases) {
        setLanguage(c.language);
        enter("student", "1vsN", 1, {{"title", c.title}});
        build();
        bar->setCurrentClass(context()->getCurrentClass());
        auto *label = bar->findChild<QLabel *>("classNameLabel");
        EXPECT_EQ(label->text(), c.shown + " (ID: c42) ") << c.language.toStdString();
        // With automatic detection a title such as the one with the b tags would be drawn in bold
        // and lose its tags.
        EXPECT_EQ(label->textFormat(), Qt::PlainText);
        // The label is exactly as wide as its whole text, ID and trailing space included.
        EXPECT_EQ(label->width(), label->fontMetrics().horizontalAdvance(label->text()));
    }
    bar->setCurrentClass(nullptr);
    EXPECT_EQ(nameText(), "");
    EXPECT_EQ(bar->classId(), "");
}

TEST_F(HeaderBarTest, NameLabelFitsItsTextInTheStyledFont)
{
    enter("student", "1vsN", 1);
    // Measured before the bar is ever shown: the label's 14-pixel style must already count.
    auto *hidden = new RyClassBoardHeaderBar();
    hidden->setup();
    auto *label = hidden->findChild<QLabel *>("classNameLabel");
    EXPECT_EQ(label->text(), UISettings::instance()->getString("maintitle"));
    const int builtWidth = label->width();
    hidden->setCurrentClass(context()->getCurrentClass());
    const int titleWidth = label->width();
    // Showing the bar applies its style, so the metrics read from here on are the final ones. The
    // two widths taken before must already agree with them.
    hidden->show();
    EXPECT_EQ(label->font().pixelSize(), 14);
    EXPECT_EQ(titleWidth, label->fontMetrics().horizontalAdvance(label->text()));
    hidden->setCurrentClass(nullptr);
    // Puts the text of the freshly built bar back, only to measure it in the final font and
    // compare that with the width taken at the start.
    label->setText(UISettings::instance()->getString("maintitle"));
    EXPECT_EQ(builtWidth, label->fontMetrics().horizontalAdvance(label->text()));
    delete hidden;
}

TEST_F(HeaderBarTest, ClickingTheNameCopiesTheClassId)
{
    enter("student", "1vsN", 1);
    build();
    bar->setCurrentClass(context()->getCurrentClass());
    // Emptied first, so that an ID left by something else cannot make the check pass.
    QApplication::clipboard()->clear();
    QTest::mouseClick(bar->findChild<QLabel *>("classNameLabel"), Qt::LeftButton);
    EXPECT_EQ(QApplication::clipboard()->text(), "c42");
}

TEST_F(HeaderBarTest, TeachersExitQuestion)
{
    struct Case
    {
        const char *answer; // button name, or "esc"
        int toggles, leaves;
        bool enabledAfter;
        const char *event;
    };
    // endclass toggles the class and stays in it, cancelButton only stays, okButton leaves. Escape
    // counts as okButton for a teacher, whereas for a student it counts as cancelling. Leaving
    // disables both the bar and the command controller, the other answers neither.
    const QList<Case> cases{
        {"endclass", 1, 0, true, "PC_Close_End_Click"},
        {"cancelButton", 0, 0, true, "PC_Close_Cancel_Click"},
        {"okButton", 0, 1, false, "PC_Close_Continued_Click"},
        {"esc", 0, 1, false, "PC_Close_Continued_Click"},
    };
    for (const Case &c : cases) {
        enter("teacher", "1vsN", 2);
        build();
        // Cleared after build(), so that nothing emitted while entering the class and building the
        // bar is counted.
        toggles = leaves = 0;
        tracked.clear();
        QString question;
        answering(
            [&](ConfirmDialog *dialog) {
                // Copied while the dialog is up, because the text is compared only after it has
                // been answered.
                question = dialog->findChild<QLabel *>("text")->text();
                if (QString(c.answer) == "esc")
                    QTest::keyClick(dialog, Qt::Key_Escape);
                else
                    clickNamed(dialog, c.answer);
            },
            [this] { clickExit(); });
        EXPECT_EQ(question, UISettings::instance()->getString("leaveclassroomtip")) << c.answer;
        EXPECT_EQ(toggles, c.toggles) << c.answer;
        EXPECT_EQ(leaves, c.leaves) << c.answer;
        EXPECT_EQ(bar->isEnabled(), c.enabledAfter) << c.answer;
        EXPECT_TRUE(tracked.contains("PC_Close_Click")) << c.answer;
        EXPECT_TRUE(tracked.contains(c.event)) << c.answer;
        EXPECT_EQ(context()->getClassController()->getCommandController()->isEnabled(), c.leaves == 0);
    }
}

TEST_F(HeaderBarTest, TeachersQuestionWaitsForAnOpenDialogInsteadOfLeaving)
{
    enter("teacher", "1vsN", 2);
    build();
    QDialog other(mainWindow.get());
    other.show();
    mainWindow->setModalDialog(&other);
    // Starts true and turns false as soon as a visible question is found, so true at the end means
    // that none was up when the timer fired.
    bool shownWhileOtherOpen = true;
    // Started before the click, because the question cannot be answered until the other dialog is
    // gone, and it is this timer that releases it.
    QTimer::singleShot(50, [&] {
        // The question has not shown and nothing has left while the other dialog is open.
        for (QWidget *widget : QApplication::topLevelWidgets())
            if (qobject_cast<ConfirmDialog *>(widget) && widget->isVisible())
                shownWhileOtherOpen = false;
        EXPECT_EQ(leaves, 0);
        // From here on the question may appear. It is answered with endclass, which accounts for
        // the one toggle and no leave below.
        mainWindow->setModalDialog(nullptr);
        other.hide();
    });
    answering([](ConfirmDialog *dialog) { clickNamed(dialog, "endclass"); }, [this] { clickExit(); });
    EXPECT_TRUE(shownWhileOtherOpen);
    EXPECT_EQ(toggles, 1);
    EXPECT_EQ(leaves, 0);
}

TEST_F(HeaderBarTest, StudentsAndAssistantsExit)
{
    struct Case
    {
        const char *role;
        int status;
        const char *answer; // nullptr: no question expected
        int leaves;
    };
    // Of these cases only the student at status 2 is asked. At status 1 the student leaves at
    // once, as does an assistant at 2 and 3. Escape keeps the student in the class.
    const QList<Case> cases{
        {"student", 2, "okButton", 1},  {"student", 2, "cancelButton", 0}, {"student", 2, "esc", 0},
        {"student", 1, nullptr, 1},     {"assistant", 2, nullptr, 1},      {"assistant", 3, nullptr, 1},
    };
    for (const Case &c : cases) {
        enter(c.role, "1vsN", c.status);
        build();
        leaves = 0;
        bool asked = false;
        answering(
            [&](ConfirmDialog *dialog) {
                asked = true;
                EXPECT_EQ(dialog->findChild<QLabel *>("text")->text(),
                          UISettings::instance()->getString("studentleaveclassroomtip"));
                // A question that was not expected is closed as well, so that the case fails on
                // asked instead of leaving a dialog open.
                if (!c.answer || QString(c.answer) == "esc")
                    QTest::keyClick(dialog, Qt::Key_Escape);
                else
                    clickNamed(dialog, c.answer);
            },
            [this] { clickExit(); });
        EXPECT_EQ(asked, c.answer != nullptr) << c.role << c.status;
        EXPECT_EQ(leaves, c.leaves) << c.role << c.status;
        // Not cleared between the cases, so this covers all of them up to here: an exit by these
        // roles does not toggle the class.
        EXPECT_EQ(toggles, 0);
        EXPECT_EQ(bar->isEnabled(), c.leaves == 0) << c.role << c.status;
    }
}

TEST_F(HeaderBarTest, StartButtonAndCentreButtonToggleTheClassWithTheirEvents)
{
    enter("teacher", "1vsN", 1);
    build();
    bar->classStatusUpdated(context()->getCurrentClass());
    startButton()->click();
    // The button stays off until the result of the toggle arrives. The notification of the centre
    // button toggles the class all the same.
    EXPECT_FALSE(startButton()->isEnabled());
    emit NotificationCenter::instance()->signal_CenterClassBtnClicked();
    // Set before the result is emitted, since the button takes its text from the class: status 2
    // gives End.
    context()->getCurrentClass()->setStatus(2);
    emit NotificationCenter::instance()->signal_toggleClassResult(context()->getCurrentClass(), 1);
    EXPECT_TRUE(startButton()->isEnabled());
    EXPECT_EQ(startButton()->text(), "End");
    startButton()->click();
    // One toggle each from the top button, the centre button and the top button again. The full
    // list is compared, so the order counts, and a further event would fail the test.
    EXPECT_EQ(toggles, 3);
    EXPECT_EQ(tracked, QStringList({"PC_Start_Click_Top", "PC_Start_Click", "PC_End_Click"}));
}

TEST_F(HeaderBarTest, CommandControllerEnablesTheBarAndMinimiseIsAnnounced)
{
    enter("student", "1vsN", 2);
    build();
    auto *commands = context()->getClassController()->getCommandController();
    commands->setEnabled(false);
    EXPECT_FALSE(bar->isEnabled());
    commands->setEnabled(true);
    EXPECT_TRUE(bar->isEnabled());
    QSignalSpy minimised(NotificationCenter::instance(), &NotificationCenter::signal_minimize);
    QList<QVariantMap> tips;
    // Ends the connection when it goes out of scope. It is declared after tips and therefore
    // destroyed before it, so the lambda cannot write to a list that is gone.
    QObject receiver;
    QObject::connect(ReportManager::instance(), &ReportManager::signal_ReportMessage, &receiver,
                     [&tips](const QString &messageUrl) {
                         if (beaconFields(messageUrl).value("message") == "lmv_minimized_click")
                             tips << beaconFields(messageUrl);
                     },
                     Qt::DirectConnection);
    bar->findChild<QToolButton *>("minimizeButton")->click();
    EXPECT_EQ(minimised.count(), 1);
    EXPECT_TRUE(tracked.contains("PC_Minimize_Click"));
    // The message is not expected to be there when the click returns, so the test polls for it.
    // The ASSERT protects the calls of first(), which need a list with at least one entry.
    ASSERT_TRUE(qortest::waitUntil([&tips] { return !tips.isEmpty(); }));
    EXPECT_EQ(tips.first().value("opt"), "useropt");
    EXPECT_EQ(tips.first().value("subopt"), "app_background");
    EXPECT_EQ(tips.first().value("in_classroom"), "true");
}

TEST_F(HeaderBarTest, CourseInfoOpensUnderItsButton)
{
    enter("student", "1vsN", 2);
    build();
    auto *button = bar->findChild<QToolButton *>("courseInfoButton");
    button->click();
    auto *popup = mainWindow->findChild<RYClassInfoPopupView *>();
    ASSERT_NE(popup, nullptr);
    // The popup lines up with the left side of the button and leaves a gap of 17 pixels below it.
    EXPECT_EQ(popup->pos(), button->mapToGlobal(QPoint(0, button->height() + 17)));
    delete popup;
}

TEST_F(HeaderBarTest, RecordingDotBlinksWhileRecordingAndHidesAtClassEnd)
{
    enter("teacher", "1vsN", 2);
    build();
    auto *dot = bar->findChild<QLabel *>("onRecordingLabel");
    EXPECT_TRUE(dot->isHidden());
    bar->setRecording(true);
    EXPECT_TRUE(FlickerManager::instance()->work("recordingView")->contains(dot));
    // The end of the class hides the dot. Stopping the recording is what is checked to take it out
    // of the blinking job, which is shared and outlives this bar.
    bar->classEnd(context()->getCurrentClass());
    EXPECT_TRUE(dot->isHidden());
    bar->setRecording(false);
    EXPECT_FALSE(FlickerManager::instance()->work("recordingView")->contains(dot));
}

class StatusFrameTest : public HeaderFixture
{
};

TEST_F(StatusFrameTest, ClockCountsFromTheClassAndWritesBack)
{
    enter("teacher", "1vsN", 2);
    ClassStatusFrame frame;
    ClassEntry *entry = context()->getCurrentClass();
    struct Case
    {
        int elapsed;
        QString shown;
    };
    // A tick adds one second and then shows the sum: 59 becomes 60, one minute; 3660 becomes 3661,
    // which is 1 h 1 min 1 s; 359999 becomes 360000, and its 100 hours are shown with three digits
    // instead of wrapping round.
    for (const Case &c : QList<Case>{{59, "00 : 01 : 00"}, {3660, "01 : 01 : 01"}, {359999, "100 : 00 : 00"}}) {
        entry->setElapsedSeconds(c.elapsed);
        frame.startClock(entry);
        // Calls the slot by name, so the case gets its tick at once and does not wait a second for
        // the timer.
        QMetaObject::invokeMethod(&frame, "updateClockLabel");
        EXPECT_EQ(frame.clockText(), c.shown);
        EXPECT_EQ(entry->getElapsedSeconds(), c.elapsed + 1);
    }
    // startClock has run once per case by now and must have gone on using the same timer; with a
    // second one the clock would run too fast.
    EXPECT_EQ(frame.findChildren<QTimer *>().size(), 1);
    EXPECT_TRUE(frame.isClockRunning());
    entry->setElapsedSeconds(58);
    frame.startClock(entry);
    // The one place where the real timer has to tick: from 58 to 59, within three seconds.
    ASSERT_TRUE(qortest::waitUntil([&] { return frame.clockText() == "00 : 00 : 59"; }, 3000));
    frame.stopClock(entry);
    EXPECT_FALSE(frame.isClockRunning());
    // Stopping keeps the last time on display; only reset() goes back to zero.
    EXPECT_EQ(frame.clockText(), "00 : 00 : 59");
    frame.reset();
    EXPECT_EQ(frame.clockText(), "00 : 00 : 00");
}

TEST_F(StatusFrameTest, DeletedClassStopsTheClock)
{
    auto entry = std::make_unique<ClassEntry>(R"({"id":"c1","status":2})");
    entry->setElapsedSeconds(10);
    ClassStatusFrame frame;
    frame.startClock(entry.get());
    // The class is deleted while the clock still runs for it. The next tick has to notice this,
    // stop the clock and show zeros instead of counting on from 10.
    entry.reset();
    QMetaObject::invokeMethod(&frame, "updateClockLabel");
    EXPECT_FALSE(frame.isClockRunning());
    EXPECT_EQ(frame.clockText(), "00 : 00 : 00");
}

TEST_F(StatusFrameTest, VisibilityAndRecordingDot)
{
    enter("teacher", "1vsN", 3);
    ClassStatusFrame frame;
    // Shown first, so that the hidden state checked below comes from updateVisibility and not from
    // a frame that was never shown.
    frame.show();
    ClassEntry *entry = context()->getCurrentClass();
    frame.updateVisibility(entry);
    EXPECT_TRUE(frame.isHidden()); // never ran
    entry->setStatus(1);
    frame.updateVisibility(entry);
    EXPECT_FALSE(frame.isHidden());
    entry->setStatus(2);
    frame.startClock(entry);
    // This tick makes the difference: status 3 hid the frame above, but once the clock has run the
    // same status leaves it on display.
    QMetaObject::invokeMethod(&frame, "updateClockLabel");
    entry->setStatus(3);
    frame.updateVisibility(entry);
    EXPECT_FALSE(frame.isHidden()); // a clock that ran stays

    FlickerWork *work = FlickerManager::instance()->work("recordingView");
    auto *dot = frame.findChild<QLabel *>("onRecordingLabel");
    frame.hideRecording();
    EXPECT_FALSE(work->contains(dot));
    frame.showRecording();
    frame.showRecording();
    EXPECT_TRUE(work->contains(dot));
    // Showing the dot twice enters it only once. The job is shared by the whole process, so a
    // count of 1 also relies on no other dot being left in it by another test.
    EXPECT_EQ(work->widgetCount(), 1);
    EXPECT_TRUE(work->isRunning());
    frame.hideRecording();
    EXPECT_EQ(work->widgetCount(), 0);
    // The job runs only while it has something to blink, so taking out its last widget stops it.
    EXPECT_FALSE(work->isRunning());
    EXPECT_TRUE(dot->isHidden());
}

TEST_F(StatusFrameTest, ExperienceLessonStudentGetsNoLayout)
{
    // Both roles get the same lesson data, so the role alone decides: the student's frame stays
    // without a layout, the teacher's has one.
    for (const char *role : {"student", "teacher"}) {
        enter(role, "1vsN", 1, {{"lessonType", 2}});
        ClassStatusFrame frame;
        EXPECT_EQ(frame.layout() == nullptr, QString(role) == "student") << role;
    }
}

class CourseInfoTest : public HeaderFixture
{
};

TEST_F(CourseInfoTest, PopupShowsTheClassTimeBelowTheButton)
{
    auto *anchor = new QWidget(mainWindow.get());
    anchor->setGeometry(100, 5, 20, 20);
    // Returns a QPointer because the popup can delete itself; the pointer then turns null, which
    // the test checks.
    auto open = [&] {
        auto *popup = new RYClassInfoPopupView(mainWindow.get());
        popup->initUi();
        popup->showBelow(anchor);
        return QPointer<RYClassInfoPopupView>(popup);
    };
    // No class has been entered at this point, so the label shows its placeholder of zeros.
    QPointer<RYClassInfoPopupView> popup = open();
    auto *label = popup->findChild<QLabel *>("classinfoLabel");
    EXPECT_EQ(label->text(), "Time:0000 00 00 00:00-00:00");
    EXPECT_EQ(popup->height(), 37);
    EXPECT_EQ(popup->width(), label->width() + 16);
    // The anchor is 20 high and the gap is 17, so the popup opens 37 below the top of the anchor.
    EXPECT_EQ(popup->pos(), anchor->mapToGlobal(QPoint(0, 20 + 17)));

    QEvent deactivate(QEvent::WindowDeactivate);
    QApplication::sendEvent(popup, &deactivate);
    // Losing the activation deletes the popup through a deferred delete, which would otherwise
    // wait for an event loop. Handing out these events here carries it out at once, and label must
    // not be used afterwards.
    QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
    EXPECT_TRUE(popup.isNull());

    enter("student", "1vsN", 1, {{"startTime", "2026-03-04 09:05:00"}, {"endTime", "2026-03-04 10:30:00"}});
    popup = open();
    EXPECT_EQ(popup->findChild<QLabel *>("classinfoLabel")->text(),
              "Time: " + context()->getCurrentClass()->getDisplayTime());
    delete popup.data();
}

} // namespace

namespace {

TEST(FlickerManager, JobsByNameWithTheDefaultForUnknownNames)
{
    FlickerManager *manager = FlickerManager::instance();
    // An interval below zero is replaced by the default of 1000.
    manager->addWork("negativeInterval", -5);
    manager->addWork("fast", 200);
    manager->addWork("fast", 900); // an existing job keeps its interval
    EXPECT_EQ(manager->work("negativeInterval")->interval(), 1000);
    EXPECT_EQ(manager->work("fast")->interval(), 200);
    // Names that were never added do not give null or a new job each: both lead to the same
    // default one.
    EXPECT_EQ(manager->work("no such job"), manager->work("another unknown"));

    QWidget widget;
    widget.show();
    FlickerWork *work = manager->work("fast");
    work->addWidget(&widget);
    // At an interval of 200 the limit of 2000 leaves room for several changes. Waiting for hidden
    // and then for shown covers both halves of a blink.
    ASSERT_TRUE(qortest::waitUntil([&widget] { return widget.isHidden(); }, 2000));
    ASSERT_TRUE(qortest::waitUntil([&widget] { return !widget.isHidden(); }, 2000));
    work->removeWidget(&widget);
    EXPECT_FALSE(work->isRunning());
}

} // namespace
