// Loopback whiteboard network figures, printed as text:
// - ink latency: a teacher's stroke record sent until the student's room has decoded it, over the
//   test server, as the median and the 95th percentile of many strokes;
// - late-joiner transfer: a student's pull of a 10,000-stroke page (50 points each) until every
//   package has reached it and been read, the teacher answering with the package cutting of the
//   export;
// - press to the peer's paint: the teacher's mouse press and moves on its drawing widget until the
//   stroke is painted on the student's page, through both libraries' whole input and paint paths;
// - late-joiner re-sync: a student entering a room whose teacher holds a 10,000-stroke page, until
//   the student's page holds every stroke and the host is told that the pull ended, the teacher in
//   a process of its own as on its own machine, so that its pauses do not hold the student's
//   thread; beside it the teacher's pacing alone (300 ms after every fifth package), which no
//   re-sync can beat, and the same re-sync with the teacher's pauses off;
// - the page side of a re-sync on its own: the 10,000 strokes' packages, once they have arrived,
//   read, checked against the page and applied, for a student's empty page and for a teacher's page
//   that already holds its own 10,000 strokes, beside reading the same packages alone.
#include "../common/NullRoomCallback.h"
#include "WhiteboardServer.h"
#include "control/PageManager.h"
#include "control/ResponseManager.h"
#include "data/BrushData.h"
#include "interface/LibrarySettings.h"
#include "interface/RoomImpl.h"
#include "interface/VirovovuImpl.h"
#include "model/TextureStroke.h"
#include "new_net/PatchedMouseMsg.h"
#include "new_net/VirovovuMouseMsg.h"
#include "user/RoomData.h"
#include "view/VirovovuArea.h"

#include <QApplication>
#include <QElapsedTimer>
#include <QFrame>
#include <QMouseEvent>
#include <QProcess>
#include <QSocketNotifier>
#include <QStandardPaths>
#include <QTemporaryDir>

#include <algorithm>
#include <cstdio>
#include <vector>

namespace {

bool waitFor(const std::function<bool()> &done, int timeoutMs = 30000)
{
    QElapsedTimer timer;
    timer.start();
    while (!done()) {
        if (timer.elapsed() > timeoutMs)
            return false;
        QCoreApplication::processEvents(QEventLoop::AllEvents, 5);
    }
    return true;
}

BrushDataPtr strokeOf(int id, int points)
{
    auto record = BrushDataPtr::create();
    record->setStrokeId(id);
    record->setDocId(QStringLiteral("doc-1"));
    Pen pen;
    pen.type = PenPen;
    record->setPen(pen);
    for (int i = 0; i < points; ++i)
        record->appendPoint(Point(i * 3, i * 2, 8));
    return record;
}

// The teacher's 10,000 drawn strokes of 50 points each, as its page holds them.
QList<BrushDataPtr> teacherPage()
{
    QList<BrushDataPtr> strokes;
    for (int i = 0; i < 10000; ++i) {
        BrushDataPtr record = strokeOf(i, 50);
        record->setUserId(1);
        record->setFlags(FlagDrawn);
        strokes.append(record);
    }
    return strokes;
}

// Counts the pulls the library reports as ended; ignores everything else.
class PullCounter : public qorbench::NullRoomCallback
{
public:
    void pullStaticStrokesEnd() override { ++ends; }
    int ends = 0;
};

// A room of the role with one area on "doc-1" in a frame of its own, page 0 shown.
struct Seat {
    QFrame frame;
    RoomImpl *room = new RoomImpl;
    VirovovuImpl *area = new VirovovuImpl;
    PullCounter operate;

