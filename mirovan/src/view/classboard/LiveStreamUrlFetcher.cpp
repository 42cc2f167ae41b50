#include "view/classboard/LiveStreamUrlFetcher.h"

#include "ClientContext.h"

#include <QDebug>
#include <QJsonArray>
#include <QJsonDocument>
#include <QJsonObject>
#include <QNetworkAccessManager>
#include <QNetworkReply>
#include <QNetworkRequest>
#include <QTimer>
#include <QUrl>

LiveStreamUrlFetcher::LiveStreamUrlFetcher(QObject *parent)
    : QObject(parent)
    , network_(new QNetworkAccessManager(this))
    , timeout_(new QTimer(this))
{
    timeout_->setSingleShot(true);
    timeout_->setInterval(kTimeoutMs);
    connect(timeout_, &QTimer::timeout, this, &LiveStreamUrlFetcher::onTimeout);
}

bool LiveStreamUrlFetcher::fetch(const QString &lessonId)
{
    if (reply_)
        return false;
    ClientContext *context = ClientContext::instance();
    const QString service = context ? context->getConfigValue(QStringLiteral("samecitystreamServerApiUrl")) : QString();
    const QUrl address(QStringLiteral("%1/phoenix/live_stream").arg(service));
    if (service.isEmpty() || !address.isValid()) {
        qWarning().noquote() << "LiveStreamUrlFetcher::fetch: no live-stream service address";
        return false;
    }
    // The lesson id percent-encoded: it cannot add fields to the form.
    const QByteArray body = "User-Agent=ZIVuzedirer/v1.0.0&we_lesson_id=" + QUrl::toPercentEncoding(lessonId);
    QNetworkRequest request(address);
    request.setHeader(QNetworkRequest::ContentTypeHeader, QStringLiteral("application/x-www-form-urlencoded"));
    request.setHeader(QNetworkRequest::ContentLengthHeader, body.size());
    reply_ = network_->post(request, body);
    connect(reply_.data(), &QNetworkReply::finished, this, &LiveStreamUrlFetcher::onFinished);
    timeout_->start();
    return true;
}

QString LiveStreamUrlFetcher::addressOf(const QByteArray &reply)
{
    QJsonParseError error;
    const QJsonDocument document = QJsonDocument::fromJson(reply, &error);
    if (error.error != QJsonParseError::NoError || !document.isObject()) {
        qWarning().noquote() << "LiveStreamUrlFetcher: the reply is not JSON: " + error.errorString();
        return QString();
    }
    const QJsonArray records = document.object()
                                   .value(QLatin1String("data"))
                                   .toObject()
                                   .value(QLatin1String("teacherLive"))
                                   .toObject()
                                   .value(QLatin1String("liveRecords"))
                                   .toArray();
    if (records.isEmpty())
        return QString();
    return records.first().toObject().value(QLatin1String("RTMP")).toString();
}

void LiveStreamUrlFetcher::onFinished()
{
    QNetworkReply *reply = reply_;
    if (!reply)
        return;
    const QVariant status = reply->attribute(QNetworkRequest::HttpStatusCodeAttribute);
    QString address;
    if (reply->error() != QNetworkReply::NoError) {
        qWarning().noquote() << QStringLiteral("LiveStreamUrlFetcher: Failed: %1 err:%2 %3")
                                    .arg(reply->errorString(),
                                         QString::number(int(reply->error())),
                                         QString::number(status.toInt()));
    } else if (!status.isValid()) {
        qWarning() << "LiveStreamUrlFetcher: status code=" << status;
    } else {
        qDebug() << "LiveStreamUrlFetcher:  statusCode:" << status.toInt();
        address = addressOf(reply->readAll());
        qDebug().noquote() << "LiveStreamUrlFetcher: rtmpUrl: " + address;
    }
    finish(address);
}

void LiveStreamUrlFetcher::onTimeout()
{
    qWarning() << "LiveStreamUrlFetcher: time out after" << kTimeoutMs << "ms";
    finish(QString());
}

void LiveStreamUrlFetcher::finish(const QString &address)
{
    timeout_->stop();
    if (QNetworkReply *reply = reply_.data()) {
        reply_ = nullptr;
        reply->disconnect(this);
        reply->abort();
        reply->deleteLater();
    }
    emit signal_fetched(address);
}
