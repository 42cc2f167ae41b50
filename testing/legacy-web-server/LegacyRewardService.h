#pragma once
// The legacy web service's reward pages on a LegacyWebServer: the gift catalogue (with picture
// files served by the plain server), presents charged against one account's balance and taken
// only with that account's login cookie, and the teacher reward check per teacher id.
// The routes run on the servers' threads; the settings and counts are guarded here.
#include "LegacyWebServer.h"

#include <QJsonArray>
#include <QMap>
#include <QMutex>
#include <QUrlQuery>

#include <cstdint>

namespace qortest {

class LegacyRewardService
{
public:
    struct Gift
    {
        int id = 0;
        QString title;
        double price = 0;
        QString picture; // the file name under "/gift/" on the plain server
    };

    // Routes the pages on `server`, which must be started (the picture URLs name its port).
    explicit LegacyRewardService(LegacyWebServer &server);

    void setGifts(const QList<Gift> &gifts);
    // The login cookie value ("LRTQUSS=<value>") a present must carry, and the balance it draws on.
    void setAccount(const QByteArray &cookieValue, double balance);
    void setRewardable(std::uint32_t teacherId, bool rewardable);

    double balance() const;
    // The presents taken (charged), in order, and the requests refused for their cookie.
    QList<QUrlQuery> presents() const;
    int refusedPresents() const;
    int rewardChecks(std::uint32_t teacherId) const;
    // Every cookie header the pages saw (to show which request carried which).
    QList<QByteArray> cookieHeaders() const;
    QString pictureUrl(const QString &file) const;

private:
    TestHttpServer::Response catalogue() const;
    TestHttpServer::Response present(const TestHttpServer::Request &request);
    TestHttpServer::Response rewardCheck(const TestHttpServer::Request &request);

    LegacyWebServer &server_;
    mutable QMutex lock_;
    QList<Gift> gifts_;
    QByteArray cookie_ = "student-session";
    double balance_ = 100;
    QList<QUrlQuery> presents_;
    int refused_ = 0;
    QMap<std::uint32_t, bool> rewardable_;
    QMap<std::uint32_t, int> checks_;
    QList<QByteArray> cookieHeaders_;
};

} // namespace qortest
