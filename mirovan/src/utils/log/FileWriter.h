#pragma once
// Writes lines to one file: plain text with CR LF line ends, or encrypted records of a 4-byte
// big-endian length and the line's string cipher bytes. A record is written whole or not at all.
#include <QByteArray>
#include <QString>
#include <QVector>
#include <functional>
#include <memory>

class QFile;
class QTextCodec;
class StringEncryptor;

class FileWriter
{
public:
    // Makes the file object for a path; tests hand in files that accept only part of a write.
    using FileFactory = std::function<std::shared_ptr<QFile>(const QString &path)>;

    explicit FileWriter(FileFactory factory = FileFactory());
    ~FileWriter();

    // Opens (truncating) the file; the key encrypts the records, the string cipher's setting when
    // empty. While open, a further open changes nothing.
    bool open(const QString &path, bool encrypt, const QByteArray &key = QByteArray());
    void write(const QString &line);
    // Writes the lines' records with one write to the file: the records that reach the file stay,
    // a record cut short is taken back.
    void writeLines(const QVector<QString> &lines);
    void flush();
    // Empties the file: closes and opens it again in the mode open chose.
    void reopen();
    void close();

private:
    bool openFile();
    // Appends the line's record to the batch and its end to the record ends; false when the line
    // is too long for a record (reported).
    bool appendRecord(const QString &line, QByteArray &batch, QVector<int> &ends);
    bool writeRecords(const QByteArray &batch, const QVector<int> &ends);

    bool m_opened = false;
    std::shared_ptr<QFile> m_file;
    bool m_encrypt = true;
    int m_lineCount = 0;
    QString m_path;
    QByteArray m_key;
    std::unique_ptr<StringEncryptor> m_encryptor; // made at open, for m_key
    QTextCodec *m_codec = nullptr;
    FileFactory m_factory;
};
