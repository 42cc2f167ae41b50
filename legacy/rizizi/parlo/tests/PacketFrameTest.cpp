// The 47-byte frame, its bodies in every cipher mode, and the AES unit against the published
// vectors.
#include "AceLogCapture.h"
#include "parlo/AesCipher.h"
#include "parlo/PacketCipher.h"
#include "parlo/ParloSettings.h"
#include "parlo/RspCode.h"
#include "parlo/SPacketBodyBase.h"
#include "parlo/TPacketRecord.h"
#include "parlo/mbFactory.h"
#include "parlo/packetParser.h"
#include "parlo/parloHeader.h"

#include <ace/Message_Block.h>

#include <gtest/gtest.h>

#include <string>
#include <vector>

using namespace parlo;

namespace {

// Writes two lower-case digits per byte, high nibble first, so 0xDE gives "de". Expected strings
// in the tests must be lower case too, since they are compared as text.
std::string hex(const unsigned char *p, std::size_t n)
{
    static const char digits[] = "0123456789abcdef";
    std::string out;
    for (std::size_t i = 0; i < n; ++i) {
        out += digits[p[i] >> 4];
        out += digits[p[i] & 15];
    }
    return out;
}

// The inverse of hex for text of even length: "03d9" gives the bytes 3 and 217. An odd last digit
// is dropped without notice, because the loop needs a full pair, and std::stoi throws on a pair
// that does not start as a number.
std::vector<unsigned char> fromHex(const std::string &text)
{
    std::vector<unsigned char> out;
    for (std::size_t i = 0; i + 1 < text.size(); i += 2)
        out.push_back(static_cast<unsigned char>(std::stoi(text.substr(i, 2), nullptr, 16)));
    return out;
}

using TestBody = TPacketBody<0x80001>;

// The content is copied and the write pointer moves past it, so length() equals the string's size,
// while the capacity is one byte larger. An empty string therefore still gets a block with some
// room. The caller owns the block and must release it or pass it on.
ACE_Message_Block *blockOf(const std::string &bytes)
{
    auto *block = new ACE_Message_Block(bytes.size() + 1);
    block->copy(bytes.data(), bytes.size());
    return block;
}

// Packs `body` in `mode` and gives the frame bytes, or the parser's result in `result`.
std::string packed(const std::string &body, int mode, int *result = nullptr)
{
    TestBody packetBody;
    packetBody.set(blockOf(body));
    TPacketRecord record;
    record.body = &packetBody;
    record.header.cipher_mode = std::int8_t(mode);
    // Starts as null so that a pack that makes no frame can be told from one that does: the string
    // returned is then empty, which the tests of refused modes rely on.
    ACE_Message_Block *frame = nullptr;
    const int r = packetParser::instance().packPacket(record, frame);
    if (result)
        *result = r;
    std::string out;
    if (frame) {
        // The length is given explicitly because frames hold zero bytes; the copy lets the block
        // be released at once.
        out.assign(frame->rd_ptr(), frame->length());
        frame->release();
    }
    return out;
}

// Unpacks `frame` (split into the given pieces) and deciphers its body.
int received(const std::string &frame, std::string &body, parloHeader *header = nullptr,
             std::vector<std::size_t> cuts = {})
{
    ACE_Message_Block *chain = nullptr;
    ACE_Message_Block *last = nullptr;
    std::size_t from = 0;
    // The cuts are ascending offsets into the frame, and its size is added as the last one so that
    // the final piece takes the rest. With no cuts the chain is a single block. For a 53-byte
    // frame the cuts 1, 7, 47 and 50 give pieces of 1, 6, 40, 3 and 3 bytes.
    cuts.push_back(frame.size());
    for (std::size_t cut : cuts) {
        ACE_Message_Block *b = blockOf(frame.substr(from, cut - from));
        from = cut;
        if (last)
            last->cont(b);
        else
            chain = b;
        last = b;
    }
    auto *record = new TPacketRecord(1);
    int result = packetParser::instance().unpack(*record, chain);
    // Releasing the head releases the blocks linked behind it as well. It happens before decrypt,
    // so the record has to be able to decipher without the caller's hold on the chain.
    chain->release();
    TPacketBody<0x80002> packetBody; // a body type other than the header's: decoded all the same
    if (result == 0) {
        record->body = &packetBody;
        result = packetParser::instance().decrypt(*record);
        // On any failure the caller's string keeps its earlier content, so a test that reuses one
        // must check the result first.
        if (result == 0)
            body.assign(packetBody.data(), packetBody.size());
        // Copied once unpack has succeeded, even if deciphering failed; after a failed unpack the
        // caller's header stays untouched.
        if (header)
            *header = record->header;
    }
    // The body is a local of this function while the record is on the heap, so it is detached
    // before the record is released.
    record->body = nullptr;
    record->release();
    return result;
}

} // namespace

