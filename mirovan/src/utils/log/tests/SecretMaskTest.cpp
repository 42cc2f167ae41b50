/*
 * Checks the masking of secrets in log text from both sides: values of secret keys turn into "***"
 * in every spelling listed, and texts that only resemble such keys come back unchanged.
 */
#include "utils/log/SecretMask.h"

#include <gtest/gtest.h>

TEST(SecretMask, SecretValuesBecomeStars)
{
    // Only the value changes; quotes, spaces and escapes around it stay. An unquoted number such
    // as 12345 becomes bare stars, and the end of a value follows its spelling: a quote with the
    // same escaping, "&", ";", a space, or %22 and %26 in encoded text.
    const struct {
        const char *in;
        const char *out;
    } cases[] = {
        {R"({"token":"abc","name":"n"})", R"({"token":"***","name":"n"})"},
        {R"({"Token" : "a\"b", "k":1})", R"({"Token" : "***", "k":1})"},
        {R"(data={\"usign\":\"xyz\",\"k\":1})", R"(data={\"usign\":\"***\",\"k\":1})"},
        {R"({\\\"password\\\":\\\"p\\\"})", R"({\\\"password\\\":\\\"***\\\"})"},
        {R"({"sign": 12345, "n":2})", R"({"sign": ***, "n":2})"},
        {R"({"accessToken":"q","signKey":"k"})", R"({"accessToken":"***","signKey":"***"})"},
        {"GET /api?a=1&token=abc&sign=d-e_f HTTP", "GET /api?a=1&token=***&sign=*** HTTP"},
        {"refresh_token=r1;next", "refresh_token=***;next"},
        {"Login::run: password: hunter2 next", "Login::run: password: *** next"},
        {R"("password:" "hunter2" "x")", R"("password:" "***" "x")"},
        {R"(usign = "u s")", R"(usign = "***")"},
        {"nbcr://open?data=%7B%22token%22%3A%22abc%22%7D", "nbcr://open?data=%7B%22token%22%3A%22***%22%7D"},
        {"next=%2Fa%3Fusign%3Dabc%26x%3D1", "next=%2Fa%3Fusign%3D***%26x%3D1"},
    };
    for (const auto &c : cases)
        EXPECT_EQ(maskSecrets(QString::fromUtf8(c.in)), QString::fromUtf8(c.out)) << c.in;
}

TEST(SecretMask, OtherTextsStayAsTheyAre)
{
    // Here "sign" is only part of a longer word, as in "design=blue", or a word such as
    // "updateToken:" is a method name before ordinary text.
    const char *const texts[] = {
        "BusinessService::updateToken: start",
        "BusinessService::updateToken: -- net error",
        "design=blue&assign: me",
        R"({"tokenExpire":100,"signature":"s","designer":"d"})",
        "NotificationCenter::signal_abnormal_log_report",
        "token refreshed",
        "",
    };
    for (const char *text : texts)
        EXPECT_EQ(maskSecrets(QString::fromUtf8(text)), QString::fromUtf8(text)) << text;
}
