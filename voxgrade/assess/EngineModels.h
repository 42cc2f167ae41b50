// What the assessment and spotting engines share: the models they load once (both dictionaries,
// the acoustic model with its HMM map, the shared check network), the binding of a session of
// several searches to them, and their diagnostic printing.
#pragma once

#include "Dictionaries.h"
#include "HMMMap.h"
#include "NET.h"
#include "RecogSession.h"

#include <memory>
#include <string>

namespace voxgrade {

struct EngineModels {
    PRONDICT dict;
    USER user;
    HMMMap hmm;
    std::unique_ptr<NET> check;

    // 0; -1 when the pronunciation dictionary, -2 when the acoustic model or its map cannot be
    // used. A check grammar that cannot be built leaves the check network empty.
    int load(const char *pronDictPath, const char *userDictPath, const char *acousticModelPath, const char *treePath,
             const std::string &checkGrammarPath);
    void release();
    void bind(NET &net) { net.bind(&hmm, &dict, &user); }
    // Binds session to the model with count searches (silence boost and pdfs of net's silence).
    bool bindSession(MultiSession &session, Detector *detector, NET &net, int count, float silenceBoost);
    void createSearch(Decoder &search, NET *net) const;
};

void say(const char *fmt, ...) __attribute__((format(printf, 1, 2)));
std::string formatted(const char *fmt, ...) __attribute__((format(printf, 1, 2)));
// "VAZI: text" when the log level is not 0.
void announce(const char *text);

} // namespace voxgrade
