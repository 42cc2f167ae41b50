#pragma once
// Shared helpers of the log tests: a private application folder, data and configuration
// location per test, and an independent reader of encrypted log records.
#include <QByteArray>
#include <QString>
#include <QStringList>
#include <QTemporaryDir>

class LogTestEnvironment
{
public:
    LogTestEnvironment();
    ~LogTestEnvironment();

    void writeAppIni(const QByteArray &json) const;
    QString appIniPath() const;
    QString logFolder() const;
    QString path(const QString &name) const { return m_dir.filePath(name); }

private:
    QTemporaryDir m_dir;
};

// The lines of an encrypted log (records of a 4-byte big-endian length and the cipher);
// `whole` is false when the data does not end at a record boundary.
QStringList decodeRecords(const QByteArray &data, const QByteArray &key, bool *whole = nullptr);

// One run of the built logdecode program.
struct ToolRun
{
    int exitCode = -1; // -1: it did not end normally within 30 s
    QByteArray out;
    QByteArray err;
};
ToolRun runLogDecode(const QStringList &arguments);

// Redirects standard error into a file while it lives.
class StderrCapture
{
public:
    StderrCapture();
    ~StderrCapture();
    QByteArray text(); // what was written so far

private:
    QTemporaryDir m_dir;
    int m_saved = -1;
};