// Fixes the layout byte by byte: the fields are big-endian and add up to 47 bytes. The length sits
// at offset 2 and the cipher mode at offset 20, positions other tests here use directly. The
// values have distinct bytes where possible, so a swapped order or a shifted field shows up.
TEST(parloHeader, GoldenBytesAndMagicAlwaysWritten)
{
    parloHeader header;
    header.magic = 1234; // ignored: the frame always starts 03 d9
    header.total_length = 0x01020304;
    header.seq = 0x0A0B0C0D;
    header.cmd_id = 0x80001;
    header.const1 = 1;
    header.const2 = 2;
    header.cipher_mode = -1;
    header.uid = 0x1122334455667788ull;
    header.tag = 0x0000000100000002ull;
    unsigned char bytes[47];
    parloHeader::write(header, bytes);
    EXPECT_EQ(hex(bytes, 47), "03d9"
                              "01020304"
                              "0a0b0c0d"
                              "00080001"
                              "0000"
                              "01"
                              "00"
                              "02"
                              "00"
                              "ff"
                              "1122334455667788"
                              "0000000100000002"
                              "0000"
                              "0000000000000000");
    parloHeader back;
    parloHeader::read(bytes, back);
    // 985 is 0x03D9, the two bytes at the start of the frame, and not the 1234 that was set above.
    EXPECT_EQ(back.magic, 985);
    EXPECT_EQ(back.total_length, header.total_length);
    EXPECT_EQ(back.seq, header.seq);
    // The mode travels as the byte ff and must come back signed, as -1 rather than 255.
    EXPECT_EQ(back.cipher_mode, -1);
    EXPECT_EQ(back.uid, header.uid);
    EXPECT_EQ(back.tag, header.tag);
}

TEST(packetParser, ModeZeroFrames)
{
    const std::string empty = packed("", 0);
    // 47 bytes of header and one tail byte; the length field counts both, hence 0x30 in the bytes
    // below.
    ASSERT_EQ(empty.size(), 48u);
    EXPECT_EQ(hex(reinterpret_cast<const unsigned char *>(empty.data()), 14), "03d900000030000000000008" "0001");
    EXPECT_EQ(static_cast<unsigned char>(empty.back()), 0xDE);

    const std::string big = packed(std::string(2000, 'x'), 0);
    EXPECT_EQ(big.size(), 2048u);
    // A length above 65535 shows that all four bytes of the length field are in use: 70000 + 48 =
    // 70048.
    const std::string bigger = packed(std::string(70000, 'y'), 0);
    ASSERT_EQ(bigger.size(), 70048u);
    EXPECT_EQ(readBigEndian32(reinterpret_cast<const unsigned char *>(bigger.data()) + 2), 70048u);

    std::string body;
    parloHeader header;
    ASSERT_EQ(received(bigger, body, &header), 0);
    EXPECT_EQ(body, std::string(70000, 'y'));
    EXPECT_EQ(header.cmd_id, 0x80001u);
    EXPECT_EQ(header.total_length, 70048u);
}

