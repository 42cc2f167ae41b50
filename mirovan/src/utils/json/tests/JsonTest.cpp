/*
 * Builds Json objects from literal texts and reads them back through the keyed getters, checking
 * which value each kind of member gives. A getter takes its member out, so the order of the reads
 * within a test matters and a second read shows the fallback. The constructor returns no status,
 * so a bad text shows itself as an empty object and as a debug line, which LogCapture collects.
 * The last tests cover the static helpers, which build a variant map or handle a single value
 * without a Json object.
 */
#include "utils/json/Json.h"

#include "TestSupport.h"

#include <QJsonArray>
#include <QJsonDocument>

#include <gtest/gtest.h>

// The default 7 differs from the stored 1, so the second read proves that the member is gone and
// not just read again.
TEST(Json, GetterTakesTheMemberOut)
{
    Json json(QStringLiteral(R"({"a":1,"s":"x","o":{"k":1},"l":[1]})"));
    EXPECT_EQ(json.getInt(QStringLiteral("a"), 7), 1);
    EXPECT_EQ(json.getInt(QStringLiteral("a"), 7), 7);
    EXPECT_FALSE(json.contains(QStringLiteral("a")));

    EXPECT_TRUE(json.contains(QStringLiteral("s")));
    EXPECT_TRUE(json.contains(QStringLiteral("s"))); // contains() leaves it in place
    EXPECT_EQ(json.getString(QStringLiteral("s")), QStringLiteral("x"));
    EXPECT_EQ(json.getString(QStringLiteral("s")), QString());

    EXPECT_EQ(json.getArray(QStringLiteral("l")).size(), 1);
    EXPECT_TRUE(json.getArray(QStringLiteral("l")).isEmpty());
    EXPECT_TRUE(json.getVariant(QStringLiteral("o")).isValid());
    // A missing key gives an invalid QVariant, which tells it apart from a member that is present.
    EXPECT_FALSE(json.getVariant(QStringLiteral("o")).isValid());
    // All four members have been read by now, so nothing is left to convert.
    EXPECT_TRUE(json.toStringHash().isEmpty());
}

// A default is used for a missing member or one that is neither text nor number. Text that is no
// number gives 0 instead.
TEST(Json, IntegerGettersConvertByMemberType)
{
    Json json(QStringLiteral(R"({"n":3.9,"neg":-3.9,"s":"5","bad":"5x","b":true,"big":1e30,"u":"42","un":-1,"i64":"9007199254740993"})"));
    EXPECT_EQ(json.getInt(QStringLiteral("n"), 9), 3);
    // Truncation goes toward zero; rounding down would give -4.
    EXPECT_EQ(json.getInt(QStringLiteral("neg"), 9), -3);
    EXPECT_EQ(json.getInt(QStringLiteral("s"), 9), 5);
    // The whole text must be a number: "5x" is not read as 5, and the result is 0 rather than the
    // default 9.
    EXPECT_EQ(json.getInt(QStringLiteral("bad"), 9), 0);
    EXPECT_EQ(json.getInt(QStringLiteral("b"), 9), 9);
    // 1e30 is clamped to the top of the range, since converting such a double to int directly is
    // undefined. In the same way -1 read as unsigned becomes 0, the bottom of its range.
    EXPECT_EQ(json.getInt(QStringLiteral("big"), 9), std::numeric_limits<int>::max());
    EXPECT_EQ(json.getUInt(QStringLiteral("u")), 42u);
    EXPECT_EQ(json.getUInt(QStringLiteral("un")), 0u);
    EXPECT_EQ(json.getUInt(QStringLiteral("absent")), 0u);
    // This is 2^53 + 1, which a double cannot hold. Sent as text it is converted straight to a
    // 64-bit integer and keeps its last digit.
    EXPECT_EQ(json.getInt64(QStringLiteral("i64"), 1), Q_INT64_C(9007199254740993));
    EXPECT_EQ(json.getInt64(QStringLiteral("absent"), -2), -2);
}

