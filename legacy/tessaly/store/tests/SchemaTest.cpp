// The store's file: where it lies, its eleven tables with their declarations as the file format
// has them, and the options table's upgrade from older files.
#include "StoreTestSupport.h"

#include <QFileInfo>
#include <QRegularExpression>

#include <gtest/gtest.h>

using namespace tessaly;
using storetest::StoreFixture;

namespace {

// The declarations of the file format, column by column.
struct TableSpec
{
    // Goes into the expected CREATE text and also labels a failed comparison, so the log says
    // which table differs.
    const char *name;
    // Holds the columns in order and after them any table constraint, such as UNIQUE(file_id) in
    // PPTInfo, since both stand in the same bracketed list.
    std::vector<std::string> items;
};

// The order of the entries counts: FirstOpenMakesTheUsersFileAndElevenTablesAsDeclared pairs entry
// i with the i-th table made in the file. Spelling and letter case count too, because normalised()
// evens out nothing but whitespace.
const std::vector<TableSpec> kTables = {
    {"RoomInfo",
     {"innerid INTEGER NOT NULL ON CONFLICT FAIL PRIMARY KEY ON CONFLICT FAIL AUTOINCREMENT",
      "room_id integer not null on conflict fail", "maxAud integer", "maxAtt integer", "maxHost integer",
      "room_state integer", "quality integer", "room_name VARCHAR(512) NOT NULL ON CONFLICT FAIL", "desc varchar(521)",
      "start_time varchar(512)", "dur varchar(512)", "teacher varchar(512)", "backbuf varchar(512)"}},
    {"MsgInfo",
     {"msg_id INTEGER NOT NULL ON CONFLICT FAIL PRIMARY KEY ON CONFLICT FAIL AUTOINCREMENT",
      "room_id integer not null on conflict fail", "user_id integer not null",
      "user_name VARCHAR(512) NOT NULL ON CONFLICT FAIL", "user_nickname VARCHAR(512) NOT NULL ON CONFLICT FAIL",
      "server_id integer", "role integer", "sex integer", "apply_time integer", "msg varchar(1024)",
      "font_bold integer", "font_underline integer", "font_size integer", "font_itatic intege", "font_color integer",
      "font_family varchar(512)", "time varchar(256)", "backbuf varchar(512)"}},
    {"OptionInfo",
     {"inner_id INTEGER NOT NULL ON CONFLICT FAIL PRIMARY KEY AUTOINCREMENT", "tip_option integer not null",
      "content_option integer not null", "camera_id varchar(256)", "speaker_id varchar(256)", "mic_id varchar(256)",
      "record_option INTEGER NOT NULL", "ndatarate INTEGER NOT NULL", "nframerate INTEGER NOT NULL",
      "nvideosize_option INTEGER NOT NULL", "recordpath TEXT NOT NULL", "recordcursor INTEGER NOT NULL",
      "capturepath TEXT NOT NULL", "skin_smooth INTEGER", "skin_white INTEGER", "recordauto INTEGER NOT NULL",
      "signinpath TEXT NOT NULL"}},
    {"QuestionInfo",
     {"inner_id INTEGER NOT NULL ON CONFLICT FAIL PRIMARY KEY AUTOINCREMENT",
      "question_id INTEGER NOT NULL ON CONFLICT FAIL", "questionServer_id INTEGER",
      "user_id INTEGER NOT NULL ON CONFLICT FAIL", "room_id INTEGER NOT NULL ON CONFLICT FAIL",
      "question VARCHAR(1024) NOT NULL ON CONFLICT FAIL", "allanswer varchar(1024)",
      "defaultanswer_index varchar(256)", "answer_count integer", "QuestionType integer",
      "Question_time varchar(256)"}},
    {"FontInfo",
     {"inner_id INTEGER NOT NULL PRIMARY KEY AUTOINCREMENT", "font_bold INTEGER", "font_underline INTEGER",
      "font_size INTEGER", "font_itatic INTEGER", "font_color INTEGER", "font_family VARCHAR(512)"}},
    {"PPTInfo",
     {"inner_id INTEGER NOT NULL PRIMARY KEY AUTOINCREMENT", "room_id INTEGER NOT NULL", "file_id INTEGER NOT NULL",
      "file_name VARCHAR(256)", "cur_page INTEGER DEFAULT 0", "total_page INTEGER NOT NULL", "UNIQUE(file_id)"}},
    {"PPTPageInfo",
     {"inner_id INTEGER NOT NULL PRIMARY KEY AUTOINCREMENT", "file_id INTEGER NOT NULL",
      "page_index INTEGER NOT NULL", "jpg_path VARCHAR(256)", "UNIQUE(file_id, page_index)"}},
    {"PenInfo",
     {"inner_id INTEGER NOT NULL PRIMARY KEY AUTOINCREMENT", "pen_color INTEGER", "pen_size INTEGER",
      "pen_style INTEGER"}},
    {"TQLInfo",
     {"inner_id INTEGER NOT NULL PRIMARY KEY AUTOINCREMENT", "tql_id bigint", "tql_md5 VARCHAR(256)",
      "room_id INTEGER"}},
    {"SigInfo", {"user_id INTEGER NOT NULL PRIMARY KEY", "user_sig varchar(1024)", "sig_time INTEGER"}},
    {"GiftInfo",
     {"gift_id INTEGER NOT NULL PRIMARY KEY", "gift_dbPrice DOUBLE", "gift_name varchar(256)",
      "gift_path varchar(1024)", "gift_url varchar(1024)", "gift_pngurl varchar(1024)", "gift_type varchar(256)"}},
};

// Whitespace between items is free: every run becomes one blank, none next to brackets and commas.
std::string normalised(const std::string &sql)
{
    // simplified() trims the ends and leaves single blanks, which is why the pattern below needs
    // to match no more than one blank on either side. "X ( a  INTEGER , b )" first becomes "X ( a
    // INTEGER , b )" and then "X(a INTEGER,b)".
    QString s = QString::fromStdString(sql).simplified();
    s.replace(QRegularExpression(" ?([(),]) ?"), "\\1");
    return s.toStdString();
}

std::string expectedCreate(const TableSpec &t)
{
    // SQLite keeps a table's CREATE text in sqlite_master without the closing semicolon, so none
    // is added here.
    std::string sql = std::string("CREATE TABLE ") + t.name + "(";
    for (std::size_t i = 0; i < t.items.size(); ++i)
        sql += (i ? ", " : "") + t.items[i];
    // The joined text takes the same path as the text read from the file, so the ", " put between
    // items ends up as "," on both sides.
    return normalised(sql + ")");
}

// The options table of an older release: without recordauto (15 columns) or signinpath (16).
std::string olderOptionTable(int columns)
{
    std::string sql = "CREATE TABLE OptionInfo(inner_id INTEGER NOT NULL ON CONFLICT FAIL PRIMARY KEY AUTOINCREMENT, "
                      "tip_option integer not null, content_option integer not null, camera_id varchar(256), "
                      "speaker_id varchar(256), mic_id varchar(256), record_option INTEGER NOT NULL, "
                      "ndatarate INTEGER NOT NULL, nframerate INTEGER NOT NULL, nvideosize_option INTEGER NOT NULL, "
                      "recordpath TEXT NOT NULL, recordcursor INTEGER NOT NULL, capturepath TEXT NOT NULL, "
                      "skin_smooth INTEGER, skin_white INTEGER";
    // The new column goes at the end, as the INSERT below names no columns and fills them by
    // position.
    if (columns >= 16)
        sql += ", recordauto INTEGER NOT NULL";
    // With 14 columns nothing was appended after skin_white, so cutting from its comma drops just
    // that column and leaves the statement open for the bracket below.
    if (columns == 14)
        sql = sql.substr(0, sql.rfind(", skin_white"));
    sql += ");";
    // These are the first 14 values, up to 4 for skin_smooth. SQLite refuses a row whose value
    // count differs from the column count, so the conditions below must add values in step with
    // the columns above. The doubled quote is SQL's escape: the stored camera id is cam's.
    std::string insert = "INSERT INTO OptionInfo VALUES(1, 1, 0, 'cam''s', 'spk', 'mic', 2, 500, 15, 1, '/rec', 1, "
                         "'/cap', 4";
    if (columns >= 15)
        insert += ", 5";
    // A recordauto of 1 tells a kept value from one filled in by the upgrade, which the 15 column
    // case expects to be 0.
    if (columns >= 16)
        insert += ", 1";
    return sql + insert + ");";
}

// GoogleTest builds a new object for each test, so each one starts with an empty data folder and
// its own starting point in the log.
class SchemaTest : public ::testing::Test, protected StoreFixture
{
};

TEST_F(SchemaTest, FirstOpenMakesTheUsersFileAndElevenTablesAsDeclared)
{
    auto store = makeStore();
    store->open(1234567);
    ASSERT_TRUE(store->isOpen());
    EXPECT_EQ(QString::fromStdWString(store->path()), dbPath(1234567));
    EXPECT_TRUE(QFileInfo(dbPath(1234567)).isFile());
    // Both masked bits must be clear: a file made with mode 0644 would fail here.
    EXPECT_EQ(QFileInfo(dbPath(1234567)).permissions() & (QFile::ReadOther | QFile::ReadGroup), 0);

    // AUTOINCREMENT makes SQLite add its own table sqlite_sequence, which would be a twelfth row
    // without the name filter. Sorting by rowid gives the order in which the tables were made.
    const auto master = query(1234567, "SELECT name, sql FROM sqlite_master WHERE type='table' AND "
                                       "name NOT LIKE 'sqlite_%' ORDER BY rowid");
    // Stops the test on a different count, as the loop below indexes master by the positions of
    // kTables.
    ASSERT_EQ(master.size(), kTables.size());
    for (std::size_t i = 0; i < kTables.size(); ++i) {
        EXPECT_EQ(master[i][0], kTables[i].name); // made in this order
        EXPECT_EQ(normalised(master[i][1]), expectedCreate(kTables[i])) << kTables[i].name;
    }
    EXPECT_TRUE(query(1234567, "SELECT name FROM sqlite_master WHERE name='VideoInfo'").empty());
    // The UNIQUE constraints of PPTInfo and PPTPageInfo bring automatic indexes, whose sql is
    // NULL. The condition leaves those out, so an index made by a CREATE INDEX statement is what
    // would fail here.
    EXPECT_TRUE(query(1234567, "SELECT name FROM sqlite_master WHERE type='index' AND sql IS NOT NULL").empty());
    EXPECT_TRUE(logSince().contains("Infor : OpenSqlite Successfully. Threadsafe mode in compile time is 1"));

    // Number 3 keeps its name although the file has no such table, and EnsureTable refuses it
    // below. Numbers without a name give an empty string, not a null pointer, which EXPECT_STREQ
    // would tell apart.
    EXPECT_STREQ(CSqliteMgr::GetTableName(3), "VideoInfo");
    EXPECT_STREQ(CSqliteMgr::GetTableName(12), "");
    EXPECT_STREQ(CSqliteMgr::GetTableName(-1), "");
    EXPECT_FALSE(store->EnsureTable(CSqliteMgr::VideoInfoTable));
    EXPECT_FALSE(store->EnsureTable(12));
    // The table is there since open(), so asking for it again must count as success.
    EXPECT_TRUE(store->EnsureTable(CSqliteMgr::GiftInfoTable));
}

TEST_F(SchemaTest, ALaterOpenKeepsTheFirstFile)
{
    auto store = makeStore();
    store->open(1);
    // The colour has its top bit set: as 4279383126 it lies beyond a signed 32-bit integer, so the
    // check below also shows that it comes back unchanged as an unsigned value.
    ASSERT_TRUE(store->SavePenInfo(PenInfo{0xFF123456, 1, 4}));
    store->open(2); // another user: the path text follows, the connection stays
    EXPECT_EQ(QString::fromStdWString(store->path()), dbPath(2));
    PenInfo pen;
    // User 2 never saved a pen, so finding one shows that the store still reads the file of user
    // 1.
    ASSERT_TRUE(store->GetPenInfo(pen));
    EXPECT_EQ(pen.colour, 0xFF123456u);
    EXPECT_EQ(query(1, "SELECT COUNT(*) FROM PenInfo")[0][0], "1");
}

TEST_F(SchemaTest, AnUnopenableFileLeavesTheStoreClosedAndALaterOpenRetries)
{
    // The data folder is a plain file: no folder and no database can be made below it.
    QDir().mkpath(QFileInfo(dataFolder().chopped(1)).absolutePath());
    // dataFolder() ends in a slash; without it the path names the folder itself, and a file of
    // that name can take its place.
    QFile blocker(dataFolder().chopped(1));
    ASSERT_TRUE(blocker.open(QIODevice::WriteOnly));
    blocker.close();

    auto store = makeStore();
    store->open(5);
    EXPECT_FALSE(store->isOpen());
    EXPECT_FALSE(store->lastError().empty());
    EXPECT_TRUE(logSince().contains("OpenSqlite Error:--------"));
    // Saving on a closed store must report failure through its result.
    EXPECT_FALSE(store->SavePenInfo(PenInfo{}));

    ASSERT_TRUE(QFile::remove(dataFolder().chopped(1)));
    // The same store object is used again: a failed open must not keep a later one from succeeding
    // once the path is free.
    store->open(5);
    EXPECT_TRUE(store->isOpen());
    EXPECT_TRUE(store->SavePenInfo(PenInfo{}));
}

// Older files' options: 15 and 16 columns reach 17 in one open, with the row kept and readable at
// once; other counts are left alone.
TEST_F(SchemaTest, OptionTableUpgrade)
{
    // Gives the columns the file starts with, the count expected after open(), and whether
    // GetOptionInfo can then read the row.
    struct Case
    {
        int columns;
        int after;
        bool readable;
    } cases[] = {{15, 17, true}, {16, 17, true}, {17, 17, true}, {14, 14, false}};
    std::uint32_t user = 100;
    for (const Case &c : cases) {
        // A user number for each case, 101 to 104, means a file for each case, so no table is left
        // over from the one before.
        ++user;
        if (c.columns == 17) {
            // The current form is written by the store itself, not by hand-made SQL. This store
            // goes out of scope before the one under test opens the file.
            auto first = makeStore();
            first->open(user);
            OptionInfo o;
            // The same text as in olderOptionTable's row, so one camera check below serves all
            // readable cases.
            o.camera_id = L"cam's";
            ASSERT_TRUE(first->SaveOptionInfo(o));
        } else {
            exec(user, olderOptionTable(c.columns));
        }
        auto store = makeStore();
        store->open(user);
        EXPECT_EQ(store->GetColumnCount("OptionInfo"), c.after) << c.columns;
        OptionInfo read;
        // A marker to show that a failed read leaves the caller's record as it was.
        read.mic_id = L"untouched";
        EXPECT_EQ(store->GetOptionInfo(read), c.readable) << c.columns;
        if (!c.readable) {
            EXPECT_EQ(read.mic_id.toQString(), "untouched");
            continue;
        }
        EXPECT_EQ(read.camera_id.toQString(), "cam's");
        // The added recordauto must read as 0, while skin_white, the last column of the old row,
        // keeps its 5 and has not shifted.
        if (c.columns == 15) {
            EXPECT_EQ(read.recordauto, 0);
            EXPECT_EQ(read.skin_white, 5);
        }
        if (c.columns == 16)
            EXPECT_EQ(read.recordauto, 1);
        if (c.columns < 17) {
            // An upgraded row gets the path that a newly constructed OptionInfo carries, as the
            // old file had none to keep.
            EXPECT_EQ(read.signinpath.toQString(), OptionInfo().signinpath.toQString());
            EXPECT_TRUE(read.signinpath.toQString().endsWith(QString::fromUtf8("Tessaly直播签到")));
            EXPECT_EQ(read.recordpath.toQString(), "/rec");
            EXPECT_EQ(read.ndatarate, 500);
        }
        // The row can be written again in its full form.
        EXPECT_TRUE(store->SaveOptionInfo(read));
        // Saving must replace the options row; a second row would give 2 here.
        EXPECT_EQ(store->GetRowCount("OptionInfo"), 1);
    }
}

TEST_F(SchemaTest, ColumnAndRowCountsOfMissingTablesFail)
{
    auto store = makeStore();
    // A closed store answers 0, whereas an open one answers -1 for a table it cannot find. Callers
    // can't take 0 as proof that a table exists.
    EXPECT_EQ(store->GetColumnCount("OptionInfo"), 0); // closed
    EXPECT_EQ(store->GetRowCount("OptionInfo"), 0);
    store->open(9);
    EXPECT_EQ(store->GetColumnCount("NoSuchTable"), -1);
    EXPECT_EQ(store->GetColumnCount(""), -1);
    EXPECT_EQ(store->GetRowCount("NoSuchTable"), -1);
    EXPECT_EQ(store->GetRowCount(""), -1);
    EXPECT_TRUE(logSince().contains("Error : Get table NoSuchTable(colunm) failed! Error:"));
    EXPECT_TRUE(logSince().contains("Error : Get table NoSuchTable(COUNT) failed! Error:1, Description:no such table"));
    // The table exists but holds no messages, so the filtered count is a true 0 and not the -1 of
    // a failure.
    EXPECT_EQ(store->GetRowCount("MsgInfo", "WHERE room_id=?", {std::int64_t(3)}), 0);
}

} // namespace
