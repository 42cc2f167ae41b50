/*
 * Drives a MainWindow through its fixture and checks how it reacts to what reaches it from
 * outside: window messages, clock, disk and display readings, later launches, the updater's notice
 * and the web page's update data. The fixture's startClient() builds the client, its answerer
 * replies to dialogs and keeps their texts, and its join object supplies the class replies. Spies,
 * log captures and beacon recorders have to exist before the action they observe, because they
 * hold only what comes after them. Where a table of cases restarts the client, a case ends with
 * stopClient() and fresh(). Settings that belong to the process, such as the free-space override,
 * the locale codec and the Windows version, outlive a client and are put back separately.
 */
#include "MainWindowFixture.h"

#include "CommandLineParser.h"
#include "SingleApplication.h"
#include "adapter/imsession/NotificationCenter.h"
#include "mirovan/ReportBeacons.h"
#include "report/SensorsReportManager.h"
#include "report/utils/frequencyfileter/FrequencyFilter.h"
#include "view/devicetest/DeviceTestView.h"
#include "win32/msg/Messages.h"
#include "win32/sysinfo/SystemInfo.h"

#include <QDesktopServices>
#include <QFile>
#include <QProcess>
#include <QRegularExpression>
#include <QPushButton>
#include <QSignalSpy>
#include <QTextCodec>
#include <QTextEdit>
#include <QTimer>
#include <QUrl>
#include <gtest/gtest.h>

using namespace mainwindowtest;

// Declared by hand so that the elevation test can call the function directly; the parameter types
// have to match the definition, or the program does not link.
bool StartUpWithPrivilege(const QString &exePath, const QString &arguments);

namespace {

using MainWindowSystemTest = MainWindowFixture;

// Returns the error code of the delivery, which the tests compare with ERROR_SUCCESS, and discards
// the window's own answer. Success means the window procedure has run within the 1000 ms, so
// effects it causes directly can be checked on the next line.
DWORD send(MainWindow *window, UINT message, WPARAM wParam = 0, LPARAM lParam = 0)
{
    DWORD_PTR result = 0;
    return win32::SendMessageTimeout(win32::hwndOf(window), message, wParam, lParam, SMTO_NORMAL, 1000, &result);
}

// Takes the bytes by value because COPYDATASTRUCT wants a writable pointer: data() then works on
// the local copy and leaves the caller's array alone. The size excludes the terminating null, kind
// travels in the dwData field, and the window's answer is stored through result.
DWORD sendCopyData(MainWindow *window, ULONG_PTR kind, QByteArray bytes, DWORD_PTR *result)
{
    const COPYDATASTRUCT data{kind, DWORD(bytes.size()), bytes.data()};
    return win32::SendMessageTimeout(win32::hwndOf(window), WM_COPYDATA, 0, data, SMTO_NORMAL, 1000, result);
}

// A complete notice of an optional update. The markup in updateInfoContent lets a test tell the
// raw text "<b>fixes</b>" from the rendered "fixes". The absence of isManual alone makes a notice
// incomplete, as the "incomplete" case further down shows.
const char kNotice[] = R"({"needUpdate":true,"isForceUpdate":false,"updateInfoContent":"<b>fixes</b>",)"
                       R"("targetVersion":"2.0","isManual":true})";

// The stand-in updater and companions in a folder of the test: the updater copy sends its notice
// to the main window.
class Companions
{
public:
    // Copies one stub program under six names, so that each runs as a process with its own program
    // name. A constructor cannot stop a gtest test, so a failure is kept as text and the test
    // asserts ready() before it uses the object.
    Companions()
    {
        const QString stub = QStringLiteral(QOR_TEST_BIN_DIR) + "/tovrin_stub";
        if (!dir.isValid())
            failure_ = "no temporary folder for the companions: " + dir.errorString().toStdString();
        for (const char *name : {"tovrin", "vantor", "kestrun", "lmvobs", "trtcwriter", "zegowriter"}) {
            const QString path = dir.filePath(QString::fromLatin1(name));
            // Once a failure is recorded the remaining copies are skipped, so the message names
            // the first cause and not a later consequence of it.
            if (failure_.empty() &&
                (!QFile::copy(stub, path) ||
                 !QFile::setPermissions(path, QFile::ReadOwner | QFile::WriteOwner | QFile::ExeOwner)))
                failure_ = "cannot put " + stub.toStdString() + " in place as " + path.toStdString() +
                           " (is tovrin_stub built?)";
        }
        // Child processes inherit the environment as it is when they start, so the record path has
        // to be set before any stub runs.
        qputenv("QOR_TOVRIN_STUB_RECORD", QFile::encodeName(recordPath()));
    }
    // Whether every companion is in place; else the test stops with what was missing.
    ::testing::AssertionResult ready() const
    {
        if (failure_.empty())
            return ::testing::AssertionSuccess();
        return ::testing::AssertionFailure() << failure_;
    }
    // Runs before the members are destroyed, so the idle programs are ended and waited for while
    // their folder still exists.
    ~Companions()
    {
        for (auto &p : idle) {
            p->kill();
            p->waitForFinished(5000);
        }
        // The variables belong to the whole test process; left set, they would reach programs
        // started by later tests.
        qunsetenv("QOR_TOVRIN_STUB_NOTICE");
        qunsetenv("QOR_TOVRIN_STUB_RECORD");
    }

    QString updater() const { return dir.filePath("tovrin"); }
    QString recordPath() const { return dir.filePath("argv.txt"); }
    // Gives the recorded command lines in the order of the runs, one entry per line. A file that
    // is not there yet gives an empty list, so a test can poll this until enough runs have been
    // recorded.
    QStringList recorded() const
    {
        QFile file(recordPath());
        if (!file.open(QIODevice::ReadOnly))
            return {};
        return QString::fromUtf8(file.readAll()).split('\n', Qt::SkipEmptyParts);
    }

    // Starts the five companions without the updater, which runs only to send a notice or to
    // upgrade. Waiting for first output, up to 5 s each, lets a program come up before the test
    // goes on to have it ended.
    void startIdle()
    {
        for (const char *name : {"vantor", "kestrun", "lmvobs", "trtcwriter", "zegowriter"}) {
            auto p = std::make_unique<QProcess>();
            p->start(dir.filePath(QString::fromLatin1(name)), QStringList());
            p->waitForReadyRead(5000);
            idle.push_back(std::move(p));
        }
    }
    // QProcess updates its state while events are processed, so this is meant to be polled. With
    // an empty list all_of gives true, so the answer says something only after startIdle().
    bool allIdleEnded()
    {
        return std::all_of(idle.begin(), idle.end(), [](const auto &p) { return p->state() == QProcess::NotRunning; });
    }

    // Runs the updater copy as the check does, with the notice for the window.
    void sendNotice(MainWindow *window, const QByteArray &notice = kNotice)
    {
        // The notice travels to the stub in its environment and not on the command line, so it has
        // to be set before start(). The value stays in place for later runs until it is replaced
        // or the destructor removes it.
        qputenv("QOR_TOVRIN_STUB_NOTICE", notice);
        auto *p = new QProcess; // ends by itself once the notice is handled
        // The process is not owned by the test: it deletes itself through the event loop when it
        // finishes. The explicit overload is needed where QProcess has more than one finished
        // signal.
        QObject::connect(p, qOverload<int, QProcess::ExitStatus>(&QProcess::finished), p, &QObject::deleteLater);
        // The window takes a notice only from the program named by setUpdaterPath(), so a test
        // sets that to updater() first. The handle in --masterhwnd tells the stub which window to
        // send to.
        p->start(updater(), {"--mode=manual", "--action=check", QStringLiteral("--masterhwnd=%1").arg(win32::hwndOf(window))});
    }

