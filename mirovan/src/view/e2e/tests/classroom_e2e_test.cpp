// The built client under Xvfb: a launch address joins a class on the loopback business and
// signalling servers, and the stand-in updater's notice brings the update prompt.
#include "ClassPeers.h"
#include "win32/msg/Messages.h"

#include <QDirIterator>
#include <QJsonArray>
#include <QPoint>
#include <QSize>
#include <QJsonDocument>
#include <QJsonObject>
#include <QRegularExpression>
#include <QUrl>
#include <QUrlQuery>

namespace {

// Each test runs the built client as a separate process, so it is observed from outside: through
// its log, its exit code, what the two loopback servers recorded and the windows on the display.
class ClassroomEndToEnd : public StartupFixture
{
protected:
    void SetUp() override
    {
        StartupFixture::SetUp();
        QString why;
        if (!qortest::SignallingServer::available(&why))
            GTEST_SKIP() << why.toStdString();
        // The peers come before the settings because appIni() reads the business server's address,
        // and that server object does not exist until start() has made it.
        peers.start(root.path());
        // A failed ASSERT inside start() returns from start() alone. Without this check SetUp
        // would go on and call url() on a null business server.
        if (HasFatalFailure())
            return;
        writeAppIni(peers.appIni());
        const QString updater = QDir(appDir()).filePath("tovrin");
        // QFile::copy does not overwrite, so this fails if the application folder already holds a
        // file of that name.
        ASSERT_TRUE(QFile::copy(QStringLiteral(QOR_TEST_BIN_DIR) + "/tovrin_stub", updater));
        QFile::setPermissions(updater, QFile::ReadOwner | QFile::WriteOwner | QFile::ExeOwner);
        qputenv("QOR_RUNTIME_DIR", QFile::encodeName(runtimeDir()));
    }

    static QString launchUrl()
    {
        // The user's id equals the entry's teacher_id below, so the client joins as the teacher of
        // c1; c1 is also the room id the tests look up on the signalling server.
        const QByteArray user = R"({"id":"t1","name":"Teacher One","type":"teacher","token":"tok-t1"})";
        const QByteArray entry = R"({"id":"c1","roomid":"c1","title":"Demo","type":"1","category":"1vs1",)"
                                 R"("teacher_id":"t1","status":1,"startTime":"2026-01-05 09:00:00",)"
                                 R"("endTime":"2026-01-05 10:00:00"})";
        // As the launcher writes it: the JSON as it stands, only its blanks encoded.
        const auto item = [](QByteArray json) { return QString::fromUtf8(json.replace(' ', "%20")); };
        return "nbcr://mirovan/?app=demo&user=" + item(user) + "&class=" + item(entry);
    }

    std::unique_ptr<QProcess> startClient()
    {
        QProcessEnvironment env = environment();
        // The prompt is located with xwininfo and clicked with xdotool, so the client has to open
        // real X11 windows.
        env.insert("QT_QPA_PLATFORM", "xcb");
        env.insert("QOR_TOVRIN_STUB_RECORD", root.filePath("updater-argv.txt"));
        auto p = std::make_unique<QProcess>();
        p->setProcessEnvironment(env);
        // Merged, so that one readAll() after the exit returns what went to stderr as well as
        // stdout.
        p->setProcessChannelMode(QProcess::MergedChannels);
        p->start(clientPath(), {launchUrl()});
        return p;
    }

    HWND clientWindow() { return win32::FindWindow("LMVWindow", "LMVWindow"); }

    // A visible top-level window of that size on the display, as "x y".
    static QPoint windowOfSize(const QSize &size)
    {
        QProcess tree;
        tree.start("xwininfo", {"-root", "-tree"});
        tree.waitForFinished(5000);
        // The first match in the listing wins: "310x274+645+313" yields (645, 313), and an offset
        // printed as "+-5" is read as -5. With no match the result is (-1, -1), which callers test
        // by x() >= 0.
        const QRegularExpression geometry(QStringLiteral("%1x%2\\+(-?\\d+)\\+(-?\\d+)").arg(size.width()).arg(size.height()));
        const auto match = geometry.match(QString::fromUtf8(tree.readAll()));
        return match.hasMatch() ? QPoint(match.captured(1).toInt(), match.captured(2).toInt()) : QPoint(-1, -1);
    }

    // As a fixture member this outlives the client, a local of the test body, so the servers still
    // answer while the client shuts down.
    ClassPeers peers;
};

} // namespace

