// The hand-over of logs to the uploader, with a stand-in uploader program that records its
// command line and the messages of its local server.
#include "utils/logreporter/LogReporterProxy.h"

#include "tests/ContextFixture.h"
#include "tests/LogCapture.h"

#include "model/RunTimeState.h"
#include "utils/UtilityHost.h"
#include "utils/filecollector/AppFileCollector.h"
#include "utils/log/ReportFileWriter.h"
#include "utils/logreporter/LogFileInfoGenerator.h"
#include "utils/logreporter/ReportFilePara.h"
#include "utils/standardpath/StandardPath.h"
#include "utils/sysinfo/SystemInfoManager.h"
#include "win32/process/Process.h"

#include <QCoreApplication>
#include <QDateTime>
#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QJsonArray>
#include <QProcess>
#include <QTemporaryDir>

#include <algorithm>
#include <memory>

using namespace contexttest;

namespace {

// The values are chosen to be told apart later: "teacher" must come out as "--utype" "0", and
// "zip" may appear in the JSON only, as the command line says "oss".
const QByteArray kAppIni = R"({"appId":"app1","businessServerUrl":"http://business.test/",
    "reportServerUrl":"https://report.test/","uploadLogMode":"zip","clienttype":"teacher"})";
const char kMobile[] = "13812345678";

// Runs the real proxy against a fake uploader process. The fake appends JSON lines to a record
// file in the test's temporary folder, and the helpers below poll that file, since the process
// starts and answers in its own time.
class LogReporterProxyTest : public ContextFixture
{
protected:
    // The base class comes first because it provides temp. The variables must be set before any
    // uploader starts, as a child process takes over the environment of its parent.
    void SetUp() override
    {
        ContextFixture::SetUp();
        qputenv("QOR_RUNTIME_DIR", temp->filePath(QStringLiteral("run")).toUtf8());
        qputenv("XDG_CONFIG_HOME", temp->filePath(QStringLiteral("config")).toUtf8());
        qputenv("KESTRUN_FAKE_RECORD", recordPath().toUtf8());
        writeAppFile(QStringLiteral("tovrin.ini"), "[product]\nProductName=Lumivo\nProductTn=tn1\n");
        // The running client's log file has made its folder.
        QDir().mkpath(getDataLocationPath() + QStringLiteral("/logs"));
    }

    void TearDown() override
    {
        // The proxy goes first so that neither a ping nor a restart can happen while the fakes are
        // being ended.
        m_proxy.reset();
        // The records name each fake by process id and program name. They must be read before the
        // base class cleans up, because the record file lies in temp. JSON numbers are doubles,
        // hence the conversion.
        for (const QJsonObject &line : recordsWith(QStringLiteral("name")))
            win32::terminateProcess(qint64(line.value("pid").toDouble()), line.value("name").toString());
        ReportFileWriter::instance()->close();
        ContextFixture::TearDown();
    }

    // The name counts only in the first call of a test; later calls return the existing proxy
    // whatever they pass.
    LogReporterProxy &proxy(const QString &exeName = QStringLiteral("kestrun_fake.exe"))
    {
        if (!m_proxy)
            m_proxy = std::make_unique<LogReporterProxy>(exeName);
        return *m_proxy;
    }

    QString recordPath() const { return temp->filePath(QStringLiteral("kestrun.jsonl")); }
    QString dataLocation() const { return getDataLocationPath(); }
    QString infoFile() const { return AppFileCollector::uploadInfoFilePath(QString()); }