TEST(Json, DoubleGetterConvertsTextAndNumbers)
{
    Json json(QStringLiteral(R"({"d":2.5,"s":"1.25","bad":"x","o":{}})"));
    EXPECT_DOUBLE_EQ(json.getDouble(QStringLiteral("d"), 9), 2.5);
    EXPECT_DOUBLE_EQ(json.getDouble(QStringLiteral("s"), 9), 1.25);
    // Unreadable text gives 0.0, while an object, like a missing member, gives the default 9.
    EXPECT_DOUBLE_EQ(json.getDouble(QStringLiteral("bad"), 9), 0.0);
    EXPECT_DOUBLE_EQ(json.getDouble(QStringLiteral("o"), 9), 9.0);
    EXPECT_DOUBLE_EQ(json.getDouble(QStringLiteral("absent"), 9), 9.0);
}

// Each result of 0.0 is told apart from a fallback by the default 9. Blanks around a number are
// accepted; a decimal comma, a value too large for a double and the words for infinity and
// not-a-number are not.
TEST(Json, DoubleGetterReadsOnlyDecimalTextsAsNumbers)
{
    const struct {
        const char *text;
        double number;
    } cases[] = {
        {" 2.5 ", 2.5}, {"-1e3", -1000.0}, {"nan", 0.0}, {"NaN", 0.0},
        {"inf", 0.0},   {"-inf", 0.0},     {"1e999", 0.0}, {"1,5", 0.0},
    };
    for (const auto &c : cases) {
        SCOPED_TRACE(c.text);
        // Building the text through QJsonDocument puts the quotes in, so the getter meets a string
        // member and not a bare number.
        Json json(QString::fromUtf8(QJsonDocument(QJsonObject{{QStringLiteral("v"), QString::fromLatin1(c.text)}}).toJson()));
        EXPECT_EQ(json.getDouble(QStringLiteral("v"), 9), c.number);
    }
}

TEST(Json, StringGetterRendersEveryType)
{
    Json json(QStringLiteral(R"({"i":12,"f":3.5,"id":1234567890123,"t":true,"o":{"k":"v"},"a":[1],"z":null})"));
    EXPECT_EQ(json.getString(QStringLiteral("i")), QStringLiteral("12"));
    EXPECT_EQ(json.getString(QStringLiteral("f")), QStringLiteral("3.5"));
    // Larger than 32 bits but below 2^53, so it is written through qint64 without losing a digit.
    EXPECT_EQ(json.getString(QStringLiteral("id")), QStringLiteral("1234567890123"));
    EXPECT_EQ(json.getString(QStringLiteral("t")), QStringLiteral("true"));
    // Objects come out indented by four spaces and end in a newline; callers that compare texts
    // must allow for that.
    EXPECT_EQ(json.getString(QStringLiteral("o")), QStringLiteral("{\n    \"k\": \"v\"\n}\n"));
    // Arrays and null have no text form here and give an empty string; the elements of an array
    // are read with getArray.
    EXPECT_EQ(json.getString(QStringLiteral("a")), QString());
    EXPECT_EQ(json.getString(QStringLiteral("z")), QString());
}

// Whole numbers with trailing zeros are ids and counts too: decimal digits, never an exponent.
TEST(Json, WholeNumbersAreDecimalDigits)
{
    // The form depends on the value, not on how it was written: 2.5e6 is whole and gives 2500000.
    // 0.000001 is not whole, and 1e30 is beyond 2^53, so both take the shortest text of the
    // double.
    const struct
    {
        const char *number;
        const char *text;
    } cases[] = {
        {"1000000", "1000000"}, {"120000000", "120000000"}, {"-2000000", "-2000000"},
        {"100000000000", "100000000000"}, {"1e6", "1000000"}, {"0", "0"},
        {"2.5e6", "2500000"}, {"0.000001", "1e-06"}, {"1e30", "1e+30"},
    };
    for (const auto &item : cases) {
        SCOPED_TRACE(item.number);
        Json json(QStringLiteral("{\"n\":%1}").arg(QLatin1String(item.number)));
        // The hash is checked first because it leaves the member in place; getString on the next
        // line removes it.
        EXPECT_EQ(json.toStringHash().value(QStringLiteral("n")), QLatin1String(item.text));
        EXPECT_EQ(json.getString(QStringLiteral("n")), QLatin1String(item.text));
    }
}

