/*
 * Runs one HTTP request at a time and reports its outcome through signal_fetched. A successful
 * fetch() starts both the request and a timer; whichever ends first leads to finish(), which
 * disarms the other, so a started request is reported at most once. Failures arrive as an empty
 * address. When fetch() returns false, no signal follows.
 */
#include "view/classboard/LiveStreamUrlFetcher.h"

#include "ClientContext.h"

#include <QDateTime>
#include <QDebug>
#include <QJsonArray>
#include <QJsonDocument>
#include <QJsonObject>
#include <QNetworkAccessManager>
#include <QNetworkReply>
#include <QNetworkRequest>
#include <QTimer>
#include <QUrl>

// The manager and the timer are children of the fetcher and are destroyed with it.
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
    // The empty check is needed beside isValid(): with no service the text is
    // "/phoenix/live_stream", which QUrl accepts as a relative address.
    if (service.isEmpty() || !address.isValid()) {
        qWarning().noquote() << "LiveStreamUrlFetcher::fetch: no live-stream service address";
        return false;
    }
    // The lesson id percent-encoded: it cannot add fields to the form.
    const QByteArray body = "User-Agent=ZIVuzedirer/v1.0.0&we_lesson_id=" + QUrl::toPercentEncoding(lessonId);
    QNetworkRequest request(address);
    request.setHeader(QNetworkRequest::ContentTypeHeader, QStringLiteral("application/x-www-form-urlencoded"));
    request.setHeader(QNetworkRequest::ContentLengthHeader, body.size());
    startMs_ = QDateTime::currentMSecsSinceEpoch();
    reply_ = network_->post(request, body);
    if (!reply_) {
        qWarning() << " reply NULL";
        return false;
    }
    connect(reply_.data(), &QNetworkReply::finished, this, &LiveStreamUrlFetcher::onFinished);
    timeout_->start();
    return true;
}

// Expects {"data":{"teacherLive":{"liveRecords":[{"RTMP":"..."}]}}} and takes the first record
// only. A missing or mistyped step turns into an empty object or array, so the chain needs no
// checks in between and ends in an empty string.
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
    // No status code means no HTTP response came, as when the connection failed.
    if (!status.isValid()) {
        qWarning() << " status code=" << status;
        finish(QString());
        return;
    }
    const QVariant reason = reply->attribute(QNetworkRequest::HttpReasonPhraseAttribute);
    if (!reason.isValid()) {
        qWarning() << " reason=" << reason;
        finish(QString());
        return;
    }
    qDebug() << "  statusCode:" << status.toInt();
    // An answer such as 404 has a status code and still counts as an error here, so its body is
    // not parsed.
    if (reply->error() != QNetworkReply::NoError) {
        qWarning() << " Failed: " << reply->errorString() << " err:" << int(reply->error()) << status.toInt();
        finish(QString());
        return;
    }
    const QString address = addressOf(reply->readAll());
    if (!address.isEmpty())
        qDebug().noquote() << " rtmpUrl: " + address;
    finish(address);
}

void LiveStreamUrlFetcher::onTimeout()
{
    qWarning() << " time out start:" << startMs_ << " current:" << QDateTime::currentMSecsSinceEpoch();
    finish(QString());
}

// reply_ is cleared before the signal, so a receiver may call fetch() again at once. The
// disconnect must precede abort(), which emits finished() and would otherwise lead back into
// onFinished. deleteLater() is used because this can run inside the reply's own signal. Nothing
// touches the object after the emit.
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
