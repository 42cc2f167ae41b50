#include "logtext/LoggedMessage.h"

#include <QString>
#include <QStringList>
#include <gtest/gtest.h>

namespace {

struct Case {
    const char *name;
    std::string text;     // UTF-8
    std::string expected; // the logged form
};

std::string repeated(std::size_t n, char c)
{
    return std::string(n, c);
}

} // namespace

// Both encodings log a text the same way: whole and unchanged, escaped, or cut to its head.
TEST(LoggedMessage, CutsAndEscapesInBothEncodings)
{
    const std::string big = "{\"api\":\"" + repeated(20 * 1024 * 1024, 'y');
    const Case cases[] = {
        {"empty", "", ""},
        {"short", "{\"api\":\"join\"}", "{\"api\":\"join\"}"},
        {"just below the bound", repeated(10239, 'x'), repeated(10239, 'x')},
        {"at the bound", repeated(10240, 'x'), repeated(1024, 'x') + "... [cut: 10240 characters]"},
        {"20 MB", big, big.substr(0, 1024) + "... [cut: " + std::to_string(big.size()) + " characters]"},
        {"NUL", std::string("a\0b", 3), "a\\u0000b"},
        {"line ends and tab", "a\nb\r\nc\td", "a\\nb\\r\\nc\\td"},
        {"other controls", "\x1b[2J\x7f", "\\u001b[2J\\u007f"},
        {"escaped in the head of a cut", "\n" + repeated(20000, 'z'),
         "\\n" + repeated(1023, 'z') + "... [cut: 20001 characters]"},
        {"non-ASCII kept", "\xe4\xb8\xad\xe6\x96\x87", "\xe4\xb8\xad\xe6\x96\x87"},
    };
    for (const Case &c : cases) {
        EXPECT_EQ(loggedMessage(std::string_view(c.text)), c.expected) << c.name;
        const QString text = QString::fromUtf8(c.text.data(), int(c.text.size()));
        const QString expected = QString::fromUtf8(c.expected.data(), int(c.expected.size()));
        if (text.size() == int(c.text.size())) // ASCII only: both count the same units
            EXPECT_EQ(loggedMessage(text), expected) << c.name;
    }
}

// A cut never leaves half a character: neither a UTF-8 sequence nor a UTF-16 pair.
TEST(LoggedMessage, CutKeepsWholeCharacters)
{
    // 1023 ASCII bytes, then a 3-byte character across the cut at 1024.
    const std::string utf8 = repeated(1023, 'a') + "\xe4\xb8\xad" + repeated(20000, 'b');
    const std::string logged = loggedMessage(std::string_view(utf8));
    EXPECT_EQ(logged.substr(0, 1024), repeated(1023, 'a') + ".");
    EXPECT_EQ(QString::fromUtf8(logged.data(), int(logged.size())).toUtf8().toStdString(), logged);

    // 1023 units, then a surrogate pair across the cut.
    QString utf16 = QString(1023, QLatin1Char('a')) + QString::fromUtf8("\xf0\x9f\x98\x80") +
                    QString(20000, QLatin1Char('b'));
    const QString cut = loggedMessage(utf16);
    EXPECT_TRUE(cut.startsWith(QString(1023, QLatin1Char('a')) + QStringLiteral("... [cut: 21025 characters]")))
        << cut.mid(1000, 40).toStdString();
}

// A text logged as it stands is handed back without a copy.
TEST(LoggedMessage, PlainTextIsShared)
{
    const QString text = QStringLiteral("{\"api\":\"leave\"}");
    EXPECT_TRUE(loggedMessage(text).isSharedWith(text));
}

// A list reads as qDebug writes it, and is cut and escaped as one text: many short items are
// bounded as one long one.
TEST(LoggedMessage, AListIsWrittenAsOneText)
{
    EXPECT_EQ(loggedMessage(QStringList {}), QStringLiteral("()"));
    EXPECT_EQ(loggedMessage(QStringList {QStringLiteral("a"), QStringLiteral("b\nc")}), QStringLiteral("(a, b\\nc)"));
    QStringList many;
    for (int i = 0; i < 5000; ++i)
        many << QStringLiteral("ab");
    EXPECT_EQ(loggedMessage(many),
              QLatin1Char('(') + many.join(QStringLiteral(", ")).left(1024) +
                  QStringLiteral("... [cut: 19998 characters])"));
}
