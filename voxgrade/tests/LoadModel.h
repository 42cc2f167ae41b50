// Loads an acoustic model section from memory, its loader's progress lines kept off the output.
#pragma once

#include "AcousticNet.h"
#include "PackWriter.h"

#include <gtest/gtest.h>

#include <cstdio>

namespace voxtest {

inline std::unique_ptr<voxgrade::AcousticNet> loadModel(const voxpack::Bytes &section, int frameSkip,
                                                        voxgrade::ModelInfo *info = nullptr)
{
    FILE *f = std::tmpfile();
    if (!f)
        return nullptr;
    std::fwrite(section.data(), 1, section.size(), f);
    voxgrade::ModelInfo local;
    ::testing::internal::CaptureStdout();
    auto net = voxgrade::loadAcousticNet(f, 0, long(section.size()), frameSkip, info ? info : &local);
    ::testing::internal::GetCapturedStdout();
    std::fclose(f);
    return net;
}

} // namespace voxtest
