// The file writer alone: record framing, length limits, short writes, the one-line report file.
#include "LogTestSupport.h"

#include "TestSupport.h"
#include "adapter/imsession/NotificationCenter.h"
#include "utils/crypto/StringCipher.h"
#include "utils/log/FileWriter.h"
#include "utils/log/ReportFileWriter.h"

#include <QDir>
#include <QFile>
#include <QTextCodec>

#include <gtest/gtest.h>

namespace {

// A file that takes at most `chunk` bytes per write and fails every write once `budget`
// bytes have gone in (a disk that fills up).
class ShortWriteFile : public QFile
{
public:
    ShortWriteFile(const QString &path, qint64 chunk, qint64 budget)
        : QFile(path), m_chunk(chunk), m_budget(budget)
    {
    }
    void setBudget(qint64 budget) { m_budget = budget; }

protected:
    qint64 writeData(const char *data, qint64 len) override
    {
        const qint64 n = qMin(qMin(len, m_chunk), m_budget);
        if (n <= 0)
            return -1;
        const qint64 written = QFile::writeData(data, n);
        if (written > 0)
            m_budget -= written;
        return written;
    }

private:
    qint64 m_chunk;
    qint64 m_budget;
};

class FileWriterTest : public ::testing::Test
{
protected:
    void SetUp() override
    {
        m_connection = QObject::connect(NotificationCenter::instance(), &NotificationCenter::signal_abnormal_log_report,
                                        [this](const QString &word) { m_words << word; });
    }
    void TearDown() override { QObject::disconnect(m_connection); }

    // A writer whose file is a ShortWriteFile, kept for the test to steer.
    std::unique_ptr<FileWriter> shortWriter(qint64 chunk, qint64 budget)
    {
        return std::make_unique<FileWriter>([this, chunk, budget](const QString &path) {
            m_file = std::make_shared<ShortWriteFile>(path, chunk, budget);
            return m_file;
        });
    }

    QString path() const { return m_env.path(QStringLiteral("log.txt")); }
    QByteArray bytes() const { return qortest::readFile(path()); }

    LogTestEnvironment m_env;
    QMetaObject::Connection m_connection;
    QStringList m_words;
    std::shared_ptr<ShortWriteFile> m_file;
};

} // namespace

TEST_F(FileWriterTest, EncryptedRecordsAreLengthPrefixedCipher)
{
    FileWriter writer;
    const QByteArray key = QByteArrayLiteral("0123456789abcdef");
    ASSERT_TRUE(writer.open(path(), true, key));
    writer.write(QStringLiteral("0123456789abcde")); // 16 bytes with its line feed: one block
    writer.write(QStringLiteral("0123456789abcdef\n")); // 17 bytes: two blocks
    writer.close();

    const QByteArray data = bytes();
    ASSERT_EQ(data.size(), 4 + 16 + 4 + 32);
    EXPECT_EQ(data.left(4), QByteArray("\0\0\0\x10", 4));
    EXPECT_EQ(data.mid(20, 4), QByteArray("\0\0\0\x20", 4));
    EXPECT_EQ(data.mid(4, 16), aesEncryptQString(QStringLiteral("0123456789abcde\n"), key));
    EXPECT_EQ(decodeRecords(data, key),
              QStringList({QStringLiteral("0123456789abcde\n"), QStringLiteral("0123456789abcdef\n")}));
}

TEST_F(FileWriterTest, OpenTruncatesAndASecondOpenChangesNothing)
{
    ASSERT_TRUE(qortest::writeFile(path(), "old content"));
    FileWriter writer;
    ASSERT_TRUE(writer.open(path(), false));
    EXPECT_TRUE(writer.open(m_env.path(QStringLiteral("other.txt")), true));
    writer.write(QStringLiteral("plain"));
    writer.close();
    EXPECT_EQ(bytes(), QByteArray("plain\r\n"));
    EXPECT_FALSE(QFile::exists(m_env.path(QStringLiteral("other.txt"))));
    EXPECT_FALSE(FileWriter().open(m_env.path(QStringLiteral("no/such/folder/x.txt")), false));
}

