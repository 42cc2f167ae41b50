// Single-instance start within one process: two instances under one name stand for two starts
// of the same executable. The command-line message, its reader, stale names and restarts.
#include "SingleApplication.h"
#include "model/ClassEntry.h"
#include "utils/utility/Utility.h"
#include "win32/RuntimeDir.h"

#include "LogCapture.h"
#include "RenamedRun.h"
#include "TestSupport.h"

#include <QFile>
#include <QLocalServer>
#include <QLocalSocket>
#include <QTemporaryDir>
#include <QUrl>
#include <QWidget>
#include <QtEndian>
#include <gtest/gtest.h>

#include <sys/socket.h>
#include <sys/un.h>
#include <unistd.h>

#include <cstring>
#include <memory>
#include <vector>

namespace {

// An argument vector as main receives it, owning its texts.
class Argv
{
public:
    Argv(std::initializer_list<QByteArray> arguments)
        : m_texts(arguments)
    {
        for (QByteArray &text : m_texts)
            m_pointers.push_back(text.data());
        m_pointers.push_back(nullptr);
    }
    int argc() const { return int(m_texts.size()); }
    char **argv() { return m_pointers.data(); }

private:
    std::vector<QByteArray> m_texts;
    std::vector<char *> m_pointers;
};

QByteArray int32le(qint32 value)
{
    QByteArray bytes(4, '\0');
    qToLittleEndian(value, bytes.data());
    return bytes;
}

// A command-line message as a later start writes it.
QByteArray message(const QList<QByteArray> &arguments)
{
    QByteArray body;
    for (const QByteArray &argument : arguments)
        body += argument + '\0';
    return int32le(8 + body.size()) + int32le(arguments.size()) + body;
}

} // namespace

class SingleApplicationTest : public ::testing::Test
{
protected:
    void SetUp() override
    {
        ASSERT_TRUE(m_runtime.isValid());
        m_hadRuntimeDir = qEnvironmentVariableIsSet("QOR_RUNTIME_DIR");
        m_savedRuntimeDir = qgetenv("QOR_RUNTIME_DIR");
        qputenv("QOR_RUNTIME_DIR", m_runtime.path().toUtf8());
    }
    void TearDown() override
    {
        if (m_hadRuntimeDir)
            qputenv("QOR_RUNTIME_DIR", m_savedRuntimeDir);
        else
            qunsetenv("QOR_RUNTIME_DIR");
    }

    // A first instance that listens under the name, with its window bound.
    std::unique_ptr<SingleApplication> startFirst(const QString &name = kName)
    {
        auto first = std::make_unique<SingleApplication>(name);
        first->bindToActiveWindow(&m_window);
        first->start(m_firstArgv.argc(), m_firstArgv.argv());
        EXPECT_FALSE(first->isRunning());
        return first;
    }

    // Writes raw bytes to the first instance as a later start would, lets it handle them and
    // returns what was logged meanwhile.
    QString deliver(const QByteArray &bytes)
    {
        LogCapture log;
        QLocalSocket socket;
        socket.connectToServer(win32::localSocketPath(kName));
        EXPECT_TRUE(socket.waitForConnected(5000));
        socket.write(bytes);
        EXPECT_TRUE(socket.waitForBytesWritten(5000) || bytes.isEmpty());
        socket.disconnectFromServer();
        // The connection is handled in one go, so its first line means the whole of it is done.
        EXPECT_TRUE(qortest::waitUntil([&] { return log.contains("SingleApplication::_newLocalConnection come"); }));
        return log.text();
    }

    void expectOwnNameAcceptedAsScheme();

    static const QString kName;
    QTemporaryDir m_runtime;
    QWidget m_window;
    Argv m_firstArgv{"/opt/client/" + kName.toUtf8()};

private:
    bool m_hadRuntimeDir = false;
    QByteArray m_savedRuntimeDir;
};

const QString SingleApplicationTest::kName = QStringLiteral("lumivo-single");

