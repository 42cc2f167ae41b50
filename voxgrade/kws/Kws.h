// Keyword spotting: which answer options of a JSON request were spoken. Every option text is a
// grammar tree of its own, decoded by its own search beside the shared check network.
#pragma once

#include <cstddef>
#include <cstdint>
#include <string>

namespace voxgrade {

constexpr size_t KwsOutBytes = 6200;
constexpr size_t KwsRequestBytes = 2048; // a request stays below
constexpr int KwsMaxEntries = 16;
constexpr size_t KwsLogBytes = 4096;

int kwsSetParam(int id, const char *value);
int kwsInitial(const char *pronDictPath, const char *userDictPath, const char *acousticModelPath,
               const char *treePath);
int kwsBuild(int session, const char *request);
int kwsDecode(int session, const int16_t *pcm, int samples, bool last, char *out);
int kwsFree();

// The grammar of a request's entries (tags and texts); false when a text normalises to nothing.
bool makeKwsGrammar(const std::string *tags, const std::string *texts, int count, bool english,
                    std::string *normalised, std::string *grammar);

} // namespace voxgrade
