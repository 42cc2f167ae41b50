// The tone-phone oracle grown into an assessment pack: reference words of tone phones 0 ... 7 in
// the main dictionary; the garbage words, a check grammar's phone pairs and mispronounced
// variants in the user dictionary, all spelt with phones no reference word uses (8 and 9) or
// with pairs; the model's outputs padded to 200 with near-uniform priors, so that a clean frame
// scores about -440 and a wrong phone, or one over silence, falls to the confidence floor.
#pragma once

#include "AcousticWriter.h"
#include "DictWriter.h"
#include "PackWriter.h"
#include "ToneOracle.h"
#include "TreeWriter.h"

#include <cctype>
#include <map>
#include <string>
#include <vector>

namespace voxtest {

struct AssessWords {
    std::map<std::string, std::vector<int>> words = {
        {"ALPHA", {0, 5, 1}},      {"BRAVO", {2, 6, 3}},   {"CHARLIE", {4, 7, 0, 5}}, {"DELTA", {1, 6, 2}},
        {"ECHO", {3, 7, 4}},       {"FOXTROT", {5, 0, 6, 1}}, {"GOLF", {2, 7, 3}},     {"HOTEL", {4, 5, 0, 6}},
        {"INDIA", {6, 1, 7}},      {"JULIET", {7, 2, 5, 0}}, {"KILO", {0, 3, 6}},      {"LIMA", {1, 4, 7}},
        {"MIKE", {2, 5, 1, 6}},    {"NOVEMBER", {3, 0, 7, 2}}, {"OSCAR", {4, 1, 3}},   {"PAPA", {5, 2, 4}},
        {"QUEBEC", {6, 3, 0, 4}},  {"ROMEO", {7, 4, 1}},   {"SIERRA", {0, 6, 4, 2}},   {"TANGO", {1, 7, 5}},
        {"APPLE", {0, 2, 4}},      {"PIE", {6, 0, 3}},     {"BANANA", {1, 3, 5}},      {"CHERRY", {2, 4, 6}},
        {"PLUM", {3, 5, 7}},       {"A", {7, 1, 3}},       {"B", {5, 3, 1}},           {"C", {4, 2, 0}},
        {"D", {6, 4, 2}},          {"HI", {0, 7, 2}},      {"BYE", {3, 1, 6}},
        {"你", {0, 5, 1}},         {"好", {2, 6, 3}},      {"世", {4, 7, 0}},
    };
    // The garbage words of the reading grammars, in the two phones no reference word uses.
    std::map<std::string, std::vector<int>> garbage = {
        {"AOIFE", {8, 9}},     {"ARAC", {9, 8}},      {"CA", {8, 8}},        {"CHAUDE", {9, 9}},
        {"CZUV", {8, 9, 8}},   {"ERO", {9, 8, 9}},    {"GOIL", {8, 8, 9}},   {"OHI", {9, 9, 8}},
        {"PSHAW", {8, 9, 9}},  {"恩", {8, 9}},        {"锕", {9, 8}},        {"欧", {8, 8}},
        {"咦", {9, 9}},
    };

    std::vector<std::vector<int>> phonesOf(const std::vector<std::string> &sentence) const
    {
        std::vector<std::vector<int>> out;
        for (const auto &w : sentence)
            out.push_back(words.at(w));
        return out;
    }
};

// The check network: any sequence of phone pairs between silences.
inline std::string checkGrammar(const ToneOracle &oracle)
{
    std::string g = "$ph=\n";
    for (int a = 0; a < oracle.tonePhones(); ++a)
        for (int b = 0; b < oracle.tonePhones(); ++b)
            g += "PP_" + std::to_string(a) + "_" + std::to_string(b) + "\n";
    g += "sil;\n$SIL=\nsil;\n##\nNET_TREE_ID 0\n( $SIL_LOOP $ph_LOOP $SIL_LOOP )\n";
    return g;
}

// The oracle's model with its outputs padded to 200: the extra outputs never win.
inline voxpack::AcousticSpec paddedModel(const ToneOracle &oracle, int outputs = 200)
{
    voxpack::AcousticSpec s = oracle.model();
    voxpack::DnnLayerSpec &o = s.dnn.back();
    const int hidden = o.cols - 1, real = oracle.outputs();
    voxpack::DnnLayerSpec padded{outputs + 1, o.cols, std::vector<float>(size_t((outputs + 1) * o.cols), 0.0f)};
    for (int r = 0; r < real; ++r)
        for (int c = 0; c < o.cols; ++c)
            padded.weight[size_t(r * o.cols + c)] = o.weight[size_t(r * o.cols + c)];
    for (int r = real; r < outputs; ++r)
        padded.weight[size_t(r * o.cols + hidden)] = -20.0f;
    // Silence leads by more, so that a phone laid over silence falls to the confidence floor.
    for (int st = 0; st < ToneOracle::StatesPerPhone; ++st)
        padded.weight[size_t(st * o.cols + hidden)] = 9.0f;
    padded.weight.back() = 1.0f;
    o = padded;
    s.stateCount = outputs;
    s.prior.assign(size_t(outputs), 1.0f);
    for (int r = 0; r < outputs; ++r)
        s.prior[size_t(r)] = 1.0f + 0.01f * float(r % 7);
    return s;
}

// Writes the pack to path; false when a section cannot be made or written.
inline bool writeAssessPackTo(const std::string &path)
{
    ToneOracle oracle;
    AssessWords words;
    voxpack::PackWriter w;
    std::string error;
    auto spell = [&](const std::vector<int> &ks) {
        std::vector<std::string> pron;
        for (int k : ks)
            pron.push_back(oracle.phones[size_t(ToneOracle::FirstTone + k)]);
        return pron;
    };
    voxpack::Lexicon main, user;
    // The main dictionary's keys are small letters; its lookups fold the reference's capitals.
    for (const auto &e : words.words)
        {
        std::string key = e.first;
        for (char &c : key)
            c = char(std::tolower(static_cast<unsigned char>(c)));
        main[key].push_back(spell(e.second));
    }
    for (const auto &e : words.garbage)
        user[e.first].push_back(spell(e.second));
    for (int a = 0; a < oracle.tonePhones(); ++a)
        for (int b = 0; b < oracle.tonePhones(); ++b)
            user["PP_" + std::to_string(a) + "_" + std::to_string(b)].push_back(spell({a, b}));
    // Mispronounced variants of one-word texts: the first phone replaced by phone 8.
    for (const auto &e : words.words) {
        std::vector<int> v = e.second;
        v[0] = 8;
        user["x_1_" + e.first].push_back(spell(v));
        v[0] = 9;
        user["x_2_" + e.first].push_back(spell(v));
    }
    voxpack::Section dict;
    dict.name = "prondict";
    voxpack::prondictPayload(main, oracle.phones, &dict.payload, &error);
    w.add(dict, &error);
    w.add({"userdict", voxpack::userDictText(user), false}, &error);
    w.add({"am", voxpack::acousticSection(paddedModel(oracle)), false}, &error);
    const int16_t silence[3] = {0, 1, 2};
    w.add({"tree", voxpack::kaldiTreeSection(*voxpack::monophoneTree(oracle.monophonePdfs()), 1, 0, 0, silence), false},
          &error);
    const std::string check = checkGrammar(oracle);
    voxpack::Section g{"checkgrammar", voxpack::Bytes(check.begin(), check.end())};
    g.scramble = true;
    w.add(g, &error);
    return w.write(path, &error);
}

} // namespace voxtest
