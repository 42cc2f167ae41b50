// The tone-phone oracle: phones named after ARPAbet phones, each a tone at the centre of its own
// mel channel, and a feed-forward model with hand-set weights whose hidden unit for a phone
// follows that phone's channel. Silence wins where no tone plays.
#pragma once

#include "AcousticWriter.h"
#include "Audio.h"

#include <cmath>
#include <string>
#include <vector>

namespace voxtest {

struct ToneOracle {
    static constexpr int Channels = 40;
    static constexpr int FeatureDim = 3 * Channels;
    static constexpr int StatesPerPhone = 3;
    static constexpr int Splice = 11; // five frames of context each side

    // Phone table order: "sil", "sp", "*", then the tone phones.
    std::vector<std::string> phones = {"sil", "sp", "*", "AA", "IY", "UW", "EH", "OW", "S", "M", "N", "L", "R"};
    static constexpr int FirstTone = 3; // index in phones of the first tone phone

    int tonePhones() const { return int(phones.size()) - FirstTone; }
    // Channel of tone phone k: every third channel from 5, about 300 to 3,500 Hz.
    static int channelOf(int k) { return 5 + 3 * k; }
    // Centre frequency of a 1-based mel channel of the front end.
    static double channelHz(int channel)
    {
        const double top = 1127.0 * std::log(1.0 + 8000.0 / 700.0);
        const double mel = top * channel / (Channels + 1);
        return 700.0 * (std::exp(mel / 1127.0) - 1.0);
    }
    // pdf of state s of tone phone k; silence takes 0 ... 2.
    static int pdfOf(int k, int s) { return StatesPerPhone * (k + 1) + s; }
    int outputs() const { return StatesPerPhone * (tonePhones() + 1); }

    voxpack::AcousticSpec model() const
    {
        voxpack::AcousticSpec s;
        s.word0 = FeatureDim;
        s.stateCount = outputs();
        const int in = FeatureDim * Splice, hidden = tonePhones();
        // Hidden unit k: sigmoid(2 * (log energy of its channel in the centre frame - 22)).
        voxpack::DnnLayerSpec h{hidden + 1, in + 1, std::vector<float>(size_t((hidden + 1) * (in + 1)), 0.0f)};
        for (int k = 0; k < hidden; ++k) {
            h.weight[size_t(k * (in + 1) + Splice / 2 * FeatureDim + channelOf(k) - 1)] = 2.0f;
            h.weight[size_t(k * (in + 1) + in)] = -44.0f;
        }
        h.weight.back() = 1.0f;
        // Outputs: a phone's states follow its unit; silence has a constant lead that any unit beats.
        voxpack::DnnLayerSpec o{outputs() + 1, hidden + 1, std::vector<float>(size_t((outputs() + 1) * (hidden + 1)), 0.0f)};
        for (int k = 0; k < hidden; ++k)
            for (int st = 0; st < StatesPerPhone; ++st)
                o.weight[size_t(pdfOf(k, st) * (hidden + 1) + k)] = 12.0f;
        for (int st = 0; st < StatesPerPhone; ++st)
            o.weight[size_t(st * (hidden + 1) + hidden)] = 4.0f;
        o.weight.back() = 1.0f;
        s.dnn = {h, o};
        s.mean.assign(size_t(in), 0.0f);
        s.stdvar.assign(size_t(in), 1.0f);
        s.prior.assign(size_t(outputs()), 1.0f);
        return s;
    }

    // Monophone pdfs by phone id (1-based phone table); the non-tone phones take silence.
    std::vector<std::vector<int>> monophonePdfs() const
    {
        std::vector<std::vector<int>> pdfs(phones.size() + 1);
        for (size_t id = 1; id <= phones.size(); ++id)
            for (int st = 0; st < StatesPerPhone; ++st)
                pdfs[id].push_back(int(id) - 1 >= FirstTone ? pdfOf(int(id) - 1 - FirstTone, st) : st);
        return pdfs;
    }

    struct Tone {
        int phone; // tone phone index k
        int from, to; // samples
    };

    // Noise with words of tone phones: lead silence, 100 ms a phone, 300 ms between words.
    std::vector<int16_t> audio(const std::vector<std::vector<int>> &words, std::vector<Tone> *tones,
                               int leadMs = 500) const
    {
        const int tone = 1600, gap = 4800, lead = leadMs * 16;
        int samples = lead + 16000;
        for (const auto &w : words)
            samples += int(w.size()) * tone + gap;
        auto pcm = noise(samples, 100, 17);
        int at = lead;
        for (const auto &w : words) {
            for (int k : w) {
                addTone(pcm, at, at + tone, channelHz(channelOf(k)), 8000);
                tones->push_back({k, at, at + tone});
                at += tone;
            }
            at += gap;
        }
        return pcm;
    }
};

} // namespace voxtest
