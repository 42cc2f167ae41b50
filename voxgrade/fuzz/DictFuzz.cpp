// Fuzz target of the main dictionary reader: the input is the section's payload behind its
// header; a dictionary that loads pronounces a mixed phrase.
#include "Dictionaries.h"

#include <cstdint>
#include <cstdio>
#include <string>
#include <unistd.h>
#include <vector>

extern "C" int LLVMFuzzerTestOneInput(const uint8_t *data, size_t size)
{
    static const std::string path = "/tmp/voxgrade_fuzz_dict_" + std::to_string(getpid());
    FILE *f = std::fopen(path.c_str(), "wb");
    if (!f)
        return 0;
    const std::vector<uint8_t> header(256, 0);
    std::fwrite(header.data(), 1, header.size(), f);
    std::fwrite(data, 1, size, f);
    std::fclose(f);
    voxgrade::PRONDICT dict;
    if (dict.Read(path.c_str())) {
        voxgrade::PronList list;
        dict.pronounce("hello \xE4\xB8\xAD 42 abc", list);
    }
    std::remove(path.c_str());
    return 0;
}
