// The result records: outcome codes, class status mapping, data members and their defaults.
#include "adapter/business/ResultStatus.h"

#include <gtest/gtest.h>

namespace {

const QString kFormat = QStringLiteral("yyyy-MM-dd hh:mm:ss");

TEST(ResultStatus, OutcomeOfTheReplyText)
{
    struct Case
    {
        const char *reply;
        int code;
        const char *message;
    };
    const Case cases[] = {
        {R"({"status":"ok","message":"m","time":"2020-01-02 03:04:05","data":{}})", 1, ""},
        {R"({"status":1,"message":"refused"})", 2, "refused"},
        {R"({"status":"OK","message":"caps"})", 2, "caps"},
        {R"({"status":true})", 2, ""},
        {R"(["ok"])", 2, "parse error"},
        {"not json", 2, "parse error"},
        {"", 3, ""},
    };
    for (const Case &c : cases) {
        ResultStatus record;
        record.parse(QString::fromUtf8(c.reply));
        EXPECT_EQ(record.code, c.code) << c.reply;
        EXPECT_EQ(record.message, QString::fromUtf8(c.message)) << c.reply;
    }
    ResultStatus accepted;
    accepted.parse(QStringLiteral(R"({"status":"ok","time":"2020-01-02 03:04:05"})"));
    EXPECT_EQ(accepted.time, QDateTime::fromString(QStringLiteral("2020-01-02 03:04:05"), kFormat));
}

TEST(ResultStatus, TimeNeedsTheFullFormat)
{
    for (const char *time : {"2020-1-2 3:4:5", "2020-01-02T03:04:05", "yesterday"}) {
        ResultStatus record;
        record.parse(QStringLiteral(R"({"status":"ok","time":"%1"})").arg(QString::fromLatin1(time)));
        EXPECT_EQ(record.code, 1);
        EXPECT_FALSE(record.time.isValid()) << time;
    }
}

TEST(ClassStatusResult, ClassStatusIsTheServerValuePlusOne)
{
    const QPair<const char *, int> cases[] = {{"0", 1}, {"1", 2}, {"2", 3}, {"3", 4}, {"-1", 0},
                                              {"7", 0}, {"\"1\"", 2}, {"null", 1}};
    for (const auto &c : cases) {
        ClassStatusResult record;
        record.parse(QStringLiteral(R"({"status":"ok","data":{"status":%1}})").arg(QString::fromLatin1(c.first)));
        EXPECT_EQ(record.status, c.second) << c.first;
    }
    ClassStatusResult absent;
    absent.parse(QStringLiteral(R"({"status":"ok","data":{}})"));
    EXPECT_EQ(absent.status, 1);
}

TEST(ClassStatusResult, DataMembersAndStudents)
{
    ClassStatusResult record;
    record.parse(QStringLiteral(R"({"status":"ok","time":"2021-05-06 07:08:09",
        "data":{"id":"c1","app_id":"a","room_id":"r","category":"1vsN","teacher_id":"t","teacher_name":"T",
                "start_time":"2021-05-06 07:00:00","institution_id":"12","record_mode":1,"sdktype":"zego",
                "warn_log_cnt":3,"students":[{"id":"ignored"}]},
        "students":[{"id":"s1"},{"id":"s2"},7]})"));
    EXPECT_EQ(record.code, 1);
    EXPECT_EQ(record.id, "c1");
    EXPECT_EQ(record.appId, "a");
    EXPECT_EQ(record.roomId, "r");
    EXPECT_EQ(record.type, ""); // absent: the default "1" is overwritten
    EXPECT_EQ(record.category, "1vsN");
    EXPECT_EQ(record.teacherId, "t");
    EXPECT_EQ(record.institutionId, 12);
    EXPECT_EQ(record.recordMode, 1);
    EXPECT_EQ(record.warnLogCount, "3");
    EXPECT_EQ(record.startTime, QDateTime::fromString(QStringLiteral("2021-05-06 07:00:00"), kFormat));
    ASSERT_EQ(record.students.size(), 3);
    EXPECT_EQ(record.students.at(0).value("id").toString(), "s1");
    EXPECT_EQ(record.students.at(1).value("id").toString(), "s2");
    EXPECT_TRUE(record.students.at(2).isEmpty());

    ClassStatusResult studentsInData;
    studentsInData.parse(QStringLiteral(R"({"status":"ok","data":{"students":[{"id":"s1"}]}})"));
    EXPECT_TRUE(studentsInData.students.isEmpty());

    ClassStatusResult failed;
    failed.parse(QStringLiteral("<html>"));
    EXPECT_EQ(failed.code, 2);
    EXPECT_EQ(failed.message, "parse error");
    EXPECT_EQ(failed.type, "1");
    EXPECT_EQ(failed.category, "0");
}

TEST(ResultRecords, DerivedRecordsReadTheirDataAndRefusalsStillReadIt)
{
    InstitutionInfoResult institution;
    institution.parse(QStringLiteral(R"({"status":"ok","data":{"id":9,"join_mode":1}})"));
    EXPECT_EQ(institution.institutionId, 9);
    EXPECT_EQ(institution.joinMode, 1);
    for (const char *reply : {R"({"status":"ok","data":{"join_mode":0}})", R"({"status":"ok","data":{}})"}) {
        InstitutionInfoResult other;
        other.parse(QString::fromUtf8(reply));
        EXPECT_EQ(other.joinMode, 2) << reply;
    }

    ClassActionResult action;
    action.parse(QStringLiteral(R"({"status":"no","message":"lesson date > today","data":{"app_id":"a","status":2}})"));
    EXPECT_EQ(action.code, 2);
    EXPECT_EQ(action.message, "lesson date > today");
    EXPECT_EQ(action.appId, "a");
    EXPECT_EQ(action.status, 3);

    LightWeightClassStatusResult light;
    light.parse(QStringLiteral(R"({"status":"ok","data":{"institution_id":"5","lesson_type":2,"sdk_type":"trtc"}})"));
    EXPECT_EQ(light.institutionId, 5);
    EXPECT_EQ(light.lessonType, 2);
    EXPECT_EQ(light.sdkType, "trtc");

    UploadPicResult upload;
    upload.parse(QStringLiteral(R"({"status":"ok"})"));
    EXPECT_EQ(upload.code, 1);
    EXPECT_EQ(upload.oss, "");
    UploadPicResult empty;
    empty.parse(QString());
    EXPECT_EQ(empty.code, 2);
    EXPECT_EQ(empty.message, "parse error");

    RoomMemberCountResult count;
    count.parse(QStringLiteral(R"({"status":"ok","data":"17"})"));
    EXPECT_EQ(count.count, 17);
}

} // namespace
