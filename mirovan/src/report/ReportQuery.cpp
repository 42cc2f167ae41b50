/*
 * Appends items to one growing text, with both add overloads ending in addEncoded. Keys are
 * written as given; only text values pass through encode.
 */
#include "report/ReportQuery.h"

#include "utils/utility/Utility.h"

ReportQuery &ReportQuery::add(const QString &key, const QString &value)
{
    return addEncoded(key, encode(value));
}

ReportQuery &ReportQuery::add(const QString &key, qint64 value)
{
    return addEncoded(key, QString::number(value));
}

ReportQuery &ReportQuery::addEncoded(const QString &key, const QString &value)
{
    // The separator goes before each item except the first, so adding a=1 and then b=2 gives
    // "a=1&b=2".
    if (!m_text.isEmpty())
        m_text += QLatin1Char('&');
    m_text += key;
    m_text += QLatin1Char('=');
    m_text += value;
    return *this;
}

QString ReportQuery::encode(const QString &value)
{
    return percentEncodeText(value);
}

QString ReportQuery::joined(const QString &parent, const ReportQuery &own)
{
    return parent + QLatin1Char('&') + own.text();
}
