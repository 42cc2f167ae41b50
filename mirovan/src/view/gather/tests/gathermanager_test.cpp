// The gather manager over a real small-class seat container: the teacher's opening gathers every
// seat into its place one by one, switches the own camera and hides the classroom; closing gives
// every seat back and restores the camera; late joiners are brought in; a student follows only
// the teacher; an assistant never gathers.
#include "view/timer/tests/ClassToolFixture.h"

#include "mirovan/ReportBeacons.h"
#include "adapter/captureadapter/CaptureAdapter.h"
#include "adapter/imsession/ChannelWithBypassAgent.h"
#include "controller/classcontroller/ClassController.h"
#include "controller/classcontroller/TeacherClassController.h"
#include "tests/FakeMediaPlayer.h"
#include "view/ClassRoomPage.h"
#include "view/classboard/ClassBoard.h"
#include "view/exploreframe/FloatExploreFrame.h"
#include "view/headview/RyClassBoardHeaderBar.h"
#include "view/MainViewsCenter.h"
#include "view/gather/GatherHost.h"
#include "view/gather/GatherImSession.h"
#include "view/gather/GatherManager.h"
#include "view/gather/GatherMusicPlayer.h"
#include "view/gather/GatherSeatView.h"
#include "view/gather/GatherView.h"
#include "view/previewcontainer/Actors1vs1PreviewFrame.h"
#include "view/previewcontainer/ActorsSmall32ClassPreviewFrameFlexible.h"
#include "view/previewcontainer/tests/SeatContainerFixture.h"
#include "view/previewframe/FloatPreviewFrame.h"

#include <QPushButton>
#include <QSignalSpy>
#include <QWindow>
#include <gtest/gtest.h>

using namespace tooltest;

namespace {

// Takes the place of the class board and turns each resize into signal_sizeChanged, which lets a
// test change the board's size and see the gather view follow. Q_OBJECT in a source file is the
// reason for the moc include at the end.
class Board : public QWidget
{
    Q_OBJECT
public:
    using QWidget::QWidget;
signals:
    void signal_sizeChanged();

protected:
    void resizeEvent(QResizeEvent *) override { emit signal_sizeChanged(); }
};

// A camera without a device: the stream calls do nothing, and only the running state and the
// number of starts are kept. The bitrate, frame rate and resolution that the tests compare are
// kept by the base classes.
class Camera : public CaptureAdapter, public ICameraCapture
{
public:
    // Counts each start(), also one while the camera runs already, so a test can tell a restart
    // from a mere change of parameters.
    int starts = 0;
    bool running = true;
    bool addPublishStream(const QString &) override { return true; }
    void removePublishStream(const QString &) override {}
    void clearPublishStreams() override {}
    void enableSendStream(bool) override {}
    bool isPublishingStream(const QString &) override { return running; }
    void start() override
    {
        ++starts;
        running = true;
    }
    void stop() override { running = false; }
    bool isStopped() override { return !running; }
    void release() override {}
    void restartCamera() override {}
};

// Hands the manager the widgets a test has chosen and counts the calls made on the host. It owns
// none of them: a test may swap a pointer before opening, but the widget has to outlive its use by
// the manager.
struct Host : GatherHost
{
    QWidget *window = nullptr;
    Board *board = nullptr;
    QWidget *header = nullptr;
    ActorsPreviewFrame *container = nullptr;
    QWidget *explore = nullptr;
    QWidget *layer = nullptr;
    int contentHidden = 0;
    int contentRecovered = 0;
    int modalCloses = 0;

