// The front end on its persistence thread: cache and gates on the caller's side, loads and
// queued writes on the thread, a restart of the store in the same folder.
#include "StoreFixture.h"

#include "model/serialization/SqlWriteStateGuard.h"
#include "model/serialization/serializationCenter.h"

#include "tests/LogCapture.h"

#include <QFile>
#include <QMutex>
#include <QMutexLocker>
#include <QPointer>
#include <QThread>

#include <memory>

using namespace storetest;

namespace {

const QString kUrl = QStringLiteral("https://docs/lesson.pptx");

// Each test starts with a running front end, cleared document and class caches and a teacher as
// user. instance() hands the same object to every test, so SetUp puts back what an earlier test
// may have left. Calls made here on the test's thread return before their writes are stored;
// await() and storedPage() are the means to wait for the persistence thread.
class Center : public StoreFixture
{
protected:
    serializationCenter *center = serializationCenter::instance();

    void SetUp() override
    {
        StoreFixture::SetUp();
        // The resets come before start(), so no entry loaded earlier is in the cache when the
        // thread comes up.
        center->resetDocInfo();
        center->resetClassCommonData();
        center->setCurrentUserIsTeacher(true);
        start();
    }
    void TearDown() override
    {
        stop();
        // Queued writes can still call the hook on the persistence thread, so it is taken away
        // only after stop() has ended that thread.
        SqlWriteStateGuard::setEnteredHook({});
        StoreFixture::TearDown();
    }

    void start() { EXPECT_TRUE(center->init()); }
    // uninit() only asks for the close, which runs on the persistence thread; stopThread() then
    // ends that thread. Both are needed before a test touches the files or starts the store again.
    void stop()
    {
        center->uninit();
        center->stopThread();
    }
    // A new start of the store in the same folder; the cache starts empty.
    void restart()
    {
        stop();
        center->resetDocInfo();
        center->resetClassCommonData();
        start();
    }

    // Calls trigger and waits for the given result signal of the persistence thread.
    template <typename Signal>
    QList<QVariantList> await(Signal signal, const std::function<void()> &trigger)
    {
        // The receiver lives on the calling thread, so a signal emitted on the persistence thread
        // is queued to it and the lambda runs here, with no lock needed for seen. The connection
        // ends with the receiver, so a late signal cannot reach the local list.
        QObject receiver;
        QList<QVariantList> seen;
        // The connection is made before trigger() runs, so a quick answer is not missed. The
        // lambda packs the arguments of any signal in order, and callers read them by index.
        QObject::connect(center, signal, &receiver, [&seen](auto... args) { seen.append(QVariantList{QVariant::fromValue(args)...}); });
        trigger();
        EXPECT_TRUE(qortest::waitUntil([&] { return !seen.isEmpty(); }));
        return seen;
    }

