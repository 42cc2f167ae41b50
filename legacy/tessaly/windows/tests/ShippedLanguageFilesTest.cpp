// The language files shipped beside the program: CRLF lines of "id=text" in UTF-8, a text for
// every id the client shows, and in the formatted texts exactly the conversions the code fills in.
#include <gtest/gtest.h>

#include <QFile>
#include <QRegularExpression>
#include <QString>
#include <QStringList>

#include <map>
#include <set>

namespace {

const char *const kShipped[] = {"SimpleChinese", "English"};

// Every id the client asks the table for. 15 and 16 (two join refusals) have no text yet: the
// client then words them with text 17 and the code.
const int kShownIds[] = {
    0,   1,   2,   3,   6,   9,   10,  11,  12,  13,  17,  18,  19,  20,  21,  22,  23,  24,  25,  26,
    28,  29,  30,  35,  36,  40,  42,  44,  45,  46,  47,  70,  71,  76,  77,  78,  81,  82,  83,  85,
    100, 110, 111, 112, 113, 114, 115, 116, 118, 119, 120, 121, 122, 123, 124, 125, 126, 127, 132, 133,
    135, 137, 138, 139, 140, 141, 142, 143, 144, 145, 146, 147, 148, 149, 150, 152, 153, 154, 157, 158,
    159, 160, 163, 164, 200, 201, 250, 251, 252, 350, 351, 352, 356, 357, 358, 359, 362, 363, 364, 367,
    400, 401, 402, 404, 406, 408, 409, 500, 501, 502, 552, 750, 751, 800, 801, 802, 850, 851, 852, 901,
    953,
};

// The texts used as formats and what the code passes them; every other text is shown as it is or
// joined to other text, so a conversion in it would be printed raw or misread.
const std::map<int, QStringList> kFormats = {
    {850, {"%d", "%d"}}, // answered, total
    {851, {"%d", "%%"}}, // accuracy percent
    {852, {"%s"}},       // the correct letters
    {901, {"%d"}},       // the speaker limit
};

struct Shipped
{
    QByteArray raw;
    std::map<int, QString> texts;
    QStringList faults;
};

Shipped readShipped(const QString &name)
{
    Shipped out;
    QFile file(QStringLiteral(TESSALY_SKIN_DIR "/Language/") + name);
    if (!file.open(QIODevice::ReadOnly)) {
        out.faults << QStringLiteral("cannot open");
        return out;
    }
    out.raw = file.readAll();
    if (!out.raw.endsWith("\r\n"))
        out.faults << QStringLiteral("the last line has no CRLF");
    QStringList lines = QString::fromUtf8(out.raw).split(QStringLiteral("\r\n"));
    lines.removeLast();
    for (const QString &line : lines) {
        const int equals = line.indexOf(QLatin1Char('='));
        bool number = false;
        const int id = line.left(equals).toInt(&number);
        if (equals <= 0 || !number || line.contains(QLatin1Char('\n')) || line.contains(QLatin1Char('\r')))
            out.faults << QStringLiteral("not an id=text line: ") + line;
        else if (out.texts.count(id))
            out.faults << QStringLiteral("id %1 twice").arg(id);
        else if (line.mid(equals + 1).trimmed().isEmpty())
            out.faults << QStringLiteral("id %1 has no text").arg(id);
        else
            out.texts[id] = line.mid(equals + 1).trimmed();
    }
    return out;
}

QStringList conversions(const QString &text)
{
    static const QRegularExpression conversion(QStringLiteral("%[-+ #0-9.]*[a-zA-Z%]"));
    QStringList found;
    for (auto it = conversion.globalMatch(text); it.hasNext();)
        found << it.next().captured();
    return found;
}

} // namespace

TEST(ShippedLanguageFilesTest, AreCrlfLinesOfIdAndTextInUtf8)
{
    for (const char *name : kShipped) {
        SCOPED_TRACE(name);
        const Shipped shipped = readShipped(QString::fromLatin1(name));
        EXPECT_TRUE(shipped.faults.isEmpty()) << shipped.faults.join(QLatin1Char('\n')).toStdString();
        EXPECT_EQ(QString::fromUtf8(shipped.raw).toUtf8(), shipped.raw) << "valid UTF-8 throughout";
    }
}

TEST(ShippedLanguageFilesTest, HaveATextForEveryIdTheClientShowsAndTheSameIdsInEachLanguage)
{
    std::map<QString, std::set<int>> ids;
    for (const char *name : kShipped) {
        SCOPED_TRACE(name);
        const Shipped shipped = readShipped(QString::fromLatin1(name));
        for (const int id : kShownIds)
            EXPECT_TRUE(shipped.texts.count(id)) << "no text " << id;
        for (const auto &entry : shipped.texts)
            ids[QString::fromLatin1(name)].insert(entry.first);
    }
    EXPECT_EQ(ids[QStringLiteral("English")], ids[QStringLiteral("SimpleChinese")]);
}

TEST(ShippedLanguageFilesTest, CarryExactlyTheConversionsTheCodeFillsIn)
{
    for (const char *name : kShipped) {
        SCOPED_TRACE(name);
        for (const auto &[id, text] : readShipped(QString::fromLatin1(name)).texts) {
            const auto format = kFormats.find(id);
            EXPECT_EQ(conversions(text), format == kFormats.end() ? QStringList() : format->second)
                << "text " << id << ": " << text.toStdString();
        }
    }
}
