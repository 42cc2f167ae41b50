// Word scores, the word list and the sentence scores of an assessment decode call.
#include "Assess.h"

#include "ResultText.h"

#include <cmath>
#include <cstdio>
#include <cstring>

namespace voxgrade {

namespace {

int vowelCount(const AssessWord &w)
{
    int n = 0;
    for (int k = 0; k < w.phoneCount; ++k)
        n += isVowelPhone(w.phones[k].name) ? 1 : 0;
    return n;
}

// The word list keeps whole entries below its capacity.
void appendEntry(std::string &list, const std::string &entry, size_t capacity)
{
    // The strict comparison leaves room for a terminator within capacity. An entry that doesn't
    // fit is dropped, yet a later, shorter one can still go in.
    if (list.size() + entry.size() < capacity)
        list += entry;
}

std::string format(const char *fmt, const char *text, int a = 0, double b = 0, double c = 0)
{
    // Each fmt consumes a leading run of text, a, b, c, and snprintf ignores the surplus. Output
    // past 159 bytes is cut.
    char buffer[160];
    std::snprintf(buffer, sizeof buffer, fmt, text, a, b, c);
    return buffer;
}

} // namespace

std::string jsonEscaped(const std::string &text)
{
    return escapedWithin(text, std::string::npos);
}

// Bounds are exclusive: 72 first falls below 80 and gives 3.5, while exactly 40 gives 2.0. A total
// of 0 is also raised to 1 in the caller's variable.
float levelOf(int *total)
{
    const int t = *total;
    if (t < 30) {
        if (t == 0)
            *total = 1;
        return 1.0f;
    }
    const int bounds[] = {40, 50, 60, 70, 80, 90, 95};
    const float levels[] = {1.5f, 2.0f, 2.5f, 3.0f, 3.5f, 4.0f, 4.5f};
    for (int i = 0; i < 7; ++i)
        if (t < bounds[i])
            return levels[i];
    return 5.0f;
}

// Needs in.params and in.reference set, and words whose refIndex rises along the list, as
// alignWords leaves them. Scores and garbage marks are changed in place.
SentenceScores scoreWords(std::vector<AssessWord> &words, const ScoringInput &in)
{
    const AssessParams &p = *in.params;
    const std::vector<std::string> &ref = *in.reference;
    SentenceScores s;
    const int n = int(words.size());
    int first = -1, last = -1;
    // A separate pass, because the main loop must already know the last reference word to tell
    // whether an extra word lies inside the reading.
    for (int k = 0; k < n; ++k) {
        AssessWord &w = words[size_t(k)];
        if (w.score < 23) {
            w.makeGarbage();
            w.score = 0;
        } else if (w.refIndex != -1) {
            if (first < 0)
                first = k;
            last = k;
        }
    }
    long long weighted = 0;
    int goodFrames = 0, goodLength = 0, missing = 0, badFrames = 0, prevRef = -1;
    // Missing text is counted in bytes, and it counts even when the list has no room left for the
    // entry.
    auto missingWord = [&](int r, const char *fmt) {
        if (r < 0 || r >= int(ref.size()))
            return;
        appendEntry(s.nbest, format(fmt, ref[size_t(r)].c_str()), NbestBytes);
        missing += int(ref[size_t(r)].size());
    };
    for (int k = 0; k < n; ++k) {
        AssessWord &w = words[size_t(k)];
        std::printf("%s %d %d %d\n", w.text, w.startFrame, w.endFrame, w.score);
        char detail[128];
        std::snprintf(detail, sizeof detail, "%s %d %d %d,", w.text, w.startFrame, w.endFrame, w.score);
        s.detail += detail;
        if (w.refIndex == -1) {
            if (p.showExtraWords)
                appendEntry(s.nbest, format("%s:%d,", w.text, w.score), NbestBytes);
            // Extra words before the first or after the last reference word cost nothing unless
            // countAllExtraFrames is set.
            if (p.countAllExtraFrames || (k > first && k < last))
                badFrames += w.frames();
            continue;
        }
        int penalty = 0;
        if (in.nRef == 1 && in.english && in.variant && (in.variant->refIndex == 1 || in.variant->refIndex == 2)
            && in.variant->score >= 60 && w.score >= 60 && p.garbageLevel == 2) {
            // A variant with one vowel more than the word turns a score of 80 into 63, with two or
            // more into 50. highVariant is decided first, on the score before lowering.
            const int d = vowelCount(*in.variant) - vowelCount(w);
            s.highVariant = s.highVariant || w.score >= 80;
            if (d == 1)
                w.score = int(std::trunc(w.score * 0.6 + 15));
            else if (d > 1)
                w.score = int(std::trunc(w.score * 0.5 + 10));
        }
        // These penalties add up: one of two words read, a start past the second reference word,
        // an end with at least two reference words still to come.
        if (in.nRef == 2 && in.matched == 1)
            penalty = 45;
        if (k == 0 && w.refIndex > 1)
            penalty += 45;
        if (k == n - 1 && w.refIndex < in.nRef - 2)
            penalty += 45;
        for (int r = prevRef + 1; r < w.refIndex; ++r)
            missingWord(r, p.showTimes ? "%s:0,0,0;" : "%s:0,");
        prevRef = w.refIndex;
        std::string entry = p.showTimes ? format("%s:%d,%.2f,%.2f;", w.text, w.score, w.startFrame / 100.0,
                                                 w.endFrame / 100.0)
                                        : format("%s:%d,", w.text, w.score);
        // Each phone turns the closing separator into a comma and ends with a semicolon: "cat:80,"
        // becomes "cat:80,AE:70;".
        if (p.showPhones)
            for (int k2 = 0; k2 < w.phoneCount && w.phones[k2].name[0]; ++k2) {
                entry.back() = ',';
                entry += format("%s:%d,", w.phones[k2].name, w.phones[k2].score);
                entry.back() = ';';
            }
        appendEntry(s.nbest, entry, NbestBytes);
        if (w.phoneCount == 2) {
            const bool same = std::strcmp(w.phones[0].name, w.phones[1].name) == 0;
            if (k < n - 1 && same
                && (words[size_t(k + 1)].score < 40 || words[size_t(k + 1)].refIndex - w.refIndex > 1))
                penalty += 50;
            if (k > 0 && words[size_t(k - 1)].score < 40 && !same)
                penalty += 50;
        }
        // Penalties affect only the sentence scores below; the list entry above already holds the
        // unpenalised score.
        if (p.garbageLevel < 2)
            penalty = 0;
        int sc = w.score - penalty;
        // Two-consonant words get a lift that can carry them over the next threshold: 19 becomes
        // 26.
        if (in.english && w.phoneCount == 2 && !isVowelPhone(w.phones[0].name) && !isVowelPhone(w.phones[1].name)
            && sc <= 70)
            sc = int(std::trunc(sc * 1.4));
        if (sc <= 25) {
            badFrames += w.frames();
        } else {
            weighted += (long long)sc * w.frames();
            goodFrames += w.frames();
            goodLength += int(std::strlen(w.text));
        }
    }
    for (int r = prevRef + 1; r < int(ref.size()); ++r)
        missingWord(r, p.showTimes ? "%s:0,0,0;" : (p.showPhones ? "%s:0;" : "%s:0,"));
    if (!s.nbest.empty())
        s.nbest.pop_back();
    std::printf("total:wdNum=%d,wdFrmLen=%d,misWdNum=%d,extraFrmLen=%d\n", goodLength, goodFrames, missing, badFrames);
    if (goodLength > 0 && goodFrames > 0) {
        s.pron = int(weighted / goodFrames);
        // Missing bytes are turned into frames at the rate of the good words. With 200 good frames
        // over 10 bytes, 5 bytes missing and 100 bad frames: 20000 / (100 + 50 + 200) gives 57.
        s.cont = int(std::trunc(100.0 * goodFrames
                                / (double(missing) * goodFrames / goodLength + 0.5 * badFrames + goodFrames)));
        s.integrity = int(std::trunc(100.0 * goodLength / (goodLength + missing)));
    }
    // The lower the continuity, the more it weighs: pron 80 with cont 57 gives 24 + 39.9, so 63. A
    // one-word reference uses pron alone.
    const int pr = s.pron, c = s.cont;
    if (c >= 80)
        s.total = int(std::trunc(0.7 * pr + 0.3 * c));
    else if (c >= 60)
        s.total = int(std::trunc(0.6 * pr + 0.4 * c));
    else if (c >= 30)
        s.total = int(std::trunc(0.3 * pr + 0.7 * c));
    else
        s.total = int(std::trunc(0.1 * pr + 0.9 * c));
    if (in.nRef == 1)
        s.total = pr;
    return s;
}

} // namespace voxgrade
