// Every store operation: its answer on a closed store, and on an open one its rows, with texts
// holding apostrophes and SQL, 64-bit ids and stamps, upserts that commit or roll back whole,
// and the media signature kept protected.
#include "StoreTestSupport.h"

#include "win32/crypto/DataProtection.h"

#include <QDir>

#include <gtest/gtest.h>

#include <functional>
#include <limits>
#include <type_traits>

using namespace tessaly;
using storetest::StoreFixture;

namespace {

// A std::string has no conversion to an array reference, so text built at run time fails to
// compile as a probe statement.
static_assert(!std::is_constructible<SqlConstant, std::string>::value, "only literals reach the probe");
// A pointer carries no array length, so N cannot be deduced and neither constructor fits, even if
// the pointer happens to refer to a literal.
static_assert(!std::is_constructible<SqlConstant, const char *>::value, "only literals reach the probe");
// A writable array would also bind to the const overload; the deleted overload is the better match
// and turns the call into an error.
static_assert(!std::is_constructible<SqlConstant, char (&)[32]>::value, "only literals reach the probe");

// The apostrophe and the closing bracket would end a quoted value in a pasted-together INSERT, and
// the rest would then run as SQL and drop GiftInfo. Tests store this text, expect it back
// unchanged and look at GiftInfo afterwards.
const wchar_t *kTricky = L"O'Brien's \"room\"'); DROP TABLE GiftInfo; --";

// serverId, role and flags get three different non-zero values, so a mix-up of their columns shows
// up in ChatHistory. The 2 in flags is what comes back there as MsgInfo::sex.
UserInfo user(std::uint32_t id, const wchar_t *name)
{
    UserInfo u;
    u.userId = id;
    u.userName = name;
    u.screenName = CString(name) + L" (nick)";
    u.serverId = 7;
    u.role = 1;
    u.flags = 2;
    return u;
}

// The sender, font and time are fixed, so entries built here differ just by room and text.
ChatEntry entry(std::uint32_t room, const CString &text)
{
    return ChatEntry{user(10, L"li"), FontInfo{}, text, L"12:00", room};
}

// Each test gets a store already open for kUser. query and exec come from StoreFixture and take
// plain SQL, which lets a test check or change rows without relying on the store method it is
// testing.
class OperationsTest : public ::testing::Test, protected StoreFixture
{
protected:
    void SetUp() override
    {
        store = makeStore();
        store->open(kUser);
        // A fatal failure in SetUp makes GoogleTest skip the test body, so no test runs against a
        // store that did not open.
        ASSERT_TRUE(store->isOpen());
    }
    // at() throws when the query yields no row or no cell, which fails the test instead of reading
    // past the end.
    std::string one(const std::string &sql) { return query(kUser, sql).at(0).at(0); }
    int rows(const std::string &table) { return std::stoi(one("SELECT COUNT(*) FROM " + table)); }

