#include "utils/log/SecretMask.h"

#include <QRegularExpression>
#include <QVector>

namespace {

// A secret's name; the rules below say what may stand before it, so "design" or "assign" never
// count. A quoted member name may end in token or password ("accessToken"); a bare word must be
// one of the names, or end in "_token" or "_password", so a method name such as updateToken stays.
#define SECRET_NAME "(\\w*token|\\w*password|usign|signkey|sign)"
#define SECRET_WORD "(token|password|usign|signkey|sign|\\w*_token|\\w*_password)"
// A JSON string's contents up to its closing quote (escapes included).
#define STRING_BODY "((?:[^\"\\\\]|\\\\.)*?)"

struct Rule
{
    QRegularExpression pattern;
    QString replacement;
};

const QVector<Rule> &rules()
{
    static const QVector<Rule> list = [] {
        const auto rule = [](const char *pattern, const char *replacement) {
            return Rule{QRegularExpression(QLatin1String(pattern), QRegularExpression::CaseInsensitiveOption),
                        QLatin1String(replacement)};
        };
        return QVector<Rule>{
            // "name":"value", also when escaped once or more: \"name\":\"value\".
            rule("(?<=\")" SECRET_NAME "((\\\\*)\"\\s*:\\s*\\3\")" STRING_BODY "(\\3\")", "\\1\\2***\\5"),
            // "name": 123
            rule("(?<=\")" SECRET_NAME "(\\\\*\"\\s*:\\s*)(-?[0-9][0-9.eE+-]*|true|false)", "\\1\\2***"),
            // "name:" "value", as a debug stream writes two texts.
            rule("(?<=\")" SECRET_NAME "([:=]\"\\s+\")" STRING_BODY "(\")", "\\1\\2***\\4"),
            // name = "value", name: \"value\"
            rule("(?<![A-Za-z0-9_\"\\\\])" SECRET_WORD "(\\s*[:=]\\s*(\\\\*)\")" STRING_BODY "(\\3\")", "\\1\\2***\\5"),
            // name=value (query strings and forms), name: value
            rule("(?<![A-Za-z0-9_\"\\\\])" SECRET_WORD "(\\s*[:=]\\s*)(?![\\\\\"\\s])([^\\s&,;\"'}\\]\\\\]+)", "\\1\\2***"),
            // Percent-encoded JSON and queries: %22name%22%3A%22value%22, name%3Dvalue
            rule("(?<=%22)" SECRET_NAME "(%22%3A%22)(.*?)(%22)", "\\1\\2***\\4"),
            rule("(?:(?<![A-Za-z0-9_])|(?<=%[0-9A-Fa-f]{2}))" SECRET_WORD "(%3D)((?:[^%&\\s]|%(?!26)[0-9A-F]{2})+)", "\\1\\2***"),
        };
    }();
    return list;
}

// Whether the text holds "token", "password" or "sign" in any case: one pass over ASCII.
bool mayHoldSecret(const QString &text)
{
    static const char *const words[] = {"token", "password", "sign"};
    const QChar *data = text.constData();
    const int size = text.size();
    for (int i = 0; i < size; ++i) {
        const ushort first = data[i].unicode() | 0x20;
        if (first != 't' && first != 'p' && first != 's')
            continue;
        for (const char *word : words) {
            int k = 0;
            while (word[k] && i + k < size && (data[i + k].unicode() | 0x20) == ushort(word[k]))
                ++k;
            if (!word[k])
                return true;
        }
    }
    return false;
}

} // namespace

QString maskSecrets(const QString &text)
{
    // Most lines name no secret at all; they pass without a regular expression.
    if (!mayHoldSecret(text))
        return text;
    QString masked = text;
    for (const Rule &rule : rules())
        masked.replace(rule.pattern, rule.replacement);
    return masked;
}