TEST_F(ClassroomEndToEnd, LaunchAddressJoinsAndTheUpdatersNoticeUpgradesAndExits)
{
    auto client = startClient();
    // The wait also ends when the process dies, so a client that crashes at start fails the next
    // assertion at once, with its log, instead of after a minute.
    ASSERT_TRUE(qortest::waitUntil([&] {
        return logText().contains("MainWindow::onClassRoomReady") || client->state() == QProcess::NotRunning;
    }, 60000));
    ASSERT_EQ(client->state(), QProcess::Running) << logText().right(4000).toStdString();
    EXPECT_EQ(peers.business->requestCount("/brisova/class/join"), 1);
    EXPECT_TRUE(qortest::waitUntil([&] { return peers.roomJoined("c1"); }, 30000))
        << logText().split('\n').filter("channel").join('\n').right(3000).toStdString()
        << QJsonDocument(peers.signalling.state()).toJson().left(2000).toStdString();
    // Taken while the client runs, because QProcess reports 0 once the process has ended and the
    // upgrade arguments are checked after that.
    const qint64 clientPid = client->processId();
    const HWND window = clientWindow();
    ASSERT_NE(window, HWND(0));

    // Another sender's notice changes nothing.
    QByteArray notice = R"({"needUpdate":true,"isForceUpdate":true,"updateInfoContent":"notes",)"
                        R"("targetVersion":"9.0","isManual":false})";
    // The structure points into the notice's own buffer, so the array must stay unchanged until
    // the send returns; the size leaves out the terminating null.
    const COPYDATASTRUCT data{0, DWORD(notice.size()), notice.data()};
    // Success here means the message was delivered, not that it was accepted; the refusal shows in
    // the log line awaited next.
    ASSERT_EQ(win32::SendMessageTimeout(window, WM_COPYDATA, 0, data, SMTO_NORMAL, 10000, nullptr), ERROR_SUCCESS);
    EXPECT_TRUE(qortest::waitUntil([&] { return logText().contains("which is not the updater, dropped"); }));

    // The updater's own notice: a forced update, one button.
    QProcess updater;
    QProcessEnvironment env = environment();
    // The same text that was just dropped, so the sender alone accounts for the different outcome.
    env.insert("QOR_TOVRIN_STUB_NOTICE", QString::fromUtf8(notice));
    env.insert("QOR_TOVRIN_STUB_RECORD", root.filePath("updater-argv.txt"));
    updater.setProcessEnvironment(env);
    updater.start(QDir(appDir()).filePath("tovrin"), {"--mode=auto", QStringLiteral("--masterhwnd=%1").arg(window)});
    QPoint prompt(-1, -1);
    ASSERT_TRUE(qortest::waitUntil([&] { return (prompt = windowOfSize({310, 274})).x() >= 0; }, 20000));
    // "Update Now" spans the prompt's width above its 25-pixel bottom margin.
    const QPoint button = prompt + QPoint(155, 274 - 25 - 20);
    // 155 is half the prompt's width, and 274 - 25 - 20 = 229 lies 20 pixels above the bottom
    // margin. A prompt at (645, 313) is clicked at (800, 542).
    QProcess::execute("xdotool", {"mousemove", QString::number(button.x()), QString::number(button.y()), "click", "1"});
    ASSERT_TRUE(client->waitForFinished(30000)) << logText().right(3000).toStdString();
    EXPECT_EQ(client->exitCode(), 0);
    QFile record(root.filePath("updater-argv.txt"));
    ASSERT_TRUE(record.open(QIODevice::ReadOnly));
    const QStringList lines = QString::fromUtf8(record.readAll()).split('\n', Qt::SkipEmptyParts);
    // The launch above and the client's own upgrade launch write to the same record file, hence
    // two lines, the client's being the second.
    ASSERT_EQ(lines.size(), 2);
    // The guid differs from run to run, so just its form is checked, while the process id and
    // window must be this client's. The anchors make an extra or missing argument fail.
    EXPECT_TRUE(QRegularExpression(QStringLiteral("^--mode=auto --action=upgrade --guid=[0-9a-f]{32} --masterpid=%1 "
                                                  "--lang=en --masterhwnd=%2$")
                                       .arg(clientPid)
                                       .arg(window))
                    .match(lines.at(1))
                    .hasMatch())
        << lines.at(1).toStdString();
}

TEST_F(ClassroomEndToEnd, RoomClosedByTheServerEndsALaunchAddressJoin)
{
    auto client = startClient();
    ASSERT_TRUE(qortest::waitUntil([&] {
        return logText().contains("MainWindow::onClassRoomReady") || client->state() == QProcess::NotRunning;
    }, 60000));
    ASSERT_EQ(client->state(), QProcess::Running) << logText().right(4000).toStdString();
    // The push below goes to the members of the room, so it must wait until the client is one of
    // them.
    ASSERT_TRUE(qortest::waitUntil([&] { return peers.roomJoined("c1"); }, 30000));
    // The path is built now since it contains the process id, which is gone after the exit. Seeing
    // the socket here gives its absence at the end a meaning.
    const QString endpoint = QDir(runtimeDir()).filePath(QStringLiteral("msg/%1.sock").arg(client->processId()));
    EXPECT_TRUE(QFile::exists(endpoint));
    // The user's exit after a join the launch address made ends the program.
    const QJsonObject answer = peers.signalling.control({{"action", "push"}, {"event", "room_expired"}, {"room", "c1"}, {"data", QJsonObject{{"roomid", "c1"}}}});
    ASSERT_TRUE(answer.value("ok").toBool()) << QJsonDocument(answer).toJson().toStdString();
    ASSERT_TRUE(client->waitForFinished(30000)) << logText().right(6000).toStdString();
    // Checked before the exit code, which is valid only when the process did not crash.
    EXPECT_EQ(client->exitStatus(), QProcess::NormalExit);
    EXPECT_EQ(client->exitCode(), 0);
    // The post routines ran on the way out (after the log file closed, so their lines go to the
    // console): the gateway's worker stopped and the message endpoint took its socket away.
    EXPECT_TRUE(client->readAll().contains("VantorProxy::shutdown: worker thread stopped"));
    EXPECT_FALSE(QFile::exists(endpoint));
    // At exit the log goes into the uploader's folder.
    QString log;
    // The iterator returns files in no particular order, so the joined text is good for finding
    // lines but not for judging their sequence.
    QDirIterator files(QDir(dataDir()).filePath(clientName + "/logs"), {"*nbc_2*.txt"}, QDir::Files,
                       QDirIterator::Subdirectories);
    while (files.hasNext()) {
        QFile file(files.next());
        if (file.open(QIODevice::ReadOnly))
            log += QString::fromUtf8(file.readAll());
    }
    // The number tells how the class was left: 4 here, whereas the in-process test expects 0 for a
    // confirmed exit and 10 for a refresh.
    EXPECT_TRUE(log.contains("MainWindow::leaveClassRoom: 4")) << log.right(2000).toStdString();
    EXPECT_TRUE(log.contains("--exit app for assistant client"));
}
