#include "TestSupport.h"
#include "UpdateServer.h"

#include <QEventLoop>
#include <QHttpMultiPart>
#include <QNetworkAccessManager>
#include <QNetworkReply>

#include <gtest/gtest.h>

namespace {

struct Answer
{
    QNetworkReply::NetworkError error = QNetworkReply::NoError;
    QByteArray body;
    int status = 0;
};

Answer fetch(QNetworkAccessManager &manager, const QNetworkRequest &request, const QByteArray *post = nullptr,
             QHttpMultiPart *multi = nullptr)
{
    QNetworkReply *reply = multi ? manager.post(request, multi) : post ? manager.post(request, *post) : manager.get(request);
    QEventLoop loop;
    QObject::connect(reply, &QNetworkReply::finished, &loop, &QEventLoop::quit);
    loop.exec();
    Answer a{reply->error(), reply->readAll(), reply->attribute(QNetworkRequest::HttpStatusCodeAttribute).toInt()};
    reply->deleteLater();
    return a;
}

} // namespace

TEST(UpdateServer, KeepsBodiesAndAnswersWholeCutAndCloseDelimited)
{
    qortest::UpdateServer server;
    ASSERT_TRUE(server.start());
    QNetworkAccessManager manager;
    const QByteArray payload = qortest::TestHttpServer::patternBytes(0, 100000);

    QNetworkRequest check{QUrl(server.checkUrl())};
    check.setHeader(QNetworkRequest::ContentTypeHeader, "application/x-www-form-urlencoded");
    const QByteArray form = QByteArray("pn=a&tn=7").repeated(2000);
    EXPECT_EQ(fetch(manager, check, &form).status, 404);
    ASSERT_EQ(server.checkBodies().size(), 1);
    EXPECT_EQ(server.checkBodies().first(), form);

    server.addPackage("whole.zip", payload);
    server.addPackage("cut.zip", payload, qortest::UpdateServer::Delivery::Cut);
    const Answer whole = fetch(manager, QNetworkRequest(QUrl(server.packageUrl("whole.zip"))));
    EXPECT_EQ(whole.error, QNetworkReply::NoError);
    EXPECT_EQ(whole.body, payload);
    const Answer cut = fetch(manager, QNetworkRequest(QUrl(server.packageUrl("cut.zip"))));
    EXPECT_NE(cut.error, QNetworkReply::NoError);
    EXPECT_LT(cut.body.size(), payload.size());

    qortest::TestHttpServer::Response closing = qortest::TestHttpServer::Response::ok(payload);
    closing.closeDelimited = true;
    server.http().route("/closing", closing);
    const Answer delimited = fetch(manager, QNetworkRequest(QUrl(server.http().url("/closing"))));
    EXPECT_EQ(delimited.error, QNetworkReply::NoError);
    EXPECT_EQ(delimited.body, payload);
}

TEST(UpdateServer, SplitsTheMultipartLogUpload)
{
    qortest::UpdateServer server;
    ASSERT_TRUE(server.start());
    QNetworkAccessManager manager;
    auto *multi = new QHttpMultiPart(QHttpMultiPart::FormDataType);
    QHttpPart text;
    text.setHeader(QNetworkRequest::ContentDispositionHeader, "form-data; name=\"md5\"");
    text.setBody("0123");
    multi->append(text);
    QHttpPart file;
    file.setHeader(QNetworkRequest::ContentTypeHeader, "application/octet-stream");
    file.setHeader(QNetworkRequest::ContentDispositionHeader, "form-data; name=\"dump\"; filename=\"t.zip\"");
    file.setBody(QByteArray("zip\r\n--bytes", 12));
    multi->append(file);
    fetch(manager, QNetworkRequest(QUrl(server.logUploadUrl())), nullptr, multi);
    delete multi;
    ASSERT_EQ(server.uploads().size(), 1);
    const qortest::UpdateServer::Upload upload = server.uploads().first();
    EXPECT_EQ(upload.fields.value("md5"), "0123");
    EXPECT_EQ(upload.fileField, "dump");
    EXPECT_EQ(upload.fileName, "t.zip");
    EXPECT_EQ(upload.fileBytes, QByteArray("zip\r\n--bytes", 12));
}
