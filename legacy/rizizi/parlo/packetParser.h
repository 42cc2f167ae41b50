#pragma once
// Turns a packet record into frame bytes and received frame bytes back into a record. Keeps no
// state between calls (every size is worked out inside the call), so any thread may use it.
class ACE_Message_Block;

namespace parlo {

struct parloHeader;
struct TPacketRecord;

class packetParser
{
public:
    static packetParser &instance();

    // Fills cmd_id from the body, enciphers the body and assembles the frame into `frame`
    // (which the caller then owns). 0 or an RspCode.
    int packPacket(TPacketRecord &record, ACE_Message_Block *&frame);
    // The body bytes as they go on the wire, followed by the tail byte. 0, PacketBodyData or
    // EncryptPacket.
    int encrypt(TPacketRecord &record, ACE_Message_Block *&body);
    // Header and body chain into one contiguous frame block; total_length patched. 0 or -1.
    int pack(parloHeader &header, ACE_Message_Block *body, ACE_Message_Block *&frame);
    // Copies a chain that holds exactly one frame into the record's raw block and reads the
    // header. 0 or -1.
    int unpack(TPacketRecord &record, ACE_Message_Block *chain);
    // Deciphers the body of the raw frame into the record's body object. 0, -1, DecryptPacket or
    // UnpacketPacket.
    int decrypt(TPacketRecord &record);
};

} // namespace parlo
