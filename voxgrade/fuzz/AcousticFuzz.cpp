// Fuzz target of the acoustic model loader: the input is one model section; a model that loads
// also scores a block.
#include "AcousticNet.h"
#include "AmScore.h"

#include <cstdint>
#include <cstdio>
#include <vector>

extern "C" int LLVMFuzzerTestOneInput(const uint8_t *data, size_t size)
{
    FILE *f = std::tmpfile();
    if (!f)
        return 0;
    std::fwrite(data, 1, size, f);
    voxgrade::ModelInfo info;
    auto net = voxgrade::loadAcousticNet(f, 0, long(size), 0, &info);
    std::fclose(f);
    if (net) {
        auto state = voxgrade::newAmState(*net);
        const int frames = net->meanSize / info.word0 + voxgrade::BlockFrames;
        std::vector<float> window(size_t(frames) * size_t(info.word0), 0.5f);
        std::vector<float> out(size_t(voxgrade::BlockFrames) * size_t(net->outputs()));
        voxgrade::scoreBlock(*state, window.data(), info.word0, out.data());
    }
    return 0;
}
