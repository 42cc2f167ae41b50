// A teacher's client started again on the same data folder, in a second process: after a
// clean exit, a day later, and after a kill inside a guarded page write.
#include "StoreFixture.h"

#include "utils/localserver/tests/PeerProcess.h"

#include <QFile>
#include <QFileInfo>
#include <QJsonArray>
#include <list>

using namespace storetest;

namespace {

class TwoProcesses : public ::testing::Test
{
protected:
    QTemporaryDir temp;
    std::list<qortest::ScopedEnvironment> folders;

    void SetUp() override
    {
        ASSERT_TRUE(temp.isValid());
        const QString app = temp.filePath("app");
        ASSERT_TRUE(qortest::writeFile(app + "/app.ini", R"({"appId":"app1","startMode":"testisolated"})"));
        ASSERT_TRUE(qortest::writeFile(app + "/user_config.ini", R"({"businessServerUrl":"http://127.0.0.1:9/"})"));
        ASSERT_TRUE(qortest::writeFile(app + "/class_config.ini", R"({"classKey":"1"})"));
        folders.emplace_back("QOR_APP_DIR", app.toUtf8());
        folders.emplace_back("XDG_DATA_HOME", temp.filePath("xdg").toUtf8());
    }

    QString dataFile(const QString &name) const { return temp.filePath("xdg/persistence_peer/data/") + name; }

    // Runs the peer to its end; its report lines with the given event.
    QJsonObject run(const char *mode, uint clock, const char *event = "loaded")
    {
        PeerProcess peer("persistence_peer", {mode, QString::number(clock)});
        const QJsonObject done = peer.waitFor([](const QJsonObject &line) { return line["event"] == "done"; });
        EXPECT_FALSE(done.isEmpty()) << mode;
        return peer.waitFor([event](const QJsonObject &line) { return line["event"] == event; }, 0);
    }
};

TEST_F(TwoProcesses, ATeacherFindsTheClassAgainAndClassValuesGoADayLater)
{
    run("write", kNow);
    const QJsonObject next = run("read", kNow + 3600);
    EXPECT_EQ(next["docs"].toArray(), QJsonArray({"https://docs/lesson.pptx|Lesson|1", "5.blank||4"}));
    EXPECT_EQ(next["defaultDoc"].toArray(), QJsonArray({"https://docs/lesson.pptx", "Lesson", "3", "https://b1/;;"}));
    EXPECT_TRUE(next["pageMatches"].toBool()) << next["pageSize"].toInt();
    EXPECT_TRUE(next["readPageMatches"].toBool());
    EXPECT_EQ(next["snapshot"], "snapshot");
    EXPECT_EQ(next["startIndex"], 5);
    EXPECT_EQ(next["muteAll"], "true");
    EXPECT_EQ(next["mirror"], "true");

    // Exactly a day after the last write is not more than a day.
    const QJsonObject dayLater = run("read", kNow + kDay);
    EXPECT_EQ(dayLater["muteAll"], "true");
    EXPECT_EQ(dayLater["startIndex"], 5);
    const QJsonObject later = run("read", kNow + kDay + 1);
    EXPECT_EQ(later["muteAll"], "");
    EXPECT_EQ(later["startIndex"], 0);
    EXPECT_EQ(later["docs"].toArray(), QJsonArray());
    EXPECT_EQ(later["mirror"], "true");
}

TEST_F(TwoProcesses, AWriteKilledInsideTheGuardCostsOnlyThePageFile)
{
    run("write", kNow);
    {
        PeerProcess crashing("persistence_peer", {"crash", QString::number(kNow)});
        ASSERT_TRUE(crashing.waitForEvent("inGuardedWrite"));
        crashing.kill();
    }
    Config state;
    state.init(dataFile("serialization_state.ini"));
    EXPECT_EQ(state.value("datastate", "state").toString(), "0");
    ASSERT_GT(QFileInfo(dataFile("serialization.data-journal")).size(), 0) << "no hot journal was left";

    const QJsonObject next = run("read", kNow);
    EXPECT_FALSE(QFile::exists(dataFile("serialization.data-journal")));
    EXPECT_EQ(next["pageSize"], 0);
    EXPECT_FALSE(next["readPageMatches"].toBool());
    EXPECT_EQ(next["docs"].toArray().size(), 2);
    EXPECT_EQ(next["defaultDoc"].toArray(), QJsonArray({"https://docs/lesson.pptx", "Lesson", "3", "https://b1/;;"}));
    EXPECT_EQ(next["snapshot"], "snapshot");
    EXPECT_EQ(next["startIndex"], 5);
    EXPECT_EQ(next["muteAll"], "true");
    EXPECT_EQ(next["mirror"], "true");
    PeerProcess again("persistence_peer", {"reread", QString::number(kNow)});
    EXPECT_EQ(again.waitFor([](const QJsonObject &line) { return line["event"] == "reread"; })["page"], "fresh-page");
}

} // namespace
