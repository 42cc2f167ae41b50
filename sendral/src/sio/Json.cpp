#include "sio/Json.h"

#include "sio/ByteScan.h"
#include "sio/Utf8.h"

#include <charconv>
#include <cstdint>

namespace sio {

namespace {

class Reader
{
public:
    // build: make the tree; otherwise only check, and stop at the first null.
    Reader(std::string_view text, bool build) : p_(text.data()), end_(text.data() + text.size()), build_(build) {}

    bool document(MessagePtr *out)
    {
        skipSpace();
        if (!build_ && (p_ == end_ || *p_ != '{'))
            return fail("not an object");
        if (!value(out, 0))
            return false;
        skipSpace();
        return p_ == end_ || fail("text after the value");
    }

    const std::string &error() const { return error_; }

private:
    bool fail(const char *why)
    {
        if (error_.empty())
            error_ = why;
        return false;
    }

    void skipSpace()
    {
        while (p_ != end_ && (*p_ == ' ' || *p_ == '\t' || *p_ == '\n' || *p_ == '\r'))
            ++p_;
    }

    bool literal(const char *word, size_t size)
    {
        if (size_t(end_ - p_) < size || std::string_view(p_, size) != std::string_view(word, size))
            return fail("bad literal");
        p_ += size;
        return true;
    }

    bool value(MessagePtr *out, int depth)
    {
        if (p_ == end_)
            return fail("value expected");
        switch (*p_) {
        case '{':
            return object(out, depth + 1);
        case '[':
            return array(out, depth + 1);
        case '"': {
            std::string s;
            if (!string(build_ ? &s : nullptr))
                return false;
            if (build_)
                *out = Message::makeString(std::move(s));
            return true;
        }
        case 't':
            if (!literal("true", 4))
                return false;
            if (build_)
                *out = Message::makeBoolean(true);
            return true;
        case 'f':
            if (!literal("false", 5))
                return false;
            if (build_)
                *out = Message::makeBoolean(false);
            return true;
        case 'n':
            if (!literal("null", 4))
                return false;
            if (!build_)
                return fail("null");
            *out = Message::makeNull();
            return true;
        default:
            if (*p_ == '-' || (*p_ >= '0' && *p_ <= '9'))
                return number(out);
            return fail("unexpected character");
        }
    }

    bool object(MessagePtr *out, int depth)
    {
        if (depth > kMaxJsonDepth)
            return fail("nesting too deep");
        ++p_;
        Message::Object members;
        skipSpace();
        if (p_ != end_ && *p_ == '}') {
            ++p_;
            if (build_)
                *out = Message::makeObject(std::move(members));
            return true;
        }
        for (;;) {
            skipSpace();
            if (p_ == end_ || *p_ != '"')
                return fail("member name expected");
            std::string name;
            if (!string(build_ ? &name : nullptr))
                return false;
            skipSpace();
            if (p_ == end_ || *p_ != ':')
                return fail("colon expected");
            ++p_;
            skipSpace();
            MessagePtr member;
            if (!value(&member, depth))
                return false;
            if (build_)
                members[std::move(name)] = std::move(member);
            skipSpace();
            if (p_ != end_ && *p_ == ',') {
                ++p_;
                continue;
            }
            if (p_ != end_ && *p_ == '}') {
                ++p_;
                break;
            }
            return fail("comma or closing brace expected");
        }
        if (build_)
            *out = Message::makeObject(std::move(members));
        return true;
    }

    bool array(MessagePtr *out, int depth)
    {
        if (depth > kMaxJsonDepth)
            return fail("nesting too deep");
        ++p_;
        MessageList items;
        // Room for an event's name and its argument at once, the arrays read most.
        if (build_)
            items.reserve(2);
        skipSpace();
        if (p_ != end_ && *p_ == ']') {
            ++p_;
            if (build_)
                *out = Message::makeArray(std::move(items));
            return true;
        }
        for (;;) {
            skipSpace();
            MessagePtr item;
            if (!value(&item, depth))
                return false;
            if (build_)
                items.push_back(std::move(item));
            skipSpace();
            if (p_ != end_ && *p_ == ',') {
                ++p_;
                continue;
            }
            if (p_ != end_ && *p_ == ']') {
                ++p_;
                break;
            }
            return fail("comma or closing bracket expected");
        }
        if (build_)
            *out = Message::makeArray(std::move(items));
        return true;
    }

    static int hexDigit(char c)
    {
        if (c >= '0' && c <= '9')
            return c - '0';
        if (c >= 'a' && c <= 'f')
            return c - 'a' + 10;
        if (c >= 'A' && c <= 'F')
            return c - 'A' + 10;
        return -1;
    }

    bool hex4(unsigned *code)
    {
        if (end_ - p_ < 4)
            return fail("short unicode escape");
        unsigned v = 0;
        for (int i = 0; i < 4; ++i) {
            const int d = hexDigit(p_[i]);
            if (d < 0)
                return fail("bad unicode escape");
            v = v * 16 + unsigned(d);
        }
        p_ += 4;
        *code = v;
        return true;
    }

    // The bytes from p_ to the string's closing quote (its text is no longer), found by a quick
    // scan that steps over escaped characters; to the end of the input without one.
    size_t rawLength() const
    {
        const char *s = p_;
        for (;;) {
            s = findByte<kQuote | kBackslash>(s, end_);
            if (s == end_ || *s == '"')
                return size_t(s - p_);
            s = end_ - s > 2 ? s + 2 : end_;
        }
    }

