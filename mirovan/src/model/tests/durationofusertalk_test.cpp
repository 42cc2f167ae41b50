// The store of talk seconds per class and user, and its file "raw.data".
#include "model/DurationOfUserTalk.h"

#include "TestSupport.h"

#include <QBuffer>
#include <QDataStream>
#include <QFile>
#include <QSignalSpy>
#include <QTemporaryDir>
#include <gtest/gtest.h>

namespace {

// The standard QDataStream encoding of the map, stream version 16.
QByteArray encoded(const DurationOfUserTalk::Durations &durations)
{
    QByteArray bytes;
    QBuffer buffer(&bytes);
    buffer.open(QIODevice::WriteOnly);
    QDataStream stream(&buffer);
    stream.setVersion(16);
    stream << durations;
    return bytes;
}

class TalkDurations : public ::testing::Test
{
protected:
    QTemporaryDir data;
    DurationOfUserTalk *store = DurationOfUserTalk::instance();

    void SetUp() override
    {
        ASSERT_TRUE(data.isValid());
        qputenv("XDG_DATA_HOME", data.path().toUtf8());
        for (const QString &classId : store->durations().keys())
            store->removeClass(classId);
        store->setCurrentClassId("c1");
    }
    void TearDown() override { SetUp(); }
};

TEST_F(TalkDurations, AddingSumsAndAnnouncesOnlyTheCurrentClass)
{
    QSignalSpy changed(store, &DurationOfUserTalk::sigDurationOfSpeekingTimeChanged);
    store->addDuration("u1", 8);
    store->addDuration("u1", 12, "c1");
    store->addDuration("u1", 5, "c2");
    ASSERT_EQ(changed.count(), 2);
    EXPECT_EQ(changed.at(0).at(1).toInt(), 8);
    EXPECT_EQ(changed.at(1).at(0).toString(), "u1");
    EXPECT_EQ(changed.at(1).at(1).toInt(), 20);
    EXPECT_EQ(store->durations().value("c1").value("u1"), 20);
    EXPECT_EQ(store->durations().value("c2").value("u1"), 5);
}

TEST_F(TalkDurations, RemovingUsersAndClasses)
{
    store->addDuration("u1", 1);
    store->addDuration("u2", 2);
    store->addDuration("u1", 3, "c2");
    store->removeUser("u1");
    store->removeUser("u1", "missing");
    EXPECT_EQ(store->durations().value("c1").keys(), QStringList{"u2"});
    store->removeClass("c2");
    store->removeClass();
    EXPECT_TRUE(store->durations().isEmpty());
}

TEST_F(TalkDurations, SavedInTheStandardEncodingAndDeletedWhenEmpty)
{
    store->addDuration("u1", 30);
    store->addDuration("u2", 4, "c0");
    store->saveRawData();
    const QString path = DurationOfUserTalk::rawDataPath();
    EXPECT_TRUE(path.startsWith(data.path()));
    EXPECT_EQ(qortest::readFile(path), encoded({{"c0", {{"u2", 4}}}, {"c1", {{"u1", 30}}}}));

    store->removeClass("c0");
    store->removeClass("c1");
    store->saveRawData();
    EXPECT_FALSE(QFile::exists(path));
}

TEST_F(TalkDurations, DecodesExactlyOneMap)
{
    const DurationOfUserTalk::Durations sample = {{"c9", {{"u9", 9}, {"u8", 80}}}};
    DurationOfUserTalk::Durations read;
    ASSERT_TRUE(DurationOfUserTalk::decode(encoded(sample), read));
    EXPECT_EQ(read, sample);

    const QByteArray good = encoded(sample);
    for (const QByteArray &bad : {good.left(good.size() - 3), good + "x", QByteArray("\x00\x00\x00\x05gar", 8)}) {
        DurationOfUserTalk::Durations untouched = {{"keep", {}}};
        EXPECT_FALSE(DurationOfUserTalk::decode(bad, untouched));
        EXPECT_EQ(untouched.keys(), QStringList{"keep"});
    }
}

// The only test of this program that loads: the store reads its file once per process.
TEST_F(TalkDurations, LoadsTheFileOnce)
{
    ASSERT_TRUE(qortest::writeFile(DurationOfUserTalk::rawDataPath(), encoded({{"c9", {{"u9", 9}}}})));
    store->load();
    EXPECT_EQ(store->durations().value("c9").value("u9"), 9);

    ASSERT_TRUE(qortest::writeFile(DurationOfUserTalk::rawDataPath(), encoded({{"c8", {{"u8", 8}}}})));
    store->load();
    EXPECT_FALSE(store->durations().contains("c8"));
}

} // namespace
