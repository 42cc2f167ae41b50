#pragma once
// A started client for the main window's tests: a client context with a scripted business
// service (joins and signalling addresses answered as the test says), the media engine of the
// "rtc" service, a 1920 x 1080 screen, the start page with its main window, and an answerer
// that records and answers every modal dialog.
#include "ChildTestRun.h"
#include "adapter/imsession/DefaultImSession.h"
#include "adapter/qormediaadapter/rtc/RtcStreamContext.h"
#include "adapter/streamcontext/StreamContext.h"
#include "model/ClassEntry.h"
#include "model/User.h"
#include "model/serialization/StateLocalSaver.h"
#include "report/ReportContext.h"
#include "streamcontextmanager/StreamContextManager.h"
#include "tests/ContextFixture.h"
#include "utils/uisettings/UISettings.h"
#include "utils/viewutility/ScreenLayout.h"
#include "utils/viewutility/ScreenMetrics.h"
#include "view/ClassRoomPage.h"
#include "view/MainViewsCenter.h"
#include "view/MainWindow.h"
#include "view/devicetest/DeviceTestManager.h"
#include "view/SchedulePage.h"
#include "view/dialog/CheckUpdateDialog.h"
#include "view/dialog/ConfirmDialog.h"

#include <QAbstractEventDispatcher>
#include <QApplication>
#include <QEventLoop>
#include <QFileDialog>
#include <QFileInfo>
#include <QLabel>
#include <QLineEdit>
#include <QPointer>
#include <QPushButton>
#include <QTimer>

#include <functional>

namespace mainwindowtest {

class JoinService : public contexttest::ScriptedService
{
public:
    ClassStatusResult joinReply;
    QList<JoinRoomInfo> joins;
    QString imAddress = QStringLiteral("http://127.0.0.1:1/im");
    int addressCalls = 0;

    ClassStatusResult joinClassRoom(const JoinRoomInfo &info, int) override
    {
        joins.append(info);
        // The class as asked for unless the test says otherwise.
        ClassStatusResult reply = joinReply;
        if (reply.id.isEmpty())
            reply.id = info.classEntryId;
        if (reply.roomId.isEmpty())
            reply.roomId = info.roomId;
        if (reply.status == 0)
            reply.status = 2;
        return reply;
    }
    bool getImServerAddr(int, int, const QString &, QString &address, QString &) override
    {
        ++addressCalls;
        address = imAddress;
        return !imAddress.isEmpty();
    }

    // The class actions answer as the test sets (code 1: done).
    ClassActionResult startReply = [] { ClassActionResult r; r.code = 1; return r; }();
    ClassActionResult endReply = [] { ClassActionResult r; r.code = 1; return r; }();
    int startCalls = 0;
    int endCalls = 0;
    ClassActionResult startClass(const QString &, const QString &, const QString &, int, const QString &) override
    {
        ++startCalls;
        return startReply;
    }
    // Runs while the end is asked for, as the events a real request lets through would.
    std::function<void()> whileEndAsked;
    ClassActionResult endClass(const QString &, const QString &, const QString &, const QString &) override
    {
        ++endCalls;
        if (whileEndAsked)
            whileEndAsked();
        return endReply;
    }

    // Reward counts asked for: room, then target (empty for the class's own total).
    QList<QStringList> rewardRequests;
    bool getClassReward(const QString &roomId, const QString &, const QString &targetId) override
    {
        rewardRequests.append({roomId, targetId});
        return true;
    }

    // The class information the service answers (status, teacher); the rooms asked for, in order.
    ClassStatusResult infoReply;
    QStringList infoRequests;
    // Runs while the question is out, as the events a real request lets through would.
    std::function<void()> whileInfoAsked;
    ClassStatusResult getClassStatus(const QString &, const QString &roomId, const QString &) override
    {
        infoRequests.append(roomId);
        if (whileInfoAsked)
            whileInfoAsked();
        return infoReply;
    }