TEST(packetParser, PackIntoAGivenBlockCoversExactlyTheFrame)
{
    // Unlike packPacket, pack is handed a body that already ends in its tail byte and puts just
    // the header before it: 47 + 4 = 51, or 0x33.
    ACE_Message_Block *body = blockOf(std::string("abc") + char(0xDE));
    // The block arrives with content and an advanced write pointer. The frame must replace that
    // content, not follow it, or the length checked below would be too large.
    ACE_Message_Block *frame = blockOf("stale bytes of an earlier use");
    parloHeader header;
    header.cmd_id = 0x80001;
    header.magic = 1;            // written as 985 all the same
    header.total_length = 9999;  // left from an earlier frame: the real length replaces it
    ASSERT_EQ(packetParser::instance().pack(header, body, frame), 0);
    // pack leaves the caller's hold on the body in place, so it is released here; the frame has
    // its own bytes and is read afterwards.
    body->release();
    ASSERT_EQ(frame->length(), 51u);
    EXPECT_EQ(header.total_length, 51u);
    const auto *bytes = reinterpret_cast<const unsigned char *>(frame->rd_ptr());
    EXPECT_EQ(hex(bytes, 6), "03d900000033");
    EXPECT_EQ(std::string(frame->rd_ptr() + 47, 4), std::string("abc") + char(0xDE));
    frame->release();
}

TEST(packetParser, ReceivedFramesAnyTailSplitOverBlocks)
{
    std::string frame = packed("hello", 0);
    frame.back() = 0x00; // the tail's value is not checked
    std::string body;
    // The cuts fall inside the magic, inside the sequence number, right after the header and
    // inside the body, so neither header nor body can be read from one block alone.
    ASSERT_EQ(received(frame, body, nullptr, {1, 7, 47, 50}), 0);
    EXPECT_EQ(body, "hello");
}

TEST(packetParser, CipherModesOneAndTwo)
{
    // 32 is a multiple of the 16-byte block, the case in which padding adds a full block: 47 + 48
    // + 1 = 96.
    const std::string plain(32, 'p');
    for (int mode : {1, 2}) {
        const std::string frame = packed(plain, mode);
        ASSERT_EQ(frame.size(), 96u) << mode; // 48 bytes of ciphertext: a whole block of padding
        std::string body;
        ASSERT_EQ(received(frame, body), 0) << mode;
        EXPECT_EQ(body, plain) << mode;
        // A zero IV for every body: equal bodies give equal ciphertexts.
        EXPECT_EQ(packed(plain, mode), frame) << mode;
    }
    EXPECT_NE(packed(plain, 1), packed(plain, 2));
    // An empty body stays empty in every working mode.
    EXPECT_EQ(packed("", 2).size(), 48u);
}

// Enciphered bodies around the block and the 2048-byte thresholds: the cipher's out block must
// hold the padding and the tail, and large frames must be deciphered whole.
TEST(packetParser, EncipheredBodiesOfEverySizeComeBackWhole)
{
    for (int mode : {1, 2}) {
        for (std::size_t n : {std::size_t(1), std::size_t(15), std::size_t(16), std::size_t(17),
                              std::size_t(1999), std::size_t(2001), std::size_t(65535)}) {
            std::string plain(n, '\0');
            // The step of 7 is odd, so the byte values repeat only after 256 positions.
            // Neighbouring blocks differ, and a lost, doubled or swapped block changes the result.
            for (std::size_t i = 0; i < n; ++i)
                plain[i] = char(i * 7 + mode);
            const std::string frame = packed(plain, mode);
            // Padding always adds 1 to 16 bytes, so the body grows to the next multiple of 16
            // above n. For n = 15 the frame has 64 bytes, for 16 it has 80, for 1999 exactly 2048
            // and for 2001 already 2064.
            const std::size_t expected = 48 + 16 * (n / 16 + 1);
            ASSERT_EQ(frame.size(), expected) << mode << " " << n;
            EXPECT_EQ(readBigEndian32(reinterpret_cast<const unsigned char *>(frame.data()) + 2), expected);
            EXPECT_EQ(static_cast<unsigned char>(frame.back()), 0xDE) << mode << " " << n;
            std::string body;
            // Halfway falls inside the header for the sizes up to 17 (offset 32 or 40) and inside
            // the ciphertext for the larger ones.
            ASSERT_EQ(received(frame, body, nullptr, {frame.size() / 2}), 0) << mode << " " << n;
            EXPECT_EQ(body, plain) << mode << " " << n;
        }
    }
}

