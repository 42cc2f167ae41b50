/*
 * Gives each command a compile-time number, which is what lets the ids serve as template arguments
 * for the packet body types and the per-kind handlers. The values are part of the protocol, so
 * both ends must agree on them and an existing one cannot be renumbered on one side alone.
 */
#pragma once
// The command ids of the legacy whiteboard protocol. The high 16 bits name the group: 5 load
// balancer, 6 login and connection, 7 class, 8 whiteboard. A response has its request's id.
#include <cstdint>

namespace parlo::CmdId {

constexpr std::uint32_t ConnectLbs = 0x50100;
constexpr std::uint32_t ConnectAcc = 0x60001;
constexpr std::uint32_t Login = 0x60003;
constexpr std::uint32_t LoginComplete = 0x60005;
constexpr std::uint32_t ForceLogout = 0x60007;
constexpr std::uint32_t ClientHeartBeat = 0x60010;
constexpr std::uint32_t GetOnlineNum = 0x60016;
constexpr std::uint32_t GetOnlineNumNotify = 0x60017;
constexpr std::uint32_t EnterClass = 0x70001;
constexpr std::uint32_t ClassPubMem = 0x70003;
constexpr std::uint32_t LeaveClass = 0x70005;
constexpr std::uint32_t ForceLeaveClass = 0x70006;
constexpr std::uint32_t ClassClose = 0x70009;
constexpr std::uint32_t ClassIgnoredA = 0x7000a;
constexpr std::uint32_t ClassIgnoredB = 0x7000b;
constexpr std::uint32_t ClassIgnoredC = 0x70100;
constexpr std::uint32_t ClassIgnoredD = 0x70102;
// Shifting 0x80001 right by 16 gives group 8, and its low 16 bits give 1 within the group.
constexpr std::uint32_t VirovovuMouseMsg = 0x80001;
constexpr std::uint32_t VirovovuMouseMsgNotify = 0x80002;
// Has no notice, which shifts the numbering: the first request is odd, but from 0x80004 on
// requests are even and notices odd. Parity therefore cannot tell a notice from a response.
constexpr std::uint32_t VirovovuReqMsg = 0x80003;
constexpr std::uint32_t VirovovuUpdateStatus = 0x80004;
constexpr std::uint32_t VirovovuUpdateStatusNotify = 0x80005;
constexpr std::uint32_t VirovovuUpdateMsg = 0x80006;
constexpr std::uint32_t VirovovuUpdateMsgNotify = 0x80007;
constexpr std::uint32_t VirovovuClear = 0x80008;
constexpr std::uint32_t VirovovuClearNotify = 0x80009;
constexpr std::uint32_t VirovovuDestroy = 0x8000a;
constexpr std::uint32_t VirovovuDestroyNotify = 0x8000b;
constexpr std::uint32_t VirovovuDisplayPage = 0x8000c;
constexpr std::uint32_t VirovovuDisplayPageNotify = 0x8000d;
constexpr std::uint32_t VirovovuSetPermission = 0x8000e;
constexpr std::uint32_t VirovovuSetPermissionNotify = 0x8000f;
constexpr std::uint32_t VirovovuMouseMove = 0x80010;
constexpr std::uint32_t VirovovuMouseMoveNotify = 0x80011;

} // namespace parlo::CmdId
