// The interactive lesson's class-board model: scores, ranks, JSON and its model file.
#include "TestSupport.h"
#include "plugins/QMT/ClassBoardInfo.h"

#include <QDir>
#include <QFile>
#include <QJsonDocument>
#include <QStandardPaths>
#include <QTemporaryDir>
#include <gtest/gtest.h>

namespace {

// Gives each test a data folder of its own, so model files left by one test cannot be loaded by
// another.
class ClassBoardInfoTest : public ::testing::Test
{
protected:
    QTemporaryDir home;

    void SetUp() override
    {
        ASSERT_TRUE(home.isValid());
        // QStandardPaths takes the data folder from this variable on Linux, so it must be set
        // before a model works out its file path.
        qputenv("XDG_DATA_HOME", QFile::encodeName(home.path()));
    }

    // A model saves on the pool as it goes: the save lands before the folder is removed.
    void TearDown() override { ClassBoardInfo::waitForWrites(); }

    // Name and avatar follow from the id, and the status starts at 1, the StudentInfo default.
    static QSharedPointer<StudentInfo> student(const QString &id)
    {
        return QSharedPointer<StudentInfo>::create(id, "Name " + id, "avatar-" + id);
    }

    // A file that is missing or unreadable gives an empty object, so the checks on its keys fail
    // instead of the helper.
    static QJsonObject readFile(const QString &path)
    {
        QFile file(path);
        return file.open(QIODevice::ReadOnly) ? QJsonDocument::fromJson(file.readAll()).object() : QJsonObject();
    }
};

} // namespace

TEST_F(ClassBoardInfoTest, ARepeatedScoreReplacesItsShareOfTheTotal)
{
    StudentInfo s("s1", "One", "");
    // The total runs 10, then 30, then 30 - 10 + 5 = 25, as the second score for test 1 takes the
    // first one's share out.
    s.addScore(1, 10);
    s.addScore(2, 20);
    s.addScore(1, 5);
    EXPECT_EQ(s.totalScore(), 25);
    EXPECT_EQ(s.scores(), (QMap<int, int>{{1, 5}, {2, 20}}));
    // Asking for a test without a score makes an entry of 0.
    EXPECT_EQ(s.score(7), 0);
    // The whole-map comparison has to stand before score(7), whose lookup inserts the key 7.
    EXPECT_TRUE(s.scores().contains(7));
}

TEST_F(ClassBoardInfoTest, GroupsSumTheirMembersAndRankThem)
{
    ClassBoardInfo info("c1");
    auto a = student("a"), b = student("b"), c = student("c");
    for (const auto &s : {a, b, c})
        ASSERT_TRUE(info.addStudent(s));
    // This is another object with the id "a", so the refusal must go by id and not by pointer.
    EXPECT_FALSE(info.addStudent(student("a")));
    a->addScore(1, 10);
    b->addScore(1, 30);
    c->addScore(1, 20);
    auto red = QSharedPointer<GroupInfo>::create("g1", "Red", 2);
    auto blue = QSharedPointer<GroupInfo>::create("g2", "Blue", 2);
    ASSERT_TRUE(red->addStudent(a));
    ASSERT_TRUE(red->addStudent(c));
    EXPECT_TRUE(red->isFull());
    ASSERT_TRUE(blue->addStudent(b));
    info.addGroup(red);
    info.addGroup(blue);
    // Red holds a and c, so test 1 gives 10 + 20 = 30. Blue gets no such call, although b alone
    // also has 30.
    red->updateScore(1);
    EXPECT_EQ(red->score(1), 30);
    EXPECT_EQ(red->totalScore(), 30);
    const auto ranked = info.rankedStudents();
    // The student totals are b 30, c 20 and a 10, and the highest comes first.
    EXPECT_EQ(ranked.first()->id(), "b");
    EXPECT_EQ(ranked.last()->id(), "a");
    EXPECT_EQ(info.rankedGroups().first()->id(), "g1");
    // Equal ranks come out in reverse member order; a member without a rank comes first.
    a->setRank(1, 2);
    c->setRank(1, 2);
    // Red took a before c, so with both at rank 2 the expected order is c, a.
    QStringList order;
    for (const auto &s : red->studentsByRank(1))
        order << s->id();
    EXPECT_EQ(order, QStringList({"c", "a"}));
}

