#pragma once
// The update service as the updater meets it, on 127.0.0.1: the check POST ("/update/check")
// answers with a description, a bare "" (nothing to offer), 404, 500 or a redirect; packages
// under "/packages/" arrive whole, cut short, corrupted, throttled, never, or stall halfway; "/common.gif" takes
// report beacons and "/tool/clientdebugfile" the multipart log upload. Everything received is kept.
#include "TestHttpServer.h"

#include <QMap>
#include <QUrlQuery>

namespace qortest {

class UpdateServer
{
public:
    enum class CheckReply { Description, EmptyString, NotFound, ServerError, Redirect, Hang };
    enum class Delivery { Whole, Cut, Corrupt, Throttled, Hang, Stall };

    struct Upload
    {
        QMap<QString, QByteArray> fields; // text parts by name
        QString fileField;
        QString fileName;
        QByteArray fileBytes;
        QByteArray fileContentType;
    };

    bool start();
    TestHttpServer &http() { return http_; }

    QString checkUrl() const { return http_.url(QStringLiteral("/update/check")); }
    QString beaconUrl() const { return http_.url(QStringLiteral("/common.gif")); }
    QString logUploadUrl() const { return http_.url(QStringLiteral("/tool/clientdebugfile")); }
    QString packageUrl(const QString &name) const { return http_.url(QStringLiteral("/packages/") + name); }

    // The redirect answer points at "/update/description"; Hang never answers.
    void setCheckReply(CheckReply reply, const QByteArray &description = QByteArray());
    void addPackage(const QString &name, const QByteArray &bytes, Delivery delivery = Delivery::Whole);

    QList<QByteArray> checkBodies() const;
    QList<QUrlQuery> beacons() const;
    QList<Upload> uploads() const;
    int packageRequests(const QString &name) const;

    // A multipart/form-data body split into its parts.
    static Upload parseMultipart(const QByteArray &contentType, const QByteArray &body);

private:
    TestHttpServer http_;
};

} // namespace qortest