    // Requests for the class teacher's video options.
    int teacherSettingRequests = 0;
    bool getTeacherSetting(QString unused) override
    {
        ++teacherSettingRequests;
        return ScriptedService::getTeacherSetting(unused);
    }

    // Replay address requests, each as its arguments; the test answers through the signals.
    QList<QStringList> replayRequests;
    void getServerReplayVideoStatus(const QString &lessonId, const QString &token) override
    {
        replayRequests.append({lessonId, token});
    }
    void getServerReplayVideoStatusForUser(const QString &institutionId, const QString &userId,
                                           const QString &lessonId, const QString &token) override
    {
        replayRequests.append({institutionId, userId, lessonId, token});
    }
};

// Answers every modal dialog as it opens: confirm dialogs with OK unless told otherwise, and
// records their texts in order.
class DialogAnswerer : public QObject
{
public:
    bool confirm = true;
    QStringList texts;
    // Handles a dialog first when set; true when it did.
    std::function<bool(QWidget *)> custom;

    DialogAnswerer() { qApp->installEventFilter(this); }

    // A window shown or hidden may change the dialog on top. It is looked at once the event is
    // handled, when the show is done and the application counts the dialog as modal, inside the
    // dialog's own loop; one look at a time, so that a dialog is not answered again before the
    // answer, queued behind the look, has closed it.
    bool eventFilter(QObject *watched, QEvent *event) override
    {
        if ((event->type() == QEvent::Show || event->type() == QEvent::Hide) && watched->isWidgetType() &&
            static_cast<QWidget *>(watched)->isWindow() && !lookPending_) {
            lookPending_ = true;
            QMetaObject::invokeMethod(
                this,
                [this] {
                    lookPending_ = false;
                    answer();
                },
                Qt::QueuedConnection);
        }
        return false;
    }

    void answer()
    {
        QWidget *dialog = QApplication::activeModalWidget();
        if (!dialog || !dialog->isVisible() || dialog == lastCustom_)
            return;
        // An answer may delete the dialog (with the window it belongs to).
        const QPointer<QWidget> shown(dialog);
        if (custom && custom(dialog)) {
            lastCustom_ = shown;
            return;
        }
        if (auto *confirmDialog = qobject_cast<ConfirmDialog *>(dialog)) {
            const QLabel *label = dialog->findChild<QLabel *>(QStringLiteral("text"));
            texts.append(label ? label->text() : QString());
            QMetaObject::invokeMethod(confirmDialog, confirm ? "clickOk" : "clickCancel", Qt::QueuedConnection);
            return;
        }
        if (qobject_cast<CheckUpdateDialog *>(dialog))
            return; // the update tests answer the prompt themselves
        texts.append(QString::fromLatin1(dialog->metaObject()->className()));
        QMetaObject::invokeMethod(dialog, "reject", Qt::QueuedConnection);
    }

private:
    QPointer<QWidget> lastCustom_;
    bool lookPending_ = false;
};

// A DialogAnswerer::custom that, once a dialog of kind T shows, sets `asked` and takes the
// classroom page away behind it, as a page change would (queued): the dialog goes with its page.
template <typename T>
std::function<bool(QWidget *)> pageGoesWhenShown(bool &asked)
{
    return [&asked](QWidget *dialog) {
        if (!qobject_cast<T *>(dialog))
            return false;
        asked = true;
        QMetaObject::invokeMethod(MainWindow::instance(), &MainWindow::destroyClassRoomPage, Qt::QueuedConnection);
        return true;
    };
}

// A DialogAnswerer::custom that answers a file dialog with the path: goes to its folder, types
// its name (selectFile leaves a focused name field as it is) and accepts; the filters offered are
// kept in filter when given.
inline std::function<bool(QWidget *)> fileDialogAnswer(const QString &path, QString *filter = nullptr)
{
    return [path, filter](QWidget *dialog) {
        auto *files = qobject_cast<QFileDialog *>(dialog);
        if (!files)
            return false;
        if (filter)
            *filter = files->nameFilters().join(QStringLiteral(";;"));
        QTimer::singleShot(0, files, [files, path] {
            files->setDirectory(QFileInfo(path).absolutePath());
            if (auto *name = files->findChild<QLineEdit *>(QStringLiteral("fileNameEdit")))
                name->setText(QFileInfo(path).fileName());
            QMetaObject::invokeMethod(files, "accept", Qt::DirectConnection);
        });
        return true;
    };
}

// Sees the main window closed: on its own exit the client asks the application to quit.
class WindowCloseWatch : public QObject
{
public:
    bool closed = false;

