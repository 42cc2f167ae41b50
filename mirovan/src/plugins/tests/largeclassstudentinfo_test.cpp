// The student model of a large class: one record per uid, the rows the member list page gets.
#include "logtext/LoggedMessage.h"
#include "plugins/LargeClassStudentInfo.h"
#include "tests/LogCapture.h"
#include "utils/utility/Utility.h"

#include <QJsonArray>
#include <QJsonDocument>
#include <QJsonObject>
#include <gtest/gtest.h>

namespace {

// Stores student records in the LargeClassStudentInfo singleton and reads them back through its
// getters and through memberDataJs(), the text meant for the page. rows() parses that text as
// JSON, so a test that uses it also proves the text well formed. Records are keyed by uid, and the
// setters work on records added earlier, so addStudent comes first. The singleton is cleared
// before and after each test.
class LargeClassStudentInfoTest : public ::testing::Test
{
protected:
    void SetUp() override { info()->clear(); }
    void TearDown() override { info()->clear(); }
    static LargeClassStudentInfo *info() { return LargeClassStudentInfo::instance(); }

    static LargeClassStudent record(const QString &uid)
    {
        LargeClassStudent r;
        r.uid = uid;
        r.uname = QStringLiteral("Name ") + uid;
        return r;
    }

    // A parse error is recorded with EXPECT, since the ASSERT macros work only in functions that
    // return void. The result is then an empty array, and the caller's own checks fail too.
    static QJsonArray rows()
    {
        QJsonParseError error{};
        const QJsonDocument doc = QJsonDocument::fromJson(info()->memberDataJs().toUtf8(), &error);
        EXPECT_EQ(error.error, QJsonParseError::NoError);
        return doc.object().value(QStringLiteral("data")).toArray();
    }
};

TEST_F(LargeClassStudentInfoTest, AKnownUidIsListedOnceAndItsRecordReplaced)
{
    info()->addStudent(record(QStringLiteral("a")));
    info()->addStudent(record(QStringLiteral("b")));
    LargeClassStudent again = record(QStringLiteral("a"));
    again.uname = QStringLiteral("Renamed");
    info()->addStudent(again);
    EXPECT_EQ(info()->order(), (QStringList{"a", "b"}));
    const QJsonArray data = rows();
    ASSERT_EQ(data.size(), 2);
    int named = 0;
    // Names travel base64 encoded, so the comparison is made in that form. Counting the matches
    // leaves the order of the rows open; zero would mean that the old record was kept.
    for (const QJsonValue &row : data)
        named += row.toObject().value("uname").toString() == base64EncodeText(QStringLiteral("Renamed")) ? 1 : 0;
    EXPECT_EQ(named, 1);
}

TEST_F(LargeClassStudentInfoTest, RowsCarryEveryFieldWithItsType)
{
    LargeClassStudent r = record(QStringLiteral("s1"));
    r.avatar = QStringLiteral("http://a/p.png");
    r.muted = true;
    r.handup = true;
    r.canTalk = true;
    r.talkNum = 3;
    r.device = 7;
    info()->addStudent(r);
    const QJsonObject row = rows().at(0).toObject();
    EXPECT_EQ(row.value("uid").toString(), "s1");
    EXPECT_EQ(row.value("uname").toString(), base64EncodeText(r.uname));
    EXPECT_EQ(row.value("avatar").toString(), r.avatar);
    // The types are uneven and the page depends on them: muted is the text "true", while handup,
    // canTalk and talking are the numbers 1 or 0. talking was not set above and gives 0.
    EXPECT_EQ(row.value("muted").toString(), "true");
    EXPECT_EQ(row.value("device").toInt(), 7);
    EXPECT_EQ(row.value("talkNum").toInt(), 3);
    EXPECT_EQ(row.value("handup").toInt(), 1);
    EXPECT_EQ(row.value("canTalk").toInt(), 1);
    EXPECT_EQ(row.value("talking").toInt(), 0);
}

TEST_F(LargeClassStudentInfoTest, ServerTextsCannotLeaveTheirStrings)
{
    // Written out raw, this uid would close its string, the row, the list and the enclosing call,
    // and the rest would run as script.
    LargeClassStudent r = record(QStringLiteral("x\"}]});alert(1);//"));
    // U+2028 and U+2029 may stand unescaped in JSON but end a line in older JavaScript, where they
    // break a string literal. The text must therefore hold them escaped, and parsing must bring
    // them back.
    r.avatar = QStringLiteral("http://a/\u2028line\u2029'.png");
    r.uname = QStringLiteral("O'Brien \u674e");
    info()->addStudent(r);
    const QString text = info()->memberDataJs();
    EXPECT_FALSE(text.contains(QChar(0x2028)));
    EXPECT_FALSE(text.contains(QChar(0x2029)));
    const QJsonObject row = rows().at(0).toObject();
    EXPECT_EQ(row.value("uid").toString(), r.uid);
    EXPECT_EQ(row.value("avatar").toString(), r.avatar);
    EXPECT_EQ(base64DecodeText(row.value("uname").toString()), r.uname);
}

TEST_F(LargeClassStudentInfoTest, SettersOfUnknownUidsChangeNothingAndEmptyUidReachesAll)
{
    info()->addStudent(record(QStringLiteral("a")));
    info()->addStudent(record(QStringLiteral("b")));
    // A setter must not create a record for a uid it does not find.
    info()->setTalking(QStringLiteral("zz"), true);
    info()->setHandup(QStringLiteral("zz"), true);
    EXPECT_FALSE(info()->contains(QStringLiteral("zz")));
    info()->setCanTalk(QString(), true);
    EXPECT_TRUE(info()->canTalk(QStringLiteral("a")) && info()->canTalk(QStringLiteral("b")));
    // Only a goes offline: the online count falls from 2 to 1, and the rows leave out offline
    // students, so one remains.
    info()->setOnline(QStringLiteral("a"), false);
    EXPECT_EQ(info()->onlineCount(), 1);
    EXPECT_EQ(rows().size(), 1);
}

TEST_F(LargeClassStudentInfoTest, AMutedUidFromTheServerStaysOnItsLogLine)
{
    const QString uid = QStringLiteral("s1\nforged: line");
    info()->addStudent(record(uid));
    LogCapture log;
    // The record is found by the raw uid with its line break; only the logged form is escaped.
    info()->updateMuteState(uid, true);
    const QStringList lines = log.messagesWith(QStringLiteral("LargeClassStudentInfo mute user:"));
    ASSERT_EQ(lines.size(), 1);
    EXPECT_EQ(lines.first(), QStringLiteral("LargeClassStudentInfo mute user: ") + loggedMessage(uid) + " true");
}

} // namespace