    // Declared before idle and therefore destroyed after it. The folder and the files in it go
    // with this object.
    QTemporaryDir dir;
    std::vector<std::unique_ptr<QProcess>> idle;

private:
    // The first thing that went wrong while the programs were put in place; empty means ready.
    std::string failure_;
};

// Declines every update prompt with its cancel button, after `seen` has looked at it.
std::function<bool(QWidget *)> declineUpdates(std::function<void(CheckUpdateDialog *)> seen)
{
    // The callback is captured by value because the returned function is kept by the answerer
    // after this call ends. False means the dialog is not an update prompt and is left to the
    // answerer's usual reply; true means it has been dealt with.
    return [seen](QWidget *dialog) {
        auto *prompt = qobject_cast<CheckUpdateDialog *>(dialog);
        if (!prompt)
            return false;
        seen(prompt);
        // Queued, so the button is pressed when the event loop next runs and not while the dialog
        // is still being inspected. The prompt must offer a cancel button, which a forced update
        // does not.
        QMetaObject::invokeMethod(prompt->cancelButton(), "pressed", Qt::QueuedConnection);
        return true;
    };
}

} // namespace

// Window messages.

TEST_F(MainWindowSystemTest, MessagesAboveWmUserAndCopyDataAreHandedOnToTheHub)
{
    startClient();
    QList<UINT> seen;
    // The message number is copied out at once, since the MSG behind the pointer belongs to the
    // sender and need not last beyond the call. Using the window as context ends the connection
    // with it.
    QObject::connect(NotificationCenter::instance(), &NotificationCenter::signal_nativeMessage, window(),
                     [&](PMSG msg) { seen.append(msg->message); });
    // The lower bound is exclusive: WM_USER itself stays inside the window, while WM_USER + 1 is
    // already handed on.
    struct Case {
        UINT message;
        bool handedOn;
    } cases[] = {{WM_USER, false}, {WM_USER + 1, true}, {WM_USER + 17, true}, {0x0010, false}};
    for (const Case &c : cases) {
        seen.clear();
        ASSERT_EQ(send(window(), c.message), ERROR_SUCCESS);
        // Looks for the one message and not for an exact list, since unrelated messages may pass
        // through during the send.
        EXPECT_EQ(seen.contains(c.message), c.handedOn) << c.message;
    }
    // Copy data of another kind is handed on and left unhandled; no prompt follows.
    DWORD_PTR result = 77;
    seen.clear();
    ASSERT_EQ(sendCopyData(window(), 1, kNotice, &result), ERROR_SUCCESS);
    EXPECT_EQ(seen, QList<UINT>{WM_COPYDATA});
    // The variable held 77 before the call, so 0 shows that the window's answer was really written
    // and not left over.
    EXPECT_EQ(result, DWORD_PTR(0));
    // Gives a prompt that had been queued the chance to open before its absence is checked.
    QCoreApplication::processEvents();
    EXPECT_FALSE(window()->hasCheckUpdateDialog());
}

TEST_F(MainWindowSystemTest, SuspendIsAnnouncedAndResumeLeavesTheRunningClass)
{
    startClient();
    QSignalSpy suspend(NotificationCenter::instance(), &NotificationCenter::signal_systemSuspend);
    QSignalSpy leave(NotificationCenter::instance(), &NotificationCenter::signal_leaveRoom);
    ASSERT_EQ(send(window(), win32::WM_POWERBROADCAST, win32::PBT_APMSUSPEND), ERROR_SUCCESS);
    EXPECT_EQ(suspend.count(), 1);
    // Without a class a resume only logs.
    ASSERT_EQ(send(window(), win32::WM_POWERBROADCAST, win32::PBT_APMRESUMEAUTOMATIC), ERROR_SUCCESS);
    EXPECT_EQ(leave.count(), 0);
    enterClass(classJson());
    ASSERT_EQ(send(window(), win32::WM_POWERBROADCAST, win32::PBT_APMRESUMEAUTOMATIC), ERROR_SUCCESS);
    // Stops the test if no signal came, because the next line indexes the first one. Its second
    // argument carries the reason for leaving.
    ASSERT_EQ(leave.count(), 1);
    EXPECT_EQ(leave[0][1].value<eLeaveFrom>(), LeaveFromSessionResume);
}

TEST_F(MainWindowSystemTest, DpiChangeAndApplicationActivationAreAnnounced)
{
    startClient();
    QSignalSpy dpi(NotificationCenter::instance(), &NotificationCenter::signal_dpiChanged);
    QSignalSpy state(window(), &MainWindow::signal_windowStateChanged);
    // The two halves of wParam differ on purpose: 120 in the low word is the horizontal DPI, 144
    // in the high word the vertical. Expecting 120 shows that the low word is the one announced.
    ASSERT_EQ(send(window(), 0x02E0, (144 << 16) | 120), ERROR_SUCCESS);
    ASSERT_EQ(dpi.count(), 1);
    EXPECT_EQ(dpi[0][0].toInt(), 120);
    // With wParam 0 the application is being deactivated, which must not be announced; the same
    // message with 1 is the activation that is.
    ASSERT_EQ(send(window(), 0x001C, 0), ERROR_SUCCESS);
    EXPECT_EQ(state.count(), 0);
    ASSERT_EQ(send(window(), 0x001C, 1), ERROR_SUCCESS);
    EXPECT_EQ(state.count(), 1);
}

// Checks.

TEST_F(MainWindowSystemTest, ClockMoreThan1200SecondsOffShowsTheTipAndTheOffsetIsStoredAlways)
{
    startClient();
    // Whole seconds from the client's own reading of the clock, a little after this one: 1202 s
    // ahead is more than 1201 there, 1200 ahead a little less than 1200.
    for (const int offset : {1200, -1200, 1202, -1202}) {
        SCOPED_TRACE(offset);
        // The answerer is shared by all four offsets, so the tip of an earlier one has to be
        // removed before counting.
        answerer->texts.clear();
        const QDateTime server = QDateTime::currentDateTime().addSecs(offset);
        emit NotificationCenter::instance()->signal_fetchservertime_success(server);
        // The limit is exclusive and holds in both directions: 1200 and -1200 give no tip, 1202
        // and -1202 give one.
        const bool tip = std::abs(offset) > 1200;
        ASSERT_EQ(answerer->texts.size(), tip ? 1 : 0);
        if (tip)
            EXPECT_TRUE(answerer->texts.first().startsWith("Computer time is not set"));
        // Checked for every offset, with or without a tip, because the server time is taken over
        // in either case. Two seconds of tolerance cover the rounding to whole seconds and the
        // time the handler takes.
        EXPECT_LE(std::abs(context()->getServerTime().secsTo(server)), 2);
    }
}

TEST_F(MainWindowSystemTest, DiskLimitSettingDecidesTheRecordingWarning)
{
    // The warning comes when free space is below the limit: 499 MB against 500 warns, 500 does
    // not. "0" and "abc" are no usable limits and still warn at 2047 MB, while an empty setting
    // stays quiet at 2048, which fits a default of 2048. With "500" set, 2000 MB is enough, so the
    // setting replaces the default and is not merely added to it.
    struct Case {
        const char *limit;
        quint64 freeMb;
        bool warns;
        const char *category = nullptr;
    } cases[] = {{"0", 2047, true}, {"abc", 2047, true}, {"", 2048, false}, {"500", 499, true}, {"500", 500, false},
                 {"500", 2000, false},
                 // The teacher's large class records nothing on this computer.
                 {"500", 10, false, "largeClass"}};
    for (const Case &c : cases) {
        SCOPED_TRACE(testing::Message() << "limit '" << c.limit << "' free " << c.freeMb << " "
                                        << (c.category ? c.category : ""));
        startClient(R"({"appId":"app1","streamService":"rtc","startMode":"isolated","enableClientRecord":"true"})",
                    "teacher");
        // Set after startClient() and before the join, since the disk check that reads these
        // values runs as part of joining.
        context()->setConfigValue("diskFreeSpaceWarningLimit", c.limit);
        context()->setConfigValue("enableClientRecord", "true");
        // Replaces the real reading of the disk with a number of megabytes, so that the outcome
        // does not depend on the computer running the test.
        MainWindow::setFreeSpaceOverride(qint64(c.freeMb));
        FrequencyFilter::instance()->clear(); // the cases share their report
        QJsonObject entry = classJson();
        if (c.category) {
            entry.insert("category", c.category);
            join->joinReply.category = c.category; // the business join's answer sets the class mode
        }
        enterClass(entry);
        // Answers the warning with "continue", so that the join also completes in the cases that
        // warn.
        answerer->confirm = true;
        qortest::LogCapture log;
        ReportBeacons beacons;
        ASSERT_TRUE(joinAndWait());
        EXPECT_EQ(log.contains("MainWindow::checkDiskSpace: disk free space not enough"), c.warns);
        // The report is sent on its own and may arrive after the join is over, so it is waited
        // for. Without a warning only the log and the dialog texts are checked.
        if (c.warns)
            EXPECT_TRUE(qortest::waitUntil([&] {
                // The extra field is percent-encoded in the beacon and has to be decoded before it
                // is compared.
                for (const qortest::Beacon &beacon : beacons.with("itype", "MainWindow"))
                    if (QUrl::fromPercentEncoding(beacon.value("extra").toUtf8()) == "disk space not enough")
                        return true;
                return false;
            }));
        EXPECT_EQ(answerer->texts.contains(
                      "The computer memory is not enough to record class. Do you want to continue taking class?"),
                  c.warns);
        // The override is static and would outlive this client; -1 brings back the real reading.
        MainWindow::setFreeSpaceOverride(-1);
        stopClient();
        fresh();
    }
}

