/*
 * Builds frames for sending and takes received ones apart. Outbound, packPacket runs encrypt,
 * which produces the wire body with its tail byte, and then pack, which lays header and body into
 * one contiguous block. Inbound, unpack comes first: it flattens the received chain into
 * record.raw, reads the header and trims the block to the announced length, and decrypt works from
 * that length and that header. record.body has to be attached before decrypt, which only fills an
 * existing body object. Working blocks come from mbFactory and go back to it on success and on
 * failure.
 */
#include "packetParser.h"

#include "PacketCipher.h"
#include "ParloSettings.h"
#include "RspCode.h"
#include "SPacketBodyBase.h"
#include "TPacketRecord.h"
#include "mbFactory.h"
#include "parloHeader.h"

#include <ace/Log_Msg.h>
#include <ace/Message_Block.h>

#include <cstring>
#include <string>

namespace parlo {

namespace {

// Smallest size requested for staging, unenciphered and newly made frame blocks; bigger contents
// get their own size plus some slack.
constexpr std::size_t BlockSize = 2048;

// Runs the cipher of `mode` with the key that mode takes; negative on failure.
int runCipher(bool encrypt, int mode, const TPacketRecord &record, const unsigned char *in, int length,
              unsigned char *out)
{
    // Mode 4 takes its key from the settings, every other mode from the record.
    if (mode == 4) {
        const std::string key = ParloSettings::instance().mode4Key();
        // The cipher is told the key has 32 bytes, so a key of another length is refused before it
        // could be read past its end.
        if (key.size() != 32)
            return -1;
        const auto *bytes = reinterpret_cast<const unsigned char *>(key.data());
        return encrypt ? cipherEncrypt(mode, bytes, 32, in, length, out) : cipherDecrypt(mode, bytes, 32, in, length, out);
    }
    return encrypt ? cipherEncrypt(mode, record.key, 32, in, length, out)
                   : cipherDecrypt(mode, record.key, 32, in, length, out);
}

} // namespace

packetParser &packetParser::instance()
{
    static packetParser parser;
    return parser;
}

// The body is enciphered before the frame is laid out because total_length counts the wire bytes:
// 100 plain bytes in mode 0 become 101 with the tail, and the frame 47 + 101 = 148.
int packetParser::packPacket(TPacketRecord &record, ACE_Message_Block *&frame)
{
    // A record without a body keeps the cmd_id its header already holds.
    if (record.body)
        record.header.cmd_id = record.body->cmd_id();
    ACE_Message_Block *body = nullptr;
    const int result = encrypt(record, body);
    if (result != 0)
        return result;
    if (pack(record.header, body, frame) != 0) {
        ACE_ERROR((LM_ERROR, "RspCode::PacketPacket, cmd_id = %x\n", record.header.cmd_id));
        // The enciphered body is this call's block: dropping it unfreed on failure would leak it.
        mbFactory::Instance().FreeBlock(body);
        return RspCode::PacketPacket;
    }
    // pack has copied the bytes into the frame, so the enciphered block is finished with on
    // success too.
    mbFactory::Instance().FreeBlock(body);
    return 0;
}

int packetParser::encrypt(TPacketRecord &record, ACE_Message_Block *&out)
{
    if (!record.body)
        return 0;
    mbFactory &pool = mbFactory::Instance();
    const std::size_t n = record.body->size();
    // At least 48 bytes stay free behind the body, which leaves room for the tail byte in mode 0:
    // n = 2000 still fits 2048, n = 2001 asks for 2113.
    const std::size_t staging = n + 48 <= BlockSize ? BlockSize : n + 112;
    ACE_Message_Block *stage = nullptr;
    pool.NewBlock(stage, staging);
    if (!stage || (n && stage->copy(record.body->data(), n) != 0)) {
        ACE_ERROR((LM_ERROR, "RspCode::PacketBodyData, cmd_id = %x\n", record.header.cmd_id));
        pool.FreeBlock(stage);
        return RspCode::PacketBodyData;
    }
    ACE_Message_Block *wire = nullptr;
    const int mode = record.header.cipher_mode;
    if (mode == 0) {
        pool.NewBlock(wire, staging);
        if (wire && n)
            wire->copy(stage->rd_ptr(), n);
    } else {
        pool.NewBlock(wire, n + 64);
        // Starting at -1 sends a missing block and a body too long for the cipher's int length
        // into the same failure branch as a cipher error.
        int length = -1;
        if (wire && n <= std::size_t(INT32_MAX - 64))
            length = runCipher(true, mode, record, reinterpret_cast<const unsigned char *>(stage->rd_ptr()), int(n),
                               reinterpret_cast<unsigned char *>(wire->wr_ptr()));
        if (length < 0) {
            pool.FreeBlock(wire);
            pool.FreeBlock(stage);
            ACE_ERROR((LM_ERROR, "RspCode::EncryptPacket, cmd_id = %x\n", record.header.cmd_id));
            return RspCode::EncryptPacket;
        }
        // The cipher wrote through a raw pointer, so the block learns its length only here;
        // without this the tail would overwrite the first enciphered byte.
        wire->wr_ptr(std::size_t(length));
    }
    pool.FreeBlock(stage);
    // Only mode 0 can arrive here without a block, since a cipher mode has already returned.
    if (!wire) {
        ACE_ERROR((LM_ERROR, "RspCode::PacketBodyData, cmd_id = %x\n", record.header.cmd_id));
        return RspCode::PacketBodyData;
    }
    // The tail goes on after enciphering, so it travels as plain 0xDE in every mode.
    const char tail = char(parloHeader::Tail);
    wire->copy(&tail, 1);
    pool.FreeBlock(out);
    out = wire;
    return 0;
}

int packetParser::pack(parloHeader &header, ACE_Message_Block *body, ACE_Message_Block *&frame)
{
    mbFactory &pool = mbFactory::Instance();
    // Remembered so that a failure frees only a block made here; a block the caller passed in
    // stays the caller's.
    const bool created = frame == nullptr;
    if (created) {
        // The length already in the header is just a first guess at the size; the space check
        // below grows the block when the real total needs more.
        pool.NewBlock(frame, header.total_length <= BlockSize ? BlockSize : std::size_t(header.total_length) + 64);
        if (!frame)
            return -1;
    }
    const std::size_t bodyLength = body ? body->total_length() : 0;
    const std::size_t total = parloHeader::Size + bodyLength;
    // The frame is written from the start of the out block, so it covers exactly this frame.
    frame->reset();
    if (total > std::size_t(UINT32_MAX) || (frame->space() < total && frame->size(total) != 0)) {
        if (created) {
            pool.FreeBlock(frame);
            frame = nullptr;
        }
        return -1;
    }
    // Taken after the resize, which may have moved the buffer.
    unsigned char *start = reinterpret_cast<unsigned char *>(frame->wr_ptr());
    parloHeader::write(header, start);
    frame->wr_ptr(parloHeader::Size);
    for (ACE_Message_Block *b = body; b; b = b->cont())
        frame->copy(b->rd_ptr(), b->length());
    header.total_length = std::uint32_t(total);
    // The header was written with its old length, so the real one is patched in behind the two
    // magic bytes: 148 becomes 00 00 00 94.
    writeBigEndian32(start + 2, header.total_length);
    return 0;
}

int packetParser::unpack(TPacketRecord &record, ACE_Message_Block *chain)
{
    mbFactory &pool = mbFactory::Instance();
    const std::size_t total = chain ? chain->total_length() : 0;
    if (record.raw) {
        // A reused block is rewound first, or the new frame would land behind the previous one.
        record.raw->reset();
        if (record.raw->space() < total && record.raw->size(total) != 0)
            return -1;
    } else {
        // An empty chain still gets a one-byte block and is then turned away by the header length
        // check.
        pool.NewBlock(record.raw, total ? total : 1);
        if (!record.raw)
            return -1;
    }
    for (ACE_Message_Block *b = chain; b; b = b->cont()) {
        if (record.raw->copy(b->rd_ptr(), b->length()) != 0)
            return -1;
    }
    // A frame is never shorter than its header; the assembler has checked, this guards the read.
    if (record.raw->length() < parloHeader::Size)
        return -1;
    parloHeader::read(reinterpret_cast<const unsigned char *>(record.raw->rd_ptr()), record.header);
    // A length past the copied bytes or short of header and tail would make decrypt read outside the frame.
    if (record.header.total_length < parloHeader::MinFrame || record.header.total_length > record.raw->length())
        return -1;
    // Bytes behind the announced length are cut off because decrypt takes the frame's size from
    // this block: 60 bytes announcing 50 leave a 2-byte body.
    record.raw->wr_ptr(record.raw->rd_ptr() + record.header.total_length);
    return 0;
}

int packetParser::decrypt(TPacketRecord &record)
{
    // A frame without room for header and tail is treated as no frame: its body would start past its end.
    if (!record.raw || record.raw->length() < parloHeader::MinFrame)
        return -1;
    if (!record.body) {
        ACE_ERROR((LM_ERROR, "RspCode::UnpacketPacket, unknown cmd_id = %x\n", record.header.cmd_id));
        return RspCode::UnpacketPacket;
    }
    mbFactory &pool = mbFactory::Instance();
    const std::size_t total = record.raw->length();
    const std::size_t plainCopy = total <= BlockSize ? BlockSize : total + 64;
    const char *bytes = record.raw->rd_ptr() + parloHeader::Size;
    const std::size_t n = total - parloHeader::Size - 1; // the tail byte is dropped whatever it holds
    const int mode = record.header.cipher_mode;
    ACE_Message_Block *plain = nullptr;
    if (mode == 0) {
        pool.NewBlock(plain, plainCopy);
        if (plain && n)
            plain->copy(bytes, n);
    } else {
        // For a 148-byte frame n is 100, and the cipher gets 164 bytes to write into.
        pool.NewBlock(plain, n + 64);
        int length = -1;
        if (plain && n <= std::size_t(INT32_MAX - 64))
            length = runCipher(false, mode, record, reinterpret_cast<const unsigned char *>(bytes), int(n),
                               reinterpret_cast<unsigned char *>(plain->wr_ptr()));
        if (length < 0) {
            pool.FreeBlock(plain);
            // Cleared so that a cipher failure and a failed allocation share the check below.
            plain = nullptr;
        } else {
            plain->wr_ptr(std::size_t(length));
        }
    }
    if (!plain) {
        ACE_ERROR((LM_ERROR, "RspCode::DecryptPacket, cmd_id = %x\n", record.header.cmd_id));
        return RspCode::DecryptPacket;
    }
    ACE_Message_Block *out = nullptr;
    pool.NewBlock(out, plain->length() + 10);
    if (!out) {
        pool.FreeBlock(plain);
        ACE_ERROR((LM_ERROR, "RspCode::DecryptPacket, cmd_id = %x\n", record.header.cmd_id));
        return RspCode::DecryptPacket;
    }
    out->copy(plain->rd_ptr(), plain->length());
    pool.FreeBlock(plain);
    // set keeps an earlier block; a body deciphered into twice would otherwise leak it.
    pool.FreeBlock(record.body->block);
    record.body->set(out);
    return 0;
}

} // namespace parlo
