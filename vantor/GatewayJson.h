#pragma once
// The one reader of every JSON text of the gateway (configuration, credential and upload
// answers): members as strings by fixed rules, and the text as it may be logged, with the
// secrets it can carry taken out.
#include <QHash>
#include <QString>

namespace vantor {

class GatewayJson
{
public:
    // A text that is no JSON object logs "parse json erro:" with its loggable form and reads as
    // an empty object.
    explicit GatewayJson(const QString &text);

    // A missing key reads as ""; a string as it is, a number as its decimal text, a boolean as
    // "true" or "false", an object as its JSON text, an array or null as "".
    QString value(const QString &key) const;
    bool isValid() const { return m_valid; }

    // The text without the values of the secret members ("appKey", "AccessKeyId",
    // "AccessKeySecret", "SecurityToken", "Authorization", "x-oss-security-token"), whether or
    // not it parses; quotes may be double or single.
    static QString loggable(const QString &text);

private:
    QHash<QString, QString> m_values;
    bool m_valid = false;
};

} // namespace vantor