    bool eventFilter(QObject *watched, QEvent *event) override
    {
        if (event->type() == QEvent::Close && qobject_cast<MainWindow *>(watched))
            closed = true;
        return false;
    }
};

class MainWindowFixture : public contexttest::ContextFixture
{
protected:
    JoinService *join = nullptr; // owned by the context
    QPointer<SchedulePage> page;
    std::unique_ptr<DialogAnswerer> answerer;
    WindowCloseWatch closeWatch_;
    QList<QObject *> timersAtStart_;

    void SetUp() override
    {
        ContextFixture::SetUp();
        // Windows of this test process only: parallel tests register "LMVWindow" too. One folder
        // for the whole process, since its message socket stays where it was first made.
        static QTemporaryDir runtime;
        qputenv("QOR_RUNTIME_DIR", QFile::encodeName(runtime.path()));
        ScreenLayout::setOverride(ScreenLayout{{QRect(0, 0, 1920, 1080)}, 0});
        ScreenMetrics::setAvailableOverride(QRect(0, 0, 1920, 1040));
        UISettings *ui = UISettings::instance();
        ui->setLanguage(QStringLiteral("en"));
        ui->loadStrings(QStringLiteral(":/json/scripts/string-en.json"), QStringLiteral("en"));
        answerer = std::make_unique<DialogAnswerer>();
    }

    void TearDown() override
    {
        stopClient();
        answerer.reset();
        ScreenMetrics::setAvailableOverride(QRect());
        ScreenLayout::setOverride(std::nullopt);
        ContextFixture::TearDown();
    }

    // The client with these settings, a signed-in user of that type and its start page.
    void startClient(const QByteArray &appIni = R"({"appId":"app1","streamService":"rtc","startMode":"isolated"})",
                     const QString &userType = QStringLiteral("student"))
    {
        start(appIni);
        auto scripted = std::make_unique<JoinService>();
        join = scripted.get();
        join->joinReply.code = ResultAccepted;
        join->joinReply.time = QDateTime::currentDateTime();
        join->userConfig = service->userConfig;
        join->classConfig = service->classConfig;
        join->classRawReply = service->classRawReply;
        join->largeClassLines = QStringLiteral("{\"lineKey\":\"L\"}");
        context()->replaceBusinessService(std::move(scripted));
        service = join;
        StreamContextManager::instance()->setEngineInitializer(QStringLiteral("rtc"), &RtcStreamContext::initialize);
        SafeSingletonEx<StateLocalSaver>::createInstance();
        MainViewsCenter::create();
        signIn(userType, QStringLiteral("u1"));
        context()->getCurrentUser()->setMobile(QStringLiteral("13812345678"));
        closeWatch_.closed = false;
        qApp->installEventFilter(&closeWatch_);
        timersAtStart_ = singleShotTimers();
        page = new SchedulePage;
        // Today's device test counts as done: a class joined here opens no modal device test.
        DeviceTestManager::instance()->markShown();
    }

