#pragma once
// The per-user SQLite store ("LocalDB/<user id>/tqv3_dat_02.db" in the data folder). One
// connection, opened by the first successful open() and kept for the life of the process; used
// from the UI thread only. Every value from outside is bound as a statement parameter; the
// media signature is kept protected for the user (CryptProtectData) and never logged.
#include "store/IDBMgr.h"

#include <cstdint>
#include <string>
#include <variant>

struct sqlite3;
struct sqlite3_stmt;
struct sqlite3_value;

namespace tessaly {

class CSqliteMgr : public IDBMgr
{
public:
    enum TableIndex {
        MsgInfoTable = 0,
        RoomInfoTable,
        OptionInfoTable,
        VideoInfoTable,
        QuestionInfoTable,
        FontInfoTable,
        PPTInfoTable,
        PPTPageInfoTable,
        PenInfoTable,
        TQLInfoTable,
        SigInfoTable,
        GiftInfoTable,
    };

    // The process-wide store, over the data folder (closed until open()).
    static IDBMgr *instance();

    // A store over its own data folder (ending in "/"); empty: the program's data folder.
    explicit CSqliteMgr(std::wstring dataFolder = {});
    ~CSqliteMgr() override;
    CSqliteMgr(const CSqliteMgr &) = delete;
    CSqliteMgr &operator=(const CSqliteMgr &) = delete;

    void open(std::uint32_t userId) override;
    bool QueryMsgInfo(std::uint32_t roomId, int offset, int end, std::vector<MsgInfo> &out) override;
    bool QueryRoomInfo(std::uint32_t roomId, RoomInfo &out) override;
    bool InsertMsgInfoList(std::vector<ChatEntry> entries) override;
    bool InsertMsgInfo(const UserInfo &user, const FontInfo &font, const CString &text, std::uint32_t roomId,
                       const CString &time) override;
    bool InsertRoomInfo(const RoomInfo &room) override;
    bool GetAllRoomNames(std::map<std::uint32_t, CString> &out) override;
    bool DeleteMsgInfo(std::uint32_t msgId) override;
    bool DeleteRoomInfo(std::uint32_t roomId) override;
    bool DeleteRoomMsgInfo(std::uint32_t roomId, int offset, int count) override;
    int GetMsgCount(std::uint32_t roomId) override;
    bool SaveOptionInfo(const OptionInfo &options) override;
    bool GetOptionInfo(OptionInfo &out) override;
    bool QueryQuestionInfo(std::uint32_t roomId, std::uint32_t userId, std::vector<QuestionInfo> &out) override;
    void QueryQuestionInfoByServerId(std::uint32_t serverQuestionId, QuestionInfo &out) override;
    bool InsertQuestionInfo(const QuestionInfo &question) override;
    bool UpdateQuestionServerId(std::uint32_t serverQuestionId, std::uint32_t questionId) override;
    std::uint32_t GetQuestionTableLastRowId() override;
    int GetSqlite_db_column_count(SqlConstant statement) override;
    bool SaveFontInfo(const FontInfo &font) override;
    bool GetFontInfo(FontInfo &out) override;
    bool SavePenInfo(const PenInfo &pen) override;
    bool GetPenInfo(PenInfo &out) override;
    bool SavePPTInfo(const PPTInfo &info, std::uint64_t fileId, std::uint32_t roomId, const CString &name) override;
    bool SaveTqlInfo(std::uint64_t tqlId, const CString &md5, std::uint32_t roomId) override;
    bool DeletePPTInfo(std::uint64_t fileId, std::uint32_t roomId) override;
    bool GetPPTInfo(PPTInfo &out, std::uint64_t fileId) override;
    bool GetTqlMd5(CString &md5, std::uint64_t tqlId) override;
    bool SaveSigInfo(std::uint64_t userId, const CString &signature, std::uint64_t stamp) override;
    bool GetSigInfo(CString &signature, std::uint64_t userId, std::uint64_t &stamp) override;
    bool SaveGiftInfo(const GiftInfo &gift) override;
    bool GetGiftInfo(GiftInfo &out, std::uint16_t giftId) override;
    int GetAllGiftIds(std::vector<std::uint16_t> &ids) override;
    bool DeleteGiftInfo(std::uint16_t roomId) override;
    bool IsGiftChanged(GiftInfo gift) override;