    QWidget *mainWindow() const override { return window; }
    QWidget *classBoard() const override { return board; }
    QWidget *headerBar() const override { return header; }
    ActorsPreviewFrame *seatContainer() const override { return container; }
    QWidget *floatExploreFrame() const override { return explore; }
    QWidget *transparentLayer() const override { return layer; }
    void hideBoardContent() override { ++contentHidden; }
    void recoverBoardContent() override { ++contentRecovered; }
    void closeModalDialog() override { ++modalCloses; }
};

// The text always names t1 as its actor. Who really sent it is told by the sender argument of
// receive(), so the two can be made to differ.
QString gatherText(const QString &cmd)
{
    return QStringLiteral(R"({"api":"gatherMode","actorId":"t1","version":"1.0","command":{"cmd":"%1","needAck":0}})")
        .arg(cmd);
}

// Joins a class, fills a real seat container with scripted streams and runs a manager on it. Each
// test calls classWith() first, then acts through the manager or receive(), and waits for the
// outcome, since seats are filled and messages handled over several turns of the event loop.
class GatherManagerTest : public ClassToolFixture
{
protected:
    playertest::ScopedEngines engines{{"Qt", "VLC", "Zego", "KmOverlay"}};
    Host host;
    Camera camera;
    std::unique_ptr<ActorsSmall32ClassPreviewFrameFlexible> container;
    // One player for each remote user, kept by id. They are held here because the container gets
    // bare pointers to them.
    std::map<QString, std::unique_ptr<seattest::ScriptedPlayer>> players;
    std::unique_ptr<GatherManager> manager;

    const char *profile() const override { return seatcontainertest::kContainerProfile; }

    void SetUp() override
    {
        ClassToolFixture::SetUp();
        host.window = mainWindow.get();
        host.board = new Board(mainWindow.get());
        host.board->setGeometry(0, 48, 1086, 543);
        host.board->show();
        host.header = new QWidget(mainWindow.get());
        host.header->setGeometry(0, 0, 1280, 48);
        // A window of its own, as the tool flag makes it top level, so it has an opacity and input
        // flags apart from the main window. It is not shown here; a test that needs its native
        // window shows it first.
        host.explore = new QWidget(mainWindow.get(), Qt::Tool);
        host.layer = new QWidget(mainWindow.get());
        host.layer->show();
        // Values unlike those used while gathered (80000, 10 and 160x90), so that both the switch
        // on opening and the return on closing can be seen.
        camera.setEncodedParameters(500000, 15);
        camera.setEncodedResolution(QSize(640, 360));
    }
    void TearDown() override
    {
        // The order matters: the manager works on the container, and the container on the players,
        // so each goes before what it uses.
        manager.reset();
        container.reset();
        players.clear();
        // Carries out the pending deleteLater() calls now, while the main window and the class of
        // the base fixture still exist.
        QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
        ClassToolFixture::TearDown();
    }