TEST_F(FileWriterTest, LongestEncryptedLineIsWrittenOneMoreIsDropped)
{
    FileWriter writer;
    ASSERT_TRUE(writer.open(path(), true));
    writer.write(QString(1048575, QLatin1Char('a'))); // 1048576 code units with the line feed
    EXPECT_TRUE(m_words.isEmpty());
    writer.write(QString(1048576, QLatin1Char('b')));
    EXPECT_EQ(m_words, QStringList{QStringLiteral("string-to-long-length")});
    // Short enough in code units, too long as cipher bytes (three UTF-8 bytes each).
    writer.write(QString(400000, QChar(0x8bfe)));
    EXPECT_EQ(m_words.last(), QStringLiteral("aesEncryptQString-to-long-length"));
    writer.close();

    bool whole = false;
    const QStringList lines = decodeRecords(bytes(), defaultStringCipherKey(), &whole);
    EXPECT_TRUE(whole);
    ASSERT_EQ(lines.size(), 1);
    EXPECT_EQ(lines[0].size(), 1048576);
}

TEST_F(FileWriterTest, ShortWritesStillGiveWholeRecords)
{
    auto writer = shortWriter(5, std::numeric_limits<qint64>::max());
    ASSERT_TRUE(writer->open(path(), true));
    for (int i = 0; i < 20; ++i)
        writer->write(QStringLiteral("line %1 with some length").arg(i));
    writer->close();
    bool whole = false;
    const QStringList lines = decodeRecords(bytes(), defaultStringCipherKey(), &whole);
    EXPECT_TRUE(whole);
    ASSERT_EQ(lines.size(), 20);
    EXPECT_EQ(lines[19], QStringLiteral("line 19 with some length\n"));
    EXPECT_TRUE(m_words.isEmpty());
}

TEST_F(FileWriterTest, FailedWriteTakesThePartialRecordBack)
{
    // The first record (4 + 16 bytes) fits, the second breaks off after 10 of its bytes.
    auto writer = shortWriter(7, 30);
    ASSERT_TRUE(writer->open(path(), true));
    writer->write(QStringLiteral("first"));
    writer->write(QStringLiteral("second, lost"));
    EXPECT_EQ(m_words, QStringList{QStringLiteral("log-write-not-enough-length")});
    EXPECT_EQ(bytes().size(), 20);
    m_file->setBudget(std::numeric_limits<qint64>::max()); // space again
    writer->write(QStringLiteral("third"));
    writer->close();

    bool whole = false;
    EXPECT_EQ(decodeRecords(bytes(), defaultStringCipherKey(), &whole),
              QStringList({QStringLiteral("first\n"), QStringLiteral("third\n")}));
    EXPECT_TRUE(whole);
}

TEST_F(FileWriterTest, ABatchCutShortKeepsItsWholeRecordsOnly)
{
    // One write carries three records of 20 bytes; the disk takes 50, cutting the third.
    auto writer = shortWriter(64, 50);
    ASSERT_TRUE(writer->open(path(), true));
    writer->writeLines({QStringLiteral("first"), QStringLiteral("second"), QStringLiteral("third, lost")});
    EXPECT_EQ(m_words, QStringList{QStringLiteral("log-write-not-enough-length")});
    EXPECT_EQ(bytes().size(), 40);
    m_file->setBudget(std::numeric_limits<qint64>::max());
    writer->writeLines({QStringLiteral("fourth"), QString(1048576, QLatin1Char('x')), QStringLiteral("fifth")});
    writer->close();

    bool whole = false;
    EXPECT_EQ(decodeRecords(bytes(), defaultStringCipherKey(), &whole),
              QStringList({QStringLiteral("first\n"), QStringLiteral("second\n"), QStringLiteral("fourth\n"),
                           QStringLiteral("fifth\n")}));
    EXPECT_TRUE(whole);
    EXPECT_EQ(m_words.last(), QStringLiteral("string-to-long-length")); // only the long line is left out
}

