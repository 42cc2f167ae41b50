// Pronunciation assessment: parameters, models, one reference grammar per session and the
// decode calls that score a reading of it.
#pragma once

#include "AssessWords.h"
#include "Detector.h"
#include "Dictionaries.h"
#include "HMMMap.h"
#include "NET.h"
#include "Normalise.h"
#include "RecogSession.h"

#include <memory>
#include <string>
#include <vector>

namespace voxgrade {

constexpr int MaxAssessSessions = 1024;
constexpr size_t AssessOutBytes = 21504;
constexpr size_t NbestBytes = 8192;
constexpr size_t SessionLogBytes = 12288;
constexpr size_t ReferenceTextBytes = 2048; // a normalised or joined text stays below
constexpr size_t ReferenceWordBytes = 1024;
constexpr int MaxReferenceWords = 200;
constexpr int MaxRecognisedWords = 400;
constexpr size_t MaxPathBytes = 511;
constexpr size_t MaxLogInfoBytes = 255;

extern const char *const EnglishGarbage;
extern const char *const ChineseGarbage;

struct AssessParams {
    float maxSpeechLong = 30.0f, maxSpeechShort = 15.0f;
    float endSilence = 5.0f, afterLastWordTimeout = 5.0f, startTimeout = 10.0f;
    int silTipFrames = 100, garbageLevel = 2, oneWordEndFrames = 80;
    bool strictCheck = false, continuousReading = false, showExtraWords = false, multiSentence = false;
    bool showTimes = false, showPhones = false, countAllExtraFrames = false, autoEnd = true, accumulate = false;
    std::string logInfo;
};

struct AssessProgress {
    int samplesFed = 0;
    int tipFrame = 0;
    int sentenceWindowStart = 0;
    std::string log;
};

struct ReadingState {
    int framesDone = 0, nextRefWord = 0, lastWordSample = 0, samplesTotal = 0, textLength = 0;
    std::string text;
    int expectedWords = 0, scoreDone = 0, scoreSection = 0;
};

// The continuous-reading result: the words read so far (without the text's last character), the
// score over the expected words, the recite hint and the speech length.
std::string continuousResultText(const ReadingState &reading, int speechFrames, int hint);

struct AccumulatedWords {
    std::vector<AssessWord> words;
    int frameOffset = 0;
};

// The grammar of a reference text: its grammar text, the joined text and its word count.
struct ReadingGrammar {
    std::string grammar, joined, normalised;
    int words = 0;
    bool multi = false;
};

// Writes the grammar of a normalised text; false past the text limits.
bool makeReadingGrammar(const std::string &normalised, bool continuous, int garbageLevel, bool english,
                        ReadingGrammar *out);
bool makeMultiSentenceGrammar(const std::string &normalised, bool english, ReadingGrammar *out);

// The longest chain of recognised words reading one sentence in order: for each recognised
// word only its longest node is kept (the first made on ties), so the list stays linear.
struct SentenceMatch {
    std::vector<int> chain; // recognised word index per chained sentence word
    std::vector<int> sentenceIndex;
    int coverage = 0;
    int endFrame = 0;
    bool reachesEnd = false;
};
SentenceMatch matchSentence(const std::vector<AssessWord> &words, const std::vector<std::string> &sentence);

// The sentence scores of aligned words (exposed for the tests of the scoring table).
struct SentenceScores {
    int pron = 0, cont = 0, total = 1, integrity = 0;
    float level = 0;
    bool highVariant = false;
    std::string nbest;
    std::string detail;
};

struct ScoringInput {
    const AssessParams *params = nullptr;
    bool english = true;
    int nRef = 0;
    int matched = 0;
    const std::vector<std::string> *reference = nullptr;
    const AssessWord *variant = nullptr; // the variant search's first word, when it gave one
};

// Clean-up, word scores, word list and sentence scores over aligned words.
SentenceScores scoreWords(std::vector<AssessWord> &words, const ScoringInput &in);
float levelOf(int *total);

// JSON string content: quote, backslash and control bytes escaped.
std::string jsonEscaped(const std::string &text);

int assessSetParam(int session, int id, const char *value);
// The parameter record of a session (0 ... 1023), or null.
const AssessParams *assessParamsOf(int session);
int assessInitial(const char *pronDictPath, const char *userDictPath, const char *acousticModelPath,
                  const char *treePath);
int assessBuild(int session, const char *text);
int assessDecode(int session, const int16_t *pcm, int samples, bool last, char *out);
int assessFree();

} // namespace voxgrade
