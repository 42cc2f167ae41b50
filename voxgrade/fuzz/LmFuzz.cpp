// Fuzz target of the FSN2 reader: the input is one language model section; a model that loads
// scores a few words from the sentence start.
#include "LM.h"

#include <cstdint>
#include <cstdio>
#include <string>
#include <unistd.h>

extern "C" int LLVMFuzzerTestOneInput(const uint8_t *data, size_t size)
{
    static const std::string path = "/tmp/voxgrade_fuzz_lm_" + std::to_string(getpid());
    FILE *f = std::fopen(path.c_str(), "wb");
    if (!f)
        return 0;
    std::fwrite(data, 1, size, f);
    std::fclose(f);
    voxgrade::LM lm;
    if (lm.Read(path.c_str())) {
        voxgrade::LmState state;
        lm.start(state);
        for (int w = 0; w < lm.vocabulary() && w < 64; ++w)
            lm.score(w, state);
    }
    std::remove(path.c_str());
    return 0;
}
