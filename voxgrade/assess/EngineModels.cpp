#include "EngineModels.h"

#include "Log.h"

#include <algorithm>
#include <cstdarg>
#include <cstdio>

namespace voxgrade {

int EngineModels::load(const char *pronDictPath, const char *userDictPath, const char *acousticModelPath,
                       const char *treePath, const std::string &checkGrammarPath)
{
    if (!dict.Read(pronDictPath))
        return -1;
    user.Read(userDictPath);
    // Every frame is scored, not every third: with a skip of 3 a reading of the wrong text came
    // out as a fair one, so an assessment could not tell it from the right reading.
    if (!hmm.Read(acousticModelPath, treePath, dict.phones(), 0) || !hmm.model())
        return -2;
    check = std::make_unique<NET>();
    bind(*check);
    if (!checkGrammarPath.empty())
        check->BuildNet(0, checkGrammarPath.c_str());
    return 0;
}

void EngineModels::release()
{
    check.reset();
    dict.clear();
    user.clear();
    hmm.clear();
}

bool EngineModels::bindSession(MultiSession &session, Detector *detector, NET &net, int count, float silenceBoost)
{
    if (session.bind(detector, *hmm.model(), hmm.modelInfo().word0, hmm.blankIndex(), count) != 0)
        return false;
    if (const HmmDef *sil = net.silenceDef())
        session.setSilencePdfs(sil->pdf, std::min(3, sil->lastState + 1));
    for (int k = 0; k < 3; ++k)
        session.setSilenceBoost(k, silenceBoost);
    return true;
}

void EngineModels::createSearch(Decoder &search, NET *net) const
{
    search.create(net, 500, 15000, hmm.modelInfo().ctc != 0);
}

void say(const char *fmt, ...)
{
    va_list args;
    va_start(args, fmt);
    std::vfprintf(stdout, fmt, args);
    va_end(args);
}

std::string formatted(const char *fmt, ...)
{
    char buffer[512];
    va_list args;
    va_start(args, fmt);
    std::vsnprintf(buffer, sizeof buffer, fmt, args);
    va_end(args);
    return buffer;
}

void announce(const char *text)
{
    if (logLevel != 0)
        say("%s: %s\n", "VAZI", text);
    std::fflush(stdout);
}

} // namespace voxgrade