TEST(Json, ObjectTextIsIndentedJsonOrTheMemberAsText)
{
    Json json(QStringLiteral(R"({"o":{"k":1},"n":5})"));
    EXPECT_EQ(json.getObjectText(QStringLiteral("o")), QStringLiteral("{\n    \"k\": 1\n}\n"));
    EXPECT_EQ(json.getObjectText(QStringLiteral("n")), QStringLiteral("5"));
    // The first read took the object out, so this one gives an empty text.
    EXPECT_EQ(json.getObjectText(QStringLiteral("o")), QString());
}

TEST(Json, ArrayGetterGivesElementsOnlyForArrays)
{
    Json json(QStringLiteral(R"({"a":[1,"x",{"k":2}],"s":"[1]"})"));
    const QVariantList list = json.getArray(QStringLiteral("a"));
    ASSERT_EQ(list.size(), 3);
    EXPECT_EQ(list.at(1).toString(), QStringLiteral("x"));
    EXPECT_EQ(list.at(2).toMap().value(QStringLiteral("k")).toInt(), 2);
    // A string that looks like an array is not parsed and gives an empty list.
    EXPECT_TRUE(json.getArray(QStringLiteral("s")).isEmpty());
}

TEST(Json, StringHashConvertsWithoutRemoving)
{
    Json json(QStringLiteral(R"({"a":1,"b":"x","c":false})"));
    const QHash<QString, QString> hash = json.toStringHash();
    EXPECT_EQ(hash.value(QStringLiteral("a")), QStringLiteral("1"));
    EXPECT_EQ(hash.value(QStringLiteral("b")), QStringLiteral("x"));
    EXPECT_EQ(hash.value(QStringLiteral("c")), QStringLiteral("false"));
    EXPECT_TRUE(json.contains(QStringLiteral("a")));
}

TEST(Json, BadTextGivesEmptyObjectAndOneShortLogLine)
{
    qortest::LogCapture capture;
    Json array(QStringLiteral("[1,2]"));
    // An array is valid JSON, so nothing is logged, yet the object stays empty because the top
    // level is not an object.
    EXPECT_TRUE(capture.messages().isEmpty());
    EXPECT_TRUE(array.toStringHash().isEmpty());

    // The line names the length and the place of the fault, never the text.
    const struct {
        const char *name;
        QString text;
    } cases[] = {
        {"not json", QStringLiteral("{not json")},
        {"20 MB not json", QStringLiteral("{\"api\":\"") + QString(20 * 1024 * 1024, QLatin1Char('y'))},
        {"NUL", QStringLiteral("{\"api\":") + QChar(0) + QStringLiteral("\"b\"}")},
        {"deep nesting", QString(100000, QLatin1Char('[')) + QString(100000, QLatin1Char(']'))},
    };
    for (const auto &c : cases) {
        // Drops the line of the case before, so that the count below is that of this text alone.
        capture.clear();
        Json bad(c.text);
        ASSERT_EQ(capture.messages().size(), 1) << c.name;
        const QString line = capture.messages().first();
        // Every text in the table is different, so even the large ones are really parsed and
        // report a place; a repeated large text would report "seen before" instead.
        EXPECT_TRUE(line.startsWith(QStringLiteral("parse json erro:length %1, at byte ").arg(c.text.size())))
            << c.name << ": " << line.toStdString();
        // The limit holds for the 20 MB text as well, which shows that the content does not reach
        // the log.
        EXPECT_LT(line.size(), 120) << c.name;
        EXPECT_FALSE(line.contains(QChar(0))) << c.name;
        EXPECT_EQ(bad.getInt(QStringLiteral("x"), 4), 4) << c.name;
    }
}