    // A small class of the role with the students s1 to s4 in their fixed seats; the teacher t1
    // and the listed students publish, the current user through the camera.
    void classWith(const QString &role, const QString &id, const QStringList &publishing)
    {
        joinAs(role, id, QStringLiteral("smallClass"));
        startLocalStore();
        UserManager *users = UserManager::instance();
        users->addOrUpdateUser("s3", "Sid Student", "student", QString(), QString());
        users->addOrUpdateUser("s4", "Sal Student", "student", QString(), QString());
        container = std::make_unique<ActorsSmall32ClassPreviewFrameFlexible>();
        container->initLayout();
        container->resize(1280, 300);
        container->show();
        // The host must know the container before the manager is created and initialised further
        // down.
        host.container = container.get();
        container->setStudents({users->getUserById("s1"), users->getUserById("s2"), users->getUserById("s3"),
                                users->getUserById("s4")});
        // The teacher is always published first, then the students in the order given. A student
        // left out of the list still has a seat, but no stream.
        for (const QString &user : QStringList{"t1"} + publishing)
            ASSERT_NE(publish(user), nullptr) << user.toStdString();
        manager = std::make_unique<GatherManager>(&host);
        manager->init();
    }
    // Gives the user a stream in the container: the camera for the current user, a scripted player
    // for others. Tests take a null result as a failure. Calling it again after
    // removeActorPreview() is how a user comes back.
    PreviewVideoHolder *publish(const QString &user)
    {
        User *who = UserManager::instance()->getUserById(user);
        if (user == context()->getCurrentUser()->getId())
            return container->addActorPreview(who, &camera, VideoSourceLocalCamera, StreamTypeVideoAudio);
        // The reference points into the map, so a player made below is stored there, and a user
        // who publishes again gets the same player and stream, such as "stream-s2".
        auto &player = players[user];
        if (!player)
            player = std::make_unique<seattest::ScriptedPlayer>(QStringLiteral("stream-") + user);
        return container->addActorPreview(who, player.get(), VideoSourceRemotePlayer, StreamTypeVideoAudio);
    }
    void receive(const QString &message, const QString &sender)
    {
        // Emits the channel's signal by its name, so the text takes the path of a message that has
        // come in from the network. The name is looked up at run time: renaming the signal would
        // not break the build here.
        QMetaObject::invokeMethod(ChannelWithBypassAgent::instance(), "signal_receiveStreamMsg",
                                  Q_ARG(QString, message), Q_ARG(QString, sender));
    }
    // Whether the user's gathered window lies over the seat.
    static bool laidOn(FloatPreviewFrame *frame, QWidget *seat, const QString &user)
    {
        // The holder's actor is compared as well, so another user's window over the seat does not
        // count.
        if (!frame || !seat || !frame->isVisible() || !frame->previewHolder() || frame->previewHolder()->actorId() != user)
            return false;
        // Both rectangles are taken in global coordinates, because the window and the seat need
        // not share a parent. Testing the centre allows for a difference in size: an 80x80 window
        // at 10, 10 has its centre at 49, 49 and lies on a 100x100 seat at 0, 0.
        const QRect over(frame->mapToGlobal(QPoint(0, 0)), frame->size());
        const QRect place(seat->mapToGlobal(QPoint(0, 0)), seat->size());
        return place.contains(over.center());
    }
    bool studentLaid(const QString &user, int row, int column) const
    {
        GatherView *view = manager->gatherView();
        // Without a view the hash is empty, so contains() is false and the line below never
        // reaches view->studentSeat().
        const QHash<QString, GatherSeatInfo> placed = view ? view->placedStudents() : QHash<QString, GatherSeatInfo>();
        return placed.contains(user) && laidOn(placed.value(user).frame, view->studentSeat(row, column), user);
    }
    // Joins each sent gather command with its target, matching the two lists by position. A
    // message to the whole class has an empty target and reads "start@", while one to a single
    // user reads "start@s2".
    QStringList sentCommands() const
    {
        QStringList list;
        const QList<QJsonObject> all = commands("gatherMode");
        const QStringList to = targets("gatherMode");
        for (int i = 0; i < all.size(); ++i)
            list << all.at(i).value("cmd").toString() + "@" + to.at(i);
        return list;
    }
    ClassController *controller() const { return context()->getClassController(); }
};

TEST_F(GatherManagerTest, TheTeachersOpeningGathersEverySeatAndClosingRestoresIt)
{
    classWith("teacher", "t1", {"s4", "s1", "s2"});
    ASSERT_TRUE(manager->isInitialised());
    // The order in which the container lists the publishing students is the order of the grid.
    QStringList queued;
    // Collects the students with a stream, here s1, s2 and s4. The teacher is left out because he
    // has a seat of his own, and s3 because he does not publish.
    for (PreviewVideoHolder *holder : container->holders())
        if (holder->user() && holder->user()->isStudent() && holder->streamTypes() != StreamTypeNone)
            queued << holder->actorId();
    ASSERT_EQ(queued.size(), 3);
    QSignalSpy opened(manager.get(), &GatherManager::signal_gatherOpen);
    QSignalSpy closed(manager.get(), &GatherManager::signal_gatherClose);
    auto *teacher = dynamic_cast<TeacherClassController *>(controller());
    ASSERT_NE(teacher, nullptr);
    // Muted beforehand, so that the check after open() proves that the opening lifted it.
    teacher->setMuteAllAudio(true);

    manager->open();
    EXPECT_FALSE(teacher->isMuteAll()) << "gathering lets everybody be heard";
    GatherView *view = manager->gatherView();
    ASSERT_NE(view, nullptr);
    EXPECT_EQ(opened.count(), 1);
    EXPECT_EQ(view->geometry(), QRect(0, 48, 1086, 543)) << "the view covers the board below the header";
    EXPECT_FLOAT_EQ(view->scaleFactor(), 0.75f);
    EXPECT_EQ(host.explore->windowOpacity(), 0.0);
    EXPECT_FALSE(host.layer->isVisible());
    EXPECT_EQ(host.contentHidden, 1);

    // The seats are filled one after another after open() has returned, hence the wait before any
    // position is checked.
    ASSERT_TRUE(qortest::waitUntil([&] { return view->placedStudents().size() == 3; }, 20000));
    ASSERT_TRUE(qortest::waitUntil([&] { return view->teacherFrame() != nullptr; }, 20000));
    EXPECT_TRUE(laidOn(view->teacherFrame(), view->teacherSeat(), "t1"));
    // The three streams take columns 0 to 2 of the first row. That leaves column 3 for the name of
    // s3 and column 4 empty.
    for (int i = 0; i < queued.size(); ++i)
        EXPECT_TRUE(studentLaid(queued.at(i), 0, i)) << queued.at(i).toStdString();
    ASSERT_TRUE(qortest::waitUntil([&] { return view->studentSeat(0, 3)->name() == "Sid Student"; }, 20000))
        << "a student without a stream is named on the next seat";
    EXPECT_TRUE(view->studentSeat(0, 4)->name().isEmpty());
    EXPECT_TRUE(controller()->isGatherOpen());

    // The own camera runs with the gather parameters.
    EXPECT_EQ(camera.bitrate(), 80000);
    EXPECT_EQ(camera.fps(), 10);
    EXPECT_EQ(camera.encodedResolution(), QSize(160, 90));
    // The camera was running already, so this one start comes from the opening.
    EXPECT_EQ(camera.starts, 1);

    // Everybody is told, and the music is loaded paused.
    ASSERT_TRUE(qortest::waitUntil([&] { return sentCommands().size() >= 2; }));
    // Only the first two entries are compared, as the wait above ends at two or more.
    EXPECT_EQ(sentCommands().mid(0, 2), QStringList({"start@", "openmp3@"}));
    EXPECT_EQ(commands("gatherMode").at(1).value("url").toString(), GatherManager::defaultMusicUrl());
    EXPECT_EQ(commands("gatherMode").at(1).value("ispause").toInt(), 1);

    // The view follows the board; its scale stays.
    host.board->resize(1000, 500);
    ASSERT_TRUE(qortest::waitUntil([&] { return view->size() == QSize(1000, 500); }, 20000));
    EXPECT_EQ(view->pos(), QPoint(0, 48));
    EXPECT_FLOAT_EQ(view->scaleFactor(), 0.75f);

    manager->slot_gatherOpen();
    EXPECT_EQ(manager->gatherView(), view) << "a second opening changes nothing";
    EXPECT_EQ(sentCommands().count("start@"), 1);

    // Becomes null by itself once the view is deleted, which the last check waits for. The plain
    // pointer must not be used after the close.
    QPointer<GatherView> gone = view;
    view->closeButton()->click();
    ASSERT_TRUE(qortest::waitUntil([&] { return closed.count() == 1; }, 20000));
    EXPECT_FALSE(manager->isOpen());
    EXPECT_EQ(sentCommands().last(), "end@");
    EXPECT_FALSE(controller()->isGatherOpen());
    EXPECT_TRUE(container->gatherWindows().isEmpty());
    // After the close each publisher must have a holder with a preview frame again. s3 is not
    // listed because he has no stream.
    for (const QString &user : QStringList{"t1", "s1", "s2", "s4"}) {
        PreviewVideoHolder *holder = container->getActorPreviewById(user);
        ASSERT_NE(holder, nullptr) << user.toStdString();
        EXPECT_NE(holder->previewFrame(), nullptr) << user.toStdString();
    }
    // The camera has its parameters back, taken while it runs: closing does not restart it.
    EXPECT_EQ(camera.bitrate(), 500000);
    EXPECT_EQ(camera.fps(), 15);
    EXPECT_EQ(camera.encodedResolution(), QSize(640, 360));
    EXPECT_EQ(camera.starts, 1);
    EXPECT_EQ(host.explore->windowOpacity(), 1.0);
    EXPECT_TRUE(host.layer->isVisible());
    EXPECT_EQ(host.contentRecovered, 1);
    EXPECT_TRUE(qortest::waitUntil([&] { return gone.isNull(); }));
}

// The teacher's gather button is reported as a classroom operation, also when the opening is
// refused because gathering is open already.
TEST_F(GatherManagerTest, TheGatherButtonIsReportedAsAUserOperationOfTheClassroom)
{
    // Set up before the class, so that it is in place when the first report is made.
    ReportBeacons beacons;
    classWith("teacher", "t1", {"s1"});
    manager->open();
    ASSERT_NE(manager->gatherView(), nullptr);
    // This opening is refused, yet the button was pressed, so two reports are expected.
    manager->open();
    ASSERT_TRUE(qortest::waitUntil([&] { return beacons.with("code", "66").size() == 2; }));
    for (const qortest::Beacon &beacon : beacons.with("code", "66")) {
        EXPECT_EQ(beacon.value("opt"), "useropt");
        EXPECT_EQ(beacon.value("module"), "common");
        EXPECT_EQ(beacon.value("subopt"), "AggregationMode_Click_FallIn");
    }
}

// The unseen tool bar lets the clicks through to the gather view while gathered, and takes
// them again afterwards.
TEST_F(GatherManagerTest, TheUnseenToolBarTakesNoClicksWhileGathered)
{
    classWith("teacher", "t1", {"s1"});
    // A widget has a window handle only once its native window exists, and the flags below are
    // read from that handle.
    host.explore->show();
    ASSERT_NE(host.explore->windowHandle(), nullptr);
    manager->open();
    ASSERT_NE(manager->gatherView(), nullptr);
    EXPECT_EQ(host.explore->windowOpacity(), 0.0);
    EXPECT_TRUE(host.explore->windowHandle()->flags() & Qt::WindowTransparentForInput);
    // The bar is not hidden: it stays visible to Qt with an opacity of 0, which is why its input
    // has to be turned off separately.
    EXPECT_TRUE(host.explore->isVisible());
    QSignalSpy closed(manager.get(), &GatherManager::signal_gatherClose);
    manager->gatherView()->closeButton()->click();
    ASSERT_TRUE(qortest::waitUntil([&] { return closed.count() == 1; }, 20000));
    EXPECT_EQ(host.explore->windowOpacity(), 1.0);
    EXPECT_FALSE(host.explore->windowHandle()->flags() & Qt::WindowTransparentForInput);
}

// The tool bar's own windows (the student group window) are faded with it while gathered.
TEST_F(GatherManagerTest, TheToolBarsStudentGroupWindowIsFadedWhileGathered)
{
    classWith("teacher", "t1", {"s1"});
    auto *bar = new FloatExploreFrame(mainWindow.get());
    // Replaces the plain widget from SetUp() before the opening, so that the manager meets a real
    // tool bar. The replaced widget remains a child of the main window.
    host.explore = bar;
    // The tool flag makes this child a top level window, and opacity belongs to each such window.
    // Fading the bar alone would leave it in sight.
    auto *groups = new QWidget(bar, Qt::Tool);
    groups->setObjectName(QStringLiteral("studentGroupDialog"));
    groups->show();
    manager->open();
    ASSERT_NE(manager->gatherView(), nullptr);
    EXPECT_EQ(bar->windowOpacity(), 0.0);
    EXPECT_EQ(groups->windowOpacity(), 0.0);
    QSignalSpy closed(manager.get(), &GatherManager::signal_gatherClose);
    manager->gatherView()->closeButton()->click();
    ASSERT_TRUE(qortest::waitUntil([&] { return closed.count() == 1; }, 20000));
    EXPECT_EQ(bar->windowOpacity(), 1.0);
    EXPECT_EQ(groups->windowOpacity(), 1.0);
}

TEST_F(GatherManagerTest, LateJoinersAreBroughtInAndKeepTheirSeat)
{
    classWith("teacher", "t1", {"s1"});
    manager->open();
    EXPECT_FALSE(controller()->isMuteAll());
    // Settles the first seat before anyone else arrives, so the seats expected below are certain:
    // s2 on column 1 and s3 on column 2.
    ASSERT_TRUE(qortest::waitUntil([&] { return studentLaid("s1", 0, 0); }, 20000));
    // Sets the music playing, so the answer to the joiner has to carry ispause 0 where the opening
    // sent 1. The list is then emptied so that only that answer is counted.
    manager->musicPlayer()->pausePlay(false);
    sent.clear();

    receive(R"({"api":"join","actorId":"s2","actorType":"student","actorName":"Sue"})", "s2");
    ASSERT_TRUE(qortest::waitUntil([&] { return sentCommands().size() == 2; }, 20000));
    EXPECT_EQ(sentCommands(), QStringList({"start@s2", "openmp3@s2"}));
    EXPECT_EQ(commands("gatherMode").at(1).value("url").toString(), GatherManager::defaultMusicUrl());
    EXPECT_EQ(commands("gatherMode").at(1).value("ispause").toInt(), 0) << "the music plays";

    // The newcomer's stream takes the next seat; leaving and coming back keeps it.
    ASSERT_NE(publish("s2"), nullptr);
    ASSERT_TRUE(qortest::waitUntil([&] { return studentLaid("s2", 0, 1); }, 20000));
    container->removeActorPreview("s2", StreamTypeVideoAudio);
    ASSERT_TRUE(qortest::waitUntil([&] { return !manager->gatherView()->placedStudents().contains("s2"); }, 20000));
    // s3 arrives while s2 is away and must get column 2, not the free column 1. This shows that
    // the seat of s2 stays reserved for his return.
    ASSERT_NE(publish("s3"), nullptr);
    ASSERT_TRUE(qortest::waitUntil([&] { return studentLaid("s3", 0, 2); }, 20000));
    ASSERT_NE(publish("s2"), nullptr);
    ASSERT_TRUE(qortest::waitUntil([&] { return studentLaid("s2", 0, 1); }, 20000));

    manager->slot_gatherStop();
    // Drops what the closing itself sent, so that the only entry left to come is the answer to s2.
    sent.clear();
    receive(R"({"api":"reqsyncstate","command":{"cmd":"sync"},"version":"1.0"})", "s2");
    ASSERT_TRUE(qortest::waitUntil([&] { return !sentCommands().isEmpty(); }, 20000));
    EXPECT_EQ(sentCommands(), QStringList({"end@s2"})) << "a state request while closed gets the end";
}

TEST_F(GatherManagerTest, AStudentFollowsOnlyTheTeacher)
{
    classWith("student", "s2", {"s1", "s2"});
    ASSERT_TRUE(manager->isInitialised());
    // Stands for an open popup that the teacher's start has to close.
    auto *help = new QWidget(mainWindow.get());
    help->setObjectName("helpPage");
    help->show();
    QSignalSpy opened(manager.get(), &GatherManager::signal_gatherOpen);
    QSignalSpy closed(manager.get(), &GatherManager::signal_gatherClose);

    // Messages are handled in order. Once the teacher's end has been seen, the earlier start has
    // been dealt with too, so a count of 0 openings means that it was dropped and not merely late.
    QSignalSpy endSeen(manager->session(), &GatherImSession::signal_recvGatherClose);
    // The text names t1 as its actor but comes from s1, so it is the sender that decides.
    receive(gatherText("start"), "s1");
    receive(gatherText("end"), "t1"); // the marker
    ASSERT_TRUE(qortest::waitUntil([&] { return endSeen.count() == 1; }, 20000));
    EXPECT_EQ(opened.count(), 0) << "a student's start is dropped";
    EXPECT_EQ(manager->gatherView(), nullptr);

    receive(gatherText("start"), "t1");
    ASSERT_TRUE(qortest::waitUntil([&] { return opened.count() == 1; }, 20000));
    EXPECT_FALSE(help->isVisible()) << "popups close on the start";
    EXPECT_EQ(host.modalCloses, 1);
    GatherView *view = manager->gatherView();
    ASSERT_NE(view, nullptr);
    // A student cannot end the gathering himself, so his view has no close button.
    EXPECT_EQ(view->closeButton(), nullptr);
    ASSERT_TRUE(qortest::waitUntil([&] { return view->placedStudents().size() == 2 && view->teacherFrame(); }, 20000));
    // s1 was published before s2, yet the current user takes the first column.
    EXPECT_TRUE(studentLaid("s2", 0, 0)) << "the own seat comes first";
    EXPECT_TRUE(studentLaid("s1", 0, 1));
    EXPECT_TRUE(laidOn(view->teacherFrame(), view->teacherSeat(), "t1"));
    EXPECT_EQ(camera.bitrate(), 80000) << "a student gathers with the defaults";
    EXPECT_TRUE(sentCommands().isEmpty()) << "a student sends nothing";

    // The teacher joining again ends the gathering here.
    receive(R"({"api":"joinAck","actorId":"t1","actorType":"teacher","actorName":"T"})", "t1");
    ASSERT_TRUE(qortest::waitUntil([&] { return closed.count() == 1; }, 20000));
    EXPECT_EQ(camera.bitrate(), 500000);
    EXPECT_TRUE(container->gatherWindows().isEmpty());
}

TEST_F(GatherManagerTest, ALateJoinerTakesTheTeachersAnswerStartAndMusicOfOneTurn)
{
    classWith("student", "s2", {"s1", "s2"});
    QSignalSpy opened(manager.get(), &GatherManager::signal_gatherOpen);
    QSignalSpy closed(manager.get(), &GatherManager::signal_gatherClose);
    // What the teacher sends a joiner while gathered, read from the socket at once.
    receive(R"({"api":"joinAck","actorId":"t1","actorType":"teacher","actorName":"T"})", "t1");
    receive(gatherText("start"), "t1");
    const QString song = QStringLiteral("http://media.example/song.mp3");
    receive(QStringLiteral(R"({"api":"gatherMode","actorId":"t1","version":"1.0","command":{"cmd":"openmp3","url":"%1","ispause":"0","needAck":0}})")
                .arg(song),
            "t1");
    // The song belongs to the last of the three messages, so once it is set the joinAck and the
    // start have been handled, and the counts below are final.
    ASSERT_TRUE(qortest::waitUntil([&] { return manager->musicPlayer() && manager->musicPlayer()->currentUrl() == song; }, 20000));
    EXPECT_EQ(opened.count(), 1);
    EXPECT_EQ(closed.count(), 0) << "the teacher's answer came before his start";
    EXPECT_NE(manager->gatherView(), nullptr);

    // An end told after a start still ends.
    receive(gatherText("end"), "t1");
    ASSERT_TRUE(qortest::waitUntil([&] { return closed.count() == 1; }, 20000));
    EXPECT_EQ(manager->gatherView(), nullptr);
}

TEST_F(GatherManagerTest, AnAssistantNeverGathers)
{
    classWith("assistant", "a1", {});
    EXPECT_FALSE(manager->isInitialised());
    // The manager is not initialised for an assistant, so a session of the test's own has to see
    // the marker.
    GatherImSession probe;
    QSignalSpy probeClosed(&probe, &GatherImSession::signal_recvGatherClose);
    receive(gatherText("start"), "t1");
    // Registered after the start was sent and before the end, so the end is what it reports. By
    // then the start has had its chance to open a view.
    session->registerToolSession(&probe); // takes what arrives from now on: the marker
    receive(gatherText("end"), "t1");
    ASSERT_TRUE(qortest::waitUntil([&] { return probeClosed.count() == 1; }, 20000));
    // The direct way is closed as well: open() leaves an assistant without a view.
    manager->open();
    EXPECT_EQ(manager->gatherView(), nullptr);
    EXPECT_FALSE(manager->isOpen());
    // The probe is a local object, so it is taken off the list before it is destroyed.
    session->unregisterToolSession(&probe);
}

TEST_F(GatherManagerTest, AManagerDeletedWithoutLeavingTakesNoFurtherMessage)
{
    classWith("student", "s2", {});
    // Deleted with no stop beforehand, so the destruction itself must take the manager's session
    // off the list. Otherwise the next message would reach a deleted object.
    manager.reset();
    receive(gatherText("start"), "t1"); // reaches no session
    GatherImSession probe;
    QSignalSpy probeClosed(&probe, &GatherImSession::signal_recvGatherClose);
    session->registerToolSession(&probe);
    receive(gatherText("end"), "t1");
    // Seeing the end proves that messages are still delivered after the manager is gone and that
    // the start before it did no harm.
    ASSERT_TRUE(qortest::waitUntil([&] { return probeClosed.count() == 1; }, 20000));
    session->unregisterToolSession(&probe);
}

TEST_F(GatherManagerTest, AContainerWithoutGatherSeatsStillNamesTheStudentsWithoutStream)
{
    classWith("teacher", "t1", {});
    Actors1vs1PreviewFrame pair;
    pair.initLayout();
    pair.show();
    // The manager asks the host for the container, so the swap after init() takes effect on the
    // opening.
    host.container = &pair;
    seattest::ScriptedPlayer player;
    ASSERT_NE(pair.addActorPreview(UserManager::instance()->getUserById("t1"), &camera, VideoSourceLocalCamera,
                                   StreamTypeVideoAudio),
              nullptr);
    // s1 is in the container but has no stream, so only his name can be shown, on the first seat.
    ASSERT_NE(pair.addActorPreview(UserManager::instance()->getUserById("s1"), &player, VideoSourceRemotePlayer,
                                   StreamTypeNone),
              nullptr);
    manager->open();
    GatherView *view = manager->gatherView();
    ASSERT_NE(view, nullptr);
    ASSERT_TRUE(qortest::waitUntil([&] { return view->studentSeat(0, 0)->name() == "Sam Student"; }, 20000));
    // The teacher does publish here, but this container gives no window to lay on a seat, so
    // neither a teacher's nor a student's frame appears.
    EXPECT_EQ(view->teacherFrame(), nullptr);
    EXPECT_TRUE(view->placedStudents().isEmpty());
    EXPECT_EQ(camera.bitrate(), 80000) << "the own camera gathers all the same";
    manager->slot_gatherStop();
    EXPECT_EQ(camera.bitrate(), 500000) << "and gets its parameters back";
    // The pair is destroyed when the test returns, before TearDown() deletes the manager. The host
    // must not still point to it then.
    host.container = container.get();
}

// Uses the host of the real class room in place of the test's own, so it needs a page but no
// manager, and classWith() is not called.
TEST_F(GatherManagerTest, TheClassRoomHostGivesTheViewsOfTheShownPage)
{
    joinAs("teacher", "t1", QStringLiteral("smallClass"));
    MainViewsCenter::create();
    mainWindow->setupClassRoomPage();
    ClassRoomPage *page = mainWindow->classRoomPage();
    ASSERT_NE(page, nullptr);
    QList<bool> content;
    // Hiding and recovering the board's content share one callback, which gets true for hide and
    // false for recover. The list keeps the order of the calls.
    ClassRoomGatherHost classRoom([&content](bool hidden) { content << hidden; });
    EXPECT_EQ(classRoom.mainWindow(), mainWindow.get());
    EXPECT_EQ(classRoom.classBoard(), page->classBoard());
    EXPECT_EQ(classRoom.headerBar(), page->headerBar());
    EXPECT_EQ(classRoom.seatContainer(), page->actorsPreviewFrame());
    EXPECT_EQ(classRoom.floatExploreFrame(), page->floatExploreFrame());
    EXPECT_EQ(classRoom.transparentLayer(), mainWindow->hostWidget());
    classRoom.hideBoardContent();
    classRoom.recoverBoardContent();
    EXPECT_EQ(content, QList<bool>({true, false}));

    mainWindow->destroyClassRoomPage();
    // With the page gone and the views detached the host must answer null, so it has to look the
    // views up on each call and not keep them from the first.
    MainViewsCenter::instance()->detachViews();
    EXPECT_EQ(classRoom.classBoard(), nullptr);
    EXPECT_EQ(classRoom.seatContainer(), nullptr);
    MainViewsCenter::destroy();
}

} // namespace

#include "gathermanager_test.moc"
