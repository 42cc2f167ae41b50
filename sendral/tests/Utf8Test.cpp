// The UTF-8 check of received text frames against websocketpp's own as the oracle: the same
// verdict on every text, and through the frame reader the same messages and the same error for
// every split of the frames into reads.
#include "sio/Utf8.h"
#include "sio/WebsocketConfig.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <memory>
#include <random>
#include <string>
#include <vector>

using namespace sio;

namespace {

struct Case
{
    std::string text;
    bool valid;
};

const std::vector<Case> &cases()
{
    static const std::vector<Case> all = {
        {"", true},
        {"plain ASCII, longer than a word", true},
        {std::string("\0\x01\x7f", 3), true},
        {"\xc3\xa9", true},
        {"\xc2\x80\xdf\xbf", true},
        {"\xe4\xb8\xad", true},
        {"\xe0\xa0\x80\xed\x9f\xbf\xee\x80\x80\xef\xbf\xbf", true},
        {"\xf0\x9f\x98\x80", true},
        {"\xf0\x90\x80\x80\xf4\x8f\xbf\xbf", true},
        {"ab\xc3\xa9" "cdefghij\xe4\xb8\xad" "klmnopqrst\xf0\x9f\x98\x80uvwxyz", true},
        {"\x80", false},
        {"\xbf", false},
        {"abcdefgh\x80", false},
        {"\xc0\xaf", false},
        {"\xc1\xbf", false},
        {"\xe0\x80\xaf", false},
        {"\xe0\x9f\xbf", false},
        {"\xed\xa0\x80", false},
        {"\xed\xbf\xbf", false},
        {"\xf0\x80\x80\xaf", false},
        {"\xf0\x8f\xbf\xbf", false},
        {"\xf4\x90\x80\x80", false},
        {"\xf5\x80\x80\x80", false},
        {"\xfe", false},
        {"\xff", false},
        {"\xc3", false},
        {"\xe4\xb8", false},
        {"\xf0\x9f\x98", false},
        {"\xc3\x41", false},
        {"\xe4\x41\xad", false},
        {"\xf0\x9f\x41\x80", false},
        {"abcdefghijklmnop\xc3", false},
    };
    return all;
}

bool ours(const std::string &s)
{
    return utf8WellFormedEnd(s.data(), s.data() + s.size()) == s.data() + s.size();
}

// A server's unmasked text frame; fin false leaves the message open for a continuation.
std::string frame(const std::string &payload, bool fin, bool continuation)
{
    std::string f(1, char((fin ? 0x80 : 0) | (continuation ? 0x0 : 0x1)));
    if (payload.size() < 126) {
        f += char(payload.size());
    } else {
        f += char(126);
        f += char(payload.size() >> 8);
        f += char(payload.size() & 0xff);
    }
    return f + payload;
}

// The messages read from the bytes given in reads of chunk bytes, then the first error.
template <class Config>
std::string readAll(const std::string &bytes, size_t chunk)
{
    using Processor = websocketpp::processor::hybi13<Config>;
    typename Config::rng_type rng;
    Processor reader(false, false, std::make_shared<typename Config::con_msg_manager_type>(), rng);
    std::string out;
    size_t at = 0;
    while (at < bytes.size()) {
        const size_t end = std::min(bytes.size(), (at / chunk + 1) * chunk);
        websocketpp::lib::error_code ec;
        auto *buf = reinterpret_cast<uint8_t *>(const_cast<char *>(bytes.data() + at));
        at += reader.consume(buf, end - at, ec);
        if (ec)
            return out + "error:" + ec.message();
        if (reader.ready())
            out += "[" + reader.get_message()->get_payload() + "]";
    }
    return out;
}

} // namespace

TEST(SioUtf8, VerdictOfEveryTextIsWebsocketpps)
{
    for (const Case &c : cases()) {
        EXPECT_EQ(ours(c.text), c.valid) << testing::PrintToString(c.text);
        EXPECT_EQ(websocketpp::utf8_validator::validate(c.text), c.valid) << testing::PrintToString(c.text);
        // At every place of a word, and behind a whole sequence.
        for (size_t offset = 1; offset < 10; ++offset) {
            const std::string shifted = std::string(offset, 'a') + c.text + (c.valid ? "b" : "");
            EXPECT_EQ(ours(shifted), c.valid) << offset << " " << testing::PrintToString(c.text);
            EXPECT_EQ(ours("\xe4\xb8\xad" + shifted), c.valid) << offset << " " << testing::PrintToString(c.text);
        }
    }
    // Texts of random bytes, mostly ASCII with lead and continuation bytes among them.
    std::mt19937 random(7);
    const char pieces[] = {'a', 'a', 'a', 'a', '\x80', '\xbf', '\xc3', '\xe4', '\xed', '\xe0', '\xf0', '\xf4', '\xa0', '\x8f', '\x90', '\xff'};
    for (int i = 0; i < 20000; ++i) {
        std::string s(random() % 24, 'a');
        for (char &ch : s)
            ch = pieces[random() % sizeof pieces];
        ASSERT_EQ(ours(s), websocketpp::utf8_validator::validate(s)) << testing::PrintToString(s);
    }
}

// A sequence cut by a read or a frame boundary is finished by the next; an ill-formed one fails
// the message with websocketpp's error, wherever the reads split the frames.
TEST(SioUtf8, FrameReaderKeepsWebsocketppsVerdictAcrossSplitReads)
{
    for (const Case &c : cases()) {
        const std::string text = std::string(20, 'x') + c.text + std::string(130, 'y');
        const size_t half = 20 + c.text.size() / 2 + 1;
        const std::string bytes = frame(text, true, false) + frame(text.substr(0, half), false, false)
                                  + frame(text.substr(half), true, true) + frame("after", true, false);
        for (size_t chunk = 1; chunk <= bytes.size(); chunk += chunk < 12 ? 1 : 37) {
            const std::string expected = readAll<websocketpp::config::asio_client>(bytes, chunk);
            ASSERT_EQ(readAll<PlainWebsocketConfig>(bytes, chunk), expected)
                << chunk << " " << testing::PrintToString(c.text);
            ASSERT_EQ(readAll<TlsWebsocketConfig>(bytes, chunk), expected)
                << chunk << " " << testing::PrintToString(c.text);
            EXPECT_EQ(expected.find("error:") == std::string::npos, c.valid) << testing::PrintToString(c.text);
        }
    }
}
