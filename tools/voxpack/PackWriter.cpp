/*
 * Collects sections and lays them out as one byte image. add() refuses what the directory cannot
 * hold, bytes() reserves the header and directory first and then appends the bodies in the order
 * added, and write() stores that image in a single call.
 */
#include "PackWriter.h"

#include "voxgrade/PackLayout.h"

#include <algorithm>
#include <cstdio>
#include <cstring>

namespace voxpack {

namespace lay = voxgrade::pack;

namespace {
// Longer text is cut at width without a closing NUL; shorter text leaves the rest as it was, so
// the caller supplies a zeroed buffer.
void putText(Bytes &out, size_t at, size_t width, const std::string &text)
{
    std::memcpy(out.data() + at, text.data(), std::min(width, text.size()));
}
} // namespace

Bytes sectionHeader(const Section &section)
{
    Bytes header(lay::HeaderBytes, 0);
    putText(header, lay::InfoVersionAt, lay::InfoVersionBytes, section.version);
    putText(header, lay::InfoCompanyAt, lay::InfoCompanyBytes, section.company);
    putText(header, lay::InfoDateAt, lay::InfoDateBytes, section.date);
    return header;
}

void scramble(Bytes &bytes)
{
    for (uint8_t &b : bytes)
        b = lay::scrambleByte(b);
}

Bytes phoneList(const std::vector<std::string> &names)
{
    Bytes out;
    for (const std::string &n : names) {
        out.insert(out.end(), n.begin(), n.end());
        out.push_back(0);
    }
    scramble(out);
    return out;
}

bool PackWriter::add(const Section &section, std::string *error)
{
    // A blank would split the slot text, and ':' separates pack and section in an OUT:NAME
    // address.
    if (section.name.empty() || section.name.size() > size_t(lay::MaxTokenChars)
        || section.name.find_first_of(" \t\r\n:") != std::string::npos) {
        *error = "section name must be 1 to 51 characters without blanks or ':': " + section.name;
        return false;
    }
    if (m_sections.size() >= size_t(lay::DirectorySlots)) {
        *error = "a pack holds at most 50 sections";
        return false;
    }
    m_sections.push_back(section);
    return true;
}

Bytes PackWriter::bytes() const
{
    Bytes out(size_t(lay::DirectoryOffset + lay::DirectoryBytes), 0);
    putText(out, 0, lay::InfoVersionBytes, "3.14.0");
    for (size_t k = 0; k < m_sections.size(); ++k) {
        const Section &s = m_sections[k];
        Bytes body = s.header ? sectionHeader(s) : Bytes();
        Bytes payload = s.payload;
        if (s.scramble)
            scramble(payload);
        body.insert(body.end(), payload.begin(), payload.end());
        // One byte more than a slot, so snprintf's NUL falls outside the copied part when the text
        // fills the slot.
        char slot[lay::SlotBytes + 1] = {};
        // Has to precede the append: out.size() is the section's offset only while the body is not
        // yet in out.
        std::snprintf(slot, sizeof slot, "%s %zu %zu", s.name.c_str(), out.size(), body.size());
        std::memcpy(out.data() + lay::DirectoryOffset + k * lay::SlotBytes, slot, lay::SlotBytes);
        out.insert(out.end(), body.begin(), body.end());
    }
    return out;
}

bool PackWriter::write(const std::string &path, std::string *error) const
{
    const Bytes data = bytes();
    FILE *f = std::fopen(path.c_str(), "wb");
    if (!f) {
        *error = "cannot write " + path;
        return false;
    }
    const bool ok = std::fwrite(data.data(), 1, data.size(), f) == data.size();
    // fclose comes first in the test so that the file is closed after a short write too. Its own
    // failure counts because buffered bytes may be written only then.
    if (std::fclose(f) != 0 || !ok) {
        *error = "cannot write " + path;
        return false;
    }
    return true;
}

} // namespace voxpack