// One large message read by several Json objects is parsed once; each reader has its own copy.
TEST(Json, LargeTextReadAgainGivesTheSameObject)
{
    // At 100023 characters it is well over the 16384 from which a parse is remembered. Second
    // shares the storage of big and so takes the remembered result.
    const QString big = QStringLiteral("{\"api\":\"doc\",\"data\":\"%1\"}").arg(QString(100000, QLatin1Char('d')));
    Json first(big);
    Json second(big);
    EXPECT_EQ(first.getString(QStringLiteral("api")), QStringLiteral("doc"));
    // Taking "api" out of first must not touch second: the two start from one shared object, and a
    // removal detaches it.
    EXPECT_EQ(second.getString(QStringLiteral("api")), QStringLiteral("doc"));
    EXPECT_EQ(second.getString(QStringLiteral("data")).size(), 100000);

    // An equal text in other storage is parsed on its own and reads the same.
    QString copy = big;
    // Forces storage of its own, so the check for shared text fails and the content is parsed
    // again.
    copy.detach();
    Json third(copy);
    EXPECT_EQ(third.getString(QStringLiteral("data")).size(), 100000);

    qortest::LogCapture capture;
    // Without the closing brace the text is broken but still large enough to be remembered,
    // failure included.
    const QString bad = big.left(big.size() - 1);
    Json a(bad);
    Json b(bad);
    EXPECT_TRUE(a.toStringHash().isEmpty());
    EXPECT_TRUE(b.toStringHash().isEmpty());
    // One line from the parse and one from the remembered failure, so a bad text is reported for
    // each reader.
    EXPECT_EQ(capture.messages().size(), 2);
}

TEST(Json, MapBuildersGiveCompactJson)
{
    QVariantMap map;
    EXPECT_EQ(Json::mapToString(map), QStringLiteral("{}"));
    Json::insertInt(map, QStringLiteral("n"), 1);
    Json::insertInt(map, QStringLiteral("n"), 2); // replaces
    Json::insertString(map, QStringLiteral("s"), QStringLiteral("a \"q\""));
    Json::insertMap(map, QStringLiteral("m"), QVariantMap{{QStringLiteral("k"), 1}});
    Json::insertObject(map, QStringLiteral("o"), QJsonObject{{QStringLiteral("x"), true}});
    Json::insertList(map, QStringLiteral("l"), QVariantList{1, QStringLiteral("two")});
    // QVariantMap keeps its keys sorted, so the output runs l, m, n, o, s whatever the order of
    // the inserts.
    EXPECT_EQ(Json::mapToString(map),
              QStringLiteral(R"({"l":[1,"two"],"m":{"k":1},"n":2,"o":{"x":true},"s":"a \"q\""})"));
    Json::clearMap(map);
    EXPECT_TRUE(map.isEmpty());
}

TEST(Json, OneValueOfAnyKindParsesAndNothingElseDoes)
{
    struct Case {
        const char *text;
        bool parses;
        const char *compact; // the value written again, when it parses
    };
    const Case cases[] = {
        {R"({"a": [1, 2]})", true, R"({"a":[1,2]})"},
        {"[true, null]", true, "[true,null]"},
        {R"( "t\u00e9xt" )", true, "\"t\u00e9xt\""},
        {"-2.5", true, "-2.5"},
        {"false", true, "false"},
        {"null", true, "null"},
        {"", false, ""},
        {"1, 2", false, ""},
        {"{} {}", false, ""},
        {"text", false, ""},
        {"1]+[2", false, ""},
        {"{\"a\":", false, ""},
    };
    for (const Case &c : cases) {
        SCOPED_TRACE(c.text);
        // A marker value: on failure parseValue must leave the caller's variable as it was.
        QJsonValue value(QStringLiteral("untouched"));
        EXPECT_EQ(Json::parseValue(QByteArray(c.text), &value), c.parses);
        if (c.parses)
            EXPECT_EQ(Json::compactText(value), QString::fromUtf8(c.compact));
        else
            EXPECT_EQ(value, QJsonValue(QStringLiteral("untouched")));
    }
}
