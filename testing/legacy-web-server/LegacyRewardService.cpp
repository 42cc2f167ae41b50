#include "LegacyRewardService.h"

#include <QImage>
#include <QBuffer>
#include <QJsonDocument>
#include <QJsonObject>
#include <QMutexLocker>
#include <QUrl>

namespace qortest {

namespace {

QByteArray pngPicture(QRgb colour)
{
    QImage image(24, 24, QImage::Format_ARGB32);
    image.fill(colour);
    QByteArray bytes;
    QBuffer buffer(&bytes);
    buffer.open(QIODevice::WriteOnly);
    image.save(&buffer, "PNG");
    return bytes;
}

TestHttpServer::Response answer(const QJsonObject &object)
{
    return LegacyWebServer::json(QJsonDocument(object).toJson(QJsonDocument::Compact));
}

QUrlQuery queryOf(const TestHttpServer::Request &request)
{
    return QUrlQuery(QUrl(QString::fromUtf8(request.target)).query());
}

} // namespace

LegacyRewardService::LegacyRewardService(LegacyWebServer &server) : server_(server)
{
    gifts_ = {{1, QStringLiteral("鲜花"), 1, QStringLiteral("rose.png")},
              {2, QStringLiteral("掌声"), 5, QStringLiteral("clap.png")}};
    server_.route("/ajax/liveReward/giftList", [this](const TestHttpServer::Request &) { return catalogue(); });
    server_.route("/ajax/liveReward/presentGift", [this](const TestHttpServer::Request &r) { return present(r); });
    server_.route("/ajax/liveReward/getTeacherRewardAuthentication",
                  [this](const TestHttpServer::Request &r) { return rewardCheck(r); });
    server_.plain().route("/gift/rose.png", TestHttpServer::Response::ok(pngPicture(qRgb(224, 74, 58)), "image/png"));
    server_.plain().route("/gift/clap.png", TestHttpServer::Response::ok(pngPicture(qRgb(250, 146, 62)), "image/png"));
}

void LegacyRewardService::setGifts(const QList<Gift> &gifts)
{
    QMutexLocker locked(&lock_);
    gifts_ = gifts;
}

void LegacyRewardService::setAccount(const QByteArray &cookieValue, double balance)
{
    QMutexLocker locked(&lock_);
    cookie_ = cookieValue;
    balance_ = balance;
}

void LegacyRewardService::setRewardable(std::uint32_t teacherId, bool rewardable)
{
    QMutexLocker locked(&lock_);
    rewardable_[teacherId] = rewardable;
}

double LegacyRewardService::balance() const
{
    QMutexLocker locked(&lock_);
    return balance_;
}

QList<QUrlQuery> LegacyRewardService::presents() const
{
    QMutexLocker locked(&lock_);
    return presents_;
}

int LegacyRewardService::refusedPresents() const
{
    QMutexLocker locked(&lock_);
    return refused_;
}

int LegacyRewardService::rewardChecks(std::uint32_t teacherId) const
{
    QMutexLocker locked(&lock_);
    return checks_.value(teacherId);
}

QList<QByteArray> LegacyRewardService::cookieHeaders() const
{
    QMutexLocker locked(&lock_);
    return cookieHeaders_;
}

QString LegacyRewardService::pictureUrl(const QString &file) const
{
    return QStringLiteral("http://127.0.0.1:%1/gift/%2").arg(server_.plain().port()).arg(file);
}

TestHttpServer::Response LegacyRewardService::catalogue() const
{
    QMutexLocker locked(&lock_);
    QJsonArray list;
    for (const Gift &g : gifts_)
        list.append(QJsonObject{{"id", g.id}, {"title", g.title}, {"type", QStringLiteral("gift%1").arg(g.id)},
                                {"price", g.price}, {"gifUrl", pictureUrl(g.picture)}, {"url", pictureUrl(g.picture)}});
    return answer({{"success", true}, {"result", QJsonObject{{"list", list}}}});
}

TestHttpServer::Response LegacyRewardService::present(const TestHttpServer::Request &request)
{
    const QUrlQuery query = queryOf(request);
    const QByteArray cookies = request.header("Cookie");
    QMutexLocker locked(&lock_);
    cookieHeaders_.append(cookies);
    bool known = false;
    for (const QByteArray &part : cookies.split(';'))
        known = known || part.trimmed() == "LRTQUSS=" + cookie_;
    if (!known) {
        ++refused_;
        return answer({{"success", false}, {"message", QStringLiteral("not logged in")}});
    }
    double price = -1;
    for (const Gift &g : gifts_)
        if (g.id == query.queryItemValue("id").toInt())
            price = g.price;
    const double cost = price * query.queryItemValue("count").toInt();
    if (price < 0 || cost <= 0 || cost > balance_)
        return answer({{"success", false}, {"message", QStringLiteral("balance not enough")}});
    balance_ -= cost;
    presents_.append(query);
    return answer({{"success", true}, {"balance", balance_}});
}

TestHttpServer::Response LegacyRewardService::rewardCheck(const TestHttpServer::Request &request)
{
    const std::uint32_t teacher = queryOf(request).queryItemValue("id").toUInt();
    QMutexLocker locked(&lock_);
    ++checks_[teacher];
    cookieHeaders_.append(request.header("Cookie"));
    return answer({{"success", true}, {"canReward", rewardable_.value(teacher, false)}});
}

} // namespace qortest