    void loadDocs(const QString &institutionId, const QString &classId)
    {
        await(&serializationCenter::signal_docinfo_read_finished,
              [&] { center->initDocInfo(institutionId, classId); });
    }
    void loadUser(const QString &userId)
    {
        await(&serializationCenter::signal_commondata_read_finished, [&] { center->initCommonData(userId); });
    }
    // The page as stored, read on the persistence thread behind every write queued before.
    QByteArray storedPage(const QString &pageId, const QString &docUrl)
    {
        const QList<QVariantList> answers = await(&serializationCenter::signal_read_virovovudata_finished,
                                                  [&] { center->readVirovovuData(pageId, docUrl); });
        // Index 2 of the answer holds the page bytes. The fallback text is not empty, so a timeout
        // cannot pass for a missing page where a test expects isEmpty().
        return answers.isEmpty() ? QByteArray("no answer") : answers.first().value(2).toByteArray();
    }
    // The teacher flag is already set by SetUp. Tests call this again after restart(), because
    // init() alone does not load the values of a class.
    void enterAsTeacher()
    {
        center->setClassIdentity("7", "c1");
        loadDocs("7", "c1");
    }
};

TEST_F(Center, TeacherDocumentStateComesBackAfterARestart)
{
    enterAsTeacher();
    QVector<DocNodeInfo> nodes(2);
    nodes[0].url = kUrl;
    nodes[0].name = "Lesson";
    nodes[0].type = 1;
    nodes[1].url = "4.blank";
    nodes[1].type = 4;
    // The class has no stored row yet: its first start index still belongs to the class.
    center->setWhiteBoardStartIndex(5);
    center->saveCurrentDocInfo(kUrl, "Lesson", "key-1", "https://b1/;;https://b2/;;");
    center->savePageId(kUrl, "3");
    center->saveVirovovuData("strokes-of-page-3", "3", kUrl);
    center->setDocSnapShot("snapshot", "Lesson", kUrl, "c1", "7");
    center->setDocsList(nodes);
    EXPECT_EQ(center->docEntryText(kUrl), "3");
    EXPECT_EQ(center->currentDocKey(), "key-1");
    // This read also waits for the writes above, so they are in the files before the restart.
    EXPECT_EQ(storedPage("3", kUrl), "strokes-of-page-3");

    restart();
    // Without a class load the index reads 0; the 5 below can only come from the stored row.
    EXPECT_EQ(center->whiteboardStartIndex(), 0);
    enterAsTeacher();
    EXPECT_EQ(center->whiteboardStartIndex(), 5);
    QVector<DocNodeInfo> list;
    center->getDocsList(list);
    ASSERT_EQ(list.size(), 2);
    EXPECT_EQ(list[0].name, "Lesson");
    EXPECT_EQ(list[1].url, "4.blank");
    EXPECT_EQ(list[1].type, 4u);
    QString url, name, page, backup;
    center->recoverOpenDefaultDoc(url, name, page, backup);
    // The default document is the one last given to saveCurrentDocInfo, while its page 3 comes
    // from savePageId, so both writes have to survive the restart.
    EXPECT_EQ(QStringList({url, name, page, backup}), QStringList({kUrl, "Lesson", "3", "https://b1/;;https://b2/;;"}));
    EXPECT_EQ(center->getVirovovuData("3", kUrl), "strokes-of-page-3");
    // The snapshot is found with an empty name, so url, class and institution decide; the same url
    // in class c2 finds nothing.
    EXPECT_EQ(center->getDocSnapShot("", kUrl, "c1", "7"), "snapshot");
    EXPECT_TRUE(center->getDocSnapShot("", kUrl, "c2", "7").isEmpty());
    center->clearDocEntryKey("3", kUrl);
    EXPECT_TRUE(center->getVirovovuData("3", kUrl).isEmpty());

    center->removeDoc("Lesson", kUrl, "c1", "7");
    EXPECT_EQ(center->docEntryText(kUrl), "");
    // Removal has to reach both sides: the line above reads the cached entry, this one the stored
    // page.
    EXPECT_TRUE(storedPage("3", kUrl).isEmpty());
}

TEST_F(Center, DocumentOperationsNeedATeacherWithAClassIdentity)
{
    struct Case
    {
        const char *name;
        bool teacher;
        const char *classId;
    };
    // Each case breaks one condition and meets the other, so neither gate can hide behind the
    // other.
    const Case cases[] = {{"student", false, "c1"}, {"no class identity", true, ""}};
    for (const Case &item : cases) {
        SCOPED_TRACE(item.name);
        center->setCurrentUserIsTeacher(item.teacher);
        center->setClassIdentity("7", item.classId);
        center->setWhiteBoardStartIndex(8);
        center->saveCurrentDocInfo(kUrl, "Lesson", "key", "");
        center->savePageId(kUrl, "2");
        center->saveVirovovuData("strokes", "2", kUrl);
        EXPECT_EQ(center->whiteboardStartIndex(), 0);
        EXPECT_EQ(center->docEntryText(kUrl), "");
        EXPECT_EQ(center->currentDocUrl(), "");
        // The list starts with one element, so a getter that returned early without clearing its
        // argument would fail here.
        QVector<DocNodeInfo> list(1);
        center->getDocsList(list);
        EXPECT_TRUE(list.isEmpty());
        // Nothing was queued: a teacher of the class finds no page.
        center->setCurrentUserIsTeacher(true);
        center->setClassIdentity("7", "c1");
        EXPECT_TRUE(storedPage("2", kUrl).isEmpty());
    }
}

TEST_F(Center, PagesOfFewerThanFiveBytesAreNotStoredAndSavesLeaveTheLoadedPage)
{
    enterAsTeacher();
    center->saveCurrentDocInfo(kUrl, "Lesson", "key", "");
    // Four bytes are dropped, while the five bytes saved below are stored.
    center->saveVirovovuData("1234", "1", kUrl);
    EXPECT_TRUE(storedPage("1", kUrl).isEmpty());
    center->saveVirovovuData("12345", "1", kUrl);
    EXPECT_EQ(storedPage("1", kUrl), "12345");
    // getVirovovuData answers from the pages brought in by the class load. A save goes to the
    // store only, so the cached page is still empty although the stored one now holds 12345.
    EXPECT_TRUE(center->getVirovovuData("1", kUrl).isEmpty());
}

TEST_F(Center, CurrentDocumentEntriesKeepTheirLastPage)
{
    enterAsTeacher();
    QString url, name, page, backup = "untouched";
    center->recoverOpenDefaultDoc(url, name, page, backup);
    // Without a default document the page becomes "0", while the backup argument is not written at
    // all and keeps its text.
    EXPECT_EQ(QStringList({url, name, page, backup}), QStringList({"", "", "0", "untouched"}));

    center->saveCurrentDocInfo(kUrl, "Lesson", "key", "");
    // A new entry starts at page 1. Choosing a known url again below keeps its page 6 instead of
    // going back to 1.
    EXPECT_EQ(center->docEntryText(kUrl), "1");
    center->savePageId(kUrl, "6");
    center->saveCurrentDocInfo("https://other/", "Other", "key2", "");
    center->saveCurrentDocInfo(kUrl, "Lesson", "key", "");
    EXPECT_EQ(center->docEntryText(kUrl), "6");
    EXPECT_EQ(center->currentPageId(), "6");
    EXPECT_EQ(center->currentDocName(), "Lesson");
}

TEST_F(Center, RecoverModeIsATeachersSetting)
{
    EXPECT_EQ(center->recoverMode(), -1);
    center->setCurrentUserIsTeacher(false);
    center->setRecoverMode(1);
    // The student's call was ignored, so the value is still the -1 read at the start.
    EXPECT_EQ(center->recoverMode(), -1);
    center->setCurrentUserIsTeacher(true);
    center->setRecoverMode(0);
    EXPECT_EQ(center->recoverMode(), 0);
    center->setUserOperateEnabled(true);
    EXPECT_TRUE(center->isUserOperateEnabled());
    restart();
    EXPECT_FALSE(center->isUserOperateEnabled());
    // Puts back the -1 this test expects at its start, since the instance outlives the test.
    center->setRecoverMode(-1);
}

TEST_F(Center, KeyValuesAreCachedForTheLoadedIdsAndStoredUntilUninit)
{
    loadUser("t1");
    center->saveCommonDataForUser("t1", "setup_mirror_on", "true", true);
    center->saveCommonDataForUser("t2", "setup_mirror_on", "false", true);
    EXPECT_EQ(center->getCommonDataForUser("t1", "setup_mirror_on"), "true");
    // Only t1 is loaded, so the value for t2 is not cached. The row checks at the end show that it
    // was not stored either.
    EXPECT_EQ(center->getCommonDataForUser("t2", "setup_mirror_on"), "");
    center->initCommonDataForClass("c1_7");
    center->saveCommonDataForClass("c1_7", "key_mute_all_state", "true", false);
    center->saveCommonDataForClass("c2_7", "key_mute_all_state", "true", false);
    EXPECT_EQ(center->getCommonDataForClass("c1_7", "key_mute_all_state"), "true");

    center->uninit();
    // After uninit() a save still changes the cache but no longer reaches the store: "late" is
    // read back now, and the load after the new start brings "true" again.
    center->saveCommonDataForUser("t1", "setup_mirror_on", "late", true);
    EXPECT_EQ(center->getCommonDataForUser("t1", "setup_mirror_on"), "late");
    center->stopThread();
    start();
    loadUser("t1");
    EXPECT_EQ(center->getCommonDataForUser("t1", "setup_mirror_on"), "true");
    // The main key is the id, an underscore and the key: c1_7 and key_mute_all_state give
    // c1_7_key_mute_all_state.
    EXPECT_EQ(common("SELECT c_class_mainkey FROM t_common_class_ex"), QVariantList({"c1_7_key_mute_all_state"}));
    EXPECT_EQ(common("SELECT c_user_mainkey FROM t_common_ex"), QVariantList({"t1_setup_mirror_on"}));
}

TEST_F(Center, StopThreadEndsThePersistenceThreadAlsoWhenTheCloseHasAlreadyRun)
{
    // The front end lives on its persistence thread while it runs, so thread() gives the worker.
    // The QPointer turns null when that thread object is deleted.
    const QPointer<QThread> worker = center->thread();
    ASSERT_NE(worker.data(), QThread::currentThread());
    center->uninit();
    // The close has run once the front end is back on this thread.
    ASSERT_TRUE(qortest::waitUntil([&] { return center->thread() == QThread::currentThread(); }));
    center->stopThread();
    // No events are processed in between, so stopThread() must have deleted the thread before it
    // returned.
    EXPECT_TRUE(worker.isNull());
    start();
}

TEST_F(Center, OnlyPageWritesRunInsideTheWriteGuard)
{
    // Owned by the hook too: a write still queued when the test ends runs it on the persistence
    // thread until TearDown stops that thread.
    struct Seen
    {
        QMutex mutex;
        QStringList states;
    };
    const auto seen = std::make_shared<Seen>();
    SqlWriteStateGuard::setEnteredHook([seen] {
        // The hook runs on the persistence thread while the test reads the list on its own, so
        // both take the mutex.
        QMutexLocker lock(&seen->mutex);
        seen->states.append(stateValue().toString());
    });
    enterAsTeacher();
    loadUser("t1");
    center->saveCommonDataForUser("t1", "k", "v", true);
    center->saveCurrentDocInfo(kUrl, "Lesson", "key", "");
    center->savePageId(kUrl, "2");
    center->setDocsList({DocNodeInfo()});
    center->setWhiteBoardStartIndex(2);
    center->setDocSnapShot("snap", "Lesson", kUrl, "c1", "7");
    center->saveVirovovuData("strokes", "2", kUrl);
    EXPECT_EQ(storedPage("2", kUrl), "strokes");
    QMutexLocker lock(&seen->mutex);
    // Seven kinds of write were queued and one entry was seen, so only the page write went through
    // the guard. The state is 0 inside it and 1 once it is left.
    EXPECT_EQ(seen->states, QStringList({"0"}));
    EXPECT_EQ(stateValue().toString(), "1");
}

TEST_F(Center, AnUnreadableDocumentListLoadsAsAnEmptyListWithALogLine)
{
    enterAsTeacher();
    // Makes the class row, without which the UPDATE below would change nothing.
    center->setWhiteBoardStartIndex(3);
    EXPECT_TRUE(storedPage("1", kUrl).isEmpty()); // behind the index write
    common("UPDATE t_virovovu_class_1_1 SET c_doc_list = ?", {QByteArray::fromHex("000000ff0001")});
    LogCapture log;
    loadDocs("7", "c1");
    EXPECT_TRUE(log.contains("document list unreadable"));
    QVector<DocNodeInfo> list;
    center->getDocsList(list);
    EXPECT_TRUE(list.isEmpty());
    // A damaged list costs only the list; the other values of the class row are still loaded.
    EXPECT_EQ(center->whiteboardStartIndex(), 3);
}

TEST_F(Center, AStoreThatDoesNotOpenStillCompletesEveryLoad)
{
    stop();
    QFile::remove(dataFile("commonserializetion.data"));
    // A folder under the file's name keeps SQLite from opening the database.
    ASSERT_TRUE(QDir().mkpath(dataFile("commonserializetion.data")));
    LogCapture log;
    start();
    loadUser("t1");
    EXPECT_TRUE(log.contains("serializationCenter::getSqliteMgr initialize: false"));
    // The finished signal has to come although nothing could be read; otherwise await() would time
    // out.
    await(&serializationCenter::signal_classdata_read_finished, [&] { center->initCommonDataForClass("c1_7"); });
    enterAsTeacher();
    center->saveCurrentDocInfo(kUrl, "Lesson", "key", "");
    center->saveVirovovuData("strokes", "2", kUrl);
    // An empty page, not the "no answer" text, shows that the read was answered while the store is
    // closed.
    EXPECT_TRUE(storedPage("2", kUrl).isEmpty());
    EXPECT_EQ(stateValue(), QVariant(-1));
}

TEST_F(Center, AClassLoadBeforeInitIsRefusedWithALogLine)
{
    // SetUp has already started the front end, so it is stopped first to get the state before
    // init().
    stop();
    LogCapture log;
    center->initCommonDataForClass("c1_7");
    EXPECT_TRUE(log.contains("initClassSaveData:initClassSaveData:not init serializationCenter yet"));
    start();
}

} // namespace