    QList<QJsonObject> records() const
    {
        QList<QJsonObject> lines;
        for (const QByteArray &line : qortest::readFile(recordPath()).split('\n')) {
            // A line that is empty or only half written does not parse, gives an empty object and
            // is skipped, so the file can be read while a fake is still writing to it.
            const QJsonObject object = QJsonDocument::fromJson(line).object();
            if (!object.isEmpty())
                lines.append(object);
        }
        return lines;
    }
    // The key tells the kinds of record apart: "args" for a start and "data" for a message taken
    // from the socket, for example.
    QList<QJsonObject> recordsWith(const QString &key) const
    {
        QList<QJsonObject> out;
        for (const QJsonObject &line : records()) {
            if (line.contains(key))
                out.append(line);
        }
        return out;
    }
    // The command line of the n-th start of the uploader (from 1), once it was recorded.
    QStringList startArguments(int n = 1, int timeoutMs = 10000) const
    {
        qortest::waitUntil([&] { return recordsWith(QStringLiteral("args")).size() >= n; }, timeoutMs);
        const QList<QJsonObject> starts = recordsWith(QStringLiteral("args"));
        // The wait may have timed out, so the count is checked again. The marker keeps "never
        // started" apart from a start with no arguments, which gives an empty list and is the
        // expected outcome in some tests.
        if (starts.size() < n)
            return {QStringLiteral("<not started>")};
        QStringList arguments;
        for (const QJsonValue &value : starts.at(n - 1).value("args").toArray())
            arguments.append(value.toString());
        return arguments;
    }
    bool waitListening(int count = 1) const
    {
        return qortest::waitUntil([&] {
            int listening = 0;
            // The comparison adds 1 or 0. The count only grows, so after a restart a caller waits
            // for 2, not for 1 again.
            for (const QJsonObject &line : records())
                listening += line.value("event").toString() == QLatin1String("listening");
            return listening >= count;
        });
    }
    // The messages the uploader took, by their "cmdType".
    QList<QJsonObject> messages(const QString &cmdType) const
    {
        QList<QJsonObject> out;
        for (const QJsonObject &line : recordsWith(QStringLiteral("data"))) {
            // The message was recorded as a text inside the JSON line, so it needs a parse of its
            // own.
            const QJsonObject data = QJsonDocument::fromJson(line.value("data").toString().toUtf8()).object();
            if (data.value("cmdType").toString() == cmdType)
                out.append(data);
        }
        return out;
    }

    // "<absent>" separates a missing option from one with an empty value, such as "--dir" without
    // a folder.
    static QString option(const QStringList &arguments, const QString &name)
    {
        const int at = arguments.indexOf(name);
        return at >= 0 ? arguments.value(at + 1) : QStringLiteral("<absent>");
    }

    QJsonObject infoFileJson() const
    {
        const QByteArray text = qortest::readFile(infoFile());
        // One line feed in all, at the end, proves that a new request replaced the old one and was
        // not appended to it.
        EXPECT_TRUE(text.endsWith("\r\n") && text.count('\n') == 1) << "one line: " << text.constData();
        return QJsonDocument::fromJson(text).object();
    }

    // A request left by an earlier run, written `ageSecs` ago.
    void writePreviousInfoFile(const QJsonObject &request, int ageSecs)
    {
        // ASSERT_TRUE returns only from this helper, not from the calling test, and requires the
        // void return type.
        ASSERT_TRUE(qortest::writeFile(infoFile(), QJsonDocument(request).toJson(QJsonDocument::Compact)));
        QFile file(infoFile());
        ASSERT_TRUE(file.open(QIODevice::ReadWrite));
        ASSERT_TRUE(file.setFileTime(QDateTime::currentDateTime().addSecs(-ageSecs), QFileDevice::FileModificationTime));
    }

    void signInWithMobile(const QString &mobile)
    {
        // The user gets the type of the configured client, so one helper serves teacher and
        // student set-ups. An empty mobile number leaves the description without a comma.
        const QString type = context()->getConfigValue(QStringLiteral("clienttype"));
        context()->setCurrentUser(jsonText({{"id", "u7"}, {"name", "N"}, {"type", type}, {"mobile", mobile}}));
        ASSERT_NE(context()->getCurrentUser(), nullptr);
    }

    QString dataLog(const QString &name) const { return dataLocation() + QStringLiteral("/logs/") + name; }

    std::unique_ptr<LogReporterProxy> m_proxy;
};

