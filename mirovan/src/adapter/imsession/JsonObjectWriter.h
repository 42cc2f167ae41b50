#pragma once
// Writes one compact JSON object with its members in the order they are added: texts go
// through the JSON writer, so no value can break the object or add members.
#include <QJsonArray>
#include <QJsonDocument>
#include <QJsonValue>
#include <QString>
#include <QStringList>

class JsonObjectWriter
{
public:
    JsonObjectWriter &add(const QString &key, const QJsonValue &value)
    {
        m_members << valueText(key) + QLatin1Char(':') + valueText(value);
        return *this;
    }
    // A value already in JSON form, written as it is (such as the number 1.0).
    JsonObjectWriter &addRaw(const QString &key, const QString &json)
    {
        m_members << valueText(key) + QLatin1Char(':') + json;
        return *this;
    }
    QString toString() const { return QLatin1Char('{') + m_members.join(QLatin1Char(',')) + QLatin1Char('}'); }

private:
    static QString valueText(const QJsonValue &value)
    {
        const QByteArray array = QJsonDocument(QJsonArray {value}).toJson(QJsonDocument::Compact);
        return QString::fromUtf8(array.mid(1, array.size() - 2));
    }

    QStringList m_members;
};
