#include "FlatRecord.h"

#include "sio/ByteScan.h"
#include "sio/Utf8.h"

#include <charconv>

namespace sendral {

namespace {

// Deeper values are left to cJSON, which allows more.
constexpr int kMaxDepth = 64;
// cJSON 1.7 reads at most this many characters of a number.
constexpr size_t kMaxNumberLength = 63;

const char *quoteOrBackslash(const char *s, const char *end)
{
    return sio::findByte<sio::kQuote | sio::kBackslash>(s, end);
}

unsigned hexValue(const char *s)
{
    unsigned v = 0;
    std::from_chars(s, s + 4, v, 16);
    return v;
}

// A string's bytes with their escapes decoded (they were checked while reading).
std::string decoded(std::string_view raw)
{
    std::string out;
    out.reserve(raw.size());
    const char *s = raw.data();
    const char *const end = s + raw.size();
    while (s != end) {
        const char *special = quoteOrBackslash(s, end);
        out.append(s, size_t(special - s));
        if (special == end)
            break;
        const char e = special[1];
        s = special + 2;
        switch (e) {
        case 'b': out += '\b'; break;
        case 'f': out += '\f'; break;
        case 'n': out += '\n'; break;
        case 'r': out += '\r'; break;
        case 't': out += '\t'; break;
        case 'u': {
            unsigned cp = hexValue(s);
            s += 4;
            if (cp >= 0xD800 && cp <= 0xDBFF) {
                cp = 0x10000 + ((cp - 0xD800) << 10) + (hexValue(s + 2) - 0xDC00);
                s += 6;
            }
            sio::appendUtf8(out, cp);
            break;
        }
        default:
            out += e;  // the quote, the backslash or the slash
        }
    }
    return out;
}

} // namespace

bool FlatRecord::read(std::string_view text)
{
    p_ = text.data();
    end_ = text.data() + text.size();
    members_.clear();
    members_.reserve(16);  // the channel's records have fewer members: one allocation
    skipSpace();
    if (p_ == end_ || *p_ != '{')
        return false;
    ++p_;
    skipSpace();
    if (p_ != end_ && *p_ == '}')
        return true;
    for (;;) {
        skipSpace();
        if (p_ == end_ || *p_ != '"')
            return false;
        const char *name = ++p_;
        while (p_ != end_ && *p_ != '"') {
            if (*p_ == '\\' || static_cast<unsigned char>(*p_) < 0x20)
                return false;
            ++p_;
        }
        if (p_ == end_)
            return false;
        Member member;
        member.name = std::string_view(name, size_t(p_ - name));
        ++p_;
        skipSpace();
        if (p_ == end_ || *p_ != ':')
            return false;
        ++p_;
        skipSpace();
        if (!value(&member, 1))
            return false;
        members_.push_back(member);
        skipSpace();
        if (p_ == end_)
            return false;
        if (*p_ == '}')
            return true;
        if (*p_ != ',')
            return false;
        ++p_;
    }
}

std::string FlatRecord::text(const char *name) const
{
    const Member *m = find(name);
    if (!m || m->kind != Kind::String)
        return std::string();
    std::string s = m->escaped ? decoded(m->raw) : std::string(m->raw);
    const size_t nul = s.find('\0');
    if (nul != std::string::npos)
        s.resize(nul);
    return s;
}

bool FlatRecord::number(const char *name, double *value) const
{
    const Member *m = find(name);
    if (!m || m->kind != Kind::Number)
        return false;
    *value = m->number;
    return true;
}

const FlatRecord::Member *FlatRecord::find(const char *name) const
{
    const std::string_view wanted(name);
    for (const Member &m : members_) {
        if (m.name == wanted)
            return &m;
    }
    return nullptr;
}

void FlatRecord::skipSpace()
{
    while (p_ != end_ && (*p_ == ' ' || *p_ == '\t' || *p_ == '\n' || *p_ == '\r'))
        ++p_;
}

bool FlatRecord::value(Member *member, int depth)
{
    if (p_ == end_)
        return false;
    const char c = *p_;
    if (c == '"') {
        member->kind = Kind::String;
        return string(&member->raw, &member->escaped);
    }
    if (c == '-' || (c >= '0' && c <= '9')) {
        member->kind = Kind::Number;
        return number(&member->number);
    }
    member->kind = Kind::Other;
    if (c == '{' || c == '[')
        return container(depth + 1);
    for (const std::string_view word : {std::string_view("true"), std::string_view("false"), std::string_view("null")}) {
        if (size_t(end_ - p_) >= word.size() && std::string_view(p_, word.size()) == word) {
            p_ += word.size();
            return true;
        }
    }
    return false;
}

bool FlatRecord::string(std::string_view *raw, bool *escaped)
{
    const char *start = ++p_;
    *escaped = false;
    for (;;) {
        p_ = quoteOrBackslash(p_, end_);
        if (p_ == end_)
            return false;
        if (*p_ == '"')
            break;
        *escaped = true;
        if (!escape())
            return false;
    }
    *raw = std::string_view(start, size_t(p_ - start));
    ++p_;
    return true;
}

// One escape at the backslash: the short ones, and \u with four hex digits, a high surrogate
// only with its low one behind it (cJSON refuses the whole text otherwise).
bool FlatRecord::escape()
{
    if (end_ - p_ < 2)
        return false;
    const char e = p_[1];
    p_ += 2;
    switch (e) {
    case '"': case '\\': case '/': case 'b': case 'f': case 'n': case 'r': case 't':
        return true;
    case 'u':
        break;
    default:
        return false;
    }
    unsigned code = 0;
    if (!hex4(&code) || (code >= 0xDC00 && code <= 0xDFFF))
        return false;
    if (code < 0xD800 || code > 0xDBFF)
        return true;
    if (end_ - p_ < 2 || p_[0] != '\\' || p_[1] != 'u')
        return false;
    p_ += 2;
    return hex4(&code) && code >= 0xDC00 && code <= 0xDFFF;
}

bool FlatRecord::hex4(unsigned *code)
{
    if (end_ - p_ < 4)
        return false;
    for (int i = 0; i < 4; ++i) {
        const char c = p_[i];
        if (!((c >= '0' && c <= '9') || (c >= 'a' && c <= 'f') || (c >= 'A' && c <= 'F')))
            return false;
    }
    *code = hexValue(p_);
    p_ += 4;
    return true;
}

bool FlatRecord::number(double *value)
{
    const char *start = p_;
    const auto digits = [this] {
        const char *first = p_;
        while (p_ != end_ && *p_ >= '0' && *p_ <= '9')
            ++p_;
        return p_ != first;
    };
    if (*p_ == '-')
        ++p_;
    if (p_ != end_ && *p_ == '0')
        ++p_;
    else if (!digits())
        return false;
    if (p_ != end_ && *p_ == '.') {
        ++p_;
        if (!digits())
            return false;
    }
    if (p_ != end_ && (*p_ == 'e' || *p_ == 'E')) {
        ++p_;
        if (p_ != end_ && (*p_ == '+' || *p_ == '-'))
            ++p_;
        if (!digits())
            return false;
    }
    if (size_t(p_ - start) > kMaxNumberLength)
        return false;
    const auto r = std::from_chars(start, p_, *value);
    return r.ec == std::errc() && r.ptr == p_;
}

bool FlatRecord::container(int depth)
{
    if (depth > kMaxDepth)
        return false;
    const char close = *p_ == '{' ? '}' : ']';
    ++p_;
    skipSpace();
    if (p_ != end_ && *p_ == close) {
        ++p_;
        return true;
    }
    for (;;) {
        skipSpace();
        Member item;
        if (close == '}') {
            std::string_view name;
            bool escaped = false;
            if (p_ == end_ || *p_ != '"' || !string(&name, &escaped))
                return false;
            skipSpace();
            if (p_ == end_ || *p_ != ':')
                return false;
            ++p_;
            skipSpace();
        }
        if (!value(&item, depth))
            return false;
        skipSpace();
        if (p_ == end_)
            return false;
        if (*p_ == close) {
            ++p_;
            return true;
        }
        if (*p_ != ',')
            return false;
        ++p_;
    }
}

} // namespace sendral
