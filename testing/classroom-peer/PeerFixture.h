#pragma once
// Classroom peers over the Node signalling peer and the loopback business server: both servers
// started per test, each peer signed in with its own folder and joined to the stream room.
#include "BusinessServer.h"
#include "SignallingServer.h"
#include "TestSupport.h"
#include "classroom-peer/PeerProcess.h"

#include <QFile>
#include <QJsonDocument>
#include <QJsonObject>
#include <QTemporaryDir>

#include <gtest/gtest.h>

namespace qortest {

class PeerFixture : public ::testing::Test
{
protected:
    void SetUp() override
    {
        QString why;
        if (!SignallingServer::available(&why))
            GTEST_SKIP() << why.toStdString();
        ASSERT_TRUE(QFile::exists(binDir() + QStringLiteral("/classroom-peer")));
        ASSERT_TRUE(signalling.start()) << signalling.error().toStdString();
        ASSERT_TRUE(business.start());
        ASSERT_TRUE(folder.isValid());
    }

    // A one-to-many class member that knows the given members ("ID TYPE" each).
    void startPeer(PeerProcess &peer, const QString &role, const QString &id, const QStringList &members)
    {
        ASSERT_TRUE(peer.start({"--role", role, "--id", id, "--token", "tok-" + id, "--category", "1vsN",
                                "--signalling", signalling.address(), "--business", business.url(QString()),
                                "--folder", folder.filePath(id)}))
            << id.toStdString();
        ASSERT_TRUE(peer.waitFor("event stream-login", 30000)) << id.toStdString();
        for (const QString &member : members)
            ASSERT_EQ(peer.command("member " + member), "");
    }

    // A command's answer read as a JSON object.
    static QJsonObject state(PeerProcess &peer, const QString &command)
    {
        return QJsonDocument::fromJson(peer.command(command).toUtf8()).object();
    }

    SignallingServer signalling;
    BusinessServer business;
    QTemporaryDir folder;
};

} // namespace qortest