    Seat(Virovovu::eRole role, bool pageSync)
    {
        room->init(role, nullptr, &operate, false, pageSync, true);
        frame.resize(800, 600);
        frame.show();
        area->init(nullptr, QStringLiteral("doc-1"), room, &frame);
        area->setPDrawArea(0, 0, 800, 600);
        area->showPage(0);
    }
    ~Seat()
    {
        area->uninit();
        area->Release();
        room->uninit();
        room->Release();
    }
    int strokeCount() const
    {
        QSharedPointer<PageRender> page = area->pageManager()->findPage(0);
        return page ? page->strokes().size() : 0;
    }
};

// The teacher of a re-sync, run as `--resync-holder PORT ROOM PAUSE_MS`: enters the room with its
// 10,000-stroke page, prints "ready" and answers pulls until its standard input ends.
int holdPage(quint16 port, const QString &roomId, int pauseMs)
{
    DllInit(L"127.0.0.1", port, L"bench");
    Seat holder(Virovovu::RoleTeacher, false);
    holder.room->getResponseManager()->setPackagePause(pauseMs);
    holder.room->enter(1, roomId, Virovovu::RoomType1, QString());
    if (!waitFor([&] { return holder.room->isEntered(); })) {
        std::fprintf(stderr, "the page's holder could not enter\n");
        return 1;
    }
    holder.area->pageManager()->unSerializatePageDataWithOutShow(0, teacherPage());
    std::puts("ready");
    std::fflush(stdout);
    QSocketNotifier input(0, QSocketNotifier::Read);
    QObject::connect(&input, &QSocketNotifier::activated, &QCoreApplication::quit);
    QCoreApplication::exec();
    return 0;
}

// A student entering a room whose teacher (another process of this program) holds the page, until
// the student's page holds every stroke and the pull has ended; -1 when it cannot be measured.
double resync(quint16 port, const QString &roomId, int pauseMs)
{
    QProcess holder;
    holder.setProcessChannelMode(QProcess::ForwardedErrorChannel);
    holder.start(QCoreApplication::applicationFilePath(),
                 {QStringLiteral("--resync-holder"), QString::number(port), roomId, QString::number(pauseMs)});
    const auto stop = [&] {
        holder.closeWriteChannel();
        if (!holder.waitForFinished(30000)) {
            holder.kill();
            holder.waitForFinished();
        }
    };
    if (!waitFor([&] { return holder.canReadLine() || holder.state() == QProcess::NotRunning; })
        || !holder.readLine().startsWith("ready")) {
        std::fprintf(stderr, "the page's holder did not start\n");
        stop();
        return -1;
    }
    double ms = -1;
    {
        Seat joiner(Virovovu::RoleStudent, true);
        QElapsedTimer clock;
        clock.start();
        joiner.room->enter(2, roomId, Virovovu::RoomType1, QString());
        if (waitFor([&] { return joiner.operate.ends > 0 && joiner.strokeCount() == 10000; }, 120000))
            ms = clock.nsecsElapsed() / 1e6;
        else
            std::fprintf(stderr, "the re-sync did not end\n");
    }
    stop();
    return ms;
}

void sendMouse(QWidget *widget, QEvent::Type type, const QPoint &pos, Qt::MouseButtons buttons)
{
    QMouseEvent event(type, pos, type == QEvent::MouseMove ? Qt::NoButton : Qt::LeftButton, buttons, Qt::NoModifier);
    QCoreApplication::sendEvent(widget, &event);
}

} // namespace

