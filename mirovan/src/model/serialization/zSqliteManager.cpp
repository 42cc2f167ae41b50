/*
 * Keeps classroom pages, documents, classes and key/value settings in two SQLite files, one for
 * page content and one for the rest. initialize must run before data is read or written: it checks
 * the saved state number, opens both connections, creates the tables and deletes rows that have
 * aged out. Writes of pages, documents and classes meet in writeRow, which updates a row found by
 * its key columns or creates it, while single-column reads go through selectValue. Two key/value
 * tables share one set of helpers, told apart by a KeyValueTable that holds their names. The open
 * flag, the two connections and the state file are shared by the methods, and uninitialize clears
 * the flag so that guarded calls return early.
 */
#include "model/serialization/zSqliteManager.h"

#include "model/serialization/ClassDocListSqlData.h"
#include "model/serialization/DocInfoSqlData.h"
#include "utils/standardpath/StandardPath.h"

#include <QDateTime>
#include <QDebug>
#include <QDir>
#include <QFile>
#include <QSqlError>
#include <QSqlQuery>
#include <QSqlRecord>
#include <QStringList>

namespace {

// Connection names are registered process-wide by Qt, so they must differ from each other and from
// names used elsewhere, or openConnection would remove a connection that belongs to someone else.
const QString kPageConnection = QStringLiteral("serialization");
const QString kCommonConnection = QStringLiteral("commonserializetion");
const QString kPageFile = QStringLiteral("serialization.data");
const QString kCommonFile = QStringLiteral("commonserializetion.data");
const QString kStateFile = QStringLiteral("serialization_state.ini");
const QString kStateGroup = QStringLiteral("datastate");
const QString kStateKey = QStringLiteral("state");
// One day in seconds. purgeExpired subtracts it from the current time to get the cut-off below
// which rows are dropped.
constexpr uint kExpirySeconds = 86400;

// These names are repeated literally inside kCreateStatements, so a rename has to be made in both
// places or the queries will look for a table that was never created.
constexpr char kClassTable[] = "t_virovovu_class_1_1";
constexpr char kDocTable[] = "t_virovovu_doc_1_1";
constexpr char kPageTable[] = "t_virovovu_page_1_1";

// Create statements in their order at start, with the connection each runs on.
struct TableStatement
{
    // True runs the statement on the page file, false on the common file. A table made on the
    // wrong file would be missing for the methods that query it through the other connection.
    bool onPageFile;
    const char *sql;
};
// Order matters in two places. The ALTER must come after the CREATE of the document table it
// extends, and the per-class key/value table must stay last, because checkTables reports the
// result of the last entry. CREATE TABLE IF NOT EXISTS leaves an existing table as it is, so a new
// column in one of these texts does not reach files that already have the table; it needs its own
// ALTER, as c_doc_backup_url has.
const TableStatement kCreateStatements[] = {
    {false, "CREATE TABLE IF NOT EXISTS t_virovovu_class_1_1 (c_institution_id TEXT NOT NULL, c_class_id TEXT NOT "
            "NULL, c_doc_list BLOB, c_whiteboard_max_index INTERGER DEFAULT 0, c_default_doc_url TEXT, "
            "c_default_doc_name TEXT, c_time_join TEXT, PRIMARY KEY (c_institution_id ASC, c_class_id ASC))"},
    {true, "CREATE TABLE IF NOT EXISTS t_virovovu_page_1_1 (c_institution_id TEXT NOT NULL, c_class_id TEXT NOT "
           "NULL, c_doc_url TEXT NOT NULL, c_doc_name TEXT NOT NULL, c_page_id TEXT NOT NULL DEFAULT 0, "
           "c_time_last_serial TEXT, c_time_last_unserial TEXT, c_time_class_start TEXT, c_virovovu_raw BLOB, "
           "PRIMARY KEY (c_institution_id ASC, c_class_id ASC, c_doc_url ASC, c_doc_name ASC, c_page_id ASC))"},
    {false, "CREATE TABLE IF NOT EXISTS t_virovovu_doc_1_1 (c_institution_id TEXT NOT NULL, c_class_id TEXT NOT "
            "NULL, c_doc_url TEXT NOT NULL, c_doc_name TEXT NOT NULL, c_page_id_last TEXT, c_doc_snapshot BLOB, "
            "PRIMARY KEY (c_institution_id ASC, c_class_id ASC, c_doc_url ASC, c_doc_name ASC))"},
    // Fails once the column exists, which is expected at every later start.
    {false, "ALTER TABLE t_virovovu_doc_1_1 ADD c_doc_backup_url TEXT;"},
    {false, "CREATE TABLE IF NOT EXISTS t_temp_lesson (c_class_id TEXT NOT NULL, c_class_scenario CHAR(100) NOT "
            "NULL, c_user_id TEXT NOT NULL, c_class_type TEXT NOT NULL, c_class_status int NOT NULL, "
            "c_class_start_time CHAR(25) DEFAULT '', c_class_end_time CHAR(25) DEFAULT '', "
            "c_class_publish_message TEXT DEFAULT '', c_class_is_disable_all_message int DEFAULT 0, "
            "PRIMARY KEY (c_class_id ASC, c_class_scenario ASC))"},
    {false, "CREATE TABLE IF NOT EXISTS t_temp_lesson_setting (c_user_id TEXT NOT NULL, c_class_scenario "
            "CHAR(100) NOT NULL, PRIMARY KEY (c_user_id ASC))"},
    {false, "CREATE TABLE IF NOT EXISTS t_temp_lesson_chat_log (c_lesson_id CHAR(30) NOT NULL, c_user_id TEXT NOT "
            "NULL, c_class_scenario CHAR(100) NOT NULL, c_class_chat_text TEXT NOT NULL, PRIMARY KEY "
            "(c_lesson_id ASC, c_user_id ASC, c_class_scenario ASC))"},
    {false, "CREATE TABLE IF NOT EXISTS t_common_ex (c_user_mainkey TEXT NOT NULL, c_user TEXT NOT NULL, c_k TEXT "
            "NOT NULL, c_v TEXT NOT NULL, c_expire int DEFAULT 0, c_time_last_serial TEXT, PRIMARY KEY "
            "(c_user_mainkey ASC))"},
    {false, "CREATE TABLE IF NOT EXISTS t_common_class_ex (c_class_mainkey TEXT NOT NULL, c_class TEXT NOT NULL, "
            "c_k TEXT NOT NULL, c_v TEXT NOT NULL, c_expire int DEFAULT 0, c_time_last_serial TEXT, PRIMARY KEY "
            "(c_class_mainkey ASC))"},
};

// The function object lives in a local static, so it is constructed on first use and no other
// static's initialisation order matters. It starts empty, which currentTime takes as the sign to
// read the system clock.
std::function<uint()> &clockSource()
{
    static std::function<uint()> clock;
    return clock;
}

// A text bound as a parameter: never NULL, so an empty id is stored and matched as "".
QVariant text(const QString &value)
{
    // A null QString would be bound as SQL NULL. NULL breaks the NOT NULL key columns on insert,
    // and a comparison such as c_class_id = NULL matches no row, so a saved row could not be found
    // again.
    return value.isNull() ? QVariant(QStringLiteral("")) : QVariant(value);
}

// An empty document name is stored as "_", while a name such as "Lesson" is stored unchanged.
// Readers get the "_" back from the row; nothing here turns it into an empty name again.
QString storedName(const QString &docName)
{
    return docName.isEmpty() ? QStringLiteral("_") : docName;
}

// Times are stored as decimal text in seconds and compared as text by purgeExpired. Text order
// agrees with number order while the values have the same number of digits, which holds for
// present-day epoch seconds with their ten digits.
QString timeText()
{
    return QString::number(zSqliteManager::currentTime());
}

// Builds the column part of a statement. For the columns c_institution_id and c_class_id, the
// suffix " = ?" with the separator " AND " gives "c_institution_id = ? AND c_class_id = ?"; an
// empty suffix with ", " gives the plain column list of an insert.
QString joined(const zSqliteManager::Columns &columns, const char *suffix, const QString &separator)
{
    QStringList parts;
    for (const zSqliteManager::Column &column : columns)
        parts.append(QLatin1String(column.name) + QLatin1String(suffix));
    return parts.join(separator);
}

// Prepares sql on a fresh query of db, binds the values in order and runs it.
bool run(QSqlQuery &query, const QString &sql, const QVariantList &values)
{
    // Preparing fails when, for example, the table or a column does not exist. The caller gets the
    // same false as for a failed execution, and the query's lastError holds the cause.
    if (!query.prepare(sql))
        return false;
    // Binding is by position, so the list must follow the order of the question marks in sql.
    // Callers of an UPDATE therefore put the SET values before the WHERE values.
    for (const QVariant &value : values)
        query.addBindValue(value);
    return query.exec();
}

// Gives one mark for each column of an insert, so 3 yields "?, ?, ?". The count has to equal the
// number of values bound, or SQLite refuses to run the statement.
QString placeholders(int count)
{
    QStringList marks;
    for (int i = 0; i < count; ++i)
        marks.append(QStringLiteral("?"));
    return marks.join(QStringLiteral(", "));
}

// Walks the columns in the same order as joined, which is what keeps each value with its own
// question mark when both are given the same list.
QVariantList valuesOf(const zSqliteManager::Columns &columns)
{
    QVariantList values;
    for (const zSqliteManager::Column &column : columns)
        values.append(column.value);
    return values;
}

// The list must not be empty: an empty one would leave a bare WHERE and the statement would fail
// to prepare. Names are pasted into the text, so they have to be constants; values travel as bound
// parameters.
QString whereClause(const zSqliteManager::Columns &lookup)
{
    return QStringLiteral(" WHERE ") + joined(lookup, " = ?", QStringLiteral(" AND "));
}

// The key builders nest: the page key extends the document key, which extends this one. A shorter
// key therefore matches the rows of a whole class or document, which purgeExpired and removeDoc
// use to delete in bulk.
zSqliteManager::Columns classKeys(const QString &institutionId, const QString &classId)
{
    return {{"c_institution_id", text(institutionId)}, {"c_class_id", text(classId)}};
}

// The document name is left out although it is part of the table's primary key. A document is
// identified by its url, so a changed name still finds the row that was saved earlier.
zSqliteManager::Columns docKeys(const QString &institutionId, const QString &classId, const QString &docUrl)
{
    return classKeys(institutionId, classId) + zSqliteManager::Columns{{"c_doc_url", text(docUrl)}};
}

zSqliteManager::Columns pageKeys(const QString &institutionId, const QString &classId, const QString &docUrl,
                                 const QString &pageId)
{
    return docKeys(institutionId, classId, docUrl) + zSqliteManager::Columns{{"c_page_id", text(pageId)}};
}

// Meant for the created argument of writeRow: the name is written when the row is first inserted
// and stays as it was on later updates.
zSqliteManager::Columns nameColumn(const QString &docName)
{
    return {{"c_doc_name", text(storedName(docName))}};
}

// The suffix is appended to the complete file name, giving for example
// "serialization.data-journal", which is how SQLite names its companion files. A file that does
// not exist is normal and is not logged.
void removeBeside(const QString &file, const char *suffix)
{
    const QString path = file + QLatin1String(suffix);
    if (QFile::exists(path) && !QFile::remove(path))
        qWarning().noquote() << "zSqliteManager::checkDataState: cannot remove" << path;
}

// Document and page writes need a url to key their row by; without one nothing is stored, and
// the dropped write is logged, since the caller hears nothing of it otherwise.
bool hasUrl(const char *operation, const QString &docUrl)
{
    // An empty and a null url are treated alike, since isEmpty is true for both.
    if (!docUrl.isEmpty())
        return true;
    qWarning().noquote() << QStringLiteral("zSqliteManager::%1: no document url, nothing stored")
                                .arg(QLatin1String(operation));
    return false;
}

} // namespace

