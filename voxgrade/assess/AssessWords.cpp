/*
 * Turns a decoder result into word records, lowers doubtful scores and ties the words to positions
 * in the reference text. extractWords fills the records that the other steps change in place:
 * checkPathPenalty compares their acousticSum with a second decoding result, and alignWords keeps
 * the best-scoring chain of words in reference order. Both the penalty and the alignment pass over
 * words with a negative refIndex, and alignWords replaces the index read from the label with the
 * position in the reference list. Because alignment weighs words by score, penalties change its
 * choice only if they are applied before it.
 */
#include "AssessWords.h"

#include "Log.h"
#include "TextUtil.h"

#include <algorithm>
#include <cmath>
#include <cstdio>
#include <cstdlib>
#include <cstring>

namespace voxgrade {

namespace {

// The underscores on both sides let isVowelPhone search for a whole name with one strstr, so
// letters from two neighbouring names can't match.
const char *const VowelSet = "_UW_AO_AY_EY_OY_UH_ER_AA_IH_AH_OW_AW_AE_IY_EH_";
const char *const TonalFinals = "a_T,e_T,o_T,u_T,v_T,an_T,au_T,ai_T,ua_T,en_T,ei_T,ie_T,ue_T,in_T,iu_T,iu_T,on_T,uo_T,"
                                "ui_T,un_T,ong_T,eng_T,ing_T,ang_T";

// A tonal final: the name without its last character is one of the list's entries. Whole entries,
// not a substring test: the empty stem of a one-letter English phone occurs in any text.
bool isTonalFinal(const char *name)
{
    const size_t n = std::strlen(name);
    if (n < 2)
        return false;
    // For "ang_T4" the stem is "ang_T", which equals the last entry; "an_T" is ruled out by its
    // length.
    const std::string stem(name, n - 1);
    for (const char *p = TonalFinals; *p;) {
        const char *comma = std::strchr(p, ',');
        const size_t len = comma ? size_t(comma - p) : std::strlen(p);
        if (len == stem.size() && std::strncmp(p, stem.c_str(), len) == 0)
            return true;
        p += len + (comma ? 1 : 0);
    }
    return false;
}

} // namespace

// Score, frames and phones stay as they were. A caller that wants a zero score sets it itself, as
// extractWords and scoreWords do; alignWords leaves it.
void AssessWord::makeGarbage()
{
    std::memset(text, 0, sizeof text);
    std::strcpy(text, "GBG");
    refIndex = -1;
    sentenceIndex = -1;
}

void AssessWord::setText(const char *t, size_t length)
{
    // Clearing first supplies the terminator, since the copy brings none. So t must not point into
    // text itself.
    std::memset(text, 0, sizeof text);
    if (length > sizeof text - 1)
        length = sizeof text - 1;
    std::memcpy(text, t, length);
}

bool isVowelPhone(const char *name)
{
    if (std::strlen(name) != 2)
        return false;
    const char probe[5] = {'_', name[0], name[1], '_', 0};
    return std::strstr(VowelSet, probe) != nullptr;
}

int extractWords(const Result &result, const PhoneTable &table, int max, bool spotting, bool *lastIsRef,
                 std::vector<AssessWord> *words)
{
    words->clear();
    *lastIsRef = false;
    // Word spans: from a word-start entry to the entry before the next one. Results without the
    // marks (made by hand) take a labelled entry as the end of its word.
    const std::vector<ResultWord> &entries = result.words;
    const bool marked = std::any_of(entries.begin(), entries.end(), [](const ResultWord &e) { return e.wordStart; });
    size_t first = 0;
    while (first < entries.size()) {
        size_t last = first, labelAt = entries.size();
        if (marked) {
            while (last + 1 < entries.size() && !entries[last + 1].wordStart)
                ++last;
            // The first labelled entry names the span, wherever in the span it stands.
            for (size_t k = first; k <= last && labelAt == entries.size(); ++k)
                if (!entries[k].label.empty())
                    labelAt = k;
        } else {
            while (last < entries.size() && entries[last].label.empty())
                ++last;
            // Without marks, entries after the last label belong to no word and are dropped.
            if (last == entries.size())
                break;
            labelAt = last;
        }
        const size_t from = first;
        first = last + 1;
        if (labelAt == entries.size())
            continue;
        // Stopping here leaves lastIsRef as the last accepted span set it. Otherwise each labelled
        // span resets it, so a silence or garbage span at the end makes it false.
        if (int(words->size()) >= max)
            break;
        *lastIsRef = false;
        const std::string &label = entries[labelAt].label;
        const size_t ref = label.find(":REF");
        const size_t tag = spotting ? label.find(":TAG") : std::string::npos;
        AssessWord w;
        w.startFrame = entries[from].startFrame;
        w.endFrame = entries[last].endFrame;
        if (ref != std::string::npos || tag != std::string::npos) {
            *lastIsRef = ref != std::string::npos;
            if (ref != std::string::npos) {
                // The label "cat^^2:REF__5" gives text "cat", sentenceIndex 2 and refIndex 5. The
                // search for "__" starts at ":REF", so underscores in the word itself are not
                // taken for the index.
                size_t cut = ref;
                const size_t carets = label.find("^^");
                if (carets != std::string::npos && carets < cut)
                    cut = carets;
                w.setText(label.c_str(), cut);
                const size_t under = label.find("__", ref);
                w.refIndex = under != std::string::npos ? std::atoi(label.c_str() + under + 2) : -1;
                if (carets != std::string::npos)
                    w.sentenceIndex = std::atoi(label.c_str() + carets + 2);
            } else {
                w.setText(label.c_str(), tag);
                w.refIndex = TagRef;
            }
            float confidences = 0, weighted = 0;
            int count = 0;
            for (size_t k = from; k <= last; ++k, ++count) {
                const ResultWord &p = entries[k];
                // The language model part is taken out so that checkDifference can set the
                // acoustic score alone against the check path.
                w.acousticSum += p.score - p.lmScore;
                confidences += p.confidence;
                weighted += float(p.endFrame - p.startFrame + 1) * p.confidence;
                // Phones past the 20th count in the score and are not listed.
                if (w.phoneCount >= WordPhones)
                    continue;
                AssessPhone &ph = w.phones[w.phoneCount++];
                ph.phoneIndex = p.phone;
                if (p.phone > 0 && p.phone < table.count && table.names && table.names[p.phone])
                    std::snprintf(ph.name, sizeof ph.name, "%s", table.names[p.phone]);
                ph.score = int(std::trunc(p.confidence * 100.0f));
                ph.startFrame = p.startFrame;
                ph.endFrame = p.endFrame;
            }
            // Spotting weighs confidences by duration, otherwise each entry counts the same.
            // Confidence 0.75 over 10 frames and 0.25 over 30 gives 15 / 40, so 37, when spotting,
            // and 50 when not.
            if (spotting)
                w.score = int(std::trunc(100.0f * weighted / float(w.frames() > 0 ? w.frames() : 1)));
            else
                w.score = int(std::trunc(100.0f * confidences / float(count)));
            words->push_back(w);
        } else if (!isSilenceLabel(label.c_str()) && label.find(":GBG") != std::string::npos) {
            // Garbage stays in the list because its frames count as extra speech in scoreWords;
            // silence and labels of other kinds are dropped.
            w.makeGarbage();
            w.score = 0;
            words->push_back(w);
        }
    }
    return int(words->size());
}

// Finds the check path's score over the word's frames as the difference of two running totals, and
// reports per frame how far it exceeds the word's own. It needs entries ending exactly at the
// word's end and just before its start; otherwise it returns false and leaves diff untouched.
bool checkDifference(const Result &check, const AssessWord &word, int *diff)
{
    if (check.words.empty())
        return false;
    // Accumulated path scores at each entry's end, walked from the end towards the start.
    std::vector<int> accumulated(check.words.size());
    int total = 0;
    for (size_t i = 0; i < check.words.size(); ++i)
        accumulated[i] = total += check.words[i].score;
    bool haveA = false, haveB = false;
    int a = 0, b = 0;
    for (size_t k = check.words.size(); k-- > 0;) {
        const int end = check.words[k].endFrame;
        if (end == word.endFrame) {
            a = accumulated[k];
            haveA = true;
        } else if (end == word.startFrame - 1) {
            b = accumulated[k];
            haveB = true;
        }
        // For a word on frames 10 to 19 with totals 900 at frame 19 and 200 at frame 9, and an
        // acousticSum of 500, diff is (900 - 500 - 200) / 10 = 20.
        if (haveA && haveB) {
            *diff = (a - word.acousticSum - b) / word.frames();
            return true;
        }
        // Ends only get earlier from here, so a boundary not yet found can't turn up.
        if (end < word.startFrame)
            return false;
    }
    return false;
}

void checkPathPenalty(const Result *check, std::vector<AssessWord> &words, bool strict)
{
    // Without a check result even the phone penalties below are left out.
    if (!check || check->words.empty())
        return;
    for (size_t i = words.size(); i-- > 0;) {
        AssessWord &w = words[i];
        if (w.refIndex < 0 || w.score < 60)
            continue;
        // c gathers penalty points, and one phone can earn several: a final phone below 23 adds
        // 1.5, and another 1.0 if the phone before it is also below 31.
        float c = 0;
        int n = 0;
        for (int k = 0; k < w.phoneCount && w.phones[k].name[0]; ++k, ++n) {
            const AssessPhone &p = w.phones[k];
            const bool lastPhone = k + 1 == w.phoneCount || !w.phones[k + 1].name[0];
            if (p.score < 23)
                c += lastPhone ? 1.5f : 1.0f;
            if (k > 0 && p.score < 31 && w.phones[k - 1].score < 31)
                c += lastPhone ? 1.0f : 0.5f;
            if (isVowelPhone(p.name)) {
                if (p.score < 75)
                    c += strict ? 1.5f : 1.0f;
            } else if (strict && p.score < 75) {
                c += 1.0f;
            }
            // A tonal final is longer than two letters and so never passes isVowelPhone. Below 75
            // it costs 1 point here, plus the strict consonant point above.
            if (isTonalFinal(p.name) && p.score < 75)
                c += 1.0f;
        }
        // A word without a named phone has nothing to count, and the formula would divide by zero.
        if (n == 0)
            continue;
        const int original = w.score;
        // More phones soften each point through 1.2 / n. Score 90 with three phones and one point:
        // (0.75 + 0.35 + 0.4) * 4 = 6, leaving 84.
        const int lowered = int(std::trunc(double(w.score) - (double(w.score) / 120.0 + 0.35 + 1.2 / n) * c * 4.0));
        w.score = lowered;
        if (lowered < 60)
            continue;
        int diff = 0;
        if (!checkDifference(*check, w, &diff))
            continue;
        if (diff > 30) {
            // The deduction starts near zero at diff 30 and is capped at 20, or 25 when strict. A
            // diff of 50 takes about 1.5, so 84 becomes 82.
            float v = strict ? float(diff) * 0.09f - 2.7f : float(diff) * 0.074f - 2.2f;
            v = std::fmax(0.0f, std::fmin(v, strict ? 25.0f : 20.0f));
            w.score = int(std::trunc(float(lowered) - v));
        }
        std::printf("check=%s,diff=%d ori=%d new=%d\n", w.text, diff, original, w.score);
    }
}

// Dynamic programming over pairs of word and reference position: each pair stores its best chain
// score and its predecessor, and the best chain is then followed backwards. Returns the number of
// words kept, 0 when nothing matches.
int alignWords(std::vector<AssessWord> &words, const std::vector<std::string> &reference, bool strict)
{
    for (AssessWord &w : words) {
        w.candidateCount = 0;
        if (w.refIndex < 0)
            continue;
        // A word repeated in the reference gets one candidate per position, up to WordCandidates;
        // later positions are ignored.
        for (size_t r = 0; r < reference.size() && w.candidateCount < WordCandidates; ++r)
            if (reference[r] == w.text) {
                const int c = w.candidateCount++;
                w.candidates[c] = int16_t(r);
                w.predWord[c] = -1;
                w.predCandidate[c] = -1;
                w.pathScore[c] = -1;
            }
    }
    int bestWord = -1, bestCandidate = -1;
    std::vector<int> taking;
    for (size_t i = 0; i < words.size(); ++i) {
        AssessWord &w = words[i];
        if (w.refIndex < 0 || (strict && w.score < 50))
            continue;
        // Clear words earn 4 points per byte, so "cat" at 80 counts 92 and longer words pull the
        // chain harder.
        const int bonus = w.score > 70 ? 4 * int(std::strlen(w.text)) : 0;
        for (int a = 0; a < w.candidateCount; ++a) {
            bool offered = false;
            for (int j : taking) {
                const AssessWord &p = words[size_t(j)];
                for (int b = 0; b < p.candidateCount; ++b) {
                    // Positions must strictly rise, so one reference word is never matched twice.
                    // 10000 marks a closed candidate.
                    if (p.candidates[b] >= 10000 || p.candidates[b] >= w.candidates[a])
                        continue;
                    // Strict reading may skip at most one reference word between neighbours in the
                    // chain.
                    if (strict && w.candidates[a] - p.candidates[b] > 2)
                        continue;
                    const int value = bonus + p.pathScore[b] + w.score;
                    if (!offered || value > w.pathScore[a]) {
                        offered = true;
                        w.pathScore[a] = value;
                        w.predWord[a] = int16_t(j);
                        w.predCandidate[a] = int16_t(b);
                    }
                }
            }
            if (!offered) {
                // With no predecessor, a strict chain may start only at the first or second
                // reference word. Other candidates are closed, so later words can't build on them.
                if (strict && w.candidates[a] > 1) {
                    w.candidates[a] = 10000;
                    continue;
                }
                w.pathScore[a] = bonus + w.score;
            }
            if (bestWord < 0 || w.pathScore[a] > words[size_t(bestWord)].pathScore[bestCandidate]) {
                bestWord = int(i);
                bestCandidate = a;
            }
        }
        // Added only after its own candidates are done, so a word can't precede itself.
        taking.push_back(int(i));
    }
    int matched = 0;
    // For the reference "the cat the dog" read as "the the dog" with clear scores, the chain takes
    // positions 0, 2 and 3, and 3 is returned.
    for (int i = bestWord, a = bestCandidate; i >= 0 && a >= 0;) {
        AssessWord &w = words[size_t(i)];
        const int pw = w.predWord[a], pc = w.predCandidate[a];
        w.refIndex = w.candidates[a];
        // -2 can't be a real count, so it marks kept words for the loop below, which turns the
        // rest into garbage.
        w.candidateCount = -2;
        ++matched;
        i = pw;
        a = pc;
    }
    for (AssessWord &w : words)
        if (w.candidateCount != -2)
            w.makeGarbage();
    return matched;
}

} // namespace voxgrade