    // No operation answering a bare 0 and no update of a room or its chat by kind: nothing calls them.

    // True when the room has a row.
    virtual bool IsRoomExist(std::uint32_t roomId);
    // msg_id of the last chat row in rowid order; 0 when none.
    virtual std::uint32_t GetLastRowId();

    bool isOpen() const { return m_state == 0; }
    const std::wstring &path() const { return m_path; }
    const std::wstring &lastError() const { return m_lastError; }

    static const char *GetTableName(int index);
    // The table's CREATE statement; null for "VideoInfo" and indexes outside the tables.
    static const char *createStatement(int index);
    // The text form of a protected signature: this prefix, then Base64 of the protected bytes.
    static constexpr const char *kProtectedPrefix = "dpapi1:";

    // A bound value: an integer, a real, UTF-8 text or null.
    using Value = std::variant<std::int64_t, double, std::string, std::nullptr_t>;
    using Values = std::vector<Value>;

    bool OpenSqlite();
    bool EnsureTable(int index);
    // Rows of the table, with the condition (its values bound) appended; -1 on failure, 0 closed.
    int GetRowCount(const char *table, const char *condition = "", const Values &values = {});
    int GetColumnCount(const char *table);
    void AddIntColumn(const char *table, const char *column, int defaultValue, int expectedCount);
    void AddTextColumn(const char *table, const char *column, const CString &defaultText, int expectedCount);
    // Runs one statement that returns no rows; logged and false on failure or when closed.
    bool ExecuteQuery(const char *sql, const Values &values = {});

private:
    // A read: every row of a query, its cells copied.
    class Rows
    {
    public:
        Rows() = default;
        ~Rows();
        Rows(const Rows &) = delete;
        Rows &operator=(const Rows &) = delete;
        int columns = 0;
        int count() const { return int(m_cells.size() / (columns ? columns : 1)); }
        std::int64_t integer(int row, int column) const;
        double real(int row, int column) const;
        CString text(int row, int column) const;
        void add(sqlite3_stmt *statement);

    private:
        std::vector<sqlite3_value *> m_cells;
    };

    // Runs a query into rows; SQLite's result code (SQLITE_OK on success) and message out.
    int select(const char *sql, const Values &values, Rows &rows, std::wstring &message);
    // select, logging a failure by the format ("%d" the code, "%s" SQLite's message); false then.
    bool query(const char *sql, const Values &values, Rows &rows, const wchar_t *failureFormat);
    // Runs one statement; SQLite's result code (SQLITE_DONE on success) and message out.
    int run(const char *sql, const Values &values, std::wstring &message);
    bool bind(sqlite3_stmt *statement, const Values &values);
    // A single-row setting: insert into an empty table, update its one row, refuse more.
    bool saveSingleRow(const char *table, const char *insertSql, const char *updateSql, const Values &values);
    struct UpsertTexts
    {
        const wchar_t *begin;
        const wchar_t *statement;
        const wchar_t *rollback;
        const wchar_t *commit;
    };
    // A transaction that inserts when no row matches the key, else updates; the writer runs the
    // statements for the answer of whether rows exist and returns SQLite's failing code or 0.
    template <typename Writer>
    bool upsert(const UpsertTexts &texts, const char *table, const char *keyCondition, const Values &key,
                Writer writer);
    // The bound values of one chat history row, in the order of its insert's columns.
    static void appendMsgValues(const UserInfo &user, const FontInfo &font, const CString &text,
                                std::uint32_t roomId, const CString &time, Values &values);
    void logFailure(const wchar_t *format, int rc, const std::wstring &message);
    static std::string utf8(const CString &text);

    std::wstring m_dataFolder;
    int m_state = 1;
    sqlite3 *m_db = nullptr;
    sqlite3_stmt *m_stmt = nullptr;
    std::wstring m_path;
    std::wstring m_lastError;
};

} // namespace tessaly
