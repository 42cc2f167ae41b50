#pragma once
// The window messages 2072 to 2114 that the classroom protocol client posts to the main window,
// and the records they carry. A record belongs to the window from the moment it is posted:
// its dispatch calls releaseProtocolMessage for every id of the range after handling it (also
// when it ignores the id), and a post that fails releases at once.
#include "app/ContextRecords.h"

#include "win32/Win32Types.h"

#include <array>
#include <cstdint>
#include <vector>

namespace tessaly {

enum ProtocolMessage : UINT {
    WM_USER_LINK_RESULT = 2072,
    WM_USER_JOINROOM_RESULT = 2073,
    WM_USER_VERSION_RESULT = 2074,
    WM_USER_MEMBER_LIST = 2075,
    WM_USER_PRESENCE = 2076,
    WM_USER_CHAT_MESSAGE = 2077,
    WM_USER_DISCONNECTED = 2078,
    WM_USER_NOTATION_LIST = 2079,
    WM_USER_LIVE_DOC = 2080,
    WM_USER_DOC_REMOVE = 2081,
    WM_USER_LIVE_WB = 2082,
    WM_USER_LIVE_CAMERA = 2083,
    WM_USER_NOTATION = 2084,
    WM_USER_FORWARD = 2085,
    WM_USER_KICKED_OFF = 2086,
    WM_USER_FILE_INFO = 2087,
    WM_USER_FILE_LIST = 2088,
    WM_USER_CLASS_COUNTDOWN = 2089,
    WM_USER_SAME_NAME_LOGIN = 2090,
    WM_USER_SCREEN_SHARE = 2091,
    WM_USER_ROLE_CHANGED = 2093,
    WM_USER_ROOM_STATE = 2094,
    WM_USER_MEMBER_RIGHT = 2096,
    WM_USER_QUESTION = 2097,
    WM_USER_ANSWER_STAT = 2098,
    WM_USER_LIVING_STATE = 2099,
    WM_USER_EXTEND_TIME = 2101,
    WM_USER_QUERYTLS_RESULT = 2102,
    WM_USER_LIVE_MEDIA_FILE = 2103,
    WM_USER_GIFT = 2104,
    WM_USER_DOC_SELECT = 2105,
    WM_USER_POLL_START = 2106,
    WM_USER_POLL_ANSWER = 2107,
    WM_USER_POLL_RESULT = 2108,
    WM_USER_POLL_STOP = 2109,
    WM_USER_SIGNIN_START = 2111,
    WM_USER_SIGNIN_REPLY = 2112,
    WM_USER_SIGNIN_STOP = 2113,
    WM_USER_SIGNIN_CANCEL = 2114,
};

// The 16 bytes roomid, classid, proxycourseid, proxyid as the header and several payloads carry them.
using RoomIdBlock = std::array<std::uint8_t, 16>;

// 2076: 805 joined (1), 806 left (0).
struct PresenceRecord
{
    int joined = 0;
    UserInfo user;
    RoomIdBlock roomBlock{};
};

// 2077: kind 1 public (808), 0 private (807); sender, server id and room block from the header.
struct ChatRecord
{
    int kind = 0;
    FontInfo font;
    UserInfo sender;
    RoomIdBlock roomBlock{};
    CString text;
};

#pragma pack(push, 1)
// The 5-byte head of every 818 and 819 item: kind (high four bits the action, low four the
// shape), then the owner's user id.
struct NotationHead
{
    std::uint8_t kind = 0;
    std::uint32_t owner = 0;
};
// Where an item lies: page, item id, document (0 on the whiteboard).
struct NotationPlace
{
    std::uint16_t page = 0;
    std::uint32_t itemId = 0;
    std::uint64_t fileId = 0;
};
// Pointer (pen) body, shapes 1 and 5.
struct PointerBody
{
    std::uint8_t colour = 0;
    std::uint8_t size = 0;
    std::uint8_t mode = 0;
    std::uint32_t itemId = 0;
};
// The stroke head's last five bytes.
struct StrokeStyle
{
    std::uint8_t style = 0;
    std::uint16_t zoneWidth = 0;
    std::uint16_t zoneHeight = 0;
};
struct StrokeHead
{
    NotationPlace place;
    StrokeStyle style;
};
// The text head's 15 bytes after its place: three style bytes, the text box, two more values.
struct TextStyle
{
    std::uint8_t styles[3] = {};
    std::uint16_t box[4] = {};
    std::uint16_t extra[2] = {};
};
struct TextHead
{
    NotationPlace place;
    TextStyle style;
};
// 2080: the 11 bytes of 821.
struct LiveDocRecord
{
    std::uint16_t page = 0;
    std::uint64_t documentId = 0;
    std::uint8_t state = 0;
};
// 2082: 820.
struct LiveWbRecord
{
    std::uint16_t page = 0;
    std::uint8_t state = 0;
};
#pragma pack(pop)
static_assert(sizeof(NotationHead) == 5 && sizeof(NotationPlace) == 14, "notation heads are packed");
static_assert(sizeof(PointerBody) == 7 && sizeof(StrokeHead) == 19 && sizeof(TextHead) == 29, "notation bodies");
static_assert(sizeof(LiveDocRecord) == 11 && sizeof(LiveWbRecord) == 3, "live records");

// 2084 (one), 2079 (a list): a notation item. Which body counts follows the shape.
struct NotationItem
{
    NotationHead head;
    PointerBody pointer;              // shapes 1, 5
    StrokeHead stroke;                // shapes 2, 3
    std::vector<std::uint32_t> points; // x in the low, y in the high 16 bits
    std::uint16_t argument = 0xFFFF;  // the 818 header's argument of a stroke
    TextHead text;                    // shape 4
    CString textValue;

