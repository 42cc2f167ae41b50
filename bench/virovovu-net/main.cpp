// Loopback whiteboard network figures, printed as text:
// - ink latency: a teacher's stroke record sent until the student's room has decoded it, over the
//   test server, as the median and the 95th percentile of many strokes;
// - late-joiner transfer: a student's pull of a 10,000-stroke page (50 points each) until every
//   package has reached it and been read, the teacher answering with the package cutting of the
//   export.
#include "WhiteboardServer.h"
#include "data/BrushData.h"
#include "interface/LibrarySettings.h"
#include "interface/RoomImpl.h"
#include "model/TextureStroke.h"
#include "new_net/PatchedMouseMsg.h"
#include "new_net/VirovovuMouseMsg.h"
#include "user/RoomData.h"

#include <QApplication>
#include <QElapsedTimer>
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
                         for (const QList<BrushDataPtr> &package : net::cutIntoPackages(page)) {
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
    return 0;
}
