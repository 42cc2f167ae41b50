#pragma once
// The gateway's window protocol: the command kinds that arrive as COPYDATASTRUCT.dwData at
// "VTMainWindow", and the reply kinds sent back as wParam to the client's "LMVWindow".
namespace vantor {

enum GatewayCommand : int {
    GATEWAY_CMD_UPLOAD_ACTION_FILE = 1,
    GATEWAY_CMD_CONFIG = 3,
    GATEWAY_CMD_DOWNLOAD_CLASS_ACTION_FILES = 5,
    GATEWAY_CMD_QUERY_RTC_STREAMS = 6,
    GATEWAY_CMD_DOWNLOAD_RESOURCE_FILE = 7,
    GATEWAY_CMD_UPLOAD_VIROVOVU_FILE = 9,
    GATEWAY_CMD_UPLOAD_NOTE_FILE = 10,
    GATEWAY_CMD_DOWNLOAD_CLASS_NOTE_FILES = 11,
    GATEWAY_CMD_UPLOAD_IMAGE_NOTE_FILE = 12,
    GATEWAY_CMD_UPLOAD_NOTE_LOG_FILE = 13,
    GATEWAY_CMD_UPLOAD_BLACKBOARD_WRITING_FILE = 14,
    GATEWAY_CMD_EXIT = 2000,
};

// 2001 carries the result kind as dwData (5, 6, 7 or 8); 2002 and 2003 a success flag.
enum GatewayReply : unsigned {
    GATEWAY_REPLY_COMMAND_DONE = 2001,
    GATEWAY_REPLY_NOTE_DONE = 2002,
    GATEWAY_REPLY_BLACKBOARD_DONE = 2003,
};

// dwData of 2001 when a resource download failed (7 when the file was written).
constexpr int GATEWAY_RESULT_RESOURCE_FAILED = 8;

} // namespace vantor
