#pragma once
// The records the local store reads and writes besides the context's own (options, rooms, users,
// font, gifts).
#include "app/ContextRecords.h"

#include <cstdint>
#include <vector>

namespace tessaly {

// The whiteboard's free-hand pen.
struct PenInfo
{
    std::uint32_t colour = 0xFF000000;
    std::int32_t style = 0;
    std::int32_t size = 2;
};

// A converted document: its page counts and the full paths of its page pictures, in page order.
struct PPTInfo
{
    std::uint16_t totalPage = 0;
    std::uint16_t curPage = 0;
    std::vector<CString> pages;
};

// One chat history row as read back; the sender and font start as a new UserInfo and FontInfo.
struct MsgInfo
{
    std::uint32_t roomId = 0;
    std::uint32_t msgId = 0;
    std::uint8_t sex = 0;
    std::uint16_t serverId = 0;
    std::uint32_t userId = 0;
    CString userName;
    CString nickName;
    std::uint8_t role = 3;
    std::uint8_t bold = 0;
    std::uint8_t underline = 0;
    std::uint8_t italic = 0;
    std::int32_t fontSize = 12;
    std::uint32_t colour = 0xFFFFFFFF;
    CString fontFamily = L"Microsoft YaHei";
    CString time;
    CString msg;
};

// A chat text to keep in the history.
struct ChatEntry
{
    UserInfo user;
    FontInfo font;
    CString text;
    CString time;
    std::uint32_t roomId = 0;
};

// One quiz question.
struct QuestionInfo
{
    std::uint32_t roomId = 0;
    std::uint32_t userId = 0;
    std::uint32_t questionId = 0;
    std::uint32_t serverQuestionId = 0;
    CString question;
    CString allAnswer;
    CString defaultAnswerIndex;
    CString questionTime;
    std::int32_t answerCount = 0;
    std::int32_t questionType = 0;
};

} // namespace tessaly