    void stopClient()
    {
        // The session is the process's: it leaves its room so that the next client joins anew.
        if (DefaultImSession *session = DefaultImSession::instance())
            session->leave();
        delete page.data();
        if (MainWindow *left = MainWindow::instance())
            delete left;
        StreamContextManager::instance()->uninitializeStreamContext();
        QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
        MainViewsCenter::destroy();
        // The client went without leaving its class: its stream reporters and the reports' rate
        // filter would otherwise hold back the next test's reports as repeats.
        ReportContext::instance()->clearClassState();
        qApp->removeEventFilter(&closeWatch_);
        if (closeWatch_.closed && !MainWindow::instance())
            dropTheExitsQuitTimers();
        closeWatch_.closed = false;
        takeAQuitMade();
    }

    MainWindow *window() const { return MainWindow::instance(); }

    // For what a process does once and keeps: the test runs alone in a child process (true here,
    // in the parent, which then returns), so that neither it nor the tests after it find it done.
    static bool runInOwnProcess()
    {
        if (qortest::runningAsTestChild())
            return false;
        EXPECT_TRUE(qortest::runCurrentTestInChild());
        return true;
    }

    // The client exited by itself and quits the application a moment later. No application loop
    // runs here for the quit to end: one still pending would end a modal loop of the next test, and
    // one that came would make every later modal loop return at once. Its timers go here, and a
    // quit already made is taken by takeAQuitMade.
    void dropTheExitsQuitTimers()
    {
        for (QObject *timer : singleShotTimers()) {
            if (!timersAtStart_.contains(timer))
                delete timer;
        }
    }

    // A quit of the application outside its loop stays set: the loop of its own here takes it.
    static void takeAQuitMade()
    {
        QEventLoop probe;
        QTimer::singleShot(0, &probe, [&probe] { probe.exit(1); });
        if (probe.exec() != -1)
            return;
        QMetaObject::invokeMethod(qApp, &QCoreApplication::quit, Qt::QueuedConnection);
        QCoreApplication::exec();
    }

    static QList<QObject *> singleShotTimers()
    {
        QList<QObject *> timers;
        if (QAbstractEventDispatcher *dispatcher = QAbstractEventDispatcher::instance()) {
            for (QObject *child : dispatcher->children()) {
                if (qstrcmp(child->metaObject()->className(), "QSingleShotTimer") == 0)
                    timers.append(child);
            }
        }
        return timers;
    }

    static QJsonObject classJson(const QString &id = QStringLiteral("c1"), int status = 2)
    {
        return {{"id", id},       {"roomid", "r1"}, {"title", "Lesson"},
                {"type", "1"},    {"status", status}, {"startTime", "2026-12-19 08:00:00"},
                {"endTime", "2026-12-19 23:00:00"}};
    }

    // Class c1 of that status and category entered, the join's reply naming them alike.
    void enterClassWithReply(int status, const char *category)
    {
        join->joinReply.status = status;
        join->joinReply.category = QString::fromLatin1(category);
        QJsonObject entry = classJson(QStringLiteral("c1"), status);
        entry.insert("category", category);
        enterClass(entry);
    }

    // Joins the current class and waits until its page is ready. Nothing here answers the read of
    // the class's local data: this join and the window's later ones go on after a short wait.
    bool joinAndWait()
    {
        window()->setLocalDataTimeoutMs(100);
        window()->joinClassRoom(context()->getCurrentClass(), false);
        return qortest::waitUntil([&] {
            return window() && window()->classRoomPage() && window()->classRoomPage()->isReady();
        }, 10000);
    }

    // The client ends once the too-small-screen tip was closed, not before it.
    void expectExitAfterTheScreenTip(const qortest::LogCapture &log)
    {
        ASSERT_TRUE(qortest::waitUntil([&] { return MainWindow::instance() == nullptr; }, 10000));
        const QStringList lines = log.messages();
        const int tip = lines.indexOf("popTipDialogWithKey end...displayResolutionNotMatch");
        ASSERT_GE(tip, 0);
        EXPECT_GT(lines.lastIndexOf("MainWindow::exitApp"), tip);
    }
};

} // namespace mainwindowtest