TEST_F(FileWriterTest, FailedPlainWriteLeavesWholeLines)
{
    auto writer = shortWriter(3, 9);
    ASSERT_TRUE(writer->open(path(), false));
    writer->write(QStringLiteral("one"));
    writer->write(QStringLiteral("two\n"));
    writer->write(QStringLiteral("three"));
    writer->close();
    EXPECT_EQ(bytes(), QByteArray("one\r\n"));
}

// Every line feed of a plain line is stored as CR LF and a line gets one when it has none, in
// the locale's encoding, whether the line goes through the single-feed path or not.
TEST_F(FileWriterTest, PlainLinesEndInCrLfWhereverTheirLineFeedsAre)
{
    const struct
    {
        const char *line;
        const char *stored;
    } cases[] = {
        {"a", "a\r\n"},
        {"a\n", "a\r\n"},
        {"", "\r\n"},
        {"\n", "\r\n"},
        {"a\nb", "a\r\nb\r\n"},
        {"a\n\n", "a\r\n\r\n"},
        {"\na", "\r\na\r\n"},
        {"x\r\ny", "x\r\r\ny\r\n"},
        {"\xe8\xaf\xbe \xf0\x9f\x98\x80", "\xe8\xaf\xbe \xf0\x9f\x98\x80\r\n"},
    };
    FileWriter writer;
    ASSERT_TRUE(writer.open(path(), false));
    QVector<QString> lines;
    QString stored;
    for (const auto &c : cases) {
        lines.append(QString::fromUtf8(c.line));
        stored += QString::fromUtf8(c.stored);
    }
    writer.writeLines(lines);
    writer.write(QStringLiteral("alone"));
    writer.close();
    EXPECT_EQ(bytes(), QTextCodec::codecForLocale()->fromUnicode(stored + QStringLiteral("alone\r\n")));
}

// The upload-info file is emptied by reopening it for every line: a reopen that fails while its
// folder is gone leaves the writer open, and the next reopen writes the file again.
TEST_F(FileWriterTest, AFailedReopenIsTriedAgainByTheNext)
{
    const QString folder = m_env.path(QStringLiteral("upload"));
    const QString file = folder + QStringLiteral("/info.txt");
    ASSERT_TRUE(QDir().mkpath(folder));
    FileWriter writer;
    ASSERT_TRUE(writer.open(file, false));
    writer.write(QStringLiteral("first"));
    ASSERT_TRUE(QDir(folder).removeRecursively());
    writer.reopen();
    writer.write(QStringLiteral("lost"));
    EXPECT_FALSE(QFile::exists(file));

    ASSERT_TRUE(QDir().mkpath(folder));
    writer.reopen();
    writer.write(QStringLiteral("second"));
    writer.close();
    EXPECT_EQ(qortest::readFile(file), QByteArray("second\r\n"));
}

TEST_F(FileWriterTest, ReportFileHoldsOnlyTheLastLine)
{
    ReportFileWriter *report = ReportFileWriter::instance();
    EXPECT_FALSE(report->write(QStringLiteral("not open")));
    ASSERT_TRUE(report->open(path()));
    EXPECT_TRUE(report->open(m_env.path(QStringLiteral("second.txt"))));
    EXPECT_TRUE(report->write(QStringLiteral(R"({"a":1})")));
    EXPECT_TRUE(report->write(QStringLiteral(R"({"b":2})")));
    EXPECT_EQ(bytes(), QByteArray("{\"b\":2}\r\n"));
    EXPECT_FALSE(QFile::exists(m_env.path(QStringLiteral("second.txt"))));
    report->close();
    EXPECT_FALSE(report->write(QStringLiteral("closed")));
}
