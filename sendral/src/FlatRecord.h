#pragma once
// A quick reading of the flat records the channel receives with every message: the string and
// number members at the top of one JSON object, with the values cJSON gives them (a string up to
// its first NUL, escapes decoded; a number as a double; of repeated names the first). It reads
// only texts whose cJSON reading it is sure of and declines the others (anything but strict JSON,
// member names with escapes or control characters, lone surrogates, numbers beyond a double's
// range or longer than cJSON reads, deep nesting), which are left to cJSON. Text after the
// object is ignored, as cJSON ignores it.
#include <string>
#include <string_view>
#include <vector>

namespace sendral {

class FlatRecord
{
public:
    // True when the text holds one JSON object, read; false when declined.
    bool read(std::string_view text);
    // The named member's string; "" when there is none or it is no string.
    std::string text(const char *name) const;
    // False when there is no such member or it is no number.
    bool number(const char *name, double *value) const;

private:
    enum class Kind { String, Number, Other };
    struct Member
    {
        std::string_view name;
        Kind kind = Kind::Other;
        std::string_view raw;  // a string's bytes between its quotes
        bool escaped = false;
        double number = 0;
    };

    const Member *find(const char *name) const;
    void skipSpace();
    bool value(Member *member, int depth);
    bool string(std::string_view *raw, bool *escaped);
    bool escape();
    bool hex4(unsigned *code);
    bool number(double *value);
    bool container(int depth);

    const char *p_ = nullptr;
    const char *end_ = nullptr;
    std::vector<Member> members_;
};

} // namespace sendral
