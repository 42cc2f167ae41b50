// The download thread in this process: what it asks the server for.
#include "HttpDownload.h"

#include "TestHttpServer.h"
#include "TestSupport.h"

#include "win32/msg/Timers.h"

#include <QTemporaryDir>
#include <QUrlQuery>

#include <gtest/gtest.h>

using qortest::TestHttpServer;

TEST(HttpDownload, TheCacheBusterIsTheTickCountAsASignedDecimal)
{
    QTemporaryDir dir;
    ASSERT_TRUE(dir.isValid());
    const QByteArray cache = qgetenv("XDG_CACHE_HOME");
    qputenv("XDG_CACHE_HOME", QFile::encodeName(dir.filePath("cache")));
    TestHttpServer server;
    ASSERT_TRUE(server.start());
    server.route("/pkg/setup", TestHttpServer::Response::ok("not an installer"));

    const struct
    {
        DWORD tick;
        const char *random;
    } cases[] = {
        {4096, "4096"},
        // Past 2^31 ms the clock reads negative through "%d", as the requests of a long-running
        // machine always carried it.
        {0xFFFFF000u, "-4096"},
    };
    for (const auto &c : cases) {
        win32::ManualTickClock clock(c.tick);
        const int before = server.requestCount("/pkg/setup");
        update::CHttpDownload download(0);
        ASSERT_TRUE(download.start(server.url("/pkg/setup").toStdWString()));
        ASSERT_TRUE(qortest::waitUntil([&] { return server.requestCount("/pkg/setup") > before; }));
        download.stop();
        QByteArray target;
        for (const TestHttpServer::Request &r : server.requests())
            if (r.path == "/pkg/setup")
                target = r.target;
        EXPECT_EQ(QUrlQuery(QUrl(QString::fromUtf8(target)).query()).queryItemValue("random"), QString::fromLatin1(c.random))
            << target.constData();
    }
    qputenv("XDG_CACHE_HOME", cache);
}
