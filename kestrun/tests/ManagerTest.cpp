/*
 * Drives the process-wide upload manager directly, with no uploader process: the tests feed it
 * messages or requests, call its run and its host check themselves, and read the outcome from the
 * queue size, the captured log and the folders on disk. They cover which requests are let in, how
 * staging folders become tasks, how often a failing task is tried and what follows the end of a
 * watched master. Since the manager and its queue outlive a single test, most checks compare with
 * a count taken just before the step, and the tear-down drains what is left.
 */
#include "LogCollector.h"
#include "ReportAPISevice.h"
#include "ReportFilePara.h"
#include "Reporter.h"
#include "UploadManger.h"

#include "KestrunFixture.h"
#include "TestSupport.h"

#include <QDir>
#include <QFileInfo>

using namespace kestrun;

namespace {

// The manager is one per process: each test starts from an empty queue and leaves one.
class Manager : public KestrunFixture
{
protected:
    void SetUp() override
    {
        // Must come first: it points the data, runtime and temporary folders into this test's own
        // root before the manager is fetched.
        KestrunFixture::SetUp();
        m = UploadManger::instance();
        // The staging root of the master, kept with its trailing slash because the tests append
        // folder names to it directly.
        root_ = masterDir({"logs/zip"}) + "/logs/zip/";
        request.cmdType = "upload";
        // An address on this machine, so a task that does get sent never leaves it.
        request.serverUrl = "http://127.0.0.1:1/";
        request.guid = "g";
        request.masterName = "mirovan";
        request.uploadMode = "oss";
        request.description = "d";
    }
    void TearDown() override
    {
        // With the folders gone every queued task has nothing to send; a message keeps the
        // manager alive through the run that drains the queue.
        QDir(root.path()).removeRecursively();
        m->slot_OnRecvClientData(makePingRequest());
        m->run();
        EXPECT_EQ(m->queueSize(), 0);
    }

    // Makes a folder below the staging root and returns its path with a trailing slash. Without
    // the log it holds no file, which a scan treats as nothing to send.
    QString stagingFolder(const QString &name, bool withLog = true)
    {
        const QString dir = root_ + name + "/";
        QDir().mkpath(dir);
        if (withLog)
            qortest::writeFile(dir + "log_nbc_a.txt", "a");
        return dir;
    }