TEST(packetParser, WrongKeyAndDamagedCiphertextsFailWithDecryptPacket)
{
    // Packed before the key changes, so that it is deciphered with a different one. A wrong key
    // can by chance leave valid padding; the key and body here are fixed, so the outcome is the
    // same on each run, but changing either could alter it.
    const std::string frame = packed(std::string(20, 'k'), 2);
    std::array<unsigned char, 32> other{};
    other[0] = 1;
    ParloSettings::instance().setKey(other);
    std::string body;
    {
        AceLogCapture log;
        EXPECT_EQ(received(frame, body), RspCode::DecryptPacket);
        EXPECT_TRUE(log.contains("RspCode::DecryptPacket, cmd_id = 80001")) << log.text();
        // The key set above starts with the byte 1, so raw key bytes written to the log would be
        // found here.
        EXPECT_EQ(log.text().find("\x01"), std::string::npos);
    }
    // The settings are shared by the whole process: the hand-made frames below and later tests
    // need the key put back.
    ParloSettings::instance().setKey({});

    // Hand-made mode-1 frames around bad ciphertexts.
    auto frameOf = [](const std::vector<unsigned char> &cipher) {
        parloHeader header;
        header.cipher_mode = 1;
        header.total_length = std::uint32_t(48 + cipher.size());
        header.cmd_id = 0x80001;
        std::string frame(47, '\0');
        parloHeader::write(header, reinterpret_cast<unsigned char *>(frame.data()));
        frame.append(cipher.begin(), cipher.end());
        frame.push_back(char(0xDE));
        return frame;
    };
    const unsigned char zeroKey[32] = {};
    auto encipherRaw = [&](std::vector<unsigned char> block) {
        // ECB without padding of one block, to make bad padding bytes.
        std::vector<unsigned char> out(32);
        const int n = cipherEncrypt(1, zeroKey, 32, block.data(), 16, out.data());
        EXPECT_EQ(n, 32);
        // The cipher adds a block of padding, so 16 bytes become 32. In ECB the blocks are
        // independent, so the first 16 bytes stand alone, and the chosen block's last byte is then
        // read as the padding count.
        out.resize(16);
        return out;
    };
    // Valid counts run from 1 to 16, so 0 and 17 lie just outside on either side. The third block
    // claims 3 bytes of padding but ends in 9, 3, 3, so the count is in range and the bytes
    // disagree. The 15-byte entry below is not a whole number of blocks.
    std::vector<unsigned char> lastZero(16, 'a');
    lastZero[15] = 0;
    std::vector<unsigned char> lastSeventeen(16, 'a');
    lastSeventeen[15] = 17;
    std::vector<unsigned char> mixed(16, 'a');
    mixed[15] = 3;
    mixed[14] = 3;
    mixed[13] = 9;
    const std::vector<std::vector<unsigned char>> bad = {
        std::vector<unsigned char>(15, 1), encipherRaw(lastZero), encipherRaw(lastSeventeen), encipherRaw(mixed)};
    for (const auto &cipher : bad)
        EXPECT_EQ(received(frameOf(cipher), body), RspCode::DecryptPacket);
}

