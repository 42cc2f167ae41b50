// Speech engine costs per second of audio. Beside each figure, a baseline from the same run:
// the detector and the front end beside one pass of decimation and absolute sums over the same
// samples; block scoring of random models of full size (feed-forward 1,320 in, 4 x 1,024, 6,000
// out; projected LSTM 3 x 1,024/512, 7,008 out) beside bare Eigen products of the same sizes,
// 32 frames at once and frame by frame; model loading beside reading the same bytes; the
// recogniser's real-time factor (RecogDecode, pack from RecogInitial) on the tone-phone oracle
// through a grammar and on the full-size random model with a 5,000-word language-model slot
// (maxActive 3000, beam 30000), beside the audio's own duration, and the wait after its last chunk.
// Assessment and keyword spotting: AssessDecode's real-time factor on the oracle's assessment
// pack (a 20-word sentence) and on the full-size random model (a 200-word passage read in
// continuous-reading mode), and KWSDecode with 16 entries (17 searches), each beside the audio's
// own duration, with the wait after the last chunk.
// "--quick" runs small models and short audio.
#include "AcousticNet.h"
#include "AcousticWriter.h"
#include "AssessOracle.h"
#include "AmScore.h"
#include "CFrontend.h"
#include "Detector.h"
#include "DictWriter.h"
#include "LmWriter.h"
#include "PackWriter.h"
#include "RecogEngine.h"
#include "ToneOracle.h"
#include "TreeWriter.h"
#include "voxgrade.h"

#include <Eigen/Dense>

#include <fcntl.h>
#include <unistd.h>

#include <chrono>
#include <cmath>
#include <cstdio>
#include <cstring>
#include <random>
#include <vector>

using namespace voxgrade;
using Clock = std::chrono::steady_clock;