TEST_F(SingleApplicationTest, SecondStartHandsItsCommandLineToTheFirstAndTheWindowIsRaised)
{
    m_window.setObjectName("page");
    auto first = startFirst();
    int activations = 0;
    QObject::connect(first.get(), &SingleApplication::signal_activeClient, [&](const ClassEntry *) { ++activations; });

    LogCapture log;
    const QByteArray url = "nbcr://client/?app=1&user={'id':'u2'}&class={'id':'c7'}";
    Argv later{"/opt/client/" + kName.toUtf8(), url, "\xe4\xb8\xad-extra"};
    SingleApplication second(kName);
    second.start(later.argc(), later.argv());
    EXPECT_TRUE(second.isRunning());

    ASSERT_TRUE(qortest::waitUntil([&] { return first->receivedArguments().size() == 3; }));
    EXPECT_EQ(first->receivedArguments(),
              QStringList({"/opt/client/" + kName, QString::fromUtf8(url), QString::fromUtf8("\xe4\xb8\xad-extra")}));
    EXPECT_TRUE(log.contains("SingleApplication::_activateWindow:page"));
    EXPECT_TRUE(log.contains("SingleApplication::onRecvCommand has user"));
    EXPECT_EQ(first->commandKind(), 2);
    EXPECT_EQ(activations, 1);
    EXPECT_EQ(first->activeClientClassId(), "c7");
    EXPECT_FALSE(first->isRunning());
}

TEST_F(SingleApplicationTest, ExecutablesOfOtherNamesDoNotSeeEachOther)
{
    auto first = startFirst();
    SingleApplication copy(kName + "-copy");
    copy.start(m_firstArgv.argc(), m_firstArgv.argv());
    EXPECT_FALSE(copy.isRunning());

    SingleApplication later(kName + "-copy");
    later.start(m_firstArgv.argc(), m_firstArgv.argv());
    EXPECT_TRUE(later.isRunning());
}

TEST_F(SingleApplicationTest, NameLeftByACrashedInstanceIsTakenOver)
{
    // A socket bound and closed without removing its name is what a killed first instance leaves.
    const QByteArray path = QFile::encodeName(win32::localSocketPath(kName));
    const int fd = ::socket(AF_UNIX, SOCK_STREAM, 0);
    ASSERT_GE(fd, 0);
    sockaddr_un address{};
    address.sun_family = AF_UNIX;
    ASSERT_LT(size_t(path.size()), sizeof(address.sun_path));
    std::memcpy(address.sun_path, path.constData(), size_t(path.size()));
    ASSERT_EQ(::bind(fd, reinterpret_cast<sockaddr *>(&address), sizeof(address)), 0);
    ::close(fd);
    ASSERT_TRUE(QFile::exists(path));

    LogCapture log;
    auto first = startFirst();
    EXPECT_TRUE(log.contains("SingleApplication::_newLocalServer:listen code:"));
    EXPECT_TRUE(log.contains("SingleApplication::_newLocalServer:listen start"));
    EXPECT_EQ(QFile::permissions(path) & (QFileDevice::ReadGroup | QFileDevice::WriteGroup | QFileDevice::ReadOther |
                                          QFileDevice::WriteOther),
              QFileDevice::Permissions());

    Argv later{"/opt/client/" + kName.toUtf8(), "--after-crash"};
    SingleApplication second(kName);
    second.start(later.argc(), later.argv());
    EXPECT_TRUE(second.isRunning());
    EXPECT_TRUE(qortest::waitUntil([&] { return first->receivedArguments().size() == 2; }));
}

TEST_F(SingleApplicationTest, StartRunsOnceUntilTheServerIsClosed)
{
    auto first = startFirst();
    Argv other{"/opt/client/other", "ignored"};
    first->start(other.argc(), other.argv()); // no effect: the first arguments stay

    // What the instance would send, read back through a server of the test's own.
    QLocalServer capture;
    ASSERT_TRUE(capture.listen(win32::localSocketPath("capture")));
    QLocalSocket socket;
    socket.connectToServer(capture.fullServerName());
    ASSERT_TRUE(socket.waitForConnected(5000));
    first->sendCommand(socket);
    ASSERT_TRUE(capture.waitForNewConnection(5000));
    QLocalSocket *peer = capture.nextPendingConnection();
    const QByteArray expected = message({"/opt/client/" + kName.toUtf8()});
    EXPECT_TRUE(qortest::waitUntil([&] { return peer->waitForReadyRead(20) || peer->bytesAvailable() >= expected.size(); }));
    EXPECT_EQ(peer->readAll(), expected);

    // Closed, the name is free: the next start listens, the one after hands over to it.
    first->closeServer();
    SingleApplication next(kName);
    next.start(m_firstArgv.argc(), m_firstArgv.argv());
    EXPECT_FALSE(next.isRunning());
    SingleApplication later(kName);
    later.start(m_firstArgv.argc(), m_firstArgv.argv());
    EXPECT_TRUE(later.isRunning());
}

