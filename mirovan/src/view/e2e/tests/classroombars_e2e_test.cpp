// The client's own widgets in a class the launch address joins on the loopback business and
// signalling servers, in this process on the private display: a student in a running class sees
// the class's title and id in the header and its clock running; the refresh question masks the
// window and refreshes the class only when confirmed; the exit question leaves only when confirmed.
#include "ClassPeers.h"
#include "CommandLineParser.h"
#include "adapter/imsession/DefaultImSession.h"
#include "adapter/imsession/NotificationCenter.h"
#include "modules/screenshare/ScreenMask.h"
#include "streamcontextmanager/StreamContextManager.h"
#include "tests/ContextFixture.h"
#include "utils/uisettings/UISettings.h"
#include "view/ClassRoomPage.h"
#include "view/MainViewsCenter.h"
#include "view/MainWindow.h"
#include "view/SchedulePage.h"
#include "view/devicetest/DeviceTestManager.h"
#include "view/headview/ClassStatusFrame.h"
#include "view/headview/RyClassBoardHeaderBar.h"
#include "view/tests/MainWindowFixture.h"

#include <QDateTime>
#include <QImage>
#include <QJsonArray>
#include <QJsonDocument>
#include <QJsonObject>
#include <QLabel>
#include <QSignalSpy>
#include <QToolButton>

namespace {

class ClassroomBarsEndToEnd : public contexttest::ContextFixture
{
protected:
    void SetUp() override
    {
        ContextFixture::SetUp();
        QString why;
        if (!qortest::SignallingServer::available(&why))
            GTEST_SKIP() << why.toStdString();
        // The canned class c1 running for a minute.
        peers.start(temp->path(), [](QJsonObject &data) {
            QJsonArray classes = data.value("classes").toArray();
            QJsonObject c1 = classes.at(0).toObject();
            c1.insert("status", 1); // the server's "in class"
            c1.insert("actual_start_time",
                      QDateTime::currentDateTime().addSecs(-65).toString(QStringLiteral("yyyy-MM-dd hh:mm:ss")));
            classes.replace(0, c1);
            data.insert("classes", classes);
        });
        if (HasFatalFailure())
            return;
        writeAppFile("app.ini", peers.appIni());
        static QTemporaryDir runtime;
        qputenv("QOR_RUNTIME_DIR", QFile::encodeName(runtime.path()));
        answerer = std::make_unique<mainwindowtest::DialogAnswerer>();
    }

    void TearDown() override
    {
        if (DefaultImSession *session = DefaultImSession::instance())
            session->leave();
        delete startPage.data();
        delete MainWindow::instance();
        StreamContextManager::instance()->uninitializeStreamContext();
        QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
        MainViewsCenter::destroy();
        answerer.reset();
        ContextFixture::TearDown();
    }

    // The client as its start-up brings it up, with a student's launch address of class c1.
    void startClient()
    {
        startLocalStore();
        ASSERT_TRUE(ClientContext::initialize());
        // The interface tables as the start-up loads them.
        UISettings *ui = UISettings::instance();
        ui->loadBackgrounds(QStringLiteral(":/json/scripts/background.json"));
        ui->loadDimensions(QStringLiteral(":/json/scripts/dimen.json"));
        ui->setLanguage(QStringLiteral("en"));
        ui->loadStrings(QStringLiteral(":/json/scripts/string-en.json"), QStringLiteral("en"));
        const QString user = R"({"id":"s1","name":"Student One","type":"student","token":"tok-s1"})";
        const QString entry = R"({"id":"c1","roomid":"c1","title":"Demo","type":"1","category":"1vs1",)"
                              R"("teacher_id":"t1","status":1,"startTime":"2026-01-05 09:00:00",)"
                              R"("endTime":"2026-01-05 10:00:00"})";
        const QString launch = "nbcr://mirovan/?app=demo&user=" + QString(user).replace(' ', "%20") +
                               "&class=" + QString(entry).replace(' ', "%20");
        ASSERT_TRUE(CommandLineParser().parse({QStringLiteral("mirovan"), launch}));
        StreamContextManager::instance()->initializeStreamContext();
        MainViewsCenter::create();
        // Today's device test counts as done: the join opens no modal device test.
        DeviceTestManager::instance()->markShown();
        startPage = new SchedulePage;
    }

    // A ready page other than other while other lives: guarded, since a new page may take the
    // address of the one it replaces.
    ClassRoomPage *readyPage(const QPointer<ClassRoomPage> &other = nullptr)
    {
        ClassRoomPage *page = nullptr;
        const auto ready = [&] {
            page = MainWindow::instance() ? MainWindow::instance()->classRoomPage() : nullptr;
            return page && page != other.data() && page->isReady();
        };
        qortest::waitUntil(ready, 60000);
        return ready() ? page : nullptr;
    }

    static QToolButton *button(ClassRoomPage *page, const char *name)
    {
        return page->headerBar()->findChild<QToolButton *>(QLatin1String(name));
    }

