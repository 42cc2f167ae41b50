// The recognised words of an assessment or spotting search: cut from a result's entries, lowered
// by the check network's penalty and chained to the reference positions.
#pragma once

#include "Decoder.h"
#include "PackReader.h"

#include <cstdint>
#include <string>
#include <vector>

namespace voxgrade {

constexpr int WordPhones = 20;
constexpr int WordCandidates = 50;
constexpr int TagRef = 1000; // refIndex of a spoken option tag

struct AssessPhone {
    int phoneIndex = 0;
    char name[16] = {};
    int score = 0;
    int startFrame = 0, endFrame = 0;
};

struct AssessWord {
    char text[64] = {};
    int refIndex = -1;
    int sentenceIndex = -1;
    int startFrame = 0, endFrame = 0;
    int acousticSum = 0;
    int score = 0;
    AssessPhone phones[WordPhones];
    int phoneCount = 0; // listed phones (at most 20)
    // Alignment work area; candidateCount is -2 on words of the chosen chain.
    int16_t candidateCount = 0;
    int16_t candidates[WordCandidates] = {};
    int16_t predWord[WordCandidates] = {};
    int16_t predCandidate[WordCandidates] = {};
    int32_t pathScore[WordCandidates] = {};
    // Spotting's chain.
    int predecessor = -1;
    int chainScore = -1;

    int frames() const { return endFrame - startFrame + 1; }
    void makeGarbage();
    void setText(const char *text, size_t length);
};

// Assessment labels (":REF", ":GBG") or, with spotting, ":REF" and ":TAG" labels; the spotting
// word score is frame-weighted. lastIsRef tells whether the last labelled entry was a reference.
int extractWords(const Result &result, const PhoneTable &phones, int max, bool spotting, bool *lastIsRef,
                 std::vector<AssessWord> *words);

// The vowel phones whose low scores weigh most.
bool isVowelPhone(const char *name);

// The check network's back-trace over a word: (A.score - acousticSum - B.score) / frames, false
// when the walk does not find both ends.
bool checkDifference(const Result &check, const AssessWord &word, int *diff);

void checkPathPenalty(const Result *check, std::vector<AssessWord> &words, bool strict);

// Candidates of every reference word, then the best chain; returns the chain's length.
int alignWords(std::vector<AssessWord> &words, const std::vector<std::string> &reference, bool strict);

} // namespace voxgrade
