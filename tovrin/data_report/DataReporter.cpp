#include "data_report/DataReporter.h"

#include <QCoreApplication>
#include <QDebug>
#include <QNetworkReply>
#include <QTimer>
#include <QUrlQuery>

namespace data_report {

namespace {
constexpr int kWaitMs = 30000;
}

DataReporter *DataReporter::instance()
{
    static DataReporter reporter; // destroyed at process exit
    return &reporter;
}

bool DataReporter::initialize(const QString &reportUrl, const QString &productName, const QString &productTn,
                              const QString &guid, const QString &currentVersion, const QString &mode)
{
    reportUrl_ = reportUrl;
    productName_ = productName;
    productTn_ = productTn;
    guid_ = guid;
    currentVersion_ = currentVersion;
    mode_ = mode;
    qInfo() << QStringLiteral("DataReporter::initialize report_url=%1, product_name=%2, product_tn=%3, guid=%4, "
                              "current_version=%5, mode=%6")
                   .arg(reportUrl, productName, productTn, guid, currentVersion, mode);
    return true;
}

void DataReporter::reportKeyEvent(int event, int errcode, const QString &description)
{
    qInfo() << QStringLiteral("DataReporter::reportKeyEvent event=%1, errcode=%2, description=%3")
                   .arg(event)
                   .arg(errcode)
                   .arg(description);
    QUrl url(reportUrl_, QUrl::TolerantMode);
    QUrlQuery query;
    const QPair<QString, QString> items[] = {
        {QStringLiteral("opt"), QStringLiteral("update")},
        {QStringLiteral("event"), QString::number(event)},
        {QStringLiteral("errcode"), QString::number(errcode)},
        {QStringLiteral("description"), description},
        {QStringLiteral("guid"), guid_},
        {QStringLiteral("product_name"), productName_},
        {QStringLiteral("product_tn"), productTn_},
        {QStringLiteral("mode"), mode_},
        {QStringLiteral("currentVersion"), currentVersion_},
    };
    // Values are percent-encoded where the query syntax needs it: "&", "=", "+", "#" and blanks
    // never leave their item.
    QString text;
    for (const auto &item : items) {
        if (!text.isEmpty())
            text += QLatin1Char('&');
        text += item.first + QLatin1Char('=') + QString::fromLatin1(QUrl::toPercentEncoding(item.second, "!$'()*,;:@/?"));
    }
    url.setQuery(text, QUrl::StrictMode);
    qInfo() << QStringLiteral("DataReporter::reportKeyEvent urlString=%1").arg(url.toString(QUrl::FullyEncoded));
    if (!manager_)
        manager_ = std::make_unique<QNetworkAccessManager>();
    QNetworkReply *reply = manager_->get(QNetworkRequest(url));
    connect(reply, &QNetworkReply::finished, this, &DataReporter::onReportFinished);
    pending_.insert(reply);
}

void DataReporter::onReportFinished()
{
    auto *reply = qobject_cast<QNetworkReply *>(sender());
    if (!reply)
        return;
    qInfo() << QStringLiteral("DataReporter::onReportFinished url=%1, errcode=%2")
                   .arg(reply->url().toDisplayString(), QString::number(int(reply->error())));
    pending_.remove(reply);
    reply->deleteLater();
    if (waitLoop_.isRunning() && pending_.isEmpty())
        waitLoop_.quit();
}

bool DataReporter::unInitialize()
{
    if (!pending_.isEmpty()) {
        qInfo() << QStringLiteral("DataReporter::unInitialize wait for report complete");
        QTimer timer;
        timer.setSingleShot(true);
        timer.setInterval(kWaitMs);
        connect(&timer, &QTimer::timeout, &waitLoop_, &QEventLoop::quit);
        timer.start();
        waitLoop_.exec();
    }
    // The network manager ends here, while the application still exists.
    const QSet<QNetworkReply *> abandoned = pending_;
    pending_.clear();
    for (QNetworkReply *reply : abandoned) {
        // Abandoned, not finished: no line claims an outcome for them.
        reply->disconnect(this);
        reply->abort();
    }
    manager_.reset();
    qInfo() << QStringLiteral("DataReporter::unInitialize complete");
    return true;
}

} // namespace data_report
