#pragma once
// The parser's result codes besides 0 and -1, named as in its log lines.
namespace parlo::RspCode {

constexpr int PacketBodyData = 0x20; // the body bytes can't be staged for sending
constexpr int EncryptPacket = 0x22;  // enciphering the body failed
constexpr int DecryptPacket = 0x23;  // deciphering a received body failed
constexpr int PacketPacket = 0x24;   // the frame can't be assembled
constexpr int UnpacketPacket = 0x25; // a received record has no body object

} // namespace parlo::RspCode
