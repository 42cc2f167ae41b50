// voxpack OUT NAME=FILE[,FLAG...] ...: writes a speech engine model pack (see usageText).
#include "DictWriter.h"
#include "LmWriter.h"
#include "ModelText.h"
#include "PackWriter.h"

#include <algorithm>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <sstream>
#include <string>

namespace {

// Appends to *out, so it expects an empty buffer; an empty file counts as read.
bool readFile(const std::string &path, voxpack::Bytes *out)
{
    FILE *f = std::fopen(path.c_str(), "rb");
    if (!f)
        return false;
    unsigned char buffer[65536];
    size_t n;
    while ((n = std::fread(buffer, 1, sizeof buffer, f)) > 0)
        out->insert(out->end(), buffer, buffer + n);
    // fread returns 0 at the end and on an error alike, and ferror has to be asked before the
    // stream is closed.
    const bool ok = !std::ferror(f);
    std::fclose(f);
    return ok;
}

// "word phone phone ..." lines; a word may have several lines.
bool readLexicon(const voxpack::Bytes &text, voxpack::Lexicon *lexicon, std::vector<std::string> *phones)
{
    *phones = {"sil", "sp", "*"};
    // The phone list starts with three fixed names; "cat k ae t" as the first line makes it sil,
    // sp, *, k, ae, t. A phone already present is not added again, and the order met is the order
    // handed to prondictPayload.
    std::istringstream in(std::string(text.begin(), text.end()));
    std::string line;
    while (std::getline(in, line)) {
        std::istringstream fields(line);
        std::string word;
        if (!(fields >> word))
            continue;
        std::vector<std::string> pron;
        for (std::string p; fields >> p;) {
            pron.push_back(p);
            if (std::find(phones->begin(), phones->end(), p) == phones->end())
                phones->push_back(p);
        }
        // A word with no phones rejects the whole file, whereas a blank line was skipped above.
        if (pron.empty())
            return false;
        (*lexicon)[word].push_back(pron);
    }
    // Text without a single entry is no lexicon.
    return !lexicon->empty();
}

// Printed to stdout for --help and to stderr for too few arguments. The flag names are matched by
// hand in main, so a new flag has to be added in both places.
const char *const usageText =
    "usage: voxpack OUT NAME=FILE[,FLAG...] ...\n"
    "       voxpack --help\n"
    "\n"
    "Writes the model pack OUT: a directory of named sections, each made of one FILE. The engine\n"
    "addresses a section as OUT:NAME (for example pack.bin:am).\n"
    "\n"
    "Flags, after the file name, separated by commas:\n"
    "  scramble         the section's bytes go through the pack's nibble scrambling\n"
    "  raw              no information header: the file's bytes are the whole section\n"
    "  arpa             FILE is ARPA n-gram text; written as an FSN2 language model section\n"
    "  lexicon          FILE holds \"word phone phone ...\" lines; written as the main\n"
    "                   pronunciation dictionary (phones \"sil\", \"sp\", \"*\" first, then the\n"
    "                   lexicon's in the order met)\n"
    "  userdict         FILE holds lexicon lines; written as user dictionary lines\n"
    "  acoustictext     FILE is an acoustic model as text, whitespace-separated, \"#\" starting a\n"
    "                   comment: head modelType word0 layerCount stateCount word3, the layers,\n"
    "                   then meanSize mean stdvar priorSize prior. head is the head-parameter text\n"
    "                   (statenum:ctc[:zeropoint] for the recurrent types 2 and 3) or \"-\".\n"
    "                   Types 0 and 1 (feed-forward): each layer dimM dimN and its dimM x dimN\n"
    "                   weights row by row, bias row and column included. Types 2 and 3\n"
    "                   (recurrent): LSTM layers \"2 C I P\" with gifo_x (4C x I), gifo_m (4C x P),\n"
    "                   bias (4C), i_c f_c o_c (3C) and r_m (P x C), then one affine layer\n"
    "                   \"1 O I\" with its O x I weights and O biases. Weights are floats; types 1\n"
    "                   and 3 are quantised to 8 bits as they are written.\n"
    "  kalditree:E:S0:S1:S2\n"
    "                   FILE is a context tree in Kaldi's text form:\n"
    "                   ContextDependency N P ToPdf <map> EndContextDependency, where a map is\n"
    "                   \"CE pdf\", \"TE key count ( map ... )\", \"SE key [ phone ... ] { yes no }\"\n"
    "                   or \"NULL\"; E is the end id and S0 S1 S2 the silence outputs of the\n"
    "                   section's header\n"
    "\n"
    "Exit status: 0 written, 1 a file cannot be read or converted or OUT cannot be written,\n"
    "2 a wrong command line.\n";

// "kalditree:E:S0:S1:S2" into the end id and the three silence outputs.
bool treeHeader(const std::string &flag, int16_t *endId, int16_t silence[3])
{
    // Parsing starts right behind the prefix that main has already compared, so "kalditree" alone
    // fails at the first ':' test. "kalditree:7:1:2:3" gives end id 7 and silence outputs 1, 2 and
    // 3.
    const char *at = flag.c_str() + std::strlen("kalditree");
    long values[4];
    for (long &v : values) {
        if (*at != ':')
            return false;
        char *end = nullptr;
        v = std::strtol(at + 1, &end, 10);
        // end equals at + 1 when no number follows the colon. The range is that of int16_t, so the
        // casts below lose nothing.
        if (end == at + 1 || v < -32768 || v > 32767)
            return false;
        at = end;
    }
    // The loop has consumed four numbers; a fifth field or trailing letters are still here and
    // fail.
    if (*at)
        return false;
    *endId = int16_t(values[0]);
    for (int i = 0; i < 3; ++i)
        silence[i] = int16_t(values[i + 1]);
    return true;
}

} // namespace

