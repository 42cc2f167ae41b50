#pragma once
// A private world for the gateway: its data, configuration and runtime folders below one
// temporary folder; the business server, the object store and a beacon sink on loopback; the
// real program run from a folder of its own with an "app.ini" of short waits; and a client
// window "LMVWindow" in this process that sends commands and keeps every reply.
#include "BusinessServer.h"
#include "ObjectStorage.h"
#include "TestHttpServer.h"
#include "TestSupport.h"
#include "win32/msg/MessageWindow.h"
#include "win32/msg/Messages.h"

#include <JlCompress.h>

#include <QCoreApplication>
#include <QDateTime>
#include <QDir>
#include <QDirIterator>
#include <QFile>
#include <QJsonDocument>
#include <QJsonObject>
#include <QProcess>
#include <QTemporaryDir>
#include <gtest/gtest.h>

#include <memory>
#include <unistd.h>

namespace vantortest {

constexpr char kAppKey[] = "abcdefghijklmnopqrstuvw"; // 23 characters, as the client sends
constexpr char kAppId[] = "3017";

struct Reply
{
    unsigned kind = 0;    // 2001, 2002, 2003
    unsigned data = 0;    // dwData
    QByteArray payload;   // up to the first NUL
};

// The runtime folder of this test program: its window records and sockets are made once.
inline QString runtimeFolder()
{
    static QTemporaryDir dir;
    return dir.path();
}

class VantorWorld : public ::testing::Test
{
protected:
    void SetUp() override
    {
        ASSERT_TRUE(root.isValid());
        for (const char *name : {"data", "config", "work", "app", "files"})
            QDir().mkpath(root.filePath(QLatin1String(name)));
        qputenv("XDG_DATA_HOME", root.filePath("data").toUtf8());
        qputenv("XDG_CONFIG_HOME", root.filePath("config").toUtf8());
        qputenv("QOR_RUNTIME_DIR", runtimeFolder().toUtf8());
        ASSERT_TRUE(business.start());
        ASSERT_TRUE(store.start());
        ASSERT_TRUE(sink.start());
        sink.route("/r/common.gif", qortest::TestHttpServer::Response::ok("GIF89a", "image/gif"));
        grant(3600);
        business.setHttpUploadKey(QLatin1String(kAppKey));

        const QString app = root.filePath("app");
        const QString built = qortest::binDir() + "/vantor";
        if (::link(QFile::encodeName(built).constData(), QFile::encodeName(app + "/vantor").constData()) != 0)
            ASSERT_TRUE(QFile::copy(built, app + "/vantor"));
        // The client's settings file beside the program, as an installation has it.
        appIni = QJsonObject{{"appId", "demo"}, {"defaultReportServerUrl", sink.url("/r/")},
                             {"vantorTokenWaitMs", 1500}, {"vantorHttpWaitMs", "2000"}, {"vantorRetryMs", 100},
                             // As long in time as the program's own 30 runs of 1 s: a test that waits
                             // for a retry does not meet the end of the command first.
                             {"vantorMaxAttempts", 300}};
        writeAppIni();
    }

    // Writes appIni as the program's "app.ini" (read when the program starts).
    void writeAppIni()
    {
        ASSERT_TRUE(qortest::writeFile(root.filePath("app/app.ini"), QJsonDocument(appIni).toJson()));
    }

    void TearDown() override
    {
        if (gateway.state() != QProcess::NotRunning) {
            gateway.kill();
            gateway.waitForFinished();
        }
    }

    // New credentials from the store, handed out by the business server's token route.
    qortest::ObjectStorage::Credentials grant(int validSeconds)
    {
        const auto c = store.issue(QDateTime::currentDateTimeUtc().addSecs(validSeconds));
        qortest::BusinessServer::StsGrant g;
        g.appId = "vantor_v10";
        g.appKey = QLatin1String(kAppKey);
        g.appIdHeader = QLatin1String(kAppId);
        g.keyId = c.bareId();
        g.keySecret = c.accessKeySecret;
        g.securityToken = c.securityToken;
        g.expiration = c.expiration.toString(Qt::ISODate);
        g.bucket = store.bucket();
        g.ossServer = store.endpoint();
        business.setStsGrant(g);
        issued.append(c);
        return c;
    }

    QJsonObject config() const
    {
        return QJsonObject{{"serverUrl", business.url("/")},     {"appKey", kAppKey},
                           {"appId", kAppId},                    {"srcWnd", "LMVWindow"},
                           {"AppName", "mirovan"},               {"httpUploadUrl", business.url("/tool/httpupload")},
                           {"httpBucket", "1"},                  {"uid", "42"},
                           {"lid", "12"},                        {"httpupload", "0"}};
    }

