/*
 * Moves values between memory and payload bytes: two free functions handle a counted string in a
 * raw buffer, the reader steps through a received payload, and the writer appends to a vector. All
 * reads share one position and one failure flag, so a caller may read a run of fields and test
 * failed() once at the end. The writer's calls return the writer, so they can be chained in wire
 * order.
 */
#include "ProtocolFrame.h"

#include "common/TextHelpers.h"

namespace tessaly {

// No size is passed, so the caller must leave room at out for the count and all the bytes, at most
// 65537.
int putProtoString(std::uint8_t *out, const std::wstring &text)
{
    const std::string utf8 = protoStringBytes(text);
    const std::uint16_t count = std::uint16_t(utf8.size());
    std::memcpy(out, &count, 2);
    std::memcpy(out + 2, utf8.data(), count);
    return 2 + count;
}

int getProtoString(const std::uint8_t *in, int available, std::wstring &text)
{
    text.clear();
    if (available < 2)
        return -1;
    std::uint16_t count = 0;
    std::memcpy(&count, in, 2);
    // With 5 bytes available a count of 4 is refused, since only 3 follow it.
    if (count > available - 2)
        return -1;
    if (count)
        text = utf8ToWide(std::string(reinterpret_cast<const char *>(in + 2), count).c_str());
    return 2 + count;
}

bool PayloadReader::bytes(void *out, int count)
{
    // A failing read leaves the position where it was and zeroes the output, so the caller never
    // sees uninitialised bytes.
    if (m_failed || count < 0 || count > left()) {
        m_failed = true;
        if (count > 0)
            std::memset(out, 0, size_t(count));
        return false;
    }
    if (count == 0)
        return true;
    std::memcpy(out, m_data + m_pos, size_t(count));
    m_pos += count;
    return true;
}

std::wstring PayloadReader::string()
{
    std::wstring text;
    if (m_failed)
        return text;
    const int used = getProtoString(m_data + m_pos, left(), text);
    if (used < 0)
        m_failed = true;
    else
        m_pos += used;
    return text;
}

PayloadWriter &PayloadWriter::bytes(const void *data, int count)
{
    if (count <= 0)
        return *this;
    const auto *p = static_cast<const std::uint8_t *>(data);
    m_data.insert(m_data.end(), p, p + count);
    return *this;
}

PayloadWriter &PayloadWriter::zeros(int count)
{
    m_data.insert(m_data.end(), size_t(count), 0);
    return *this;
}

PayloadWriter &PayloadWriter::string(const std::wstring &text)
{
    const std::string utf8 = protoStringBytes(text);
    put(std::uint16_t(utf8.size()));
    return bytes(utf8.data(), int(utf8.size()));
}

PayloadWriter &PayloadWriter::utf8(const std::wstring &text)
{
    const std::string utf8 = wideToUtf8(text);
    return bytes(utf8.data(), int(utf8.size()));
}

} // namespace tessaly