    // out null: check only.
    bool string(std::string *out)
    {
        ++p_;
        if (out)
            out->reserve(rawLength());
        for (;;) {
            const char *run = p_;
            p_ = findByte<kQuote | kBackslash | kControl | kHigh>(p_, end_);
            if (out)
                out->append(run, size_t(p_ - run));
            if (p_ == end_)
                return fail("unterminated string");
            const auto c = static_cast<unsigned char>(*p_);
            if (c == '"') {
                ++p_;
                return true;
            }
            if (c < 0x20)
                return fail("control character in string");
            if (c >= 0x80) {
                const size_t n = utf8SequenceLength(p_, end_);
                if (n == 0)
                    return fail("invalid UTF-8");
                if (out)
                    out->append(p_, n);
                p_ += n;
                continue;
            }
            if (!escape(out))
                return false;
        }
    }

    bool escape(std::string *out)
    {
        ++p_;
        if (p_ == end_)
            return fail("unterminated escape");
        const char e = *p_++;
        char plain = 0;
        switch (e) {
        case '"': plain = '"'; break;
        case '\\': plain = '\\'; break;
        case '/': plain = '/'; break;
        case 'b': plain = '\b'; break;
        case 'f': plain = '\f'; break;
        case 'n': plain = '\n'; break;
        case 'r': plain = '\r'; break;
        case 't': plain = '\t'; break;
        case 'u': {
            unsigned cp = 0;
            if (!hex4(&cp))
                return false;
            if (cp >= 0xD800 && cp <= 0xDBFF && end_ - p_ >= 6 && p_[0] == '\\' && p_[1] == 'u') {
                const char *back = p_;
                p_ += 2;
                unsigned low = 0;
                if (!hex4(&low))
                    return false;
                if (low >= 0xDC00 && low <= 0xDFFF)
                    cp = 0x10000 + ((cp - 0xD800) << 10) + (low - 0xDC00);
                else
                    p_ = back;  // not a pair: the high half stands alone
            }
            if (cp >= 0xD800 && cp <= 0xDFFF) {
                // A lone surrogate has no UTF-8 form: read as U+FFFD, and not passed on as it is.
                if (!out)
                    return fail("lone surrogate");
                cp = 0xFFFD;
            }
            if (out)
                appendUtf8(*out, cp);
            return true;
        }
        default:
            return fail("bad escape");
        }
        if (out)
            *out += plain;
        return true;
    }

    bool number(MessagePtr *out)
    {
        const char *start = p_;
        bool integral = true;
        if (*p_ == '-')
            ++p_;
        if (p_ == end_)
            return fail("bad number");
        if (*p_ == '0') {
            ++p_;
        } else if (*p_ >= '1' && *p_ <= '9') {
            while (p_ != end_ && *p_ >= '0' && *p_ <= '9')
                ++p_;
        } else {
            return fail("bad number");
        }
        if (p_ != end_ && *p_ == '.') {
            integral = false;
            ++p_;
            if (p_ == end_ || *p_ < '0' || *p_ > '9')
                return fail("bad fraction");
            while (p_ != end_ && *p_ >= '0' && *p_ <= '9')
                ++p_;
        }
        if (p_ != end_ && (*p_ == 'e' || *p_ == 'E')) {
            integral = false;
            ++p_;
            if (p_ != end_ && (*p_ == '+' || *p_ == '-'))
                ++p_;
            if (p_ == end_ || *p_ < '0' || *p_ > '9')
                return fail("bad exponent");
            while (p_ != end_ && *p_ >= '0' && *p_ <= '9')
                ++p_;
        }
        if (integral && build_) {
            int64_t i = 0;
            const auto r = std::from_chars(start, p_, i);
            if (r.ec == std::errc() && r.ptr == p_) {
                *out = Message::makeInteger(i);
                return true;
            }
        }
        double d = 0;
        const auto r = std::from_chars(start, p_, d);
        if (r.ptr != p_)
            return fail("bad number");
        if (r.ec == std::errc::result_out_of_range) {
            // Too small reads as zero; too large is refused (there is no JSON for infinity).
            if (decimalMagnitude(start, p_) > 0)
                return fail("number out of range");
            d = *start == '-' ? -0.0 : 0.0;
        }
        if (build_)
            *out = Message::makeDouble(d);
        return true;
    }

    // Roughly the power of ten of a number text: digits before the point, less leading zeros
    // after it, plus the exponent.
    static long decimalMagnitude(const char *s, const char *e)
    {
        if (*s == '-')
            ++s;
        long magnitude = 0;
        while (s != e && *s == '0')
            ++s;
        while (s != e && *s >= '0' && *s <= '9') {
            ++magnitude;
            ++s;
        }
        if (s != e && *s == '.') {
            ++s;
            if (magnitude == 0) {
                while (s != e && *s == '0') {
                    --magnitude;
                    ++s;
                }
            }
            while (s != e && *s >= '0' && *s <= '9')
                ++s;
        }
        if (s != e && (*s == 'e' || *s == 'E')) {
            ++s;
            const bool negative = *s == '-';
            if (*s == '+' || *s == '-')
                ++s;
            long exponent = 0;
            while (s != e && exponent < 100000)
                exponent = exponent * 10 + (*s++ - '0');
            magnitude += negative ? -exponent : exponent;
        }
        return magnitude;
    }

    const char *p_;
    const char *end_;
    const bool build_;
    std::string error_;
};

} // namespace

bool parseJson(std::string_view text, MessagePtr *out, std::string *error)
{
    Reader reader(text, true);
    MessagePtr result;
    if (!reader.document(&result)) {
        if (error)
            *error = reader.error();
        return false;
    }
    *out = std::move(result);
    return true;
}

bool isObjectWithoutNulls(std::string_view text)
{
    return Reader(text, false).document(nullptr);
}

} // namespace sio
