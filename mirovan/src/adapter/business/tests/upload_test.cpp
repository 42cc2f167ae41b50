// Picture uploads against the loopback servers: the start notice, the streamed file part,
// progress, results under the caller's tag, failures and the manager replacement.
#include "BusinessFixture.h"

#include "mirovan/ReportBeacons.h"
#include "utils/utility/Utility.h"

#include <QNetworkAccessManager>
#include <QNetworkReply>

#include <QTemporaryDir>
#include <gtest/gtest.h>

using namespace businesstest;

namespace {

class PictureUpload : public BusinessFixture
{
protected:
    QTemporaryDir files;

    QString picture(const QString &name, int bytes = 200000)
    {
        const QString path = files.filePath(name);
        QByteArray content(bytes, '\0');
        for (int i = 0; i < bytes; ++i)
            content[i] = char(i * 7);
        EXPECT_TRUE(qortest::writeFile(path, content));
        return path;
    }
    UploadPicInfo info(const QString &tag, const QString &fileName, const QString &path) const
    {
        UploadPicInfo info;
        info.width = 640;
        info.height = 480;
        info.filename = fileName;
        info.localPath = path;
        info.sendertag = tag;
        return info;
    }
};

TEST_F(PictureUpload, StartNoticeFilePartAndAddress)
{
    begin();
    QSignalSpy started(business, &BusinessService::signal_UploadpicStart);
    QSignalSpy progress(business, &BusinessService::signal_UploadpicProcess);
    QSignalSpy finished(business, &BusinessService::signal_UploadpicFinished);
    const QString path = picture("board.jpg");
    const UploadPicResult result = business->uploadPicture("dablo", info("dablo", "a1.jpg", path), "0", "t1", "c1", token());
    EXPECT_EQ(result.code, 0);
    ASSERT_EQ(started.count(), 1);
    EXPECT_EQ(started.first().at(0).toString(), "dablo");
    EXPECT_EQ(started.first().at(4).toByteArray(), qortest::readFile(path).toBase64());
    ASSERT_TRUE(waitFor(finished));
    EXPECT_EQ(finished.first(), QList<QVariant>({"dablo", "a1.jpg", server.url("/files/a1.jpg"), 640, 480}));
    for (const QList<QVariant> &step : qAsConst(progress)) {
        EXPECT_EQ(step.at(0).toString(), "dablo");
        EXPECT_LT(step.at(2).toInt(), 100);
    }

    const BusinessServer::Request request = server.requests("/file/upload").first();
    EXPECT_TRUE(request.problems.isEmpty()) << request.problems.join(',').toStdString();
    EXPECT_EQ(request.fieldNames(), QStringList({"provider", "version", "institution_id", "user_id", "lesson_id",
                                                 "lesson_type", "third_token", "image", "trace_id"}));
    const BusinessServer::Part file = request.parts.at(7);
    EXPECT_EQ(file.contentType, "image/jpeg");
    EXPECT_EQ(file.disposition, R"(form-data; name="image"; filename="a1.jpg")");
    EXPECT_EQ(file.body, qortest::readFile(path));
}

// A reply the service did not post: its progress carries no tag, and only its percentages matter.
class ProgressOnlyReply : public QNetworkReply
{
public:
    void abort() override {}

protected:
    qint64 readData(char *, qint64) override { return -1; }
};

TEST_F(PictureUpload, ProgressIsAWholePercentBelowAHundred)
{
    begin();
    ProgressOnlyReply reply;
    ASSERT_TRUE(QObject::connect(&reply, SIGNAL(uploadProgress(qint64, qint64)), business,
                                 SLOT(OnUploadPicProgress(qlonglong, qlonglong))));
    QSignalSpy progress(business, &BusinessService::signal_UploadpicProcess);
    struct Step
    {
        qint64 sent, total;
        int percent; // -1: not reported
    };
    const Step steps[] = {
        {0, 0, 0},   {0, -1, 0},  {1, 3, 33},  {199, 200, 99}, {200, 200, -1},
        {3000000000LL, 4000000000LL, 75}, // past 32 bits
    };
    for (const Step &step : steps) {
        progress.clear();
        emit reply.uploadProgress(step.sent, step.total);
        if (step.percent < 0) {
            EXPECT_TRUE(progress.isEmpty()) << step.sent << "/" << step.total;
            continue;
        }
        ASSERT_EQ(progress.count(), 1) << step.sent << "/" << step.total;
        EXPECT_EQ(progress.first().at(2).toInt(), step.percent) << step.sent << "/" << step.total;
        EXPECT_EQ(progress.first().at(0).toString() + progress.first().at(1).toString(), "");
    }
}

TEST_F(PictureUpload, FileNamesCannotBreakTheirHeader)
{
    begin();
    QSignalSpy finished(business, &BusinessService::signal_UploadpicFinished);
    business->uploadPicture("im", info("im", "a\"; name=\"x\r\nb.jpg", picture("p.jpg", 100)), "0", "t1", "c1", token());
    ASSERT_TRUE(waitFor(finished));
    const BusinessServer::Part file = server.requests("/file/upload").first().parts.at(7);
    EXPECT_EQ(file.disposition, R"(form-data; name="image"; filename="a%22; name=%22x%0D%0Ab.jpg")");
    EXPECT_EQ(file.name, "image");
}

TEST_F(PictureUpload, MissingFileFailsAtOnceWithoutARequest)
{
    begin();
    QSignalSpy started(business, &BusinessService::signal_UploadpicStart);
    QSignalSpy finished(business, &BusinessService::signal_UploadpicFinished);
    const UploadPicResult result =
        business->uploadPicture("im", info("im", "x.jpg", files.filePath("none.jpg")), "0", "t1", "c1", token());
    EXPECT_EQ(result.code, 2);
    ASSERT_EQ(started.count(), 1);
    EXPECT_TRUE(started.first().at(4).toByteArray().isEmpty());
    ASSERT_EQ(finished.count(), 1);
    EXPECT_EQ(finished.first(), QList<QVariant>({"im", "x.jpg", "", 0, 0}));
    ASSERT_TRUE(repliesHandled());
    EXPECT_EQ(server.requestCount("/file/upload"), 0);
}

TEST_F(PictureUpload, UploadsInFlightReportUnderTheirOwnTags)
{
    begin();
    QSignalSpy finished(business, &BusinessService::signal_UploadpicFinished);
    server.setFault("/file/upload", Fault::Delay, 1, 300);
    business->uploadPicture("dablo", info("dablo", "first.jpg", picture("1.jpg")), "0", "t1", "c1", token());
    ASSERT_TRUE(qortest::waitUntil([&] { return server.requestCount("/file/upload") == 1; }));
    business->uploadPicture("im", info("im", "second.jpg", picture("2.jpg")), "0", "t1", "c1", token());
    ASSERT_TRUE(waitFor(finished, 2));
    EXPECT_EQ(finished.at(0), QList<QVariant>({"im", "second.jpg", server.url("/files/second.jpg"), 640, 480}));
    EXPECT_EQ(finished.at(1), QList<QVariant>({"dablo", "first.jpg", server.url("/files/first.jpg"), 640, 480}));
}

TEST_F(PictureUpload, RefusalsReportAnUploadTip)
{
    begin();
    QList<QVariantMap> reports;
    const QMetaObject::Connection connection = QObject::connect(
        ReportManager::instance(), &ReportManager::signal_ReportMessage, [&](const QString &mUrl) { reports.append(beaconFields(mUrl)); });
    QSignalSpy finished(business, &BusinessService::signal_UploadpicFinished);
    const QPair<const char *, const char *> replies[] = {
        {R"({"status":"ok"})", ""}, // accepted, but no address
        {R"({"status":1,"message":"quota"})", "upload_pic_api_error:quota"},
        {"<html>", "upload_pic_api_error:parse error"},
    };
    for (const auto &reply : replies) {
        finished.clear();
        reports.clear();
        server.setReply("/file/upload", QByteArray(reply.first), 1);
        business->uploadPicture("im", info("im", "r.jpg", picture("r.jpg", 100)), "0", "t1", "c1", token());
        ASSERT_TRUE(waitFor(finished));
        EXPECT_EQ(finished.first(), QList<QVariant>({"im", "r.jpg", "", 640, 480})) << reply.first;
        if (QByteArray(reply.second).isEmpty())
            continue;
        EXPECT_TRUE(qortest::waitUntil([&] {
            for (const QVariantMap &fields : reports) {
                if (fields.value("message").toString() == QString::fromLatin1(reply.second))
                    return true;
            }
            return false;
        })) << reply.first;
    }
    QObject::disconnect(connection);
}

TEST_F(PictureUpload, ATransportFailureReplacesTheManagerAndEndsTheOtherRequests)
{
    begin();
    QSignalSpy finished(business, &BusinessService::signal_UploadpicFinished);
    QSignalSpy remoteRead(business, &BusinessService::signal_getRemoteRawDataOK);
    server.setFault("/comment/get/value", Fault::Hang);
    business->getRemoteRawData(1, 0, "c1");
    ASSERT_TRUE(qortest::waitUntil([&] { return server.requestCount("/comment/get/value") == 1; }));
    QNetworkAccessManager *before = business->networkManager();

    server.setFault("/file/upload", Fault::Error500, 1);
    business->uploadPicture("im", info("im", "f.jpg", picture("f.jpg", 100)), "0", "t1", "c1", token());
    ASSERT_TRUE(waitFor(finished, 2));
    // The error slot names the upload; the finished slot that follows no longer can.
    EXPECT_EQ(finished.at(0), QList<QVariant>({"im", "f.jpg", "", 640, 480}));
    EXPECT_EQ(finished.at(1), QList<QVariant>({"", "", "", 0, 0}));
    EXPECT_NE(business->networkManager(), before);
    // The read that hung ends with the manager too: its receiver gets the empty text it can judge.
    ASSERT_TRUE(waitFor(remoteRead));
    ASSERT_TRUE(repliesHandled());
    ASSERT_EQ(remoteRead.count(), 1);
    EXPECT_TRUE(remoteRead.first().first().toString().isEmpty());

    finished.clear();
    business->uploadPicture("im", info("im", "g.jpg", picture("g.jpg", 100)), "0", "t1", "c1", token());
    ASSERT_TRUE(waitFor(finished));
    EXPECT_EQ(finished.first().at(2).toString(), server.url("/files/g.jpg"));
}

} // namespace