// The per-user and the per-class key/value tables differ only in these names.
struct zSqliteManager::KeyValueTable
{
    const char *table;
    const char *mainKey;
    const char *owner;
    const char *readFailed;  // logged when a load fails; nullptr: not logged
    const char *existFailed;
    const char *refused;
    const char *writeFailed;
};

namespace {

const zSqliteManager::Columns kNoColumns;

// The initialisers are positional and must follow the field order of KeyValueTable. The refused
// text needs its %1 and %2, which saveKeyValue fills with the key and the value.
const zSqliteManager::KeyValueTable kUserValues{
    "t_common_ex",
    "c_user_mainkey",
    "c_user",
    nullptr,
    "zSqliteManager::_exist_user_key:exec failed",
    "setCommonStrData fail,param is invalid,key=%1,value=%2",
    "zSqliteManager::setCommonData:exec failed"};
const zSqliteManager::KeyValueTable kClassValues{
    "t_common_class_ex",
    "c_class_mainkey",
    "c_class",
    "zSqliteManager::getCommonDataForClass:exec failed",
    "zSqliteManager::_exist_class_key:exec failed",
    "setCommonDataForClass fail,param is invalid,key=%1,value=%2",
    "zSqliteManager::setCommonDataForClass:exec failed"};

} // namespace

