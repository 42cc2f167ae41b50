// Writes model packs the speech engine reads: a 256-byte pack header, a directory of 50 slots
// and the sections, each with its information header unless it is one of the headerless kinds.
#pragma once

#include <cstdint>
#include <string>
#include <vector>

namespace voxpack {

using Bytes = std::vector<uint8_t>;

struct Section {
    std::string name;
    Bytes payload;
    bool header = true;    // 256-byte header with the information block in front of the payload
    bool scramble = false; // the payload goes through the forward nibble step
    std::string version = "3.14.0";
    std::string company = "voxgrade";
    std::string date = "20261219";
};

// The 256-byte section header: version, company, digest and date texts, NUL-padded.
Bytes sectionHeader(const Section &section);
// The forward step of the engine's descrambler.
void scramble(Bytes &bytes);
// A phone list as the dictionary section carries it: NUL-terminated names, scrambled.
Bytes phoneList(const std::vector<std::string> &names);

class PackWriter {
public:
    // False (and a reason) for a name the directory cannot hold or a 51st section.
    bool add(const Section &section, std::string *error);
    // The whole pack; a section's directory entry gives its offset and length (header included).
    Bytes bytes() const;
    bool write(const std::string &path, std::string *error) const;

private:
    std::vector<Section> m_sections;
};

} // namespace voxpack
