// The multipart file uploader against the loopback business server.
#include "adapter/business/uploader/BasicFileUploader.h"

#include "BusinessServer.h"
#include "TestSupport.h"

#include <QSignalSpy>
#include <QTemporaryDir>
#include <gtest/gtest.h>

namespace {

using qortest::BusinessServer;

class Uploader : public ::testing::Test
{
protected:
    BusinessServer server;
    QTemporaryDir files;

    void SetUp() override { ASSERT_TRUE(server.start()); }

    QString file(const QString &name, const QByteArray &content)
    {
        const QString path = files.filePath(QStringLiteral("sub/") + name);
        EXPECT_TRUE(qortest::writeFile(path, content));
        return path;
    }
};

TEST_F(Uploader, TextItemsInKeyOrderThenTheFile)
{
    BasicFileUploader uploader;
    QSignalSpy finished(&uploader, &BasicFileUploader::finished);
    QSignalSpy progress(&uploader, &BasicFileUploader::uploadProgress);
    const QByteArray content(50000, 'v');
    uploader.upload(server.url("/teacher/class/mp3/upload"),
                    {{"teacher_id", "t1"}, {"provider", "lesson"}, {"lesson_id", "c1"}}, "audio/amr",
                    file("answer.amr", content), QString());
    ASSERT_TRUE(qortest::waitUntil([&] { return finished.count() == 1; }));
    EXPECT_FALSE(progress.isEmpty());
    EXPECT_TRUE(uploader.readReplyText().contains("\"oss\""));

    const BusinessServer::Request request = server.requests("/teacher/class/mp3/upload").first();
    EXPECT_EQ(request.fieldNames(), QStringList({"lesson_id", "provider", "teacher_id", "file"}));
    EXPECT_FALSE(request.hasHeader("Authorization"));
    const BusinessServer::Part part = request.parts.last();
    EXPECT_EQ(part.disposition, R"(form-data; name="file"; filename="answer.amr")");
    EXPECT_EQ(part.contentType, "audio/amr");
    EXPECT_EQ(part.body, content);
}

TEST_F(Uploader, TokenGoesAsBearer)
{
    BasicFileUploader uploader;
    QSignalSpy finished(&uploader, &BasicFileUploader::finished);
    uploader.upload(server.url("/snapshot"), {}, "image/png", file("s.png", "png"), "tok");
    ASSERT_TRUE(qortest::waitUntil([&] { return finished.count() == 1; }));
    EXPECT_EQ(server.requests("/snapshot").first().header("Authorization"), "Bearer tok");
}

TEST_F(Uploader, MissingFileOnlyReportsThatItCannotBeOpened)
{
    BasicFileUploader uploader;
    QSignalSpy failed(&uploader, &BasicFileUploader::openFileFailed);
    QSignalSpy finished(&uploader, &BasicFileUploader::finished);
    uploader.upload(server.url("/teacher/class/mp3/upload"), {{"provider", "lesson"}}, "audio/amr",
                    files.filePath("missing.amr"), QString());
    EXPECT_EQ(failed.count(), 1);
    // A later upload's answer from the same server comes after anything the failed one queued.
    BasicFileUploader later;
    QSignalSpy laterFinished(&later, &BasicFileUploader::finished);
    later.upload(server.url("/snapshot"), {}, "image/png", file("s.png", "png"), QString());
    ASSERT_TRUE(qortest::waitUntil([&] { return laterFinished.count() == 1; }));
    EXPECT_EQ(finished.count(), 0);
    EXPECT_EQ(server.requests().size(), 1);
    EXPECT_EQ(server.requests("/teacher/class/mp3/upload").size(), 0);
}

TEST_F(Uploader, TransportErrorsArePassedOnBeforeFinished)
{
    server.setFault("/teacher/class/mp3/upload", BusinessServer::Fault::Error500);
    BasicFileUploader uploader;
    QStringList order;
    QObject::connect(&uploader, &BasicFileUploader::error, [&](QNetworkReply::NetworkError e) {
        order << QStringLiteral("error %1").arg(int(e));
    });
    QObject::connect(&uploader, &BasicFileUploader::finished, [&] { order << QStringLiteral("finished"); });
    uploader.upload(server.url("/teacher/class/mp3/upload"), {}, "audio/amr", file("a.amr", "x"), QString());
    ASSERT_TRUE(qortest::waitUntil([&] { return order.contains("finished"); }));
    EXPECT_EQ(order, QStringList({QStringLiteral("error %1").arg(int(QNetworkReply::InternalServerError)), "finished"}));
}

} // namespace