TEST_F(ClassBoardInfoTest, StudentJsonNamesTheGroupOnlyWhileItExists)
{
    ClassBoardInfo info("c1");
    auto s = student("s1");
    info.addStudent(s);
    EXPECT_TRUE(info.studentJson("nobody").isEmpty());
    EXPECT_FALSE(info.studentJson("s1").contains("gid"));
    {
        // This pointer is the group's only owner: info never receives the group and the student
        // links to it weakly. At the closing brace the group dies, the link expires and "gid" must
        // disappear from the JSON.
        auto group = QSharedPointer<GroupInfo>::create("g1", "Red", 4);
        group->addStudent(s);
        EXPECT_EQ(info.studentJson("s1").value("gname").toString(), "Red");
    }
    EXPECT_FALSE(info.studentJson("s1").contains("gid"));
}

TEST_F(ClassBoardInfoTest, SavedModelLoadsBackWithThePresentCountedAway)
{
    QString path;
    {
        ClassBoardInfo info("c1_5");
        // Nothing has been saved for this id in the fresh folder, so a missing file has to count
        // as a successful load.
        ASSERT_TRUE(info.load());
        auto present = student("s1");
        present->addScore(1, 10);
        present->addScore(2, 20);
        present->setRank(1, 3);
        auto left = student("s2");
        left->setStatus(3);
        info.addStudent(present);
        info.addStudent(left);
        auto group = QSharedPointer<GroupInfo>::create("g1", "Red", 4);
        group->addStudent(present);
        group->setScore(1, 10);
        info.addGroup(group);
        info.setPraiseCount(7);
        // The path is copied out because the model ends with this block.
        path = info.filePath();
    } // saves once more
    // The save made at the model's end runs on the pool; loading before it lands could read an
    // older file.
    ClassBoardInfo::waitForWrites();
    EXPECT_TRUE(path.startsWith(QStandardPaths::writableLocation(QStandardPaths::AppDataLocation))) << path.toStdString();
    EXPECT_TRUE(path.endsWith("classboardinfoc1_5"));
    ClassBoardInfo again("c1_5");
    ASSERT_TRUE(again.load());
    EXPECT_EQ(again.praiseCount(), 7);
    ASSERT_EQ(again.students().size(), 2);
    const auto s1 = again.student("s1");
    // s1 was saved with status 1 and must come back as 2, while the 3 of s2 is kept.
    EXPECT_EQ(s1->status(), 2);
    EXPECT_EQ(again.student("s2")->status(), 3);
    EXPECT_EQ(s1->totalScore(), 30);
    EXPECT_EQ(s1->scores(), (QMap<int, int>{{1, 10}, {2, 20}}));
    EXPECT_EQ(s1->ranks().value(1), 3);
    ASSERT_EQ(again.groups().size(), 1);
    // Compares pointers: the group must hold the same object as the student list, or a score added
    // through one would not show in the other.
    EXPECT_EQ(again.groups().first()->students().first(), s1);
    EXPECT_EQ(again.studentJson("s1").value("gid").toString(), "g1");
}

TEST_F(ClassBoardInfoTest, LoadingKeepsTheSavedTotalBesideTheScores)
{
    // The total is taken as saved; restoring the scores must not add them to it again.
    const QString path = ClassBoardInfo("c3").filePath();
    // The temporary model made for its path also saves itself when it ends. That save must land
    // first, or it could overwrite the file written below.
    ClassBoardInfo::waitForWrites();
    QDir().mkpath(QFileInfo(path).absolutePath());
    ASSERT_TRUE(qortest::writeFile(path, R"({"praiseCount":0,"groups":[],"students":[{"id":"s1","name":"n","avatar":"",)"
                                         R"("status":3,"scores":{"1":10,"2":20},"ranks":{},"praise":2,"totalScore":99}]})"));
    ClassBoardInfo info("c3");
    ASSERT_TRUE(info.load());
    const auto s1 = info.student("s1");
    ASSERT_TRUE(s1);
    // 99 differs on purpose from 10 + 20 = 30: a recomputed total would give 30, and scores added
    // on top of the saved one 129.
    EXPECT_EQ(s1->totalScore(), 99);
    EXPECT_EQ(s1->scores(), (QMap<int, int>{{1, 10}, {2, 20}}));
    // The file has no key for this rank, so it stays at its initial 0.
    EXPECT_EQ(s1->withinGroupRank(), 0);
    EXPECT_EQ(s1->praise(), 2);
}

TEST_F(ClassBoardInfoTest, TheFileNameCannotLeaveTheDataFolder)
{
    // Each dot, slash and space becomes an underscore: "../../" gives six, then "etc", "_", "x",
    // "_" and "y".
    ClassBoardInfo info("../../etc/x y");
    const QString folder = QStandardPaths::writableLocation(QStandardPaths::AppDataLocation);
    // A separator left in the name would move the file to another folder, which this comparison
    // would show.
    EXPECT_EQ(QFileInfo(info.filePath()).absolutePath(), QDir(folder).absolutePath());
    EXPECT_EQ(QFileInfo(info.filePath()).fileName(), "classboardinfo______etc_x_y");
}

