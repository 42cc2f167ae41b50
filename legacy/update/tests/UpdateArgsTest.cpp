// The command line's four fields.
#include "UpdateArgs.h"

#include <gtest/gtest.h>

using update::parseUpdateArgs;

TEST(UpdateArgs, FieldsAreSplitAtTheFirstThreeSemicolonsAndTrimmed)
{
    const struct
    {
        const wchar_t *line;
        const wchar_t *url, *name, *path, *args;
    } cases[] = {
        {L"", L"", L"", L"", L""},
        {L"  http://h/a.exe  ", L"http://h/a.exe", L"", L"", L""},
        {L" http://h/a.exe ; Tessaly直播 ", L"http://h/a.exe", L"Tessaly直播", L"", L""},
        {L" u ; n ; /opt/t/tessaly ", L"u", L"n", L"/opt/t/tessaly", L""},
        {L" u;n;/p; a \"b c\";d;e ", L"u", L"n", L"/p", L"a \"b c\";d;e"},
        {L";;;", L"", L"", L"", L""},
    };
    for (const auto &c : cases) {
        const update::UpdateRequest r = parseUpdateArgs(c.line);
        EXPECT_EQ(r.url, c.url);
        EXPECT_EQ(r.displayName, c.name);
        EXPECT_EQ(r.clientPath, c.path);
        EXPECT_EQ(r.clientArguments, c.args);
    }
    // The writers' blank in front is not part of the argument string.
    EXPECT_EQ(update::argumentString({"update", " u;n", "x"}), L"u;n x");
    EXPECT_EQ(update::argumentString({"update", " \t u; n "}), L"u; n ");
    EXPECT_EQ(update::argumentString({"update", "  "}), L"");
    EXPECT_EQ(update::argumentString({"update"}), L"");
}
