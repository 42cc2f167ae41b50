#pragma once
// The client's per-user local store: options, chat font, pen, document pages, package digests,
// the cached media signature, gifts, rooms, chat history and quiz questions. Every operation
// answers for a closed store without touching the file (false, or the count named).
#include "store/StoreRecords.h"

#include <cstddef>
#include <map>
#include <vector>

namespace tessaly {

// A statement written in the program's source: only a string literal converts to it, so no text
// assembled at run time (and no outside value in it) reaches the probe that runs it.
class SqlConstant
{
public:
    template <std::size_t N>
    constexpr SqlConstant(const char (&text)[N]) : m_text(text)
    {
    }
    // A writable buffer could hold text put together at run time.
    template <std::size_t N>
    SqlConstant(char (&text)[N]) = delete;
    const char *text() const { return m_text; }

private:
    const char *m_text;
};

class IDBMgr
{
public:
    virtual ~IDBMgr() = default;

    // Opens the user's file and brings its tables up to date; the first file opened stays open.
    virtual void open(std::uint32_t userId) = 0;

    // Rooms and chat history.
    virtual bool QueryMsgInfo(std::uint32_t roomId, int offset, int end, std::vector<MsgInfo> &out) = 0;
    virtual bool QueryRoomInfo(std::uint32_t roomId, RoomInfo &out) = 0;
    virtual bool InsertMsgInfoList(std::vector<ChatEntry> entries) = 0;
    virtual bool InsertMsgInfo(const UserInfo &user, const FontInfo &font, const CString &text,
                               std::uint32_t roomId, const CString &time) = 0;
    virtual bool InsertRoomInfo(const RoomInfo &room) = 0;
    virtual bool GetAllRoomNames(std::map<std::uint32_t, CString> &out) = 0;
    virtual bool DeleteMsgInfo(std::uint32_t msgId) = 0;
    virtual bool DeleteRoomInfo(std::uint32_t roomId) = 0;
    virtual bool DeleteRoomMsgInfo(std::uint32_t roomId, int offset, int count) = 0;
    virtual int GetMsgCount(std::uint32_t roomId) = 0;

    // Options.
    virtual bool SaveOptionInfo(const OptionInfo &options) = 0;
    virtual bool GetOptionInfo(OptionInfo &out) = 0;

    // Quiz questions.
    virtual bool QueryQuestionInfo(std::uint32_t roomId, std::uint32_t userId, std::vector<QuestionInfo> &out) = 0;
    virtual void QueryQuestionInfoByServerId(std::uint32_t serverQuestionId, QuestionInfo &out) = 0;
    virtual bool InsertQuestionInfo(const QuestionInfo &question) = 0;
    virtual bool UpdateQuestionServerId(std::uint32_t serverQuestionId, std::uint32_t questionId) = 0;
    virtual std::uint32_t GetQuestionTableLastRowId() = 0;

    // The column count of one of the program's own statements, stepped once; -1 on failure.
    virtual int GetSqlite_db_column_count(SqlConstant statement) = 0;

    // Chat font and pen.
    virtual bool SaveFontInfo(const FontInfo &font) = 0;
    virtual bool GetFontInfo(FontInfo &out) = 0;
    virtual bool SavePenInfo(const PenInfo &pen) = 0;
    virtual bool GetPenInfo(PenInfo &out) = 0;

    // Documents and courseware packages.
    virtual bool SavePPTInfo(const PPTInfo &info, std::uint64_t fileId, std::uint32_t roomId, const CString &name) = 0;
    virtual bool SaveTqlInfo(std::uint64_t tqlId, const CString &md5, std::uint32_t roomId) = 0;
    virtual bool DeletePPTInfo(std::uint64_t fileId, std::uint32_t roomId) = 0;
    virtual bool GetPPTInfo(PPTInfo &out, std::uint64_t fileId) = 0;
    virtual bool GetTqlMd5(CString &md5, std::uint64_t tqlId) = 0;

    // The media signature (kept protected for the user, never logged).
    virtual bool SaveSigInfo(std::uint64_t userId, const CString &signature, std::uint64_t stamp) = 0;
    virtual bool GetSigInfo(CString &signature, std::uint64_t userId, std::uint64_t &stamp) = 0;

    // Gifts.
    virtual bool SaveGiftInfo(const GiftInfo &gift) = 0;
    virtual bool GetGiftInfo(GiftInfo &out, std::uint16_t giftId) = 0;
    virtual int GetAllGiftIds(std::vector<std::uint16_t> &ids) = 0;
    // The gift table has no room column, so a removal by room removes nothing: false.
    virtual bool DeleteGiftInfo(std::uint16_t roomId) = 0;
    virtual bool IsGiftChanged(GiftInfo gift) = 0;
};

} // namespace tessaly
