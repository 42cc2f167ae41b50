#pragma once
// A parsed JSON object whose keyed getters convert a member to the wanted type, fall back to a
// default, and take the member out of the object; static helpers build outgoing JSON in a
// caller's variant map.
#include <QHash>
#include <QJsonObject>
#include <QString>
#include <QVariant>
#include <QVariantList>
#include <QVariantMap>

class Json
{
public:
    Json() = default;
    // Parses the text; a text that is not a JSON object leaves the object empty.
    explicit Json(const QString &text);
    // An object already parsed.
    explicit Json(QJsonObject object) : m_object(std::move(object)) {}

    // Each getter removes the member it reads: a second call for the same key gets the default.
    QString getString(const QString &key);
    int getInt(const QString &key, int defaultValue = 0);
    qint64 getInt64(const QString &key, qint64 defaultValue = 0);
    uint getUInt(const QString &key);
    double getDouble(const QString &key, double defaultValue = 0.0);
    QVariantList getArray(const QString &key);
    QVariant getVariant(const QString &key);
    QString getObjectText(const QString &key);

    // The members not read yet.
    const QJsonObject &object() const { return m_object; }
    // Every member as getString converts it, without removing any.
    QHash<QString, QString> toStringHash() const;
    bool contains(const QString &key) const;

    static void insertInt(QVariantMap &map, const QString &key, int value);
    static void insertString(QVariantMap &map, const QString &key, const QString &value);
    static void insertMap(QVariantMap &map, const QString &key, const QVariantMap &value);
    static void insertObject(QVariantMap &map, const QString &key, const QJsonObject &value);
    static void insertList(QVariantMap &map, const QString &key, const QVariantList &value);
    static void clearMap(QVariantMap &map);
    // The map as compact JSON text; empty when it cannot be made a JSON document.
    static QString mapToString(const QVariantMap &map);
    // Whether the text is exactly one JSON value of any kind (object, array, text, number,
    // boolean or null), which goes to value. Qt reads only objects and arrays as documents.
    static bool parseValue(const QByteArray &text, QJsonValue *value = nullptr);
    // One JSON value as compact text: an object or array, a quoted text, a number...
    static QString compactText(const QJsonValue &value);

private:
    QJsonValue take(const QString &key);

    QJsonObject m_object;
};
