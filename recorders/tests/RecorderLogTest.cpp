// The recorder log: records as the client's log writes them, lines in the recorder's form, and
// nothing before the log is open.
#include "RecorderLog.h"
#include "TestSupport.h"
#include "utils/crypto/StringCipher.h"

#include <QDebug>
#include <QDir>
#include <QRegularExpression>
#include <QTemporaryDir>
#include <QtEndian>
#include <gtest/gtest.h>

namespace {

// The lines of a log file, decrypted record by record.
QStringList readRecords(const QByteArray &bytes, const QByteArray &key, QList<int> *sizes = nullptr)
{
    QStringList lines;
    int pos = 0;
    while (pos + 4 <= bytes.size()) {
        const qint32 length = qFromBigEndian<qint32>(reinterpret_cast<const uchar *>(bytes.constData() + pos));
        if (sizes)
            sizes->append(length);
        lines.append(aesDecryptQString(bytes.mid(pos + 4, length), key));
        pos += 4 + length;
    }
    return lines;
}

} // namespace

TEST(RecorderLog, RecordsArePaddedToWholeBlocksAndEndInALineFeed)
{
    QTemporaryDir dir;
    const QByteArray key = QByteArray::fromHex("00112233445566778899aabbccddeeff");
    recorder::FileWriter writer(key);
    ASSERT_TRUE(writer.open(dir.filePath("log.txt"), true));
    writer.write(QStringLiteral("0123456789abcde"));   // 16 bytes with its line feed
    writer.write(QStringLiteral("0123456789abcdef"));  // 17
    writer.write(QStringLiteral("ends in a feed\n"));  // no second one
    writer.close();
    QList<int> sizes;
    const QStringList lines = readRecords(qortest::readFile(dir.filePath("log.txt")), key, &sizes);
    EXPECT_EQ(sizes, QList<int>({16, 32, 16}));
    EXPECT_EQ(lines, QStringList({"0123456789abcde\n", "0123456789abcdef\n", "ends in a feed\n"}));
}

TEST(RecorderLog, LinesCarryLevelTimeAndThreadAndNothingIsKeptBeforeTheStart)
{
    QTemporaryDir dir;
    const QByteArray key = recorder::logKey(dir.filePath("missing-app.ini"));
    EXPECT_EQ(key, defaultStringCipherKey());
    qInstallMessageHandler(recorder::messageHandler);
    qDebug() << "before the start";
    recorder::initLog(dir.filePath("zegoreclog"), QStringLiteral("/zegor_"), key);
    qWarning() << "sdk EnableMic fail";
    qInfo() << "info line";
    recorder::LogRecorder::stop();
    qDebug() << "after the stop";
    qInstallMessageHandler(nullptr);

    const QStringList files = QDir(dir.filePath("zegoreclog")).entryList({"zegor_*.txt"});
    ASSERT_EQ(files.size(), 1);
    EXPECT_TRUE(QRegularExpression("^zegor_\\d{4}_\\d\\d_\\d\\d_\\d\\d_\\d\\d_\\d\\d\\.txt$").match(files.first()).hasMatch());
    const QStringList lines = readRecords(qortest::readFile(dir.filePath("zegoreclog/" + files.first())), key);
    ASSERT_EQ(lines.size(), 2) << lines.join("").toStdString();
    EXPECT_TRUE(QRegularExpression("^\\[WARNING\\]\\[\\d{4}-\\d\\d-\\d\\dT\\d\\d:\\d\\d:\\d\\d\\]\\[\\d+\\]sdk EnableMic fail\n$")
                    .match(lines.at(0))
                    .hasMatch())
        << lines.at(0).toStdString();
    EXPECT_TRUE(lines.at(1).startsWith("[INFO]["));
}

TEST(RecorderLog, TheKeySettingBesideTheProgramIsUsed)
{
    QTemporaryDir dir;
    const struct
    {
        const char *settings;
        QByteArray key;
    } rows[] = {
        {R"({"stringCipherKey":"00112233445566778899aabbccddeeff"})", QByteArray::fromHex("00112233445566778899aabbccddeeff")},
        {R"({"stringCipherKey":"sixteen bytes!!!"})", QByteArray("sixteen bytes!!!")},
        {R"({"stringCipherKey":"short"})", defaultStringCipherKey()},
        {"not json", defaultStringCipherKey()},
    };
    for (const auto &row : rows) {
        ASSERT_TRUE(qortest::writeFile(dir.filePath("app.ini"), row.settings));
        EXPECT_EQ(recorder::logKey(dir.filePath("app.ini")), row.key) << row.settings;
    }
}

TEST(RecorderLog, ALogFolderThatCannotBeMadeLeavesNoFileAndTheProgramLogsOn)
{
    QTemporaryDir dir;
    ASSERT_TRUE(qortest::writeFile(dir.filePath("taken"), "a file where the log folder should be"));
    qInstallMessageHandler(recorder::messageHandler);
    recorder::initLog(dir.filePath("taken/zegoreclog"), QStringLiteral("/zegor_"), defaultStringCipherKey());
    qWarning() << "sdk EnableMic fail";
    qDebug() << "still running";
    recorder::LogRecorder::stop();
    qInstallMessageHandler(nullptr);
    EXPECT_EQ(QDir(dir.path()).entryList(QDir::AllEntries | QDir::NoDotAndDotDot), QStringList({"taken"}));
    EXPECT_EQ(qortest::readFile(dir.filePath("taken")), QByteArray("a file where the log folder should be"));
}
