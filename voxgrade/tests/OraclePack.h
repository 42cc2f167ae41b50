// A recogniser's model pack around the tone-phone oracle: words of two to four tone phones in
// the main dictionary, the oracle's model, its monophone tree, a language model and a grammar.
#pragma once

#include "AcousticWriter.h"
#include "Dictionaries.h"
#include "HMMMap.h"
#include "DictWriter.h"
#include "LmWriter.h"
#include "PackWriter.h"
#include "ToneOracle.h"
#include "TreeWriter.h"

#include <QDir>
#include <QTemporaryDir>
#include <gtest/gtest.h>

#include <map>
#include <set>
#include <string>
#include <vector>

namespace voxtest {

struct OracleWords {
    // Word text -> its tone phones (indexes k of the oracle's tone phones).
    std::map<std::string, std::vector<int>> words = {
        {"alpha", {0, 1}},        {"bravo", {2, 3, 4}},  {"charlie", {5, 6, 7, 8}},
        {"delta", {9, 0}},        {"echo", {1, 5, 2}},   {"foxtrot", {6, 4, 9}},
    };

    voxpack::Lexicon lexicon(const ToneOracle &oracle) const
    {
        voxpack::Lexicon lex;
        for (const auto &w : words) {
            std::vector<std::string> pron;
            for (int k : w.second)
                pron.push_back(oracle.phones[size_t(ToneOracle::FirstTone + k)]);
            lex[w.first].push_back(pron);
        }
        return lex;
    }
    std::vector<std::vector<int>> phonesOf(const std::vector<std::string> &sentence) const
    {
        std::vector<std::vector<int>> out;
        for (const auto &w : sentence)
            out.push_back(words.at(w));
        return out;
    }
    // A bigram model in which every word, and silence, follows every other alike.
    std::string uniformArpa() const
    {
        std::vector<std::string> vocabulary = {"sil"};
        for (const auto &w : words)
            vocabulary.push_back(w.first);
        std::string arpa = "\\data\\\nngram 1=" + std::to_string(vocabulary.size() + 2) + "\n\n\\1-grams:\n";
        arpa += "-99 <s> -0.3\n-1.0 </s>\n";
        for (const auto &w : vocabulary)
            arpa += "-0.85 " + w + " -0.3\n";
        arpa += "\n\\2-grams:\n";
        for (const auto &w : vocabulary)
            arpa += "-0.85 <s> " + w + "\n";
        arpa += "\n\\end\\\n";
        return arpa;
    }
};

// Writes the pack; the grammar text goes in scrambled. Sections in leaveOut are left out; the user
// dictionary holds userDict's lines; the dictionary and the language model hold words.
inline std::string writeOraclePack(const QTemporaryDir &dir, const std::string &grammar,
                                   const std::set<std::string> &leaveOut = {}, const std::string &name = "oracle.pack",
                                   const std::string &userDict = "", const OracleWords &words = OracleWords())
{
    ToneOracle oracle;
    voxpack::PackWriter w;
    std::string error;
    auto add = [&](voxpack::Section s) {
        if (!leaveOut.count(s.name))
            w.add(s, &error);
    };
    voxpack::Section dict;
    dict.name = "prondict";
    voxpack::prondictPayload(words.lexicon(oracle), oracle.phones, &dict.payload, &error);
    add(dict);
    add({"userdict", voxpack::Bytes(userDict.begin(), userDict.end()), false});
    add({"am", voxpack::acousticSection(oracle.model()), false});
    const int16_t silence[3] = {0, 1, 2};
    add({"tree", voxpack::kaldiTreeSection(*voxpack::monophoneTree(oracle.monophonePdfs()), 1, 0, 0, silence), false});
    voxpack::Bytes lm;
    voxpack::arpaToFsn2(words.uniformArpa(), 100, &lm, &error);
    add({"lm", lm, false});
    voxpack::Section g{"grammar", voxpack::Bytes(grammar.begin(), grammar.end())};
    g.scramble = true;
    add(g);
    const std::string path = QDir(dir.path()).filePath(QString::fromStdString(name)).toStdString();
    w.write(path, &error);
    return path;
}

// The oracle pack's dictionaries and HMM map, loaded with their log lines kept off the output.
struct OracleModels {
    voxgrade::PRONDICT dict;
    voxgrade::USER user;
    voxgrade::HMMMap hmm;
    bool load(const std::string &pack)
    {
        ::testing::internal::CaptureStdout();
        const bool ok = dict.Read((pack + ":prondict").c_str()) && user.Read((pack + ":userdict").c_str())
            && hmm.Read((pack + ":am").c_str(), (pack + ":tree").c_str(), dict.phones(), 0);
        ::testing::internal::GetCapturedStdout();
        return ok;
    }
};

} // namespace voxtest