// The object is created on the first call and is not deleted here, so it does not take part in
// static destruction at program exit. Connections are closed by uninitialize, not by a destructor
// run at that point.
zSqliteManager *zSqliteManager::instance()
{
    static zSqliteManager *store = new zSqliteManager();
    return store;
}

// The result ends in a slash, so file names are appended to it directly. The folder may not exist
// yet; checkDataState creates it.
QString zSqliteManager::dataFolder()
{
    // Under the writable data location, not the program's folder, which may not be writable.
    return QStringLiteral("%1/data/").arg(getDataLocationPath());
}

// An installed clock takes precedence over the system clock. Both the stamps written with rows and
// the purge cut-off come from here, so a replaced clock shifts them together.
uint zSqliteManager::currentTime()
{
    const std::function<uint()> &clock = clockSource();
    return clock ? clock() : uint(QDateTime::currentSecsSinceEpoch());
}

// Passing an empty function brings the system clock back. The swap takes no lock, so it must not
// run while another thread may be asking for the time.
void zSqliteManager::setClock(std::function<uint()> clock)
{
    clockSource() = std::move(clock);
}

bool zSqliteManager::openConnection(QSqlDatabase &db, const QString &name, const QString &file, const char *failure)
{
    // The old handle has to be let go before removeDatabase. Qt warns that the connection is still
    // in use, and queries on it stop working, if a copy is alive when the name is removed.
    db = QSqlDatabase();
    // A connection is bound to the thread that registered it: a store started again on a new
    // persistence thread registers its connections again.
    if (QSqlDatabase::contains(name))
        QSqlDatabase::removeDatabase(name);
    db = QSqlDatabase::addDatabase(QStringLiteral("QSQLITE"), name);
    db.setDatabaseName(dataFolder() + file);
    if (db.open())
        return true;
    // The error text is read from db before anything else touches it. The handle stays assigned
    // after a failure, but the open flag is false, so guarded methods do not use it.
    qCritical().noquote() << QLatin1String(failure) + db.lastError().text();
    m_open = false;
    return false;
}

// Returns true only when both files are open. The steps build on each other: the tables must exist
// before old rows can be deleted from them. Failures while creating tables or purging do not
// change the result.
bool zSqliteManager::initialize()
{
    // Cleared first, so a repeated start that fails half-way does not leave the flag of the
    // earlier start standing.
    m_open = false;
    // The page file is emptied before anything opens it, so no old journal beside it can be
    // replayed into it.
    checkDataState();
    if (!openConnection(m_pageDb, kPageConnection, kPageFile, "open-db-failed-dbVirovovu-"))
        return false;
    if (!openConnection(m_commonDb, kCommonConnection, kCommonFile, "open-db-failed-dbCommon-"))
        return false;
    m_open = true;
    checkTables();
    purgeExpired();
    return true;
}

