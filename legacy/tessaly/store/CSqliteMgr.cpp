/*
 * Keeps one user's settings, documents, signature and gifts in a local SQLite file. open() must
 * run first: it builds the path from the user id, connects and makes sure of the tables, and until
 * then the reads and writes return their failure value. Values travel as a list bound to the ?
 * marks in order; reads copy whole result sets into Rows before the statement is finalized, and
 * then pick cells by column position. One-row settings are saved through saveSingleRow(), keyed
 * records through upsert(), which wraps lookup and write in one transaction. The connection, its
 * open state, the last error text and one statement handle are members shared by these methods.
 */
#include "CSqliteMgr.h"

#include "common/Base64.h"
#include "common/CLogger.h"
#include "common/TextHelpers.h"
#include "common/Utilities.h"

#include "win32/crypto/DataProtection.h"

#include <QByteArray>
#include <QDir>

#include <sqlite3.h>

#include <cstring>

#include <fcntl.h>
#include <unistd.h>

namespace tessaly {

namespace {

// A table is known by its position here, and the same position picks its declaration in kCreate.
// kOpenOrder passes the class's table constants as these positions, so a new table needs the same
// slot in both arrays and in the constants. VideoInfo holds its slot although it has no
// declaration; taking it out would shift the tables after it.
const char *const kTableNames[] = {"MsgInfo", "RoomInfo", "OptionInfo", "VideoInfo", "QuestionInfo", "FontInfo",
                                   "PPTInfo", "PPTPageInfo", "PenInfo", "TQLInfo", "SigInfo", "GiftInfo"};

// The tables' declarations, words and case as the file format has them.
const char *const kCreate[] = {
    // MsgInfo
    "CREATE TABLE MsgInfo(\n"
    "\t\tmsg_id\t\tINTEGER NOT NULL ON CONFLICT FAIL PRIMARY KEY ON CONFLICT FAIL AUTOINCREMENT,\n"
    "\t\troom_id\t\tinteger not null on conflict fail,\n"
    "\t\tuser_id\t\tinteger not null,\n"
    "\t\tuser_name\t\tVARCHAR(512) NOT NULL ON CONFLICT FAIL,\n"
    "\t\tuser_nickname\t\tVARCHAR(512) NOT NULL ON CONFLICT FAIL,\n"
    "\t\tserver_id\t\tinteger,\n"
    "\t\trole\t\tinteger,\n"
    "\t\tsex\t\tinteger,\n"
    "\t\tapply_time\t\tinteger,\n"
    "\t\tmsg\t\tvarchar(1024),\n"
    "\t\tfont_bold\t\tinteger,\n"
    "\t\tfont_underline\t\tinteger,\n"
    "\t\tfont_size\t\tinteger,\n"
    "\t\tfont_itatic\t\tintege,\n"
    "\t\tfont_color\t\tinteger,\n"
    "\t\tfont_family\t\tvarchar(512),\n"
    "\t\ttime\t\tvarchar(256),\n"
    "\t\tbackbuf\t\tvarchar(512))",
    // RoomInfo
    "CREATE TABLE RoomInfo(\n"
    "\t\tinnerid\t\tINTEGER NOT NULL ON CONFLICT FAIL PRIMARY KEY ON CONFLICT FAIL AUTOINCREMENT,\n"
    "\t\troom_id\t\tinteger not null on conflict fail,\n"
    "\t\tmaxAud\t\tinteger,\n"
    "\t\tmaxAtt\t\tinteger,\n"
    "\t\tmaxHost\t\tinteger,\n"
    "\t\troom_state\t\tinteger,\n"
    "\t\tquality\t\tinteger,\n"
    "\t\troom_name\t\tVARCHAR(512) NOT NULL ON CONFLICT FAIL,\n"
    "\t\tdesc\t\tvarchar(521),\n"
    "\t\tstart_time\t\tvarchar(512),\n"
    "\t\tdur\t\tvarchar(512),\n"
    "\t\tteacher\t\tvarchar(512),\n"
    "\t\tbackbuf\t\tvarchar(512))",
    // OptionInfo
    "CREATE TABLE OptionInfo(\n"
    "\t\tinner_id\t\tINTEGER NOT NULL ON CONFLICT FAIL PRIMARY KEY AUTOINCREMENT,\n"
    "\t\ttip_option\t\tinteger not null,\n"
    "\t\tcontent_option\t\tinteger not null,\n"
    "\t\tcamera_id\t\tvarchar(256),\n"
    "\t\tspeaker_id\t\tvarchar(256),\n"
    "\t\tmic_id\t\tvarchar(256),\n"
    "\t\trecord_option\t\tINTEGER NOT NULL,\n"
    "\t\tndatarate\t\tINTEGER NOT NULL,\n"
    "\t\tnframerate\t\tINTEGER NOT NULL,\n"
    "\t\tnvideosize_option\t\tINTEGER NOT NULL,\n"
    "\t\trecordpath\t\tTEXT NOT NULL,\n"
    "\t\trecordcursor\t\tINTEGER NOT NULL,\n"
    "\t\tcapturepath\t\tTEXT NOT NULL,\n"
    "\t\tskin_smooth\t\tINTEGER,\n"
    "\t\tskin_white\t\tINTEGER,\n"
    "\t\trecordauto\t\tINTEGER NOT NULL,\n"
    "\t\tsigninpath\t\tTEXT NOT NULL)",
    // VideoInfo: no table.
    nullptr,
    // QuestionInfo
    "CREATE TABLE QuestionInfo(\n"
    "\t\tinner_id\t\tINTEGER NOT NULL ON CONFLICT FAIL PRIMARY KEY AUTOINCREMENT,\n"
    "\t\tquestion_id\t\tINTEGER NOT NULL ON CONFLICT FAIL,\n"
    "\t\tquestionServer_id\t\tINTEGER,\n"
    "\t\tuser_id\t\tINTEGER NOT NULL ON CONFLICT FAIL,\n"
    "\t\troom_id\t\tINTEGER NOT NULL ON CONFLICT FAIL,\n"
    "\t\tquestion\t\tVARCHAR(1024) NOT NULL ON CONFLICT FAIL,\n"
    "\t\tallanswer\t\tvarchar(1024),\n"
    "\t\tdefaultanswer_index\t\tvarchar(256),\n"
    "\t\tanswer_count\t\tinteger,\n"
    "\t\tQuestionType\t\tinteger,\n"
    "\t\tQuestion_time\t\tvarchar(256))",
    // FontInfo
    "CREATE TABLE FontInfo(\n"
    "\t\tinner_id\t\tINTEGER NOT NULL PRIMARY KEY AUTOINCREMENT,\n"
    "\t\tfont_bold\t\tINTEGER,\n"
    "\t\tfont_underline\t\tINTEGER,\n"
    "\t\tfont_size\t\tINTEGER,\n"
    "\t\tfont_itatic\t\tINTEGER,\n"
    "\t\tfont_color\t\tINTEGER,\n"
    "\t\tfont_family\t\tVARCHAR(512))",
    // PPTInfo
    "CREATE TABLE PPTInfo(\n"
    "\t\tinner_id\t\tINTEGER NOT NULL PRIMARY KEY AUTOINCREMENT,\n"
    "\t\troom_id\t\tINTEGER NOT NULL,\n"
    "\t\tfile_id\t\tINTEGER NOT NULL,\n"
    "\t\tfile_name\t\tVARCHAR(256),\n"
    "\t\tcur_page\t\tINTEGER DEFAULT 0,\n"
    "\t\ttotal_page\t\tINTEGER NOT NULL,\n"
    "\t\tUNIQUE(file_id))",
    // PPTPageInfo
    "CREATE TABLE PPTPageInfo(\n"
    "\t\tinner_id\t\tINTEGER NOT NULL PRIMARY KEY AUTOINCREMENT,\n"
    "\t\tfile_id\t\tINTEGER NOT NULL,\n"
    "\t\tpage_index\t\tINTEGER NOT NULL,\n"
    "\t\tjpg_path\t\tVARCHAR(256),\n"
    "\t\tUNIQUE(file_id, page_index))",
    // PenInfo
    "CREATE TABLE PenInfo(\n"
    "\t\tinner_id\t\tINTEGER NOT NULL PRIMARY KEY AUTOINCREMENT,\n"
    "\t\tpen_color\t\tINTEGER,\n"
    "\t\tpen_size\t\tINTEGER,\n"
    "\t\tpen_style\t\tINTEGER)",
    // TQLInfo
    "CREATE TABLE TQLInfo(\n"
    "\t\tinner_id\t\tINTEGER NOT NULL PRIMARY KEY AUTOINCREMENT,\n"
    "\t\ttql_id\t\tbigint,\n"
    "\t\ttql_md5\t\tVARCHAR(256),\n"
    "\t\troom_id\t\tINTEGER)",
    // SigInfo
    "CREATE TABLE SigInfo(\n"
    "\t\tuser_id\t\tINTEGER NOT NULL PRIMARY KEY,\n"
    "\t\tuser_sig\t\tvarchar(1024),\n"
    "\t\tsig_time\t\tINTEGER)",
    // GiftInfo
    "CREATE TABLE GiftInfo(\n"
    "\t\tgift_id\t\tINTEGER NOT NULL PRIMARY KEY,\n"
    "\t\tgift_dbPrice\t\tDOUBLE,\n"
    "\t\tgift_name\t\tvarchar(256),\n"
    "\t\tgift_path\t\tvarchar(1024),\n"
    "\t\tgift_url\t\tvarchar(1024),\n"
    "\t\tgift_pngurl\t\tvarchar(1024),\n"
    "\t\tgift_type\t\tvarchar(256))",
};

// Bounds the index checks in GetTableName() and createStatement(); it is 12 with the names above.
constexpr int kTableCount = int(sizeof kTableNames / sizeof kTableNames[0]);
// Compares only the lengths, with the null entry counted. Two declarations in swapped order would
// still compile and create a table under the wrong index.
static_assert(sizeof kCreate / sizeof kCreate[0] == sizeof kTableNames / sizeof kTableNames[0],
              "one declaration per table name");

// The order open() makes sure of the tables.
const int kOpenOrder[] = {CSqliteMgr::RoomInfoTable,     CSqliteMgr::MsgInfoTable,   CSqliteMgr::OptionInfoTable,
                          CSqliteMgr::QuestionInfoTable, CSqliteMgr::FontInfoTable,  CSqliteMgr::PPTInfoTable,
                          CSqliteMgr::PPTPageInfoTable,  CSqliteMgr::PenInfoTable,   CSqliteMgr::TQLInfoTable,
                          CSqliteMgr::SigInfoTable,      CSqliteMgr::GiftInfoTable};

// SQLite hands out its messages as UTF-8, while the log and m_lastError hold wide text.
std::wstring wide(const char *utf8Text)
{
    return utf8ToWide(utf8Text);
}

// SQLite integers are signed 64-bit, so an id above the signed maximum is stored as a negative
// number with the same bits: 0xFFFFFFFFFFFFFFFF becomes -1. Lookups bind their key through the
// same cast and so still match.
std::int64_t asInt(std::uint64_t v)
{
    return static_cast<std::int64_t>(v);
}

} // namespace

// The one shared store is built on the first call and destroyed at program exit, where its
// destructor closes the database. Getting it does not open anything.
IDBMgr *CSqliteMgr::instance()
{
    static CSqliteMgr store;
    return &store;
}

// The folder is put directly in front of "LocalDB/", so it must end with a separator: "/tmp/x"
// would give "/tmp/xLocalDB/". When it is empty, open() uses getAppDataDir() instead.
CSqliteMgr::CSqliteMgr(std::wstring dataFolder) : m_dataFolder(std::move(dataFolder)) {}

CSqliteMgr::~CSqliteMgr()
{
    // State 0 means open. SQLite refuses to close a connection that still has unfinalized
    // statements, which is why the methods below finalize theirs before they return.
    if (m_db && m_state == 0) {
        sqlite3_close(m_db);
        m_db = nullptr;
        m_state = 1;
    }
}

// An index out of range gives an empty name, not null, so the result can go straight into a
// std::string.
const char *CSqliteMgr::GetTableName(int index)
{
    return index >= 0 && index < kTableCount ? kTableNames[index] : "";
}

// Null has two sources: an index out of range, and a table that has a name but no declaration.
// EnsureTable() treats both as nothing to create.
const char *CSqliteMgr::createStatement(int index)
{
    return index >= 0 && index < kTableCount ? kCreate[index] : nullptr;
}

// Text is bound as UTF-8 bytes, and Rows::text() turns it back into wide text on the way out.
std::string CSqliteMgr::utf8(const CString &text)
{
    return wideToUtf8(text.str());
}

// The format must take the result code first and the wide message second, as in "Error:%d,
// Description:%s". Another order would make the log read the arguments as the wrong types.
void CSqliteMgr::logFailure(const wchar_t *format, int rc, const std::wstring &message)
{
    CLogger::instance().logf(format, rc, message.c_str());
}

// --- Rows -------------------------------------------------------------------------------------

CSqliteMgr::Rows::~Rows()
{
    // The cells are copies that add() made with sqlite3_value_dup(), so Rows owns them and must
    // free each one.
    for (sqlite3_value *cell : m_cells)
        sqlite3_value_free(cell);
}

// The columns field must be set before this is called, as select() does. A column value belongs to
// the statement and is valid only until the next step or finalize, so each cell is duplicated. The
// copies are appended row after row in one flat list.
void CSqliteMgr::Rows::add(sqlite3_stmt *statement)
{
    for (int c = 0; c < columns; ++c)
        m_cells.push_back(sqlite3_value_dup(sqlite3_column_value(statement, c)));
}

// Cells lie row by row, so with 17 columns the cell at row 1, column 3 is number 1 * 17 + 3 = 20.
// Nothing is range-checked here: callers first test the row count and the column count. An SQL
// NULL reads as 0.
std::int64_t CSqliteMgr::Rows::integer(int row, int column) const
{
    return sqlite3_value_int64(m_cells[std::size_t(row * columns + column)]);
}

// Same addressing as integer(). SQLite converts a cell of another type, and an SQL NULL reads as
// 0.0.
double CSqliteMgr::Rows::real(int row, int column) const
{
    return sqlite3_value_double(m_cells[std::size_t(row * columns + column)]);
}

CString CSqliteMgr::Rows::text(int row, int column) const
{
    // The returned pointer belongs to the cell, and SQLite may convert the cell to text in place
    // to produce it. The text is therefore turned into a wide string at once and the pointer is
    // not kept.
    const unsigned char *t = sqlite3_value_text(m_cells[std::size_t(row * columns + column)]);
    return CString(utf8ToWide(reinterpret_cast<const char *>(t)));
}

// --- Mechanisms -------------------------------------------------------------------------------

bool CSqliteMgr::bind(sqlite3_stmt *statement, const Values &values)
{
    // Values are matched to the ? marks by position alone, so the list must follow the order of
    // the marks in the SQL.
    for (std::size_t i = 0; i < values.size(); ++i) {
        // SQLite numbers parameters from 1: values[0] goes to the first mark.
        const int at = int(i) + 1;
        int rc = SQLITE_OK;
        // The alternative held by the value picks the bind call, and whatever is not an integer, a
        // double or a string is bound as NULL. Strings go in with their byte length, and
        // SQLITE_TRANSIENT makes SQLite take its own copy, so the statement does not depend on the
        // list staying alive.
        if (const auto *n = std::get_if<std::int64_t>(&values[i]))
            rc = sqlite3_bind_int64(statement, at, *n);
        else if (const auto *d = std::get_if<double>(&values[i]))
            rc = sqlite3_bind_double(statement, at, *d);
        else if (const auto *s = std::get_if<std::string>(&values[i]))
            rc = sqlite3_bind_text(statement, at, s->data(), int(s->size()), SQLITE_TRANSIENT);
        else
            rc = sqlite3_bind_null(statement, at);
        // One value too many fails here with a range error. One too few is not noticed, because
        // SQLite leaves an unbound parameter as NULL.
        if (rc != SQLITE_OK)
            return false;
    }
    return true;
}

// Runs a query to its end and copies the result into rows. Returns SQLITE_OK even when no row
// matched; on failure it returns the code and fills both message and m_lastError. It does not test
// for an open database, so callers do that first.
int CSqliteMgr::select(const char *sql, const Values &values, Rows &rows, std::wstring &message)
{
    sqlite3_stmt *statement = nullptr;
    int rc = sqlite3_prepare_v2(m_db, sql, -1, &statement, nullptr);
    // bind() reports only success or failure, so the code itself is read back from the connection.
    if (rc == SQLITE_OK && !bind(statement, values))
        rc = sqlite3_errcode(m_db);
    if (rc == SQLITE_OK) {
        for (;;) {
            rc = sqlite3_step(statement);
            // Counted after the step: a table another connection changed is prepared again by it.
            rows.columns = sqlite3_column_count(statement);
            // Ends on SQLITE_DONE as well as on an error. After an error in mid-result the rows
            // copied so far stay in the list, so the return code has to be checked before rows is
            // used.
            if (rc != SQLITE_ROW)
                break;
            rows.add(statement);
        }
        // Reaching the end is the success of a query, so it is folded into SQLITE_OK and callers
        // need only one comparison.
        if (rc == SQLITE_DONE)
            rc = SQLITE_OK;
    }
    if (rc != SQLITE_OK) {
        // The connection keeps only the message of its latest call, so it is copied before the
        // statement is finalized.
        message = wide(sqlite3_errmsg(m_db));
        m_lastError = message;
    }
    // Reached on every path. After a failed prepare the handle is null, which sqlite3_finalize()
    // accepts as a no-op.
    sqlite3_finalize(statement);
    return rc;
}

// select() with the failure logged in the caller's wording. An empty result is still true, so
// callers test rows.count() themselves.
bool CSqliteMgr::query(const char *sql, const Values &values, Rows &rows, const wchar_t *failureFormat)
{
    std::wstring message;
    const int rc = select(sql, values, rows, message);
    if (rc != SQLITE_OK) {
        logFailure(failureFormat, rc, message);
        return false;
    }
    return true;
}

// Runs one statement that yields no rows and returns the raw step code. Success is SQLITE_DONE,
// not SQLITE_OK, and callers must compare with that. Nothing is logged here; the caller decides
// what to do with message.
int CSqliteMgr::run(const char *sql, const Values &values, std::wstring &message)
{
    sqlite3_stmt *statement = nullptr;
    int rc = sqlite3_prepare_v2(m_db, sql, -1, &statement, nullptr);
    if (rc == SQLITE_OK && !bind(statement, values))
        rc = sqlite3_errcode(m_db);
    if (rc == SQLITE_OK)
        rc = sqlite3_step(statement);
    // This also catches SQLITE_ROW: a statement that returns rows counts as failed here.
    if (rc != SQLITE_DONE) {
        message = wide(sqlite3_errmsg(m_db));
        m_lastError = message;
    }
    sqlite3_finalize(statement);
    return rc;
}

// Like run(), but it tests for an open database, logs its own failures and answers with a bool. It
// works on the member m_stmt, not on a local handle, so two uses of that handle must not overlap;
// each path finalizes it and sets it back to null. The log gets the SQL with its ? marks, not the
// bound values.
bool CSqliteMgr::ExecuteQuery(const char *sql, const Values &values)
{
    if (!isOpen())
        return false;
    int rc = sqlite3_prepare_v2(m_db, sql, -1, &m_stmt, nullptr);
    if (rc == SQLITE_OK && !bind(m_stmt, values))
        rc = sqlite3_errcode(m_db);
    if (rc != SQLITE_OK) {
        m_lastError = wide(sqlite3_errmsg(m_db));
        CLogger::instance().logf(L"Error : ExecuteQuery prepare Error:%s, Sql:%S", m_lastError.c_str(), sql);
        sqlite3_finalize(m_stmt);
        m_stmt = nullptr;
        return false;
    }
    rc = sqlite3_step(m_stmt);
    // Kept in its own variable because the statement is finalized before the result is returned.
    const bool done = rc == SQLITE_DONE;
    if (!done) {
        m_lastError = wide(sqlite3_errmsg(m_db));
        CLogger::instance().logf(L"Error : ExecuteQuery step Error:%s, Sql:%S", m_lastError.c_str(), sql);
    }
    sqlite3_finalize(m_stmt);
    m_stmt = nullptr;
    return done;
}

// Counts the rows that match an optional WHERE clause. The result is 0 when the database is
// closed, -1 when the name is empty or the query fails, and otherwise the count, so callers that
// must tell an empty table from a failure have to test for a negative number.
int CSqliteMgr::GetRowCount(const char *table, const char *condition, const Values &values)
{
    if (!isOpen())
        return 0;
    if (!table || !*table)
        return -1;
    // SQL cannot take a table name as a bound parameter, so name and condition are joined into the
    // text and must come from the program's own constants; data goes through values. "PPTInfo"
    // with "WHERE file_id=?" gives "SELECT COUNT(*) FROM PPTInfo WHERE file_id=?".
    std::string sql = std::string("SELECT COUNT(*) FROM ") + table;
    if (condition && *condition)
        sql += std::string(" ") + condition;
    Rows rows;
    std::wstring message;
    const int rc = select(sql.c_str(), values, rows, message);
    // COUNT(*) yields one row even for an empty table, so a result without a row is treated as a
    // failure.
    if (rc != SQLITE_OK || rows.count() < 1) {
        CLogger::instance().logf(L"Error : Get table %S(COUNT) failed! Error:%d, Description:%s", table, rc,
                                 message.c_str());
        return -1;
    }
    return int(rows.integer(0, 0));
}

int CSqliteMgr::GetColumnCount(const char *table)
{
    if (!isOpen())
        return 0;
    if (!table || !*table)
        return -1;
    Rows rows;
    std::wstring message;
    const int rc = select((std::string("PRAGMA table_info(") + table + ")").c_str(), {}, rows, message);
    if (rc != SQLITE_OK || rows.count() == 0) {
        CLogger::instance().logf(L"Error : Get table %S(colunm) failed! Error:%d, Description:%s", table, rc,
                                 message.c_str());
        return -1;
    }
    return rows.count();
}

// Adds the column only while the table still has exactly expectedCount columns, so a second call
// after a successful one changes nothing. With "OptionInfo", "recordauto", 0 and 15 it runs "ALTER
// TABLE OptionInfo ADD recordauto INTEGER NOT NULL DEFAULT 0".
void CSqliteMgr::AddIntColumn(const char *table, const char *column, int defaultValue, int expectedCount)
{
    Rows rows;
    std::wstring message;
    if (select((std::string("PRAGMA table_info(") + table + ")").c_str(), {}, rows, message) != SQLITE_OK) {
        CLogger::instance().logf(L"Error : Query table \"%S\" failed. Error msg is : %s", table, message.c_str());
        return;
    }
    if (rows.count() != expectedCount)
        return;
    // SQLite accepts a new NOT NULL column only with a default that is not null; rows already in
    // the table take that default.
    const std::string sql = std::string("ALTER TABLE ") + table + " ADD " + column + " INTEGER NOT NULL DEFAULT "
                            + std::to_string(defaultValue);
    if (run(sql.c_str(), {}, message) != SQLITE_DONE)
        CLogger::instance().logf(L"Error : Alter %S in table %S failed. Error msg is : %s", column, table,
                                 message.c_str());
}

// The text counterpart of AddIntColumn(), with the same guard on the column count. The %Q in the
// format adds the surrounding quotes and doubles any inside, so a default of it's becomes 'it''s'.
void CSqliteMgr::AddTextColumn(const char *table, const char *column, const CString &defaultText, int expectedCount)
{
    Rows rows;
    std::wstring message;
    if (select((std::string("PRAGMA table_info(") + table + ")").c_str(), {}, rows, message) != SQLITE_OK) {
        CLogger::instance().logf(L"Error : Query table \"%S\" failed. Error msg is : %s", table, message.c_str());
        return;
    }
    if (rows.count() != expectedCount)
        return;
    // A column's default cannot be a bound parameter: the path is quoted as an SQL literal.
    char *sql = sqlite3_mprintf("ALTER TABLE %s ADD %s TEXT NOT NULL DEFAULT %Q", table, column,
                                utf8(defaultText).c_str());
    if (run(sql, {}, message) != SQLITE_DONE)
        CLogger::instance().logf(L"Error : Alter %S in table %S failed. Error msg is : %s", column, table,
                                 message.c_str());
    // Text from sqlite3_mprintf() is SQLite's own allocation and has to be released with
    // sqlite3_free(), here once the statement has run.
    sqlite3_free(sql);
}

// --- Open and schema --------------------------------------------------------------------------

bool CSqliteMgr::OpenSqlite()
{
    // An open connection is kept as it is; m_path is read only when no database is open.
    if (isOpen())
        return true;
    // Opened into a local handle, so that m_db and m_state change only on success. SQLite usually
    // returns a handle even when opening fails: it carries the error text and must still be
    // closed. It is null only when memory ran out, hence the fallback to sqlite3_errstr().
    sqlite3 *db = nullptr;
    const int rc = sqlite3_open(wideToUtf8(m_path).c_str(), &db);
    if (rc != SQLITE_OK) {
        m_lastError = db ? wide(sqlite3_errmsg(db)) : wide(sqlite3_errstr(rc));
        CLogger::instance().logf(L"OpenSqlite Error:--------%s", m_lastError.c_str());
        sqlite3_close(db);
        return false;
    }
    m_db = db;
    // From here on the store counts as open, and the destructor will close it.
    m_state = 0;
    CLogger::instance().logf(L"Infor : OpenSqlite Successfully. Threadsafe mode in compile time is %d",
                             sqlite3_threadsafe());
    return true;
}

// Creates the table if it is missing, and brings an older OptionInfo up to the present columns.
// True means the table is there or was created; the column steps log their own failures and do not
// change the result.
bool CSqliteMgr::EnsureTable(int index)
{
    const char *create = createStatement(index);
    if (!create)
        return false;
    // sqlite_master lists the tables of the file. A failed count of -1 also leads to the CREATE,
    // which then fails by itself if the table exists after all.
    if (GetRowCount("sqlite_master", "WHERE type='table' AND name=?", {std::string(GetTableName(index))}) < 1)
        return ExecuteQuery(create);
    if (index == OptionInfoTable) {
        // An older file's 15 columns reach all 17 in this one open, not over two: with 16 the
        // options can be neither read nor saved, and the user's settings of that run would be lost.
        int columns = GetColumnCount("OptionInfo");
        // A file with 15 columns gets recordauto here, is counted again as 16, and then gets
        // signinpath below, which makes 17. The count is read again because AddIntColumn() returns
        // nothing: if its ALTER failed, the count stays at 15 and the second step is skipped.
        if (columns == 15) {
            AddIntColumn("OptionInfo", "recordauto", 0, 15);
            columns = GetColumnCount("OptionInfo");
        }
        // A file that already had 16 columns enters here directly. The added columns land at
        // positions 15 and 16, the places the CREATE statement gives them, and GetOptionInfo()
        // reads them by those positions. The default path is the one a freshly built OptionInfo
        // holds.
        if (columns == 16)
            AddTextColumn("OptionInfo", "signinpath", OptionInfo().signinpath, 16);
    }
    return true;
}

// Each user has a separate folder: user 42 gets "LocalDB/42/" below the data folder. The steps
// depend on each other: the folder must exist before the file can be created, and the file before
// SQLite opens it.
void CSqliteMgr::open(std::uint32_t userId)
{
    const std::wstring folder = (m_dataFolder.empty() ? getAppDataDir() : m_dataFolder) + L"LocalDB/"
                                + std::to_wstring(userId) + L"/";
    QDir().mkpath(QString::fromStdWString(folder));
    m_path = folder + L"tqv3_dat_02.db";
    // The store keeps the user's protected signature: its file is the user's alone.
    const int fd = ::open(wideToUtf8(m_path).c_str(), O_RDWR | O_CREAT | O_CLOEXEC, 0600);
    // The descriptor served only to create the file with owner-only access before SQLite could
    // create it with wider rights. The mode applies to a new file only; an existing one keeps its
    // permissions. A failure here is not final, as OpenSqlite() makes its own attempt and reports
    // the error.
    if (fd >= 0)
        ::close(fd);
    if (!OpenSqlite())
        return;
    // The results are not looked at: one table that cannot be created does not keep the others
    // from being made.
    for (int index : kOpenOrder)
        EnsureTable(index);
}

// --- Single-row settings ----------------------------------------------------------------------

bool CSqliteMgr::saveSingleRow(const char *table, const char *insertSql, const char *updateSql, const Values &values)
{
    if (!isOpen())
        return false;
    // The number of rows decides between insert and update, so the table never needs a key known
    // to the caller.
    const int rows = GetRowCount(table);
    // The UPDATE statements have no WHERE clause and would overwrite each row they find, so a
    // table with more than one row is refused, as is a failed count of -1.
    if (rows < 0 || rows > 1)
        return false;
    // Both statements take the same values list, so the INSERT and the UPDATE must name their
    // columns in the same order.
    return ExecuteQuery(rows == 1 ? updateSql : insertSql, values);
}

// The 16 values follow the 16 marks of both statements; a new option has to be added at the same
// place in all three. inner_id is left out because SQLite assigns it. Flags are stored as 0 or 1,
// and the fields cast through std::uint8_t as 0 to 255.
bool CSqliteMgr::SaveOptionInfo(const OptionInfo &o)
{
    return saveSingleRow(
        "OptionInfo",
        "INSERT INTO OptionInfo(tip_option, content_option, camera_id, speaker_id, mic_id, record_option, ndatarate, "
        "nframerate, nvideosize_option, recordpath, recordcursor, capturepath, skin_smooth, skin_white, recordauto, "
        "signinpath) VALUES(?, ?, ?, ?, ?, ?, ?, ?, ?, ?, ?, ?, ?, ?, ?, ?)",
        "UPDATE OptionInfo SET tip_option=?, content_option=?, camera_id=?, speaker_id=?, mic_id=?, record_option=?, "
        "ndatarate=?, nframerate=?, nvideosize_option=?, recordpath=?, recordcursor=?, capturepath=?, skin_smooth=?, "
        "skin_white=?, recordauto=?, signinpath=?",
        {std::int64_t(o.tip_option ? 1 : 0), std::int64_t(o.content_option ? 1 : 0), utf8(o.camera_id),
         utf8(o.speaker_id), utf8(o.mic_id), std::int64_t(o.record_option), std::int64_t(o.ndatarate),
         std::int64_t(o.nframerate), std::int64_t(o.nvideosize_option), utf8(o.recordpath),
         std::int64_t(std::uint8_t(o.recordcursor)), utf8(o.capturepath), std::int64_t(std::uint8_t(o.skin_smooth)),
         std::int64_t(o.skin_white), std::int64_t(std::uint8_t(o.recordauto)), utf8(o.signinpath)});
}

// Reads the columns by position, so the order in the table's declaration is part of the contract.
// Whenever the result is false, out is left as it was.
bool CSqliteMgr::GetOptionInfo(OptionInfo &out)
{
    if (!isOpen())
        return false;
    Rows rows;
    if (!query("SELECT * FROM OptionInfo", {}, rows, L"Error : Get table OptionInfo failed! Error:%d, Description:%s"))
        return false;
    // 17 is inner_id plus the 16 saved values. With any other width the positions below could name
    // the wrong column, so nothing is read.
    if (rows.count() < 1 || rows.columns != 17)
        return false;
    // The last row is taken; saveSingleRow() itself inserts only into an empty table.
    const int r = rows.count() - 1;
    // Column 0 is inner_id, so the values start at 1. Only a stored 1 counts as true.
    out.tip_option = rows.integer(r, 1) == 1;
    out.content_option = rows.integer(r, 2) == 1;
    out.camera_id = rows.text(r, 3);
    out.speaker_id = rows.text(r, 4);
    out.mic_id = rows.text(r, 5);
    out.record_option = std::int32_t(rows.integer(r, 6));
    out.ndatarate = std::int32_t(rows.integer(r, 7));
    out.nframerate = std::int32_t(rows.integer(r, 8));
    out.nvideosize_option = std::int32_t(rows.integer(r, 9));
    out.recordpath = rows.text(r, 10);
    out.recordcursor = std::uint8_t(rows.integer(r, 11));
    out.capturepath = rows.text(r, 12);
    out.skin_smooth = std::uint8_t(rows.integer(r, 13));
    out.skin_white = std::uint8_t(rows.integer(r, 14));
    out.recordauto = std::uint8_t(rows.integer(r, 15));
    out.signinpath = rows.text(r, 16);
    return true;
}

// Six values in the order shared by both statements; GetFontInfo() finds them again at positions 1
// to 6.
bool CSqliteMgr::SaveFontInfo(const FontInfo &f)
{
    return saveSingleRow("FontInfo",
                         "INSERT INTO FontInfo(font_bold, font_underline, font_size, font_itatic, font_color, "
                         "font_family) VALUES(?, ?, ?, ?, ?, ?)",
                         "UPDATE FontInfo SET font_bold=?, font_underline=?, font_size=?, font_itatic=?, "
                         "font_color=?, font_family=?",
                         {std::int64_t(f.bold ? 1 : 0), std::int64_t(f.underline ? 1 : 0), std::int64_t(f.size),
                          std::int64_t(f.italic ? 1 : 0), std::int64_t(f.colour), utf8(f.family)});
}

bool CSqliteMgr::GetFontInfo(FontInfo &out)
{
    if (!isOpen())
        return false;
    Rows rows;
    if (!query("SELECT * FROM FontInfo", {}, rows, L"Error : Get table FontInfo failed! Error:%d, Description:%s"))
        return false;
    // Seven columns: inner_id and the six values.
    if (rows.count() < 1 || rows.columns != 7)
        return false;
    const int r = rows.count() - 1;
    out.bold = rows.integer(r, 1) == 1;
    out.underline = rows.integer(r, 2) == 1;
    out.size = std::int32_t(rows.integer(r, 3));
    out.italic = rows.integer(r, 4) == 1;
    // The column holds a 64-bit number, so a colour with its top bit set is not negative there:
    // 4278190080 comes back as 0xFF000000.
    out.colour = std::uint32_t(rows.integer(r, 5));
    out.family = rows.text(r, 6);
    return true;
}

// Works as SaveFontInfo() does, with three values after the generated inner_id.
bool CSqliteMgr::SavePenInfo(const PenInfo &p)
{
    return saveSingleRow("PenInfo", "INSERT INTO PenInfo(pen_color, pen_size, pen_style) VALUES(?, ?, ?)",
                         "UPDATE PenInfo SET pen_color=?, pen_size=?, pen_style=?",
                         {std::int64_t(p.colour), std::int64_t(p.size), std::int64_t(p.style)});
}

bool CSqliteMgr::GetPenInfo(PenInfo &out)
{
    if (!isOpen())
        return false;
    Rows rows;
    if (!query("SELECT * FROM PenInfo", {}, rows, L"Error : Get table PenInfo failed! Error:%d, Description:%s"))
        return false;
    // Four columns: inner_id, colour, size and style. An empty table, as in a new file, returns
    // false and leaves out unchanged.
    if (rows.count() < 1 || rows.columns != 4)
        return false;
    const int r = rows.count() - 1;
    out.colour = std::uint32_t(rows.integer(r, 1));
    out.size = std::int32_t(rows.integer(r, 2));
    out.style = std::int32_t(rows.integer(r, 3));
    return true;
}

// --- Upserts ----------------------------------------------------------------------------------

template <typename Writer>
bool CSqliteMgr::upsert(const UpsertTexts &texts, const char *table, const char *keyCondition, const Values &key,
                        Writer writer)
{
    // Steps: BEGIN, look for the key, let the writer insert or update, then COMMIT, or ROLLBACK
    // when the writer fails. Every failed step returns false and is logged with its own text from
    // texts.
    if (!isOpen())
        return false;
    char *error = nullptr;
    // The lookup and the writes share this transaction, so a failed writer leaves none of its
    // changes behind. SQLite does not nest BEGIN, so a writer must not call upsert() itself.
    int rc = sqlite3_exec(m_db, "BEGIN", nullptr, nullptr, &error);
    if (rc != SQLITE_OK) {
        // The message is copied into a wide string before the buffer is freed. sqlite3_exec() may
        // leave error null, and then the connection's own message is used.
        logFailure(texts.begin, rc, wide(error ? error : sqlite3_errmsg(m_db)));
        sqlite3_free(error);
        return false;
    }
    std::wstring message;
    // The writer learns whether the key exists and must return 0 for success. run() succeeds with
    // SQLITE_DONE, so writers translate that code; passing it on as it is would roll back a good
    // write. A failed count is taken as "not there" and leads to an insert.
    rc = writer(GetRowCount(table, keyCondition, key) > 0, message);
    if (rc != 0) {
        // Logged before the rollback, since rc is reused for the rollback's own result.
        logFailure(texts.statement, rc, message);
        rc = sqlite3_exec(m_db, "ROLLBACK", nullptr, nullptr, &error);
        if (rc != SQLITE_OK) {
            logFailure(texts.rollback, rc, wide(error ? error : sqlite3_errmsg(m_db)));
            sqlite3_free(error);
        }
        return false;
    }
    rc = sqlite3_exec(m_db, "COMMIT", nullptr, nullptr, &error);
    if (rc != SQLITE_OK) {
        logFailure(texts.commit, rc, wide(error ? error : sqlite3_errmsg(m_db)));
        sqlite3_free(error);
        // A transaction left open would hold every later write.
        sqlite3_exec(m_db, "ROLLBACK", nullptr, nullptr, nullptr);
        return false;
    }
    return true;
}

// Stores the document's row and replaces its whole page list in one transaction. PPTInfo has one
// row per file_id, so saving the same file for another room moves that row to the new room.
bool CSqliteMgr::SavePPTInfo(const PPTInfo &info, std::uint64_t fileId, std::uint32_t roomId, const CString &name)
{
    static const UpsertTexts texts{
        L"Error : Insert PPT info failed while BEGIN a transaction! Error:%d, Description:%s",
        L"Error : Insert PPT info failed! Error:%d, Description:%s",
        L"Error : Insert PPT info failed while ROLLBACK a transaction! Error:%d, Description:%s",
        L"Error : Insert PPT info failed while COMMIT a transaction! Error:%d, Description:%s"};
    return upsert(texts, "PPTInfo", "WHERE file_id=?", {asInt(fileId)}, [&](bool exists, std::wstring &message) {
        int rc = exists ? run("UPDATE PPTInfo SET room_id=?, file_name=?, cur_page=?, total_page=? WHERE file_id=?",
                              {std::int64_t(roomId), utf8(name), std::int64_t(info.curPage),
                               std::int64_t(info.totalPage), asInt(fileId)},
                              message)
                        : run("INSERT INTO PPTInfo(room_id, file_id, file_name, cur_page, total_page) "
                              "VALUES(?, ?, ?, ?, ?)",
                              {std::int64_t(roomId), asInt(fileId), utf8(name), std::int64_t(info.curPage),
                               std::int64_t(info.totalPage)},
                              message);
        // The old pages must go first. Otherwise UNIQUE(file_id, page_index) would refuse the new
        // ones, and a document that shrank from five pages to three would keep pages 3 and 4.
        // Deleting nothing also ends in SQLITE_DONE.
        if (rc == SQLITE_DONE)
            rc = run("DELETE FROM PPTPageInfo WHERE file_id=?", {asInt(fileId)}, message);
        // The position in the vector becomes page_index, counted from 0. The loop stops at the
        // first failed insert, and its code then makes upsert() roll back the row and the pages
        // together.
        for (std::size_t i = 0; rc == SQLITE_DONE && i < info.pages.size(); ++i)
            rc = run("INSERT INTO PPTPageInfo(file_id, page_index, jpg_path) VALUES(?, ?, ?)",
                     {asInt(fileId), std::int64_t(i), utf8(info.pages[i])}, message);
        return rc == SQLITE_DONE ? 0 : rc;
    });
}

// Takes two queries, one for the document's row and one for its pages, and succeeds only if both
// find something.
bool CSqliteMgr::GetPPTInfo(PPTInfo &out, std::uint64_t fileId)
{
    if (!isOpen())
        return false;
    Rows info;
    if (!query("SELECT * FROM PPTInfo WHERE file_id=?", {asInt(fileId)}, info,
               L"Error : Get table PPTInfo failed! Error:%d, Description:%s"))
        return false;
    // Six columns: inner_id, room_id, file_id, file_name, cur_page and total_page, so the two page
    // numbers stand at 4 and 5.
    if (info.count() < 1 || info.columns != 6)
        return false;
    // These two are set before the pages are read, so they may have changed even when the method
    // returns false.
    out.curPage = std::uint16_t(info.integer(info.count() - 1, 4));
    out.totalPage = std::uint16_t(info.integer(info.count() - 1, 5));
    Rows pages;
    if (!query("SELECT * FROM PPTPageInfo WHERE file_id=? ORDER BY page_index", {asInt(fileId)}, pages,
               L"Error : Get table PPTPageInfo failed! Error:%d, Description:%s"))
        return false;
    // A document saved with an empty page list therefore reads as not found.
    if (pages.count() < 1 || pages.columns != 4)
        return false;
    // The caller's old list is dropped only now that the new pages are in hand. The query's ORDER
    // BY makes the position in the list follow page_index.
    out.pages.clear();
    for (int r = 0; r < pages.count(); ++r)
        out.pages.push_back(pages.text(r, 3));
    return true;
}

// Removes the document only if it belongs to the given room, and its pages only once no row for
// the file is left. A file id of 0 is refused.
bool CSqliteMgr::DeletePPTInfo(std::uint64_t fileId, std::uint32_t roomId)
{
    if (!isOpen() || fileId == 0)
        return false;
    static const char kDeleteRow[] = "DELETE FROM PPTInfo WHERE file_id=? AND room_id=?";
    static const char kDeletePages[] = "DELETE FROM PPTPageInfo WHERE file_id=?";
    std::wstring message;
    // A DELETE that matches no row also ends in SQLITE_DONE, so a wrong room is not an error here.
    if (run(kDeleteRow, {asInt(fileId), std::int64_t(roomId)}, message) != SQLITE_DONE) {
        CLogger::instance().logf(L"Error : %S failed", kDeleteRow);
        return false;
    }
    const int remaining = GetRowCount("PPTInfo", "WHERE file_id=?", {asInt(fileId)});
    // Pages are keyed by file_id alone, without a room. If file 7 is stored for room 5 and room 9
    // asks to delete it, one row remains, the pages stay and the result is true. A failed count of
    // -1 gives false, and 0 goes on to delete the pages.
    if (remaining != 0)
        return remaining > 0; // another room's document keeps its pages
    if (run(kDeletePages, {asInt(fileId)}, message) != SQLITE_DONE) {
        CLogger::instance().logf(L"Error : %S failed", kDeletePages);
        return false;
    }
    return true;
}

// TQLInfo declares no unique tql_id, so it is the lookup in upsert() that turns a second save of
// the same id into an update instead of another row.
bool CSqliteMgr::SaveTqlInfo(std::uint64_t tqlId, const CString &md5, std::uint32_t roomId)
{
    static const UpsertTexts texts{
        L"Error : Insert tql info failed while BEGIN a transaction! Error:%d, Description:%s",
        L"Error : Insert TQL info failed! Error:%d, Description:%s",
        L"Error : Insert TQL info failed while ROLLBACK a transaction! Error:%d, Description:%s",
        L"Error : Insert TQL info failed while COMMIT a transaction! Error:%d, Description:%s"};
    return upsert(texts, "TQLInfo", "WHERE tql_id=?", {asInt(tqlId)}, [&](bool exists, std::wstring &message) {
        const int rc = exists ? run("UPDATE TQLInfo SET tql_md5=?, room_id=? WHERE tql_id=?",
                                    {utf8(md5), std::int64_t(roomId), asInt(tqlId)}, message)
                              : run("INSERT INTO TQLInfo(tql_id, tql_md5, room_id) VALUES(?, ?, ?)",
                                    {asInt(tqlId), utf8(md5), std::int64_t(roomId)}, message);
        return rc == SQLITE_DONE ? 0 : rc;
    });
}

bool CSqliteMgr::GetTqlMd5(CString &md5, std::uint64_t tqlId)
{
    if (!isOpen())
        return false;
    Rows rows;
    if (!query("SELECT * FROM TQLInfo WHERE tql_id=?", {asInt(tqlId)}, rows,
               L"Error : Get table TQLInfo failed! Error:%d, Description:%s"))
        return false;
    // Four columns: inner_id, tql_id, tql_md5 and room_id. The checksum is at position 2.
    if (rows.count() < 1 || rows.columns != 4)
        return false;
    md5 = rows.text(rows.count() - 1, 2);
    return true;
}

// The signature is protected, encoded as Base64, marked with a prefix and only then stored, with
// the stamp beside it in plain form.
bool CSqliteMgr::SaveSigInfo(std::uint64_t userId, const CString &signature, std::uint64_t stamp)
{
    static const UpsertTexts texts{
        L"Error : Insert sig info failed while BEGIN a transaction! Error:%d, Description:%s",
        L"Error : Insert sig info failed! Error:%d, Description:%s",
        L"Error : Insert sig info failed while ROLLBACK a transaction! Error:%d, Description:%s",
        L"Error : Insert sig info failed while COMMIT a transaction! Error:%d, Description:%s"};
    if (!isOpen())
        return false;
    const std::string plain = utf8(signature);
    QByteArray sealed;
    // Done before the transaction begins: if protection fails, nothing is written and an earlier
    // row stays as it was.
    if (!win32::protectData(QByteArray(plain.data(), int(plain.size())), sealed)) {
        CLogger::instance().logf(L"Error : Insert sig info failed: the signature cannot be protected (%u)",
                                 unsigned(win32::GetLastError()));
        return false;
    }
    std::string stored;
    // Protected data is arbitrary bytes, while the column is read back as text, where a zero byte
    // would end the string. Base64 avoids that.
    base64Encode(reinterpret_cast<const unsigned char *>(sealed.constData()), sealed.size(), stored);
    // The prefix is how GetSigInfo() tells a protected value from a clear one, so changing it
    // would make stored values read as clear text.
    stored.insert(0, kProtectedPrefix);
    return upsert(texts, "SigInfo", "WHERE user_id=?", {asInt(userId)}, [&](bool exists, std::wstring &message) {
        const int rc = exists ? run("UPDATE SigInfo SET user_sig=?, sig_time=? WHERE user_id=?",
                                    {stored, asInt(stamp), asInt(userId)}, message)
                              : run("INSERT INTO SigInfo(user_id, user_sig, sig_time) VALUES(?, ?, ?)",
                                    {asInt(userId), stored, asInt(stamp)}, message);
        return rc == SQLITE_DONE ? 0 : rc;
    });
}

// Undoes SaveSigInfo() step by step: prefix, Base64, protection. Both signature and stamp keep
// their old values whenever the result is false.
bool CSqliteMgr::GetSigInfo(CString &signature, std::uint64_t userId, std::uint64_t &stamp)
{
    if (!isOpen())
        return false;
    Rows rows;
    if (!query("SELECT * FROM SigInfo WHERE user_id=?", {asInt(userId)}, rows,
               L"Error : Get table SigInfo failed! Error:%d, Description:%s"))
        return false;
    // Three columns only: user_id is itself the primary key, so there is no generated id in front.
    if (rows.count() < 1 || rows.columns != 3)
        return false;
    const int r = rows.count() - 1;
    const std::string stored = utf8(rows.text(r, 1));
    const std::size_t prefix = std::strlen(kProtectedPrefix);
    // A stored text shorter than the prefix also compares as different and takes the first branch.
    if (stored.compare(0, prefix, kProtectedPrefix) != 0) {
        // Written in the clear by an earlier release: read as it stands.
        signature = rows.text(r, 1);
    } else {
        const int length = int(stored.size() - prefix);
        // The buffer is allocated with 16 bytes more than the computed size, then cut to the
        // length base64Decode() returns, so that unprotectData() sees only decoded bytes.
        QByteArray sealed(base64DecodedSize(length) + 16, '\0');
        sealed.resize(base64Decode(stored.data() + prefix, length,
                                   reinterpret_cast<unsigned char *>(sealed.data())));
        QByteArray plain;
        if (!win32::unprotectData(sealed, plain)) {
            CLogger::instance().logf(L"Warning : the cached signature cannot be unprotected (%u)",
                                     unsigned(win32::GetLastError()));
            return false;
        }
        // Set only after unprotecting has succeeded. QByteArray ends its data with a zero byte, so
        // it can be read as a C string.
        signature = CString(utf8ToWide(plain.constData()));
    }
    // Reverses the cast in asInt(), so a stamp stored as a negative number gets its original value
    // back.
    stamp = static_cast<std::uint64_t>(rows.integer(r, 2));
    return true;
}

// The caller supplies gift_id, which is the table's primary key, so a gift has at most one row.
bool CSqliteMgr::SaveGiftInfo(const GiftInfo &g)
{
    static const UpsertTexts texts{
        L"Error : Insert Gift info failed while BEGIN a transaction! Error:%d, Description:%s",
        L"Error : Insert Gift info failed! Error:%d, Description:%s",
        L"Error : Insert Gift info failed while ROLLBACK a transaction! Error:%d, Description:%s",
        L"Error : Insert Gift info failed while COMMIT a transaction! Error:%d, Description:%s"};
    return upsert(texts, "GiftInfo", "WHERE gift_id=?", {std::int64_t(g.gift_id)},
                  [&](bool exists, std::wstring &message) {
                      // The two value lists differ in order: the id comes last for the UPDATE,
                      // whose WHERE clause holds the last mark, and first for the INSERT.
                      const int rc =
                          exists ? run("UPDATE GiftInfo SET gift_dbPrice=?, gift_name=?, gift_path=?, gift_url=?, "
                                       "gift_pngurl=?, gift_type=? WHERE gift_id=?",
                                       {g.gift_dbPrice, utf8(g.gift_name), utf8(g.gift_path), utf8(g.gift_url),
                                        utf8(g.gift_pngurl), utf8(g.gift_type), std::int64_t(g.gift_id)},
                                       message)
                                 : run("INSERT INTO GiftInfo(gift_id, gift_dbPrice, gift_name, gift_path, gift_url, "
                                       "gift_pngurl, gift_type) VALUES(?, ?, ?, ?, ?, ?, ?)",
                                       {std::int64_t(g.gift_id), g.gift_dbPrice, utf8(g.gift_name),
                                        utf8(g.gift_path), utf8(g.gift_url), utf8(g.gift_pngurl), utf8(g.gift_type)},
                                       message);
                      return rc == SQLITE_DONE ? 0 : rc;
                  });
}

bool CSqliteMgr::GetGiftInfo(GiftInfo &out, std::uint16_t giftId)
{
    if (!isOpen())
        return false;
    Rows rows;
    if (!query("SELECT * FROM GiftInfo WHERE gift_id=?", {std::int64_t(giftId)}, rows,
               L"Error : Get table GiftInfo failed! Error:%d, Description:%s"))
        return false;
    // Seven columns, with gift_id itself at position 0, unlike the tables that start with a
    // generated inner_id.
    if (rows.count() < 1 || rows.columns != 7)
        return false;
    const int r = rows.count() - 1;
    out.gift_id = std::uint16_t(rows.integer(r, 0));
    out.gift_dbPrice = rows.real(r, 1);
    out.gift_name = rows.text(r, 2);
    out.gift_path = rows.text(r, 3);
    out.gift_url = rows.text(r, 4);
    out.gift_pngurl = rows.text(r, 5);
    out.gift_type = rows.text(r, 6);
    return true;
}

// Appends to ids without clearing it, so a caller that reuses a vector keeps the earlier entries.
// A closed database gives -1; a failed query gives 0, the same as an empty table.
int CSqliteMgr::GetAllGiftIds(std::vector<std::uint16_t> &ids)
{
    if (!isOpen())
        return -1;
    Rows rows;
    if (!query("SELECT * FROM GiftInfo", {}, rows, L"Error : Get table GiftInfo failed! Error:%d, Description:%s"))
        return 0;
    if (rows.columns == 7)
        for (int r = 0; r < rows.count(); ++r)
            ids.push_back(std::uint16_t(rows.integer(r, 0)));
    return rows.count();
}

bool CSqliteMgr::DeleteGiftInfo(std::uint16_t)
{
    return false;
}

// Compares only the gift's URL with the stored one; a new name or price alone does not count as a
// change. A closed database or a failed query answers false.
bool CSqliteMgr::IsGiftChanged(GiftInfo gift)
{
    if (!isOpen())
        return false;
    Rows rows;
    if (!query("SELECT * FROM GiftInfo WHERE gift_id=?", {std::int64_t(gift.gift_id)}, rows,
               L"Error : Get table GiftInfo failed! Error:%d, Description:%s"))
        return false;
    // A gift that is not stored yet counts as changed.
    if (rows.count() < 1)
        return true;
    if (rows.columns != 7)
        return false;
    // Position 4 is gift_url. The comparison is exact, so a difference in letter case is a change
    // too.
    return rows.text(rows.count() - 1, 4).str() != gift.gift_url.str();
}

// Returns how many columns the statement's result has: 0 when the database is closed or the
// statement yields no columns, -1 when it cannot be prepared or run. It uses m_stmt, as
// ExecuteQuery() does, so the two must not overlap.
int CSqliteMgr::GetSqlite_db_column_count(SqlConstant statement)
{
    if (!isOpen())
        return 0;
    int count = -1;
    if (sqlite3_prepare_v2(m_db, statement.text(), -1, &m_stmt, nullptr) == SQLITE_OK) {
        // The step really executes the SQL, so a statement that writes takes effect. It also lets
        // SQLite prepare the statement again if the schema has changed, and the count is therefore
        // taken afterwards.
        const int rc = sqlite3_step(m_stmt);
        // SQLITE_DONE is accepted as well, because the column count is known even when the result
        // has no rows.
        if (rc == SQLITE_ROW || rc == SQLITE_DONE) {
            count = sqlite3_column_count(m_stmt);
            CLogger::instance().logf(L"SqliteMgr: GetSqlite_db_column_count, result = %d", rc);
        }
    }
    // The error text is fetched before the finalize below, while it still belongs to the failed
    // call.
    if (count < 0)
        m_lastError = wide(sqlite3_errmsg(m_db));
    sqlite3_finalize(m_stmt);
    m_stmt = nullptr;
    return count;
}

} // namespace tessaly