// Only the user's "Exit" on the recording warning leaves the class; a leave that closes the
// warning on its way keeps its own reason, even when it is over before the warning returns.
TEST_F(MainWindowSystemTest, RecordingWarningLeavesTheClassOnlyWhenTheUserAnswersExit)
{
    const QString warning =
        QStringLiteral("The computer memory is not enough to record class. Do you want to continue taking class?");
    const struct {
        const char *name;
        bool refreshWhileOpen;
    } cases[] = {{"the user answers Exit", false}, {"a refresh closes the warning", true}};
    for (const auto &c : cases) {
        SCOPED_TRACE(c.name);
        startClient(R"({"appId":"app1","streamService":"rtc","startMode":"isolated","enableClientRecord":"true"})",
                    "teacher");
        context()->setConfigValue("enableClientRecord", "true");
        MainWindow::setFreeSpaceOverride(10);
        enterClass(classJson());
        int refreshes = 0;
        // Exit in the first case. In the second the first warning is left open and a refresh
        // starts under it; the rejoin's warning that follows is answered "continue".
        answerer->confirm = c.refreshWhileOpen;
        // Steps in only for the first recording warning of the refresh case. Returning true
        // without pressing a button leaves that dialog open; for everything else false hands the
        // dialog to the answerer, which replies according to confirm and records the text.
        answerer->custom = [&](QWidget *dialog) {
            const QLabel *label = dialog->findChild<QLabel *>(QStringLiteral("text"));
            // The warning is recognised by its class and its exact text, because other confirm
            // dialogs may come up during a join.
            if (!c.refreshWhileOpen || refreshes > 0 || !qobject_cast<ConfirmDialog *>(dialog) || !label ||
                label->text() != warning)
                return false;
            ++refreshes;
            // The delay of 0 lets this callback return first, so the leave starts from the event
            // loop while the warning is still open. With the window as context, nothing fires once
            // the window is gone.
            QTimer::singleShot(0, window(), [this] {
                emit NotificationCenter::instance()->signal_leaveRoom(context()->getCurrentClass(), LeaveFromRefresh);
            });
            return true;
        };
        qortest::LogCapture log;
        // Shortens the wait for local data so that joining does not take its usual time.
        window()->setLocalDataTimeoutMs(100);
        window()->joinClassRoom(context()->getCurrentClass(), false);
        // Two ways to be done: a leave with reason 0 has been logged, which is the expected end of
        // the first case and a wrong one for the second, or the refresh has rejoined and its page
        // is ready. Stopping on reason 0 in both cases lets a wrong leave show up in the checks
        // below and not as a timeout.
        const bool settled = qortest::waitUntil([&] {
            if (log.contains("MainWindow::leaveClassRoom: 0"))
                return true;
            // The text appears among the answers only for the second warning, since the first was
            // taken over by the custom handler. The window and the page are tested for null
            // because either may be absent while the class is being left and joined again.
            return c.refreshWhileOpen && answerer->texts.contains(warning) && window() &&
                   window()->classRoomPage() && window()->classRoomPage()->isReady();
        }, 10000);
        // Taken off before the assertion, so that a timeout does not leave the small disk in place
        // for later tests.
        MainWindow::setFreeSpaceOverride(-1);
        ASSERT_TRUE(settled);
        if (c.refreshWhileOpen) {
            EXPECT_EQ(refreshes, 1);
            // One and not two: the warning closed by the refresh was never answered, so only the
            // one after the rejoin is counted.
            EXPECT_EQ(answerer->texts.count(warning), 1);
            // The refresh keeps its own reason, logged as 10. The two checks that follow look for
            // ": 0", which does not match ": 10", so they find only a leave caused by the warning.
            EXPECT_TRUE(log.contains("MainWindow::leaveClassRoom: 10"));
            EXPECT_FALSE(log.contains("ClassRoomPage::leave: 0"));
            EXPECT_FALSE(log.contains("MainWindow::leaveClassRoom: 0"));
            ASSERT_NE(context()->getCurrentClass(), nullptr);
            EXPECT_EQ(context()->getCurrentClass()->getId(), "c1");
        } else {
            EXPECT_EQ(answerer->texts.count(warning), 1);
            EXPECT_TRUE(log.contains("ClassRoomPage::leave: 0"));
            EXPECT_EQ(context()->getCurrentClass(), nullptr);
        }
        stopClient();
        fresh();
    }
}

TEST_F(MainWindowSystemTest, DisplayBelow1080By640LeavesTheClassAndExits)
{
    // Both minimums are inclusive: 1080x640 is accepted and announced, while 639 in height or 1079
    // in width is too small even if the other side is ample. An assistant's client also exits, but
    // without the leave signal for a too small display.
    struct Case {
        const char *user;
        QSize area;
        bool changed;  // signal_displayChanged
        bool leaves;   // signal_leaveRoom with 13
        bool exits;
    } cases[] = {
        {"student", {1920, 639}, false, true, true},
        {"student", {1080, 640}, true, false, false},
        {"student", {1079, 900}, false, true, true},
        {"assistant", {1079, 900}, false, false, true},
    };
    for (const Case &c : cases) {
        SCOPED_TRACE(testing::Message() << c.user << " " << c.area.width() << "x" << c.area.height());
        startClient(R"({"appId":"app1","streamService":"rtc","startMode":"isolated"})", c.user);
        enterClass(classJson());
        ASSERT_TRUE(joinAndWait());
        // Created after the join, so that signals sent while entering the class are not counted.
        QSignalSpy changed(NotificationCenter::instance(), &NotificationCenter::signal_displayChanged);
        QSignalSpy leave(NotificationCenter::instance(), &NotificationCenter::signal_leaveRoom);
        qortest::LogCapture log;
        window()->onMonitorDisplayChange(c.area.width(), c.area.height(), QPoint(0, 0));
        EXPECT_EQ(changed.count(), c.changed ? 1 : 0);
        // Searches all leave signals for the reason and does not rely on their number or order,
        // since the exit that follows may send others.
        const bool left = std::any_of(leave.begin(), leave.end(), [](const QList<QVariant> &args) {
            return args.at(1).value<eLeaveFrom>() == LeaveFromDisplayTooSmall;
        });
        EXPECT_EQ(left, c.leaves);
        if (c.exits)
            expectExitAfterTheScreenTip(log);
        stopClient();
        fresh();
    }
}

// Re-entry from a later launch.

// A work-area change is announced once per new size; once a too small one is stored, the exit is
// under way and later sizes are not announced.
TEST_F(MainWindowSystemTest, DisplaySizeIsAnnouncedOncePerChangeAndNotOnceTheExitIsUnderWay)
{
    startClient();
    QSignalSpy changed(NotificationCenter::instance(), &NotificationCenter::signal_displayChanged);
    // The work area differs from the window's own geometry.
    ASSERT_TRUE(QMetaObject::invokeMethod(window(), "desktopWorkAreaResized", Q_ARG(int, 0)));
    ASSERT_EQ(changed.count(), 1);
    EXPECT_EQ(changed[0][0].toInt(), 1920);
    EXPECT_EQ(changed[0][1].toInt(), 1040);
    // The same size and origin as already stored, so nothing new is announced.
    window()->onMonitorDisplayChange(1920, 1040, QPoint(0, 0));
    EXPECT_EQ(changed.count(), 1);
    // Only the origin moves, from y 0 to y 40, and that alone counts as a change.
    window()->onMonitorDisplayChange(1920, 1040, QPoint(0, 40));
    EXPECT_EQ(changed.count(), 2);
    qortest::LogCapture log;
    // A width of 1000 is below 1080, so this starts the exit. The good size on the next line must
    // then be ignored, and the count stays at 2.
    window()->onMonitorDisplayChange(1000, 700, QPoint(0, 0));
    window()->onMonitorDisplayChange(1920, 1040, QPoint(0, 0));
    EXPECT_EQ(changed.count(), 2);
    expectExitAfterTheScreenTip(log);
}