    // The gateway as the client starts it: the configuration with single quotes on its line.
    void startGateway(const QJsonObject &configuration, const QStringList &extra = {})
    {
        startGatewayWithText(QString::fromUtf8(QJsonDocument(configuration).toJson(QJsonDocument::Compact)), extra);
    }
    void startGatewayWithText(QString configText, const QStringList &extra = {})
    {
        configText.replace('"', '\'');
        gateway.setWorkingDirectory(root.filePath("work"));
        gateway.setProcessChannelMode(QProcess::ForwardedErrorChannel);
        gateway.start(root.filePath("app/vantor"), QStringList{"lmv", "--config=" + configText} + extra);
        ASSERT_TRUE(gateway.waitForStarted());
        ASSERT_TRUE(qortest::waitUntil([] { return win32::FindWindow(QString(), "VTMainWindow") != 0; }, 20000));
    }

    void openClientWindow()
    {
        client = std::make_unique<win32::MessageWindow>("LMVWindowClass", "LMVWindow", [this](MSG *msg, LRESULT *result) {
            if (msg->message != WM_COPYDATA)
                return false;
            const auto *copy = reinterpret_cast<const COPYDATASTRUCT *>(msg->lParam);
            QByteArray bytes(static_cast<const char *>(copy->lpData), int(copy->cbData));
            const int nul = bytes.indexOf('\0');
            replies.append(Reply{unsigned(msg->wParam), unsigned(copy->dwData), nul < 0 ? bytes : bytes.left(nul)});
            *result = 1;
            return true;
        });
    }

    // A command as the client sends it: the payload and one NUL.
    DWORD send(int kind, const QByteArray &payload)
    {
        const HWND target = win32::FindWindow(QString(), "VTMainWindow");
        QByteArray bytes = payload;
        bytes.append('\0');
        COPYDATASTRUCT copy{};
        copy.dwData = ULONG_PTR(kind);
        copy.cbData = DWORD(bytes.size());
        copy.lpData = bytes.data();
        DWORD_PTR answer = 0;
        return win32::SendMessageTimeout(target, WM_COPYDATA, 0, copy, SMTO_BLOCK, 10000, &answer);
    }
    DWORD send(int kind, const QString &payload) { return send(kind, payload.toUtf8()); }

    // Waits for a reply of the kind and data; returns its payload ("<none>" when none came).
    QByteArray waitReply(unsigned kind, unsigned data, int timeoutMs = 20000)
    {
        QByteArray found = "<none>";
        qortest::waitUntil(
            [&] {
                for (int i = 0; i < replies.size(); ++i) {
                    if (replies.at(i).kind == kind && replies.at(i).data == data) {
                        found = replies.takeAt(i).payload;
                        return true;
                    }
                }
                return false;
            },
            timeoutMs);
        return found;
    }

    bool waitExit(int timeoutMs = 20000)
    {
        return qortest::waitUntil([&] { return gateway.state() == QProcess::NotRunning; }, timeoutMs);
    }

    QString dataDir() const { return root.filePath("data/mirovan"); }

    QString gatewayLog() const
    {
        QString all;
        QDirIterator it(root.filePath("data/vantor/logs"), {"vantor_*.log"}, QDir::Files);
        while (it.hasNext())
            all += QString::fromUtf8(qortest::readFile(it.next()));
        return all;
    }

    QString beacons() const
    {
        QString all;
        for (const auto &r : sink.requests())
            all += QUrl::fromPercentEncoding(QUrl::fromPercentEncoding(r.target).toUtf8()) + "\n";
        return all;
    }

    // A file with its bytes, below the temporary folder.
    QString makeFile(const QString &relative, const QByteArray &bytes)
    {
        const QString path = root.filePath("files/" + relative);
        EXPECT_TRUE(qortest::writeFile(path, bytes));
        return path;
    }

    // The entries of a stored zip object, by name.
    QHash<QString, QByteArray> entriesOf(const QByteArray &zipBytes)
    {
        QHash<QString, QByteArray> out;
        const QString scratch = root.filePath("scratch-" + QString::number(++scratchCount));
        QDir().mkpath(scratch);
        qortest::writeFile(scratch + "/a.zip", zipBytes);
        for (const QString &file : JlCompress::extractDir(scratch + "/a.zip", scratch + "/out"))
            out.insert(QDir(scratch + "/out").relativeFilePath(file), qortest::readFile(file));
        return out;
    }

    QTemporaryDir root;
    QJsonObject appIni;
    qortest::BusinessServer business;
    qortest::ObjectStorage store;
    qortest::TestHttpServer sink;
    QProcess gateway;
    std::unique_ptr<win32::MessageWindow> client;
    QList<Reply> replies;
    QList<qortest::ObjectStorage::Credentials> issued;
    int scratchCount = 0;
};

} // namespace vantortest