    UploadManger *m = nullptr;
    QString root_;
    ReportFilePara request;
};

// Each row spoils or varies one field of a request that is valid as it stands, so a refusal can
// only come from that field.
TEST_F(Manager, OutsideInputIsCheckedBeforeItIsQueued)
{
    const QString inside = stagingFolder("200101010101_1");
    QDir().mkpath(root.filePath("elsewhere"));
    struct Row
    {
        const char *what;
        std::function<void(ReportFilePara &)> change;
        bool accepted;
    };
    // The ".." row starts with the staging root as text but resolves two levels up, to the
    // master's data folder; a plain prefix comparison would let it in.
    const Row rows[] = {
        {"plain request", [](ReportFilePara &) {}, true},
        {"a staging folder", [&](ReportFilePara &r) { r.fileDir = inside; }, true},
        // Sent meanwhile, or removed by the client for want of logs: the dumps still go.
        {"a staging folder that is gone", [&](ReportFilePara &r) { r.fileDir = root_ + "200101010101_2/"; }, true},
        {"a folder elsewhere", [&](ReportFilePara &r) { r.fileDir = root.filePath("elsewhere"); }, false},
        {"out of the root by ..", [&](ReportFilePara &r) { r.fileDir = root_ + "../../"; }, false},
        {"a path as master name", [](ReportFilePara &r) { r.masterName = "../mirovan"; }, false},
        {"no master name", [](ReportFilePara &r) { r.masterName.clear(); }, false},
        {"no guid", [](ReportFilePara &r) { r.guid.clear(); }, false},
        {"a file address", [](ReportFilePara &r) { r.serverUrl = "file:///etc/"; }, false},
        {"no host", [](ReportFilePara &r) { r.serverUrl = "http://"; }, false},
        {"https", [](ReportFilePara &r) { r.serverUrl = "https://api.example/"; }, true},
    };
    for (const Row &row : rows) {
        ReportFilePara r = request;
        row.change(r);
        qortest::LogCapture log;
        // Taken anew for each row because accepted requests stay queued: the four accepted rows
        // leave the queue four longer at the end.
        const int before = m->queueSize();
        m->addToUploadFileToQueue(r);
        EXPECT_EQ(m->queueSize(), before + (row.accepted ? 1 : 0)) << row.what;
        EXPECT_EQ(log.contains("addToUploadFileToQueue-param-not-valide"), !row.accepted) << row.what;
    }
}

TEST_F(Manager, MessagesThatAreNoRequestsAreLogged)
{
    // Both kinds of message, upload and updateinfo, have to pass the same parameter check. The
    // last row is one character over the limit.
    struct Row
    {
        QString data;
        const char *logged;
    } rows[] = {
        {"", "UploadManger::slot_OnRecvClientData:data is empty"},
        {"{\"cmdType\":\"upload\" broken", "parse json erro:"},
        {R"({"cmdType":"upload","serverUrl":"http://h/","guid":"g","masterName":"mirovan","fileDir":"/etc/"})",
         "addToUploadFileToQueue-param-not-valide"},
        {R"({"cmdType":"updateinfo","serverUrl":"http://h/","guid":"g","masterName":"a/b"})",
         "addToUploadFileToQueue-param-not-valide"},
        {QString(UploadManger::kMaxMessageChars + 1, 'x'), "data too long"},
    };
    for (const auto &row : rows) {
        qortest::LogCapture log;
        m->slot_OnRecvClientData(row.data);
        // Only the first 60 characters are printed, or the oversized row would flood the failure
        // message.
        EXPECT_TRUE(log.contains(QLatin1String(row.logged))) << row.logged << " " << row.data.left(60).toStdString();
    }
}

TEST_F(Manager, QueuedNamesMatchWholeFolderNames)
{
    ReportFilePara r = request;
    r.fileDir = stagingFolder("200101010101_10");
    m->addToUploadFileToQueue(r);
    // The two names refused below are a prefix and a suffix of the queued one, so a substring
    // search would report both as queued.
    EXPECT_TRUE(m->isQueued("200101010101_10"));
    EXPECT_FALSE(m->isQueued("200101010101_1"));
    EXPECT_FALSE(m->isQueued("0101_10"));
}

TEST_F(Manager, ScansQueueTheFirstTenFoldersAndDropEmptyOnes)
{
    // Sorts before the f folders and so takes one of the ten places of the first scan.
    stagingFolder("a_only_subfolders", false);
    QDir().mkpath(root_ + "a_only_subfolders/sub");
    // Zero-padded to two digits so that order by name is order by number: f02 comes before f10.
    for (int i = 1; i <= 11; ++i)
        stagingFolder(QStringLiteral("f%1").arg(i, 2, 10, QLatin1Char('0')));
    // An info file that does not parse: the task is built from the base request.
    qortest::writeFile(root_ + "f01/" + uploadInfoFileName(true), "{} {}");
    qortest::writeFile(root_ + "f02/" + uploadInfoFileName(true),
                       R"({"serverUrl":"http://127.0.0.1:1/","guid":"g2","masterName":"mirovan","description":"info"})");
    const int before = m->queueSize();
    m->checkUploadDirAndAddToTaskQue(&request);
    // Ten folders are looked at, a_only_subfolders and f01 to f09; the first yields no task, which
    // leaves nine. f01 counts in spite of its broken info file.
    EXPECT_EQ(m->queueSize(), before + 9);
    EXPECT_FALSE(QFileInfo::exists(root_ + "a_only_subfolders"));
    for (int i = 1; i <= 9; ++i)
        EXPECT_TRUE(m->isQueued(QStringLiteral("f%1").arg(i, 2, 10, QLatin1Char('0')))) << i;
    EXPECT_FALSE(m->isQueued("f10"));
    // With the empty folder gone the first ten are f01 to f10. Nine of them are queued already, so
    // only f10 is added and f11 still waits.
    m->checkUploadDirAndAddToTaskQue(&request);
    EXPECT_EQ(m->queueSize(), before + 10);
    EXPECT_TRUE(m->isQueued("f10"));
    EXPECT_FALSE(m->isQueued("f11"));
}

TEST_F(Manager, QueueHoldsAtMostAHundredTasks)
{
    // The same request goes in each time: equal requests are not merged, or this loop would never
    // end.
    while (m->queueSize() < UploadManger::kMaxQueuedTasks)
        m->addToUploadFileToQueue(request);
    qortest::LogCapture log;
    m->addToUploadFileToQueue(request);
    EXPECT_EQ(m->queueSize(), UploadManger::kMaxQueuedTasks);
    EXPECT_TRUE(log.contains("queue is full"));
}

TEST_F(Manager, AFailingTaskIsTriedThreeTimesInOneRunThenDropped)
{
    qortest::BusinessServer business;
    ASSERT_TRUE(business.start());
    business.setFault("/tool/sts/gettoken/pc", qortest::BusinessServer::Fault::Error500);
    // Credentials kept from an earlier test could spare the token request whose failure is counted
    // here.
    ReportAPISevice::instance()->forgetCredentials();
    request.serverUrl = business.url("/");
    request.fileDir = stagingFolder("200101010101_1");
    // One attempt on its own, for the token requests it makes.
    {
        Reporter once(request);
        EXPECT_FALSE(once.run());
    }
    const int perAttempt = business.requestCount("/tool/sts/gettoken/pc");
    // With zero requests per attempt the product below would be zero too and the check would prove
    // nothing.
    ASSERT_GT(perAttempt, 0);

    m->slot_OnRecvClientData(makePingRequest());
    m->addToUploadFileToQueue(request);
    m->run();
    // One attempt by the lone reporter and three by the manager: at two token requests per attempt
    // the total would be eight.
    EXPECT_EQ(business.requestCount("/tool/sts/gettoken/pc"), perAttempt * 4);
    // Dropped: at most the closing scan's task for the folder left on disk waits.
    EXPECT_LE(m->queueSize(), 1);
    // Giving up on the task does not delete its logs, so a later scan can still find them.
    EXPECT_TRUE(QFileInfo::exists(request.fileDir + "log_nbc_a.txt"));
}

TEST_F(Manager, UpdateinfoChangesTheWatchedMasterAndQueuesNothing)
{
    struct
    {
        const char *master; // no process carries these names
        const char *noUpload;
        const char *fileDir; // below the master's staging root
        int queued;
        int stagingFolders;
    } rows[] = {
        {"kestrun-updated-master", "0", "", 1, 1},
        // Its end is neither gathered nor queued.
        {"kestrun-debug-master", "1", "", 0, 0},
        // The folder of its last upload, sent and removed since.
        {"kestrun-sent-master", "0", "200101010101_3/", 1, 1},
    };
    for (const auto &row : rows) {
        // The ".." leads from the fixture master's data folder to a sibling folder named after the
        // row's master.
        const QString dir = masterDir() + "/../" + row.master + "/logs";
        QDir().mkpath(dir);
        qortest::writeFile(dir + "/nbc_1.txt", "1");
        const int before = m->queueSize();
        const QString fileDir = *row.fileDir ? dir + "/zip/" + row.fileDir : QString();
        m->slot_OnRecvClientData(QStringLiteral(R"({"cmdType":"updateinfo","serverUrl":"http://127.0.0.1:1/","guid":"g",)"
                                                R"("masterName":"%1","noUpload":"%2","uploadMode":"oss","fileDir":"%3"})")
                                     .arg(row.master, row.noUpload, fileDir));
        // The message alone queues nothing; a task may appear only once the ticks below find the
        // master gone.
        EXPECT_EQ(m->queueSize(), before) << row.master;
        // The third silent tick looks the new master up and finds it gone.
        qortest::LogCapture log;
        for (int tick = 0; tick < 3; ++tick)
            m->checkHostAppIsAlive();
        EXPECT_TRUE(log.contains("UploadManger::checkHostAppIsAlive:client is exit")) << row.master;
        EXPECT_EQ(log.contains("UploadManger::checkAndDealMasterCrash:param null"), row.queued == 0) << row.master;
        EXPECT_EQ(m->queueSize(), before + row.queued) << row.master;
        // A listing of a missing zip folder is empty, so the row that must not gather passes with
        // 0. In the last row the named folder is never created: the one counted comes from the
        // gathering.
        EXPECT_EQ(QDir(dir + "/zip").entryList(QDir::Dirs | QDir::NoDotAndDotDot).size(), row.stagingFolders) << row.master;
    }
}

TEST_F(Manager, OneGatheringPerMasterEnd)
{
    // A master name no process carries.
    request.masterName = "kestrun-gone-master";
    const QString dir = masterDir() + "/../kestrun-gone-master/logs";
    QDir().mkpath(dir);
    qortest::writeFile(dir + "/nbc_1.txt", "1");
    m->addToUploadFileToQueue(request);
    // Counted after the request was queued, so the differences below are gatherings alone.
    const int before = m->queueSize();
    // Twice the three ticks a lookup needs: a watch that went on after the master's end would
    // gather a second time.
    for (int tick = 0; tick < 6; ++tick)
        m->checkHostAppIsAlive();
    EXPECT_EQ(m->queueSize(), before + 1);
    // The next message starts a new watch.
    m->slot_OnRecvClientData(makePingRequest());
    // Gives the second gathering a log of its own to collect.
    qortest::writeFile(dir + "/nbc_2.txt", "2");
    for (int tick = 0; tick < 3; ++tick)
        m->checkHostAppIsAlive();
    EXPECT_EQ(m->queueSize(), before + 2);
    // Each gathering has its own staging folder, even when the two follow each other at once.
    EXPECT_EQ(QDir(dir + "/zip").entryList(QDir::Dirs | QDir::NoDotAndDotDot).size(), 2);
}

} // namespace