    // Larger than 2147483647, so a user id squeezed through a signed 32-bit integer on its way to
    // the file name or a column would turn negative.
    static constexpr std::uint32_t kUser = 4000000001u;
    std::unique_ptr<CSqliteMgr> store;
};

// A closed store answers each operation without touching SQLite, and logs nothing.
TEST_F(OperationsTest, ClosedStoreAnswers)
{
    // A second store that is not opened; the fixture's own one stays open beside it. Calls go
    // through the interface, except the last three in the table, which IDBMgr does not declare and
    // which use the concrete class.
    auto closed = makeStore();
    IDBMgr &s = *closed;
    OptionInfo options;
    // Output arguments are given recognisable values here and below, so the checks after the loop
    // can tell an untouched argument from one that was reset.
    options.mic_id = L"kept";
    FontInfo font;
    PenInfo pen;
    PPTInfo ppt;
    CString text = L"kept";
    std::uint64_t stamp = 5;
    GiftInfo gift;
    RoomInfo room;
    std::map<std::uint32_t, CString> names;
    std::vector<MsgInfo> msgs;
    std::vector<QuestionInfo> questions;
    QuestionInfo question;
    std::vector<std::uint16_t> ids{9};

    // Storing every call as a function returning long long lets bool, int and unsigned results
    // share one table: false becomes 0, and the void operation returns 0 by hand. The exception is
    // GetAllGiftIds with -1, since 0 would mean an open store without gifts. The column probe
    // gives 0 when closed, although its failures on an open store give -1.
    const struct
    {
        const char *name;
        std::function<long long()> call;
        long long answer;
    } cases[] = {
        {"QueryMsgInfo", [&] { return s.QueryMsgInfo(1, 0, 10, msgs); }, 0},
        {"QueryRoomInfo", [&] { return s.QueryRoomInfo(1, room); }, 0},
        {"InsertMsgInfoList", [&] { return s.InsertMsgInfoList({entry(1, L"a"), entry(1, L"b")}); }, 0},
        {"InsertMsgInfo", [&] { return s.InsertMsgInfo(user(1, L"a"), font, L"t", 1, L"now"); }, 0},
        {"InsertRoomInfo", [&] { return s.InsertRoomInfo(room); }, 0},
        {"GetAllRoomNames", [&] { return s.GetAllRoomNames(names); }, 0},
        {"DeleteMsgInfo", [&] { return s.DeleteMsgInfo(1); }, 0},
        {"DeleteRoomInfo", [&] { return s.DeleteRoomInfo(1); }, 0},
        {"DeleteRoomMsgInfo", [&] { return s.DeleteRoomMsgInfo(1, 0, 5); }, 0},
        {"GetMsgCount", [&] { return s.GetMsgCount(1); }, 0},
        {"SaveOptionInfo", [&] { return s.SaveOptionInfo(options); }, 0},
        {"GetOptionInfo", [&] { return s.GetOptionInfo(options); }, 0},
        {"QueryQuestionInfo", [&] { return s.QueryQuestionInfo(1, 1, questions); }, 0},
        {"QueryQuestionInfoByServerId", [&] { s.QueryQuestionInfoByServerId(1, question); return 0LL; }, 0},
        {"InsertQuestionInfo", [&] { return s.InsertQuestionInfo(QuestionInfo{1, 1, 1, 1, L"q", L"a"}); }, 0},
        {"UpdateQuestionServerId", [&] { return s.UpdateQuestionServerId(1, 1); }, 0},
        {"GetQuestionTableLastRowId", [&] { return s.GetQuestionTableLastRowId(); }, 0},
        {"GetSqlite_db_column_count", [&] { return s.GetSqlite_db_column_count("SELECT * FROM PenInfo"); }, 0},
        {"SaveFontInfo", [&] { return s.SaveFontInfo(font); }, 0},
        {"GetFontInfo", [&] { return s.GetFontInfo(font); }, 0},
        {"SavePenInfo", [&] { return s.SavePenInfo(pen); }, 0},
        {"GetPenInfo", [&] { return s.GetPenInfo(pen); }, 0},
        {"SavePPTInfo", [&] { return s.SavePPTInfo(ppt, 1, 1, L""); }, 0},
        {"SaveTqlInfo", [&] { return s.SaveTqlInfo(1, L"md5", 1); }, 0},
        {"DeletePPTInfo", [&] { return s.DeletePPTInfo(1, 1); }, 0},
        {"GetPPTInfo", [&] { return s.GetPPTInfo(ppt, 1); }, 0},
        {"GetTqlMd5", [&] { return s.GetTqlMd5(text, 1); }, 0},
        {"SaveSigInfo", [&] { return s.SaveSigInfo(1, L"sig", 1); }, 0},
        {"GetSigInfo", [&] { return s.GetSigInfo(text, 1, stamp); }, 0},
        {"SaveGiftInfo", [&] { return s.SaveGiftInfo(gift); }, 0},
        {"GetGiftInfo", [&] { return s.GetGiftInfo(gift, 1); }, 0},
        {"GetAllGiftIds", [&] { return s.GetAllGiftIds(ids); }, -1},
        {"DeleteGiftInfo", [&] { return s.DeleteGiftInfo(1); }, 0},
        {"IsGiftChanged", [&] { return s.IsGiftChanged(gift); }, 0},
        {"IsRoomExist", [&] { return closed->IsRoomExist(1); }, 0},
        {"GetLastRowId", [&] { return closed->GetLastRowId(); }, 0},
        {"ExecuteQuery", [&] { return closed->ExecuteQuery("DELETE FROM PenInfo"); }, 0},
    };
    // The operation's name is attached to the check, because a failure inside the loop would
    // otherwise not show which entry caused it.
    for (const auto &c : cases)
        EXPECT_EQ(c.call(), c.answer) << c.name;
    EXPECT_EQ(options.mic_id.toQString(), "kept");
    EXPECT_EQ(text.toQString(), "kept");
    EXPECT_EQ(stamp, 5u);
    EXPECT_EQ(ids, std::vector<std::uint16_t>{9});
    // Being closed is an ordinary answer, not an error, so the calls above must leave no error
    // line in the log.
    EXPECT_FALSE(logSince().contains("Error"));
}

// Options, font and pen each keep a single row: the first save inserts it and later saves update
// it. Every value is read into a fresh record, so a default left in place by a missed column is
// noticed.
TEST_F(OperationsTest, SingleRowSettings)
{
    OptionInfo o;
    o.tip_option = 1;
    o.camera_id = kTricky;
    o.recordpath = L"/home/o'neil/rec";
    o.recordcursor = 1;
    o.skin_white = 0x1FF; // read back as its low 8 bits
    o.ndatarate = -7;
    ASSERT_TRUE(store->SaveOptionInfo(o));
    // One field changes between the two saves; reading back 900 rather than -7, together with the
    // row count of 1, proves that the second save updated the existing row.
    o.ndatarate = 900;
    ASSERT_TRUE(store->SaveOptionInfo(o)); // insert, then update
    EXPECT_EQ(rows("OptionInfo"), 1);
    OptionInfo back;
    ASSERT_TRUE(store->GetOptionInfo(back));
    EXPECT_EQ(back.tip_option, 1);
    EXPECT_EQ(back.content_option, 0);
    EXPECT_EQ(back.camera_id.str(), kTricky);
    EXPECT_EQ(back.recordpath.toQString(), "/home/o'neil/rec");
    EXPECT_EQ(back.recordcursor, 1);
    // 0x1FF is 511; keeping the low 8 bits leaves 255, which is 0xFF.
    EXPECT_EQ(back.skin_white, 0xFF);
    EXPECT_EQ(back.ndatarate, 900);
    EXPECT_EQ(back.signinpath.toQString(), o.signinpath.toQString());
    EXPECT_EQ(rows("GiftInfo"), 0); // the text did not run as SQL

    FontInfo f;
    EXPECT_FALSE(store->GetFontInfo(f)); // nothing saved yet: untouched
    // The default family is still there, so a read that finds no row does not blank the record.
    EXPECT_EQ(f.family.toQString(), "Microsoft YaHei");
    f.bold = 1;
    f.italic = 1;
    f.size = 18;
    // With the alpha byte at 0xFF the colour exceeds the signed 32-bit range, so it checks that
    // colours travel as 64-bit integers and return unsigned.
    f.colour = 0xFFEEDDCC;
    f.family = L"Noto Sans 'CJK'";
    ASSERT_TRUE(store->SaveFontInfo(f));
    FontInfo fb;
    ASSERT_TRUE(store->GetFontInfo(fb));
    EXPECT_EQ(fb.bold, 1);
    EXPECT_EQ(fb.underline, 0);
    EXPECT_EQ(fb.italic, 1);
    EXPECT_EQ(fb.size, 18);
    EXPECT_EQ(fb.colour, 0xFFEEDDCCu);
    EXPECT_EQ(fb.family.toQString(), "Noto Sans 'CJK'");

    // The braces fill colour, style and size in that order, while the SQL further down names
    // colour, size and style. The second save uses different numbers throughout, so no value of
    // the first can remain unnoticed.
    ASSERT_TRUE(store->SavePenInfo(PenInfo{0xFF0099FF, 2, 10}));
    ASSERT_TRUE(store->SavePenInfo(PenInfo{0xFFFF5522, 0, 6}));
    EXPECT_EQ(rows("PenInfo"), 1);
    PenInfo p;
    ASSERT_TRUE(store->GetPenInfo(p));
    EXPECT_EQ(p.colour, 0xFFFF5522u);
    EXPECT_EQ(p.style, 0);
    EXPECT_EQ(p.size, 6);

    // Two rows, made outside the program: the writes refuse and change nothing.
    exec(kUser, "INSERT INTO PenInfo(pen_color, pen_size, pen_style) VALUES(1, 1, 1)");
    EXPECT_FALSE(store->SavePenInfo(PenInfo{2, 2, 2}));
    // Counts rows holding the refused colour: neither of the two existing rows was overwritten and
    // no third one was added.
    EXPECT_EQ(one("SELECT COUNT(*) FROM PenInfo WHERE pen_color=2"), "0");
    ASSERT_TRUE(store->GetPenInfo(p)); // the last row wins
    EXPECT_EQ(p.colour, 1u);
}

// Follows a document through saving, replacing, a failed replacement and removal, then does the
// same in short for packages. The steps build on each other: the package saved after the failed
// document is one of the two rows counted near the end.
TEST_F(OperationsTest, DocumentsAndPackages)
{
    // The top bit is set, so in SQLite's signed 64-bit column this id is held as a negative
    // number, -9223372036854775807. Saving, finding and deleting must all convert it the same way.
    const std::uint64_t doc = 0x8000000000000001ull;
    PPTInfo info;
    info.totalPage = 3;
    info.curPage = 2;
    info.pages = {L"/p/it's 0.jpg", L"/p/1.jpg", L"/p/2.jpg"};
    ASSERT_TRUE(store->SavePPTInfo(info, doc, 11, kTricky));
    // The replacement has two pages instead of three and another room. An upsert that merely
    // overwrote matching pages would leave the old page with index 2 behind.
    info.totalPage = 2;
    info.pages = {L"/p/new 0.jpg", L"/p/new'1.jpg"};
    ASSERT_TRUE(store->SavePPTInfo(info, doc, 22, L""));
    EXPECT_EQ(rows("PPTInfo"), 1);
    EXPECT_EQ(one("SELECT room_id FROM PPTInfo"), "22");
    // Indexes 0 and 1 remain, so the third page of the first version is gone.
    EXPECT_EQ(query(kUser, "SELECT page_index FROM PPTPageInfo ORDER BY page_index"),
              (std::vector<std::vector<std::string>>{{"0"}, {"1"}}));
    PPTInfo back;
    ASSERT_TRUE(store->GetPPTInfo(back, doc));
    EXPECT_EQ(back.totalPage, 2);
    // curPage was not changed between the two saves, so the value 2 is simply stored again.
    EXPECT_EQ(back.curPage, 2);
    ASSERT_EQ(back.pages.size(), 2u);
    EXPECT_EQ(back.pages[1].toQString(), "/p/new'1.jpg");
    PPTInfo missing;
    EXPECT_FALSE(store->GetPPTInfo(missing, 5));

    // A page that cannot be stored rolls the whole document back.
    exec(kUser, "CREATE TRIGGER refuse_page BEFORE INSERT ON PPTPageInfo WHEN NEW.jpg_path='bad' "
                "BEGIN SELECT RAISE(ABORT, 'refused'); END");
    PPTInfo bad;
    bad.totalPage = 9;
    // The good page comes first on purpose: by the time the second is refused, the document row
    // and one page may already be written, and the rollback has something to undo.
    bad.pages = {L"fine", L"bad"};
    EXPECT_FALSE(store->SavePPTInfo(bad, doc, 33, L""));
    // 19 is SQLITE_CONSTRAINT, the code SQLite reports for RAISE(ABORT) in a trigger, and the
    // description is the trigger's own text.
    EXPECT_TRUE(logSince().contains("Error : Insert PPT info failed! Error:19, Description:refused"));
    EXPECT_EQ(QString::fromStdWString(store->lastError()), "refused");
    // Room 22 and 2 pages belong to the previous version; the refused one would have shown 33/9.
    EXPECT_EQ(one("SELECT room_id || '/' || total_page FROM PPTInfo"), "22/2");
    EXPECT_EQ(rows("PPTPageInfo"), 2);
    // No transaction is left open.
    ASSERT_TRUE(store->SaveTqlInfo(1, L"m", 1));

    // Removing it for another room keeps row and pages; for its room removes both.
    EXPECT_TRUE(store->DeletePPTInfo(doc, 11));
    // The call for room 11 returned true although nothing matched, so the row counts are what show
    // that the document was kept.
    EXPECT_EQ(rows("PPTInfo"), 1);
    EXPECT_EQ(rows("PPTPageInfo"), 2);
    EXPECT_TRUE(store->DeletePPTInfo(doc, 22));
    EXPECT_EQ(rows("PPTInfo"), 0);
    EXPECT_EQ(rows("PPTPageInfo"), 0);
    // A file id of 0 is refused outright, unlike an id that just has no row.
    EXPECT_FALSE(store->DeletePPTInfo(0, 22));

    // Packages: two rows; saving the first again changes only its row.
    const std::uint64_t big = 0xFFFFFFFFFFFFFFF0ull;
    ASSERT_TRUE(store->SaveTqlInfo(big, L"aa'bb", 5));
    ASSERT_TRUE(store->SaveTqlInfo(big, L"cc", 6));
    // One row is the package with id 1 saved after the rollback, the other is the large id saved
    // twice. Read as a signed number the large id is -16, so the second save must find it again in
    // that form.
    EXPECT_EQ(rows("TQLInfo"), 2);
    CString md5;
    ASSERT_TRUE(store->GetTqlMd5(md5, big));
    EXPECT_EQ(md5.toQString(), "cc");
    ASSERT_TRUE(store->GetTqlMd5(md5, 1));
    EXPECT_EQ(md5.toQString(), "m");
    EXPECT_FALSE(store->GetTqlMd5(md5, 2));
}

// A commit refused while another connection reads leaves no transaction open to hold later writes.
TEST_F(OperationsTest, ARefusedCommitIsRolledBack)
{
    // The table needs rows so that the reader's first step stops at SQLITE_ROW with its statement
    // unfinished; a statement that ran to its end would give up its lock.
    exec(kUser, "INSERT INTO TQLInfo(tql_id, tql_md5) VALUES(100, 'a'), (101, 'b')");
    // A connection of its own is needed, because file locks act between connections and the store
    // would not be blocked by a read on its own handle.
    sqlite3 *reader = nullptr;
    ASSERT_EQ(sqlite3_open(dbPath(kUser).toUtf8().constData(), &reader), SQLITE_OK);
    sqlite3_stmt *reading = nullptr;
    ASSERT_EQ(sqlite3_prepare_v2(reader, "SELECT * FROM TQLInfo", -1, &reading, nullptr), SQLITE_OK);
    ASSERT_EQ(sqlite3_step(reading), SQLITE_ROW); // holds the file's shared lock
    // With a rollback journal a writer can prepare its changes while another connection reads, but
    // writing them to the file at COMMIT needs the readers gone. The insert therefore works and
    // the commit is refused with 5, SQLITE_BUSY.
    EXPECT_FALSE(store->SaveTqlInfo(5, L"m", 1));
    EXPECT_TRUE(logSince().contains("Error : Insert TQL info failed while COMMIT a transaction! Error:5"));
    // Finalizing ends the read and releases the lock. It has to come before the close, as
    // sqlite3_close refuses a connection that still has unfinished statements.
    sqlite3_finalize(reading);
    sqlite3_close(reader);

    EXPECT_EQ(one("SELECT COUNT(*) FROM TQLInfo WHERE tql_id=5"), "0");
    // The same save works once the reader is gone. Had the first attempt left its transaction
    // open, a new BEGIN on that connection would fail.
    ASSERT_TRUE(store->SaveTqlInfo(5, L"m", 1));
    EXPECT_EQ(one("SELECT tql_md5 FROM TQLInfo WHERE tql_id=5"), "m");
}

// Checks the round trip first, then that the readable text is found neither in the database nor in
// files beside it, and finally how older and damaged values are read. The log is searched at the
// end, after the failing reads, because an error message is another place where the value could
// appear.
TEST_F(OperationsTest, SignatureIsStoredProtectedAndNeverLogged)
{
    const CString sig = L"eJyrVgrxCdZLrSjILEpVslIyNDAwMjQyMjQzMLBUqgUAfK8I'secret-signature-text";
    // Covers both ends of the 64-bit range and a value that does not fit 32 bits. The largest one
    // is held as -1 in SQLite's signed column and must come back as the unsigned maximum.
    const std::uint64_t stamps[] = {0, 0x1234567890ull, 0xFFFFFFFFFFFFFFFFull};
    for (std::uint64_t stamp : stamps) {
        ASSERT_TRUE(store->SaveSigInfo(kUser, sig, stamp));
        CString back;
        // Starts at 1, which is none of the stamps tested, so a read that left the argument unset
        // would fail the comparison even for stamp 0.
        std::uint64_t backStamp = 1;
        ASSERT_TRUE(store->GetSigInfo(back, kUser, backStamp));
        EXPECT_EQ(back.str(), sig.str());
        EXPECT_EQ(backStamp, stamp);
    }
    // Three saves for the same user leave one row, so the signature is replaced rather than
    // collected.
    EXPECT_EQ(rows("SigInfo"), 1);
    const std::string stored = one("SELECT user_sig FROM SigInfo");
    // rfind with position 0 looks at the start of the text alone, so a result of 0 means the
    // stored value begins with the prefix that marks it as protected.
    EXPECT_EQ(stored.rfind(CSqliteMgr::kProtectedPrefix, 0), 0u);
    EXPECT_FALSE(fileBytes(kUser).contains("secret-signature-text"));
    // Nor in a journal beside it, nor in the log.
    for (const QString &f : QDir(QFileInfo(dbPath(kUser)).absolutePath()).entryList(QDir::Files)) {
        QFile file(QFileInfo(dbPath(kUser)).absolutePath() + "/" + f);
        ASSERT_TRUE(file.open(QIODevice::ReadOnly));
        EXPECT_FALSE(file.readAll().contains("secret-signature-text")) << f.toStdString();
    }

    // A value of an earlier release, in the clear, is read as it stands.
    exec(kUser, "INSERT INTO SigInfo VALUES(77, 'plain''sig', 4294967296)");
    // This row was written without the prefix, and its doubled apostrophe is SQL's way of writing
    // one. The stamp is 2 to the power of 32, which would become 0 if cut to 32 bits.
    CString plain;
    std::uint64_t plainStamp = 0;
    ASSERT_TRUE(store->GetSigInfo(plain, 77, plainStamp));
    EXPECT_EQ(plain.toQString(), "plain'sig");
    EXPECT_EQ(plainStamp, 4294967296ull);

    // A protected value that cannot be opened counts as none cached.
    exec(kUser, "UPDATE SigInfo SET user_sig = substr(user_sig, 1, length(user_sig) - 6) || 'AAAA==' WHERE user_id="
                    + std::to_string(kUser));
    // The UPDATE swaps the last six characters for six others and keeps the prefix, so the value
    // is still taken as protected and fails on opening. It must not fall back to being returned as
    // plain text.
    CString untouched = L"kept";
    std::uint64_t keptStamp = 3;
    EXPECT_FALSE(store->GetSigInfo(untouched, kUser, keptStamp));
    EXPECT_EQ(untouched.toQString(), "kept");
    // A user without any row gets the same answer as one whose value cannot be opened, so callers
    // need to handle a single case.
    EXPECT_FALSE(store->GetSigInfo(untouched, 12345, keptStamp));
    EXPECT_FALSE(logSince().contains("secret-signature-text"));
    EXPECT_FALSE(logSince().contains("plain'sig"));
}

// Shows that the stored value depends on the key found under the user's configuration directory,
// not on the database file alone.
TEST_F(OperationsTest, AnotherUsersKeyCannotReadTheSignature)
{
    ASSERT_TRUE(store->SaveSigInfo(kUser, L"mine", 1));
    const QByteArray saved = qgetenv("XDG_CONFIG_HOME");
    QTemporaryDir other;
    // Points the configuration directory at an empty one, so the key used for saving is not found
    // there. The variable belongs to the whole process and therefore has to be put back before
    // other tests run.
    qputenv("XDG_CONFIG_HOME", other.path().toUtf8());
    CString back;
    std::uint64_t stamp = 0;
    // EXPECT rather than ASSERT matters here: a fatal check would leave the test before the
    // variable is restored.
    EXPECT_FALSE(store->GetSigInfo(back, kUser, stamp));
    qputenv("XDG_CONFIG_HOME", saved);
    // Reading succeeds again with the first directory, so the failed attempt neither changed nor
    // removed the stored value.
    EXPECT_TRUE(store->GetSigInfo(back, kUser, stamp));
    EXPECT_EQ(back.toQString(), "mine");
}

TEST_F(OperationsTest, Gifts)
{
    GiftInfo g;
    // Close to the top of the 16-bit range; read as a signed 16-bit number it would be -2.
    g.gift_id = 0xFFFE;
    g.gift_name = kTricky;
    g.gift_path = L"Skin/Gift/rose's.png";
    g.gift_type = L"flower";
    // 12.75 has an exact binary form, so any difference after the round trip would come from the
    // storage and not from rounding.
    g.gift_dbPrice = 12.75;
    g.gift_url = L"http://127.0.0.1/a.gif";
    g.gift_pngurl = L"http://127.0.0.1/a.png";
    // A gift that is not stored counts as changed, so a caller can use this one question for both
    // new and altered gifts.
    EXPECT_TRUE(store->IsGiftChanged(g)); // none stored
    ASSERT_TRUE(store->SaveGiftInfo(g));
    EXPECT_FALSE(store->IsGiftChanged(g));
    GiftInfo changed = g;
    changed.gift_url = L"http://127.0.0.1/A.gif"; // case counts
    EXPECT_TRUE(store->IsGiftChanged(changed));
    changed.gift_name = L"rose";
    // Saving under the same id replaces the row: the count stays 1, and the new name and address
    // are read back while the untouched fields keep their values.
    ASSERT_TRUE(store->SaveGiftInfo(changed));
    EXPECT_EQ(rows("GiftInfo"), 1);

    GiftInfo back;
    ASSERT_TRUE(store->GetGiftInfo(back, 0xFFFE));
    EXPECT_EQ(back.gift_id, 0xFFFE);
    EXPECT_DOUBLE_EQ(back.gift_dbPrice, 12.75);
    EXPECT_EQ(back.gift_name.toQString(), "rose");
    EXPECT_EQ(back.gift_path.toQString(), "Skin/Gift/rose's.png");
    EXPECT_EQ(back.gift_url.toQString(), "http://127.0.0.1/A.gif");
    EXPECT_EQ(back.gift_pngurl.toQString(), "http://127.0.0.1/a.png");
    EXPECT_EQ(back.gift_type.toQString(), "flower");
    GiftInfo none;
    none.gift_name = L"kept";
    EXPECT_FALSE(store->GetGiftInfo(none, 3));
    EXPECT_EQ(none.gift_name.toQString(), "kept");

    g.gift_id = 3;
    ASSERT_TRUE(store->SaveGiftInfo(g));
    // The list starts with an unrelated 1 to show that ids are appended. The return value 2 counts
    // the ids added, not the final size of 3.
    std::vector<std::uint16_t> ids{1};
    EXPECT_EQ(store->GetAllGiftIds(ids), 2);
    // Appended in rowid order, which for this table is the gift id.
    EXPECT_EQ(ids, (std::vector<std::uint16_t>{1, 3, 0xFFFE}));

    // The removal by room removes nothing.
    EXPECT_FALSE(store->DeleteGiftInfo(3));
    // A gift with id 3 exists at this point and is still there, so the argument is not mistaken
    // for a gift id.
    EXPECT_EQ(rows("GiftInfo"), 2);
}

// Covers storing a room, refusing a second entry, reading it back, and the list of names. Numbers
// near the top of their unsigned types are used so that a signed conversion would be seen.
TEST_F(OperationsTest, Rooms)
{
    RoomInfo room;
    room.roomId = 4000000000u;
    // Above 32767, so it would come back negative through a signed 16-bit integer.
    room.maxAudience = 60000;
    room.maxAttendance = 6;
    room.reserved = 9;
    room.roomState = 2;
    room.quality = 0;
    room.roomName = kTricky;
    room.roomDescription = L"desc's";
    room.startTime = L"9:00";
    room.duration = L"45";
    room.teacher = L"Wang";
    EXPECT_FALSE(store->IsRoomExist(room.roomId));
    ASSERT_TRUE(store->InsertRoomInfo(room));
    RoomInfo again = room;
    again.roomName = L"second";
    EXPECT_FALSE(store->InsertRoomInfo(again)); // the first entry's values stay
    EXPECT_EQ(rows("RoomInfo"), 1);
    EXPECT_TRUE(store->IsRoomExist(room.roomId));

    RoomInfo back;
    // RoomInfo has this field but the table has no column for it; the value is set beforehand to
    // see whether reading replaces the whole record or just the stored fields.
    back.actFlags = 0x1234;
    ASSERT_TRUE(store->QueryRoomInfo(room.roomId, back));
    EXPECT_EQ(back.roomId, room.roomId);
    EXPECT_EQ(back.maxAudience, 60000);
    EXPECT_EQ(back.maxAttendance, 6);
    EXPECT_EQ(back.reserved, 9);
    EXPECT_EQ(back.roomState, 2u);
    EXPECT_EQ(back.quality, 0u);
    EXPECT_EQ(back.roomName.str(), kTricky);
    EXPECT_EQ(back.roomDescription.toQString(), "desc's");
    EXPECT_EQ(back.teacher.toQString(), "Wang");
    EXPECT_EQ(back.actFlags, 0x1234u); // fields without a column stay
    RoomInfo untouched;
    untouched.roomName = L"kept";
    // True without a matching row: the query itself worked, and the record keeps its text.
    EXPECT_TRUE(store->QueryRoomInfo(5, untouched));
    EXPECT_EQ(untouched.roomName.toQString(), "kept");

    RoomInfo other;
    other.roomId = 5;
    other.roomName = L"five";
    ASSERT_TRUE(store->InsertRoomInfo(other));
    // Written with plain SQL because InsertRoomInfo would refuse a second row for room 5, yet the
    // table itself accepts it.
    exec(kUser, "INSERT INTO RoomInfo(room_id, room_name) VALUES(5, 'five again')");
    std::map<std::uint32_t, CString> names{{1, L"old"}};
    ASSERT_TRUE(store->GetAllRoomNames(names));
    // Two names, for room 4000000000 and room 5: the old entry under 1 was cleared and the two
    // rows of room 5 share one key.
    ASSERT_EQ(names.size(), 2u);
    EXPECT_EQ(names[5].toQString(), "five"); // the first pair stays
    EXPECT_TRUE(store->DeleteRoomInfo(5));
    // Both rows of room 5 must be gone; removing just one of them would leave the room existing.
    EXPECT_FALSE(store->IsRoomExist(5));
    EXPECT_TRUE(store->IsRoomExist(room.roomId));
}

// The parts share one table and depend on their order: a single message in room 8, then lists in
// rooms 10 and 9, then windows and deletions counted against the 450 messages left in room 9.
TEST_F(OperationsTest, ChatHistory)
{
    const UserInfo u = user(4000000002u, L"Zhang's");
    FontInfo f;
    f.bold = 1;
    f.colour = 0xFF00FF00;
    ASSERT_TRUE(store->InsertMsgInfo(u, f, kTricky, 8, L"10:01"));
    EXPECT_EQ(store->GetLastRowId(), 1u);
    // Three blank entries are there beforehand; a size of 1 after the query shows that the list is
    // replaced and not extended.
    std::vector<MsgInfo> msgs(3);
    ASSERT_TRUE(store->QueryMsgInfo(8, 0, 10, msgs));
    ASSERT_EQ(msgs.size(), 1u);
    const MsgInfo &m = msgs[0];
    EXPECT_EQ(m.msgId, 1u);
    EXPECT_EQ(m.roomId, 8u);
    EXPECT_EQ(m.userId, 4000000002u);
    EXPECT_EQ(m.userName.toQString(), "Zhang's");
    EXPECT_EQ(m.nickName.toQString(), "Zhang's (nick)");
    EXPECT_EQ(m.serverId, 7);
    EXPECT_EQ(m.role, 1);
    // The 2 was passed as UserInfo::flags, which is the value kept in the sex column.
    EXPECT_EQ(m.sex, 2);
    EXPECT_EQ(m.bold, 1);
    EXPECT_EQ(m.italic, 0);
    EXPECT_EQ(m.fontSize, 12);
    EXPECT_EQ(m.colour, 0xFF00FF00u);
    EXPECT_EQ(m.fontFamily.toQString(), "Microsoft YaHei");
    EXPECT_EQ(m.time.toQString(), "10:01");
    EXPECT_EQ(m.msg.str(), kTricky);
    EXPECT_EQ(one("SELECT apply_time FROM MsgInfo"), "0");

    // A list: all or none, also when it spans several statements.
    exec(kUser, "CREATE TRIGGER refuse_msg BEFORE INSERT ON MsgInfo WHEN NEW.msg='bad' "
                "BEGIN SELECT RAISE(ABORT, 'refused'); END");
    EXPECT_TRUE(store->InsertMsgInfoList({}));
    ChatEntry solo = entry(10, L"solo's");
    // A one-entry list takes the path through InsertMsgInfo, and the non-default italic shows that
    // the entry's own font is handed on.
    solo.font.italic = 1;
    ASSERT_TRUE(store->InsertMsgInfoList({solo}));
    ASSERT_TRUE(store->QueryMsgInfo(10, 0, 5, msgs));
    ASSERT_EQ(msgs.size(), 1u);
    EXPECT_EQ(msgs[0].msg.toQString(), "solo's");
    EXPECT_EQ(msgs[0].nickName.toQString(), "li (nick)");
    EXPECT_EQ(msgs[0].italic, 1);
    EXPECT_EQ(msgs[0].time.toQString(), "12:00");
    // Three entries fit in one statement, so SQLite itself undoes the first when the second is
    // refused; no explicit transaction is involved.
    EXPECT_FALSE(store->InsertMsgInfoList({entry(9, L"a"), entry(9, L"bad"), entry(9, L"c")}));
    std::vector<ChatEntry> many;
    for (int i = 0; i < 450; ++i)
        many.push_back(entry(9, CString(QString("m%1").arg(i))));
    // With this entry the list has 451 items, split into 200, 200 and 51. The refusal falls in the
    // third statement, when two have already succeeded, so just the surrounding transaction can
    // remove those 400 rows.
    many.push_back(entry(9, L"bad"));
    EXPECT_FALSE(store->InsertMsgInfoList(many));
    // Zero covers both refused lists, since the short one used room 9 as well.
    EXPECT_EQ(store->GetMsgCount(9), 0);
    many.pop_back();
    ASSERT_TRUE(store->InsertMsgInfoList(many));
    EXPECT_EQ(store->GetMsgCount(9), 450);
    // The window asks for up to 51 rows but one is left after skipping 449, so a window reaching
    // past the end is shortened and is not an error.
    ASSERT_TRUE(store->QueryMsgInfo(9, 449, 500, msgs));
    ASSERT_EQ(msgs.size(), 1u);
    EXPECT_EQ(msgs[0].msg.toQString(), "m449");

    // Offsets and counts in rowid order.
    ASSERT_TRUE(store->InsertMsgInfo(u, f, L"other room", 8, L""));
    ASSERT_TRUE(store->QueryMsgInfo(9, 10, 30, msgs));
    ASSERT_EQ(msgs.size(), 20u);
    EXPECT_EQ(msgs.front().msg.toQString(), "m10");
    EXPECT_EQ(msgs.back().msg.toQString(), "m29");
    // An end before the offset gives a limit of 0 and an empty list, still with a true result.
    ASSERT_TRUE(store->QueryMsgInfo(9, 30, 10, msgs));
    EXPECT_TRUE(msgs.empty());
    // At most end minus offset rows, also when the offset is negative and skips none.
    const struct { int offset, end; std::size_t count; const char *first, *last; } windows[] = {
        {-5, 10, 15, "m0", "m14"},
        {std::numeric_limits<int>::min(), 3, 450, "m0", "m449"},
        {0, -1, 0, "", ""},
    };
    // For -5 and 10 the limit is 15 and nothing is skipped. For INT_MIN and 3 the limit is
    // 2147483651, too large for an int, and all 450 rows come back. For 0 and -1 the limit is held
    // at 0, where passing -1 on would return everything.
    for (const auto &w : windows) {
        ASSERT_TRUE(store->QueryMsgInfo(9, w.offset, w.end, msgs)) << w.offset;
        ASSERT_EQ(msgs.size(), w.count) << w.offset;
        if (w.count) {
            EXPECT_EQ(msgs.front().msg.toQString(), w.first) << w.offset;
            EXPECT_EQ(msgs.back().msg.toQString(), w.last) << w.offset;
        }
    }
    ASSERT_TRUE(store->DeleteRoomMsgInfo(9, 10, -1)); // a negative count deletes nothing
    EXPECT_EQ(store->GetMsgCount(9), 450);
    ASSERT_TRUE(store->DeleteRoomMsgInfo(9, 10, 30)); // a count: the 11th to the 40th
    EXPECT_EQ(store->GetMsgCount(9), 420);
    ASSERT_TRUE(store->QueryMsgInfo(9, 10, 11, msgs));
    // m10 to m39 were removed, so the message now at offset 10 is m40.
    EXPECT_EQ(msgs.at(0).msg.toQString(), "m40");
    // Room 8 still has both its messages: offsets and counts work within one room, although the
    // rows share a table.
    EXPECT_EQ(store->GetMsgCount(8), 2);

    const std::uint32_t last = store->GetLastRowId();
    // The second message of room 8 was inserted after those of room 9, so it holds the highest
    // rowid, and its id must equal what GetLastRowId returned.
    ASSERT_TRUE(store->QueryMsgInfo(8, 1, 2, msgs));
    EXPECT_EQ(msgs.at(0).msgId, last);
    ASSERT_TRUE(store->DeleteMsgInfo(last));
    EXPECT_EQ(store->GetMsgCount(8), 1);
    EXPECT_EQ(store->GetMsgCount(77), 0);
}

// Local ids are given out by the store, while the server's id is filled in later by an update; the
// test follows both kinds through insert, update and the two ways of reading.
TEST_F(OperationsTest, QuizQuestions)
{
    QuestionInfo q;
    q.roomId = 3;
    q.userId = 4;
    q.questionId = 99; // not used: the next id is the last row's plus 1
    q.serverQuestionId = 0;
    q.question = L"What's 1+1?";
    q.allAnswer = L"A'2;B:3";
    q.defaultAnswerIndex = L"0";
    q.answerCount = 2;
    q.questionType = 1;
    q.questionTime = L"2026-12-28";
    EXPECT_EQ(store->GetQuestionTableLastRowId(), 0u);
    ASSERT_TRUE(store->InsertQuestionInfo(q));
    EXPECT_EQ(store->GetQuestionTableLastRowId(), 1u);
    // The same question may be stored twice; it simply receives the next local id, 2.
    ASSERT_TRUE(store->InsertQuestionInfo(q));
    EXPECT_EQ(store->GetQuestionTableLastRowId(), 2u);
    QuestionInfo empty = q;
    empty.question.Empty();
    EXPECT_FALSE(store->InsertQuestionInfo(empty));
    // Starts again from the full question, so the second refusal is caused by the missing answers
    // alone and not by the text emptied before.
    empty = q;
    empty.allAnswer.Empty();
    EXPECT_FALSE(store->InsertQuestionInfo(empty));

    // Only the row with local id 2 is given the server id; the first keeps 0. The id is above the
    // signed 32-bit range, so the update and the later search must treat it alike.
    ASSERT_TRUE(store->UpdateQuestionServerId(4000000005u, 2));
    std::vector<QuestionInfo> list(1);
    ASSERT_TRUE(store->QueryQuestionInfo(3, 4, list));
    // One blank entry from the start plus two rows read, which is why the checks that follow begin
    // at index 1.
    ASSERT_EQ(list.size(), 3u); // appended
    EXPECT_EQ(list[1].questionId, 1u);
    EXPECT_EQ(list[2].serverQuestionId, 4000000005u);
    EXPECT_EQ(list[2].question.toQString(), "What's 1+1?");
    EXPECT_EQ(list[2].allAnswer.toQString(), "A'2;B:3");
    EXPECT_EQ(list[2].answerCount, 2);
    EXPECT_EQ(list[2].questionType, 1);
    EXPECT_EQ(list[2].questionTime.toQString(), "2026-12-28");
    // Another user in the same room has no questions: the answer is still true and the list keeps
    // its three entries.
    ASSERT_TRUE(store->QueryQuestionInfo(3, 5, list));
    EXPECT_EQ(list.size(), 3u);

    QuestionInfo byServer;
    store->QueryQuestionInfoByServerId(4000000005u, byServer);
    EXPECT_EQ(byServer.questionId, 2u);
    QuestionInfo untouched;
    untouched.question = L"kept";
    store->QueryQuestionInfoByServerId(7, untouched);
    EXPECT_EQ(untouched.question.toQString(), "kept");
}

// Reads address cells by position: a table of another layout (made outside the program, here while
// the store's connection is open) is not read, and the out records stay as they were.
TEST_F(OperationsTest, ReadsByPositionLeaveATableOfAnotherLayoutUnread)
{
    OptionInfo options;
    options.mic_id = L"kept";
    GiftInfo gift;
    gift.gift_name = L"kept";
    FontInfo font;
    font.family = L"kept";
    RoomInfo room;
    room.roomName = L"kept";
    // For messages, staying unread means something else than for the records: the query empties
    // the list before it looks at the layout, so the check further down expects no entries at all.
    std::vector<MsgInfo> msgs(2);
    std::vector<QuestionInfo> questions(1);
    QuestionInfo question;
    question.question = L"kept";

    // Each entry holds a replacement layout, a row for it, the read to try, its expected answer
    // and a check of the output. The answers differ by method: rooms and questions report true
    // because the query ran, while the other reads that return a result report false.
    const struct
    {
        const char *table;
        const char *columns;
        const char *row;
        std::function<bool()> read;
        bool answer;
        std::function<bool()> untouched;
    } cases[] = {
        {"OptionInfo", "inner_id, tip_option, mic_id", "1, 1, 'read'", [&] { return store->GetOptionInfo(options); },
         false, [&] { return options.mic_id.toQString() == "kept"; }},
        {"GiftInfo", "gift_id, gift_name", "1, 'read'", [&] { return store->GetGiftInfo(gift, 1); }, false,
         [&] { return gift.gift_name.toQString() == "kept"; }},
        {"FontInfo", "inner_id, font_family", "1, 'read'", [&] { return store->GetFontInfo(font); }, false,
         [&] { return font.family.toQString() == "kept"; }},
        {"RoomInfo", "room_id, room_name", "5, 'read'", [&] { return store->QueryRoomInfo(5, room); }, true,
         [&] { return room.roomName.toQString() == "kept"; }},
        {"MsgInfo", "room_id, msg", "5, 'read'", [&] { return store->QueryMsgInfo(5, 0, 10, msgs); }, false,
         [&] { return msgs.empty(); }},
        {"QuestionInfo", "room_id, user_id, questionServer_id", "5, 6, 7",
         [&] { return store->QueryQuestionInfo(5, 6, questions); }, true, [&] { return questions.size() == 1; }},
        {"QuestionInfo", "room_id, user_id, questionServer_id", "5, 6, 7",
         [&] { store->QueryQuestionInfoByServerId(7, question); return true; }, true,
         [&] { return question.question.toQString() == "kept"; }},
    };
    for (const auto &c : cases) {
        // The new row matches the condition of the read, for example room_id 5, so the read does
        // find it and has to turn it down by its column count. Recreating the table for each case
        // also lets QuestionInfo appear twice.
        exec(kUser, std::string("DROP TABLE ") + c.table + "; CREATE TABLE " + c.table + "(" + c.columns
                        + "); INSERT INTO " + c.table + " VALUES(" + c.row + ")");
        EXPECT_EQ(c.read(), c.answer) << c.table;
        EXPECT_TRUE(c.untouched()) << c.table;
    }
}

// Separates the two moments at which a statement can fail, preparing and stepping, and checks that
// lastError holds SQLite's own text after each.
TEST_F(OperationsTest, StatementProbeAndStatementFailures)
{
    // The table is empty, yet the count is 7, because the columns are known from the prepared
    // statement and not from a row.
    EXPECT_EQ(store->GetSqlite_db_column_count("SELECT * FROM GiftInfo"), 7);
    EXPECT_EQ(store->GetSqlite_db_column_count("SELECT 1, 2, 3"), 3);
    // 101 is SQLITE_DONE, from the empty gift table, and 100 is SQLITE_ROW, from the SELECT of
    // three constants. Both count as success for the probe.
    EXPECT_TRUE(logSince().contains("SqliteMgr: GetSqlite_db_column_count, result = 101"));
    EXPECT_TRUE(logSince().contains("SqliteMgr: GetSqlite_db_column_count, result = 100"));
    EXPECT_EQ(store->GetSqlite_db_column_count("SELECT * FROM NoSuchTable"), -1);
    EXPECT_EQ(QString::fromStdWString(store->lastError()), "no such table: NoSuchTable");
    // The lowest 64-bit integer has no positive counterpart, so abs fails, but not before the
    // statement runs. It is written as a subtraction because its digits alone exceed the integer
    // range and would be read as a floating-point number.
    EXPECT_EQ(store->GetSqlite_db_column_count("SELECT abs(-9223372036854775807 - 1)"), -1); // fails at the step
    EXPECT_EQ(QString::fromStdWString(store->lastError()), "integer overflow");

    EXPECT_FALSE(store->ExecuteQuery("DELETE FROM NoSuchTable"));
    EXPECT_TRUE(logSince().contains("Error : ExecuteQuery prepare Error:no such table: NoSuchTable, Sql:DELETE FROM NoSuchTable"));
    EXPECT_EQ(QString::fromStdWString(store->lastError()), "no such table: NoSuchTable");
    // The statement has no placeholder but one value is passed along, and the call must answer
    // false.
    EXPECT_FALSE(store->ExecuteQuery("INSERT INTO PenInfo(inner_id) VALUES(1); ", {std::int64_t(1)}));

    // A failed read is kept as the last error too.
    exec(kUser, "DROP TABLE TQLInfo");
    // Prefilled to show that a read failing on a missing table leaves the caller's text alone,
    // just like a read that finds no row.
    CString md5 = L"kept";
    EXPECT_FALSE(store->GetTqlMd5(md5, 1));
    EXPECT_EQ(md5.toQString(), "kept");
    EXPECT_EQ(QString::fromStdWString(store->lastError()), "no such table: TQLInfo");
}

} // namespace