    int shape() const { return head.kind & 0x0F; }
    int action() const { return head.kind >> 4; }
};

// 2085: a forward item of 818 (an operation on the notations): wParam ForwardHead, lParam
// ForwardBody, both owned by the window.
struct ForwardHead
{
    std::uint32_t sender = 0;
    std::uint8_t kind = 0;
};
struct ForwardBody
{
    std::uint64_t documentId = 0;
    std::uint32_t objectId = 0;
    std::uint16_t page = 0;
};

// 2087 (one), 2088 (a list): a document of the room.
struct FileRecord
{
    std::uint64_t fileId = 0;
    std::uint32_t sizeLow = 0;
    std::uint32_t sizeHigh = 0;
    CString name;
    CString md5; // 32 lower-case digits, high four bits of each byte first
    std::uint32_t ownerId = 0;
    int result = 0;
};

// 2081: 835's reply; 2105: 840's reply.
struct DocRemoveRecord
{
    RoomIdBlock roomBlock{};
    std::uint64_t documentId = 0;
    std::uint16_t argument = 0;
};
struct DocSelectRecord
{
    RoomIdBlock roomBlock{};
    std::uint64_t documentId = 0;
};

// 2083: 822.
struct LiveCameraRecord
{
    std::uint16_t value = 0;
};

// 2093: 810.
struct RoleChangeRecord
{
    RoomIdBlock roomBlock{};
    UserInfo user;
    std::uint32_t sender = 0; // from the header, for the window's check of who may change roles
};

// 2094: 811.
struct RoomStateRecord
{
    std::uint8_t roomState = 0;
    std::uint16_t actFlags = 0;
    RoomIdBlock roomBlock{};
    std::uint32_t sender = 0;
};

// 2096: 812.
struct MemberRightRecord
{
    RoomIdBlock roomBlock{};
    std::uint16_t value = 0;
    std::uint32_t userId = 0;
    std::uint32_t sender = 0;
};

// 2097: 813; the four words in the order 4, 0, 12, 8 of the payload.
struct QuestionRecord
{
    std::uint32_t values[4] = {};
    CString question;
    int optionCount = 0;
    std::vector<CString> options;
    int value = 0;
};

// 2098: 815.
struct AnswerStatRecord
{
    std::uint32_t values[4] = {};
    std::vector<std::uint16_t> counters; // 20
};

// 2099: the room's 17-byte live state (828).
struct LivingStateRecord
{
    std::array<std::uint8_t, 17> bytes{};
};

// 2102 with wParam 1: the media user signature and its stamp words.
struct SignatureRecord
{
    char signature[1024] = {};
    std::uint32_t valueA = 0;
    std::uint32_t valueB = 0;
};

// 2104: 836.
struct GiftRecord
{
    UserInfo user;
    RoomIdBlock roomBlock{};
    std::uint16_t giftId = 0;
    std::uint16_t count = 0;
};

// 2106, 2107: a quiz record (u64, u32); 2108 the results. The sender travels with the record and
// the UI thread stores the running quiz in the context.
struct PollRecord
{
    std::uint8_t id[12] = {};
    std::uint32_t sender = 0;
};
struct PollResultRecord
{
    PollRecord poll;
    std::uint16_t total = 0;
    std::uint16_t answered = 0;
    std::vector<std::uint16_t> counters;
};

// 2111, 2112, 2113: a sign-in record (u64, u8).
struct SigninRecord
{
    std::uint8_t id[9] = {};
    std::uint32_t sender = 0;
};

// The item in the forwarded form of type 818 (head, body, points or text up to the end), as the
// notation store takes it.
std::vector<std::uint8_t> toForwardBytes(const NotationItem &item);

// Frees what a message of 2072..2114 carries, by its id (nothing for the other ids or plain numbers).
void releaseProtocolMessage(UINT message, WPARAM wParam, LPARAM lParam);

// Stores in the global context the quiz and sign-in values that a message hands over from the
// receive thread: the sponsor of 2106 and 2111, the quiz, sponsor and count of 2108, the sign-in
// and sponsor of 2113 (which carries its record for this). Runs on the UI thread when the main
// window takes the message, before the window handles it.
void storeProtocolContext(UINT message, LPARAM lParam);

} // namespace tessaly