    ClassPeers peers;
    std::unique_ptr<mainwindowtest::DialogAnswerer> answerer;
    QPointer<SchedulePage> startPage;
};

} // namespace

TEST_F(ClassroomBarsEndToEnd, RunningClassShowsTitleAndClockAndRefreshAndExitAskFirst)
{
    startClient();
    ClassRoomPage *page = readyPage();
    ASSERT_NE(page, nullptr);
    ASSERT_EQ(context()->getCurrentClass()->getStatus(), 2);
    EXPECT_EQ(peers.business->requestCount("/brisova/class/join"), 1);
    ASSERT_TRUE(qortest::waitUntil([&] { return peers.roomJoined("c1"); }, 30000));

    // The header: the title with the id, and the clock of a class running for over a minute.
    const auto *title = page->headerBar()->findChild<QLabel *>(QStringLiteral("classNameLabel"));
    ASSERT_NE(title, nullptr);
    EXPECT_EQ(title->text(), "Demo (ID: c1) ");
    EXPECT_TRUE(title->isVisible());
    const auto *clock = page->headerBar()->findChild<ClassStatusFrame *>(QStringLiteral("classStatusFrameInHeaderBar"));
    ASSERT_NE(clock, nullptr);
    EXPECT_TRUE(clock->isClockRunning());
    // Its first tick shows the minute the class has already run, then it goes on.
    EXPECT_TRUE(qortest::waitUntil([&] { return clock->clockText().startsWith("00 : 01"); }, 20000))
        << clock->clockText().toStdString();
    const QString first = clock->clockText();
    EXPECT_TRUE(qortest::waitUntil([&] { return clock->clockText() != first; }, 20000));
    // As painted: the header's colour, and the title's light text on it. (The class's see-through
    // overlay covers the display's picture without a compositor.)
    const QImage shot = page->headerBar()->grab().toImage();
    qortest::saveArtefact(shot, QStringLiteral("classroom-student-header"));
    ASSERT_EQ(shot.size(), page->headerBar()->size());
    EXPECT_EQ(QColor(shot.pixel(2, 2)), QColor(69, 73, 97));
    const QRect titleArea(title->mapTo(page->headerBar(), QPoint(0, 0)), title->size());
    int lightPixels = 0;
    for (int y = titleArea.top(); y <= titleArea.bottom(); ++y)
        for (int x = titleArea.left(); x <= titleArea.right(); ++x)
            lightPixels += qGray(shot.pixel(x, y)) > 140 ? 1 : 0;
    EXPECT_GT(lightPixels, 20);

    // Refresh: refused, nothing happens; confirmed, the window is masked and the class refreshed.
    QToolButton *refresh = button(page, "refreshClassroomButton");
    ASSERT_NE(refresh, nullptr);
    ASSERT_TRUE(refresh->isVisible());
    QSignalSpy refreshed(NotificationCenter::instance(), &NotificationCenter::signal_refreshClassroom);
    answerer->confirm = false;
    answerer->texts.clear();
    refresh->click(); // returns when the question is answered
    ASSERT_EQ(answerer->texts.size(), 1);
    EXPECT_EQ(answerer->texts.first(), UISettings::instance()->getString("refreshClassroomPrompt"));
    EXPECT_EQ(refreshed.count(), 0);
    EXPECT_FALSE(MainWindow::instance()->screenMask()->isVisible());
    EXPECT_EQ(MainWindow::instance()->classRoomPage(), page);

    answerer->confirm = true;
    qortest::LogCapture log;
    QPointer<ClassRoomPage> refreshedPage(page);
    refresh->click();
    EXPECT_EQ(refreshed.count(), 1);
    EXPECT_TRUE(MainWindow::instance()->screenMask()->isVisible());
    // The class is left with 10 and joined again, on a new page.
    page = readyPage(refreshedPage);
    ASSERT_NE(page, nullptr);
    EXPECT_TRUE(log.contains("MainWindow::leaveClassRoom: 10"));
    EXPECT_EQ(peers.business->requestCount("/brisova/class/join"), 2);
    EXPECT_FALSE(MainWindow::instance()->screenMask()->isVisible());

    // Exit: refused, the student stays; confirmed, the class is left and, joined from the launch
    // address, the program ends.
    QToolButton *exit = button(page, "exitClassRoomButton");
    ASSERT_NE(exit, nullptr);
    answerer->confirm = false;
    answerer->texts.clear();
    exit->click();
    ASSERT_EQ(answerer->texts.size(), 1);
    EXPECT_EQ(answerer->texts.first(), "Class in progress,are you sure to exit?");
    EXPECT_TRUE(MainWindow::instance()->isInClassRoom());
    EXPECT_TRUE(page->headerBar()->isEnabled());

    answerer->confirm = true;
    exit->click();
    ASSERT_TRUE(qortest::waitUntil([&] { return MainWindow::instance() == nullptr; }, 30000))
        << log.text().right(3000).toStdString();
    EXPECT_TRUE(log.contains("MainWindow::leaveClassRoom: 0"));
}