namespace {

// The steady clock never jumps back, so the difference is a true elapsed time even when the system
// time is changed during a run.
double seconds(Clock::time_point from)
{
    return std::chrono::duration<double>(Clock::now() - from).count();
}

// Prints one table row and divides the figure by its baseline, so 50 ms against 100 ms gives a
// ratio of 0.5. Both values must be in the same unit. A baseline of zero or less prints a ratio of
// 0 instead of dividing by it. The row goes to standard output, so a call made inside quiet()
// would be lost.
void report(const char *figure, double value, const char *unit, const char *baseline, double base)
{
    std::printf("%-46s %10.3f %-12s | %-36s %10.3f | ratio %.3g\n", figure, value, unit, baseline, base,
                base > 0 ? value / base : 0.0);
}

// Draws n values between -range and range from the caller's generator and moves it on, so the
// order of calls decides which matrix gets which values. The callers seed with constants, which
// keeps the models the same from run to run.
std::vector<float> randoms(size_t n, std::mt19937 &gen, float range)
{
    std::uniform_real_distribution<float> d(-range, range);
    std::vector<float> v(n);
    for (float &x : v)
        x = d(gen);
    return v;
}

// Builds a feed-forward model of `layers` hidden matrices and one output matrix, hence the loop up
// to and including `layers`. Every matrix has one row and one column more than its nominal size,
// and its columns equal the rows of the one before. For 132 in, 3 x 64 and 200 out the shapes are
// 65 x 133, 65 x 65, 65 x 65 and 201 x 65.
voxpack::AcousticSpec dnnSpec(int in, int hidden, int layers, int outputs)
{
    std::mt19937 gen(1);
    voxpack::AcousticSpec s;
    // The input is 11 frames wide, so this is the number of values in one frame: 1320 / 11 = 120,
    // or 132 / 11 = 12 in a quick run. `in` has to be a multiple of 11 for the division to be
    // exact.
    s.word0 = in / 11;
    s.stateCount = outputs;
    int cols = in + 1;
    for (int l = 0; l <= layers; ++l) {
        const int rows = (l == layers ? outputs : hidden) + 1;
        s.dnn.push_back({rows, cols, randoms(size_t(rows) * size_t(cols), gen, 0.05f)});
        cols = rows;
    }
    // Zero means, unit deviations and equal priors keep the random weights as the only content of
    // the model that varies.
    s.mean.assign(size_t(in), 0.0f);
    s.stdvar.assign(size_t(in), 1.0f);
    s.prior.assign(size_t(outputs), 1.0f);
    return s;
}

// Builds a projected LSTM model. The first layer reads the `in` inputs and each later one the
// `proj` outputs of the layer before it, which `width` carries along. With 132 in, 64 cells and a
// projection of 32, gifoX is 256 x 132 in the first layer and 256 x 32 in the second.
voxpack::AcousticSpec lstmSpec(int in, int cell, int proj, int layers, int outputs)
{
    std::mt19937 gen(2);
    voxpack::AcousticSpec s;
    s.kind = 2;
    s.head = "1:1";
    s.word0 = in / 11;
    s.stateCount = outputs;
    int width = in;
    for (int l = 0; l < layers; ++l) {
        voxpack::LstmLayerSpec L;
        L.cell = cell;
        L.input = width;
        L.output = proj;
        L.gifoX = randoms(size_t(4 * cell) * size_t(width), gen, 0.02f);
        L.gifoM = randoms(size_t(4 * cell) * size_t(proj), gen, 0.02f);
        L.bias = randoms(size_t(4 * cell), gen, 0.1f);
        L.peep = randoms(size_t(3 * cell), gen, 0.1f);
        L.rM = randoms(size_t(proj) * size_t(cell), gen, 0.02f);
        s.lstm.push_back(L);
        width = proj;
    }
    // The output matrix reads the last layer's projection, so its columns are `proj` and not
    // `cell`. Braced values are evaluated left to right, so the weights are drawn before the bias
    // and the model stays reproducible.
    s.affine = {outputs, proj, randoms(size_t(outputs) * size_t(proj), gen, 0.05f), randoms(size_t(outputs), gen, 0.1f)};
    s.mean.assign(size_t(in), 0.0f);
    s.stdvar.assign(size_t(in), 1.0f);
    s.prior.assign(size_t(outputs), 1.0f);
    return s;
}

// Writes the section to a temporary file and times two passes over it: a bare fread into memory,
// then loadAcousticNet on the same file. A short read returns null before *loadSeconds is set, so
// the times count only when a network comes back.
std::unique_ptr<AcousticNet> load(const voxpack::Bytes &section, double *loadSeconds, double *readSeconds)
{
    FILE *f = std::tmpfile();
    std::fwrite(section.data(), 1, section.size(), f);
    // Allocated and filled before the clock starts, so the baseline does not pay for the buffer.
    std::vector<uint8_t> copy(section.size());
    auto t = Clock::now();
    // A C stream must be repositioned between writing and reading. This also flushes what fwrite
    // still buffers, so that flush is part of the read time.
    std::rewind(f);
    if (std::fread(copy.data(), 1, copy.size(), f) != copy.size())
        return nullptr;
    *readSeconds = seconds(t);
    // The loader's progress lines are kept out of the figures.
    std::fflush(stdout);
    // The descriptor itself is redirected, not the stdio stream, so output is caught whichever way
    // it is written. The saved copy is what brings the terminal or pipe back afterwards.
    const int saved = dup(STDOUT_FILENO);
    const int null = open("/dev/null", O_WRONLY);
    dup2(null, STDOUT_FILENO);
    t = Clock::now();
    auto net = loadAcousticNet(f, 0, long(section.size()), 0, nullptr);
    *loadSeconds = seconds(t);
    // Flushed while the descriptor still leads to /dev/null; otherwise lines left in the stdio
    // buffer would appear among the figures after the restore. The clock has already been read, so
    // this costs the load time nothing.
    std::fflush(stdout);
    dup2(saved, STDOUT_FILENO);
    close(null);
    close(saved);
    std::fclose(f);
    return net;
}

// The layer shapes a block multiplies: rows x cols per matrix.
std::vector<std::pair<int, int>> shapes(const AcousticNet &net)
{
    // A layer of type 2 takes three products: with cellDim 1024, cols 1320 and rows 512 they are
    // 4096 x 1320, 4096 x 512 and 512 x 1024. Any other layer takes one. Only matrices are listed,
    // so the baselines built from them hold no bias, peephole or activation work.
    std::vector<std::pair<int, int>> out;
    for (int l = 0; l < net.layerCount; ++l) {
        const AmLayer &L = net.layers[size_t(l)];
        if (L.layerType == 2) {
            out.push_back({4 * L.cellDim, L.cols});
            out.push_back({4 * L.cellDim, L.rows});
            out.push_back({L.rows, L.cellDim});
        } else {
            out.push_back({L.rows, L.cols});
        }
    }
    return out;
}

// Runs call with standard output sent to /dev/null.
template <typename F>
auto quiet(F call)
{
    // Sends out the report rows already buffered; without this they would follow the redirected
    // descriptor into /dev/null.
    std::fflush(stdout);
    const int saved = dup(STDOUT_FILENO);
    const int null = open("/dev/null", O_WRONLY);
    dup2(null, STDOUT_FILENO);
    // The result is stored, so `call` must return a value. That is why callers with nothing to
    // give back end their lambda with `return 0`.
    auto r = call();
    std::fflush(stdout);
    dup2(saved, STDOUT_FILENO);
    close(null);
    close(saved);
    return r;
}

// Prints three rows for one model: its load time beside the plain read, then the time of
// scoreBlock beside Eigen products of whole blocks and beside the same products one frame at a
// time. The last two show how much of the scoring cost is plain matrix work and what batching
// saves.
void benchModel(const char *name, const voxpack::AcousticSpec &spec, double audioSeconds)
{
    double loadS = 0, readS = 0;
    const voxpack::Bytes section = voxpack::acousticSection(spec);
    auto net = load(section, &loadS, &readS);
    // Only this model is given up; main goes on to the next benchmark.
    if (!net) {
        std::printf("%s: model did not load\n", name);
        return;
    }
    char figure[96];
    std::snprintf(figure, sizeof figure, "%s load (%.1f MB)", name, double(section.size()) / 1e6);
    report(figure, loadS * 1000, "ms", "plain read of the same bytes", readS * 1000);

    const int dim = spec.word0;
    auto state = quiet([&] { return newAmState(*net); });
    std::mt19937 gen(5);
    // Every block scores this same window, so no time goes into preparing input between calls.
    const std::vector<float> window = randoms(size_t(dim) * 48, gen, 1.0f);
    std::vector<float> out(size_t(BlockFrames) * size_t(net->outputs()));
    // Counts 100 frames to a second of audio and rounds up to whole blocks: 30 s give 3000 / 32 =
    // 93.75, so 94 blocks, and 2 s give 7. The last block may reach a little past the audio, yet
    // the time is still divided by audioSeconds.
    const int blocks = int(std::ceil(audioSeconds * 100 / BlockFrames));
    // A feed-forward block says so on the output: that goes to /dev/null and is timed too.
    auto t = Clock::now();
    quiet([&] {
        for (int b = 0; b < blocks; ++b)
            scoreBlock(*state, window.data(), dim, out.data());
        return 0;
    });
    const double scoring = seconds(t) / audioSeconds;

    using RowMatrix = Eigen::Matrix<float, Eigen::Dynamic, Eigen::Dynamic, Eigen::RowMajor>;
    // w, x and y serve the products over a whole block; v and r are the one-column input and
    // result of the frame-by-frame products, which share w.
    std::vector<RowMatrix> w, x, y, v, r;
    for (auto [rows, cols] : shapes(*net)) {
        w.push_back(RowMatrix::Random(rows, cols));
        x.push_back(RowMatrix::Random(cols, BlockFrames));
        // Results get their size here, so that with noalias() the timed products write straight
        // into them and allocate nothing.
        y.push_back(RowMatrix(rows, BlockFrames));
        v.push_back(RowMatrix::Random(cols, 1));
        r.push_back(RowMatrix(rows, 1));
    }
    t = Clock::now();
    for (int b = 0; b < blocks; ++b)
        for (size_t i = 0; i < w.size(); ++i)
            y[i].noalias() = w[i] * x[i];
    const double product = seconds(t) / audioSeconds;
    // The same multiplications as above, but one column at a time: 32 matrix-vector products stand
    // for each matrix product.
    t = Clock::now();
    for (int b = 0; b < blocks; ++b)
        for (int f = 0; f < BlockFrames; ++f)
            for (size_t i = 0; i < w.size(); ++i)
                r[i].noalias() = w[i] * v[i];
    const double matvec = seconds(t) / audioSeconds;
    std::snprintf(figure, sizeof figure, "%s scoreBlock per audio second", name);
    report(figure, scoring * 1000, "ms", "bare Eigen 32-frame products", product * 1000);
    // The empty name marks this row as a second baseline for the figure printed just above it.
    report("", scoring * 1000, "ms", "bare Eigen matrix-vector per frame", matvec * 1000);
    // The state was made from the network, so it goes first. Anything either of them prints while
    // being destroyed is kept out of the table.
    quiet([&] {
        state.reset();
        net.reset();
        return 0;
    });
}

// The ingredients from which benchDecode writes one pack. Where benchRandom fills it, phone ids
// count from 1, so `pdfs` has one entry more than `phones` and entry 0 stays empty.
struct Recogniser {
    voxpack::AcousticSpec model;
    std::vector<std::string> phones;
    voxpack::Lexicon lexicon;
    std::vector<std::vector<int>> pdfs; // by phone id
    std::string arpa, grammar;
};

// Writes the pack, loads it with RecogInitial and streams pcm through RecogDecode in 0.1 s chunks.
// With lookaheadBaseline the stream runs again with the search not reading the look-ahead of the
// language-model slot's head groups, as that figure's baseline.
void benchDecode(const char *name, const Recogniser &r, const std::vector<int16_t> &pcm, bool lookaheadBaseline)
{
    voxpack::PackWriter w;
    std::string error;
    voxpack::Section dict;
    dict.name = "prondict";
    voxpack::prondictPayload(r.lexicon, r.phones, &dict.payload, &error);
    w.add(dict, &error);
    w.add({"userdict", voxpack::Bytes(), false}, &error);
    w.add({"am", voxpack::acousticSection(r.model), false}, &error);
    // These match the numbering in benchRandom, (id - 1) * 3 + state: "sil" is first in the phone
    // list, so its id is 1 and its three states are 0, 1 and 2.
    const int16_t silence[3] = {0, 1, 2};
    w.add({"tree", voxpack::kaldiTreeSection(*voxpack::monophoneTree(r.pdfs), 1, 0, 0, silence), false}, &error);
    voxpack::Bytes lm;
    voxpack::arpaToFsn2(r.arpa, 100, &lm, &error);
    w.add({"lm", lm, false}, &error);
    voxpack::Section g{"grammar", voxpack::Bytes(r.grammar.begin(), r.grammar.end())};
    g.scramble = true;
    w.add(g, &error);
    // mkstemp replaces the X characters in place, so this must be a writable array and not a
    // pointer to a literal.
    char path[] = "/tmp/bench_voxgrade_XXXXXX";
    const int fd = mkstemp(path);
    if (fd < 0 || !w.write(path, &error)) {
        std::printf("%s: pack not written\n", name);
        return;
    }
    // The descriptor was only needed to reserve a unique name; the pack itself is written and
    // loaded by path.
    close(fd);
    auto t = Clock::now();
    const int loaded = quiet([&] { return RecogInitial(path); });
    const double loadSeconds = seconds(t);
    // Limits beyond the audio: the utterance lasts to the last chunk.
    char limit[] = "100";
    // Evaluated left to right and stopped at the first failure, so the reset comes only after the
    // pack is loaded and both limits are set.
    if (loaded != 0 || RecogSetParam(0, limit) != 0 || RecogSetParam(1, limit) != 0 || RecogReset() != 0) {
        std::printf("%s: pack did not load\n", name);
        std::remove(path);
        return;
    }
    char out[6200];
    double lastWait = 0;
    // Streams all of pcm once and returns the time taken, leaving the time of the final chunk in
    // lastWait. The caller has to reset the recogniser between two runs.
    auto decodeAll = [&] {
        const auto start = Clock::now();
        // -3 and 2 are the statuses on which streaming goes on, so starting with -3 lets the first
        // chunk through. Any other status ends the stream early, and lastWait then keeps its
        // previous value.
        int status = -3;
        quiet([&] {
            for (size_t at = 0; at < pcm.size() && (status == -3 || status == 2); at += 1600) {
                // The last chunk may be shorter: 4000 samples go out as 1600, 1600 and 800, with
                // `last` set on the third.
                const int n = int(std::min(pcm.size() - at, size_t(1600)));
                const bool last = at + size_t(n) == pcm.size();
                const auto c = Clock::now();
                status = RecogDecode(const_cast<short *>(pcm.data() + at), n, last, out);
                if (last)
                    lastWait = seconds(c);
            }
            return 0;
        });
        return seconds(start);
    };
    const double decodeSeconds = decodeAll(), audio = double(pcm.size()) / 16000.0;
    // Kept aside because the look-ahead runs below call decodeAll again and overwrite lastWait;
    // the row on the wait is to describe the first run.
    const double wait = lastWait;
    char figure[120];
    std::snprintf(figure, sizeof figure, "%s RecogDecode per audio second", name);
    report(figure, decodeSeconds / audio, "s", "the audio's own second", 1.0);
    voxgrade::RecogSession *session = voxgrade::sessionAt(0);
    // Both after the first run, so that neither pays for the pools' first blocks.
    if (lookaheadBaseline && session && RecogReset() == 0) {
        // With 1 the search leaves the look-ahead unread, and 0 below turns the reading on again.
        // The check count is taken right after each run, before the next one begins.
        session->decoder.setParam(10, 1.0f);
        const double without = decodeAll();
        const double checksWithout = double(session->decoder.entryChecks());
        session->decoder.setParam(10, 0.0f);
        // If the reset fails, nothing is streamed and the time is reported as 0.
        const double with = RecogReset() == 0 ? decodeAll() : 0;
        const double checksWith = double(session->decoder.entryChecks());
        std::snprintf(figure, sizeof figure, "%s RecogDecode reading look-ahead", name);
        report(figure, with / audio, "s", "without head groups' look-ahead", without / audio);
        std::snprintf(figure, sizeof figure, "%s entry checks per audio second", name);
        report(figure, checksWith / audio, "", "without head groups' look-ahead", checksWithout / audio);
    }
    lastWait = wait;
    std::snprintf(figure, sizeof figure, "%s wait after the last chunk", name);
    report(figure, lastWait * 1000, "ms", "one 0.1 s chunk of audio", 100.0);
    std::snprintf(figure, sizeof figure, "%s pack load (RecogInitial)", name);
    report(figure, loadSeconds * 1000, "ms", "one second of audio", 1000.0);
    // The engine lets go of the pack before its file is deleted, and the next benchmark starts
    // from an unloaded recogniser.
    quiet([] { return Free(); });
    std::remove(path);
}

// Spells four words in the oracle's tones, lets the grammar accept any of them in a loop, and
// decodes audio made from the same tones.
void benchOracle(double audioSeconds)
{
    voxtest::ToneOracle oracle;
    Recogniser r;
    r.model = oracle.model();
    r.phones = oracle.phones;
    r.pdfs = oracle.monophonePdfs();
    // The numbers are tones, counted from FirstTone in the phone list. Tone 0 occurs in both
    // "alpha" and "delta", so these two share a phone.
    const std::vector<std::pair<std::string, std::vector<int>>> words = {
        {"alpha", {0, 1}}, {"bravo", {2, 3, 4}}, {"charlie", {5, 6, 7, 8}}, {"delta", {9, 0}}};
    std::string list;
    for (const auto &w : words) {
        std::vector<std::string> pron;
        for (int k : w.second)
            pron.push_back(oracle.phones[size_t(voxtest::ToneOracle::FirstTone + k)]);
        r.lexicon[w.first].push_back(pron);
        // Grows into the grammar's alternatives: "alpha | bravo | charlie | delta".
        list += (list.empty() ? "" : " | ") + w.first;
    }
    r.arpa = "\\data\\\n\\1-grams:\n-1 <s> -0.3\n-1 </s>\n-1 sil -0.3\n\\2-grams:\n-1 <s> sil\n\\end\\\n";
    r.grammar = "$SIL = sil;\n$w_CORE = " + list + ";\n#\nNET_TREE_ID 0\n( $SIL_LOOP $w_CORE_LOOP $SIL_LOOP )\n";
    std::vector<std::vector<int>> sentence;
    std::vector<voxtest::ToneOracle::Tone> tones;
    // Reckons 0.7 s to a word and cycles through the four. For 30 s it stops at 43 words, as 42 x
    // 7 = 294 is still below 300; for 2 s it stops at 3.
    while (int(sentence.size()) * 7 < int(audioSeconds * 10))
        sentence.push_back(words[sentence.size() % words.size()].second);
    // This grammar has no language-model slot, so the look-ahead comparison would have nothing to
    // compare.
    benchDecode("oracle grammar", r, oracle.audio(sentence, &tones), false);
}

// Makes up a vocabulary of wordCount words with random pronunciations and decodes pcm through a
// language-model slot that holds them all. Nothing in the audio matches the random model, so the
// run measures search and scoring load, not recognition.
void benchRandom(int in, int hidden, int layers, int outputs, int wordCount, const std::vector<int16_t> &pcm)
{
    Recogniser r;
    r.model = dnnSpec(in, hidden, layers, outputs);
    r.phones = {"sil", "sp", "*"};
    for (int p = 0; p < 40; ++p)
        r.phones.push_back("P" + std::to_string(p));
    r.pdfs.resize(r.phones.size() + 1);
    // Gives each phone three consecutive outputs: id 1 has 0 to 2 and id 43 has 126 to 128. The
    // remainder matters only for a model with fewer than 129 outputs, where phones would begin to
    // share them.
    for (size_t id = 1; id <= r.phones.size(); ++id)
        for (int st = 0; st < 3; ++st)
            r.pdfs[id].push_back(int((id - 1) * 3 + size_t(st)) % outputs);
    std::mt19937 gen(11);
    // Indexes from 3 skip "sil", "sp" and "*", so words are made of the P phones alone, three to
    // six of them.
    std::uniform_int_distribution<int> phone(3, int(r.phones.size()) - 1), length(3, 6);
    std::string unigrams, bigrams;
    for (int w = 0; w < wordCount; ++w) {
        // Writes w in base 26 with the lowest digit first: 0 is "a", 25 is "z" and 26 is "ab". The
        // test for an empty word gives 0 its one letter. Each number has its own spelling, so no
        // two words collide in the lexicon.
        std::string word;
        for (int k = w; word.empty() || k > 0; k /= 26)
            word += char('a' + k % 26);
        std::vector<std::string> pron;
        for (int n = length(gen); n > 0; --n)
            pron.push_back(r.phones[size_t(phone(gen))]);
        r.lexicon[word].push_back(pron);
        // ARPA files hold base-10 logarithms, and -3.7 is about log10(1/5000), an even share for
        // each of 5,000 words. The bigrams from <s> let every word open the sentence.
        unigrams += "-3.7 " + word + " -0.3\n";
        bigrams += "-3.7 <s> " + word + "\n";
    }
    r.arpa = "\\data\\\n\\1-grams:\n-1 <s> -0.3\n-1 </s>\n-1 sil -0.3\n" + unigrams + "\\2-grams:\n" + bigrams
        + "\\end\\\n";
    r.grammar = "$SIL = sil;\n#\nNET_TREE_ID 0\n( $SIL_LOOP $ngram_LM_LOOP_CORE $SIL_LOOP )\n";
    char name[80];
    std::snprintf(name, sizeof name, "random %d-word slot", wordCount);
    benchDecode(name, r, pcm, true);
}

// Streams pcm in 0.1 s chunks through decode(chunk, samples, last) while going(status) holds.
template <typename Decode, typename Going>
void benchStream(const char *figure, const std::vector<int16_t> &pcm, Decode decode, Going going)
{
    double lastWait = 0;
    // The callers that test the status go on while it is -30, so this value lets the first chunk
    // through.
    int status = -30;
    const auto t = Clock::now();
    quiet([&] {
        // If going() ends the stream before the last chunk, lastWait stays 0 and the wait row
        // shows 0.
        for (size_t at = 0; at < pcm.size() && going(status); at += 1600) {
            const int n = int(std::min(pcm.size() - at, size_t(1600)));
            const bool last = at + size_t(n) == pcm.size();
            const auto c = Clock::now();
            status = decode(const_cast<short *>(pcm.data() + at), n, last);
            if (last)
                lastWait = seconds(c);
        }
        return 0;
    });
    const double audio = double(pcm.size()) / 16000.0;
    char line[160];
    std::snprintf(line, sizeof line, "%s per audio second", figure);
    report(line, seconds(t) / audio, "s", "the audio's own second", 1.0);
    std::snprintf(line, sizeof line, "%s wait after the last chunk", figure);
    report(line, lastWait * 1000, "ms", "one 0.1 s chunk of audio", 100.0);
}

// Leaves an empty file behind its name so that no other process takes the same one. The caller
// writes the pack over it and removes it when done.
std::string packPath()
{
    char path[] = "/tmp/bench_voxgrade_XXXXXX";
    const int fd = mkstemp(path);
    if (fd >= 0)
        close(fd);
    return path;
}

int assessInitial(const std::string &pack, bool check)
{
    // Names one section inside the pack, as "path:section". The parameter call wants writable
    // characters, hence a string of its own.
    std::string grammar = pack + ":checkgrammar";
    // Set before AssessInitial. Only the oracle's run asks for it; the random pack is written with
    // no checkgrammar section.
    if (check && AssessSetParam(0, 6, &grammar[0]) != 0)
        return -1;
    return quiet([&] {
        return AssessInitial((pack + ":prondict").c_str(), (pack + ":userdict").c_str(), (pack + ":am").c_str(),
                             (pack + ":tree").c_str());
    });
}

void benchAssessOracle()
{
    const std::string pack = packPath();
    voxtest::AssessWords vocabulary;
    voxtest::ToneOracle oracle;
    if (!voxtest::writeAssessPackTo(pack) || assessInitial(pack, true) != 0) {
        std::printf("assessment oracle: pack did not load\n");
        std::remove(pack.c_str());
        return;
    }
    std::vector<std::string> sentence;
    std::string text;
    // Takes the first 20 words in the container's order, so the vocabulary must hold at least that
    // many. The same words make the reference text and the audio, so the reading matches the
    // sentence.
    for (auto it = vocabulary.words.begin(); sentence.size() < 20; ++it) {
        sentence.push_back(it->first);
        text += it->first + " ";
    }
    std::vector<voxtest::ToneOracle::Tone> tones;
    const auto pcm = oracle.audio(vocabulary.phonesOf(sentence), &tones);
    if (quiet([&] { return AssessBuild(0, &text[0]); }) == 0) {
        std::vector<char> out(21504);
        benchStream("AssessDecode, oracle 20-word sentence", pcm,
                    [&](short *p, int n, bool last) { return AssessDecode(0, p, n, last, out.data()); },
                    [](int status) { return status == -30; });
    }
    // Keyword spotting: 16 one-word options, 17 searches.
    quiet([] { return KWSFree(); });
    std::string grammar = pack + ":checkgrammar";
    KWSSetParam(3, &grammar[0]);
    // Builds a JSON request with one option per word, lettered A to P, such as
    // {"option":"A","content":["word"]}. A comma goes before each option but the first.
    std::string request = "{\"answer\":[\"A\"],\"options\":[";
    auto it = vocabulary.words.begin();
    for (int k = 0; k < 16; ++k, ++it)
        request += std::string(k ? "," : "") + "{\"option\":\"" + char('A' + k) + "\",\"content\":[\"" + it->first + "\"]}";
    request += "]}";
    // The request is built only if the engine loaded, and both run with their output hidden.
    const int ready = quiet([&] {
        return KWSInitial((pack + ":prondict").c_str(), (pack + ":userdict").c_str(), (pack + ":am").c_str(),
                          (pack + ":tree").c_str()) == 0
            && KWSBuild(0, &request[0]) == 0;
    });
    if (ready) {
        std::vector<std::vector<int>> spoken = {vocabulary.words.begin()->second};
        std::vector<voxtest::ToneOracle::Tone> t;
        auto one = oracle.audio(spoken, &t);
        // Only the first option's word is spoken; four seconds of zero samples (64,000) follow it,
        // so most of the stream is silence.
        one.resize(one.size() + 16000 * 4, 0);
        std::vector<char> out(6200);
        // The status is ignored, so every chunk is decoded, the last one is always reached and its
        // wait is always measured.
        benchStream("KWSDecode, 16 entries (17 searches)", one,
                    [&](short *p, int n, bool last) { return KWSDecode(0, p, n, last, out.data()); },
                    [](int) { return true; });
    } else {
        std::printf("keyword spotting: request did not build\n");
    }
    quiet([] { return Free(); });
    std::remove(pack.c_str());
}

// The full-size random model with a 200-word passage read in continuous-reading mode.
void benchAssessRandom(int in, int hidden, int layers, int outputs, const std::vector<int16_t> &pcm)
{
    voxpack::AcousticSpec model = dnnSpec(in, hidden, layers, outputs);
    std::vector<std::string> phones = {"sil", "sp", "*"};
    for (int p = 0; p < 40; ++p)
        phones.push_back("P" + std::to_string(p));
    // Numbered as in benchRandom: ids from 1, three consecutive outputs to a phone.
    std::vector<std::vector<int>> pdfs(phones.size() + 1);
    for (size_t id = 1; id <= phones.size(); ++id)
        for (int st = 0; st < 3; ++st)
            pdfs[id].push_back(int((id - 1) * 3 + size_t(st)) % outputs);
    std::mt19937 gen(13);
    std::uniform_int_distribution<int> phone(3, int(phones.size()) - 1), length(3, 6);
    voxpack::Lexicon lexicon;
    std::string passage;
    for (int w = 0; w < 200; ++w) {
        std::string word;
        for (int k = w; word.empty() || k > 0; k /= 26)
            word += char('a' + k % 26);
        std::vector<std::string> pron;
        for (int n = length(gen); n > 0; --n)
            pron.push_back(phones[size_t(phone(gen))]);
        lexicon["q" + word].push_back(pron);
        // Every tenth word ends a sentence, which makes 20 sentences of ten words.
        passage += "q" + word + (w % 10 == 9 ? ". " : " ");
    }
    voxpack::PackWriter w;
    std::string error;
    voxpack::Section dict;
    dict.name = "prondict";
    voxpack::prondictPayload(lexicon, phones, &dict.payload, &error);
    w.add(dict, &error);
    w.add({"userdict", voxpack::Bytes(), false}, &error);
    w.add({"am", voxpack::acousticSection(model), false}, &error);
    const int16_t silence[3] = {0, 1, 2};
    w.add({"tree", voxpack::kaldiTreeSection(*voxpack::monophoneTree(pdfs), 1, 0, 0, silence), false}, &error);
    const std::string pack = packPath();
    char on[] = "1";
    // Each step needs the one before it: the pack is written, loaded, continuous reading is
    // switched on, and only then is the passage built. The first failure skips the rest.
    if (!w.write(pack, &error) || assessInitial(pack, false) != 0 || AssessSetParam(0, 9, on) != 0
        || quiet([&] { return AssessBuild(0, &passage[0]); }) != 0) {
        std::printf("assessment random: pack did not load\n");
    } else {
        std::vector<char> out(21504);
        benchStream("AssessDecode, random 200-word passage", pcm,
                    [&](short *p, int n, bool last) { return AssessDecode(0, p, n, last, out.data()); },
                    [](int status) { return status == -30; });
    }
    char off[] = "0";
    // Switched off on both paths, so the mode does not carry over to a later assessment in this
    // process.
    AssessSetParam(0, 9, off);
    quiet([] { return Free(); });
    std::remove(pack.c_str());
}

} // namespace

