#pragma once
// Builds the "key=value&key=value" text of a beacon. Every value is percent-encoded here, once,
// so a "&", "#" or "%" in a name cannot split or cut the beacon; values that their producer
// encoded already (the key-event extra text, the GB2312 document addresses, the enc() values
// of the report functions) go in with addEncoded, unchanged.
#include <QString>

class ReportQuery
{
public:
    ReportQuery &add(const QString &key, const QString &value);
    ReportQuery &add(const QString &key, qint64 value);
    ReportQuery &add(const QString &key, int value) { return add(key, qint64(value)); }
    ReportQuery &addEncoded(const QString &key, const QString &value);
    QString text() const { return m_text; }

    // A message's query: its parent's, "&", then its own items.
    static QString joined(const QString &parent, const ReportQuery &own);
    // UTF-8 bytes; letters, digits, "-", ".", "_" and "~" kept, every other byte as "%XX".
    static QString encode(const QString &value);

private:
    QString m_text;
};
