// voxpack OUT NAME=FILE[,scramble][,raw][,arpa][,lexicon][,userdict] ...
// Packs each FILE as section NAME: with an information header unless "raw", its bytes through the
// forward nibble step when "scramble"; "arpa" turns ARPA n-gram text into an FSN2 section;
// "lexicon" turns "word phone phone ..." lines into the main dictionary (phones "sil", "sp", "*"
// first, then the lexicon's in the order met) and "userdict" into user dictionary lines.
#include "DictWriter.h"
#include "LmWriter.h"
#include "PackWriter.h"

#include <cstdio>
#include <algorithm>
#include <sstream>
#include <string>

namespace {

bool readFile(const std::string &path, voxpack::Bytes *out)
{
    FILE *f = std::fopen(path.c_str(), "rb");
    if (!f)
        return false;
    unsigned char buffer[65536];
    size_t n;
    while ((n = std::fread(buffer, 1, sizeof buffer, f)) > 0)
        out->insert(out->end(), buffer, buffer + n);
    const bool ok = !std::ferror(f);
    std::fclose(f);
    return ok;
}

// "word phone phone ..." lines; a word may have several lines.
bool readLexicon(const voxpack::Bytes &text, voxpack::Lexicon *lexicon, std::vector<std::string> *phones)
{
    *phones = {"sil", "sp", "*"};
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
        if (pron.empty())
            return false;
        (*lexicon)[word].push_back(pron);
    }
    return !lexicon->empty();
}

} // namespace

int main(int argc, char **argv)
{
    if (argc < 3) {
        std::fprintf(stderr, "usage: voxpack OUT NAME=FILE[,scramble][,raw][,arpa][,lexicon][,userdict] ...\n");
        return 2;
    }
    voxpack::PackWriter writer;
    std::string error;
    for (int i = 2; i < argc; ++i) {
        const std::string arg = argv[i];
        const size_t eq = arg.find('=');
        if (eq == std::string::npos) {
            std::fprintf(stderr, "voxpack: expected NAME=FILE, got %s\n", arg.c_str());
            return 2;
        }
        voxpack::Section section;
        section.name = arg.substr(0, eq);
        std::string file = arg.substr(eq + 1);
        bool arpa = false, lexicon = false, userdict = false;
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
            else
                break;
            file.resize(comma);
        }
        if (!readFile(file, &section.payload)) {
            std::fprintf(stderr, "voxpack: cannot read %s\n", file.c_str());
            return 1;
        }
        if (arpa) {
            section.header = false;
            const std::string text(section.payload.begin(), section.payload.end());
            if (!voxpack::arpaToFsn2(text, 100.0f, &section.payload, &error)) {
                std::fprintf(stderr, "voxpack: %s: %s\n", file.c_str(), error.c_str());
                return 1;
            }
        }
        if (lexicon || userdict) {
            voxpack::Lexicon words;
            std::vector<std::string> phones;
            if (!readLexicon(section.payload, &words, &phones)) {
                std::fprintf(stderr, "voxpack: %s: not a lexicon\n", file.c_str());
                return 1;
            }
            if (userdict) {
                section.header = false;
                section.payload = voxpack::userDictText(words);
            } else if (!voxpack::prondictPayload(words, phones, &section.payload, &error)) {
                std::fprintf(stderr, "voxpack: %s: %s\n", file.c_str(), error.c_str());
                return 1;
            }
        }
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
