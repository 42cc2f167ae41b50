#pragma once
// Power management in the system's terms, carried by systemd-logind over D-Bus (the system bus,
// or the address in DBUS_SYSTEM_BUS_ADDRESS):
// - SetThreadExecutionState with ES_CONTINUOUS and ES_SYSTEM_REQUIRED or ES_DISPLAY_REQUIRED
//   holds a logind inhibitor ("sleep" and "idle", mode "block") until ES_CONTINUOUS alone
//   clears it. One state per process: the client keeps it from one thread only.
// - A window asks for suspend and resume notices with RegisterSuspendResumeNotification (on
//   Windows every top-level window hears them); logind's PrepareForSleep then arrives at it as a
//   posted WM_POWERBROADCAST with PBT_APMSUSPEND (4) before the sleep and
//   PBT_APMRESUMEAUTOMATIC (18) after it.
// - RegisterPowerSettingNotification for the lid switch: logind's LidClosed property of the
//   manager arrives as a posted WM_POWERBROADCAST with PBT_POWERSETTINGCHANGE, once with the
//   current state right after the registration (as Windows sends it) and then at each change.
//   lParam points at a POWERBROADCAST_SETTING that lives as long as the process, so the posted
//   notice stays readable; its data is a DWORD, 0 closed and 1 open. Other settings give a
//   handle and no notices.
// - WTSRegisterSessionNotification: logind's Lock and Unlock of this process's session (the one
//   GetSessionByPID names) arrive as a posted WM_WTSSESSION_CHANGE with WTS_SESSION_LOCK (7) or
//   WTS_SESSION_UNLOCK (8).
// Without a bus or without logind every call logs the failure and answers as Windows does on
// failure (0 or null). Calls may come from any thread; notices are posted to the window's thread.
#include "win32/Win32Types.h"

namespace win32 {

constexpr DWORD ES_SYSTEM_REQUIRED = 0x00000001;
constexpr DWORD ES_DISPLAY_REQUIRED = 0x00000002;
constexpr DWORD ES_CONTINUOUS = 0x80000000;

constexpr UINT WM_POWERBROADCAST = 0x0218;
constexpr WPARAM PBT_APMSUSPEND = 0x0004;
constexpr WPARAM PBT_APMRESUMEAUTOMATIC = 0x0012;
constexpr WPARAM PBT_POWERSETTINGCHANGE = 0x8013;

constexpr DWORD DEVICE_NOTIFY_WINDOW_HANDLE = 0x00000000;

constexpr UINT WM_WTSSESSION_CHANGE = 0x02B1;
constexpr WPARAM WTS_SESSION_LOCK = 0x7;
constexpr WPARAM WTS_SESSION_UNLOCK = 0x8;
constexpr DWORD NOTIFY_FOR_THIS_SESSION = 0;

struct GUID
{
    std::uint32_t Data1;
    std::uint16_t Data2;
    std::uint16_t Data3;
    std::uint8_t Data4[8];
};
bool operator==(const GUID &a, const GUID &b);

// {BA3E0F4D-B817-4094-A2D1-D56379E6A0F3}
constexpr GUID GUID_LIDSWITCH_STATE_CHANGE = {0xBA3E0F4D, 0xB817, 0x4094, {0xA2, 0xD1, 0xD5, 0x63, 0x79, 0xE6, 0xA0, 0xF3}};

// The lid switch's record: Windows declares Data[1] and allocates the value behind it; the lid's
// value is a DWORD, so the record holds its four bytes.
struct POWERBROADCAST_SETTING
{
    GUID PowerSetting;
    DWORD DataLength;
    std::uint8_t Data[sizeof(DWORD)];
};

struct PowerNotifyRecord;
using HPOWERNOTIFY = PowerNotifyRecord *;

// Returns the previous state (ES_CONTINUOUS set once a continuous state was in place), or 0 when
// the inhibitor could not be taken. A state without ES_CONTINUOUS is a one-off request that
// holds nothing.
DWORD SetThreadExecutionState(DWORD flags);

// A handle for the window and setting; null for a window that is none or without logind.
HPOWERNOTIFY RegisterPowerSettingNotification(HWND recipient, const GUID &setting, DWORD flags);
BOOL UnregisterPowerSettingNotification(HPOWERNOTIFY handle);

// The window hears suspend and resume from now on; null when no notices can come.
HPOWERNOTIFY RegisterSuspendResumeNotification(HWND recipient, DWORD flags);
BOOL UnregisterSuspendResumeNotification(HPOWERNOTIFY handle);

// The window hears its session's lock and unlock from now on; FALSE when no notices can come
// (no bus, no logind, or no session of this process).
BOOL WTSRegisterSessionNotification(HWND hWnd, DWORD dwFlags);
BOOL WTSUnRegisterSessionNotification(HWND hWnd);

} // namespace win32