// A bad launch still leaves the running class first; what it ends with leaves nothing pending, so
// the next launch joins and a later exit exits.
TEST_F(MainWindowSystemTest, BadForwardedLaunchLeavesTheClassAndLeavesNothingPending)
{
    // Each launch fails at a different step: the scheme of the address, the class item, and the
    // user item with its empty token. The log line tells which step ended it.
    const struct {
        const char *url;
        const char *line;
    } bad[] = {
        {"other://mirovan/?class={'id':'c2'}", "--parseCommandLineFromWeb nbcr fail"},
        {"nbcr://mirovan/?class=not-json", "--failed to set current class"},
        {"nbcr://mirovan/?app=app3&user={'token':''}&class={'id':'c2'}", "failed to current user is null,userStr"},
    };
    for (const auto &c : bad) {
        SCOPED_TRACE(c.url);
        startClient(R"({"appId":"app1","streamService":"rtc","startMode":"isolated"})", "assistant");
        enterClass(classJson());
        ASSERT_TRUE(joinAndWait());
        // Puts the arguments in place as if a later start had handed them over; as in argv, the
        // program name comes first.
        SingleApplication::instance()->setReceivedArgumentsForTests({"mirovan", c.url});
        QSignalSpy leave(NotificationCenter::instance(), &NotificationCenter::signal_leaveRoom);
        qortest::LogCapture log;
        window()->reenterClass();
        // The leave is announced during reenterClass() itself, before the bad launch is found to
        // be bad. The failure line comes only once the class has been left, hence the wait below.
        ASSERT_EQ(leave.count(), 1);
        EXPECT_EQ(leave[0][1].value<eLeaveFrom>(), LeaveFromJoinFailed);
        ASSERT_TRUE(qortest::waitUntil([&] { return log.contains(QString::fromLatin1(c.line)); }, 10000));
        EXPECT_EQ(context()->getCurrentClass(), nullptr);
        // The items before the failing one are applied.
        if (QByteArray(c.url).contains("app=app3"))
            EXPECT_EQ(context()->getAppId(), "app3");

        // The valid launch runs on the same window straight after the failed one. Had that one
        // stayed marked as pending, this launch would be dropped with the "on join" line.
        SingleApplication::instance()->setReceivedArgumentsForTests(
            {"mirovan", "nbcr://mirovan/?user={'token':'t2'}&class={'id':'c2','status':2}"});
        window()->reenterClass();
        EXPECT_FALSE(log.contains("MainWindow::reenterClass: last classroom is on join"));
        // The class id is checked together with the page, so that a page from the earlier class
        // cannot end the wait.
        ASSERT_TRUE(qortest::waitUntil([&] {
            return context()->getCurrentClass() && context()->getCurrentClass()->getId() == "c2" &&
                   window()->classRoomPage() && window()->classRoomPage()->isReady();
        }, 10000));
        // Proves that an exit still works afterwards: the window's instance has to disappear.
        emit NotificationCenter::instance()->signal_leaveRoom(context()->getCurrentClass(), LeaveFromExit);
        EXPECT_TRUE(qortest::waitUntil([&] { return MainWindow::instance() == nullptr; }, 10000));
        stopClient();
        fresh();
    }
}

// A later launch takes its "app" item as the first launch does, escapes and quotes alike.
TEST_F(MainWindowSystemTest, ALaterLaunchReadsTheAppIdAsTheFirstLaunchDoes)
{
    startClient();
    for (const char *app : {"%27%27", "''", "a'b", "a%26b"}) {
        SCOPED_TRACE(app);
        const QString url = QStringLiteral("nbcr://mirovan/?app=") + QLatin1String(app);
        // Reset before either reading, so that a launch whose item is ignored leaves "app1" behind
        // and is noticed.
        context()->setAppId(QStringLiteral("app1"));
        ASSERT_TRUE(CommandLineParser().parseInfoFromUrl(url));
        // The first launch's parser supplies the expected value, so the test states only that both
        // ways agree and does not fix how quotes and escapes are decoded.
        const QString parsed = context()->getAppId();
        context()->setAppId(QStringLiteral("app1"));
        SingleApplication::instance()->setReceivedArgumentsForTests({"mirovan", url});
        window()->reenterClass();
        // Checked without waiting, since no class is running that would have to be left first and
        // the item is applied within the call.
        EXPECT_EQ(context()->getAppId(), parsed);
    }
}

// A launch that comes while the previous one's join is still on its way is dropped.
TEST_F(MainWindowSystemTest, LaterLaunchDuringTheJoinOfAnEarlierOneIsDropped)
{
    startClient(R"({"appId":"app1","streamService":"rtc","startMode":"isolated"})", "assistant");
    window()->setLocalDataTimeoutMs(100);
    SingleApplication::instance()->setReceivedArgumentsForTests(
        {"mirovan", "nbcr://mirovan/?user={'token':'t2'}&class={'id':'c2','status':2}"});
    qortest::LogCapture log;
    window()->reenterClass();
    // The class of the first launch is already set although its join has not finished; this is the
    // state in which the second launch arrives.
    ASSERT_NE(context()->getCurrentClass(), nullptr);
    SingleApplication::instance()->setReceivedArgumentsForTests(
        {"mirovan", "nbcr://mirovan/?user={'token':'t3'}&class={'id':'c3','status':2}"});
    window()->reenterClass();
    EXPECT_TRUE(log.contains("MainWindow::reenterClass: last classroom is on join"));
    ASSERT_TRUE(qortest::waitUntil([&] {
        return window()->classRoomPage() && window()->classRoomPage()->isReady();
    }, 10000));
    // Both the class and the token are compared, so that a second launch applied in part, for
    // example its user alone, would also be noticed.
    EXPECT_EQ(context()->getCurrentClass()->getId(), "c2");
    EXPECT_EQ(context()->getCurrentUser()->getToken(), "t2");
}

TEST_F(MainWindowSystemTest, LaterLaunchLeavesTheRunningClassThenJoinsTheNewOne)
{
    startClient(R"({"appId":"app1","streamService":"rtc","startMode":"isolated"})", "assistant");
    enterClass(classJson());
    ASSERT_TRUE(joinAndWait());
    // A QPointer turns null when the old page is deleted. A plain pointer could compare equal to
    // the new page if that were allocated at the same address, and the wait below would never end.
    QPointer<ClassRoomPage> first = window()->classRoomPage();
    SingleApplication::instance()->setReceivedArgumentsForTests(
        {"mirovan", "nbcr://mirovan/?app=app2&user={'token':'new-token'}&class={'id':'c2','status':2}"});
    QSignalSpy leave(NotificationCenter::instance(), &NotificationCenter::signal_leaveRoom);
    window()->reenterClass();
    // The running class is left at once, within the call. The new one can be joined only after
    // that has finished, so its page is awaited and must differ from the first.
    ASSERT_EQ(leave.count(), 1);
    EXPECT_EQ(leave[0][1].value<eLeaveFrom>(), LeaveFromJoinFailed);
    ASSERT_TRUE(qortest::waitUntil([&] {
        return window()->classRoomPage() && window()->classRoomPage() != first && window()->classRoomPage()->isReady();
    }, 10000));
    EXPECT_EQ(context()->getCurrentClass()->getId(), "c2");
    EXPECT_EQ(context()->getAppId(), "app2");
    EXPECT_EQ(context()->getCurrentUser()->getToken(), "new-token");
}

