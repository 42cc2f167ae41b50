// Part of the log module: it must not log through Qt's message functions.
#include "utils/log/FileWriter.h"

#include "utils/UtilityHost.h"
#include "utils/crypto/StringCipherSetting.h"

#include <QFile>
#include <QTextCodec>
#include <QtEndian>

namespace {

constexpr int kMaxLineLength = 1048576;  // UTF-16 code units of an encrypted line
constexpr int kMaxCipherLength = 1048576; // bytes of one record's cipher
constexpr int kFlushAfterLines = 200;

void reportAbnormal(const char *word)
{
    utilityHost().announceAbnormalLog(QString::fromLatin1(word));
}

} // namespace

FileWriter::FileWriter(FileFactory factory)
    : m_factory(std::move(factory))
{
    if (!m_factory)
        m_factory = [](const QString &path) { return std::make_shared<QFile>(path); };
}

FileWriter::~FileWriter()
{
    close();
}

bool FileWriter::open(const QString &path, bool encrypt, const QByteArray &key)
{
    if (m_opened)
        return true;
    m_encrypt = encrypt;
    m_path = path;
    m_key = key.isEmpty() && encrypt ? stringCipherKey() : key;
    m_encryptor = encrypt ? std::make_unique<StringEncryptor>(m_key) : nullptr;
    m_codec = QTextCodec::codecForLocale();
    return openFile();
}

bool FileWriter::openFile()
{
    // Unbuffered, so each record reaches the file at once and a short write can be finished or
    // taken back before the next record starts. Line ends are written by hand (CR LF).
    auto file = m_factory(m_path);
    if (!file->open(QIODevice::WriteOnly | QIODevice::Truncate | QIODevice::Unbuffered))
        return false;
    m_file = std::move(file);
    m_opened = true;
    return true;
}

void FileWriter::write(const QString &line)
{
    writeLines(QVector<QString>{line});
}

void FileWriter::writeLines(const QVector<QString> &lines)
{
    if (!m_opened || !m_file)
        return;
    QByteArray batch;
    QVector<int> ends;
    ends.reserve(lines.size());
    for (const QString &line : lines)
        appendRecord(line, batch, ends);
    if (ends.isEmpty())
        return;
    if (!writeRecords(batch, ends))
        reportAbnormal("log-write-not-enough-length");

    // Counted as line by line: a flush at every 201st line, whatever batch it falls in.
    m_lineCount += ends.size();
    if (m_lineCount > kFlushAfterLines && m_opened) {
        m_file->flush();
        m_lineCount %= kFlushAfterLines + 1;
    }
}

bool FileWriter::appendRecord(const QString &line, QByteArray &batch, QVector<int> &ends)
{
    if (!m_encrypt) {
        // Most lines hold no line feed but an optional last one: encoded as they are, with the
        // CR LF appended, instead of a copy searched for line feeds to replace.
        const int bodySize = line.endsWith(QLatin1Char('\n')) ? line.size() - 1 : line.size();
        if (!QStringView(line).left(bodySize).contains(QLatin1Char('\n'))) {
            batch += m_codec->fromUnicode(line.constData(), bodySize);
            batch += "\r\n";
            ends.append(batch.size());
            return true;
        }
    }
    QString text = line;
    if (!text.endsWith(QLatin1Char('\n')))
        text += QLatin1Char('\n');

    if (m_encrypt) {
        if (text.size() > kMaxLineLength) {
            reportAbnormal("string-to-long-length");
            return false;
        }
        const QByteArray cipher = m_encryptor->encrypt(text);
        if (cipher.size() > kMaxCipherLength) {
            reportAbnormal("aesEncryptQString-to-long-length");
            return false;
        }
        char length[4];
        qToBigEndian<quint32>(quint32(cipher.size()), length);
        batch.append(length, 4);
        batch += cipher;
    } else {
        text.replace(QLatin1Char('\n'), QLatin1String("\r\n"));
        batch += m_codec->fromUnicode(text);
    }
    ends.append(batch.size());
    return true;
}

bool FileWriter::writeRecords(const QByteArray &batch, const QVector<int> &ends)
{
    const qint64 start = m_file->pos();
    qint64 done = 0;
    while (done < batch.size()) {
        const qint64 n = m_file->write(batch.constData() + done, batch.size() - done);
        if (n <= 0)
            break;
        done += n;
    }
    if (done == batch.size())
        return true;
    // Keep the whole records that went in and take back the one cut short, so the file stays a
    // sequence of whole records; when even that fails the framing is lost, and no further record
    // is written.
    qint64 kept = 0;
    for (int end : ends) {
        if (end > done)
            break;
        kept = end;
    }
    if (done > kept && !(m_file->resize(start + kept) && m_file->seek(start + kept)))
        close();
    return false;
}

void FileWriter::flush()
{
    if (m_opened && m_file)
        m_file->flush();
}

void FileWriter::reopen()
{
    if (!m_opened)
        return;
    if (m_file) {
        m_file->close();
        m_file.reset();
    }
    // Stays open when the file cannot be opened again just now: the next reopen tries anew.
    openFile();
}

void FileWriter::close()
{
    if (!m_opened)
        return;
    m_opened = false;
    m_encrypt = false;
    m_encryptor.reset();
    if (m_file) {
        m_file->flush();
        m_file->close();
        m_file.reset();
    }
}