// Makes one stretch of audio, times the plain pass over it that serves as baseline for the
// detector and the front end, then runs the models, recogniser and assessment in turn. A part that
// fails to load prints a line and the others still run.
int main(int argc, char **argv)
{
    const bool quick = argc > 1 && std::strcmp(argv[1], "--quick") == 0;
    const double audioSeconds = quick ? 2.0 : 30.0;
    const int samples = int(audioSeconds * 16000);
    std::mt19937 gen(3);
    std::uniform_int_distribution<int> noise(-200, 200);
    std::vector<int16_t> pcm(static_cast<size_t>(samples));
    // Even seconds hold only noise of up to 200; odd ones add a 700 Hz tone of amplitude 6000, so
    // the detector meets both quiet and loud stretches. The peak of 6200 fits 16 bits.
    for (size_t i = 0; i < pcm.size(); ++i)
        pcm[i] = int16_t(noise(gen) + ((i / 16000) % 2 ? 6000 * std::sin(2 * M_PI * 700 * double(i) / 16000) : 0));

    auto t = Clock::now();
    // Being volatile, the sum has to be carried out, so the compiler cannot drop the loop.
    volatile long sink = 0;
    for (size_t i = 0; i < pcm.size(); i += 2)
        sink = sink + std::abs(pcm[i]);
    const double baseline = seconds(t) / audioSeconds;

    Detector detector;
    // Limits beyond the audio: every window is analysed.
    detector.setParam(4, 1000.0f);
    detector.setParam(6, 1000.0f);
    detector.setParam(5, 1000.0f);
    detector.reset();
    t = Clock::now();
    // Feeds whole chunks of 0.1 s only, 300 for 30 s and 20 for 2 s. Both lengths divide evenly,
    // so no sample is left out of the figure.
    for (int at = 0; at + 1600 <= samples; at += 1600)
        detector.process(pcm.data() + at, 1600, false);
    report("detector per audio second", seconds(t) / audioSeconds * 1000, "ms", "decimation and absolute sums",
           baseline * 1000);

    CFrontend frontEnd;
    frontEnd.init(120);
    frontEnd.reset();
    int frames = 0;
    t = Clock::now();
    // Stops feeding at 90 s of audio. Both run lengths are below that; a longer one would still be
    // divided by the full audioSeconds and come out too low.
    for (int at = 0; at + 1600 <= samples && at + 1600 <= 90 * 16000; at += 1600)
        frontEnd.feed(pcm.data() + at, 1600, &frames, false);
    report("front end per audio second (120 values)", seconds(t) / audioSeconds * 1000, "ms",
           "decimation and absolute sums", baseline * 1000);

    if (quick) {
        benchModel("dnn 132/3x64/200", dnnSpec(132, 64, 3, 200), audioSeconds);
        // lstmSpec takes cells, projection and then layers, while dnnSpec takes width and then
        // layers; the printed name puts the layer count first.
        benchModel("lstmp 2x64/32/300", lstmSpec(132, 64, 32, 2, 300), audioSeconds);
    } else {
        benchModel("dnn 1320/4x1024/6000", dnnSpec(1320, 1024, 4, 6000), audioSeconds);
        benchModel("lstmp 3x1024/512/7008", lstmSpec(1320, 1024, 512, 3, 7008), audioSeconds);
    }
    benchOracle(audioSeconds);
    if (quick)
        benchRandom(132, 64, 3, 200, 500, pcm);
    else
        benchRandom(1320, 1024, 4, 6000, 5000, pcm);
    benchAssessOracle();
    if (quick)
        benchAssessRandom(132, 64, 3, 200, pcm);
    else
        benchAssessRandom(1320, 1024, 4, 6000, pcm);
    return 0;
}
