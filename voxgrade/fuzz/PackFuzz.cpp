// Fuzz target of the pack reader: the input is written as a pack file and every reader entry of
// this build resolves sections of it and reads its phone list.
#include "PackReader.h"

#include <cstdint>
#include <cstdio>
#include <string>
#include <unistd.h>

extern "C" int LLVMFuzzerTestOneInput(const uint8_t *data, size_t size)
{
    static const std::string path = "/tmp/voxgrade_fuzz_" + std::to_string(getpid()) + ".pack";
    FILE *f = std::fopen(path.c_str(), "wb");
    if (!f)
        return 0;
    std::fwrite(data, 1, size, f);
    std::fclose(f);
    for (const char *name : {"prondict", "am", "lm", "grammar"}) {
        const std::string address = path + ":" + name;
        FILE *section = nullptr;
        long offset = 0, length = 0;
        if (voxgrade::openPackSection(address.c_str(), &section, &offset, &length)) {
            if (std::fseek(section, offset, SEEK_SET) == 0) {
                voxgrade::PhoneTable table;
                voxgrade::readPhoneTable(table, section, 254, offset + length);
            }
            std::fclose(section);
        }
        voxgrade::sectionDataDate(address.c_str());
    }
    std::remove(path.c_str());
    return 0;
}