int main(int argc, char **argv)
{
    qputenv("QT_QPA_PLATFORM", "offscreen");
    QApplication app(argc, argv);
    qInstallMessageHandler([](QtMsgType, const QMessageLogContext &, const QString &) {});
    QTemporaryDir home;
    qputenv("HOME", QFile::encodeName(home.path()));
    QStandardPaths::setTestModeEnabled(true);
    TextureStroke::setCacheRoot(home.path());
    if (argc == 5 && qstrcmp(argv[1], "--resync-holder") == 0)
        return holdPage(quint16(QByteArray(argv[2]).toUInt()), QString::fromUtf8(argv[3]), QByteArray(argv[4]).toInt());

    qortest::WhiteboardServer server;
    if (!server.start())
        return 1;
    DllInit(L"127.0.0.1", server.port(), L"bench");

    auto *teacher = new RoomImpl;
    auto *student = new RoomImpl;
    teacher->init(Virovovu::RoleTeacher, nullptr, nullptr, false, false, true);
    student->init(Virovovu::RoleStudent, nullptr, nullptr, false, false, true);
    teacher->enter(1, QStringLiteral("bench"), Virovovu::RoomType1, QString());
    student->enter(2, QStringLiteral("bench"), Virovovu::RoomType1, QString());
    if (!waitFor([&] { return teacher->isEntered() && student->isEntered(); }))
        return 1;

    // Ink latency.
    int delivered = 0;
    QObject::connect(student->getMessageService(), &net::RoomMessageService::OnMessageReceived,
                     [&](qint32 id, QSharedPointer<net::Message>) {
                         if (id == net::cmd::VirovovuMouseNotify)
                             ++delivered;
                     });
    const int strokes = 500;
    std::vector<double> latencies;
    const BrushDataPtr ink = strokeOf(1, 20);
    QElapsedTimer clock;
    for (int i = 0; i < strokes; ++i) {
        const int before = delivered;
        clock.start();
        ink->sendTo(teacher->getMessageService()->messageSender());
        if (!waitFor([&] { return delivered > before; }))
            return 1;
        latencies.push_back(clock.nsecsElapsed() / 1e6);
    }
    std::sort(latencies.begin(), latencies.end());
    std::printf("ink latency over %d strokes: median %.3f ms, p95 %.3f ms\n", strokes,
                latencies[latencies.size() / 2], latencies[latencies.size() * 95 / 100]);

    // Late joiner: the student pulls a 10,000-stroke page from the teacher.
    QList<BrushDataPtr> page;
    for (int i = 0; i < 10000; ++i)
        page.append(strokeOf(i + 1, 50));
    QObject::connect(teacher->getMessageService(), &net::RoomMessageService::OnMessageReceived,
                     [&](qint32 id, QSharedPointer<net::Message> msg) {
                         if (id != net::cmd::S2C_RequestPatchedMouse)
                             return;
                         auto request = msg.staticCast<net::S2C_RequestPatchedMouseMsg>();
                         for (const QList<BrushDataPtr> &package : net::cutIntoPackages(page).packages) {
                             auto answer = QSharedPointer<net::S2C_RequestPatchedMouseMsgAck>::create();
                             answer->setUserId(request->userId());
                             answer->setTotalCount(page.size());
                             answer->setPageTypeId(request->pageTypeId());
                             answer->setPageId(request->pageId());
                             answer->setPackage(net::writeStrokePackage(package));
                             teacher->getMessageService()->messageSender()->sendMessage(answer, true, true);
                         }
                     });
    int received = 0;
    QObject::connect(student->getMessageService(), &net::RoomMessageService::OnMessageReceived,
                     [&](qint32 id, QSharedPointer<net::Message> msg) {
                         if (id != net::cmd::RequestPatchedMouseAck)
                             return;
                         QList<BrushDataPtr> records;
                         net::readStrokePackage(msg.staticCast<net::RequestPatchedMouseMsgAck>()->package(), &records);
                         received += records.size();
                     });
    clock.start();
    auto pull = QSharedPointer<net::RequestPatchedMouseMsg>::create();
    pull->setUserId(1);
    pull->setPageTypeId(QStringLiteral("doc-1"));
    student->getMessageService()->messageSender()->sendMessage(pull, true, false);
    if (!waitFor([&] { return received >= page.size(); }))
        return 1;
    std::printf("late joiner: 10000 strokes of 50 points transferred and read in %.1f ms\n",
                clock.nsecsElapsed() / 1e6);

    teacher->uninit();
    student->uninit();
    teacher->Release();
    student->Release();

    // Press to the peer's paint, through the drawing widgets and the page renders.
    {
        Seat ink(Virovovu::RoleTeacher, false);
        Seat peer(Virovovu::RoleStudent, false);
        ink.room->enter(1, QStringLiteral("ink"), Virovovu::RoomType1, QString());
        peer.room->enter(2, QStringLiteral("ink"), Virovovu::RoomType1, QString());
        if (!waitFor([&] { return ink.room->isEntered() && peer.room->isEntered(); }))
            return 1;
        ink.room->setPenType(Virovovu::PenTypePen);
        QWidget *widget = ink.area->view();
        const int rounds = 100;
        std::vector<double> paints;
        for (int i = 0; i < rounds; ++i) {
            const int before = peer.strokeCount();
            const QPoint start(20 + (i % 40) * 15, 20 + (i / 40) * 150);
            clock.start();
            sendMouse(widget, QEvent::MouseButtonPress, start, Qt::LeftButton);
            sendMouse(widget, QEvent::MouseMove, start + QPoint(5, 40), Qt::LeftButton);
            if (!waitFor([&] { return peer.strokeCount() > before; }))
                return 1;
            paints.push_back(clock.nsecsElapsed() / 1e6);
            sendMouse(widget, QEvent::MouseButtonRelease, start + QPoint(5, 40), Qt::NoButton);
        }
        std::sort(paints.begin(), paints.end());
        std::printf("press to the peer's paint over %d strokes: median %.3f ms, p95 %.3f ms\n", rounds,
                    paints[paints.size() / 2], paints[paints.size() * 95 / 100]);
    }

    // Late-joiner re-sync of a 10,000-stroke page through the response managers.
    {
        const int packages = net::cutIntoPackages(teacherPage()).packages.size();
        const int pauses = (packages - 1) / ResponseManager::PausePackages;
        const double pacing = double(pauses) * ResponseManager::PauseMs;
        const double paced = resync(server.port(), QStringLiteral("resync"), ResponseManager::PauseMs);
        if (paced < 0)
            return 1;
        std::printf("late-joiner re-sync: 10000 strokes of 50 points on the page in %.1f ms\n", paced);
        std::printf("late-joiner re-sync, baseline: the teacher's pacing of the %d packages alone, %d pauses of "
                    "%d ms: %.0f ms; the re-sync %.3f x it, %.1f ms above it\n",
                    packages, pauses, ResponseManager::PauseMs, pacing, paced / pacing, paced - pacing);
        const double unpaced = resync(server.port(), QStringLiteral("resync-unpaced"), 0);
        if (unpaced < 0)
            return 1;
        std::printf("late-joiner re-sync without the teacher's pauses: 10000 strokes on the page in %.1f ms "
                    "(%.2f of the 1 s goal)\n",
                    unpaced, unpaced / 1000.0);
    }

    // The page side of a 10,000-stroke re-sync: the packages as they arrive, handed to the room.
    {
        const QList<BrushDataPtr> strokes = teacherPage();
        QList<QSharedPointer<net::RequestPatchedMouseMsgAck>> packages;
        for (const QList<BrushDataPtr> &package : net::cutIntoPackages(strokes).packages) {
            auto ack = QSharedPointer<net::RequestPatchedMouseMsgAck>::create();
            ack->setUserId(1);
            ack->setTotalCount(strokes.size());
            ack->setPageTypeId(QStringLiteral("doc-1"));
            ack->setPageId(0);
            ack->setPackage(net::writeStrokePackage(package));
            packages.append(ack);
        }
        clock.start();
        int read = 0;
        for (const auto &ack : qAsConst(packages)) {
            QList<BrushDataPtr> records;
            net::readStrokePackage(ack->package(), &records);
            read += records.size();
        }
        const double bare = clock.nsecsElapsed() / 1e6;
        std::printf("re-sync page side, baseline: reading the %d strokes' %d packages alone: %.1f ms\n", read,
                    int(packages.size()), bare);
        const auto apply = [&](Seat &seat, const char *what) {
            const int ends = seat.operate.ends;
            clock.start();
            for (const auto &ack : qAsConst(packages))
                seat.room->getMessageService()->dispatchMessage(net::cmd::RequestPatchedMouseAck, ack);
            if (!waitFor([&] { return seat.operate.ends > ends && seat.strokeCount() == 10000; }, 120000))
                return false;
            const double ms = clock.nsecsElapsed() / 1e6;
            std::printf("re-sync page side, %s: %.1f ms (%.2f x the bare read, %.2f of the 200 ms goal)\n", what, ms,
                        ms / bare, ms / 200.0);
            return true;
        };
        // Page 0 behind the page on screen: reading, checking and applying without a paint.
        Seat behind(Virovovu::RoleStudent, false);
        behind.area->showPage(1);
        if (!apply(behind, "student's page not on screen"))
            return 1;
        // The page on screen: its first whole paint of 10000 strokes is included.
        Seat student(Virovovu::RoleStudent, false);
        if (!apply(student, "student's page on screen, first paint included"))
            return 1;
        Seat teacher(Virovovu::RoleTeacher, false);
        teacher.room->getRoomData()->setUserId(1);
        teacher.area->pageManager()->unSerializatePageDataWithOutShow(0, strokes);
        teacher.area->showPage(0);
        if (!apply(teacher, "teacher's page holding its own 10000"))
            return 1;
    }
    return 0;
}
