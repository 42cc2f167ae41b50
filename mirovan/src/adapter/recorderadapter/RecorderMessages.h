#pragma once
// The recorder window protocol as the client speaks it: the commands it sends, the event message
// the recorders post back, and the OBS recorder's additions.
#include "win32/Win32Types.h"

namespace recordermsg {

constexpr UINT RECORDER_CMD_TARGET_RESIZED = 1035;
constexpr UINT RECORDER_CMD_START_RECORD = 1036;
constexpr UINT RECORDER_CMD_STOP_RECORD = 1037;
constexpr UINT RECORDER_CMD_CONFIG_CHANGED = 1038;
constexpr UINT RECORDER_CMD_QUIT = 1040;
constexpr UINT RECORDER_MSG_EVENT = 1041;
constexpr UINT RECORDER_CMD_START_SERVER_RECORD = 1042;
constexpr UINT RECORDER_CMD_ENABLE_MIC = 1043;
constexpr UINT RECORDER_MSG_MIC_ERROR = 1044;
constexpr UINT RECORDER_MSG_PUBLISHED = 1045;
constexpr UINT RECORDER_CMD_SET_MIC_DEVICE = 1050;
constexpr UINT RECORDER_CMD_SET_SPEAKER_DEVICE = 1051;
constexpr UINT RECORDER_CMD_SET_RECORD_TYPE = 1052;

constexpr int RECORDER_EVT_CAMERA_OPEN_FAILED = 1;
constexpr int RECORDER_EVT_MIC_OPEN_FAILED = 2;
constexpr int RECORDER_EVT_NETWORK_ERROR = 3;
constexpr int RECORDER_EVT_NETWORK_RESUMED = 4;

// The main window's title, given to the recorders as their host.
constexpr char kHostWindowTitle[] = "LMVWindow";

} // namespace recordermsg
