#include "GatewayJson.h"

#include "utils/json/Json.h"

#include <QDebug>
#include <QJsonDocument>
#include <QJsonParseError>
#include <QRegularExpression>
#include <QStringList>

namespace vantor {

namespace {

const QStringList &secretKeys()
{
    static const QStringList keys = {QStringLiteral("appKey"), QStringLiteral("AccessKeyId"),
                                     QStringLiteral("AccessKeySecret"), QStringLiteral("SecurityToken"),
                                     QStringLiteral("Authorization"), QStringLiteral("x-oss-security-token")};
    return keys;
}

} // namespace

GatewayJson::GatewayJson(const QString &text)
{
    QJsonParseError error;
    const QJsonDocument document = QJsonDocument::fromJson(text.toUtf8(), &error);
    if (error.error != QJsonParseError::NoError || !document.isObject()) {
        qDebug().noquote() << QStringLiteral("parse json erro:") + loggable(text);
        return;
    }
    m_valid = true;
    m_values = Json(text).toStringHash(); // the client's own reading rules

}

QString GatewayJson::value(const QString &key) const
{
    return m_values.value(key);
}

QString GatewayJson::loggable(const QString &text)
{
    QString out = text;
    for (const QString &key : secretKeys()) {
        // "key": "value", 'key':'value', "key": 123 -- the value goes, the key stays.
        const QRegularExpression member(QStringLiteral("([\"'])%1\\1\\s*:\\s*(\"(?:[^\"\\\\]|\\\\.)*\"?|'[^']*'?|[^,}\\s]*)")
                                            .arg(QRegularExpression::escape(key)),
                                        QRegularExpression::CaseInsensitiveOption);
        out.replace(member, QStringLiteral("\\1%1\\1:\"***\"").arg(key));
    }
    return out;
}

} // namespace vantor