// A later start of the client hands its launch address over the single-instance socket; only an
// assistant's running client takes it, anyone else is told to close the other client.
TEST_F(MainWindowSystemTest, LaterStartWithAUserIsTakenOnlyByAnAssistant)
{
    // argv consists of writable strings, so a literal cannot be passed directly. Static storage
    // keeps the array and its text valid beyond this test.
    static char first[] = "mirovan";
    static char *firstArgv[] = {first, nullptr};
    const struct {
        const char *user;
        bool takesIt;
    } cases[] = {{"student", false}, {"teacher", false}, {"assistant", true}};
    for (const auto &c : cases) {
        SCOPED_TRACE(c.user);
        startClient(R"({"appId":"app1","streamService":"rtc","startMode":"isolated"})", c.user);
        enterClass(classJson());
        ASSERT_TRUE(joinAndWait());
        SingleApplication *running = SingleApplication::instance();
        // Makes this client the one that listens on the single-instance socket. If isRunning()
        // were true, another instance would already hold the name and the rest of the test would
        // talk to that one.
        running->start(1, firstArgv);
        ASSERT_FALSE(running->isRunning());
        QSignalSpy leave(NotificationCenter::instance(), &NotificationCenter::signal_leaveRoom);
        // Kept in named variables because laterArgv only points into them; temporaries would be
        // gone before start() reads the arguments.
        QByteArray program = QFile::encodeName(QCoreApplication::applicationFilePath());
        QByteArray url = "nbcr://mirovan/?user={'token':'t2'}&class={'id':'c2','status':2}";
        char *laterArgv[] = {program.data(), url.data(), nullptr};
        // The second instance lives in the same process and finds the first by the application's
        // file name.
        SingleApplication later(QFileInfo(QCoreApplication::applicationFilePath()).fileName());
        later.start(2, laterArgv);
        EXPECT_TRUE(later.isRunning());
        if (c.takesIt) {
            // The launch arrives over the socket, so the event loop has to run before the leave
            // can be seen.
            ASSERT_TRUE(qortest::waitUntil([&] { return leave.count() > 0; }, 10000));
            EXPECT_EQ(leave[0][1].value<eLeaveFrom>(), LeaveFromJoinFailed);
            EXPECT_TRUE(qortest::waitUntil([&] {
                return context()->getCurrentClass() && context()->getCurrentClass()->getId() == "c2" &&
                       window()->classRoomPage() && window()->classRoomPage()->isReady();
            }, 10000));
        } else {
            // In the refused case the message is the sign that the launch has been dealt with;
            // only after it does it mean something that no leave was sent and that "c1" is still
            // the current class.
            ASSERT_TRUE(qortest::waitUntil([&] { return !answerer->texts.isEmpty(); }, 10000));
            EXPECT_EQ(answerer->texts, QStringList({"detecting unwatching schema's client which is incompatible is "
                                                    "on, please close it and retry again."}));
            EXPECT_EQ(leave.count(), 0);
            EXPECT_EQ(context()->getCurrentClass()->getId(), "c1");
        }
        EXPECT_EQ(running->commandKind(), 2);
        // Frees the name for the next case, which expects its own start() to find no other
        // instance.
        running->closeServer();
        stopClient();
        fresh();
    }
}

// The signalling server address is asked for up to three times; one from the class parameters is kept.
TEST_F(MainWindowSystemTest, SignallingAddressIsTriedThreeTimesAndOneFromTheClassParametersIsKept)
{
    // An empty answer is asked for again until the third call, while any text ends the attempts at
    // the first. An address already configured is kept even though the server is still asked once,
    // and an answer is stored unchanged, with its trailing slash or backslash.
    const struct {
        const char *answer;
        const char *configured;
        int calls;
        const char *stored;
    } cases[] = {
        {"", "", 3, ""},
        {"http://127.0.0.1:1/im\\", "", 1, "http://127.0.0.1:1/im\\"},
        {"http://127.0.0.1:1/im/", "", 1, "http://127.0.0.1:1/im/"},
        {"http://127.0.0.1:1/im", "http://127.0.0.1:2/kept/", 1, "http://127.0.0.1:2/kept/"},
    };
    for (const auto &c : cases) {
        SCOPED_TRACE(c.answer);
        startClient();
        join->imAddress = QString::fromLatin1(c.answer);
        enterClass(classJson());
        // As the class parameters would bring it.
        context()->setConfigValue("imserverUrl", c.configured);
        qortest::LogCapture log;
        window()->setLocalDataTimeoutMs(100);
        window()->joinClassRoom(context()->getCurrentClass(), false);
        // This line is logged in every case, including the one where all three attempts fail: the
        // join goes on without an address.
        ASSERT_TRUE(qortest::waitUntil([&] { return log.contains("MainWindow::classRoomJoined: classId="); }, 10000));
        EXPECT_EQ(join->addressCalls, c.calls);
        EXPECT_EQ(log.contains("MainWindow:getChannelServerAddress failed"), c.calls == 3);
        EXPECT_EQ(context()->getConfigValue("imserverUrl"), c.stored);
        stopClient();
        fresh();
    }
}

// What a launch, the join's reply and the signalling address bring is logged escaped, one line each.
TEST_F(MainWindowSystemTest, OutsideTextsOfALaunchAndItsJoinAreLoggedOnOneLine)
{
    // The labels pick out the log lines that carry text from outside. A refused join gets no
    // further than its error message, so its list is shorter.
    const struct {
        const char *name;
        int joinCode;
        QStringList labels;
    } cases[] = {
        {"joined", ResultAccepted,
         {"--app:", "--class:", "--API: joinClassRoom BSRC_OK: classId=", "MainWindow::classRoomJoined: classId=",
          "MainWindow:getChannelServerAddress:"}},
        {"refused", ResultRefused, {"--app:", "--class:", ",error msg:"}},
    };
    for (const auto &c : cases) {
        SCOPED_TRACE(c.name);
        startClient(R"({"appId":"app1","streamService":"rtc","startMode":"isolated"})", "assistant");
        window()->setLocalDataTimeoutMs(100);
        join->joinReply.code = c.joinCode;
        // Real line feeds are put into the reply and the address; in the launch address below they
        // are written as %0A. Logged as they are, they would start a line of their own reading
        // "forged".
        join->joinReply.message = QStringLiteral("refused\nforged");
        join->imAddress = QStringLiteral("http://127.0.0.1:1/im\nforged");
        SingleApplication::instance()->setReceivedArgumentsForTests(
            {"mirovan", "nbcr://mirovan/?app=app2%0Aforged&user={'token':'t2'}&class={'id':'c2%0Aforged','status':2}"});
        qortest::LogCapture log;
        window()->reenterClass();
        ASSERT_TRUE(qortest::waitUntil([&] {
            // After a refused join the client closes, so the end is the missing instance and not a
            // ready page.
            if (c.joinCode != ResultAccepted)
                return MainWindow::instance() == nullptr;
            return window()->classRoomPage() && window()->classRoomPage()->isReady();
        }, 10000));
        for (const QString &label : c.labels) {
            const QStringList lines = log.messagesWith(label);
            ASSERT_FALSE(lines.isEmpty()) << label.toStdString();
            // The app item is read pretty-decoded, which leaves a control character as "%0A".
            const QString forged = label == QLatin1String("--app:") ? QStringLiteral("%0Aforged")
                                                                     : QStringLiteral("\\nforged");
            for (const QString &line : lines) {
                EXPECT_TRUE(line.contains(forged)) << line.toStdString();
                // Beyond the line feed, no character below 0x20 may remain in the message.
                EXPECT_FALSE(std::any_of(line.begin(), line.end(), [](QChar ch) { return ch.unicode() < 0x20; }))
                    << label.toStdString();
            }
        }
        stopClient();
        fresh();
    }
}

// The update prompt.

