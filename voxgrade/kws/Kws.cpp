/*
 * Scores recorded speech against the option texts of a JSON request and reports which of them were
 * spoken. Settings are stored first, then the models are loaded and the sessions made, and a build
 * turns a request into one grammar tree and one search per entry beside the check search. Decode
 * calls then feed audio to a built session, read the best result of the searches so far, score the
 * entries and choose between those that overlap in time. Settings and engine are process-wide,
 * while a session keeps its request, net and searches from one build to the next. Scores and log
 * are worked out afresh on a decode call, so a later call replaces what an earlier one reported.
 */
#include "Kws.h"

#include "Assess.h"
#include "EngineModels.h"
#include "JsonReader.h"
#include "Log.h"
#include "ResultText.h"
#include "TextUtil.h"

#include <algorithm>
#include <cctype>
#include <cmath>
#include <cstdio>
#include <cstdlib>
#include <cstring>

namespace voxgrade {

namespace {

// The parsed request together with the outcome of the latest decode. The arrays run in parallel:
// index k is the same entry in tags, contents, normalised, pscore and selected, and it is also the
// id of the entry's grammar tree.
struct KwsRequest {
    std::string requestText;
    std::string answer;
    std::string tags[KwsMaxEntries];
    std::string contents[KwsMaxEntries];
    std::string normalised[KwsMaxEntries];
    int entryCount = 0;
    std::string log;
    int status = 0;
    int bestScore = 1;
    int pscore[KwsMaxEntries] = {};
    int selected[KwsMaxEntries] = {};
    int speechFrames = 0;
};

// What one decode call finds out about one entry. A total of 1 means rejected or not scored.
// tagMatch is 0xFF while no clear tag was heard, 1 for the entry's own tag and 0 for a different
// one. decision is 2 for a complete reading, 1 for a partial one followed by a long gap, and 0
// otherwise.
struct KwsCandidate {
    int phoneCount = 0;
    int phoneIds[100] = {};
    int phoneScores[100] = {};
    int goodWords = 0;
    int firstStart = -1, lastEnd = -1;
    int decision = 0;
    int tagMatch = 0xFF;
    int pronScore = 0, contScore = 0, total = 1;
    std::string detail;
};

// The searches walk net and the session may read detector, so these members live and move
// together. bound is false until a build has succeeded, and kwsDecode refuses the session until
// then.
struct KwsSession {
    Detector detector;
    MultiSession session;
    NET net;
    KwsRequest request;
    bool boundWithDetector = false;
    bool bound = false;
};

struct KwsGlobals {
    int sessionCount = 2;
    float maxSpeech = 20.0f, endSilence = 3.0f;
    std::string checkGrammarPath;
    bool useDetector = true;
    int language = 1;
    CharacterList characters;
};

struct KwsEngine {
    bool initialised = false;
    EngineModels models;
    // Held by pointer, so a session keeps its address when the vector grows; kwsBuild hands out
    // the address of its detector and net.
    std::vector<std::unique_ptr<KwsSession>> sessions;
};

KwsGlobals &globals()
{
    static KwsGlobals g;
    return g;
}

KwsEngine &engine()
{
    static KwsEngine e;
    return e;
}


// The log keeps whole entries below its capacity.
void appendLog(std::string &log, const std::string &entry)
{
    // An entry that does not fit is dropped whole, yet a shorter one after it may still fit: at
    // 4090 bytes an entry of 10 is left out and one of 5 goes in.
    if (log.size() + entry.size() < KwsLogBytes)
        log += entry;
}

void progress(const char *text)
{
    if (logLevel != 0)
        say("%s\n", text);
    std::fflush(stdout);
}

void releaseEngine()
{
    // The sessions go before the models, because their nets and searches were bound to those
    // models.
    KwsEngine &e = engine();
    e.sessions.clear();
    e.models.release();
    e.initialised = false;
}

// The request read into r; false for anything the request form does not allow.
bool readRequest(const char *text, KwsRequest *r)
{
    if (!text || std::strlen(text) >= KwsRequestBytes)
        return false;
    JsonValue root;
    // The returns below leave at many points, and this guard clears the parsed tree at whichever
    // is taken. Texts kept beyond this call are therefore copied into r.
    struct Release {
        JsonValue &v;
        ~Release() { v.clear(); }
    } release{root};
    if (!root.parse(text) || root.kind != '{')
        return false;
    const JsonValue *answer = root.object->find("answer");
    const JsonValue *options = root.object->find("options");
    if (!answer || answer->kind != '[' || !options || options->kind != '[')
        return false;
    const JsonValue *first = answer->array->at(0);
    if (!first || !first->isString() || std::strlen(first->text) >= 32)
        return false;
    r->requestText = text;
    r->answer = first->text;
    r->entryCount = 0;
    for (int i = 0; i < options->array->size(); ++i) {
        const JsonValue *o = options->array->at(i);
        if (!o || o->kind != '{')
            return false;
        const JsonValue *option = o->object->find("option");
        const JsonValue *content = o->object->find("content");
        if (!option || !option->isString() || !content || content->kind != '[')
            return false;
        // A tag goes into every entry's slot text: letters and digits only.
        const std::string tag = std::strlen(option->text) == 1 ? option->text : "";
        // An option text that is not exactly one character long gives an empty tag, and its
        // contents become untagged entries instead of failing the request.
        if (!tag.empty() && !std::isalnum(static_cast<unsigned char>(tag[0])))
            return false;
        // A content text is an entry of its own under the option's tag, so option A with two texts
        // fills two entries tagged A. A seventeenth entry fails the request.
        for (int c = 0; c < content->array->size(); ++c) {
            const JsonValue *t = content->array->at(c);
            if (!t || !t->isString() || r->entryCount >= KwsMaxEntries)
                return false;
            r->tags[r->entryCount] = tag;
            r->contents[r->entryCount] = t->text;
            ++r->entryCount;
        }
    }
    return true;
}

// Follows the current setting rather than latching 9200 after one build without the detector:
// a latch would keep later readings with the detector from ending by the search's stability.
int stableLimit()
{
    return globals().useDetector ? 500 : 9200;
}

} // namespace

// Writes the slots of an entry, then a tree that strings them together between silence loops. With
// the tag A, a text normalised to "apple" gives $k0_0= followed by A:TAG, apple:REF__0 and sil; on
// lines of their own. The number after REF__ is the word's place in the normalised text and runs
// on across segments, since scoreEntry uses refIndex as an index into those words.
bool makeKwsGrammar(const std::string *tags, const std::string *texts, int count, bool english,
                    std::string *normalised, std::string *grammar)
{
    std::string slots, trees;
    const std::string garbage = english ? EnglishGarbage : ChineseGarbage;
    for (int k = 0; k < count; ++k) {
        if (texts[k].empty())
            return false;
        say("input: %s ---> %s\n", tags[k].c_str(), texts[k].c_str());
        const std::string n = english ? normaliseEnglish(texts[k].c_str())
                                      : normaliseChinese(texts[k].c_str(), globals().characters);
        const std::vector<std::string> words = normalisedWords(n);
        if (words.empty())
            return false;
        // The words are joined again with a space after each, the last included, so that the
        // prefix test in kwsDecode compares up to word boundaries.
        normalised[k].clear();
        for (const std::string &w : words)
            normalised[k] += w + " ";
        slots += formatted("$k%d_%d=\n", k, 0);
        // The first slot of an entry offers the tags of the whole request, not just its own. That
        // way a different tag can be recognised as such and count against the entry.
        for (int j = 0; j < count; ++j)
            if (!tags[j].empty())
                slots += tags[j] + ":TAG\n";
        int segments = 1, written = 0, inSegment = 0;
        std::string word;
        // Runs one step past the text with c as 0, which flushes a last word that has no space or
        // full stop after it.
        for (size_t i = 0; i <= n.size(); ++i) {
            const char c = i < n.size() ? n[i] : 0;
            if (c && c != ' ' && c != '.') {
                word += c;
                continue;
            }
            if (!word.empty()) {
                slots += word + ":REF__" + std::to_string(written) + "\n";
                ++written;
                ++inSegment;
                word.clear();
            }
            // A segment closes at a full stop once it holds 16 words, at the end of the text, or
            // at 100 words. Sentences of 10 and 8 words share a segment that closes after the
            // second, at 18. At 100 words the loop ends and the rest of the text stays out of the
            // grammar.
            const bool end = i + 1 >= n.size();
            if (!((c == '.' && inSegment >= 16) || end || written >= 100))
                continue;
            slots += end && words.size() == 1 ? std::string("sil;\n") : garbage + "\n";
            if (!end && segments < 60 && written < 100) {
                slots += formatted("$k%d_%d=\n", k, segments);
                ++segments;
                inSegment = 0;
            } else {
                break;
            }
        }
        // The tree id is the entry index k; kwsBuild starts search k + 1 on this tree, so the two
        // numberings must change together.
        trees += formatted("NET_TREE_ID %d\n( $SIL_LOOP ", k);
        for (int s = 0; s < segments; ++s)
            trees += formatted("$k%d_%d_LOOP ", k, s);
        trees += "$SIL_LOOP )\n";
    }
    *grammar = slots + "$SIL=\nsil;\n##\n" + trees;
    return true;
}

// Stores a setting for later calls: the session count and check grammar path are read by
// kwsInitial, the durations by kwsBuild. The detector switch is read by both kwsBuild and
// kwsDecode. Returns -1 for a null or empty value, an unknown id, a session count outside 1 to
// 1024 or a path that is too long.
int kwsSetParam(int id, const char *value)
{
    KwsGlobals &g = globals();
    if (!value || !*value || id < 0 || id > 6)
        return -1;
    switch (id) {
    case 0: {
        const long n = std::strtol(value, nullptr, 10);
        // No session at all, or more than memory holds, is refused rather than left to the start.
        if (n < 1 || n > 1024)
            return -1;
        g.sessionCount = int(n);
        break;
    }
    case 1:
    case 2: {
        // A text without a number reads as 0 and, like every value not above 0, keeps the old one.
        const double v = std::strtod(value, nullptr);
        // The comparison also turns away a NaN, and the cap brings an infinite value down to 1.0e6
        // before it is narrowed to float.
        if (v > 0)
            (id == 1 ? g.maxSpeech : g.endSilence) = float(std::fmin(v, 1.0e6));
        break;
    }
    case 3:
        if (std::strlen(value) > MaxPathBytes)
            return -1;
        g.checkGrammarPath = value;
        break;
    case 4: g.useDetector = std::strtol(value, nullptr, 10) != 0; break;
    case 5: g.language = int(std::strtol(value, nullptr, 10)); break;
    case 6:
        // A character file that fails to load is logged, and the call still returns 0.
        if (!g.characters.load(value))
            logMessage("KWS::SetParam: can't open hanzi file", Serious);
        break;
    }
    return 0;
}

// Loads the models, then makes the sessions with a net bound to those models. A failed call
// releases whatever was loaded. Call kwsFree before starting again: on an engine already running
// this returns -1 and releases that engine with its sessions.
int kwsInitial(const char *pronDictPath, const char *userDictPath, const char *acousticModelPath,
               const char *treePath)
{
    KwsEngine &e = engine();
    KwsGlobals &g = globals();
    auto fail = [&] {
        releaseEngine();
        announce("initial failed");
        return -1;
    };
    if (e.initialised
        || e.models.load(pronDictPath, userDictPath, acousticModelPath, treePath, g.checkGrammarPath) != 0)
        return fail();
    for (int i = 0; i < g.sessionCount; ++i) {
        auto s = std::make_unique<KwsSession>();
        e.models.bind(s->net);
        e.sessions.push_back(std::move(s));
    }
    e.initialised = true;
    announce("initial success");
    return 0;
}

// Makes a session ready for a new reading. The same request text under the same detector setting
// keeps its grammar and searches and is merely reset; otherwise grammar, net and searches are
// built anew. Returns -1 for a bad index or a request that cannot be used, and -2 when the net or
// session cannot be set up. A request that fails to parse leaves the session's earlier build
// untouched.
int kwsBuild(int index, const char *requestText)
{
    KwsEngine &e = engine();
    KwsGlobals &g = globals();
    if (!e.initialised || index < 0 || index >= int(e.sessions.size()))
        return -1;
    KwsSession &s = *e.sessions[size_t(index)];
    KwsRequest fresh;
    if (!readRequest(requestText, &fresh))
        return -1;
    progress("begin build");
    // A changed detector setting rebinds too: the session must feed the detector the decode uses.
    const bool changed = fresh.requestText != s.request.requestText || !s.bound
        || s.boundWithDetector != g.useDetector;
    if (changed) {
        s.request = fresh;
        std::string grammar;
        if (!makeKwsGrammar(s.request.tags, s.request.contents, s.request.entryCount, g.language == 1,
                            s.request.normalised, &grammar)) {
            // With the request emptied and bound false, kwsDecode refuses the session, and sending
            // the same text again goes through a full build instead of passing as unchanged.
            s.request = KwsRequest();
            s.bound = false;
            progress("end Build,failed,-1");
            return -1;
        }
        // The old searches go before the net is reset, because they were created on that net.
        s.session.release();
        s.bound = false;
        s.net.reinit();
        e.models.bind(s.net);
        // A request without entries has no tree to parse, and the session is then bound with the
        // check search alone.
        if (s.request.entryCount > 0 && s.net.parseGrammar(-1, grammar.c_str()) <= 0) {
            s.request = KwsRequest();
            progress("end Build,failed,-2");
            return -2;
        }
        Detector *d = g.useDetector ? &s.detector : nullptr;
        if (!e.models.bindSession(s.session, d, s.net, 1 + s.request.entryCount, -1.0f)) {
            s.request = KwsRequest();
            progress("end Build,failed,-2");
            return -2;
        }
        // Search 0 runs on the check network shared by the sessions, and search k + 1 on this
        // session's net for entry k. kwsDecode counts on this shift by one.
        e.models.createSearch(s.session.search(0), e.models.check.get());
        for (int k = 1; k <= s.request.entryCount; ++k)
            e.models.createSearch(s.session.search(k), &s.net);
        s.bound = true;
        s.boundWithDetector = g.useDetector;
    }
    const int limits[4] = {12, 8, 12, 8};
    for (int k = 0; k < s.session.searches(); ++k) {
        Decoder &d = s.session.search(k);
        d.setParam(9, 1);
        for (int i = 0; i < 4; ++i)
            d.setParam(2 + i, float(limits[i]));
        if (k == 0)
            d.setParam(12, 0);
        d.setParam(19, float(stableLimit()));
        d.addStartTree(k == 0 ? 0 : k - 1, false);
    }
    s.session.reset();
    // Done on a reused session too, so changed speech and silence durations take effect at the
    // next build even when the request stays the same.
    s.detector.setDetectorDurations(g.maxSpeech, g.maxSpeech, g.endSilence);
    s.detector.setParam(3, 300);
    s.detector.reset();
    s.detector.resetTracked();
    progress("end Build,success");
    std::fflush(stdout);
    return 0;
}

namespace {

// Takes the tags B and D for each other, in either direction: a B heard for an entry tagged D
// counts as its own tag.
bool isOptionB(const std::string &a, const std::string &b)
{
    return !a.empty() && !b.empty() && ((a[0] == 'B' && b[0] == 'D') || (a[0] == 'D' && b[0] == 'B'));
}

// The spotting variant of the check penalty.
void spottingCheck(const Result &check, std::vector<AssessWord> &words)
{
    if (check.words.empty())
        return;
    for (size_t i = words.size(); i-- > 0;) {
        AssessWord &w = words[i];
        // Garbage and tags have no reference place, and a word below 60 already counts as weak, so
        // neither is lowered further.
        if (w.refIndex < 0 || w.score < 60)
            continue;
        float c = 0;
        bool lowVowel = false;
        int n = 0;
        for (int k = 0; k < w.phoneCount; ++k, ++n) {
            const AssessPhone &p = w.phones[k];
            const bool last = k + 1 == w.phoneCount;
            // Weak phones add up in c, the last phone weighing more. A last phone at 20 after one
            // at 28 adds 1.5 + 1.0 = 2.5, and another 1.5 if it is a vowel.
            if (p.score < 23)
                c += last ? 1.5f : 1.0f;
            if (k > 0 && p.score <= 30 && w.phones[k - 1].score <= 30)
                c += last ? 1.0f : 0.5f;
            if (isVowelPhone(p.name) && p.score < 75) {
                c += 1.5f;
                lowVowel = true;
            }
        }
        // A word without phones would make 1.2 / n below divide by zero.
        if (n == 0)
            continue;
        // Half a point is forgiven while the vowels are good, so a lone pair of weak neighbours
        // before the last phone costs nothing.
        if (!lowVowel && c >= 0.5f)
            c -= 0.5f;
        const int original = w.score;
        // The points weigh more in short words and in high scores. A word at 90 with 5 phones and
        // c = 0.5 loses (0.75 + 0.35 + 0.24) * 0.5 * 4 = 2.68 and ends at 87.
        const int lowered = int(std::trunc(double(w.score) - (double(w.score) / 120.0 + 0.35 + 1.2 / n) * c * 4.0));
        w.score = lowered;
        int diff = 0;
        // A word that has fallen below 60 keeps its lowered score and is not compared with the
        // check result.
        if (lowered < 60 || !checkDifference(check, w, &diff))
            continue;
        if (diff > 30) {
            // A difference of 100 takes off 7.4 - 2.2 = 5.2, so 87 becomes 81. The deduction stops
            // growing at 20, reached at a difference of 300.
            const float v = std::fmax(0.0f, std::fmin(float(diff) * 0.074f - 2.2f, 20.0f));
            w.score = int(std::trunc(float(lowered) - v));
        }
        say("check=%s,diff=%d ori=%d new=%d\n", w.text, diff, original, w.score);
    }
}

// Scores entry k from its search result. Words outside the best chain become garbage, the kept
// ones are weighted by their length in frames into a pronunciation and a content score, and the
// two are blended into c.total. The decision and the shared best are settled before the closing
// tests, which may still set c.total back to 1.
void scoreEntry(KwsRequest &r, int k, const Result &result, const Result *check, bool duplicates, int now,
                KwsCandidate &c, int *bestScore, int *bestEntry)
{
    const PhoneTable &phones = engine().models.dict.phones();
    const std::vector<std::string> entryWords = normalisedWords(r.normalised[k]);
    const int n = std::min(int(entryWords.size()), 150);
    std::vector<AssessWord> words;
    bool lastIsRef = false;
    extractWords(result, phones, 200, true, &lastIsRef, &words);
    if (check)
        spottingCheck(*check, words);
    // The chain of reference words in order, at most 300 frames apart.
    const int count = int(words.size());
    // Finds the chain with the highest sum of scores and rising reference places. Places 0, 2 and
    // 1 with scores 80, 70 and 90 give 150 for 0-2 and 170 for 0-1, so the middle word is dropped.
    int best = -1;
    for (int i = 0; i < count; ++i) {
        AssessWord &w = words[size_t(i)];
        if (w.refIndex < 0 || w.refIndex == TagRef)
            continue;
        w.predecessor = -1;
        w.chainScore = -1;
        bool offered = false;
        for (int j = 0; j < i; ++j) {
            const AssessWord &p = words[size_t(j)];
            if (p.refIndex < 0 || p.refIndex == TagRef || p.refIndex >= w.refIndex
                || w.startFrame - p.endFrame > 300)
                continue;
            const int value = p.chainScore + w.score;
            if (!offered || value > w.chainScore) {
                offered = true;
                w.chainScore = value;
                w.predecessor = j;
            }
        }
        // With no earlier word in reach, this word starts a chain of its own.
        if (!offered)
            w.chainScore = w.score;
        if (best < 0 || w.chainScore > words[size_t(best)].chainScore)
            best = i;
    }
    std::vector<bool> onChain(size_t(count), false);
    int matched = 0, chainFirst = -1;
    for (int i = best; i >= 0; i = words[size_t(i)].predecessor) {
        onChain[size_t(i)] = true;
        chainFirst = i;
        ++matched;
    }
    // A tag directly in front of the chain is kept so that the next loop can read it. It raises
    // matched here, and that loop takes it off again, which leaves matched as the number of kept
    // reference words.
    if (chainFirst > 0 && words[size_t(chainFirst - 1)].refIndex == TagRef) {
        onChain[size_t(chainFirst - 1)] = true;
        ++matched;
    }
    for (int i = 0; i < count; ++i)
        if (!onChain[size_t(i)])
            words[size_t(i)].makeGarbage();
    for (int i = 0; i < count; ++i) {
        AssessWord &w = words[size_t(i)];
        if (!onChain[size_t(i)])
            continue;
        if (w.score < 23) {
            w.makeGarbage();
            --matched;
            continue;
        }
        if (w.refIndex == TagRef) {
            appendLog(r.log, formatted("tag:%s:%d,", w.text, w.score));
            // A tag heard below 60 leaves tagMatch at 0xFF, so it speaks neither for nor against
            // the entry.
            if (!r.tags[k].empty() && w.score >= 60)
                c.tagMatch = (r.tags[k] == w.text || isOptionB(r.tags[k], w.text)) ? 1 : 0;
            w.makeGarbage();
            --matched;
            continue;
        }
        const size_t len = std::strlen(w.text);
        // Short texts pass with less: two bytes at 45, one byte at 40, longer ones at 60.
        if (w.score >= 60 || (len == 2 && w.score >= 45) || (len == 1 && w.score >= 40))
            ++c.goodWords;
        if (c.firstStart < 0)
            c.firstStart = w.startFrame;
        c.lastEnd = w.endFrame;
    }
    // Garbage between the first and last kept word counts as bad frames; garbage before or after
    // them costs nothing.
    int first = -1, last = -1;
    for (int i = 0; i < count; ++i)
        if (words[size_t(i)].refIndex >= 0) {
            if (first < 0)
                first = i;
            last = i;
        }
    long long weighted = 0;
    int goodFrames = 0, goodLength = 0, missing = 0, badFrames = 0, prevRef = -1;
    std::vector<int> alignedAt;
    auto addDetail = [&](const std::string &e) {
        if (c.detail.size() + e.size() < 2048)
            c.detail += e;
    };
    for (int i = 0; i < count; ++i) {
        AssessWord &w = words[size_t(i)];
        say("%s %d %d %d\n", w.text, w.startFrame, w.endFrame, w.score);
        if (w.refIndex < 0) {
            if (i > first && i < last)
                badFrames += w.frames();
            continue;
        }
        alignedAt.push_back(i);
        // The penalties add up. With six reference words, a lone recognised word at place 2 pays
        // 45 for starting late and 45 for stopping early, 90 together.
        int penalty = n == 2 && matched == 1 ? 45 : 0;
        if (i == 0 && w.refIndex > 1)
            penalty += 45;
        if (i == count - 1 && w.refIndex < n - 2)
            penalty += 45;
        // Reference words jumped over are logged with a score of 0, and their length goes into
        // missing.
        for (int m = prevRef + 1; m < w.refIndex && m < n; ++m) {
            addDetail(entryWords[size_t(m)] + ":0,");
            missing += int(entryWords[size_t(m)].size());
        }
        prevRef = w.refIndex;
        addDetail(formatted("%s:%d,", w.text, w.score));
        for (int p = 0; p < w.phoneCount && c.phoneCount < 100; ++p) {
            c.phoneIds[c.phoneCount] = w.phones[p].phoneIndex;
            c.phoneScores[c.phoneCount] = w.phones[p].score;
            ++c.phoneCount;
            say("phone#%d(%s).score=%d\n", p, w.phones[p].name, w.phones[p].score);
        }
        // A word whose two phones have the same name loses 50 when the next word is weak or skips
        // a reference word.
        if (w.phoneCount == 2 && i < count - 1 && std::strcmp(w.phones[0].name, w.phones[1].name) == 0
            && (words[size_t(i + 1)].score < 40 || words[size_t(i + 1)].refIndex - w.refIndex > 1))
            penalty += 50;
        const int s = w.score - penalty;
        // A word at 75 with a penalty of 50 lands on 25, so its frames count as bad and stay out
        // of the average.
        if (s <= 25) {
            badFrames += w.frames();
        } else {
            weighted += (long long)s * w.frames();
            goodFrames += w.frames();
            goodLength += int(std::strlen(w.text));
        }
    }
    for (int m = prevRef + 1; m < n; ++m) {
        addDetail(entryWords[size_t(m)] + ":0,");
        missing += int(entryWords[size_t(m)].size());
    }
    say("total:kIdx=%d,wdNum=%d,wdFrmLen=%d,misWdNum=%d,extraFrmLen=%d\n", k, goodLength, goodFrames, missing,
        badFrames);
    appendLog(r.log, "score_detail:" + c.detail + "......");
    // Leaves the total at 1 and the decision at 0, and keeps both divisions below from dividing by
    // zero.
    if (goodLength <= 0 || goodFrames <= 0)
        return;
    c.pronScore = int(weighted / goodFrames);
    // Missing text is turned into frames at the pace of the good words. With 200 good frames over
    // 20 characters, 5 missing characters and 40 bad frames, this is 100 * 200 / (50 + 20 + 200) =
    // 74. A pronunciation score of 85 then makes the total 14.8 + 68 = 82.
    c.contScore = int(std::trunc(100.0 * goodFrames
                                 / (double(missing) * goodFrames / goodLength + 0.5 * badFrames + goodFrames)));
    c.total = int(std::trunc(0.2 * c.contScore + 0.8 * c.pronScore));
    r.pscore[k] = n <= 2 ? c.pronScore : c.total;
    // A full content score is easy to reach with few words, so pronunciation decides more here.
    // Three words with a pronunciation score of 70 have a total of 76, cut to 60.
    if (c.contScore == 100) {
        if (n <= 4 && c.pronScore < 60)
            c.total = c.pronScore;
        if (n <= 3 && c.pronScore < 75)
            c.total = int(std::trunc(c.total * 0.8));
    }
    // Taken before the closing tests, so an entry whose total they set to 1 can still supply the
    // best score and end the reading through its decision.
    if (c.total > *bestScore) {
        *bestScore = c.total;
        *bestEntry = k;
    }
    const int alignedCount = int(alignedAt.size());
    const bool untaggedSingle = r.entryCount == 1 && r.tags[k].empty();
    // A complete reading needs the whole text matched at 80 or more. If entries share a beginning,
    // the entry's own tag must have been heard as well, since the words alone do not tell them
    // apart.
    if (!lastIsRef && matched == n && c.total >= 80 && (!duplicates || c.tagMatch == 1 || untaggedSingle))
        c.decision = 2;
    else if (c.total > 1 && alignedCount > 0 && now - c.lastEnd >= 500)
        c.decision = 1;
    // The two words of a two-word entry must stand next to each other, with no garbage recognised
    // between them.
    const bool apart = n == 2 && alignedCount == 2 && alignedAt[1] - alignedAt[0] != 1;
    // The last test refuses an entry with more than 30 percent of its words unaligned: 6 of 10
    // fails, 7 of 10 passes.
    if (c.tagMatch == 0 || (n <= 4 && c.goodWords < n) || c.total < 60 || apart
        || (n > 0 && double(n - alignedCount) / n > 0.3))
        c.total = 1;
}

} // namespace

// Feeds audio to a built session and writes the current verdict to out, which must hold
// KwsOutBytes. The text is a run of JSON members without the enclosing braces. Returns -1 for bad
// arguments or an unbuilt session, -4 for no speech and -30 when feeding or decoding gave a
// negative result. Otherwise 3 means go on, 6 that the last audio was taken, and 1, 2, 4 and 5 are
// the various ends of a reading.
int kwsDecode(int index, const int16_t *pcm, int samples, bool last, char *out)
{
    KwsEngine &e = engine();
    KwsGlobals &g = globals();
    if (!e.initialised || index < 0 || index >= int(e.sessions.size()) || !out || samples < 0
        || (samples > 0 && !pcm))
        return -1;
    KwsSession &s = *e.sessions[size_t(index)];
    if (!s.bound)
        return -1;
    KwsRequest &r = s.request;
    MultiSession &session = s.session;
    constexpr int Piece = 8000;
    // With no samples the loop is skipped and this value stands, which ends as -30 unless a
    // decision below ends the reading.
    int ret = -3;
    bool noSpeech = false;
    for (int at = 0; at < samples; at += Piece) {
        const int n = std::min(Piece, samples - at);
        // The final mark goes with the last piece: 20000 samples are fed as 8000, 8000 and 4000,
        // and just the third can carry it.
        const bool final = last && samples - at <= Piece;
        if (g.useDetector) {
            const int state = s.detector.feedTracked(pcm + at, n, final);
            if (state == -4 || (final && s.detector.speechStart() < 0)) {
                // The results are still cleared below: a reading without speech must not show
                // the scores of an earlier reading of the same request.
                noSpeech = true;
                break;
            }
        }
        ret = session.feed(pcm + at, n, final);
        if (ret == 0) {
            ret = session.decodeStep();
            if (ret >= 0)
                break;
        }
    }
    const int e2 = s.detector.trackedState();
    r.speechFrames = session.decodedFrames;
    const int now = session.startFrame() + session.decodedFrames;
    bool duplicates = false;
    for (int i = 0; i < r.entryCount; ++i)
        for (int j = i + 1; j < r.entryCount; ++j) {
            // Entries count as duplicates when one begins with the other. "cat " and "cat sat "
            // do, while "cat " and "category " differ at the fourth character.
            const size_t len = std::min(r.normalised[i].size(), r.normalised[j].size());
            if (r.normalised[i].compare(0, len, r.normalised[j], 0, len) == 0)
                duplicates = true;
        }
    r.log.clear();
    std::fill(std::begin(r.pscore), std::end(r.pscore), 0);
    std::fill(std::begin(r.selected), std::end(r.selected), 0);
    Result check;
    const bool hasCheck = !noSpeech && session.searches() > 0 && session.search(0).bestResult(&check);
    if (hasCheck) {
        say("check:%s\n", check.text.c_str());
        appendLog(r.log, "check:" + check.text + "......");
    }
    std::vector<KwsCandidate> candidates(size_t(r.entryCount));
    int bestScore = 1, bestEntry = -1;
    for (int k = 0; k < r.entryCount && !noSpeech; ++k) {
        Result result;
        if (!session.search(k + 1).bestResult(&result))
            continue;
        result.computeConfidence(-950, -400, 0.22f, 0.98f);
        say("result-%d:%s\n", k, result.text.c_str());
        appendLog(r.log, formatted("result-%d:", k) + result.text + "...");
        // A result without a reference word, or with confidence of 0.3 or less, leaves the entry
        // at its defaults and a total of 1.
        if (result.text.find(":REF") != std::string::npos && result.confidence > 0.3f)
            scoreEntry(r, k, result, hasCheck ? &check : nullptr, duplicates, now, candidates[size_t(k)], &bestScore,
                       &bestEntry);
    }
    // A longer option whose extra phones are all clear beats the shorter one it contains.
    for (int i = 0; i < r.entryCount; ++i)
        for (int j = 0; j < r.entryCount; ++j) {
            KwsCandidate &a = candidates[size_t(i)], &b = candidates[size_t(j)];
            if (i == j || !a.phoneCount || !b.phoneCount || b.total < 80 || b.phoneCount <= a.phoneCount
                || a.total < b.total)
                continue;
            // Slides the shorter phone sequence along the longer one. With totals of 90 and 85, a
            // fit whose remaining phones are above 74 lifts the longer entry to 91.
            for (int at = 0; at + a.phoneCount <= b.phoneCount; ++at) {
                if (!std::equal(a.phoneIds, a.phoneIds + a.phoneCount, b.phoneIds + at))
                    continue;
                bool clear = true;
                for (int p = 0; p < b.phoneCount; ++p)
                    if ((p < at || p >= at + a.phoneCount) && b.phoneScores[p] <= 74)
                        clear = false;
                if (!clear)
                    continue;
                b.total = a.total + 1;
                say("PreferResult: #%d:Longer(%s:%d) > #%d:Shorter(%s:%d)\n", j, r.contents[j].c_str(), b.total, i,
                    r.contents[i].c_str(), a.total);
                break;
            }
        }
    int highest = 0;
    for (const KwsCandidate &c : candidates)
        highest = std::max(highest, c.total);
    // The step above can push a total past 100. The overshoot is then taken from the whole list,
    // which keeps the order: 101 and 85 become 100 and 84.
    if (highest > 100)
        for (KwsCandidate &c : candidates)
            c.total = std::max(1, c.total - (highest - 100));
    auto isAnswer = [&](int k) { return !r.tags[k].empty() && !r.answer.empty() && r.tags[k] == r.answer; };
    // Two entries compete when their kept words share some time. An entry without kept words
    // overlaps nothing.
    auto overlap = [&](int a, int b) {
        const KwsCandidate &x = candidates[size_t(a)], &y = candidates[size_t(b)];
        return x.firstStart >= 0 && y.firstStart >= 0 && x.firstStart <= y.lastEnd && y.firstStart <= x.lastEnd;
    };
    // Entries whose own tag was heard are settled first. The expected answer is taken without a
    // contest; another one gives way to an overlapping entry that is already selected, has more
    // good words, has as many and a higher total, or is the answer.
    for (int k = 0; k < r.entryCount; ++k) {
        const KwsCandidate &c = candidates[size_t(k)];
        if (c.total <= 1 || c.tagMatch != 1)
            continue;
        bool take = true;
        if (!isAnswer(k))
            for (int j = 0; j < r.entryCount && take; ++j) {
                const KwsCandidate &o = candidates[size_t(j)];
                if (j == k || o.total <= 1 || o.tagMatch != 1 || !overlap(j, k))
                    continue;
                if (r.selected[j] || o.goodWords > c.goodWords || (o.goodWords == c.goodWords && o.total > c.total)
                    || isAnswer(j))
                    take = false;
            }
        r.selected[k] = take ? 1 : 0;
    }
    // This pass must follow the tagged one, because a selected entry there rules out what overlaps
    // it here. Being the answer now helps just to break a tie in good words.
    for (int k = 0; k < r.entryCount; ++k) {
        const KwsCandidate &c = candidates[size_t(k)];
        if (c.total <= 1 || c.tagMatch == 1)
            continue;
        bool take = true;
        for (int j = 0; j < r.entryCount && take; ++j) {
            const KwsCandidate &o = candidates[size_t(j)];
            if (j == k || o.total <= 1 || !overlap(j, k))
                continue;
            if (r.selected[j] || o.goodWords > c.goodWords
                || (!isAnswer(k) && o.goodWords == c.goodWords && (o.total > c.total || isAnswer(j))))
                take = false;
        }
        r.selected[k] = take ? 1 : 0;
    }
    for (int k = 0; k < r.entryCount; ++k)
        if (!r.selected[k])
            r.pscore[k] = 1;
    // Runs before the status is chosen and may replace a negative ret. A partial reading ends it
    // when it belongs to the best entry, a complete one whichever entry it belongs to.
    if (g.useDetector && !noSpeech) {
        bool ended = bestEntry >= 0 && candidates[size_t(bestEntry)].decision == 1;
        for (const KwsCandidate &c : candidates)
            ended = ended || c.decision == 2;
        if (ended)
            ret = 4;
        else if (bestScore < 2 && r.speechFrames >= 1000)
            ret = 5;
    }
    r.bestScore = bestScore;
    // The order of the tests is the precedence: a detector state of 2 or 3 gives status 1 even
    // where ret is 4.
    if (noSpeech)
        r.status = -4;
    else if (ret < 0)
        r.status = -30;
    else if (g.useDetector && (e2 == 2 || e2 == 3))
        r.status = 1;
    else if (!last && g.useDetector && s.detector.speechEnd() > 0)
        r.status = 2;
    else if (ret == 4 || ret == 5)
        r.status = ret;
    else
        r.status = last ? 6 : 3;
    // With nothing scored, a recording whose peak stays below 2000 is reported as no speech
    // instead of as a failed reading.
    if (r.status > 0 && g.useDetector && bestScore < 2 && s.detector.peakLevel() < 2000)
        r.status = -4;
    say("PreferLonger=\n");
    for (int k = 0; k < r.entryCount; ++k) {
        const KwsCandidate &c = candidates[size_t(k)];
        say("kidx=%d,\t[tag=%s, score=%2d],\tpscore=%2d,\tcscore=%3d,\tkwd=%s, detailScore=%s\n", k, r.tags[k].c_str(),
            c.total, r.pscore[k], c.contScore, r.contents[k].c_str(), c.detail.c_str());
    }
    say("\n");
    std::string text = "\"nbest\":[";
    for (int k = 0; k < r.entryCount; ++k)
        text += formatted(k ? ",%d" : "%d", r.selected[k]);
    text += "],\"score_list\":[";
    for (int k = 0; k < r.entryCount; ++k)
        text += formatted(k ? ",%d" : "%d", r.pscore[k]);
    text += formatted("],\"best_score\":%d,\"speech_duration\":%.2f,\"log\":\"", r.bestScore, r.speechFrames / 100.0);
    // The log comes last and gets the space left after the lists, less one byte for the closing
    // quote and one for the terminator. A long log is cut without harming the scores.
    text += escapedWithin(r.log, KwsOutBytes - 2 - text.size()) + "\"";
    copyUtf8Bounded(out, KwsOutBytes, text.c_str());
    std::fflush(stdout);
    return r.status;
}

int kwsFree()
{
    // Sessions and models go, and the character list with them; the other settings stay for the
    // next kwsInitial.
    releaseEngine();
    globals().characters.clear();
    return 0;
}

} // namespace voxgrade