// With no info file, loadLastUploadInfo gives false: the request is generated from the client's
// state, nothing is gathered, and "--searchlog" is "1" beside an empty "--dir".
TEST_F(LogReporterProxyTest, StartUpWithoutInfoFileStartsTheUploaderWithAFreshRequest)
{
    start(kAppIni);
    proxy().sendEvent(LogReportStart);
    // Comparing the whole list fixes the order as well as the values. Nobody is signed in and no
    // class was entered, so user and institution are "0" and the description is "undef" behind its
    // tag.
    const QStringList expected = {
        "--url", "http://business.test/", "--mg", SystemInfoManager::instance()->getGuid(), "--utype", "0",
        "--pn", "Lumivo", "--tn", "tn1", "--mn", getApplicationName(), "--mv", ClientContext::getClientVersion(),
        "--inst", "0", "--user", "0", "--desc", "client_start_undef", "--mode", "oss", "--noupload", "0",
        "--dir", "", "--searchlog", "1", "--reporturl", "https://report.test/", "--writelog", "0",
        "--datapath", dataLocation()};
    EXPECT_EQ(startArguments(), expected);

    const QJsonObject info = infoFileJson();
    EXPECT_EQ(info.value("cmdType").toString(), "upload");
    EXPECT_EQ(info.value("searchLog").toString(), "1");
    EXPECT_EQ(info.value("fileDir").toString(), "");
    // The configured mode is kept in the file, while the same request says "oss" on the command
    // line.
    EXPECT_EQ(info.value("uploadMode").toString(), "zip");
    EXPECT_EQ(info.value("description").toString(), "client_start_undef");
    EXPECT_EQ(info.keys(), QStringList({"classId", "cmdType", "description", "fileDir", "fileType", "guid",
                                        "institutionId", "masterName", "noUpload", "searchLog", "serverUrl",
                                        "uploadMode", "userId", "version"}));
    // The file keeps JSON keys in ascending order on its one line.
    EXPECT_TRUE(qortest::readFile(infoFile()).startsWith("{\"classId\":\"\",\"cmdType\":\"upload\","));
    EXPECT_EQ(context()->getProductName(), "Lumivo");
    EXPECT_EQ(context()->getProductTn(), "tn1");
}

TEST_F(LogReporterProxyTest, StartUpReusesAnOldInfoFileAndMovesTheLogs)
{
    start(kAppIni);
    ASSERT_TRUE(qortest::writeFile(dataLog(QStringLiteral("nbc_2024_01_01_00_00_00.txt")), "old run"));
    // "/stale" and searchLog "1" are left over on purpose: loadFromFile has to reset both. At 60
    // seconds the file is well past the limit of 5, so the logs are gathered too.
    writePreviousInfoFile({{"cmdType", "upload"}, {"serverUrl", "http://old.test/"}, {"guid", "g0"},
                           {"masterName", "mirovan"}, {"userId", "u9"}, {"classId", "c1"},
                           {"description", QStringLiteral("client_leaveroom_c1,") + kMobile},
                           {"fileDir", "/stale"}, {"searchLog", "1"}},
                          60);
    proxy().sendEvent(LogReportStart);
    const QStringList arguments = startArguments();
    EXPECT_EQ(option(arguments, "--url"), "http://old.test/");
    EXPECT_EQ(option(arguments, "--mg"), "g0");
    EXPECT_EQ(option(arguments, "--user"), "u9");
    EXPECT_EQ(option(arguments, "--searchlog"), "0");
    // Already tagged; the uploader files the upload under the whole description.
    EXPECT_EQ(option(arguments, "--desc"), QStringLiteral("client_leaveroom_c1,") + kMobile);
    // The folder comes back with a trailing slash, which is why the file name below is appended
    // directly. Gathered files get the prefix "log_".
    const QString dir = option(arguments, "--dir");
    EXPECT_TRUE(dir.startsWith(dataLocation() + QStringLiteral("/logs/zip/"))) << dir.toStdString();
    EXPECT_EQ(qortest::readFile(dir + QStringLiteral("log_nbc_2024_01_01_00_00_00.txt")), "old run");
    // Start-up moves the logs, so the source must be gone; a class change copies them.
    EXPECT_FALSE(QFile::exists(dataLog(QStringLiteral("nbc_2024_01_01_00_00_00.txt"))));

    const QJsonObject info = infoFileJson();
    EXPECT_EQ(info.value("description").toString(), QStringLiteral("client_leaveroom_c1,") + kMobile);
    EXPECT_EQ(info.value("fileDir").toString(), dir);
    EXPECT_EQ(info.value("searchLog").toString(), "0");
    EXPECT_EQ(info.value("classId").toString(), "c1");
}

TEST_F(LogReporterProxyTest, StartUpTagsAReusedDescriptionWithoutClient)
{
    start(kAppIni);
    // The description lacks the word "client", the one condition under which tagDescription adds
    // the event's tag to a reused request.
    writePreviousInfoFile({{"serverUrl", "http://old.test/"}, {"guid", "g0"}, {"masterName", "m"},
                           {"description", "c1_c2"}},
                          60);
    proxy().sendEvent(LogReportStart);
    EXPECT_EQ(option(startArguments(), "--desc"), "client_start_c1_c2");
}