TEST_F(SingleApplicationTest, CommandLineThatCannotBeWrittenIsLogged)
{
    Argv later{"/opt/client/" + kName.toUtf8(), "nbcr://x/?app=1"};
    SingleApplication second(kName);
    second.start(later.argc(), later.argv());
    for (const bool firstGone : {false, true}) {
        SCOPED_TRACE(firstGone ? "first instance gone before the message" : "first instance takes the message");
        QLocalServer first;
        ASSERT_TRUE(first.listen(win32::localSocketPath("first")));
        QLocalSocket socket;
        socket.connectToServer(first.fullServerName());
        ASSERT_TRUE(socket.waitForConnected(5000));
        ASSERT_TRUE(first.waitForNewConnection(5000));
        std::unique_ptr<QLocalSocket> peer(first.nextPendingConnection());
        if (firstGone)
            peer.reset();
        LogCapture log;
        second.sendCommand(socket);
        EXPECT_EQ(log.contains("sendCommand got an error "), firstGone) << log.text().toStdString();
    }
}

TEST_F(SingleApplicationTest, MessageCarriesOnlyWholeArgumentsThatFitItsBuffer)
{
    auto first = startFirst();
    const QByteArray big(6000, 'a');
    const QByteArray bigger(6000, 'b');
    Argv later{"/opt/client/" + kName.toUtf8(), big, bigger};
    SingleApplication second(kName);
    LogCapture log;
    second.start(later.argc(), later.argv());
    ASSERT_TRUE(second.isRunning());
    EXPECT_TRUE(log.contains("SingleApplication::sendCommand: command line longer than 10240 bytes, 2 of 3"));
    ASSERT_TRUE(qortest::waitUntil([&] { return first->receivedArguments().size() == 2; }));
    EXPECT_EQ(first->receivedArguments().at(1), QString::fromLatin1(big));
}

TEST_F(SingleApplicationTest, MalformedMessagesAreRefusedAndTheWindowStillComesUp)
{
    m_window.setObjectName("page");
    auto first = startFirst();
    deliver(message({"prog", "nbcr://x/?class={'id':'kept'}"}));
    ASSERT_EQ(first->activeClientClassId(), "kept");

    struct Case
    {
        const char *name;
        QByteArray bytes;
    };
    const Case cases[] = {
        {"nothing", {}},
        {"cut length", QByteArray("\x10\x00", 2)},
        {"length of the length field alone", int32le(4)},
        {"negative length", int32le(-8) + int32le(0)},
        {"length beyond the buffer", int32le(20000) + int32le(1) + QByteArray(19992, 'x')},
        {"length without a count", int32le(6) + "ab"},
        {"fewer bytes than the length", int32le(100) + int32le(1) + "prog"},
        {"count beyond the arguments", int32le(8 + 5) + int32le(3) + QByteArray("prog\0", 5)},
        {"negative count", int32le(8 + 5) + int32le(-1) + QByteArray("prog\0", 5)},
        {"unterminated argument", int32le(8 + 4) + int32le(1) + "prog"},
    };
    for (const Case &c : cases) {
        SCOPED_TRACE(c.name);
        const QString log = deliver(c.bytes);
        EXPECT_TRUE(log.contains("--got an error when read param data from 2nd application, ")) << log.toStdString();
        EXPECT_TRUE(log.contains("SingleApplication::_activateWindow:page"));
        EXPECT_EQ(first->activeClientClassId(), "kept");
        EXPECT_EQ(first->receivedArguments().size(), 2);
    }
}

TEST_F(SingleApplicationTest, ClassIdOfTheReceivedLaunchUrl)
{
    struct Case
    {
        QByteArray url;
        QString classId;
    };
    const Case cases[] = {
        {"nbcr://x/?class={'id':'c1'}", "c1"},
        {"nbcr://x/?encodedata=1&class=" + QUrl::toPercentEncoding(base64EncodeText("{\"id\":\"c3\"}")), "c3"},
        {"NBCR://x/?class={'id':'c4'}", "c4"}, // URLs carry their scheme in lower case
        {"other://x/?class={'id':'c5'}", ""},
        {"nbcr://x/?user={'id':'u'}", ""},
        {"nbcr://x/?class=not-json", ""},
        {"nbcr://x/?class={'id':7}", "7"},
    };
    auto first = startFirst();
    EXPECT_EQ(first->activeClientClassId(), "");
    for (const Case &c : cases) {
        SCOPED_TRACE(c.url.toStdString());
        deliver(message({"prog", c.url}));
        EXPECT_EQ(first->activeClientClassId(), c.classId);
    }
    deliver(message({"prog"}));
    EXPECT_EQ(first->activeClientClassId(), "");
}

