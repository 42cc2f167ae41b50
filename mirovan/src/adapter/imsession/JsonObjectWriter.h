#pragma once
// Writes one JSON object with its members in the order they are added, compact or with a space
// after each comma and colon: texts go through the JSON writer, so no value can break the object
// or add members.
#include <QJsonArray>
#include <QJsonDocument>
#include <QJsonValue>
#include <QList>
#include <QPair>
#include <QString>
#include <QStringList>

class JsonObjectWriter
{
public:
    JsonObjectWriter &add(const QString &key, const QJsonValue &value)
    {
        m_members.append({valueText(key), valueText(value)});
        return *this;
    }
    // A value already in JSON form, written as it is (such as the number 1.0).
    JsonObjectWriter &addRaw(const QString &key, const QString &json)
    {
        m_members.append({valueText(key), json});
        return *this;
    }
    QString toString() const { return joined(QStringLiteral(","), QStringLiteral(":")); }
    QString toSpacedString() const { return joined(QStringLiteral(", "), QStringLiteral(": ")); }

    // One value in compact JSON form.
    static QString valueText(const QJsonValue &value)
    {
        const QByteArray array = QJsonDocument(QJsonArray {value}).toJson(QJsonDocument::Compact);
        return QString::fromUtf8(array.mid(1, array.size() - 2));
    }

private:
    QString joined(const QString &between, const QString &afterName) const
    {
        QStringList members;
        for (const QPair<QString, QString> &member : m_members)
            members << member.first + afterName + member.second;
        return QLatin1Char('{') + members.join(between) + QLatin1Char('}');
    }

    QList<QPair<QString, QString>> m_members;
};