TEST_F(LogReporterProxyTest, AYoungInfoFileIsReusedWithoutGathering)
{
    start(kAppIni);
    ASSERT_TRUE(qortest::writeFile(dataLog(QStringLiteral("nbc_2024_01_01_00_00_00.txt")), "old run"));
    // An age of 0 seconds is below the limit of 5. The request is still taken from the file, so
    // the old address appears, but the log has to stay where it was.
    writePreviousInfoFile({{"serverUrl", "http://old.test/"}, {"guid", "g0"}, {"masterName", "m"},
                           {"description", "client_start_c1"}},
                          0);
    proxy().sendEvent(LogReportStart);
    const QStringList arguments = startArguments();
    EXPECT_EQ(option(arguments, "--url"), "http://old.test/");
    EXPECT_EQ(option(arguments, "--searchlog"), "1");
    EXPECT_EQ(option(arguments, "--dir"), "");
    EXPECT_TRUE(QFile::exists(dataLog(QStringLiteral("nbc_2024_01_01_00_00_00.txt"))));
}

TEST_F(LogReporterProxyTest, AnInfoFileWithoutGuidIsReplacedByAFreshRequest)
{
    start(kAppIni);
    // The file is old enough, but without a guid it fails isValid. The server and user "u9" must
    // not leak into the generated request, whose user is "0".
    writePreviousInfoFile({{"serverUrl", "http://old.test/"}, {"masterName", "m"}, {"userId", "u9"}}, 60);
    proxy().sendEvent(LogReportStart);
    const QStringList arguments = startArguments();
    EXPECT_EQ(option(arguments, "--url"), "http://business.test/");
    EXPECT_EQ(option(arguments, "--user"), "0");
    EXPECT_EQ(option(arguments, "--mg"), SystemInfoManager::instance()->getGuid());
}

TEST_F(LogReporterProxyTest, WithoutBusinessServerTheUploaderStartsWithoutArguments)
{
    start(R"({"appId":"app1"})");
    LogCapture log;
    proxy().sendEvent(LogReportExit);
    // An empty list means the uploader did start, only bare; had it not started, the helper would
    // return its marker.
    EXPECT_EQ(startArguments(), QStringList());
    EXPECT_TRUE(log.contains("LogReporterProxy::startProxy:apiServerUrl is empty"));
}

TEST_F(LogReporterProxyTest, CommandLineAndJsonEachCarryOnlyTheirFields)
{
    // No reportServerUrl here, unlike in kAppIni, so that the search for a report address goes
    // past its first source.
    start(R"({"appId":"app1","businessServerUrl":"http://business.test/","uploadLogMode":"zip",
              "clienttype":"student"})");
    context()->getRunTimeState()->addEnteredClassId(QStringLiteral("room5"));
    signInWithMobile(QString());
    enterClass({{"id", "c5"}, {"category", "1vsN"}});
    // Without any report address the uploader is handed the built-in one; the beacons after it
    // stay local again.
    context()->setConfigValue(QStringLiteral("defaultReportServerUrl"), QString());
    // LogReportHelp copies the logs and leaves them in place, and it has its own tag, checked
    // below.
    proxy().sendEvent(LogReportHelp);
    contexttest::keepReportsLocal(context());
    const QStringList arguments = startArguments();
    EXPECT_EQ(option(arguments, "--mode"), "oss");
    EXPECT_EQ(option(arguments, "--utype"), "1");
    EXPECT_EQ(option(arguments, "--user"), "u7");
    EXPECT_EQ(option(arguments, "--reporturl"), "https://report.lumivo.example");
    EXPECT_FALSE(option(arguments, "--desc").contains(','));  // no mobile, no comma
    EXPECT_TRUE(option(arguments, "--desc").startsWith("client_help_"));
    // contains compares whole entries, so "c5" is refused as a value of its own, not as part of a
    // longer text such as the description or a path.
    for (const char *absent : {"--classid", "--filetype", "zip", "c5"})
        EXPECT_FALSE(arguments.contains(QString::fromLatin1(absent))) << absent;
    // 17 options with one value each; a new option without a value, or one left out, changes this
    // number.
    EXPECT_EQ(arguments.size(), 34);

    // The JSON side is checked on a request generated directly, because productName, productTn and
    // utype are filled in only by buildUploadArguments.
    ReportFilePara para;
    ASSERT_TRUE(LogFileInfoGenerator::generateUploadPara(para));
    const QJsonObject json = QJsonDocument::fromJson(para.toJson().toUtf8()).object();
    EXPECT_EQ(json.value("classId").toString(), "c5");
    EXPECT_EQ(json.value("uploadMode").toString(), "zip");
    EXPECT_EQ(json.value("fileType").toString(), "");
    for (const char *absent : {"productName", "productTn", "utype"})
        EXPECT_FALSE(json.contains(QLatin1String(absent))) << absent;
}

