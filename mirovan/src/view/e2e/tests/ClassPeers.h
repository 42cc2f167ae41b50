#pragma once
// The loopback peers of the client's end-to-end class: the signalling peer and a business server
// whose canned data names it as the class's signalling server, with the client's settings for them.
#include "BusinessServer.h"
#include "SignallingServer.h"
#include "TestSupport.h"
#include "tests/StartupFixture.h"

#include <QDir>
#include <QFile>
#include <QJsonDocument>
#include <QJsonObject>

#include <functional>
#include <memory>

struct ClassPeers
{
    qortest::SignallingServer signalling;
    std::unique_ptr<qortest::BusinessServer> business;

    // Starts both; the data file goes into the folder, after `edit` changed the canned data.
    void start(const QString &folder, const std::function<void(QJsonObject &)> &edit = {})
    {
        ASSERT_TRUE(signalling.start()) << signalling.error().toStdString();
        QFile file(qortest::BusinessServer::defaultDataFile());
        ASSERT_TRUE(file.open(QIODevice::ReadOnly));
        QJsonObject data = QJsonDocument::fromJson(file.readAll()).object();
        QJsonObject classConfig = data.value("classConfig").toObject();
        classConfig.insert("imserverUrl", signalling.address() + "/");
        data.insert("classConfig", classConfig);
        if (edit)
            edit(data);
        const QString dataFile = QDir(folder).filePath("business-data.json");
        ASSERT_TRUE(qortest::writeFile(dataFile, QJsonDocument(data).toJson()));
        business = std::make_unique<qortest::BusinessServer>(dataFile);
        ASSERT_TRUE(business->start());
    }

    // The client's settings: a web start on these servers, in English.
    QByteArray appIni() const
    {
        return contexttest::withLocalPosts(
            R"({"appId":"demo","startMode":"web","language":"en","evniornment":"test","filelevel":"1",)"
            R"("imSdkType":"1","streamService":"km","configServerUrl":")" +
            business->url("/").toUtf8() + "\"," + kLocalDnsCheck + "}");
    }

    // True once someone has joined the class room on the signalling server: the chat's room of
    // the same id, joined first at times, takes none of the room's pushes.
    bool roomJoined(const QString &room)
    {
        return signalling.state().value("rooms").toObject().value(room).toObject().value("online").toInt() > 0;
    }
};
