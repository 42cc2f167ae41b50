// The store's files, tables, write guard and purge, and its page, document, class and
// key/value rows, driven directly on the test's thread.
#include "StoreFixture.h"

#include "model/serialization/ClassDocListSqlData.h"
#include "model/serialization/DocInfoSqlData.h"

#include "tests/LogCapture.h"

#include <QFile>
#include <QSqlDriver>
#include <sqlite3.h>

using namespace storetest;

namespace {

// Calls run on the test's own thread, so their effect can be checked at once, either through the
// store's getters or with plain SQL through pages() and common(). Setting now moves the time that
// writes are stamped with and that the purge in initialize() compares against.
class Store : public StoreFixture
{
protected:
    zSqliteManager *store = zSqliteManager::instance();

    void SetUp() override
    {
        StoreFixture::SetUp();
        ASSERT_TRUE(store->initialize());
    }
    void TearDown() override
    {
        store->uninitialize();
        StoreFixture::TearDown();
    }
    // Guard check and purge both run in initialize(), so this is also how tests set them off.
    void restart()
    {
        store->uninitialize();
        ASSERT_TRUE(store->initialize());
    }
    // One stored page of class (i7, c1), a document row and a user value.
    void storeSomething()
    {
        // Name comes before url in these calls: "Doc" is the name, "u1" the url.
        store->saveVirovovuData("page-bytes", "1", "Doc", "u1", "c1", "i7");
        store->setPageIdLast("1", "Doc", "u1", "c1", "i7");
        store->setCommonData("t1", "setup_mirror_on", "true", true);
    }
};

QStringList tablesOf(const QString &file)
{
    QStringList names;
    for (const QVariant &name : StoreFixture::query(file, "SELECT name FROM sqlite_master WHERE type = 'table'"))
        names.append(name.toString());
    // Sorted, so the comparison does not depend on the order in which the tables were made.
    names.sort();
    return names;
}

TEST_F(Store, FirstStartMakesTheFolderAndEveryTable)
{
    EXPECT_TRUE(QDir(zSqliteManager::dataFolder()).exists());
    EXPECT_TRUE(store->isOpen());
    // Pages have a file of their own, which lets the guard empty them without touching documents,
    // classes and key values.
    EXPECT_EQ(tablesOf("serialization.data"), QStringList({"t_virovovu_page_1_1"}));
    EXPECT_EQ(tablesOf("commonserializetion.data"),
              QStringList({"t_common_class_ex", "t_common_ex", "t_temp_lesson", "t_temp_lesson_chat_log",
                           "t_temp_lesson_setting", "t_virovovu_class_1_1", "t_virovovu_doc_1_1"}));
    EXPECT_EQ(common("SELECT COUNT(*) FROM pragma_table_info('t_virovovu_doc_1_1') WHERE name = 'c_doc_backup_url'"),
              QVariantList({1}));
    // A first start writes no state, so the key reads as absent, which is -1.
    EXPECT_EQ(stateValue(), QVariant(-1));

    // A later start keeps the rows; the backup column is not added twice.
    storeSomething();
    restart();
    EXPECT_EQ(pages(), QVariantList({QByteArray("page-bytes")}));
    EXPECT_EQ(store->getPageIdLast("Doc", "u1", "c1", "i7"), "1");
}

TEST_F(Store, GuardStateAtStartDecidesWhetherOnlyThePageFileIsEmptied)
{
    struct Case
    {
        const char *state; // nullptr: no state file
        bool emptied;
    };
    // Only a missing state or "1" keeps the pages. "0" is what stays in the file when a page write
    // was begun and not finished; any other text counts as unfinished too.
    const Case cases[] = {{nullptr, false}, {"1", false}, {"0", true}, {"2", true}, {"text", true}};
    for (const Case &item : cases) {
        SCOPED_TRACE(item.state ? item.state : "absent");
        storeSomething();
        // The state is read in initialize(), so it has to be changed while the store is closed.
        store->uninitialize();
        if (item.state)
            writeState(item.state);
        else
            QFile::remove(dataFile("serialization_state.ini"));
        ASSERT_TRUE(store->initialize());
        EXPECT_EQ(pages().isEmpty(), item.emptied);
        // The page table is there again and takes pages; the other file is never emptied.
        store->saveVirovovuData("again", "2", "Doc", "u1", "c1", "i7");
        EXPECT_EQ(store->getVirovovuData("2", "", "u1", "c1", "i7"), "again");
        // The document row and the user value live in the common file, so they are expected in
        // every case, also where the pages were emptied.
        EXPECT_EQ(store->getPageIdLast("Doc", "u1", "c1", "i7"), "1");
        QMap<QString, QString> values;
        EXPECT_TRUE(store->getCommonData("t1", values));
        EXPECT_EQ(values.value("setup_mirror_on"), "true");
        // Removes this round's pages and document row, so the next round rests on what
        // storeSomething() writes anew.
        store->removeDoc("Doc", "u1", "c1", "i7");
    }
}

TEST_F(Store, StateReachesTheFileAtOnceAndOnlyWhileOpen)
{
    store->setDataState(0);
    EXPECT_EQ(stateValue().toString(), "0");
    store->setDataState(1);
    EXPECT_EQ(stateValue().toString(), "1");
    store->uninitialize();
    // The call on the closed store is dropped, so the file keeps the 1.
    store->setDataState(0);
    EXPECT_EQ(stateValue().toString(), "1");
}

TEST_F(Store, PurgeDropsAClassOnlyWhenItsNewestPageIsOlderThanADay)
{
    // Class "old" has pages of 30 and 25 hours ago; class "mixed" one of 25 hours and one of
    // an hour ago.
    const struct
    {
        const char *classId;
        const char *pageId;
        uint age;
    } saved[] = {{"old", "1", 30 * 3600}, {"old", "2", 25 * 3600}, {"mixed", "1", 25 * 3600}, {"mixed", "2", 3600}};
    for (const auto &page : saved) {
        // Writes are stamped with now, so moving it back gives the page its age.
        now = kNow - page.age;
        store->saveVirovovuData("bytes", page.pageId, "Doc", "u1", page.classId, "i7");
        store->setPageIdLast(page.pageId, "Doc", "u1", page.classId, "i7");
        store->setWhiteBoardStartIndex(3, page.classId, "i7");
    }
    now = kNow - 2 * kDay;
    // The last argument decides about expiry: true keeps the value for good, false lets the purge
    // take it. Both user values are two days old, so only the flag tells them apart.
    store->setCommonData("t1", "kept-forever", "v", true);
    store->setCommonData("t1", "user-expiring", "v", false);
    store->setCommonDataForClass("c1_7", "class-expiring", "v", false);
    now = kNow - 3600;
    store->setCommonDataForClass("c1_7", "class-recent", "v", false);
    // The clock goes back to the present before the restart, as the purge measures ages against
    // it.
    now = kNow;
    restart();

    // The newest page of class "old" is 25 hours old, past the limit of 24, so its pages, document
    // row and class row all go.
    EXPECT_EQ(pages("SELECT c_page_id FROM t_virovovu_page_1_1 WHERE c_class_id = 'old'"), QVariantList());
    EXPECT_EQ(store->getPageIdLast("Doc", "u1", "old", "i7"), "");
    EXPECT_EQ(store->_exist_class("i7", "old"), 0);
    // Page 1 is also 25 hours old, but page 2 is from an hour ago and keeps the whole class.
    EXPECT_EQ(pages("SELECT c_page_id FROM t_virovovu_page_1_1 WHERE c_class_id = 'mixed' ORDER BY c_page_id"),
              QVariantList({"1", "2"}));
    EXPECT_EQ(store->_exist_class("i7", "mixed"), 1);

    QMap<QString, QString> user;
    QMap<QString, QString> klass;
    ASSERT_TRUE(store->getCommonData("t1", user));
    ASSERT_TRUE(store->getCommonDataForClass("c1_7", klass));
    EXPECT_EQ(user.keys(), QStringList({"kept-forever"}));
    // The class value of an hour ago may expire but is younger than a day; the one of two days ago
    // is gone.
    EXPECT_EQ(klass.keys(), QStringList({"class-recent"}));
}

TEST_F(Store, RowsWithoutAWriteTimeAreNeverPurged)
{
    // Written with plain SQL, because the store's own setter would add a write time. The expire
    // column is 0, so only the missing time protects the row.
    common("INSERT INTO t_common_class_ex (c_class_mainkey, c_class, c_k, c_v, c_expire) VALUES "
           "('c1_k', 'c1', 'k', 'v', 0)");
    now = kNow + 10 * kDay;
    restart();
    QMap<QString, QString> values;
    ASSERT_TRUE(store->getCommonDataForClass("c1", values));
    EXPECT_EQ(values.value("k"), "v");
}

TEST_F(Store, PageRowsAreFoundByUrlAndPageIdWhateverTheirName)
{
    store->saveVirovovuData("first", "4", "", "u1", "c1", "i7");
    now = kNow + 60;
    store->saveVirovovuData("second", "4", "Other name", "u1", "c1", "i7");
    // An empty name is stored as "_". The second save found the same url and page id and updated
    // that row, so its own name is not taken over, while the bytes and the time are.
    EXPECT_EQ(pages("SELECT c_doc_name FROM t_virovovu_page_1_1"), QVariantList({"_"}));
    EXPECT_EQ(pages("SELECT c_time_last_serial FROM t_virovovu_page_1_1"), QVariantList({QString::number(kNow + 60)}));
    EXPECT_EQ(store->getVirovovuData("4", "any name", "u1", "c1", "i7"), "second");
    // The ids run from institution down to page here, the reverse of getVirovovuData.
    EXPECT_EQ(store->getPageCount("i7", "c1", "u1", "", "4"), 1);

    // An empty page id is a page of its own; an empty url stores nothing.
    store->saveVirovovuData("blank-id", "", "Doc", "u1", "c1", "i7");
    EXPECT_EQ(store->getVirovovuData("", "Doc", "u1", "c1", "i7"), "blank-id");
    LogCapture log;
    store->saveVirovovuData("no-url", "4", "Doc", "", "c1", "i7");
    EXPECT_TRUE(log.contains("zSqliteManager::saveVirovovuData: no document url, nothing stored"));
    // The two rows are page 4 and the page with the empty id; the save without a url added none.
    EXPECT_EQ(pages("SELECT COUNT(*) FROM t_virovovu_page_1_1"), QVariantList({2}));

    EXPECT_TRUE(store->updateVirovovuRaw("i7", "c1", "u1", "", "4", "third"));
    EXPECT_EQ(store->getVirovovuData("4", "", "u1", "c1", "i7"), "third");
    store->removePage("i7", "c1", "u1", "", "4");
    EXPECT_EQ(store->getPageCount("i7", "c1", "u1", "", "4"), 0);
}

TEST_F(Store, DocumentAndClassRowsAreMadeByTheirFirstValue)
{
    store->setDocSnapShot("snap", "Doc", "u1", "c1", "i7");
    EXPECT_EQ(store->getDocSnapShot("", "u1", "c1", "i7"), "snap");
    // The first value makes the row with the columns it knows; the others stay NULL until they are
    // set.
    EXPECT_TRUE(common("SELECT c_page_id_last FROM t_virovovu_doc_1_1").first().isNull());
    EXPECT_TRUE(common("SELECT c_doc_backup_url FROM t_virovovu_doc_1_1").first().isNull());
    store->setDocBackupUrl("b1;;b2;;", "", "u1", "c1", "i7");
    store->setPageIdLast("6", "", "u1", "c1", "i7");
    // The later writes passed an empty name, and the stored one was kept.
    EXPECT_EQ(common("SELECT c_doc_name FROM t_virovovu_doc_1_1"), QVariantList({"Doc"}));
    EXPECT_EQ(store->getDocSnapShot("", "u1", "c1", "i7"), "snap");
    store->setPageIdLast("7", "Doc", "", "c1", "i7"); // no url: nothing

    store->setWhiteBoardStartIndex(9, "c1", "i7");
    EXPECT_EQ(store->getWhiteBoardStartIndex("c1", "i7"), 9);
    EXPECT_TRUE(store->getDocsList("c1", "i7").isEmpty());
    store->setDefaultDocUrl("u1", "c1", "i7");
    // An empty url is ignored and u1 stays the default, whereas an empty name on the next line is
    // stored as empty text.
    store->setDefaultDocUrl("", "c1", "i7");
    store->setDefaultDocName("", "c1", "i7");
    EXPECT_EQ(store->getDefaultDocUrl("c1", "i7"), "u1");
    EXPECT_EQ(common("SELECT c_default_doc_name FROM t_virovovu_class_1_1"), QVariantList({""}));
    store->setDocsList("list", "c1", "i7");

    ClassDocListSqlData record;
    ASSERT_TRUE(store->getClassDocListData("i7", "c1", record));
    EXPECT_EQ(record.institutionId, "i7");
    EXPECT_EQ(record.docsList, "list");
    EXPECT_EQ(record.whiteBoardStartIndex, 9);
    EXPECT_EQ(record.defaultDocUrl, "u1");
    QVector<DocInfoSqlData> docs;
    ASSERT_TRUE(store->getDocInfoList("i7", "c1", docs));
    ASSERT_EQ(docs.size(), 1);
    // Still 6, so the call with page 7 and no url changed nothing.
    EXPECT_EQ(docs[0].pageIdLast, "6");
    EXPECT_EQ(docs[0].docBackupUrl, "b1;;b2;;");
    EXPECT_EQ(docs[0].docSnapShot, "snap");

    // A class without a row leaves the record as it was.
    ClassDocListSqlData other;
    other.defaultDocName = "kept";
    // The result says whether the lookup could be made, not whether a row was found: a class
    // without a row gives true, an empty institution id gives false.
    EXPECT_TRUE(store->getClassDocListData("i7", "c2", other));
    EXPECT_EQ(other.defaultDocName, "kept");
    EXPECT_FALSE(store->getClassDocListData("", "c2", other));
}

TEST_F(Store, RemovingADocumentTakesItsPagesAndRowsUnderAnyNameAndKeepsTheClass)
{
    store->saveVirovovuData("p1", "1", "Doc", "u1", "c1", "i7");
    store->saveVirovovuData("p2", "2", "Doc", "u1", "c1", "i7");
    store->saveVirovovuData("kept", "1", "Doc", "u2", "c1", "i7");
    store->setPageIdLast("1", "Doc", "u1", "c1", "i7");
    // Inserted directly to get a second row with the same url under another name; removal goes by
    // url and must take both.
    common("INSERT INTO t_virovovu_doc_1_1 (c_institution_id, c_class_id, c_doc_url, c_doc_name) "
           "VALUES ('i7', 'c1', 'u1', 'Renamed')");
    store->setDocsList("list", "c1", "i7");
    store->removeDoc("Doc", "u1", "c1", "i7");
    EXPECT_EQ(pages(), QVariantList({QByteArray("kept")}));
    EXPECT_EQ(common("SELECT COUNT(*) FROM t_virovovu_doc_1_1"), QVariantList({0}));
    EXPECT_EQ(store->getDocsList("c1", "i7"), "list");
}

// The lookup before a write fails: the write is skipped, so the row keeps its other columns.
int denyLookups(void *, int action, const char *, const char *column, const char *, const char *)
{
    // SQLite asks this callback about each column a statement reads while it is being prepared.
    // Denying c_class_id, which is part of the row lookup, makes that statement fail; other reads
    // and actions are allowed. The column argument can be null, so it is tested first.
    return action == SQLITE_READ && column && qstrcmp(column, "c_class_id") == 0 ? SQLITE_DENY : SQLITE_OK;
}

TEST_F(Store, AFailedLookupSkipsTheWriteInsteadOfReplacingTheRow)
{
    store->setDocSnapShot("snap", "Doc", "u1", "c1", "i7");
    store->setPageIdLast("5", "Doc", "u1", "c1", "i7");
    // The driver's QVariant holds a sqlite3 pointer and data() gives the address of that pointer,
    // hence the second dereference. The handle is valid only while the connection is open.
    auto *handle = *static_cast<sqlite3 *const *>(QSqlDatabase::database("commonserializetion").driver()->handle().data());
    ASSERT_NE(handle, nullptr);
    sqlite3_set_authorizer(handle, denyLookups, nullptr);
    LogCapture log;
    store->setDocSnapShot("new", "Doc", "u1", "c1", "i7");
    // Taken away before the checks, whose own reads also filter on the class id.
    sqlite3_set_authorizer(handle, nullptr, nullptr);
    EXPECT_TRUE(log.contains("zSqliteManager: lookup failed, write skipped: t_virovovu_doc_1_1"));
    // Had the failed lookup been taken for a missing row, a new row with only the snapshot could
    // have replaced this one and lost the page id 5.
    EXPECT_EQ(store->getPageIdLast("Doc", "u1", "c1", "i7"), "5");
    EXPECT_EQ(store->getDocSnapShot("Doc", "u1", "c1", "i7"), "snap");
}

TEST_F(Store, KeyValueRowsAreUpdatedInPlaceAndRefuseEmptyKeysAndValues)
{
    store->setCommonData("t1", "k", "first", false);
    now = kNow + 5;
    store->setCommonData("t1", "k", "second", true);
    // Joining the columns checks value, expiry flag, time and main key in one go, and the single
    // result shows that the second write made no second row.
    EXPECT_EQ(common("SELECT c_v || '|' || c_expire || '|' || c_time_last_serial || '|' || c_user_mainkey "
                     "FROM t_common_ex"),
              QVariantList({"second|1|" + QString::number(kNow + 5) + "|t1_k"}));
    EXPECT_TRUE(store->_exist_user_key("t1", "k"));
    EXPECT_FALSE(store->_exist_user_key("t2", "k"));

    LogCapture log;
    // An empty value and, on the next line, an empty key are refused with a log line that names
    // both parts.
    store->setCommonData("t1", "k", "", true);
    store->setCommonDataForClass("c1_7", "", "v", false);
    EXPECT_TRUE(log.contains("setCommonStrData fail,param is invalid,key=k,value="));
    EXPECT_TRUE(log.contains("setCommonDataForClass fail,param is invalid,key=,value=v"));
    store->setCommonDataForClass("", "k", "v", false);
    QMap<QString, QString> values;
    ASSERT_TRUE(store->getCommonData("t1", values));
    EXPECT_EQ(values, (QMap<QString, QString>{{"k", "second"}}));
    // An empty user id is refused, as opposed to a user without values.
    EXPECT_FALSE(store->getCommonData("", values));
    EXPECT_EQ(common("SELECT COUNT(*) FROM t_common_class_ex"), QVariantList({0}));
}

TEST_F(Store, AClosedStoreIsInert)
{
    storeSomething();
    store->uninitialize();
    store->saveVirovovuData("late", "9", "Doc", "u1", "c1", "i7");
    store->setCommonData("t1", "late", "v", true);
    QMap<QString, QString> values;
    // A closed store reports false, so a caller can tell it from a user without values.
    EXPECT_FALSE(store->getCommonData("t1", values));
    EXPECT_TRUE(store->getVirovovuData("1", "Doc", "u1", "c1", "i7").isEmpty());
    ClassDocListSqlData record;
    EXPECT_FALSE(store->getClassDocListData("i7", "c1", record));
    ASSERT_TRUE(store->initialize());
    // Only the first page is there after reopening: the late save was dropped, not kept for the
    // next start.
    EXPECT_EQ(pages(), QVariantList({QByteArray("page-bytes")}));
}

TEST_F(Store, ACommonFileThatDoesNotOpenLeavesTheStoreClosed)
{
    storeSomething();
    store->uninitialize();
    QFile::remove(dataFile("commonserializetion.data"));
    ASSERT_TRUE(QDir().mkpath(dataFile("commonserializetion.data")));
    LogCapture log;
    EXPECT_FALSE(store->initialize());
    EXPECT_TRUE(log.contains("open-db-failed-dbCommon-"));
    EXPECT_FALSE(store->isOpen());
    // The page file did open and its connection stays open, yet the store counts as closed,
    // because it needs both files.
    EXPECT_TRUE(QSqlDatabase::database("serialization").isOpen());
    store->setDataState(0);
    // With the store closed no state is written, so it still reads as absent.
    EXPECT_EQ(stateValue(), QVariant(-1));
    EXPECT_TRUE(store->getVirovovuData("1", "Doc", "u1", "c1", "i7").isEmpty());
    QMap<QString, QString> values;
    EXPECT_FALSE(store->getCommonData("t1", values));
}

// The experience-lesson and publish-message operations answer their empty values and leave the
// three lesson tables as they were.
TEST_F(Store, ExperienceLessonOperationsAnswerEmptyAndWriteNothing)
{
    store->insertExperienceLesson("c1", "scene", "u1", "type");
    store->startExperienceLesson("c1", "scene", "u1", "2026-01-01 10:00:00");
    store->endExperienceLesson("c1", "scene", "u1", "2026-01-01 11:00:00");
    store->setLastExperienceLessonScenario("u1", "scene");
    store->insertExperienceLessonChatLogRecord("c1", "scene", "hello");
    store->saveExperienceLessonChatLog("c1", "scene", "u1", "log");
    store->removeExperienceLessonChatLog("c1", "scene", "u1");
    store->setPublishMessage("c1", "scene", "u1", "notice");
    store->enableAllSendMsessage("c1", "scene", "u1", true);

    QString classId = "x", scenario = "x", type = "x";
    int status = 7;
    QDateTime start, end;
    EXPECT_EQ(store->getExperienceLessonByUserID("u1", classId, scenario, type, status, start, end), -1);
    EXPECT_EQ(store->getLastExperienceLessonScenario("u1"), QString());
    EXPECT_EQ(store->getExperienceLessonChatLog("c1", "scene", "u1"), QString());
    EXPECT_EQ(store->getPublishMessage("c1", "scene", "u1"), QString());
    EXPECT_FALSE(store->isEnableAllSendMsessage("c1", "scene", "u1"));
    // SQL cannot bind a table name as a parameter, so it is put into the text; the names come from
    // the fixed list above.
    for (const char *table : {"t_temp_lesson", "t_temp_lesson_chat_log", "t_temp_lesson_setting"})
        EXPECT_EQ(common(QStringLiteral("SELECT COUNT(*) FROM %1").arg(table)), QVariantList({0})) << table;
}

// The page and class time operations answer empty text and write nothing, also where the tables
// hold those times.
TEST_F(Store, TimeOperationsAnswerEmptyAndWriteNothing)
{
    store->saveVirovovuData("page-bytes", "1", "Doc", "u1", "c1", "i7");
    store->setDocsList("list", "c1", "i7");
    // The columns get distinct values directly, so a getter that read one of them would return it
    // and fail the check for empty text.
    pages("UPDATE t_virovovu_page_1_1 SET c_time_last_unserial = '111', c_time_class_start = '222'");
    common("UPDATE t_virovovu_class_1_1 SET c_time_join = '333'");
    const auto times = [] {
        return pages("SELECT c_time_last_serial || '|' || c_time_last_unserial || '|' || c_time_class_start "
                     "FROM t_virovovu_page_1_1") +
               common("SELECT c_time_join FROM t_virovovu_class_1_1");
    };
    // Taken after the direct updates as the baseline for each operation below.
    const QVariantList stored = times();
    ASSERT_EQ(stored, QVariantList({QString::number(kNow) + "|111|222", "333"}));

    const struct
    {
        const char *operation;
        // Getters and setters share one signature, so a single loop can run both; the setter
        // entries return empty text to meet the same check.
        std::function<QString()> run;
    } operations[] = {
        {"getTimeLastSerial", [&] { return store->getTimeLastSerial("1", "Doc", "u1", "c1", "i7"); }},
        {"getTimeLastUnserial", [&] { return store->getTimeLastUnserial("1", "Doc", "u1", "c1", "i7"); }},
        {"getTimeJoin", [&] { return store->getTimeJoin("c1", "i7"); }},
        {"setTimeLastSerial", [&] { store->setTimeLastSerial("9", "1", "Doc", "u1", "c1", "i7"); return QString(); }},
        {"setTimeLastUnserial",
         [&] { store->setTimeLastUnserial("9", "1", "Doc", "u1", "c1", "i7"); return QString(); }},
        {"setTimeJoin", [&] { store->setTimeJoin("9", "c1", "i7"); return QString(); }},
    };
    for (const auto &op : operations) {
        SCOPED_TRACE(op.operation);
        EXPECT_EQ(op.run(), QString());
        // The setters pass "9", which none of the stored times is, so any write would show up
        // here.
        EXPECT_EQ(times(), stored);
    }
}

TEST(Config, ReadsMinusOneForAnAbsentKeyAndNothingBeforeInit)
{
    QTemporaryDir temp;
    Config config;
    EXPECT_FALSE(config.value("g", "k").isValid());
    config.setValue("g", "k", 3);
    config.init(temp.filePath("c.ini"));
    // The value set before init() was dropped, so the key is absent and reads as -1 rather than 3.
    EXPECT_EQ(config.value("g", "k"), QVariant(-1));
    config.setValue("g", "k", 3);
    // Read straight from the file while config is still alive, so setValue has to write through at
    // once.
    EXPECT_TRUE(qortest::readFile(temp.filePath("c.ini")).contains("[g]\nk=3"));
}

TEST(DocumentList, RoundTripsAndRefusesDamagedBytes)
{
    QVector<DocNodeInfo> nodes(2);
    nodes[0].url = "u1";
    nodes[0].name = "Doc";
    nodes[0].type = 4;
    nodes[1].url = "u2";
    nodes[1].data = "ai";
    const QByteArray bytes = ClassDocListSqlData::serialize(nodes);
    // The bytes open with the number of nodes as four bytes, highest first.
    EXPECT_EQ(bytes.left(4), QByteArray::fromHex("00000002"));
    QVector<DocNodeInfo> parsed;
    ASSERT_TRUE(ClassDocListSqlData::parse(bytes, parsed));
    ASSERT_EQ(parsed.size(), 2);
    EXPECT_EQ(parsed[0].name, "Doc");
    EXPECT_EQ(parsed[0].type, 4u);
    EXPECT_EQ(parsed[1].data, "ai");
    // An empty list gives no bytes at all, not a count of zero.
    EXPECT_TRUE(ClassDocListSqlData::serialize({}).isEmpty());

    // Three kinds of damage: a list cut off inside its last node, a count far beyond the bytes
    // that follow, and a single byte that is too short for a count.
    for (const QByteArray &damaged : {bytes.left(bytes.size() - 3), QByteArray::fromHex("7fffffff00"),
                                      QByteArray("x")}) {
        EXPECT_FALSE(ClassDocListSqlData::parse(damaged, parsed));
        // parsed held two nodes before the first pass, so a refused input must clear it and not
        // leave old or half-read nodes.
        EXPECT_TRUE(parsed.isEmpty());
    }
}

} // namespace