// Closes the files but leaves the connection names registered; openConnection removes them at the
// next start. Calling it twice, or after a failed initialize, is harmless because each connection
// is closed only if it is open.
bool zSqliteManager::uninitialize()
{
    if (m_pageDb.isOpen())
        m_pageDb.close();
    if (m_commonDb.isOpen())
        m_commonDb.close();
    m_open = false;
    return true;
}

// The number written here is what checkDataState reads at the next start, where 1 and -1 keep the
// page file and other values empty it. While the store is closed the call does nothing, so the
// state must be set after initialize and before uninitialize.
void zSqliteManager::setDataState(int state)
{
    if (!m_open)
        return;
    m_state.setValue(kStateGroup, kStateKey, state);
}

// Decides from the stored number whether the page file may be kept. With 1 or -1 it returns early;
// another number, or a value that does not parse as one, leads to an emptied file. The common file
// is not touched either way, so documents, classes and settings survive.
void zSqliteManager::checkDataState()
{
    const QString folder = dataFolder();
    // SQLite creates a missing database file but not a missing folder, so the path has to exist
    // before openConnection runs.
    QDir().mkpath(folder);
    m_state.init(folder + kStateFile);
    bool number = false;
    const int state = m_state.value(kStateGroup, kStateKey).toInt(&number);
    if (number && (state == 1 || state == -1))
        return;
    const QString pageFile = folder + kPageFile;
    qWarning().noquote() << "zSqliteManager::checkDataState: a page write was cut short, emptying" << pageFile;
    QFile file(pageFile);
    // Truncate with WriteOnly also creates the file if it is absent. SQLite accepts a file of zero
    // length as an empty database, and checkTables then creates the page table in it.
    if (!file.open(QIODevice::WriteOnly | QIODevice::Truncate))
        qWarning().noquote() << "zSqliteManager::checkDataState: cannot empty" << pageFile << file.errorString();
    file.close();
    removeBeside(pageFile, "-journal");
    removeBeside(pageFile, "-wal");
    removeBeside(pageFile, "-shm");
}

// Runs at every start. IF NOT EXISTS makes the repeated CREATE statements harmless, and a failing
// statement does not stop the loop, which the ALTER depends on.
void zSqliteManager::checkTables()
{
    // Only the last statement's result, the per-class key/value table, is looked at.
    bool made = true;
    for (const TableStatement &statement : kCreateStatements) {
        QSqlQuery query(statement.onPageFile ? m_pageDb : m_commonDb);
        made = query.exec(QString::fromLatin1(statement.sql));
    }
    if (!made)
        qDebug() << "sql-test:create TB_NAME_COMMON_CLASS failed";
}

// Finds stale classes in the page table and deletes their rows from both files, then clears old
// key/value rows. With the clock at 1700086400 the cut-off is 1700000000: a class whose newest
// page is stamped 1699999999 goes, while one with a page from 1700050000 keeps its older pages
// too. A class without page rows is not picked, since the page table is the only source of
// candidates.
void zSqliteManager::purgeExpired()
{
    // The subtraction is done in signed 64 bits. With a clock at 1000 it gives -85400, which sorts
    // before any stamp of digits, so nothing is purged; unsigned 32-bit arithmetic would wrap to
    // 4294881896.
    const QString cutOff = QString::number(qint64(currentTime()) - qint64(kExpirySeconds));
    // A class goes only when its newest page is older than the cut-off: dropping a class for one
    // stale page would lose the pages saved in its last hours.
    QSqlQuery stale(m_pageDb);
    // The pairs are collected before the first delete, so no row is removed from the page table
    // while the SELECT is still stepping through it.
    QVector<QPair<QString, QString>> classes;
    if (run(stale,
            QStringLiteral("SELECT c_institution_id, c_class_id FROM %1 GROUP BY c_institution_id, c_class_id "
                           "HAVING MAX(c_time_last_serial) < ?")
                .arg(QLatin1String(kPageTable)),
            {cutOff})) {
        while (stale.next())
            classes.append({stale.value(0).toString(), stale.value(1).toString()});
    }
    // The three tables share the two class key columns, so one WHERE clause serves them although
    // they lie in different files.
    const struct
    {
        QSqlDatabase *db;
        const char *table;
    } owners[] = {{&m_pageDb, kPageTable}, {&m_commonDb, kDocTable}, {&m_commonDb, kClassTable}};
    for (const auto &owner : owners) {
        for (const auto &pair : classes) {
            QSqlQuery remove(*owner.db);
            const Columns keys = classKeys(pair.first, pair.second);
            run(remove, QStringLiteral("DELETE FROM %1").arg(QLatin1String(owner.table)) + whereClause(keys),
                valuesOf(keys));
        }
    }
    // Rows saved with neverExpire have c_expire 1 and are skipped here. The others are judged one
    // by one by their own stamp, without regard to the owner's newer rows.
    for (const KeyValueTable *table : {&kUserValues, &kClassValues}) {
        QSqlQuery remove(m_commonDb);
        run(remove,
            QStringLiteral("DELETE FROM %1 WHERE c_time_last_serial < ? AND c_expire = 0")
                .arg(QLatin1String(table->table)),
            {cutOff});
    }
}

