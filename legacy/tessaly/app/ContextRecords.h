#pragma once
// The plain records the client's context keeps: the room and users of the start-up command
// line, the configured servers, the media encoder settings, the local options and the members of
// a poll or sign-in, the chat font and the gifts of the catalogue.
#include "mfc/CString.h"

#include <cstdint>

namespace tessaly {

// Legacy protocol roles: 1 student, 3 and 128 teacher, 5 assistant, 250 administrator.
bool isTeacherRole(int role);
// 1, 2, 129 to 133 and 250.
bool isStudentRole(int role);

struct RoomInfo
{
    std::uint32_t classId = 0;
    std::uint32_t roomId = 0;
    std::uint32_t proxyCourseId = 0;
    std::uint32_t proxyId = 0;
    std::uint16_t maxAudience = 500;
    std::uint16_t maxAttendance = 1;
    std::uint16_t startNum = 0;
    std::uint16_t reserved = 1;
    std::uint8_t publishMode = 0;
    std::uint32_t roomState = 1;
    std::uint32_t quality = 1;
    CString roomName;
    CString roomDescription;
    CString startTime;
    CString duration;
    CString teacher;
    std::uint32_t actFlags = 0xFFF7;
    std::uint16_t roomType = 0;
};

struct UserInfo
{
    std::uint8_t flags = 0;
    std::uint16_t serverId = 0;
    std::uint32_t userId = 0;
    CString userName;
    CString screenName;
    std::uint8_t role = 3;
    std::uint8_t state1 = 1;
    std::uint8_t state2 = 1;
};

// The 17-byte server entry of the server list and the settings file.
#pragma pack(push, 1)
struct ServerEntry
{
    std::uint16_t serverId = 0;
    std::uint8_t kind = 0; // 1 registration, 2 stream, 3 file, 4 gateway
    std::uint32_t address = 0; // IPv4, network byte order
    std::uint16_t port = 0;
    std::uint8_t reserved[8] = {};

    bool isSet() const { return address != 0 && port != 0; }
};
#pragma pack(pop)
static_assert(sizeof(ServerEntry) == 17, "the server list's entry is 17 bytes");

// The TRTC encoder parameters in their order.
struct VideoEncodeSettings
{
    std::uint32_t resolution = 108; // 108 640x360, 112 1280x720
    std::uint32_t resolutionMode = 0;
    std::uint32_t fps = 15;
    std::uint32_t bitrate = 550;
    std::uint32_t minBitrate = 0;
    std::uint8_t adjustResolution = 0;
};

struct OptionInfo
{
    OptionInfo();
    int record_option = 1;
    int ndatarate = 300;
    int nframerate = 8;
    int nvideosize_option = 0;
    CString recordpath;
    int recordcursor = 0;
    int recordauto = 0;
    std::uint8_t tip_option = 0;
    std::uint8_t content_option = 0;
    CString mic_id;
    CString speaker_id;
    CString camera_id;
    CString capturepath;
    CString signinpath;
    int skin_smooth = 3;
    int skin_white = 2;
};

// The chat font, as the chat record carries it and the store keeps it.
struct FontInfo
{
    std::uint8_t bold = 0;
    std::uint8_t underline = 0;
    std::uint8_t italic = 0;
    std::int32_t size = 12;
    std::uint32_t colour = 0xFFFFFFFF;
    CString family = L"Microsoft YaHei";
};

// One gift of the catalogue.
struct GiftInfo
{
    std::uint16_t gift_id = 0;
    CString gift_name;
    CString gift_path;
    CString gift_type;
    double gift_dbPrice = 0.0;
    CString gift_url;
    CString gift_pngurl;
};

struct PollMember
{
    std::uint32_t userId = 0;
    std::uint32_t answered = 0;
    CString name;
    CString screenName;
};

} // namespace tessaly