TEST_F(ClassBoardInfoTest, MalformedFilesLoadWhatIsSoundAndNothingElse)
{
    // The three numbers are the students, groups and praise expected after loading; a null logged
    // means the log is not checked for that case.
    struct Case {
        const char *name;
        QByteArray text;
        int students, groups, praise;
        const char *logged = nullptr;
    } cases[] = {
        {"not json", "{students", 0, 0, 0, "unterminated object"},
        {"not an object", "[1,2]", 0, 0, 0, "not a JSON object"},
        {"a key missing", R"({"students":[],"groups":[]})", 0, 0, 0},
        {"lists not arrays", R"({"students":{},"groups":[],"praiseCount":4})", 0, 0, 4},
        {"incomplete entries and strangers",
         R"({"praiseCount":1,"students":[{"id":"s1","name":"n","avatar":"","status":1,"scores":{},"ranks":{},)"
         R"("praise":0,"totalScore":0},{"id":"s2"},{"id":"s1","name":"dup","avatar":"","status":1,"scores":{},)"
         R"("ranks":{},"praise":0,"totalScore":0}],"groups":[{"id":"g1","name":"G","students":[{"id":"s1"},)"
         R"({"id":"ghost"}],"scores":{},"ranks":{},"maxcount":4,"totalScore":0},{"id":"g2"}]})",
         1, 1, 1},
        {"a group listed twice",
         R"({"praiseCount":0,"students":[{"id":"s1","name":"n","avatar":"","status":1,"scores":{},"ranks":{},)"
         R"("praise":0,"totalScore":0}],"groups":[{"id":"g1","name":"G","students":[{"id":"s1"}],"scores":{},)"
         R"("ranks":{},"maxcount":4,"totalScore":0},{"id":"g1","name":"again","students":[{"id":"s1"}],)"
         R"("scores":{},"ranks":{},"maxcount":4,"totalScore":0}]})",
         1, 1, 0},
    };
    // All the cases use the id "c9" and so the same file, which is why pending saves are waited
    // for both before writing it and after the model ends.
    for (const Case &c : cases) {
        SCOPED_TRACE(c.name);
        {
            const QString path = ClassBoardInfo("c9").filePath();
            ClassBoardInfo::waitForWrites();
            QDir().mkpath(QFileInfo(path).absolutePath());
            ASSERT_TRUE(qortest::writeFile(path, c.text));
            ClassBoardInfo info("c9");
            // Must exist before load() to catch the line that load() logs.
            qortest::LogCapture log;
            // Loading reports success even for broken text; what was unusable shows only in the
            // counts and the log.
            EXPECT_TRUE(info.load());
            if (c.logged)
                EXPECT_TRUE(log.contains(QStringLiteral("not a model file: ") + path + " " + c.logged)) << log.text().toStdString();
            EXPECT_EQ(info.students().size(), c.students);
            EXPECT_EQ(info.groups().size(), c.groups);
            EXPECT_EQ(info.praiseCount(), c.praise);
            // Both cases with one group name s1 in it. The incomplete s2 and g2 and the unknown
            // "ghost" are dropped, and of two entries with one id the first wins: the name stays
            // "n", not "dup", and the group "G", not "again".
            if (c.groups == 1) {
                EXPECT_EQ(info.groups().first()->students().size(), 1);
                EXPECT_EQ(info.student("s1")->name(), "n");
                EXPECT_EQ(info.studentJson("s1").value("gname").toString(), "G");
            }
        }
        // The model saved at its end is written before the next case's file.
        ClassBoardInfo::waitForWrites();
    }
}

TEST_F(ClassBoardInfoTest, ManySavesLeaveTheLastModelWhole)
{
    ClassBoardInfo info("c2");
    for (int i = 1; i <= 50; ++i) {
        info.setPraiseCount(i);
        info.save();
    }
    // The model is still alive here, so the 50 must come from the saves made so far and not from
    // the one at its end.
    ClassBoardInfo::waitForWrites();
    const QJsonObject saved = readFile(info.filePath());
    EXPECT_EQ(saved.value("praiseCount").toInt(), 50);
    // The model has no students, yet the list must be written as an empty array and not left out.
    EXPECT_TRUE(saved.value("students").isArray());
}
