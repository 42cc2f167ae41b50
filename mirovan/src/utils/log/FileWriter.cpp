// Part of the log module: it must not log through Qt's message functions.
#include "utils/log/FileWriter.h"

#include "adapter/imsession/NotificationCenter.h"
#include "utils/crypto/StringCipher.h"

#include <QFile>
#include <QTextCodec>
#include <QtEndian>

namespace {

constexpr int kMaxLineLength = 1048576;  // UTF-16 code units of an encrypted line
constexpr int kMaxCipherLength = 1048576; // bytes of one record's cipher
constexpr int kFlushAfterLines = 200;

void reportAbnormal(const char *word)
{
    emit NotificationCenter::instance()->signal_abnormal_log_report(QString::fromLatin1(word));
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
    if (!m_opened || !m_file)
        return;
    QString text = line;
    if (!text.endsWith(QLatin1Char('\n')))
        text += QLatin1Char('\n');

    QByteArray record;
    if (m_encrypt) {
        if (text.size() > kMaxLineLength) {
            reportAbnormal("string-to-long-length");
            return;
        }
        const QByteArray cipher = aesEncryptQString(text, m_key);
        if (cipher.size() > kMaxCipherLength) {
            reportAbnormal("aesEncryptQString-to-long-length");
            return;
        }
        record.resize(4);
        qToBigEndian<quint32>(quint32(cipher.size()), record.data());
        record += cipher;
    } else {
        text.replace(QLatin1Char('\n'), QLatin1String("\r\n"));
        record = QTextCodec::codecForLocale()->fromUnicode(text);
    }
    if (!writeRecord(record))
        reportAbnormal("log-write-not-enough-length");

    if (++m_lineCount > kFlushAfterLines && m_opened) {
        m_file->flush();
        m_lineCount = 0;
    }
}

bool FileWriter::writeRecord(const QByteArray &bytes)
{
    const qint64 start = m_file->pos();
    qint64 done = 0;
    while (done < bytes.size()) {
        const qint64 n = m_file->write(bytes.constData() + done, bytes.size() - done);
        if (n <= 0)
            break;
        done += n;
    }
    if (done == bytes.size())
        return true;
    // Take the partial record back, so the file stays a sequence of whole records; when even
    // that fails the framing is lost, and no further record is written.
    if (done > 0 && !(m_file->resize(start) && m_file->seek(start)))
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
    m_file->close();
    m_file.reset();
    m_opened = false;
    openFile();
}

void FileWriter::close()
{
    if (!m_opened)
        return;
    m_opened = false;
    m_encrypt = false;
    if (m_file) {
        m_file->flush();
        m_file->close();
        m_file.reset();
    }
}