TEST_F(LogReporterProxyTest, VerboseModeAsksTheUploaderToWriteItsLog)
{
    start(kAppIni);
    signInWithMobile(QString::fromLatin1(kMobile));
    LogCapture log;
    // The flag is global, so it is set just around the call and cleared before the first check,
    // where a failing assertion could otherwise leave it on for later tests.
    isVerboseLogEnabled = true;
    proxy().sendEvent(LogReportExit);
    isVerboseLogEnabled = false;
    const QStringList arguments = startArguments();
    EXPECT_EQ(option(arguments, "--writelog"), "1");
    EXPECT_EQ(option(arguments, "--desc"), QStringLiteral("client_exit_undef,") + kMobile);
    // The logged command line masks the number the uploader is handed whole.
    const QStringList lines = log.messagesWith(QStringLiteral("LogReporterProxy::startProxyToUpload:"));
    ASSERT_EQ(lines.size(), 1);
    // The number has 11 digits: seven turn into asterisks and the last four, 5678, remain.
    EXPECT_TRUE(lines.first().contains("client_exit_undef,*******5678")) << lines.first().toStdString();
    EXPECT_FALSE(log.text().contains(kMobile));
}

TEST_F(LogReporterProxyTest, AClassIdFromAPageIsLoggedCutAndOnOneLine)
{
    start(kAppIni);
    // The line break could start a second log line that looks genuine, and the 20000 characters
    // would swamp the log. Both have to be dealt with in the log only.
    const QString classId = QStringLiteral("room\nforged line ") + QString(20000, QLatin1Char('x'));
    context()->getRunTimeState()->addEnteredClassId(classId);
    LogCapture log;
    isVerboseLogEnabled = true;
    proxy().sendEvent(LogReportExit);
    isVerboseLogEnabled = false;
    // The uploader still gets the whole text.
    EXPECT_EQ(option(startArguments(), "--desc"), QStringLiteral("client_exit_") + classId);
    QStringList lines = log.messagesWith(QStringLiteral("LogReporterProxy::startProxyToUpload:"));
    for (const QString &line : log.messagesWith(QStringLiteral("--desc"))) {
        // Messages that merely contain "--desc" are passed over, so that a line already collected
        // is not counted twice.
        if (line.startsWith(QLatin1String("--desc")))
            lines.append(line);
    }
    ASSERT_EQ(lines.size(), 2);
    for (const QString &line : qAsConst(lines)) {
        // 4096 is far below the 20000 characters put in, so a line this short must have been cut.
        EXPECT_LT(line.size(), 4096) << line.left(80).toStdString();
        // Characters below 0x20 are the control characters, the line feed among them.
        EXPECT_FALSE(std::any_of(line.begin(), line.end(), [](QChar ch) { return ch.unicode() < 0x20; }))
            << line.left(80).toStdString();
    }
}

TEST_F(LogReporterProxyTest, StartProxyHandsTheRequestToTheRunningUploader)
{
    start(kAppIni);
    proxy().sendEvent(LogReportStart);
    // The socket must be open before startProxy sends, otherwise the send could fail for want of a
    // listener.
    ASSERT_TRUE(waitListening());
    signInWithMobile(QString::fromLatin1(kMobile));
    LogCapture log;
    proxy().startProxy();
    ASSERT_TRUE(qortest::waitUntil([&] { return !messages(QStringLiteral("updateinfo")).isEmpty(); }));
    const QJsonObject update = messages(QStringLiteral("updateinfo")).first();
    EXPECT_EQ(update.value("userId").toString(), "u7");
    EXPECT_EQ(update.value("description").toString(), QStringLiteral("undef,") + kMobile);  // not tagged
    EXPECT_EQ(update.value("fileDir").toString(), "");
    // startProxy gathers nothing, so the request keeps the default "0" and an empty folder, unlike
    // a start-up without an info file, which says "1".
    EXPECT_EQ(update.value("searchLog").toString(), "0");
    const QJsonObject info = infoFileJson();
    EXPECT_EQ(info.value("cmdType").toString(), "upload");
    EXPECT_EQ(info.value("userId").toString(), "u7");
    EXPECT_EQ(recordsWith(QStringLiteral("args")).size(), 1);  // nothing was started
    EXPECT_FALSE(log.text().contains(kMobile));
}