TEST_F(MainWindowSystemTest, ChineseNoticeTextIsReadInTheLocalCodePage)
{
    // The updater writes the notice in the local 8-bit code page; here that is GBK.
    QTextCodec *saved = QTextCodec::codecForLocale();
    QTextCodec *gbk = QTextCodec::codecForName("GBK");
    ASSERT_NE(gbk, nullptr);
    // The codec is set for the whole process, and the previous one is put back as soon as the wait
    // is over.
    QTextCodec::setCodecForLocale(gbk);
    startClient(R"({"appId":"app1","streamService":"rtc","startMode":"isolated","language":"ch"})");
    Companions companions;
    ASSERT_TRUE(companions.ready());
    window()->setUpdaterPath(companions.updater());
    const QString content = QStringLiteral("修复了白板卡顿；新增课堂奖励");
    const QByteArray notice =
        gbk->fromUnicode(QStringLiteral(R"({"needUpdate":true,"isForceUpdate":false,"updateInfoContent":"%1",)"
                                        R"("targetVersion":"2.0","isManual":true})").arg(content));
    // Guards the test itself: if the bytes also read correctly as UTF-8, the prompt would show the
    // right text whichever decoding was used.
    ASSERT_FALSE(QString::fromUtf8(notice).contains(content)) << "read as UTF-8 the text would be garbled";
    QString notes;
    bool seen = false;
    answerer->custom = declineUpdates([&](CheckUpdateDialog *prompt) {
        notes = prompt->releaseNotes()->toPlainText();
        seen = true;
    });
    companions.sendNotice(window(), notice);
    const bool shown = qortest::waitUntil([&] { return seen; }, 30000);
    // Restored before the assertion, so that a prompt that never comes does not leave GBK in place
    // for later tests.
    QTextCodec::setCodecForLocale(saved);
    ASSERT_TRUE(shown);
    EXPECT_EQ(notes, content);
}

TEST_F(MainWindowSystemTest, NoticeOverSeveralLinesIsLoggedOnOne)
{
    startClient();
    Companions companions;
    ASSERT_TRUE(companions.ready());
    window()->setUpdaterPath(companions.updater());
    bool seen = false;
    answerer->custom = declineUpdates([&](CheckUpdateDialog *) { seen = true; });
    qortest::LogCapture log;
    // The commas in this notice all stand between its fields, so a line feed after them is plain
    // JSON whitespace and the notice remains valid.
    companions.sendNotice(window(), QByteArray(kNotice).replace(",", ",\n"));
    ASSERT_TRUE(qortest::waitUntil([&] { return seen; }, 30000));
    const QStringList lines = log.messagesWith("MainWindow:nativeEvent recived updateInfo ");
    ASSERT_EQ(lines.size(), 1);
    // Looks for a backslash followed by the letter n, the escaped form; the next check makes sure
    // that no real line feed is left.
    EXPECT_TRUE(lines.first().contains(",\\n\"isForceUpdate\"")) << lines.first().toStdString();
    EXPECT_FALSE(lines.first().contains('\n'));
}

TEST_F(MainWindowSystemTest, UpdatersNoticeOpensThePromptAndAcceptStartsTheUpgrade)
{
    startClient(R"({"appId":"app1","streamService":"rtc","startMode":"isolated","language":"ch"})");
    Companions companions;
    ASSERT_TRUE(companions.ready());
    companions.startIdle();
    window()->setUpdaterPath(companions.updater());
    // Read now because the window no longer exists when the upgrade's command line is checked.
    const HWND hwnd = win32::hwndOf(window());
    QString notes;
    bool cancelOffered = false;
    answerer->custom = [&](QWidget *dialog) {
        auto *prompt = qobject_cast<CheckUpdateDialog *>(dialog);
        if (!prompt)
            return false;
        notes = prompt->releaseNotes()->toPlainText();
        cancelOffered = prompt->cancelButton() != nullptr;
        // Presses the main button, which accepts the update, from the event loop once the prompt
        // is running.
        QMetaObject::invokeMethod(prompt->mainButton(), "pressed", Qt::QueuedConnection);
        return true;
    };
    companions.sendNotice(window());
    ASSERT_TRUE(qortest::waitUntil([&] { return MainWindow::instance() == nullptr; }, 30000));
    EXPECT_EQ(notes, "fixes"); // the notice's markup is rendered, not shown
    EXPECT_TRUE(cancelOffered);
    // The updater is started detached: its record of the upgrade line comes when it runs.
    ASSERT_TRUE(qortest::waitUntil([&] { return companions.recorded().size() >= 2; }, 30000));
    const QStringList recorded = companions.recorded();
    // The first record is the check run started by sendNotice(), the second the upgrade started by
    // the client. A third would mean that the updater was started twice.
    ASSERT_EQ(recorded.size(), 2);
    // The client language "ch" becomes --lang=cn. The guid differs from run to run, so only its
    // form of 32 lowercase hex digits is fixed; the captured process id and window handle are
    // compared below.
    const QRegularExpression upgrade(QStringLiteral(
        "^--mode=manual --action=upgrade --guid=[0-9a-f]{32} --masterpid=(\\d+) --lang=cn --masterhwnd=(\\d+)$"));
    const auto match = upgrade.match(recorded.at(1));
    ASSERT_TRUE(match.hasMatch()) << recorded.at(1).toStdString();
    EXPECT_EQ(match.captured(1).toLongLong(), QCoreApplication::applicationPid());
    EXPECT_EQ(match.captured(2).toUInt(), hwnd);
    // The companions are ended by the client and not by the test; their state is polled because it
    // changes with the event loop.
    EXPECT_TRUE(qortest::waitUntil([&] { return companions.allIdleEnded(); }));
}

TEST_F(MainWindowSystemTest, EachAnswerToThePromptIsReportedAsSuchAndAnIncompleteNoticeOpensNone)
{
    startClient();
    QStringList events;
    // Declared after events and so destroyed before it. The connection ends with this object, and
    // the lambda can never write to a list that is gone.
    QObject receiver;
    QObject::connect(
        SensorsReportManager::instance(), &SensorsReportManager::signal_report, &receiver,
        [&events](const QString &event, const QVariantMap &properties) {
            // Joins the event and its "update" property into one string, such as
            // "PC_Upload=update_force", so that a case can list what it expects in order.
            events << (properties.contains("update") ? event + "=" + properties.value("update").toString() : event);
        },
        Qt::DirectConnection);
    enum Press { None, Main, Cancel };
    struct Case
    {
        const char *name;
        QByteArray notice;
        Press press;
        bool cancelOffered;
        const char *content;
        const char *keyTip; // the code 85 message, or none
        QStringList events;
    };
    // A forced update offers no cancel button. With needUpdate false the prompt still opens, but
    // with empty content, and its main button is reported as a jump-over and not as an acceptance.
    // The last notice lacks isManual and so opens nothing.
    const QList<Case> cases{
        {"forced", R"({"needUpdate":true,"isForceUpdate":true,"updateInfoContent":"fixes","targetVersion":"2.0",)"
                   R"("isManual":false})",
         Main, false, "fixes", "force", {"PC_Upload=update_force", "PC_Upload_Enter_Click"}},
        {"declined", kNotice, Cancel, true, "<b>fixes</b>", "cancel",
         {"PC_Upload=update_confirm", "PC_Upload_Cancel_Click"}},
        {"latest", R"({"needUpdate":false,"isForceUpdate":false,"updateInfoContent":"fixes","targetVersion":"1.0",)"
                   R"("isManual":true})",
         Main, true, "", nullptr, {"PC_Upload=update_confirm", "PC_Upload_Jumpover_Click"}},
        {"incomplete", R"({"needUpdate":true,"isForceUpdate":false,"updateInfoContent":"fixes","targetVersion":"2.0"})",
         None, false, "", nullptr, {}},
    };
    for (const Case &c : cases) {
        SCOPED_TRACE(c.name);
        Companions companions;
        ASSERT_TRUE(companions.ready());
        window()->setUpdaterPath(companions.updater());
        bool prompted = false;
        bool cancelOffered = false;
        QString content;
        answerer->custom = [&](QWidget *dialog) {
            auto *prompt = qobject_cast<CheckUpdateDialog *>(dialog);
            if (!prompt)
                return false;
            prompted = true;
            content = prompt->updateInfoContent();
            cancelOffered = prompt->cancelButton() != nullptr;
            QFile::remove(companions.updater()); // an accepted update starts nothing: the client stays
            // A forced prompt has no cancel button, so the button is tested before it is pressed.
            QPushButton *button = c.press == Cancel ? prompt->cancelButton() : prompt->mainButton();
            if (button)
                QMetaObject::invokeMethod(button, "pressed", Qt::QueuedConnection);
            return true;
        };
        // Removes what the previous case reported, since the client and the connection are shared
        // by all cases.
        events.clear();
        ReportBeacons beacons;
        qortest::LogCapture log;
        companions.sendNotice(window(), c.notice);
        if (c.press == None) {
            // No prompt will come to wait for, so the log line is the sign that the notice has
            // arrived and been judged. Only then does the missing prompt prove anything.
            ASSERT_TRUE(qortest::waitUntil([&] { return log.contains("MainWindow:showUpdateInfoDialog: the notice lacks"); },
                                           30000));
            QCoreApplication::processEvents();
            EXPECT_FALSE(prompted);
            EXPECT_FALSE(window()->hasCheckUpdateDialog());
        } else {
            // Waits for both reports and for the prompt to be gone, so that the next case does not
            // find it still open.
            ASSERT_TRUE(qortest::waitUntil([&] { return events.size() == 2 && !window()->hasCheckUpdateDialog(); },
                                           30000))
                << events.join(',').toStdString();
            EXPECT_TRUE(prompted);
            EXPECT_EQ(cancelOffered, c.cancelOffered);
            EXPECT_EQ(content, c.content);
        }
        EXPECT_EQ(events, c.events);
        if (c.keyTip)
            EXPECT_TRUE(qortest::waitUntil([&] {
                for (const qortest::Beacon &beacon : beacons.with("subopt", "pc_update"))
                    if (beacon.value("code") == "85")
                        return true;
                return false;
            }));
        // Collects every code 85 message after the wait, so that a duplicate or one sent without
        // cause would show and not just a missing one.
        QStringList answers;
        for (const qortest::Beacon &beacon : beacons.with("subopt", "pc_update"))
            if (beacon.value("code") == "85")
                answers << QUrl::fromPercentEncoding(beacon.value("extra").toUtf8());
        EXPECT_EQ(answers, c.keyTip ? QStringList{c.keyTip} : QStringList{});
        EXPECT_NE(MainWindow::instance(), nullptr);
        // The handler refers to variables of this round, which end here.
        answerer->custom = nullptr;
    }
}

