// Writes the speaker test sound: a short rising chord, 16-bit mono PCM at 16 kHz, faded in and
// out so that it starts and ends without a click.
#include <cmath>
#include <cstdint>
#include <cstdio>
#include <vector>

namespace {

void put16(std::vector<unsigned char> &out, uint16_t value)
{
    out.push_back(value & 0xff);
    out.push_back(value >> 8);
}

void put32(std::vector<unsigned char> &out, uint32_t value)
{
    put16(out, value & 0xffff);
    put16(out, value >> 16);
}

} // namespace

int main(int argc, char **argv)
{
    if (argc != 2) {
        std::fprintf(stderr, "usage: make_speaker_test_wav <output.wav>\n");
        return 2;
    }
    const int rate = 16000;
    const double notes[] = {523.25, 659.25, 783.99, 1046.5};
    const double noteSeconds = 0.6;
    const int perNote = int(rate * noteSeconds);
    const int fade = rate / 50;
    std::vector<int16_t> samples;
    for (double frequency : notes) {
        for (int i = 0; i < perNote; ++i) {
            double envelope = 1.0;
            if (i < fade)
                envelope = double(i) / fade;
            else if (i > perNote - fade)
                envelope = double(perNote - i) / fade;
            const double t = double(i) / rate;
            const double value = 0.45 * envelope * (std::sin(2 * M_PI * frequency * t) + 0.3 * std::sin(4 * M_PI * frequency * t));
            samples.push_back(int16_t(std::lround(value * 32767 / 1.3)));
        }
    }
    std::vector<unsigned char> out;
    const uint32_t dataBytes = uint32_t(samples.size() * 2);
    for (char c : {'R', 'I', 'F', 'F'})
        out.push_back(c);
    put32(out, 36 + dataBytes);
    for (char c : {'W', 'A', 'V', 'E', 'f', 'm', 't', ' '})
        out.push_back(c);
    put32(out, 16);
    put16(out, 1);
    put16(out, 1);
    put32(out, rate);
    put32(out, rate * 2);
    put16(out, 2);
    put16(out, 16);
    for (char c : {'d', 'a', 't', 'a'})
        out.push_back(c);
    put32(out, dataBytes);
    for (int16_t sample : samples)
        put16(out, uint16_t(sample));
    FILE *file = std::fopen(argv[1], "wb");
    if (!file) {
        std::perror(argv[1]);
        return 1;
    }
    const bool written = std::fwrite(out.data(), 1, out.size(), file) == out.size();
    return std::fclose(file) == 0 && written ? 0 : 1;
}
