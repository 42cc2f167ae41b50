/*
 * Scores a spoken reading against a reference text, for several sessions that share one set of
 * loaded models. assessInitial loads the models and makes the sessions, assessBuild turns a text
 * into a grammar network, and assessDecode takes audio and writes a result text with a status.
 * Audio passes through a speech detector and three searches: the reading, a check path, and a
 * variant used for one-word texts. Recognised words are then aligned to the reference, scored and
 * formatted. Continuous reading builds again from within decoding, with the part of the text still
 * unread.
 */
#include "Assess.h"

#include "EngineModels.h"

#include "Log.h"
#include "RecogEngine.h"
#include "TextUtil.h"

#include <algorithm>
#include <cmath>
#include <cstdio>
#include <cstdlib>
#include <cstring>

namespace voxgrade {

// The entries carry GBG where reference words carry a REF__ number, so a result made of them alone
// does not pass assessDecode's search for ":REF". The closing semicolon ends the grammar rule they
// are appended to.
const char *const EnglishGarbage =
    "AOIFE:GBG\nARAC:GBG\nCA:GBG\nCHAUDE:GBG\nCZUV:GBG\nERO:GBG\nGOIL:GBG\nOHI:GBG\nPSHAW:GBG\nsil:GBG;";
const char *const ChineseGarbage = "恩:GBG\n锕:GBG\n欧:GBG\n咦:GBG\nsil:GBG;";

namespace {

// What one session owns beside the shared models. Its address must stay fixed once the detector
// and network have been bound to the searches, which is why the engine holds sessions through
// pointers.
struct AssessSession {
    Detector detector;
    MultiSession session;
    NET net;
    // The joined words the present network was parsed from. It is empty while build replaces the
    // network and after a failed parse, which forces the next build to parse again.
    std::string referenceCache;
    // Belongs to one utterance or section: cleared at each build and when an accumulating reading
    // restarts.
    AssessProgress progress;
    // Totals and text of a continuous reading; they survive the builds assessDecode makes for the
    // rest of a text.
    ReadingState reading;
    // Words of the earlier utterances while accumulating, with the number of frames those
    // utterances took.
    AccumulatedWords stored;
    ReadingGrammar grammar;
    // The user dictionary's list of words without a pronunciation as this session's build left it:
    // the dictionary is shared, so another session's build replaces its list.
    std::vector<std::string> missingWords;
};

// Settings that do not depend on a loaded engine. params has a record for each possible session
// from the start, so a host can set them before assessInitial, and they outlast assessFree.
struct AssessGlobals {
    int sessionCount = 2;
    int language = 1;
    CharacterList characters;
    std::string missingPronPath, checkGrammarPath, userDictOverride;
    std::vector<AssessParams> params = std::vector<AssessParams>(MaxAssessSessions);
};

// initialised is set after the last session has been made, so a half-made engine is refused by
// assessSessionAt. sessions comes after models so that destruction, which runs in reverse order,
// drops the sessions while the models still exist.
struct AssessEngine {
    bool initialised = false;
    EngineModels models;
    std::vector<std::unique_ptr<AssessSession>> sessions;
};

AssessGlobals &globals()
{
    static AssessGlobals g;
    return g;
}

AssessEngine &engine()
{
    static AssessEngine e;
    return e;
}

// Gives null for an index without a session and for any index until assessInitial has succeeded;
// build and assessDecode turn that into -1.
AssessSession *assessSessionAt(int index)
{
    AssessEngine &e = engine();
    if (!e.initialised || index < 0 || index >= int(e.sessions.size()))
        return nullptr;
    return e.sessions[size_t(index)].get();
}


// A seconds value as the C conversion reads it (0 for a text without a number), held within
// +-1e6 s so that window and frame counts stay in int range; false for NaN, which would leave the
// detector's window counts undefined.
bool numberValue(const char *text, double *v)
{
    const double d = std::strtod(text, nullptr);
    if (std::isnan(d))
        return false;
    *v = std::fmax(-1.0e6, std::fmin(d, 1.0e6));
    return true;
}

// Text without a number reads as 0. The limits of +-1e9 keep the narrowing to int exact where long
// has 64 bits.
int intValue(const char *text)
{
    const long v = std::strtol(text, nullptr, 10);
    return int(std::max(-1000000000L, std::min(v, 1000000000L)));
}

bool english()
{
    return globals().language == 1;
}

// Language 1 is English and 0 Chinese; another value gives an empty string, which build treats as
// a failure. build passes '|' as keep when the text holds several sentences, and -1 otherwise.
std::string normalise(const char *text, int keep)
{
    if (globals().language == 1)
        return normaliseEnglish(text, keep);
    if (globals().language == 0)
        return normaliseChinese(text, globals().characters, keep, keep < 0);
    return std::string();
}

// A log member "key":"value", (both escaped), kept whole below the log's capacity.
void appendLogMember(std::string &log, const std::string &key, const std::string &value)
{
    const std::string member = "\"" + jsonEscaped(key) + "\":\"" + jsonEscaped(value) + "\",";
    if (log.size() + member.size() < SessionLogBytes)
        log += member;
}

// Sessions go before the models because their networks and searches are bound to them. It also
// serves a failed assessInitial, where only some of the sessions exist.
void releaseEngine()
{
    AssessEngine &e = engine();
    e.sessions.clear();
    e.models.release();
    e.initialised = false;
}

void createSearch(AssessSession &s, int index, NET *net)
{
    engine().models.createSearch(s.session.search(index), net);
}

void setSearchParams(Decoder &d, bool check, int startTree, int stable)
{
    d.setParam(9, 1);
    const int limits[4] = {12, 8, 12, 8};
    for (int i = 0; i < 4; ++i)
        d.setParam(2 + i, float(limits[i]));
    if (check)
        d.setParam(12, 0);
    // A stable of 0 leaves parameter 19 untouched, as for the variant search.
    if (stable > 0)
        d.setParam(19, float(stable));
    // The tree numbers are those of NET_TREE_ID in the grammar text: 0 holds the reading, 1 the
    // $w0 variant.
    d.addStartTree(startTree, false);
}

// Prepares the three searches and the detector for a new utterance, both at the end of a build and
// when an accumulating reading restarts. The parameters go in before the resets, so the first
// audio afterwards already runs under them.
void configureSession(AssessSession &s, const AssessParams &p)
{
    // Only a single reading that ends by itself gets the value 500; continuous, multi-sentence,
    // accumulating and manually ended readings get 10000.
    const bool plain = !p.continuousReading && !p.multiSentence && !p.accumulate && p.autoEnd;
    const int stable = plain ? 500 : 10000;
    Decoder &main = s.session.search(0);
    main.setParam(13, 300);
    setSearchParams(main, false, 0, stable);
    setSearchParams(s.session.search(1), true, 0, stable);
    setSearchParams(s.session.search(2), false, 1, 0);
    s.session.reset();
    s.detector.setParam(6, p.startTimeout);
    s.detector.setParam(3, 300);
    s.detector.reset();
    s.detector.resetTracked();
}

} // namespace

// The longest chain of recognised words reading one sentence in order: for each recognised
// word only its longest node is kept (the first made on ties), so the list stays linear.
SentenceMatch matchSentence(const std::vector<AssessWord> &words, const std::vector<std::string> &sentence)
{
    // A recognised word placed on sentence word i. pred is the index in nodes of the link before
    // it, or -1 at the start of a chain; length is the bytes of sentence words matched up to here.
    struct Node {
        int i, word, pred, length;
    };
    std::vector<Node> nodes;
    std::vector<int> bestOf(words.size(), -1);
    int totalLength = 0;
    for (const std::string &w : sentence)
        totalLength += int(w.size());
    auto matches = [&](size_t k, const std::string &w) {
        // Garbage words have no reference index, and words scored 50 or less are ignored too, so
        // neither can help a sentence to its coverage.
        return words[k].refIndex >= 0 && w == words[k].text && words[k].score > 50;
    };
    auto offer = [&](int i, int word, int pred, int length) {
        const int held = bestOf[size_t(word)];
        if (held >= 0 && nodes[size_t(held)].length >= length)
            return;
        bestOf[size_t(word)] = int(nodes.size());
        nodes.push_back({i, word, pred, length});
    };
    for (int i = 0; i < int(sentence.size()) && i < 200; ++i) {
        const std::string &target = sentence[size_t(i)];
        const int len = int(target.size());
        // A copy of the chains as they stood before sentence word i. Extending bestOf directly
        // would let a node just made for word i be extended by the same word i, counting it twice.
        const std::vector<int> live = [&] {
            std::vector<int> l;
            for (int b : bestOf)
                if (b >= 0)
                    l.push_back(b);
            return l;
        }();
        // A chain may begin at any sentence word, so a reader who skips the opening words can
        // still match the rest.
        for (size_t k = 0; k < words.size(); ++k)
            if (matches(k, target)) {
                offer(i, int(k), -1, len);
                break;
            }
        for (int n : live) {
            const Node node = nodes[size_t(n)];
            // Only the nearest later match extends the chain; the search starts after node.word,
            // which keeps the chain in spoken order.
            for (size_t k = size_t(node.word) + 1; k < words.size(); ++k)
                if (matches(k, target)) {
                    offer(i, int(k), n, node.length + len);
                    break;
                }
        }
    }
    SentenceMatch m;
    int best = -1;
    // Among chains of equal length the one ending on the earlier recognised word wins.
    for (size_t n = 0; n < nodes.size(); ++n)
        if (best < 0 || nodes[n].length > nodes[size_t(best)].length
            || (nodes[n].length == nodes[size_t(best)].length && nodes[n].word < nodes[size_t(best)].word))
            best = int(n);
    if (best < 0 || totalLength == 0)
        return m;
    // Coverage is by bytes, not words: for the sentence "a b c" heard as "a c", c extends a to
    // length 2, and 2 * 100 / 3 gives 66, which chooseSentence rejects.
    m.coverage = nodes[size_t(best)].length * 100 / totalLength;
    m.endFrame = words[size_t(nodes[size_t(best)].word)].endFrame;
    m.reachesEnd = nodes[size_t(best)].i == int(sentence.size()) - 1;
    // The links run from the last word back, so each is inserted at the front to give the chain in
    // reading order.
    for (int n = best; n >= 0; n = nodes[size_t(n)].pred) {
        m.chain.insert(m.chain.begin(), nodes[size_t(n)].word);
        m.sentenceIndex.insert(m.sentenceIndex.begin(), nodes[size_t(n)].i);
    }
    return m;
}

// Writes the text as rules $k0, $k1 and so on, whose words are labelled REF__0, REF__1 in one
// running count, then a network line that joins them. Returns false for an empty or overlong text,
// one without words, or a word of ReferenceWordBytes or more; out then has no grammar.
bool makeReadingGrammar(const std::string &text, bool continuous, int garbageLevel, bool isEnglish,
                        ReadingGrammar *out)
{
    *out = ReadingGrammar();
    out->normalised = text;
    if (text.empty() || text.size() >= ReferenceTextBytes)
        return false;
    const std::vector<std::string> all = normalisedWords(text);
    const int W = int(all.size());
    if (W == 0)
        return false;
    for (const std::string &w : all)
        if (w.size() >= ReferenceWordBytes)
            return false;
    const std::string garbage = isEnglish ? EnglishGarbage : ChineseGarbage;
    std::string g = "$k0=\n", word;
    int r = 0, s = 0, f = 0;
    bool open = true;
    // The loop goes one step past the text, where c is 0 and acts as a separator, so a last word
    // with no blank after it is still written.
    for (size_t i = 0; i <= text.size() && open; ++i) {
        const char c = i < text.size() ? text[i] : 0;
        if (c && c != ' ' && c != '.') {
            word += c;
            continue;
        }
        if (!word.empty()) {
            g += word + ":REF__" + std::to_string(r) + "\n";
            ++r;
            out->joined += word + " ";
            word.clear();
        }
        // Tested after the word has been added, so r already counts it. In continuous reading "a b
        // c d e f. g h" has r - f = 6 at the full stop: $k0 closes with six words and $k1 starts
        // with f = 6. A non-continuous text of 30 words or more is not split at full stops.
        const bool end = i + 1 >= text.size();
        const bool close = (continuous && c == '.' && r - f >= 6) || (!continuous && W < 30 && c == '.' && r - f >= 16)
            || end || r >= MaxReferenceWords;
        if (!close)
            continue;
        if (end && W == 1)
            g += "sil;\n";
        else
            g += garbageLevel < 2 ? std::string("sil:GBG;\n") : garbage + "\n";
        // A new rule opens only if text remains and both limits allow it; the numbers stop at
        // $k59, sixty rules.
        if (!end && s + 1 < 60 && r < MaxReferenceWords) {
            ++s;
            g += "$k" + std::to_string(s) + "=\n";
            f = r;
        } else {
            open = false;
        }
    }
    if (out->joined.size() >= ReferenceTextBytes)
        return false;
    // The tree for the variant search. A one-word text of more than two bytes adds the word and
    // its x_1_ and x_2_ forms, labelled REF__0 to REF__2; otherwise the rule holds only sil.
    std::string variant = "$w0=\nsil";
    if (W == 1 && all[0].size() > 2)
        variant += "\n" + all[0] + ":REF__0\nx_1_" + all[0] + ":REF__1\nx_2_" + all[0] + ":REF__2";
    variant += ";\n";
    std::string list;
    // The list must name just the rules written above, $k0 to $ks; with two rules it reads
    // "$k0_LOOP $k1_LOOP ".
    for (int k = 0; k <= s; ++k)
        list += "$k" + std::to_string(k) + (W == 1 ? "_JMP1 " : "_LOOP ");
    if (W == 1)
        g += variant + "$SIL_WGT=\n" + garbage + "\n$SIL=\nsil;\n##\nNET_TREE_ID 0\n( $SIL $SIL_WGT_TAG1_LOOP " + list
            + " $SIL_LOOP )\nNET_TREE_ID 1\n( $SIL_LOOP $w0  $SIL_LOOP )";
    else
        g += variant + "$SIL=\nsil;\n##\nNET_TREE_ID 0\n( $SIL_LOOP " + list
            + " $SIL_LOOP )\nNET_TREE_ID 1\n( $SIL_LOOP $w0  $SIL_LOOP )";
    out->grammar = g;
    out->words = std::min(W, MaxReferenceWords);
    return true;
}

// Puts the words of all sentences into the single rule $k0, each labelled with its place in its
// sentence and the sentence number. "a b|c" gives a:REF__0^^0, b:REF__1^^0 and c:REF__0^^1, and
// joined becomes "a b |c ", whose bars chooseSentence later splits at.
bool makeMultiSentenceGrammar(const std::string &text, bool isEnglish, ReadingGrammar *out)
{
    *out = ReadingGrammar();
    out->normalised = text;
    out->multi = true;
    if (text.empty() || text.size() >= ReferenceTextBytes)
        return false;
    std::string g = "$k0=\n", word;
    int index = 0, sentence = 0, total = 0;
    for (size_t i = 0; i <= text.size(); ++i) {
        const char c = i < text.size() ? text[i] : 0;
        if (c && c != ' ' && c != '.' && c != '|') {
            word += c;
            continue;
        }
        if (!word.empty()) {
            if (word.size() >= ReferenceWordBytes)
                return false;
            g += word + ":REF__" + std::to_string(index) + "^^" + std::to_string(sentence) + "\n";
            out->joined += word + " ";
            ++index;
            ++total;
            word.clear();
        }
        if (c == '|') {
            out->joined += "|";
            index = 0;
            ++sentence;
        }
        // Checked after a word or bar has been counted, so the grammar holds at most 200 words in
        // sentences numbered 0 to 49.
        if (!c || total > 199 || sentence > 49)
            break;
    }
    if (total == 0 || out->joined.size() >= ReferenceTextBytes)
        return false;
    g += std::string(isEnglish ? EnglishGarbage : ChineseGarbage) + "\n";
    g += "$w0=\nsil;\n$SIL=\nsil;\n##\nNET_TREE_ID 0\n( $SIL_LOOP_TAG1 $k0_LOOP_JMP1 $SIL )\nNET_TREE_ID 1\n( "
         "$SIL_LOOP $w0  $SIL_LOOP )";
    out->grammar = g;
    out->words = total;
    return true;
}

// Adds the provisional score of the running section to that of the finished ones and divides by
// the word count of the whole text. The 0.1 keeps the divisor above zero before a count is known,
// and makes ten words scored 100 show as 1000 / 10.1, cut to 99. Frames divided by 100 are
// seconds.
std::string continuousResultText(const ReadingState &rs, int speechFrames, int hint)
{
    // The words read so far may run to thousands of bytes: joined, not through a fixed buffer.
    const std::string shown = rs.text.empty() ? rs.text : rs.text.substr(0, rs.text.size() - 1);
    return "\"nbest\":[\"" + jsonEscaped(shown) + "\"],"
        + formatted("\"total_score\":%d,\"recite_hint\":%d,\"speech_duration\":%.2f",
                    int(std::trunc((rs.scoreSection + rs.scoreDone) / (rs.expectedWords + 0.1))), hint,
                    (rs.framesDone + speechFrames) / 100.0);
}

// Sets one parameter from its text; -1 for a null or empty value, an unknown id or a refused
// value. Global ids ignore the session number. A changed session value reaches the detector and
// searches when configureSession or build next runs, while assessDecode reads the record itself on
// each call.
int assessSetParam(int session, int id, const char *value)
{
    AssessGlobals &g = globals();
    if (!value || !*value || id < 0 || id > 21)
        return -1;
    const bool global = id == 0 || id == 1 || id == 2 || id == 5 || id == 6 || id == 10;
    const size_t length = std::strlen(value);
    if ((id == 5 || id == 6 || id == 10) && length > MaxPathBytes)
        return -1;
    if (id == 21 && length > MaxLogInfoBytes)
        return -1;
    if (global) {
        switch (id) {
        case 0: {
            const int n = intValue(value);
            // Refused: no session could be made, or some would have no parameter record.
            if (n < 1 || n > MaxAssessSessions)
                return -1;
            g.sessionCount = n;
            break;
        }
        case 1: g.language = intValue(value); break;
        case 2:
            if (!g.characters.load(value))
                logMessage("Assess::SetParam: can't open hanzi file", Serious);
            break;
        case 5: g.missingPronPath = value; break;
        case 6: g.checkGrammarPath = value; break;
        case 10: g.userDictOverride = value; break;
        }
        return 0;
    }
    // Every record exists from load, whatever the session count; outside them there is none to set.
    if (session < 0 || session >= MaxAssessSessions) {
        logMessage("Assess::SetParam: no parameter record for the session", Serious);
        return -1;
    }
    AssessParams &p = g.params[size_t(session)];
    double v = 0;
    const bool seconds = id == 3 || id == 4 || id == 8 || id == 11 || id == 13;
    if (seconds && !numberValue(value, &v))
        return -1;
    switch (id) {
    case 3:
        // A negative maximum asks for accumulation over several utterances, for which build sets
        // both speech limits to 60 s.
        if (v >= 0) {
            p.maxSpeechLong = p.maxSpeechShort = float(v);
            p.accumulate = false;
        } else {
            p.accumulate = true;
        }
        break;
    case 4: p.endSilence = v < 0 ? 5.0f : float(v); break;
    case 8: p.afterLastWordTimeout = v < 0 ? 5.0f : float(v); break;
    case 11: p.startTimeout = v < 0 ? 10.0f : float(v); break;
    case 13: {
        // Converts seconds to frames of 10 ms, so 1.5 gives 150; numberValue's limit of 1e6 s
        // keeps the product at 1e8, within int. A negative value selects 100 frames.
        const int frames = int(std::trunc(v * 100.0));
        p.silTipFrames = frames < 0 ? 100 : frames;
        break;
    }
    case 7: {
        const int level = intValue(value);
        p.garbageLevel = level > 5 || level < 0 ? 2 : 1;
        break;
    }
    case 12: {
        const int frames = intValue(value);
        p.oneWordEndFrames = frames < 0 ? 80 : frames;
        break;
    }
    case 14: p.strictCheck = intValue(value) == 1; break;
    case 9: p.continuousReading = intValue(value) == 1; break;
    case 15: p.showExtraWords = intValue(value) == 1; break;
    case 16: p.multiSentence = intValue(value) == 1; break;
    case 17: p.showTimes = intValue(value) == 1; break;
    case 18: p.showPhones = intValue(value) == 1; break;
    case 19: p.countAllExtraFrames = intValue(value) == 1; break;
    case 20:
        p.autoEnd = intValue(value) == 1;
        say("t1:%d\n", p.autoEnd ? 1 : 0);
        break;
    case 21: p.logInfo = value; break;
    }
    return 0;
}

// The pointer is to the live record, so later calls of assessSetParam show through it.
const AssessParams *assessParamsOf(int session)
{
    if (session < 0 || session >= MaxAssessSessions)
        return nullptr;
    return &globals().params[size_t(session)];
}

int assessInitial(const char *pronDictPath, const char *userDictPath, const char *acousticModelPath,
                  const char *treePath)
{
    say("%s\n", joinBlank("assessment engine version", numberText(engineVersionNumber())).c_str());
    AssessGlobals &g = globals();
    AssessEngine &e = engine();
    // Any failure releases whatever had been loaded or made. This includes a second call while the
    // engine is running: its sessions are dropped, and the host must initialise again.
    auto fail = [&] {
        releaseEngine();
        announce("initial failed");
        return -1;
    };
    if (e.initialised)
        return fail();
    const int loaded = e.models.load(pronDictPath, g.userDictOverride.empty() ? userDictPath : g.userDictOverride.c_str(),
                                     acousticModelPath, treePath, g.checkGrammarPath);
    if (loaded != 0) {
        say(loaded == -1 ? "aaa\n" : "ccc\n");
        return fail();
    }
    say("ddd\n");
    say("eee\n");
    for (int i = 0; i < g.sessionCount; ++i) {
        // Held by pointer from the start, so that moving it into the vector does not move the
        // detector and network just bound.
        auto s = std::make_unique<AssessSession>();
        e.models.bind(s->net);
        if (!e.models.bindSession(s->session, &s->detector, s->net, 3, 0.0f))
            return fail();
        // All three searches begin on the shared check network. A build moves searches 0 and 2 to
        // the session's own network; search 1 stays on the check network.
        for (int k = 0; k < 3; ++k)
            createSearch(*s, k, e.models.check.get());
        e.sessions.push_back(std::move(s));
    }
    e.initialised = true;
    announce("initial success");
    return 0;
}

namespace {

// Makes the session ready for a text; -1 if there is no such session or the text gives no grammar.
// An unchanged grammar keeps the parsed network, so repeating a text costs only the resets.
// resetReading is false when assessDecode goes on with the rest of a continuous reading, whose
// totals must carry over.
int build(int index, const char *text, bool resetReading)
{
    AssessSession *s = assessSessionAt(index);
    AssessGlobals &g = globals();
    if (!s)
        return -1;
    AssessParams &p = g.params[size_t(index)];
    auto failed = [] {
        say("end Build,failed!\n");
        std::fflush(stdout);
        return -1;
    };
    say("begin build\n");
    s->progress = AssessProgress();
    if (p.continuousReading)
        p.accumulate = false;
    if (p.accumulate) {
        p.maxSpeechLong = p.maxSpeechShort = 60.0f;
        s->stored.words.clear();
        s->stored.frameOffset = 0;
    }
    // The limits are overwritten in the record itself, so a host that turns autoEnd on again has
    // to set its own values anew.
    if (!p.autoEnd)
        p.maxSpeechLong = p.maxSpeechShort = p.endSilence = p.afterLastWordTimeout = p.startTimeout = 120.0f;
    say("useP[%d].auto_cut:%d\n", index, p.autoEnd ? 1 : 0);
    if (resetReading && p.continuousReading)
        s->reading = ReadingState();
    if (!text || !*text)
        return failed();
    say("input:%s\n", text);
    const std::string normalised = normalise(text, p.multiSentence ? '|' : -1);
    if (normalised.empty())
        return failed();
    say("input-2:%s\n", normalised.c_str());
    if (!p.logInfo.empty())
        appendLogMember(s->progress.log, "input-2", normalised);
    ReadingGrammar grammar;
    const bool made = p.multiSentence ? makeMultiSentenceGrammar(normalised, english(), &grammar)
                                      : makeReadingGrammar(normalised, p.continuousReading, p.garbageLevel, english(),
                                                           &grammar);
    if (!made)
        return failed();
    // The same words under another mode, garbage level or language make another grammar.
    if (grammar.joined != s->referenceCache || grammar.grammar != s->grammar.grammar) {
        EngineModels &m = engine().models;
        // Cleared before the network is touched, so that if parsing fails the same text is not
        // taken for already built. The dictionary's list is emptied as well, to hold just the
        // words this parse finds missing.
        s->referenceCache.clear();
        m.user.forgetNonPron();
        s->net.reinit();
        m.bind(s->net);
        if (s->net.parseGrammar(-1, grammar.grammar.c_str()) <= 0) {
            // The searches must not walk a half-built network.
            s->net.reinit();
            m.bind(s->net);
            createSearch(*s, 0, &s->net);
            createSearch(*s, 2, &s->net);
            return failed();
        }
        // Searches 0 and 2 must be created again, since the network they walk has been cleared and
        // parsed anew.
        createSearch(*s, 0, &s->net);
        createSearch(*s, 2, &s->net);
        s->referenceCache = grammar.joined;
        s->missingWords = m.user.nonPronWords();
    }
    s->grammar = grammar;
    if (!g.missingPronPath.empty()) {
        USER &user = engine().models.user;
        // The shared list is refilled from the session's copy, because a reused network has not
        // been parsed and the list may hold another session's words.
        user.forgetNonPron();
        for (const std::string &w : s->missingWords)
            user.rememberNonPron(w);
        user.WriteWdNonPron(g.missingPronPath.c_str());
    }
    // One or two words take the short speech limit; longer texts and multi-sentence ones take the
    // long limit.
    const float speech = grammar.words > 2 || grammar.multi ? p.maxSpeechLong : p.maxSpeechShort;
    s->detector.setDetectorDurations(speech, speech, p.endSilence);
    const float boost =
        grammar.multi ? 0.0f : (p.continuousReading ? 1.5f : (grammar.words == 1 ? 1.0f : -1.0f));
    for (int k = 0; k < 3; ++k)
        s->session.setSilenceBoost(k, boost);
    // Needed for a reused network too: it clears what the searches and the detector hold from the
    // previous utterance.
    configureSession(*s, p);
    say("end Build success");
    std::fflush(stdout);
    return 0;
}

} // namespace

int assessBuild(int session, const char *text)
{
    return build(session, text, true);
}

// Session parameters, language, session count and the two report paths are kept for a later
// assessInitial; the character list and dictionary override must be set again.
int assessFree()
{
    releaseEngine();
    AssessGlobals &g = globals();
    g.characters.clear();
    g.userDictOverride.clear();
    return 0;
}

namespace {

// The reference words of a joined text: split at blanks (at most 201, each cut to 127 bytes).
// A longer word is cut rather than failing the split: the grammar takes words of up to 1023 bytes.
std::vector<std::string> referenceWords(const std::string &joined)
{
    std::vector<std::string> words;
    std::string w;
    for (size_t i = 0; i <= joined.size() && words.size() < 201; ++i) {
        // The extra blank past the end flushes the last word.
        const char c = i < joined.size() ? joined[i] : ' ';
        if (c == ' ') {
            if (!w.empty())
                words.push_back(w.substr(0, 127));
            w.clear();
        } else {
            w += c;
        }
    }
    return words;
}

// A sentence of -1 means that none has been accepted yet; matched is then 0 and reference empty.
struct SentenceChoice {
    int sentence = -1;
    int matched = 0;
    std::vector<std::string> reference;
};

// Decides which sentence has just been read and relabels words in place to match it. Each sentence
// is matched against the recognised words, the earliest-ending good match is considered, and it is
// accepted only once it looks finished; until then the caller gets no sentence and asks again with
// the next audio.
SentenceChoice chooseSentence(std::vector<AssessWord> &words, const Result *check, const AssessParams &p,
                              AssessSession &s, int now, bool last)
{
    SentenceChoice choice;
    std::vector<std::string> sentences;
    {
        std::string part;
        // The added bar closes the last sentence. When the text already ends in a bar it would
        // produce an empty part, which is removed below.
        for (char c : s.referenceCache + "|") {
            if (c == '|') {
                if (sentences.size() < 50)
                    sentences.push_back(part);
                part.clear();
            } else {
                part += c;
            }
        }
        if (!s.referenceCache.empty() && s.referenceCache.back() == '|')
            sentences.pop_back();
    }
    for (AssessWord &w : words) {
        if (w.refIndex < 0)
            continue;
        // Reference words before the window belong to a sentence already reported or to old audio,
        // and become garbage so they cannot match again. Stopping at the first later one relies on
        // the words being in time order.
        if (w.startFrame >= s.progress.sentenceWindowStart)
            break;
        w.makeGarbage();
    }
    checkPathPenalty(check, words, p.strictCheck);
    struct Candidate {
        int sentence;
        SentenceMatch match;
        std::vector<std::string> words;
    };
    std::vector<Candidate> list;
    for (size_t si = 0; si < sentences.size(); ++si) {
        const std::vector<std::string> sw = referenceWords(sentences[si]);
        SentenceMatch m = matchSentence(words, sw);
        if (m.chain.empty() || m.coverage <= 70)
            continue;
        // Two sentences that end on the same frame compete for the same speech: the better
        // coverage stays, and the earlier sentence on a tie.
        auto same = std::find_if(list.begin(), list.end(), [&](const Candidate &c) { return c.match.endFrame == m.endFrame; });
        if (same != list.end()) {
            if (m.coverage > same->match.coverage)
                *same = {int(si), m, sw};
            continue;
        }
        size_t at = 0;
        while (at < list.size() && list[at].match.endFrame < m.endFrame)
            ++at;
        // The list keeps the two earliest-ending matches in order; the second serves only to show
        // that reading has moved on.
        if (at <= 1) {
            list.insert(list.begin() + long(at), {int(si), m, sw});
            if (list.size() > 2)
                list.pop_back();
        }
    }
    if (list.empty()) {
        // Without a match the window trails the present by at most 1000 frames: with now = 1500
        // and a start of 200 it moves to 500.
        if (now - s.progress.sentenceWindowStart >= 1000)
            s.progress.sentenceWindowStart = now - 1000;
        return choice;
    }
    const Candidate &c = list.front();
    const int since = now - c.match.endFrame;
    // A sentence read to its last word needs 15 frames (0.15 s) after it; one left unfinished
    // needs 300 frames or a second match behind it. The last audio accepts at once.
    const bool accept = last || (c.match.reachesEnd && since >= 15) || (!c.match.reachesEnd && (since >= 300 || list.size() == 2));
    if (!accept)
        return choice;
    choice.sentence = c.sentence;
    s.progress.sentenceWindowStart = c.match.endFrame;
    // All labels are removed first, so that only words on the chosen chain count as read when
    // scoreWords runs.
    for (AssessWord &w : words)
        if (w.refIndex >= 0) {
            w.refIndex = -1;
            w.sentenceIndex = -1;
        }
    for (size_t k = 0; k < c.match.chain.size(); ++k) {
        AssessWord &w = words[size_t(c.match.chain[k])];
        w.refIndex = c.match.sentenceIndex[k];
        w.sentenceIndex = c.sentence;
        w.candidateCount = -2;
    }
    choice.reference = c.words;
    choice.matched = int(c.match.chain.size());
    return choice;
}

} // namespace

// Feeds one chunk of audio, evaluates the best results so far and writes the result text to out,
// which must hold AssessOutBytes. ret starts as the searches' answer and is overridden by the
// ending rules; status is what the host gets, and -30 means the reading goes on. Returns -1 with
// out untouched for a missing session or invalid arguments.
int assessDecode(int index, const int16_t *pcm, int samples, bool last, char *out)
{
    AssessSession *s = assessSessionAt(index);
    if (!s || !out || samples < 0 || (samples > 0 && !pcm))
        return -1;
    AssessParams &p = globals().params[size_t(index)];
    AssessProgress &pr = s->progress;
    ReadingState &rs = s->reading;
    MultiSession &session = s->session;
    say("bEd:%d\n", last ? 1 : 0);
    constexpr int Piece = 8000;
    int e = 0, ret = -3;
    bool noSpeech = false;
    // The detector sees each piece before the searches, so its answer -4 stops the piece from
    // reaching them. Only the final piece carries the end mark: 20000 samples go as 8000, 8000 and
    // 4000, and the mark is set at 16000.
    for (int at = 0; at < samples; at += Piece) {
        const int n = std::min(Piece, samples - at);
        const bool final = last && samples - at <= Piece;
        e = s->detector.feedTracked(pcm + at, n, final);
        if (e == -4) {
            noSpeech = !p.continuousReading;
            break;
        }
        ret = session.feed(pcm + at, n, final);
        if (ret == 0) {
            ret = session.decodeStep();
            if (ret >= 0)
                break;
        }
    }
    e = s->detector.trackedState();
    int speechFrames = session.decodedFrames;
    const int now = session.startFrame() + session.decodedFrames;
    if (p.continuousReading)
        rs.samplesTotal += samples;
    int silTips = 0;
    auto silence = [](const std::string &label) { return isSilenceLabel(label.c_str()); };
    if (session.search(1).advanceSegment(p.silTipFrames, &pr.tipFrame, silence))
        silTips = 1;
    pr.samplesFed += samples;
    // Before any speech is found the silence tip is timed from the samples, 160 to a frame: a
    // silTipFrames of 100 is due after 16000 samples.
    if (s->detector.speechStart() < 0 && pr.samplesFed / 160 - pr.tipFrame >= p.silTipFrames) {
        silTips = 1;
        pr.tipFrame = pr.samplesFed / 160;
    }
    // The detector has ended an utterance of an accumulating reading: its words are stored below,
    // then the session restarts without reporting an end.
    const bool restart = p.accumulate && (e == 2 || e == 3);
    Result main, check, variant;
    const bool hasMain = !noSpeech && session.search(0).bestResult(&main);
    const bool hasCheck = !noSpeech && session.search(1).bestResult(&check);
    const bool hasVariant = !noSpeech && session.search(2).bestResult(&variant);
    if (hasMain)
        main.computeConfidence(-950, -400, 0.22f, 0.98f);
    if (hasVariant)
        variant.computeConfidence(-950, -400, 0.22f, 0.98f);
    // Counted afresh on each call, because the best result covers the whole section again and not
    // just the new audio.
    if (p.continuousReading)
        rs.nextRefWord = 0;
    int speechFramesNoSil = hasMain ? Decoder::speechFrames(main) : 0;
    SentenceScores sc;
    bool scored = false;
    int matched = 0, nRef = 0, newSentence = -1, lastEnd = -1;
    bool lastIsRef = false, aligned = false;
    std::vector<AssessWord> words;
    int frameShift = 0; // frames of the earlier utterances, added to this one's words
    const PhoneTable &phones = engine().models.dict.phones();
    if (hasMain && main.text.find(":REF") != std::string::npos && main.confidence > 0.3f) {
        extractWords(main, phones, MaxRecognisedWords, false, &lastIsRef, &words);
        std::vector<std::string> reference;
        AssessWord variantWord;
        bool haveVariant = false;
        if (!p.multiSentence) {
            reference = referenceWords(s->referenceCache);
            nRef = int(reference.size());
            if (nRef == 1 && hasVariant && variant.text.find(":REF") != std::string::npos && variant.confidence > 0.3f) {
                std::vector<AssessWord> one;
                bool ignored = false;
                extractWords(variant, phones, 1, false, &ignored, &one);
                if (!one.empty()) {
                    variantWord = one.front();
                    haveVariant = true;
                }
            }
            if (hasCheck)
                checkPathPenalty(&check, words, p.strictCheck);
            if (p.accumulate) {
                // Frames of this utterance start again from zero, so they are moved behind the
                // earlier ones: after 32000 stored samples the offset is 200, and a word starting
                // at 30 is placed at 230. Its phones must move with it.
                frameShift = s->stored.frameOffset;
                for (AssessWord &w : words) {
                    w.startFrame += frameShift;
                    w.endFrame += frameShift;
                    for (int k = 0; k < w.phoneCount; ++k) {
                        w.phones[k].startFrame += frameShift;
                        w.phones[k].endFrame += frameShift;
                    }
                }
                // Earlier words come first, to keep the time order alignWords gets; when the limit
                // is reached the newest words are left out.
                std::vector<AssessWord> all = s->stored.words;
                for (const AssessWord &w : words)
                    if (all.size() < size_t(MaxRecognisedWords))
                        all.push_back(w);
                words = std::move(all);
                if (restart) {
                    // The offset grows by this utterance's frames, so it must be read before
                    // progress is cleared further down. words already includes the stored ones,
                    // hence the assignment.
                    s->stored.frameOffset += pr.samplesFed / 160;
                    s->stored.words = words;
                }
            }
            matched = alignWords(words, reference, p.continuousReading);
        } else {
            SentenceChoice choice = chooseSentence(words, hasCheck ? &check : nullptr, p, *s, now, last);
            newSentence = choice.sentence;
            reference = choice.reference;
            nRef = int(reference.size());
            matched = choice.matched;
        }
        if (p.continuousReading) {
            // Set by the first section only: later sections are built from the rest of the text,
            // and the score must stay relative to the whole.
            if (rs.expectedWords <= 0)
                rs.expectedWords = nRef;
            rs.scoreSection = 0;
            // What lies beyond textLength is the previous call's view of the same section; it is
            // cut off before the section is written again.
            rs.text.resize(std::min(rs.text.size(), size_t(rs.textLength)));
        }
        if (matched > 0) {
            ScoringInput in;
            in.params = &p;
            in.english = english();
            in.nRef = nRef;
            in.matched = matched;
            in.reference = &reference;
            in.variant = haveVariant ? &variantWord : nullptr;
            // Continuous reading collects the scores the clean-up sees, before the variant rule.
            std::vector<int> cleanScores;
            for (const AssessWord &w : words)
                cleanScores.push_back(w.score);
            sc = scoreWords(words, in);
            scored = true;
            for (size_t k = 0; k < words.size(); ++k) {
                const AssessWord &w = words[k];
                if (w.refIndex < 0)
                    continue;
                aligned = true;
                lastEnd = w.endFrame;
                if (!p.continuousReading)
                    continue;
                rs.scoreSection += cleanScores[k];
                // Reference words passed over are listed with 0: with a, b, c expected and only a
                // and c read, the text becomes "a:90,b:0,c:80," for scores of 90 and 80.
                for (int r = rs.nextRefWord; r < w.refIndex && r < nRef; ++r)
                    if (rs.text.size() + reference[size_t(r)].size() + 3 < 8192)
                        rs.text += reference[size_t(r)] + ":0,";
                const std::string entry = formatted("%s:%d,", w.text, cleanScores[k]);
                if (rs.text.size() + entry.size() < 8192)
                    rs.text += entry;
                // Places the word's end on the sample count of the whole reading: with 48000
                // samples, now = 300 and an end at 250, it is 48000 - 50 * 160 = 40000. The
                // maximum keeps it from going back.
                rs.lastWordSample = std::max(rs.lastWordSample, rs.samplesTotal - (now - w.endFrame) * 160);
                rs.nextRefWord = w.refIndex + 1;
            }
        }
    }
    // A total of 1 stands for nothing scored; the timeout rules below test against it.
    int totalScore = scored ? sc.total : 1;
    float level = 0;
    if (scored) {
        // The accumulated words carry the reading's frames; the session counts from its last cut.
        const int readingNow = now + frameShift;
        bool nearEnd = false;
        const int n = int(words.size());
        // Lets a reading with a few words missed end early: of 20 words 17 are enough (0.85), if
        // the last three reference words were read one after another with 70 or more each. The
        // search runs back to the last aligned word and gives up unless that is the final one.
        if (matched > 3 && matched < nRef && double(matched) / nRef >= 0.84 && n >= 3) {
            for (int k = n - 1; k >= 2; --k) {
                const int r = words[size_t(k)].refIndex;
                if (r < 0)
                    continue;
                if (r == nRef - 1) {
                    nearEnd = words[size_t(k - 1)].refIndex == nRef - 2 && words[size_t(k - 2)].refIndex == nRef - 3
                        && words[size_t(k)].score >= 70 && words[size_t(k - 1)].score >= 70
                        && words[size_t(k - 2)].score >= 70;
                    break;
                }
                if (r < nRef - 1)
                    break;
            }
        }
        bool timeoutRule = true;
        if (!lastIsRef && p.autoEnd && (matched == nRef || nearEnd)) {
            if (totalScore >= 80 || sc.highVariant) {
                // A complete reading of 80 or more is not subject to the timeout after the last
                // word. Several words end it at once; a single word waits oneWordEndFrames, unless
                // the variant scored high.
                timeoutRule = false;
                if (nRef > 1 || sc.highVariant)
                    ret = 3;
                else if (aligned && readingNow - lastEnd >= p.oneWordEndFrames)
                    ret = 3;
            }
        }
        if (timeoutRule && totalScore > 1 && aligned
            && readingNow - lastEnd >= int(std::trunc(p.afterLastWordTimeout * 100.0f)))
            ret = 4;
        level = levelOf(&totalScore);
    }
    // Ten seconds of speech without a scored word end the attempt.
    if (ret < 0 && p.autoEnd && totalScore <= 1 && speechFrames >= 1000)
        ret = 5;
    // Done after scoring, which still needed the old progress and results. ret goes back to -3 so
    // that the finished utterance is not reported as the end of the reading.
    if (restart) {
        pr = AssessProgress();
        configureSession(*s, p);
        ret = -3;
    }
    say("ret:%d\n", ret);
    int status = -30;
    std::string text;
    if (noSpeech) {
        status = -4;
    } else if (p.continuousReading) {
        status = last ? 20 : (ret == 3 ? 21 : -30);
        bool sectionEnd = true;
        // 128000 samples, 800 frames, without a new word close the section and raise the hint.
        if (rs.samplesTotal - rs.lastWordSample > 128000) {
            ret = 2;
        } else if (ret != 0 && ret != 2 && e != 2 && e != 3 && e != -4 && s->detector.speechEnd() < 0) {
            // With no end reported, the section closes only after more than 200 frames of silence
            // and once now is past 6440 (0.7 * 9200), which bounds its length at a pause.
            sectionEnd = session.search(1).trailingSilence() > 200 && now / 9200.0 > 0.7;
            if (sectionEnd)
                say("get section end, and length is:%.2f\n", now / 100.0);
        }
        const int hint = rs.samplesTotal - rs.lastWordSample > 128000 ? 1 : 0;
        if (hint)
            rs.lastWordSample = rs.samplesTotal;
        std::string rest;
        if (sectionEnd) {
            // The section's provisional text, score and frames become final. speechFrames is
            // zeroed because continuousResultText adds it to framesDone and would count it twice.
            rs.framesDone += speechFrames;
            speechFrames = 0;
            rs.textLength = int(rs.text.size());
            rs.scoreDone += rs.scoreSection;
            rs.scoreSection = 0;
            size_t at = 0;
            int blanks = 0;
            // Each reference word is followed by one blank, so passing nextRefWord blanks leaves
            // the unread part: "a b c " with nextRefWord 2 leaves "c ". If nothing is left the
            // reading is complete, status 21.
            while (at < s->referenceCache.size() && blanks < rs.nextRefWord)
                if (s->referenceCache[at++] == ' ')
                    ++blanks;
            rest = blanks == rs.nextRefWord ? s->referenceCache.substr(at) : std::string();
            if (rest.find_first_not_of(' ') == std::string::npos)
                status = 21;
        }
        // The text is shown without its last entry's comma and keeps it: a comma added per call
        // would pile up in the list on calls that score no word and so do not cut the text back.
        text = continuousResultText(rs, speechFrames, hint);
        // Goes on with the unread words, keeping the totals; a reading that has ended is not built
        // again.
        if (sectionEnd && status == -30)
            build(index, rest.c_str(), false);
    } else if (ret >= 0) {
        if (hasCheck)
            say("%02d:check-sen:%s;\n", index, check.text.c_str());
        if (hasMain)
            say("%02d:result:%s;\n", index, main.text.c_str());
        if (ret == 3)
            ret = 4;
        // The order sets the priority: an end seen by the detector comes before the timeouts, and
        // these before the plain end of audio.
        if (e == 2 || e == 3)
            status = 1;
        else if (!last && s->detector.speechEnd() > 0)
            status = 2;
        else if (ret == 4 || ret == 5)
            status = ret;
        else
            status = last ? 6 : 3;
        // In multi-sentence mode a timeout after one sentence does not end the session while audio
        // is still to come.
        if (p.multiSentence && !last && (ret == 4 || ret == 5))
            status = -30;
    }
    // Continuous reading writes no log into its result text, so its calls add no log entries.
    if (!p.continuousReading) {
        // An entry is made only when there is something to report: an accepted sentence in
        // multi-sentence mode, otherwise a positive status.
        if (!p.logInfo.empty() && (p.multiSentence ? newSentence != -1 : status > 0)) {
            appendLogMember(pr.log, "ret_status", formatted("ret=%d,retVad=%d", ret, e));
            if (pr.log.size() + 4 < SessionLogBytes)
                pr.log += "\t\t\t\t";
            appendLogMember(pr.log, formatted("detailScore_%d", samples > 0 ? pr.samplesFed / samples : 0),
                            formatted("%s", "") + sc.detail
                                + formatted(", pron_socre:%d, cont_score:%d, total_score:%d, newSenIdx:%d", sc.pron,
                                            sc.cont, totalScore, newSentence));
        }
        // Totals of 98 and 99 are shown as 100; the log entry above keeps the exact value.
        const int shownTotal = totalScore >= 98 ? 100 : totalScore;
        text = "\"nbest\":[\"" + jsonEscaped(sc.nbest) + "\"],";
        text += formatted("\"pron_score\":%d,\"cont_score\":%d,\"total_score\":%d,\"integrity\":%d,\"level\":%.2f,"
                          "\"sil_tips\":%d,\"speech_duration\":%.2f,\"speech_duration_nosil\":%.2f,\"new_sen_idx\":%d",
                          scored ? sc.pron : 0, scored ? sc.cont : 0, shownTotal, scored ? sc.integrity : 0,
                          double(level), silTips, speechFrames / 100.0, speechFramesNoSil / 100.0, newSentence);
        if (!p.logInfo.empty() && status != -30) {
            // The session's log as it stands, its last member's comma included: hosts read it so.
            text += ",\"log\":{\"info\":" + p.logInfo + ",\"decodeLog\":{" + pr.log + "}}";
        }
    }
    copyUtf8Bounded(out, AssessOutBytes, text.c_str());
    say("out:%s\n", out);
    say("ret:%d\n", status);
    std::fflush(stdout);
    return status;
}

} // namespace voxgrade
