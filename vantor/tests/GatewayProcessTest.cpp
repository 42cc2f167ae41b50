// The gateway run as the client runs it: started with its command line, driven by window
// messages, answering the client's window, storing into the loopback store or HTTP service.
#include "VantorFixture.h"
#include "win32/registry/Registry.h"

#include <QWidget>

using namespace vantortest;

namespace {

class GatewayProcess : public VantorWorld
{
};

TEST_F(GatewayProcess, StartModeAndOptionsDecideTheExitCode)
{
    struct Case
    {
        QStringList args;
        int code;
    } cases[] = {
        {{"lmv"}, 255},                  // only two entries, though no option is missing
        {{"play", "--test"}, 255},       // a wrong start mode
        {{"lmv", "--test"}, 0},          // the exit command with nothing before it
        {{"lmv", "--bogus"}, 1},         // an unknown option: the parser's error
    };
    for (const Case &c : cases) {
        QProcess p;
        p.start(root.filePath("app/vantor"), c.args);
        ASSERT_TRUE(p.waitForFinished(20000)) << c.args.join(' ').toStdString();
        EXPECT_EQ(p.exitCode(), c.code) << c.args.join(' ').toStdString();
    }
}

TEST_F(GatewayProcess, DebuggerOutputFollowsTheRegistrySwitch)
{
    const struct {
        const char *value; // null: the switch is not set
        bool shown;
    } cases[] = {{nullptr, false}, {"0", false}, {"2", false}, {"1", true}};
    for (const auto &c : cases) {
        if (c.value)
            ASSERT_TRUE(win32::RegSetValue("HKEY_LOCAL_MACHINE\\SOFTWARE\\nimbara\\dlog", "debugview", c.value));
        QProcess p;
        p.start(root.filePath("app/vantor"), {"lmv", "--test"});
        ASSERT_TRUE(p.waitForFinished(20000)) << (c.value ? c.value : "unset");
        const QByteArray err = p.readAllStandardError();
        EXPECT_EQ(err.contains("KVAPP:Action:main thread:"), c.shown) << (c.value ? c.value : "unset") << err.constData();
    }
}

TEST_F(GatewayProcess, SecondInstanceEndsAtOnceAndLeavesTheFirstServing)
{
    openClientWindow();
    startGateway(config());
    QProcess second;
    second.start(root.filePath("app/vantor"), {"lmv", "--test"});
    ASSERT_TRUE(second.waitForFinished(20000));
    EXPECT_EQ(second.exitCode(), 0);
    // The first still answers.
    store.putObject("media/5/a.flv", "x");
    ASSERT_EQ(send(6, QString("5")), DWORD(ERROR_SUCCESS));
    EXPECT_EQ(waitReply(2001, 6), QByteArray("5;media/5/a.flv"));
    EXPECT_EQ(gateway.state(), QProcess::Running);
}

TEST_F(GatewayProcess, ActionFileIsStoredMovedIntoThePlayFolderAndComesBackUnpacked)
{
    openClientWindow();
    startGateway(config());
    const QByteArray bytes = "action line 1\naction line 2 \xe4\xb8\xad\n";
    const QString source = makeFile("12_t_7.log", bytes);
    ASSERT_EQ(send(1, source), DWORD(ERROR_SUCCESS));
    const QString played = dataDir() + "/actioncache/script/12/12_t_7.log";
    // Moved: copied into the play folder, then the source deleted.
    ASSERT_TRUE(qortest::waitUntil([&] { return QFile::exists(played) && !QFile::exists(source); }, 20000));
    EXPECT_FALSE(QFile::exists(root.filePath("files/12_t_7.zip"))) << "the archive goes after the upload";
    const auto objects = store.objects();
    ASSERT_TRUE(objects.contains("script/12/7.zip"));
    EXPECT_EQ(entriesOf(objects.value("script/12/7.zip").bytes).value("12_t_7.log"), bytes);
    EXPECT_EQ(qortest::readFile(played), bytes);

    // The played file gone, class 12 comes back from the store: fetched, unpacked, archive deleted.
    ASSERT_TRUE(QFile::remove(played));
    ASSERT_EQ(send(5, QString("12;ignored")), DWORD(ERROR_SUCCESS));
    EXPECT_EQ(waitReply(2001, 5), QByteArray("12"));
    EXPECT_EQ(qortest::readFile(played), bytes);
    EXPECT_FALSE(QFile::exists(dataDir() + "/actioncache/script/12/7.zip"));

    // Nothing secret reached the log or a beacon.
    ASSERT_TRUE(qortest::waitUntil([&] { return beacons().contains("uploadFile-success-by-oss:" + source); }, 10000));
    const QString log = gatewayLog();
    const QString sent = beacons();
    EXPECT_TRUE(sent.contains("itype=vantor")) << sent.toStdString();
    EXPECT_TRUE(sent.contains("lid=12")) << sent.toStdString();
    for (const auto &c : issued) {
        for (const QString &secret : {c.accessKeySecret, c.securityToken, c.bareId()}) {
            EXPECT_FALSE(log.contains(secret));
            EXPECT_FALSE(sent.contains(secret));
        }
    }
    EXPECT_FALSE(log.contains(kAppKey));
    EXPECT_FALSE(sent.contains(kAppKey));
}

TEST_F(GatewayProcess, NotesLogsAndBlackboardGoUnderTheirKeysAndNotesComeBack)
{
    store.setPublicRead(true);
    openClientWindow();
    startGateway(config());
    const QString board = makeFile("x_9.log", "whiteboard");
    const QString noteLog = makeFile("12_t_notes.log", "note log");
    const QString note = makeFile("x_12_34_a.log", "vector note");
    const QString image = makeFile("x_ 12 _34_b.png", "\x89PNG image");
    makeFile("board/page1.png", "page one");
    makeFile("board/sub/page2.png", "page two");
    const QString boardFolder = root.filePath("files/board");

    ASSERT_EQ(send(9, board), DWORD(ERROR_SUCCESS));
    ASSERT_EQ(send(13, noteLog), DWORD(ERROR_SUCCESS));
    ASSERT_EQ(send(10, note + ";"), DWORD(ERROR_SUCCESS));
    ASSERT_EQ(send(12, image + ";"), DWORD(ERROR_SUCCESS));
    ASSERT_EQ(send(14, boardFolder + ",77"), DWORD(ERROR_SUCCESS));
    const QByteArray board2003 = waitReply(2003, 1);
    ASSERT_TRUE(board2003.startsWith("77,http://")) << board2003.toStdString();

    const auto objects = store.objects();
    EXPECT_EQ(entriesOf(objects.value("virovovulog/x_9.zip").bytes).value("x_9.log"), QByteArray("whiteboard"));
    EXPECT_EQ(entriesOf(objects.value("notelog/12/notes.zip").bytes).value("12_t_notes.log"), QByteArray("note log"));
    EXPECT_EQ(entriesOf(objects.value("note/vector_data/12_34/x_12_34_a.zip").bytes).value("x_12_34_a.log"),
              QByteArray("vector note"));
    EXPECT_EQ(objects.value("note/image_data/12_34/x_ 12 _34_b.png").bytes, QByteArray("\x89PNG image"));
    const auto boardEntries = entriesOf(objects.value("blackboard_writing/board.zip").bytes);
    EXPECT_EQ(boardEntries.value("page1.png"), QByteArray("page one"));
    EXPECT_EQ(boardEntries.value("sub/page2.png"), QByteArray("page two"));
    // The address of 2003 reads the stored archive.
    int status = 0;
    EXPECT_EQ(qortest::ObjectStorage::fetch(QString::fromUtf8(board2003.mid(3)), &status),
              objects.value("blackboard_writing/board.zip").bytes);
    EXPECT_EQ(status, 200);

    // Whiteboard logs, note logs and images are deleted; the note file lies in its backup folder.
    EXPECT_FALSE(QFile::exists(board));
    EXPECT_FALSE(QFile::exists(noteLog));
    EXPECT_FALSE(QFile::exists(image));
    EXPECT_TRUE(QFileInfo(boardFolder).isDir());
    const QString backup = dataDir() + "/notecache/note/vector_data/12_34/";
    EXPECT_EQ(qortest::readFile(backup + "x_12_34_a.log"), QByteArray("vector note"));

    // Command 11 brings the class's notes back unpacked.
    ASSERT_TRUE(QFile::remove(backup + "x_12_34_a.log"));
    ASSERT_EQ(send(11, QString("12_34")), DWORD(ERROR_SUCCESS));
    EXPECT_EQ(waitReply(2002, 1), QByteArray("12_34"));
    EXPECT_EQ(qortest::readFile(backup + "x_12_34_a.log"), QByteArray("vector note"));
    EXPECT_FALSE(QFile::exists(backup + "x_12_34_a.zip"));
}

TEST_F(GatewayProcess, StreamQueryListsFilesAndMakesFolderKeysBelowTheWorkingFolder)
{
    store.putObject("media/5/", "");
    store.putObject("media/5/a.flv", "a");
    store.putObject("media/5/b.flv", "b");
    store.putObject("media/5/../../escape/", "");
    store.putObject("media/55/other.flv", "o");
    store.setPageSize(2);
    openClientWindow();
    startGateway(config());
    ASSERT_EQ(send(6, QString("5")), DWORD(ERROR_SUCCESS));
    EXPECT_EQ(waitReply(2001, 6), QByteArray("5;media/5/a.flv;media/5/b.flv"));
    EXPECT_TRUE(QFileInfo(root.filePath("work/media/5")).isDir());
    EXPECT_FALSE(QFileInfo(root.filePath("escape")).exists());
    EXPECT_TRUE(gatewayLog().contains("--skipped listed key:media/5/../../escape/"));
    ASSERT_EQ(send(6, QString("6")), DWORD(ERROR_SUCCESS));
    EXPECT_EQ(waitReply(2001, 6), QByteArray("6")) << "a class without stream files: its id alone";
    for (const QString &id : {QString(""), QString("..")}) {
        ASSERT_EQ(send(6, id), DWORD(ERROR_SUCCESS));
        EXPECT_EQ(waitReply(2001, 6), id.toUtf8()) << "an id that is no folder level: as an empty listing";
    }
}

TEST_F(GatewayProcess, WithoutCredentialsUploadsGoToTheHttpServiceAndWithNeitherExitStillEnds)
{
    business.setReply("/tool/sts/gettoken", R"({"status":"500","AccessKeySecret":"leaked-secret-1"})");
    openClientWindow();
    startGateway(config());
    const QString source = makeFile("12_t_8.log", "over http");
    ASSERT_EQ(send(1, source), DWORD(ERROR_SUCCESS));
    ASSERT_TRUE(qortest::waitUntil([&] { return business.httpUploads().contains("script/12/8.zip"); }, 20000));
    EXPECT_EQ(entriesOf(business.httpUploads().value("script/12/8.zip")).value("12_t_8.log"), QByteArray("over http"));
    ASSERT_TRUE(qortest::waitUntil([&] { return QFile::exists(dataDir() + "/actioncache/script/12/12_t_8.log"); }));
    EXPECT_TRUE(store.objects().isEmpty());
    const auto form = business.requests("/tool/httpupload").value(0);
    EXPECT_EQ(form.field("file_path"), QString("script/12"));
    EXPECT_EQ(form.field("file_name"), QString("8.zip"));

    // Neither credentials nor an HTTP service: the upload keeps failing, and 2000 still ends it.
    QJsonObject noHttp = config();
    noHttp["httpUploadUrl"] = "";
    ASSERT_EQ(send(3, QJsonDocument(noHttp).toJson(QJsonDocument::Compact)), DWORD(ERROR_SUCCESS));
    const QString stuck = makeFile("12_t_9.log", "stays");
    ASSERT_EQ(send(1, stuck), DWORD(ERROR_SUCCESS));
    ASSERT_TRUE(qortest::waitUntil([&] { return gatewayLog().contains("OssHttpHelper::uploadFileByHttp:url is null"); }));
    ASSERT_EQ(send(2000, QByteArray()), DWORD(ERROR_SUCCESS));
    ASSERT_TRUE(waitExit());
    EXPECT_EQ(gateway.exitCode(), 0);
    EXPECT_TRUE(QFile::exists(stuck));
    // The failing token answer reached the log and the beacons without its secret.
    EXPECT_TRUE(gatewayLog().contains("--failed get token:"));
    EXPECT_FALSE(gatewayLog().contains("leaked-secret-1"));
    EXPECT_FALSE(beacons().contains("leaked-secret-1"));

    // The next run sends the file behind its configuration, before any command of the client.
    business.clearOverrides();
    startGateway(config());
    ASSERT_TRUE(qortest::waitUntil([&] { return QFile::exists(dataDir() + "/actioncache/script/12/12_t_9.log"); }));
    EXPECT_EQ(entriesOf(store.objects().value("script/12/9.zip").bytes).value("12_t_9.log"), QByteArray("stays"));
    EXPECT_FALSE(QFile::exists(root.filePath("data/vantor/pending-uploads.json")));
    ASSERT_EQ(send(2000, QByteArray()), DWORD(ERROR_SUCCESS));
    ASSERT_TRUE(waitExit());
}

TEST_F(GatewayProcess, ForeignSenderIsRefusedAndRepliesGoOnlyToTheClientsWindow)
{
    grant(59);
    startGateway(config());
    // No "LMVWindow" in this process yet: the command is refused.
    const QString source = makeFile("12_t_3.log", "not from the client");
    ASSERT_EQ(send(1, source), DWORD(ERROR_SUCCESS));
    openClientWindow();
    store.putObject("media/8/c.flv", "c");
    ASSERT_EQ(send(6, QString("8")), DWORD(ERROR_SUCCESS));
    EXPECT_EQ(waitReply(2001, 6), QByteArray("8;media/8/c.flv"));
    EXPECT_TRUE(QFile::exists(source));
    EXPECT_FALSE(store.objects().contains("script/12/3.zip"));
    EXPECT_TRUE(gatewayLog().contains("command refused"));

    // The client's window gone by the time the answer is ready: the reply is dropped, and the
    // next one reaches the window opened again.
    // (Credentials of 59 s are fetched for every command, here slowly.)
    business.setFault("/tool/sts/gettoken", qortest::BusinessServer::Fault::Delay, 1, 800);
    ASSERT_EQ(send(6, QString("8")), DWORD(ERROR_SUCCESS));
    client.reset();
    ASSERT_TRUE(qortest::waitUntil([&] { return gatewayLog().contains("no client window, reply dropped"); }, 20000));
    openClientWindow();
    ASSERT_EQ(send(6, QString("8")), DWORD(ERROR_SUCCESS));
    EXPECT_EQ(waitReply(2001, 6), QByteArray("8;media/8/c.flv"));
    EXPECT_TRUE(replies.isEmpty());
}

// The client's main window as a widget, journalling the gateway's replies.
class ClientWidget : public QWidget
{
public:
    ClientWidget()
    {
        setWindowTitle("LMVWindow");
        win32::registerWindow(this, "LMVWindowClass");
    }
    QList<QByteArray> replies;

protected:
    bool nativeEvent(const QByteArray &type, void *message, long *result) override
    {
        const MSG *msg = static_cast<const MSG *>(message);
        if (type == "windows_generic_MSG" && msg->message == WM_COPYDATA) {
            const auto *copy = reinterpret_cast<const COPYDATASTRUCT *>(msg->lParam);
            replies.append(QByteArray(static_cast<const char *>(copy->lpData), int(copy->cbData)).split('\0').first());
            *result = 1;
            return true;
        }
        return QWidget::nativeEvent(type, message, result);
    }
};

TEST_F(GatewayProcess, ASenderWhoseWindowIsRegisteredAgainIsHeardAgain)
{
    ClientWidget window;
    startGateway(config());
    store.putObject("media/8/c.flv", "c");
    ASSERT_EQ(send(6, QString("8")), DWORD(ERROR_SUCCESS));
    ASSERT_TRUE(qortest::waitUntil([&] { return window.replies.size() == 1; }));
    win32::unregisterWindow(&window);
    ASSERT_EQ(send(6, QString("8")), DWORD(ERROR_SUCCESS));
    ASSERT_TRUE(qortest::waitUntil([&] { return gatewayLog().contains("command refused"); }));
    win32::registerWindow(&window, "LMVWindowClass");
    ASSERT_EQ(send(6, QString("8")), DWORD(ERROR_SUCCESS));
    ASSERT_TRUE(qortest::waitUntil([&] { return window.replies.size() == 2; }));
    EXPECT_EQ(window.replies, (QList<QByteArray>{"8;media/8/c.flv", "8;media/8/c.flv"}));
}

} // namespace