TEST(packetParser, ModesOutsideTheWorkingOnesFailBothWays)
{
    const std::string plain = "abc";
    // The packer refuses the modes under test, so the receiving side gets a valid mode 0 frame
    // whose mode byte, at offset 20, is overwritten.
    const std::string good = packed(plain, 0);
    auto failsBothWays = [&](int mode) {
        int result = 0;
        {
            AceLogCapture log;
            EXPECT_TRUE(packed(plain, mode, &result).empty()) << mode;
            EXPECT_EQ(result, RspCode::EncryptPacket) << mode;
            EXPECT_TRUE(log.contains("RspCode::EncryptPacket, cmd_id = 80001")) << log.text();
        }
        std::string frame = good;
        frame[20] = char(mode);
        std::string body;
        EXPECT_EQ(received(frame, body), RspCode::DecryptPacket) << mode;
    };
    for (int mode : {3, 4, 5, -1, 127})
        failsBothWays(mode);
    // Mode 4 fails for its cipher, not only for want of a key: with its key set it still fails.
    ParloSettings::instance().setMode4Key("Ab3dEf6hIj9lMn2pQr5tUv8xYz1bCd4F");
    failsBothWays(4);
    // Clears the key from the shared settings so that later tests do not see it.
    ParloSettings::instance().setMode4Key({});
}

TEST(packetParser, RecordsWithoutBodyOrFrame)
{
    TPacketRecord record(1);
    // Nothing has been unpacked into the record yet, which gives a plain -1. After a good unpack
    // the command id is known, and the lack of a body is reported as UnpacketPacket with that id
    // in the log.
    EXPECT_EQ(packetParser::instance().decrypt(record), -1);
    ACE_Message_Block *chain = blockOf(packed("x", 0));
    ASSERT_EQ(packetParser::instance().unpack(record, chain), 0);
    chain->release();
    AceLogCapture log;
    EXPECT_EQ(packetParser::instance().decrypt(record), RspCode::UnpacketPacket);
    EXPECT_TRUE(log.contains("RspCode::UnpacketPacket, unknown cmd_id = 80001")) << log.text();
    // A chain shorter than its header's length is refused, never read past.
    TPacketRecord shortRecord(1);
    // The full frame has 51 bytes. Cut to 49 it keeps its whole header, which still announces 51,
    // so the shortfall lies in the body and tail.
    ACE_Message_Block *cut = blockOf(packed("xyz", 0).substr(0, 49));
    EXPECT_EQ(packetParser::instance().unpack(shortRecord, cut), -1);
    cut->release();
}

TEST(AesCipher, PublishedVectors)
{
    const auto fipsKey = fromHex("000102030405060708090a0b0c0d0e0f101112131415161718191a1b1c1d1e1f");
    const auto fipsPlain = fromHex("00112233445566778899aabbccddeeff");
    const auto nistKey = fromHex("603deb1015ca71be2b73aef0857d77811f352c073b6108d72d9810a30914dff4");
    const auto nistIv = fromHex("000102030405060708090a0b0c0d0e0f");
    const auto nistPlain = fromHex("6bc1bee22e409f96e93d7e117393172aae2d8a571e03ac9c9eb76fac45af8e51");
    // The key and plain text are references to the vectors above, which must outlive the table.
    // ECB takes no IV, hence the null pointers.
    const struct
    {
        const char *name;
        int mode;
        const std::vector<unsigned char> &key;
        const unsigned char *iv;
        const std::vector<unsigned char> &plain;
        const char *cipher;
    } cases[] = {
        {"FIPS-197 C.3", AesCipher::ECB, fipsKey, nullptr, fipsPlain, "8ea2b7ca516745bfeafc49904b496089"},
        {"SP 800-38A F.1.5", AesCipher::ECB, nistKey, nullptr, nistPlain,
         "f3eed1bdb5d2a03c064b5a7e3db181f8591ccb10d410ed26dc5ba74a31362870"},
        {"SP 800-38A F.2.5", AesCipher::CBC, nistKey, nistIv.data(), nistPlain,
         "f58c4c04d6e5f1ba779eabfb5f7bfbd69cfc4e967edb808d679f777bc6702c7d"},
    };
    for (const auto &c : cases) {
        AesCipher encrypt;
        ASSERT_EQ(encrypt.init(c.mode, AesCipher::Encrypt, c.key.data(), AesCipher::Key256, c.iv), 0);
        // The published vectors have no padding, but this call adds a full block to input that is
        // a multiple of 16. The buffer needs that extra room, and the comparison covers just the
        // first plain.size() bytes.
        std::vector<unsigned char> out(c.plain.size() + 16);
        ASSERT_EQ(encrypt.encryptPadded(c.plain.data(), int(c.plain.size()), out.data()), int(c.plain.size() + 16));
        EXPECT_EQ(hex(out.data(), c.plain.size()), c.cipher) << c.name;
        AesCipher decrypt;
        ASSERT_EQ(decrypt.init(c.mode, AesCipher::Decrypt, c.key.data(), AesCipher::Key256, c.iv), 0);
        std::vector<unsigned char> back(out.size() + 16);
        // Takes the ciphertext with its padding block, and the result is the length after the
        // padding is removed: 32 bytes in give 16 back, 48 give 32.
        ASSERT_EQ(decrypt.decryptPadded(out.data(), int(out.size()), back.data()), int(c.plain.size())) << c.name;
        EXPECT_EQ(hex(back.data(), c.plain.size()), hex(c.plain.data(), c.plain.size())) << c.name;
    }
}

