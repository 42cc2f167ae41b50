#include "win32/net/Internet.h"

#include <QTcpServer>

#include <gtest/gtest.h>

TEST(Internet, ForcedConnectionCheckSucceedsOnlyWhereSomethingListens)
{
    QTcpServer server;
    ASSERT_TRUE(server.listen(QHostAddress::LocalHost, 0));
    const QString url = QStringLiteral("http://127.0.0.1:%1/").arg(server.serverPort());
    EXPECT_TRUE(win32::InternetCheckConnection(url, 5000));
    server.close();
    EXPECT_FALSE(win32::InternetCheckConnection(url, 5000));
}

TEST(Internet, OnlyWebAddressesAreChecked)
{
    for (const char *url : {"", "not a url", "ftp://127.0.0.1/", "http://"})
        EXPECT_FALSE(win32::InternetCheckConnection(QString::fromLatin1(url), 1000)) << url;
}

TEST(Internet, RoutingTableAnswers)
{
    bool connected = false;
    EXPECT_TRUE(win32::queryConnectedToInternet(&connected));
}