// ---- key/value rows

bool zSqliteManager::loadKeyValues(const KeyValueTable &table, const QString &owner, QMap<QString, QString> &out)
{
    // Refused calls leave out as it was. Once past this check the map is cleared, so a failing
    // query returns false with an empty map, and an owner without rows returns true with an empty
    // map.
    if (owner.isEmpty() || !m_open)
        return false;
    out.clear();
    QSqlQuery query(m_commonDb);
    if (!run(query,
             QStringLiteral("SELECT c_k, c_v FROM %1 WHERE %2 = ?")
                 .arg(QLatin1String(table.table), QLatin1String(table.owner)),
             {text(owner)})) {
        if (table.readFailed)
            qWarning() << table.readFailed;
        return false;
    }
    while (query.next()) {
        const QString key = query.value(0).toString();
        if (!key.isEmpty())
            out.insert(key, query.value(1).toString());
    }
    return true;
}

// False covers three cases: an empty argument, a failed query and a missing row. saveKeyValue may
// then insert even after a failed lookup, which loses nothing because its insert supplies a value
// for every column of the table.
bool zSqliteManager::keyValueExists(const KeyValueTable &table, const QString &owner, const QString &key)
{
    if (owner.isEmpty() || key.isEmpty())
        return false;
    QSqlQuery query(m_commonDb);
    if (!run(query,
             QStringLiteral("SELECT %2 FROM %1 WHERE %2 = ?")
                 .arg(QLatin1String(table.table), QLatin1String(table.mainKey)),
             {owner + QLatin1Char('_') + key})) {
        qWarning() << table.existFailed;
        return false;
    }
    return query.next();
}

// Updates the row if its main key exists, otherwise inserts it. The main key joins owner and key
// with an underscore, so owner "u1" and key "theme" give "u1_theme". An empty value is refused,
// not stored, so it cannot be used to clear a setting.
void zSqliteManager::saveKeyValue(const KeyValueTable &table, const QString &owner, const QString &key,
                                  const QString &value, bool neverExpire)
{
    // The user table too: a row under an empty owner could never be read back.
    if (!m_open || owner.isEmpty())
        return;
    if (key.isEmpty() || value.isEmpty()) {
        qWarning().noquote() << QString::fromLatin1(table.refused).arg(key, value);
        return;
    }
    const Columns lookup{{table.mainKey, owner + QLatin1Char('_') + key}};
    // These columns are rewritten on both paths. Saving again therefore restarts the day before
    // expiry, and the latest neverExpire decides whether the row is ever purged.
    const Columns values{{"c_v", value}, {"c_expire", neverExpire ? 1 : 0}, {"c_time_last_serial", timeText()}};
    QSqlQuery query(m_commonDb);
    bool done;
    if (keyValueExists(table, owner, key)) {
        done = run(query,
                   QStringLiteral("UPDATE %1 SET ").arg(QLatin1String(table.table)) +
                       joined(values, " = ?", QStringLiteral(", ")) + whereClause(lookup),
                   valuesOf(values) + valuesOf(lookup));
    } else {
        // Owner and key go in as columns of their own beside the main key, because loadKeyValues
        // selects by owner and returns c_k and c_v. The update path can leave them out since they
        // do not change.
        const Columns row = lookup + Columns{{table.owner, owner}, {"c_k", key}} + values;
        done = run(query,
                   QStringLiteral("REPLACE INTO %1 (%2) VALUES (%3)")
                       .arg(QLatin1String(table.table), joined(row, "", QStringLiteral(", ")),
                            placeholders(row.size())),
                   valuesOf(row));
    }
    if (!done)
        qWarning() << table.writeFailed;
}

bool zSqliteManager::getCommonData(const QString &userId, QMap<QString, QString> &out)
{
    return loadKeyValues(kUserValues, userId, out);
}

bool zSqliteManager::getCommonDataForClass(const QString &classKey, QMap<QString, QString> &out)
{
    return loadKeyValues(kClassValues, classKey, out);
}

void zSqliteManager::setCommonData(const QString &userId, const QString &key, const QString &value, bool neverExpire)
{
    saveKeyValue(kUserValues, userId, key, value, neverExpire);
}

void zSqliteManager::setCommonDataForClass(const QString &classKey, const QString &key, const QString &value,
                                           bool neverExpire)
{
    saveKeyValue(kClassValues, classKey, key, value, neverExpire);
}

bool zSqliteManager::_exist_user_key(const QString &userId, const QString &key)
{
    return keyValueExists(kUserValues, userId, key);
}

bool zSqliteManager::_exist_class_key(const QString &classKey, const QString &key)
{
    return keyValueExists(kClassValues, classKey, key);
}

// ---- pages, documents and classes

int zSqliteManager::exists(QSqlDatabase &db, const char *table, const Columns &lookup)
{
    QSqlQuery query(db);
    // Selects c_class_id because the class, document and page tables have it in common. The result
    // has three values: 1 for found, 0 for not found and -1 for a failed query, so callers must
    // not treat it as a plain bool.
    if (!run(query, QStringLiteral("SELECT c_class_id FROM %1").arg(QLatin1String(table)) + whereClause(lookup),
             valuesOf(lookup)))
        return -1;
    return query.next() ? 1 : 0;
}

