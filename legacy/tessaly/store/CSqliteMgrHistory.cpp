// The store's rooms, chat history and quiz questions.
#include "CSqliteMgr.h"

#include "common/CLogger.h"

#include <sqlite3.h>

#include <algorithm>

namespace tessaly {

namespace {

// Entries per INSERT of a chat list: below SQLite's limits of compound SELECT terms (500) and of
// bound parameters per statement.
constexpr std::size_t kEntriesPerStatement = 200;

// The order of these 16 names is a contract: the placeholders in kMsgRow and the values pushed by
// appendMsgValues follow it one for one. The row id, msg_id, is not listed, so SQLite fills it in.
const char kMsgColumns[] = "room_id, user_id, user_name, user_nickname, server_id, role, sex, apply_time, msg, "
                           "font_bold, font_underline, font_size, font_itatic, font_color, font_family, time";
// One placeholder per name in kMsgColumns, 16 in total, so a full statement of 200 entries binds
// 3200 values. A new column needs a name, a placeholder and a value together.
const char kMsgRow[] = "?, ?, ?, ?, ?, ?, ?, ?, ?, ?, ?, ?, ?, ?, ?, ?";

} // namespace

// False stands for a closed store and a failed query as well as for an unknown room; the failed
// query differs only by what query does with the message text it is given.
bool CSqliteMgr::IsRoomExist(std::uint32_t roomId)
{
    if (!isOpen())
        return false;
    Rows rows;
    if (!query("SELECT * FROM RoomInfo WHERE room_id=?", {std::int64_t(roomId)}, rows,
               L"IsRoomExist gettable Error:%d, Description:%s"))
        return false;
    return rows.count() > 0;
}

// The check before the insert is what keeps one entry per room here: a second insert for the same
// id returns false and the first entry's values stay. Values are bound in column order, and
// room.reserved goes into maxHost.
bool CSqliteMgr::InsertRoomInfo(const RoomInfo &room)
{
    if (!isOpen() || IsRoomExist(room.roomId))
        return false;
    return ExecuteQuery("INSERT INTO RoomInfo(room_id, maxAud, maxAtt, maxHost, room_state, quality, room_name, desc, "
                        "start_time, dur, teacher) VALUES(?, ?, ?, ?, ?, ?, ?, ?, ?, ?, ?)",
                        {std::int64_t(room.roomId), std::int64_t(room.maxAudience), std::int64_t(room.maxAttendance),
                         std::int64_t(room.reserved), std::int64_t(room.roomState), std::int64_t(room.quality),
                         utf8(room.roomName), utf8(room.roomDescription), utf8(room.startTime), utf8(room.duration),
                         utf8(room.teacher)});
}

// True means the query ran, not that a room was found. A caller that must know the difference can
// fill the record with a marker first or ask IsRoomExist, because without a matching row the
// record is not written.
bool CSqliteMgr::QueryRoomInfo(std::uint32_t roomId, RoomInfo &out)
{
    if (!isOpen())
        return false;
    Rows rows;
    if (!query("SELECT * FROM RoomInfo WHERE room_id=?", {std::int64_t(roomId)}, rows,
               L"QueryRoomInfo gettable Error:%d, Description:%s"))
        return false;
    // Cells are read by position: a table of another layout leaves the record as it is.
    if (rows.count() > 0 && rows.columns == 13) {
        // Cell 0 is skipped; cells 1 to 11 follow the column order of InsertRoomInfo, so reserved
        // comes back from maxHost. The casts narrow the 64-bit integers to the field widths.
        // Fields of RoomInfo without a column keep what the caller put there.
        out.roomId = std::uint32_t(rows.integer(0, 1));
        out.maxAudience = std::uint16_t(rows.integer(0, 2));
        out.maxAttendance = std::uint16_t(rows.integer(0, 3));
        out.reserved = std::uint16_t(rows.integer(0, 4));
        out.roomState = std::uint32_t(rows.integer(0, 5));
        out.quality = std::uint32_t(rows.integer(0, 6));
        out.roomName = rows.text(0, 7);
        out.roomDescription = rows.text(0, 8);
        out.startTime = rows.text(0, 9);
        out.duration = rows.text(0, 10);
        out.teacher = rows.text(0, 11);
    }
    return true;
}

bool CSqliteMgr::GetAllRoomNames(std::map<std::uint32_t, CString> &out)
{
    if (!isOpen())
        return false;
    // Cleared after the open check and before the query: a closed store leaves the caller's map
    // alone, while a failed query leaves it empty.
    out.clear();
    Rows rows;
    if (!query("SELECT room_id, room_name FROM RoomInfo ORDER BY rowid", {}, rows,
               L"GetAllRoomNames gettable Error:%d, Description:%s"))
        return false;
    // emplace does not replace an existing key, so when two rows share a room id the one with the
    // lower rowid gives the name.
    for (int r = 0; r < rows.count(); ++r)
        out.emplace(std::uint32_t(rows.integer(r, 0)), rows.text(r, 1));
    return true;
}

// Deletes every row with this room id, duplicates included. The statement names RoomInfo alone;
// chat rows of the room are removed through DeleteRoomMsgInfo. There is no open check here because
// ExecuteQuery answers false for a closed store.
bool CSqliteMgr::DeleteRoomInfo(std::uint32_t roomId)
{
    return ExecuteQuery("DELETE FROM RoomInfo WHERE room_id=?", {std::int64_t(roomId)});
}

// Adds one row's 16 values at the end of the list and leaves earlier ones in place, which lets
// InsertMsgInfoList gather many rows for a single statement.
void CSqliteMgr::appendMsgValues(const UserInfo &user, const FontInfo &font, const CString &text,
                                 std::uint32_t roomId, const CString &time, Values &values)
{
    // Same order as kMsgColumns. user.flags is stored in the sex column and apply_time is a
    // constant 0. The font switches are reduced to 0 or 1 because QueryMsgInfo treats a cell as on
    // only when it equals 1.
    values.insert(values.end(),
                  {std::int64_t(roomId), std::int64_t(user.userId), utf8(user.userName), utf8(user.screenName),
                   std::int64_t(user.serverId), std::int64_t(user.role), std::int64_t(user.flags), std::int64_t(0),
                   utf8(text), std::int64_t(font.bold ? 1 : 0), std::int64_t(font.underline ? 1 : 0),
                   std::int64_t(font.size), std::int64_t(font.italic ? 1 : 0), std::int64_t(font.colour),
                   utf8(font.family), utf8(time)});
}

bool CSqliteMgr::InsertMsgInfo(const UserInfo &user, const FontInfo &font, const CString &text, std::uint32_t roomId,
                               const CString &time)
{
    if (!isOpen())
        return false;
    Values values;
    appendMsgValues(user, font, text, roomId, time, values);
    // The joined text is a temporary that lives until the end of this full expression, so the
    // pointer from c_str() stays valid for the whole ExecuteQuery call.
    return ExecuteQuery((std::string("INSERT INTO MsgInfo(") + kMsgColumns + ") VALUES(" + kMsgRow + ")").c_str(),
                        values);
}

// Writes the list in blocks of kEntriesPerStatement rows: 450 entries become statements of 200,
// 200 and 50. Up to 200 entries fit one statement, which SQLite already applies whole or not at
// all, so BEGIN and COMMIT are used just for longer lists. An empty list succeeds, but on a closed
// store it still returns false.
bool CSqliteMgr::InsertMsgInfoList(std::vector<ChatEntry> entries)
{
    if (!isOpen())
        return false;
    if (entries.empty())
        return true;
    if (entries.size() == 1) {
        const ChatEntry &e = entries.front();
        return InsertMsgInfo(e.user, e.font, e.text, e.roomId, e.time);
    }
    const std::string head = std::string("INSERT INTO MsgInfo(") + kMsgColumns + ") ";
    const std::string row = std::string("SELECT ") + kMsgRow;
    // One statement per part of the list, all in one transaction: every entry or none.
    const bool split = entries.size() > kEntriesPerStatement;
    if (split && sqlite3_exec(m_db, "BEGIN", nullptr, nullptr, nullptr) != SQLITE_OK) {
        CLogger::instance().logf(L"Error : InsertMsgInfoList BEGIN failed: %S", sqlite3_errmsg(m_db));
        return false;
    }
    bool ok = true;
    // The first failing block ends the loop through ok, so no later block runs before the rollback
    // below.
    for (std::size_t at = 0; ok && at < entries.size(); at += kEntriesPerStatement) {
        const std::size_t end = std::min(entries.size(), at + kEntriesPerStatement);
        std::string sql = head;
        Values values;
        for (std::size_t i = at; i < end; ++i) {
            const ChatEntry &e = entries[i];
            // UNION ALL keeps identical rows; a plain UNION would merge two equal messages with
            // the same time into one. The placeholders added here and the values appended next
            // must stay in step.
            sql += (i == at ? "" : " UNION ALL ") + row;
            appendMsgValues(e.user, e.font, e.text, e.roomId, e.time, values);
        }
        ok = ExecuteQuery(sql.c_str(), values);
    }
    if (split) {
        if (ok && sqlite3_exec(m_db, "COMMIT", nullptr, nullptr, nullptr) != SQLITE_OK) {
            // The message is read before the rollback, since the next call on the connection may
            // overwrite it.
            CLogger::instance().logf(L"Error : InsertMsgInfoList COMMIT failed: %S", sqlite3_errmsg(m_db));
            ok = false;
        }
        // A refused COMMIT can leave the transaction open, so it is rolled back just like a failed
        // insert. The result is not checked: for some errors SQLite has already rolled back by
        // itself and this call merely reports that nothing is open.
        if (!ok)
            sqlite3_exec(m_db, "ROLLBACK", nullptr, nullptr, nullptr);
    }
    return ok;
}

// Reads the half-open window from offset to end in rowid order: 10 and 30 give 20 rows, the 11th
// to the 30th. The difference is taken in 64 bits, as an offset of INT_MIN would overflow an int.
// The result replaces the old content of out. With another table layout the answer is true only if
// no row matched.
bool CSqliteMgr::QueryMsgInfo(std::uint32_t roomId, int offset, int end, std::vector<MsgInfo> &out)
{
    if (!isOpen())
        return false;
    out.clear();
    // At most end minus offset rows, counted before a negative offset skips none; a negative LIMIT
    // would mean no limit to SQLite.
    const std::int64_t limit = std::max<std::int64_t>(std::int64_t(end) - offset, 0);
    Rows rows;
    if (!query("SELECT * FROM MsgInfo WHERE room_id=? ORDER BY rowid LIMIT ? OFFSET ?",
               {std::int64_t(roomId), limit, std::int64_t(std::max(offset, 0))}, rows,
               L"QueryMsgInfo gettable Error:%d, Description:%s"))
        return false;
    // Cells are read by position: a table of another layout is not read.
    if (rows.columns != 18)
        return rows.count() == 0;
    for (int r = 0; r < rows.count(); ++r) {
        MsgInfo m;
        // Cell 0 is msg_id and cells 1 to 16 follow kMsgColumns. Cell 8, apply_time, and cell 17
        // are not read.
        m.msgId = std::uint32_t(rows.integer(r, 0));
        m.roomId = std::uint32_t(rows.integer(r, 1));
        m.userId = std::uint32_t(rows.integer(r, 2));
        m.userName = rows.text(r, 3);
        m.nickName = rows.text(r, 4);
        m.serverId = std::uint16_t(rows.integer(r, 5));
        m.role = std::uint8_t(rows.integer(r, 6));
        m.sex = std::uint8_t(rows.integer(r, 7));
        m.msg = rows.text(r, 9);
        m.bold = rows.integer(r, 10) == 1;
        m.underline = rows.integer(r, 11) == 1;
        m.fontSize = std::int32_t(rows.integer(r, 12));
        m.italic = rows.integer(r, 13) == 1;
        m.colour = std::uint32_t(rows.integer(r, 14));
        m.fontFamily = rows.text(r, 15);
        m.time = rows.text(r, 16);
        out.push_back(m);
    }
    return true;
}

int CSqliteMgr::GetMsgCount(std::uint32_t roomId)
{
    return GetRowCount("MsgInfo", "WHERE room_id=?", {std::int64_t(roomId)});
}

bool CSqliteMgr::DeleteMsgInfo(std::uint32_t msgId)
{
    return ExecuteQuery("DELETE FROM MsgInfo WHERE msg_id=?", {std::int64_t(msgId)});
}

// Unlike QueryMsgInfo, the third argument is a number of rows: offset 10 and count 30 remove the
// room's 11th to 40th message. The inner SELECT picks the ids because a plain DELETE takes no
// LIMIT in a default SQLite build.
bool CSqliteMgr::DeleteRoomMsgInfo(std::uint32_t roomId, int offset, int count)
{
    // A negative count deletes nothing: to SQLite it would mean every row from the offset on.
    return ExecuteQuery("DELETE FROM MsgInfo WHERE msg_id IN (SELECT msg_id FROM MsgInfo WHERE room_id=? "
                        "ORDER BY rowid LIMIT ? OFFSET ?)",
                        {std::int64_t(roomId), std::int64_t(std::max(count, 0)), std::int64_t(std::max(offset, 0))});
}

// Reads the id from the table itself, so it also works right after opening a file with older rows.
// 0 means no message, a closed store or a failed query.
std::uint32_t CSqliteMgr::GetLastRowId()
{
    if (!isOpen())
        return 0;
    Rows rows;
    if (!query("SELECT msg_id FROM MsgInfo ORDER BY rowid DESC LIMIT 1", {}, rows,
               L"GetLastRowId gettable Error:%d, Description:%s"))
        return 0;
    return rows.count() ? std::uint32_t(rows.integer(0, 0)) : 0;
}

std::uint32_t CSqliteMgr::GetQuestionTableLastRowId()
{
    if (!isOpen())
        return 0;
    Rows rows;
    if (!query("SELECT question_id FROM QuestionInfo ORDER BY rowid DESC LIMIT 1", {}, rows,
               L"GetQuestionTableLastRowId gettable Error:%d, Description:%s"))
        return 0;
    return rows.count() ? std::uint32_t(rows.integer(0, 0)) : 0;
}

// The question id in the record is ignored; the row gets the last stored id plus 1, so the first
// question in an empty table gets 1. A question without text or without answers is refused before
// anything is written.
bool CSqliteMgr::InsertQuestionInfo(const QuestionInfo &q)
{
    if (!isOpen() || q.question.IsEmpty() || q.allAnswer.IsEmpty())
        return false;
    return ExecuteQuery("INSERT INTO QuestionInfo(question_id, questionServer_id, user_id, room_id, question, "
                        "allanswer, defaultanswer_index, answer_count, QuestionType, Question_time) "
                        "VALUES(?, ?, ?, ?, ?, ?, ?, ?, ?, ?)",
                        {std::int64_t(GetQuestionTableLastRowId()) + 1, std::int64_t(q.serverQuestionId),
                         std::int64_t(q.userId), std::int64_t(q.roomId), utf8(q.question), utf8(q.allAnswer),
                         utf8(q.defaultAnswerIndex), std::int64_t(q.answerCount), std::int64_t(q.questionType),
                         utf8(q.questionTime)});
}

// Both arguments are plain 32-bit ids, so the compiler cannot catch a swap: the server's id comes
// first, then the local question_id that selects the row.
bool CSqliteMgr::UpdateQuestionServerId(std::uint32_t serverQuestionId, std::uint32_t questionId)
{
    return ExecuteQuery("UPDATE QuestionInfo SET questionServer_id=? WHERE question_id=?",
                        {std::int64_t(serverQuestionId), std::int64_t(questionId)});
}

namespace {

// Turns row r into a record. Callers must first check that the row has 11 columns, because the
// cells are taken by number; cell 0 is skipped and 1 to 10 follow the column order of
// InsertQuestionInfo. The template parameter lets this free function accept the store's Rows
// without naming that type.
template <typename RowsT>
QuestionInfo questionOf(const RowsT &rows, int r)
{
    QuestionInfo q;
    q.questionId = std::uint32_t(rows.integer(r, 1));
    q.serverQuestionId = std::uint32_t(rows.integer(r, 2));
    q.userId = std::uint32_t(rows.integer(r, 3));
    q.roomId = std::uint32_t(rows.integer(r, 4));
    q.question = rows.text(r, 5);
    q.allAnswer = rows.text(r, 6);
    q.defaultAnswerIndex = rows.text(r, 7);
    q.answerCount = std::int32_t(rows.integer(r, 8));
    q.questionType = std::int32_t(rows.integer(r, 9));
    q.questionTime = rows.text(r, 10);
    return q;
}

} // namespace

// Appends to out without clearing it, in contrast to QueryMsgInfo, so a caller reusing a list gets
// old and new entries together. No match is still true.
bool CSqliteMgr::QueryQuestionInfo(std::uint32_t roomId, std::uint32_t userId, std::vector<QuestionInfo> &out)
{
    if (!isOpen())
        return false;
    Rows rows;
    if (!query("SELECT * FROM QuestionInfo WHERE room_id=? AND user_id=? ORDER BY rowid",
               {std::int64_t(roomId), std::int64_t(userId)}, rows,
               L"QueryQuestionInfo gettable Error:%d, Description:%s"))
        return false;
    // Cells are read by position: a table of another layout adds nothing.
    if (rows.columns == 11)
        for (int r = 0; r < rows.count(); ++r)
            out.push_back(questionOf(rows, r));
    return true;
}

// Gives no result code, so a caller recognises a miss by its record being unchanged. If several
// rows carry the same server id, the one with the lowest rowid is taken.
void CSqliteMgr::QueryQuestionInfoByServerId(std::uint32_t serverQuestionId, QuestionInfo &out)
{
    if (!isOpen())
        return;
    Rows rows;
    if (!query("SELECT * FROM QuestionInfo WHERE questionServer_id=? ORDER BY rowid",
               {std::int64_t(serverQuestionId)}, rows, L"QueryQuestionInfoByServerId gettable Error:%d, Description:%s"))
        return;
    // Cells are read by position: a table of another layout leaves the record as it is.
    if (rows.count() > 0 && rows.columns == 11)
        out = questionOf(rows, 0);
}

} // namespace tessaly