TEST(AesCipher, ResultCodes)
{
    const unsigned char key[32] = {};
    unsigned char in[16] = {};
    unsigned char out[64];
    AesCipher aes;
    // Before init both directions answer -5. Once set up, an object used the wrong way answers -6
    // for decrypting with an encryptor and -5 for encrypting with a decryptor.
    EXPECT_EQ(aes.encryptPadded(in, 16, out), -5);
    EXPECT_EQ(aes.decryptPadded(in, 16, out), -5);
    // Each of these four calls has one bad argument, in the order mode, direction, key size and
    // key, and each has its own code.
    EXPECT_EQ(aes.init(3, 0, key, 2, nullptr), -1);
    EXPECT_EQ(aes.init(0, 2, key, 2, nullptr), -2);
    EXPECT_EQ(aes.init(0, 0, key, 3, nullptr), -3);
    EXPECT_EQ(aes.init(0, 0, nullptr, 2, nullptr), -4);
    ASSERT_EQ(aes.init(AesCipher::CBC, AesCipher::Encrypt, key, AesCipher::Key128, nullptr), 0);
    // Empty input gives no output, not even a padding block, in line with the empty body that
    // stays at 48 bytes in a frame.
    EXPECT_EQ(aes.encryptPadded(in, 0, out), 0);
    EXPECT_EQ(aes.encryptPadded(in, 16, out), 32); // a whole block of 0x10
    EXPECT_EQ(aes.decryptPadded(out, 32, in), -6);
    ASSERT_EQ(aes.init(AesCipher::CBC, AesCipher::Decrypt, key, AesCipher::Key128, nullptr), 0);
    // 31 bytes are not a whole number of blocks.
    EXPECT_EQ(aes.decryptPadded(out, 31, in), -7);
    EXPECT_EQ(aes.encryptPadded(in, 16, out), -5);
    // init accepts CFB1, yet both padded calls refuse it with -1, so a successful init does not
    // mean the mode can be used with them.
    ASSERT_EQ(aes.init(AesCipher::CFB1, AesCipher::Encrypt, key, AesCipher::Key256, nullptr), 0);
    EXPECT_EQ(aes.encryptPadded(in, 16, out), -1);
    ASSERT_EQ(aes.init(AesCipher::CFB1, AesCipher::Decrypt, key, AesCipher::Key256, nullptr), 0);
    EXPECT_EQ(aes.decryptPadded(in, 16, out), -1);
    // The cipher by frame mode: modes outside 1 to 4 fail; a short key is padded with zeros.
    EXPECT_LT(cipherEncrypt(0, key, 32, in, 16, out), 0);
    EXPECT_LT(cipherEncrypt(5, key, 32, in, 16, out), 0);
    unsigned char viaShort[32];
    EXPECT_EQ(cipherEncrypt(2, key, 5, in, 16, viaShort), 32);
    EXPECT_EQ(cipherEncrypt(2, key, 32, in, 16, out), 32);
    EXPECT_EQ(hex(viaShort, 32), hex(out, 32));
}