TEST_F(LogReporterProxyTest, TheRunningUploaderIsPingedEveryTenSeconds)
{
    start(kAppIni);
    proxy().sendEvent(LogReportStart);
    ASSERT_TRUE(waitListening());
    // The first ping is due after about 10 seconds; 15000 ms leaves room for the coarse timer and
    // for the record to be written.
    EXPECT_TRUE(qortest::waitUntil([&] { return !messages(QStringLiteral("ping")).isEmpty(); }, 15000));
    const QList<QJsonObject> data = recordsWith(QStringLiteral("data"));
    ASSERT_FALSE(data.isEmpty());
    // No other message was sent, so the first one recorded must be the ping, and it carries no
    // field except its command.
    EXPECT_EQ(data.first().value("data").toString(), R"({"cmdType":"ping"})");
}

TEST_F(LogReporterProxyTest, SixFailedSendsInARowRestartTheUploaderOnce)
{
    start(kAppIni);
    // A program name of its own keeps the search by process name further down apart from the fakes
    // of other tests.
    LogReporterProxy &restarting = proxy(QStringLiteral("kestrun_fake_restart.exe"));
    restarting.sendEvent(LogReportStart);
    ASSERT_TRUE(waitListening());
    // The process id is kept so that the end of exactly this uploader can be checked later.
    const qint64 first = qint64(recordsWith(QStringLiteral("args")).first().value("pid").toDouble());

    // Another session's uploader of the same name, serving its own runtime folder.
    QTemporaryDir otherSession;
    ASSERT_TRUE(otherSession.isValid());
    QProcess other;
    QProcessEnvironment otherEnv = QProcessEnvironment::systemEnvironment();
    // A separate runtime folder avoids a clash over the server name, and a separate record file
    // keeps this process out of the counts read from the main record.
    otherEnv.insert(QStringLiteral("QOR_RUNTIME_DIR"), otherSession.filePath(QStringLiteral("run")));
    otherEnv.insert(QStringLiteral("KESTRUN_FAKE_RECORD"), otherSession.filePath(QStringLiteral("record.jsonl")));
    other.setProcessEnvironment(otherEnv);
    other.start(QCoreApplication::applicationDirPath() + QStringLiteral("/kestrun_fake_restart"), QStringList());
    ASSERT_TRUE(other.waitForStarted());
    // Waiting until it listens makes sure the other uploader is fully up when the restart happens,
    // so its survival means something.
    ASSERT_TRUE(qortest::waitUntil([&] {
        QFile record(otherSession.filePath(QStringLiteral("record.jsonl")));
        return record.open(QIODevice::ReadOnly) && record.readAll().contains("listening");
    }));

    LogCapture log;
    for (int i = 0; i < 5; ++i)
        restarting.slot_OnSendResult(QStringLiteral("{}"), 2);
    // The success in between resets the count. Ten failures in total therefore restart nothing, as
    // neither run is longer than five. The codes 1 and 2 both count, since anything but 0 is a
    // failure.
    restarting.slot_OnSendResult(QStringLiteral("{}"), 0);
    for (int i = 0; i < 5; ++i)
        restarting.slot_OnSendResult(QStringLiteral("{}"), 1);
    EXPECT_FALSE(log.contains("restart-proxy"));
    EXPECT_EQ(recordsWith(QStringLiteral("args")).size(), 1);

    // The sixth failure in a row lifts the count to 6, above the limit of 5. Ending the old
    // uploader and starting the new one both happen inside this call.
    restarting.slot_OnSendResult(QStringLiteral("{}"), 2);
    EXPECT_TRUE(log.contains("LogReporterProxy-slot_OnSendResult-send-failed-exced-6-times-restart-proxy"));
    // The process may take a moment to disappear, so its absence is waited for.
    EXPECT_TRUE(qortest::waitUntil(
        [&] { return !win32::findProcessesByName(QStringLiteral("kestrun_fake_restart")).contains(first); }));
    EXPECT_TRUE(option(startArguments(2), "--desc").startsWith("client_reportercrash_"));
    EXPECT_TRUE(waitListening(2));  // the old one no longer holds the server name
    // Only the uploader this client started was ended.
    EXPECT_EQ(other.state(), QProcess::Running);
    other.kill();
    other.waitForFinished();

    // The count started again: five more failures restart nothing.
    for (int i = 0; i < 5; ++i)
        restarting.slot_OnSendResult(QStringLiteral("{}"), 2);
    // Still two starts: the restart had set the count back to 0, so five further failures reach 5
    // at most.
    EXPECT_EQ(recordsWith(QStringLiteral("args")).size(), 2);
}