TEST_F(MainWindowSystemTest, NoticeFromAnyOtherProgramIsDropped)
{
    startClient();
    Companions companions;
    ASSERT_TRUE(companions.ready());
    window()->setUpdaterPath(companions.updater());
    qortest::LogCapture log;
    DWORD_PTR result = 0;
    // From this process.
    ASSERT_EQ(sendCopyData(window(), 0, kNotice, &result), ERROR_SUCCESS);
    EXPECT_TRUE(log.contains("which is not the updater, dropped"));
    // From an updater copy in another folder.
    QTemporaryDir elsewhere;
    // Same program and same file name in another folder: the notice must still be dropped, so the
    // full path decides and not the name.
    QFile::copy(companions.updater(), elsewhere.filePath("tovrin"));
    QFile::setPermissions(elsewhere.filePath("tovrin"), QFile::ReadOwner | QFile::ExeOwner);
    qputenv("QOR_TOVRIN_STUB_NOTICE", kNotice);
    QProcess other;
    other.start(elsewhere.filePath("tovrin"), {QStringLiteral("--masterhwnd=%1").arg(win32::hwndOf(window()))});
    // Polls while events run and does not block in waitForFinished(), because the window has to
    // handle the program's message on this thread.
    ASSERT_TRUE(qortest::waitUntil([&] { return other.state() == QProcess::NotRunning; }, 10000));
    QCoreApplication::processEvents();
    // One line for the notice sent by this process and one for the copy in the other folder.
    EXPECT_EQ(log.messages().filter("which is not the updater, dropped").size(), 2);
    EXPECT_FALSE(window()->hasCheckUpdateDialog());
}

// Replaces the reported Windows version and reads the chosen verb from the log: 5 gives "open", 6
// and 10 give "runas". The 10 shows that the version is compared as a number with a lower bound
// and not only matched against 6.
TEST(StartUpWithPrivilegeTest, AsksForElevationFromWindowsMajorVersionSixOn)
{
    struct Case
    {
        decltype(win32::OsVersionInfo::majorVersion) major;
        const char *line;
    };
    for (const Case &c : {Case{5, "MainWindow::startUpgrade: verb open, started without elevation"},
                          Case{6, "MainWindow::startUpgrade: verb runas, started without elevation"},
                          Case{10, "MainWindow::startUpgrade: verb runas, started without elevation"}}) {
        win32::OsVersionInfo version;
        version.majorVersion = c.major;
        win32::setVersionForTesting(&version);
        qortest::LogCapture log;
        // A path that is not absolute starts nothing, after the verb is chosen.
        EXPECT_FALSE(StartUpWithPrivilege(QStringLiteral("tovrin.exe"), QStringLiteral("--action=upgrade")));
        EXPECT_TRUE(log.contains(c.line)) << c.major;
    }
    // The version holds for the whole process. The loop only uses EXPECT, so this line is reached
    // even when a case fails.
    win32::resetVersionForTesting();
}

TEST_F(MainWindowSystemTest, FailedUpdaterStartLeavesClientAndCompanionsRunning)
{
    startClient();
    Companions companions;
    ASSERT_TRUE(companions.ready());
    window()->setUpdaterPath(companions.updater());
    // Accepts the update, but removes the program first, after it has sent its notice and before
    // the client tries to start it.
    answerer->custom = [&](QWidget *dialog) {
        auto *prompt = qobject_cast<CheckUpdateDialog *>(dialog);
        if (!prompt)
            return false;
        QFile::remove(companions.updater()); // the upgrade cannot start now
        QMetaObject::invokeMethod(prompt->mainButton(), "pressed", Qt::QueuedConnection);
        return true;
    };
    qortest::LogCapture log;
    companions.sendNotice(window());
    ASSERT_TRUE(qortest::waitUntil([&] { return log.contains("MainWindow:startUpgrade: the updater did not start:"); },
                                   30000));
    QCoreApplication::processEvents();
    EXPECT_NE(MainWindow::instance(), nullptr);
    // The companions may be ended and the client closed only once the updater has started. The
    // order matters: otherwise a failed start would leave the user with neither the client nor an
    // upgrade.
    EXPECT_FALSE(log.contains("MainWindow::exitApp"));
    EXPECT_FALSE(log.contains("MainWindow:onAcceptUpdate: ending the companions"));
}

TEST_F(MainWindowSystemTest, DeviceTestViewClosesForThePromptWhichFollowsItsCloseOnce)
{
    startClient();
    Companions companions;
    ASSERT_TRUE(companions.ready());
    window()->setUpdaterPath(companions.updater());
    int prompts = 0;
    answerer->custom = declineUpdates([&](CheckUpdateDialog *) { ++prompts; });
    context()->setConfigValue("streamService", "trtc");
    // Registers the initializer of RtcStreamContext under the name "trtc", so that the device test
    // can run with that stream service.
    StreamContextManager::instance()->setEngineInitializer("trtc", &RtcStreamContext::initialize);
    // The test window runs modal: the notice comes while it shows; the prompt closes it.
    bool noticeSent = false;
    QTimer notifier;
    // showView() does not return while the view is open, so the notice has to be sent from a timer
    // that fires inside the view's own event loop.
    QObject::connect(&notifier, &QTimer::timeout, [&] {
        DeviceTestView *view = DeviceTestView::existing();
        // The timer fires every 5 ms, but the notice goes out once, and only when the view is
        // visible and has its page address.
        if (!noticeSent && view && view->isVisible() && view->hasPageUrl()) {
            noticeSent = true;
            companions.sendNotice(window());
        }
    });
    notifier.start(5);
    // Returns when the view has closed; nothing here closes it except the prompt.
    DeviceTestView::instance()->showView("devicetest", nullptr, DeviceTestView::StartPage);
    notifier.stop();
    ASSERT_TRUE(noticeSent);
    ASSERT_TRUE(qortest::waitUntil([&] { return prompts == 1 && !window()->hasCheckUpdateDialog(); }, 30000));
    EXPECT_EQ(DeviceTestView::existing(), nullptr);
    // Later closes of the view open nothing: a prompt would run at once inside the close.
    QTimer closer;
    QObject::connect(&closer, &QTimer::timeout, [&] {
        // Closes the second view from within its event loop, as otherwise showView() below would
        // not return.
        if (DeviceTestView *view = DeviceTestView::existing(); view && view->isVisible())
            view->CloseWindow();
    });
    closer.start(5);
    DeviceTestView::instance()->showView("devicetest", nullptr, DeviceTestView::StartPage);
    EXPECT_EQ(prompts, 1);
}