// The executable's own name, in any case, is accepted as the received launch URL's scheme.
void SingleApplicationTest::expectOwnNameAcceptedAsScheme()
{
    const QString app = getApplicationName();
    auto first = startFirst();
    deliver(message({"prog", app.toUtf8() + "://x/?user={'id':'u'}&class={\"id\":\"c2\"}"}));
    EXPECT_EQ(first->activeClientClassId(), "c2");
    EXPECT_EQ(first->commandKind(), 2);
    deliver(message({"prog", app.toUpper().toUtf8() + "://x/?user={'id':'u'}&class={'id':'c3'}"}));
    EXPECT_EQ(first->activeClientClassId(), "c3");
    EXPECT_EQ(first->commandKind(), 2);
    deliver(message({"prog", app.toUtf8() + "x://x/?user={'id':'u'}&class={'id':'c4'}"}));
    EXPECT_EQ(first->activeClientClassId(), "");
    EXPECT_EQ(first->commandKind(), -1);
}

TEST_F(SingleApplicationTest, ExecutableNameIsALaunchUrlScheme)
{
    if (!applicationNameIsScheme(getApplicationName())) {
        runCurrentTestUnderName(QStringLiteral("lumivoclient"));
        return;
    }
    expectOwnNameAcceptedAsScheme();
}

TEST_F(SingleApplicationTest, ExecutableNameWithCapitalsIsALaunchUrlScheme)
{
    const QString name = QStringLiteral("LumivoClient");
    if (getApplicationName() != name) {
        runCurrentTestUnderName(name);
        return;
    }
    expectOwnNameAcceptedAsScheme();
}

TEST_F(SingleApplicationTest, LaunchUrlWithoutUserIsNoActivation)
{
    auto first = startFirst();
    int activations = 0;
    QObject::connect(first.get(), &SingleApplication::signal_activeClient, [&](const ClassEntry *) { ++activations; });
    struct Case
    {
        QByteArray argument;
        bool schemeMismatch;
    };
    const Case cases[] = {
        {"nbcr://x/?class={'id':'c1'}", false},
        {"https://x/?user={'id':'u'}", true},
        {"--some-switch", true},
    };
    for (const Case &c : cases) {
        SCOPED_TRACE(c.argument.toStdString());
        const QString log = deliver(message({"prog", c.argument}));
        EXPECT_EQ(log.contains("--parseCommandLineFromWeb nbcr fail"), c.schemeMismatch);
        EXPECT_TRUE(log.contains("popTipDialog:")) << log.toStdString();
        EXPECT_EQ(first->commandKind(), -1);
    }
    EXPECT_EQ(activations, 0);
}

TEST_F(SingleApplicationTest, SecretsOfTheReceivedLaunchUrlStayOutOfTheLog)
{
    auto first = startFirst();
    const QString log = deliver(message({"prog", "nbcr://x/?usign=sig-secret&user={'id':'u','token':'tok-secret'}"}));
    EXPECT_EQ(first->commandKind(), 2);
    EXPECT_TRUE(log.contains("--got 2nd application's param:")) << log.toStdString();
    EXPECT_FALSE(log.contains("sig-secret")) << log.toStdString();
    EXPECT_FALSE(log.contains("tok-secret")) << log.toStdString();
}

TEST_F(SingleApplicationTest, ReceivedArgumentsStayOnOneEscapedLogLine)
{
    auto first = startFirst();
    const QString log = deliver(message({"prog", "nbcr://x/?user={'id':'u'}", "extra\nline\r\x01"}));
    const QStringList lines = log.split('\n').filter("--got 2nd application's param:");
    ASSERT_EQ(lines.size(), 1) << log.toStdString();
    EXPECT_TRUE(lines.first().endsWith(QStringLiteral(R"( --extra\nline\r\u0001)"))) << lines.first().toStdString();
}

TEST_F(SingleApplicationTest, DestroyedBoundWindowIsForgotten)
{
    auto first = startFirst();
    {
        QWidget window;
        window.setObjectName("gone");
        first->bindToActiveWindow(&window);
    }
    const QString log = deliver(message({"prog"}));
    EXPECT_FALSE(log.contains("SingleApplication::_activateWindow:"));
}

TEST_F(SingleApplicationTest, RestartRequestWithoutMainWindowOnlySetsTheFlag)
{
    SingleApplication application(kName);
    EXPECT_FALSE(application.isRestartRequested());
    application.requestRestart();
    EXPECT_TRUE(application.isRestartRequested());
}