TEST_F(LogReporterProxyTest, AfterStopNothingIsSentOrRestarted)
{
    start(kAppIni);
    proxy().sendEvent(LogReportExit);
    // The uploader has to be listening before the stop, or the missing messages at the end would
    // prove nothing.
    ASSERT_TRUE(waitListening());
    proxy().stop();
    // With the client gone startProxy returns at once, and the six failures below do not count.
    // The one recorded start is the exit event sent before the stop.
    proxy().startProxy();
    for (int i = 0; i < 6; ++i)
        proxy().slot_OnSendResult(QStringLiteral("{}"), 2);
    // A second stop has to be harmless, since the destructor calls it once more.
    proxy().stop();
    EXPECT_EQ(recordsWith(QStringLiteral("args")).size(), 1);
    EXPECT_TRUE(recordsWith(QStringLiteral("data")).isEmpty());
}

TEST_F(LogReporterProxyTest, AMissingUploaderIsOnlyLogged)
{
    start(kAppIni);
    LogCapture log;
    // The first call of proxy in this test, so the name of the absent program takes effect. The
    // event must come back normally with nothing but the log entry.
    proxy(QStringLiteral("kestrun_absent.exe")).sendEvent(LogReportExit);
    EXPECT_TRUE(log.contains("start kestrunExeName failed"));
}

// Takes the upload tips while it lives; the client's host answers everything else.
class UploadTipRecorder final : public UtilityHost
{
public:
    // The member is bound to the current host before the constructor body installs the recorder.
    // In the opposite order it would refer to the recorder itself and each forwarded call would
    // recurse without end.
    UploadTipRecorder() : m_client(utilityHost()) { setUtilityHost(this); }
    // Puts the previous host back, so the recorder may live on the stack of a single test.
    ~UploadTipRecorder() override { setUtilityHost(&m_client); }

    QString serviceUrl(const QString &key) const override { return m_client.serviceUrl(key); }
    SessionFacts sessionFacts() const override { return m_client.sessionFacts(); }
    void reportUploadTip(const QString &message) override { tips.append(message); }

    QStringList tips;

private:
    // Not owned; the previous host must outlive the recorder, as calls are forwarded to it and the
    // destructor installs it again.
    UtilityHost &m_client;
};

TEST_F(LogReporterProxyTest, WithoutBusinessServerEachCallerReportsItsOwnTipAndSendsNothing)
{
    start(R"({"appId":"app1"})");
    UploadTipRecorder recorder;
    proxy().sendEvent(LogReportExit);
    // The bare uploader still opens its socket, so a message sent by mistake would be recorded.
    ASSERT_TRUE(waitListening());
    proxy().startProxy();
    // The two texts differ only in the separator after the class name, "::" from
    // buildUploadArguments and "-" from startProxy, which shows which caller gave up.
    EXPECT_EQ(recorder.tips, QStringList({"LogReporterProxy::startProxy-generateUploadPara-failed",
                                          "LogReporterProxy-startProxy-generateUploadPara-failed"}));

    // Sends are handed on one by one: once this one arrived, an earlier one would have too.
    context()->setConfigValue(QStringLiteral("businessServerUrl"), QStringLiteral("http://business.test/"));
    signIn(QStringLiteral("student"), QStringLiteral("u4"));
    proxy().startProxy();
    ASSERT_TRUE(qortest::waitUntil([&] { return !messages(QStringLiteral("updateinfo")).isEmpty(); }));
    const QList<QJsonObject> updates = messages(QStringLiteral("updateinfo"));
    // Exactly one update, from the second startProxy; the first returned before it reached the
    // socket.
    ASSERT_EQ(updates.size(), 1);
    EXPECT_EQ(updates.first().value("userId").toString(), "u4");
}

TEST_F(LogReporterProxyTest, LogsThatCannotBeGatheredAreReportedAndTheUploaderStartsBare)
{
    start(kAppIni);
    // A file where the upload folders go: no folder can be made there.
    ASSERT_TRUE(qortest::writeFile(dataLog(QStringLiteral("zip")), "not a folder"));
    UploadTipRecorder recorder;
    proxy().sendEvent(LogReportExit);
    // A failed gathering gives up the whole request, not just the folder, yet the uploader is
    // started all the same.
    EXPECT_EQ(startArguments(), QStringList());
    ASSERT_FALSE(recorder.tips.isEmpty());
    // Only the last tip is compared, so the test does not depend on whether the gathering step
    // reported something of its own before it.
    EXPECT_EQ(recorder.tips.last(), "LogReporterProxy::startProxy-movelogfiles-failed");
}