TEST_F(MainWindowSystemTest, PromptWaitsForAnotherModalDialogInsteadOfBeingDropped)
{
    startClient();
    Companions companions;
    ASSERT_TRUE(companions.ready());
    window()->setUpdaterPath(companions.updater());
    QDialog other;
    // Registers the plain dialog as the window's current modal one, which is what the prompt has
    // to wait for.
    window()->setModalDialog(&other);
    other.show();
    // Starts as true, so that the final check fails unless the handler has really seen the prompt
    // with the other dialog closed.
    bool otherOpenWhenPrompted = true;
    int prompts = 0;
    answerer->custom = declineUpdates([&](CheckUpdateDialog *prompt) {
        ++prompts;
        // The other dialog counts as open while it is visible or while something other than the
        // prompt is still registered as the modal dialog.
        otherOpenWhenPrompted = other.isVisible() || (!window()->hasNoModalDialog() && window()->modalDialog() != prompt);
    });
    qortest::LogCapture log;
    QTimer release;
    QObject::connect(&release, &QTimer::timeout, [&] {
        // The dialog is hidden only after the prompt has logged that it is waiting. This fixes the
        // order, so the test cannot pass just because the dialog closed before the notice came.
        if (log.contains("CheckUpdateDialog::exec: waiting for the open dialog to close")) {
            release.stop();
            other.hide();
        }
    });
    release.start(5);
    companions.sendNotice(window());
    ASSERT_TRUE(qortest::waitUntil([&] { return prompts == 1 && !window()->hasCheckUpdateDialog(); }, 30000));
    EXPECT_FALSE(otherOpenWhenPrompted);
}

// The start page's update data.

namespace {

// Takes the addresses the client hands to the system browser.
class BrowserRecorder : public QObject
{
    Q_OBJECT
public:
    BrowserRecorder()
    {
        // Qt calls the handler by the name of the slot, so "open" has to remain a slot taking a
        // QUrl. The file scheme is registered as well, so that an attempt to open a local address
        // is recorded too and does not reach the system.
        QDesktopServices::setUrlHandler("http", this, "open");
        QDesktopServices::setUrlHandler("https", this, "open");
        QDesktopServices::setUrlHandler("file", this, "open");
    }
    ~BrowserRecorder() override
    {
        // Qt would otherwise go on calling an object that no longer exists.
        for (const char *scheme : {"http", "https", "file"})
            QDesktopServices::unsetUrlHandler(scheme);
    }
    QList<QUrl> opened;

public slots:
    void open(const QUrl &url) { opened.append(url); }
};

} // namespace

// The web prompt is decided once for the process and never again: each test that offers it runs
// in a process of its own.

TEST_F(MainWindowSystemTest, OptionalWebUpdateIsOfferedOnceAndOpensItsDownloadAddress)
{
    // True means that the test has been run in a separate process, so there is nothing left to do
    // in this one.
    if (runInOwnProcess())
        return;
    startClient();
    BrowserRecorder browser;
    // The update data is read from this runtime value; the argument of OnSetUpdateInfo() is just
    // an empty object here. The value therefore has to be set before the call.
    context()->setRuntimeValue(
        "update_info", R"({"update":"1","is_download":"1","tip_text":"New things","download_url":"https://dl.test/x"})");
    window()->OnSetUpdateInfo("{}");
    ASSERT_TRUE(qortest::waitUntil([&] { return !answerer->texts.isEmpty(); }));
    EXPECT_EQ(answerer->texts, QStringList{"New things"});
    EXPECT_EQ(browser.opened, QList<QUrl>{QUrl("https://dl.test/x")});
    // The time of the offer is stored, and the next offer is measured against it.
    EXPECT_FALSE(context()->getRuntimeValue("last_update_notify_time").isEmpty());
    window()->OnSetUpdateInfo("{}"); // decided once for the process
    QCoreApplication::processEvents();
    EXPECT_EQ(answerer->texts.size(), 1);
    EXPECT_NE(MainWindow::instance(), nullptr);
}

TEST_F(MainWindowSystemTest, OptionalWebUpdateWaitsADayAfterTheLastOffer)
{
    if (runInOwnProcess())
        return;
    startClient();
    // Eight hours are 28800 s, well short of a day's 86400 s, so the offer has to be held back.
    context()->setRuntimeValue("last_update_notify_time",
                               QString::number(QDateTime::currentSecsSinceEpoch() - 8 * 3600));
    context()->setRuntimeValue("update_info", R"({"update":"1","tip_text":"New things"})");
    qortest::LogCapture log;
    window()->OnSetUpdateInfo("{}");
    QCoreApplication::processEvents();
    // Shows that the decision was reached at all; without it, the missing prompt could also mean
    // that the data was never looked at.
    EXPECT_TRUE(log.contains("MainWindow::shouldShowUpdateDlg  last_notfy:"));
    EXPECT_TRUE(answerer->texts.isEmpty());
}

TEST_F(MainWindowSystemTest, ForcedWebUpdateExitsButOpensOnlyWebAddresses)
{
    if (runInOwnProcess())
        return;
    startClient();
    BrowserRecorder browser;
    context()->setRuntimeValue(
        "update_info", R"({"update":"2","is_download":"1","tip_text":"Must update","download_url":"file:///etc/passwd"})");
    qortest::LogCapture log;
    window()->OnSetUpdateInfo("{}");
    // "update":"2" marks the update as forced: the client closes after the tip, even though the
    // address is refused.
    ASSERT_TRUE(qortest::waitUntil([&] { return MainWindow::instance() == nullptr; }));
    EXPECT_EQ(answerer->texts, QStringList{"Must update"});
    // The recorder also handles the file scheme, so an empty list means that no attempt was made
    // and not that it went unseen.
    EXPECT_TRUE(browser.opened.isEmpty());
    EXPECT_TRUE(log.contains("MainWindow: download_url is not a web address, not opened: file:///etc/passwd"));
}

// The page's texts and its download address are logged escaped, each on one line.
TEST_F(MainWindowSystemTest, WebUpdateTextsAreLoggedOnOneLine)
{
    if (runInOwnProcess())
        return;
    startClient();
    BrowserRecorder browser;
    // In a raw string the \n stays two characters, which the JSON parser then turns into a real
    // line feed inside the address. The argument of OnSetUpdateInfo() below is an ordinary string
    // and contains the line feed directly.
    context()->setRuntimeValue(
        "update_info",
        R"({"update":"1","is_download":"1","tip_text":"New things","download_url":"https://dl.test/x\nforged"})");
    qortest::LogCapture log;
    window()->OnSetUpdateInfo("{}\nforged");
    ASSERT_TRUE(qortest::waitUntil([&] { return !answerer->texts.isEmpty(); }));
    context()->setEnteredClassRoom(true); // no check through the updater follows
    window()->onSetUpdateInfoForMac(R"({"update":"1\nforged"})");
    // With a line feed in it, even an https address is not accepted as a web address and is not
    // opened.
    EXPECT_TRUE(browser.opened.isEmpty());
    for (const char *label :
         {"MainWindow::OnSetUpdateInfo", "MainWindow: download_url is not a web address", ",is enterroom:"}) {
        const QStringList lines = log.messagesWith(QString::fromLatin1(label));
        // Exactly one message per label, so the checks below cover all that was logged for it.
        ASSERT_EQ(lines.size(), 1) << label;
        EXPECT_TRUE(lines.first().contains("\\nforged")) << lines.first().toStdString();
        EXPECT_FALSE(qortest::hasControlCharacter(lines.first())) << label;
    }
}

TEST_F(MainWindowSystemTest, WebUpdateDataAfterAClassWasEnteredIsIgnored)
{
    startClient();
    // Has to be set before the data arrives. The data asks for a forced update, which would show
    // its tip and close the client, so a window that is still there without any text shows that
    // the data was ignored.
    context()->setEnteredClassRoom(true);
    context()->setRuntimeValue("update_info", R"({"update":"2","tip_text":"Must update"})");
    window()->OnSetUpdateInfo("{}");
    QCoreApplication::processEvents();
    EXPECT_TRUE(answerer->texts.isEmpty());
    EXPECT_NE(MainWindow::instance(), nullptr);
}

#include "mainwindow_system_test.moc"