void zSqliteManager::writeRow(QSqlDatabase &db, const char *table, const Columns &lookup, const Columns &created,
                              const Columns &values)
{
    // The three column lists have separate roles: lookup finds the row, created is written only on
    // insert, and values are written both ways. Saving a snapshot under a new document name thus
    // updates the snapshot and keeps the stored name.
    const int found = exists(db, table, lookup);
    if (found < 0) {
        // Creating the row now could replace one the lookup did not see, resetting its other
        // columns.
        qWarning().noquote() << "zSqliteManager: lookup failed, write skipped:" << table
                             << db.lastError().text();
        return;
    }
    QSqlQuery query(db);
    if (found == 1) {
        // Only the columns in values change. This is why several setters can share one row:
        // setPageIdLast, for example, leaves the snapshot and the backup url alone.
        run(query,
            QStringLiteral("UPDATE %1 SET ").arg(QLatin1String(table)) + joined(values, " = ?", QStringLiteral(", ")) +
                whereClause(lookup),
            valuesOf(values) + valuesOf(lookup));
        return;
    }
    // The insert carries the key columns as well, and columns not listed take their table default
    // or NULL. REPLACE would delete a row with the same primary key first, so this path is kept
    // for rows the lookup reported as absent.
    const Columns row = lookup + created + values;
    run(query,
        QStringLiteral("REPLACE INTO %1 (%2) VALUES (%3)")
            .arg(QLatin1String(table), joined(row, "", QStringLiteral(", ")),
                 placeholders(row.size())),
        valuesOf(row));
}

// Reads one column of the first matching row. A failed query and a missing row both give an
// invalid QVariant, which the callers' conversions turn into an empty byte array, an empty string
// or 0, so they cannot tell the two apart.
QVariant zSqliteManager::selectValue(QSqlDatabase &db, const char *table, const char *column, const Columns &lookup)
{
    QSqlQuery query(db);
    if (!run(query,
             QStringLiteral("SELECT %1 FROM %2").arg(QLatin1String(column), QLatin1String(table)) +
                 whereClause(lookup),
             valuesOf(lookup)) ||
        !query.next())
        return QVariant();
    return query.value(0);
}

int zSqliteManager::_exist_class(const QString &institutionId, const QString &classId)
{
    return exists(m_commonDb, kClassTable, classKeys(institutionId, classId));
}

int zSqliteManager::_exist_doc(const QString &institutionId, const QString &classId, const QString &docUrl,
                               const QString &)
{
    // Rows without a url are not written by the setters here, so the answer is 0 without a query.
    if (docUrl.isEmpty())
        return 0;
    return exists(m_commonDb, kDocTable, docKeys(institutionId, classId, docUrl));
}

int zSqliteManager::_exist_page(const QString &institutionId, const QString &classId, const QString &docUrl,
                                const QString &, const QString &pageId)
{
    if (docUrl.isEmpty())
        return 0;
    return exists(m_pageDb, kPageTable, pageKeys(institutionId, classId, docUrl, pageId));
}

// The stamp is renewed with the content. Since purgeExpired goes by the newest page of a class,
// saving one page keeps the whole class for another day.
void zSqliteManager::saveVirovovuData(const QByteArray &raw, const QString &pageId, const QString &docName,
                                      const QString &docUrl, const QString &classId, const QString &institutionId)
{
    if (!m_open || !hasUrl("saveVirovovuData", docUrl))
        return;
    writeRow(m_pageDb, kPageTable, pageKeys(institutionId, classId, docUrl, pageId), nameColumn(docName),
             {{"c_virovovu_raw", raw}, {"c_time_last_serial", timeText()}});
}

QByteArray zSqliteManager::getVirovovuData(const QString &pageId, const QString &, const QString &docUrl,
                                           const QString &classId, const QString &institutionId)
{
    if (!m_open)
        return QByteArray();
    return selectValue(m_pageDb, kPageTable, "c_virovovu_raw", pageKeys(institutionId, classId, docUrl, pageId))
        .toByteArray();
}

// Deletes the pages of the document and then its own row. The rows lie in separate files and the
// deletes are independent, so the second runs even if the first fails. Leaving the page id out of
// the key is what makes the first delete take in the document's pages together.
void zSqliteManager::removeDoc(const QString &, const QString &docUrl, const QString &classId,
                               const QString &institutionId)
{
    if (!m_open || !hasUrl("removeDoc", docUrl))
        return;
    const Columns keys = docKeys(institutionId, classId, docUrl);
    for (auto owner : {std::make_pair(&m_pageDb, kPageTable), std::make_pair(&m_commonDb, kDocTable)}) {
        QSqlQuery query(*owner.first);
        run(query, QStringLiteral("DELETE FROM %1").arg(QLatin1String(owner.second)) + whereClause(keys),
            valuesOf(keys));
    }
}

void zSqliteManager::setDocSnapShot(const QByteArray &raw, const QString &docName, const QString &docUrl,
                                    const QString &classId, const QString &institutionId)
{
    if (!m_open || !hasUrl("setDocSnapShot", docUrl))
        return;
    writeRow(m_commonDb, kDocTable, docKeys(institutionId, classId, docUrl), nameColumn(docName),
             {{"c_doc_snapshot", raw}});
}

