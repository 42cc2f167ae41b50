// Fuzz target of the context-tree reader: the input is the map section, read beside a fixed
// small acoustic model over six phones; a map that loads answers every monophone lookup.
#include "HMMMap.h"

#include <cstdint>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <string>
#include <unistd.h>
#include <vector>

namespace {

// Copies the four bytes of v in the host's own byte order; memcpy reads them without an aliasing
// cast.
void put(std::vector<uint8_t> &out, int32_t v)
{
    uint8_t b[4];
    std::memcpy(b, &v, 4);
    out.insert(out.end(), b, b + 4);
}

void putF(std::vector<uint8_t> &out, float v)
{
    uint8_t b[4];
    std::memcpy(b, &v, 4);
    out.insert(out.end(), b, b + 4);
}

// A float feed-forward model of 3 inputs and 20 outputs.
std::vector<uint8_t> model()
{
    // Counts and the floats behind them have to be changed together: 21 and 5 announce 105 values,
    // 3 announces two runs of three, and 20 announces one run of 20. With the 256 zero bytes in
    // front, the image comes to 904 bytes.
    std::vector<uint8_t> out(256, 0);
    for (int v : {0, 3, 2, 20, 0, 5, 4})
        put(out, v);
    for (int i = 0; i < 20; ++i)
        putF(out, 0.1f);
    put(out, 21);
    put(out, 5);
    for (int i = 0; i < 105; ++i)
        putF(out, 0.1f);
    put(out, 3);
    for (int i = 0; i < 3; ++i)
        putF(out, 0.0f);
    for (int i = 0; i < 3; ++i)
        putF(out, 1.0f);
    put(out, 20);
    for (int i = 0; i < 20; ++i)
        putF(out, 1.0f);
    return out;
}

} // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t *data, size_t size)
{
    static const std::string am = "/tmp/voxgrade_fuzz_am_" + std::to_string(getpid());
    static const std::string tree = "/tmp/voxgrade_fuzz_tree_" + std::to_string(getpid());
    static voxgrade::PhoneTable phones;
    // The phone table and the model file are made on the first input and then kept for the whole
    // process; a count of 0 marks that first call.
    if (phones.count == 0) {
        static const char *const names[] = {nullptr, "sil", "sp", "*", "AA", "B", "K"};
        phones.names = static_cast<char **>(voxgrade::countedAlloc(sizeof(char *) * 7));
        for (int i = 1; i < 7; ++i) {
            phones.names[i] = static_cast<char *>(voxgrade::countedAlloc(std::strlen(names[i]) + 1));
            std::strcpy(phones.names[i], names[i]);
        }
        // The count includes slot 0, which has no name, so the six phones sit at indices 1 to 6.
        phones.count = 7;
        phones.silIndex = 1;
        phones.spIndex = 2;
        phones.starIndex = 3;
        const std::vector<uint8_t> m = model();
        FILE *f = std::fopen(am.c_str(), "wb");
        if (!f)
            return 0;
        std::fwrite(m.data(), 1, m.size(), f);
        std::fclose(f);
        // The path is a static constructed before this registration, so it is still alive when the
        // handler runs at exit.
        std::atexit([] { std::remove(am.c_str()); });
    }
    FILE *f = std::fopen(tree.c_str(), "wb");
    if (!f)
        return 0;
    // The file is closed before Read opens it by path, so that no input bytes are still waiting in
    // the stream's buffer.
    std::fwrite(data, 1, size, f);
    std::fclose(f);
    voxgrade::HMMMap map;
    if (map.Read(am.c_str(), tree.c_str(), phones, 0)) {
        uint32_t packed;
        // Makes 56 lookups: l pairs with 6 - l (0 with 6, 3 with itself), and c runs to 7, one
        // past the last phone index.
        for (int l = 0; l < 7; ++l)
            for (int c = 0; c < 8; ++c)
                map.hmmFor(l, c, 6 - l, 0, &packed);
    }
    std::remove(tree.c_str());
    return 0;
}