TEST_F(LogReporterProxyTest, AClassChangeCopiesTheLogsAndRewritesTheInfoFile)
{
    start(kAppIni);
    proxy().sendEvent(LogReportStart);
    // The start is waited for so that the final count of 1 refers to this event, and the log below
    // is created only after start-up has dealt with the folder.
    ASSERT_TRUE(qortest::waitUntil([&] { return recordsWith(QStringLiteral("args")).size() == 1; }));
    ASSERT_TRUE(qortest::writeFile(dataLog(QStringLiteral("nbc_now.txt")), "running"));
    // Wired through the signal, so that setting the class triggers the slot without a direct call.
    QObject::connect(context(), &ClientContext::signal_currentClassSet, &proxy(),
                     &LogReporterProxy::slot_onUpdateReportFilePara);
    signIn(QStringLiteral("teacher"), QStringLiteral("u3"));
    enterClass({{"id", "c8"}, {"category", "1vsN"}});

    const QJsonObject info = infoFileJson();
    EXPECT_EQ(info.value("classId").toString(), "c8");
    EXPECT_FALSE(info.value("description").toString().startsWith("client"));  // this event has no tag
    const QString dir = info.value("fileDir").toString();
    EXPECT_EQ(qortest::readFile(dir + QStringLiteral("log_nbc_now.txt")), "running");
    // The log exists in both places: the client is still running, so a class change must copy and
    // not move.
    EXPECT_TRUE(QFile::exists(dataLog(QStringLiteral("nbc_now.txt"))));
    // Lets queued calls run first, so that a start put off to the event loop would show in the
    // count.
    QCoreApplication::processEvents();
    EXPECT_EQ(recordsWith(QStringLiteral("args")).size(), 1);  // nothing was started
}

TEST(ReportFilePara, JsonRoundTripAndDefaults)
{
    ReportFilePara para;
    // "0" comes from the member initialisers. It has to be there without any JSON, because
    // generated requests go straight to the command line.
    EXPECT_EQ(para.searchLog, "0");
    EXPECT_EQ(para.noUpload, "0");
    EXPECT_FALSE(para.isValid());
    para.cmdType = QStringLiteral("ping");
    EXPECT_EQ(para.toCmdJson(), R"({"cmdType":"ping"})");

    ReportFilePara read;
    // Valid JSON but not an object, whereas the next text does not parse at all; both must give
    // false.
    EXPECT_FALSE(read.fromJson(QStringLiteral("[1,2]")));
    EXPECT_FALSE(read.fromJson(QStringLiteral("{broken")));
    ASSERT_TRUE(read.fromJson(QStringLiteral(R"({"serverUrl":"s","guid":"g","masterName":"m","institutionId":12})")));
    EXPECT_TRUE(read.isValid());
    // The number 12 in the text arrives as a string, so a file with unquoted ids can still be
    // read.
    EXPECT_EQ(read.institutionId, "12");
    EXPECT_EQ(read.userId, "");
    // fromJson alone overwrites the default with an empty text; loadFromFile is the one that puts
    // "0" back.
    EXPECT_EQ(read.searchLog, "");  // a missing key reads as empty
    read.productName = QStringLiteral("never in JSON");
    EXPECT_FALSE(read.toJson().contains("never in JSON"));
}

TEST(LogFileInfoGenerator, MaskedDescriptionKeepsTheLastFourCharacters)
{
    EXPECT_EQ(LogFileInfoGenerator::maskedDescription("client_start_c1,13812345678"), "client_start_c1,*******5678");
    // Only the part behind the last comma is looked at, and "5678" has just the four characters
    // that stay visible.
    EXPECT_EQ(LogFileInfoGenerator::maskedDescription("a,b,5678"), "a,b,5678");
    EXPECT_EQ(LogFileInfoGenerator::maskedDescription("client_start_undef"), "client_start_undef");
    // Three characters are fewer than the four kept, so there is nothing to hide and the length
    // must not go below zero.
    EXPECT_EQ(LogFileInfoGenerator::maskedDescription("x,123"), "x,123");
}

} // namespace