void zSqliteManager::setDocBackupUrl(const QString &backupUrl, const QString &docName, const QString &docUrl,
                                     const QString &classId, const QString &institutionId)
{
    if (!m_open || !hasUrl("setDocBackupUrl", docUrl))
        return;
    writeRow(m_commonDb, kDocTable, docKeys(institutionId, classId, docUrl), nameColumn(docName),
             {{"c_doc_backup_url", text(backupUrl)}});
}

void zSqliteManager::setPageIdLast(const QString &pageId, const QString &docName, const QString &docUrl,
                                   const QString &classId, const QString &institutionId)
{
    if (!m_open || !hasUrl("setPageIdLast", docUrl))
        return;
    writeRow(m_commonDb, kDocTable, docKeys(institutionId, classId, docUrl), nameColumn(docName),
             {{"c_page_id_last", text(pageId)}});
}

// Class rows have no columns that are set on creation only, hence kNoColumns. The class setters
// share one row per institution and class, and whichever runs first creates it.
void zSqliteManager::setDocsList(const QByteArray &docsList, const QString &classId, const QString &institutionId)
{
    if (!m_open)
        return;
    writeRow(m_commonDb, kClassTable, classKeys(institutionId, classId), kNoColumns, {{"c_doc_list", docsList}});
}

void zSqliteManager::setWhiteBoardStartIndex(int index, const QString &classId, const QString &institutionId)
{
    if (!m_open)
        return;
    writeRow(m_commonDb, kClassTable, classKeys(institutionId, classId), kNoColumns,
             {{"c_whiteboard_max_index", index}});
}

// An empty url is refused and logged, so the stored default stays in place; setDefaultDocName, in
// contrast, accepts an empty name and overwrites the old one with it.
void zSqliteManager::setDefaultDocUrl(const QString &docUrl, const QString &classId, const QString &institutionId)
{
    if (!m_open || !hasUrl("setDefaultDocUrl", docUrl))
        return;
    writeRow(m_commonDb, kClassTable, classKeys(institutionId, classId), kNoColumns,
             {{"c_default_doc_url", docUrl}});
}

void zSqliteManager::setDefaultDocName(const QString &docName, const QString &classId, const QString &institutionId)
{
    if (!m_open)
        return;
    writeRow(m_commonDb, kClassTable, classKeys(institutionId, classId), kNoColumns,
             {{"c_default_doc_name", text(docName)}});
}

// True means the query ran, not that a class was found: without a row the record keeps what the
// caller put in. The two keys form the primary key, so the loop runs at most once.
bool zSqliteManager::getClassDocListData(const QString &institutionId, const QString &classId,
                                         ClassDocListSqlData &record)
{
    if (!m_open || institutionId.isEmpty() || classId.isEmpty())
        return false;
    QSqlQuery query(m_commonDb);
    const Columns keys = classKeys(institutionId, classId);
    if (!run(query, QStringLiteral("SELECT * FROM %1").arg(QLatin1String(kClassTable)) + whereClause(keys),
             valuesOf(keys)))
        return false;
    while (query.next()) {
        const QSqlRecord row = query.record();
        record.institutionId = institutionId;
        record.classId = classId;
        record.docsList = row.value(QStringLiteral("c_doc_list")).toByteArray();
        record.whiteBoardStartIndex = row.value(QStringLiteral("c_whiteboard_max_index")).toInt();
        record.defaultDocUrl = row.value(QStringLiteral("c_default_doc_url")).toString();
        record.defaultDocName = row.value(QStringLiteral("c_default_doc_name")).toString();
    }
    return true;
}

// Entries are appended and out is not cleared, so a caller who reuses a vector has to empty it
// first. A class without documents returns true and adds nothing.
bool zSqliteManager::getDocInfoList(const QString &institutionId, const QString &classId,
                                    QVector<DocInfoSqlData> &out)
{
    if (!m_open || institutionId.isEmpty() || classId.isEmpty())
        return false;
    QSqlQuery query(m_commonDb);
    const Columns keys = classKeys(institutionId, classId);
    if (!run(query, QStringLiteral("SELECT * FROM %1").arg(QLatin1String(kDocTable)) + whereClause(keys),
             valuesOf(keys)))
        return false;
    while (query.next()) {
        // Columns are read by name, because SELECT * returns them in table order and
        // c_doc_backup_url is added at the end by an ALTER.
        const QSqlRecord row = query.record();
        DocInfoSqlData entry;
        entry.institutionId = institutionId;
        entry.classId = classId;
        entry.docUrl = row.value(QStringLiteral("c_doc_url")).toString();
        entry.docName = row.value(QStringLiteral("c_doc_name")).toString();
        entry.pageIdLast = row.value(QStringLiteral("c_page_id_last")).toString();
        entry.docSnapShot = row.value(QStringLiteral("c_doc_snapshot")).toByteArray();
        entry.docBackupUrl = row.value(QStringLiteral("c_doc_backup_url")).toString();
        out.append(entry);
    }
    return true;
}

QByteArray zSqliteManager::getDocSnapShot(const QString &, const QString &docUrl, const QString &classId,
                                          const QString &institutionId)
{
    if (!m_open || docUrl.isEmpty())
        return QByteArray();
    return selectValue(m_commonDb, kDocTable, "c_doc_snapshot", docKeys(institutionId, classId, docUrl))
        .toByteArray();
}