// Takes the NAME=FILE arguments in order: split, peel off the flags, load the file, convert it,
// add the section. OUT is opened only after the last one succeeded, so an earlier failure leaves
// an existing pack as it was.
int main(int argc, char **argv)
{
    if (argc == 2 && (std::strcmp(argv[1], "--help") == 0 || std::strcmp(argv[1], "-h") == 0)) {
        std::fputs(usageText, stdout);
        return 0;
    }
    if (argc < 3) {
        std::fputs(usageText, stderr);
        return 2;
    }
    voxpack::PackWriter writer;
    std::string error;
    for (int i = 2; i < argc; ++i) {
        const std::string arg = argv[i];
        // The first '=' ends the name, so the path may contain more of them.
        const size_t eq = arg.find('=');
        if (eq == std::string::npos) {
            std::fprintf(stderr, "voxpack: expected NAME=FILE, got %s\n", arg.c_str());
            return 2;
        }
        voxpack::Section section;
        section.name = arg.substr(0, eq);
        std::string file = arg.substr(eq + 1);
        bool arpa = false, lexicon = false, userdict = false, acousticText = false, kaldiTree = false;
        int16_t treeEnd = 0, treeSilence[3] = {};
        // Flags are peeled from the right until a part is no flag, which lets file names contain
        // commas: "a,b.txt,acoustictext,scramble" ends as file "a,b.txt". A misspelt flag
        // therefore stays in the file name and normally shows up as an unreadable file.
        for (size_t comma; (comma = file.rfind(',')) != std::string::npos;) {
            const std::string flag = file.substr(comma + 1);
            if (flag == "scramble")
                section.scramble = true;
            else if (flag == "raw")
                section.header = false;
            else if (flag == "arpa")
                arpa = true;
            else if (flag == "lexicon")
                lexicon = true;
            else if (flag == "userdict")
                userdict = true;
            else if (flag == "acoustictext")
                acousticText = true;
            else if (flag.compare(0, 9, "kalditree") == 0) {
                // Once the prefix matches, a malformed rest is a command line error and not part
                // of the file name.
                if (!treeHeader(flag, &treeEnd, treeSilence)) {
                    std::fprintf(stderr, "voxpack: expected kalditree:E:S0:S1:S2, got %s\n", flag.c_str());
                    return 2;
                }
                kaldiTree = true;
            } else
                break;
            file.resize(comma);
        }
        if (!readFile(file, &section.payload)) {
            std::fprintf(stderr, "voxpack: cannot read %s\n", file.c_str());
            return 1;
        }
        if (arpa) {
            section.header = false;
            // The text is copied out first because the payload is also where the converter puts
            // its result.
            const std::string text(section.payload.begin(), section.payload.end());
            if (!voxpack::arpaToFsn2(text, 100.0f, &section.payload, &error)) {
                std::fprintf(stderr, "voxpack: %s: %s\n", file.c_str(), error.c_str());
                return 1;
            }
        }
        if (acousticText || kaldiTree) {
            // Both sections carry their own 256-byte header.
            section.header = false;
            const std::string text(section.payload.begin(), section.payload.end());
            voxpack::AcousticSpec spec;
            std::shared_ptr<voxpack::TreeNode> root;
            int n = 0, p = 0;
            // With both flags set the acoustic form is taken. A tree that parsed has a non-null
            // root, which the dereference below needs.
            if (acousticText ? !voxpack::acousticFromText(text, &spec, &error)
                             : !voxpack::kaldiTreeFromText(text, &n, &p, &root, &error)) {
                std::fprintf(stderr, "voxpack: %s: %s\n", file.c_str(), error.c_str());
                return 1;
            }
            section.payload = acousticText ? voxpack::acousticSection(spec)
                                           : voxpack::kaldiTreeSection(*root, n, p, treeEnd, treeSilence);
        }
        if (lexicon || userdict) {
            voxpack::Lexicon words;
            std::vector<std::string> phones;
            if (!readLexicon(section.payload, &words, &phones)) {
                std::fprintf(stderr, "voxpack: %s: not a lexicon\n", file.c_str());
                return 1;
            }
            // The user dictionary takes just the words. The phone list matters to the main
            // dictionary alone, whose information header stays unless "raw" was given.
            if (userdict) {
                section.header = false;
                section.payload = voxpack::userDictText(words);
            } else if (!voxpack::prondictPayload(words, phones, &section.payload, &error)) {
                std::fprintf(stderr, "voxpack: %s: %s\n", file.c_str(), error.c_str());
                return 1;
            }
        }
        // Name and count come from the command line, hence status 2. Scrambling is not done yet:
        // bytes() applies it to the converted payload.
        if (!writer.add(section, &error)) {
            std::fprintf(stderr, "voxpack: %s\n", error.c_str());
            return 2;
        }
    }
    if (!writer.write(argv[1], &error)) {
        std::fprintf(stderr, "voxpack: %s\n", error.c_str());
        return 1;
    }
    return 0;
}
