#pragma once
// The classroom protocol's frame: a 40-byte little-endian header and at most 1360 payload bytes;
// strings inside payloads are a u16 byte count and UTF-8. PayloadReader reads a payload without
// ever passing its end; PayloadWriter builds one.
#include <cstdint>
#include <cstring>
#include <string>
#include <vector>

namespace tessaly {

constexpr int kFrameHeaderSize = 40;
constexpr int kMaxFragmentPayload = 1360;
constexpr int kMaxFrameSize = kFrameHeaderSize + kMaxFragmentPayload;

#pragma pack(push, 1)
struct FrameHeader
{
    std::uint16_t type = 0;
    std::uint16_t argument = 0xFFFF;
    std::uint16_t length = 0;
    std::int16_t result = 0;
    std::uint16_t sequence = 0;
    std::uint8_t fragment = 1;
    std::uint8_t fragments = 1;
    std::uint32_t sender = 0;
    std::uint16_t serverId = 0;
    std::uint32_t destination = 0;
    std::uint16_t reserved = 0;
    std::uint32_t roomid = 0;
    std::uint32_t classid = 0;
    std::uint32_t proxycourseid = 0;
    std::uint32_t proxyid = 0;
};
#pragma pack(pop)
static_assert(sizeof(FrameHeader) == kFrameHeaderSize, "the frame header is 40 bytes");

// The header of the frame at `bytes` (at least 40 bytes; the host is little-endian as the wire).
inline FrameHeader readFrameHeader(const std::uint8_t *bytes)
{
    FrameHeader h;
    std::memcpy(&h, bytes, sizeof h);
    return h;
}

// Writes the string's count and UTF-8 bytes at `out`; 2 plus the byte count.
int putProtoString(std::uint8_t *out, const std::wstring &text);
// Reads a string at `in` of at most `available` bytes; 2 plus the count, or -1 when the count or
// the bytes run past `available` (text then empty): the count is the peer's, and trusted it would
// read past the payload.
int getProtoString(const std::uint8_t *in, int available, std::wstring &text);

class PayloadReader
{
public:
    PayloadReader(const std::uint8_t *data, int length) : m_data(data), m_length(data ? length : 0) {}

    int position() const { return m_pos; }
    int length() const { return m_length; }
    int left() const { return m_length - m_pos; }
    bool failed() const { return m_failed; }
    void seek(int position) { m_pos = position < 0 ? 0 : position > m_length ? m_length : position; }
    const std::uint8_t *at(int position) const { return m_data + position; }

    // Each read fails (and stays failed) when it would pass the end; the value is then 0.
    template <typename T>
    T read()
    {
        T value{};
        bytes(&value, int(sizeof value));
        return value;
    }
    bool bytes(void *out, int count);
    std::wstring string();

private:
    const std::uint8_t *m_data;
    int m_length;
    int m_pos = 0;
    bool m_failed = false;
};

class PayloadWriter
{
public:
    template <typename T>
    PayloadWriter &put(T value)
    {
        return bytes(&value, int(sizeof value));
    }
    PayloadWriter &bytes(const void *data, int count);
    PayloadWriter &zeros(int count);
    PayloadWriter &string(const std::wstring &text);
    // The UTF-8 bytes without a count.
    PayloadWriter &utf8(const std::wstring &text);
    const std::vector<std::uint8_t> &data() const { return m_data; }
    int size() const { return int(m_data.size()); }

private:
    std::vector<std::uint8_t> m_data;
};

} // namespace tessaly