QString zSqliteManager::getDocBackupUrl(const QString &, const QString &docUrl, const QString &classId,
                                        const QString &institutionId)
{
    if (!m_open || docUrl.isEmpty())
        return QString();
    return selectValue(m_commonDb, kDocTable, "c_doc_backup_url", docKeys(institutionId, classId, docUrl)).toString();
}

QString zSqliteManager::getPageIdLast(const QString &, const QString &docUrl, const QString &classId,
                                      const QString &institutionId)
{
    if (!m_open || docUrl.isEmpty())
        return QString();
    return selectValue(m_commonDb, kDocTable, "c_page_id_last", docKeys(institutionId, classId, docUrl)).toString();
}

QByteArray zSqliteManager::getDocsList(const QString &classId, const QString &institutionId)
{
    if (!m_open)
        return QByteArray();
    return selectValue(m_commonDb, kClassTable, "c_doc_list", classKeys(institutionId, classId)).toByteArray();
}

// The 0 returned for a closed store, a missing class or a failed query looks the same as a stored
// index of 0.
int zSqliteManager::getWhiteBoardStartIndex(const QString &classId, const QString &institutionId)
{
    if (!m_open)
        return 0;
    return selectValue(m_commonDb, kClassTable, "c_whiteboard_max_index", classKeys(institutionId, classId)).toInt();
}

QString zSqliteManager::getDefaultDocUrl(const QString &classId, const QString &institutionId)
{
    if (!m_open)
        return QString();
    return selectValue(m_commonDb, kClassTable, "c_default_doc_url", classKeys(institutionId, classId)).toString();
}

QString zSqliteManager::getDefaultDocName(const QString &classId, const QString &institutionId)
{
    if (!m_open)
        return QString();
    return selectValue(m_commonDb, kClassTable, "c_default_doc_name", classKeys(institutionId, classId)).toString();
}

// Counts the rows for one page id, not the pages of the document. A failed query gives -1, which
// keeps it apart from a count of 0.
int zSqliteManager::getPageCount(const QString &institutionId, const QString &classId, const QString &docUrl,
                                 const QString &, const QString &pageId)
{
    QSqlQuery query(m_pageDb);
    const Columns keys = pageKeys(institutionId, classId, docUrl, pageId);
    if (!run(query, QStringLiteral("SELECT COUNT(*) FROM %1").arg(QLatin1String(kPageTable)) + whereClause(keys),
             valuesOf(keys)) ||
        !query.next())
        return -1;
    return query.value(0).toInt();
}

// Deletes the page alone; the document row, including its last page id, is left unchanged.
void zSqliteManager::removePage(const QString &institutionId, const QString &classId, const QString &docUrl,
                                const QString &, const QString &pageId)
{
    if (docUrl.isEmpty())
        return;
    QSqlQuery query(m_pageDb);
    const Columns keys = pageKeys(institutionId, classId, docUrl, pageId);
    run(query, QStringLiteral("DELETE FROM %1").arg(QLatin1String(kPageTable)) + whereClause(keys), valuesOf(keys));
}

// Unlike saveVirovovuData this does not create a missing row and does not renew the stamp, so it
// does not put off the purge. True means the statement ran, even when no row matched; getPageCount
// or _exist_page can tell whether the page is there.
bool zSqliteManager::updateVirovovuRaw(const QString &institutionId, const QString &classId, const QString &docUrl,
                                       const QString &, const QString &pageId, const QByteArray &raw)
{
    if (docUrl.isEmpty())
        return false;
    QSqlQuery query(m_pageDb);
    const Columns keys = pageKeys(institutionId, classId, docUrl, pageId);
    return run(query,
               QStringLiteral("UPDATE %1 SET c_virovovu_raw = ?").arg(QLatin1String(kPageTable)) + whereClause(keys),
               QVariantList{raw} + valuesOf(keys));
}

int zSqliteManager::getExperienceLessonByUserID(const QString &, QString &, QString &, QString &, int &, QDateTime &,
                                                QDateTime &)
{
    return -1;
}

void zSqliteManager::setLastExperienceLessonScenario(const QString &, const QString &) {}

QString zSqliteManager::getLastExperienceLessonScenario(const QString &)
{
    return QString();
}

void zSqliteManager::insertExperienceLessonChatLogRecord(const QString &, const QString &, const QString &) {}

QString zSqliteManager::getExperienceLessonChatLog(const QString &, const QString &, const QString &)
{
    return QString();
}

void zSqliteManager::removeExperienceLessonChatLog(const QString &, const QString &, const QString &) {}

void zSqliteManager::saveExperienceLessonChatLog(const QString &, const QString &, const QString &, const QString &) {}

void zSqliteManager::setPublishMessage(const QString &, const QString &, const QString &, const QString &) {}

QString zSqliteManager::getPublishMessage(const QString &, const QString &, const QString &)
{
    return QString();
}

bool zSqliteManager::isEnableAllSendMsessage(const QString &, const QString &, const QString &)
{
    return false;
}

void zSqliteManager::enableAllSendMsessage(const QString &, const QString &, const QString &, bool) {}

void zSqliteManager::endExperienceLesson(const QString &, const QString &, const QString &, const QString &) {}

void zSqliteManager::startExperienceLesson(const QString &, const QString &, const QString &, const QString &) {}

void zSqliteManager::insertExperienceLesson(const QString &, const QString &, const QString &, const QString &) {}
