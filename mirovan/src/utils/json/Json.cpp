#include "utils/json/Json.h"

#include <QDebug>
#include <QJsonArray>
#include <QJsonDocument>
#include <QJsonParseError>

#include <cmath>
#include <limits>

namespace {

QString valueText(const QJsonValue &value)
{
    switch (value.type()) {
    case QJsonValue::String:
        return value.toString();
    case QJsonValue::Double: {
        // A whole number is written out in decimal digits, so that an id 1000000 stays "1000000"
        // (a double's shortest text would be "1e+06"); others as the shortest text of the double.
        const double number = value.toDouble();
        if (std::abs(number) < 9007199254740992.0 && number == std::trunc(number))
            return QString::number(qint64(number));
        return QVariant(number).toString();
    }
    case QJsonValue::Bool:
        return value.toBool() ? QStringLiteral("true") : QStringLiteral("false");
    case QJsonValue::Object:
        return QString::fromUtf8(QJsonDocument(value.toObject()).toJson(QJsonDocument::Indented));
    default:
        return QString();
    }
}

// Truncates toward zero and clamps to the target range, so huge numbers give a defined result.
template <typename T>
T truncated(double number)
{
    const double t = std::trunc(number);
    if (t <= double(std::numeric_limits<T>::min()))
        return std::numeric_limits<T>::min();
    if (t >= double(std::numeric_limits<T>::max()))
        return std::numeric_limits<T>::max();
    return static_cast<T>(t);
}

} // namespace

namespace {

// The last large text parsed on this thread and its result: one received message goes through
// several readers, each with a Json of its own. Holding the text keeps its data alive and
// unchanged, so a text sharing it is the same text. A small text releases it.
struct LastParse {
    QString text;
    QJsonObject object;
    bool failed = false;
};
constexpr int kRememberedFrom = 16384;

} // namespace

Json::Json(const QString &text)
{
    thread_local LastParse last;
    if (text.size() < kRememberedFrom) {
        last = LastParse();
    } else if (text.isSharedWith(last.text)) {
        if (last.failed)
            qDebug().noquote() << QStringLiteral("parse json erro:") + QStringLiteral("length %1, seen before").arg(text.size());
        m_object = last.object;
        return;
    }
    QJsonParseError error;
    const QJsonDocument document = QJsonDocument::fromJson(text.toUtf8(), &error);
    const bool failed = error.error != QJsonParseError::NoError;
    if (failed) {
        // The place and the reason, never the text: it may be anybody's and of any size.
        qDebug().noquote() << QStringLiteral("parse json erro:") +
                                  QStringLiteral("length %1, at byte %2: %3").arg(text.size()).arg(error.offset).arg(error.errorString());
    } else if (document.isObject()) {
        m_object = document.object();
    }
    if (text.size() >= kRememberedFrom)
        last = LastParse{text, m_object, failed};
}

QJsonValue Json::take(const QString &key)
{
    return m_object.take(key);
}

QString Json::getString(const QString &key)
{
    return valueText(take(key));
}

int Json::getInt(const QString &key, int defaultValue)
{
    const QJsonValue value = take(key);
    if (value.isString()) {
        bool ok = false;
        const int number = value.toString().toInt(&ok, 10);
        return ok ? number : 0;
    }
    if (value.isDouble())
        return truncated<int>(value.toDouble());
    return defaultValue;
}

qint64 Json::getInt64(const QString &key, qint64 defaultValue)
{
    const QJsonValue value = take(key);
    if (value.isString()) {
        bool ok = false;
        const qint64 number = value.toString().toLongLong(&ok, 10);
        return ok ? number : 0;
    }
    if (value.isDouble())
        return truncated<qint64>(value.toDouble());
    return defaultValue;
}

uint Json::getUInt(const QString &key)
{
    const QJsonValue value = take(key);
    if (value.isString()) {
        bool ok = false;
        const uint number = value.toString().toUInt(&ok, 10);
        return ok ? number : 0;
    }
    if (value.isDouble())
        return truncated<uint>(value.toDouble());
    return 0;
}

double Json::getDouble(const QString &key, double defaultValue)
{
    const QJsonValue value = take(key);
    if (value.isString()) {
        bool ok = false;
        const double number = value.toString().toDouble(&ok);
        // Qt also reads "nan" and "inf", which are no decimal numbers and no JSON number could be.
        return ok && std::isfinite(number) ? number : 0.0;
    }
    if (value.isDouble())
        return value.toDouble();
    return defaultValue;
}

QVariantList Json::getArray(const QString &key)
{
    const QJsonValue value = take(key);
    return value.isArray() ? value.toArray().toVariantList() : QVariantList();
}

QVariant Json::getVariant(const QString &key)
{
    if (!m_object.contains(key))
        return QVariant();
    return take(key).toVariant();
}

QString Json::getObjectText(const QString &key)
{
    return valueText(take(key));
}

QHash<QString, QString> Json::toStringHash() const
{
    QHash<QString, QString> hash;
    for (auto it = m_object.constBegin(); it != m_object.constEnd(); ++it)
        hash.insert(it.key(), valueText(it.value()));
    return hash;
}

bool Json::contains(const QString &key) const
{
    return m_object.contains(key);
}

void Json::insertInt(QVariantMap &map, const QString &key, int value)
{
    map.insert(key, value);
}

void Json::insertString(QVariantMap &map, const QString &key, const QString &value)
{
    map.insert(key, value);
}

void Json::insertMap(QVariantMap &map, const QString &key, const QVariantMap &value)
{
    map.insert(key, value);
}

void Json::insertObject(QVariantMap &map, const QString &key, const QJsonObject &value)
{
    map.insert(key, value.toVariantMap());
}

void Json::insertList(QVariantMap &map, const QString &key, const QVariantList &value)
{
    map.insert(key, value);
}

void Json::clearMap(QVariantMap &map)
{
    map = QVariantMap();
}

QString Json::mapToString(const QVariantMap &map)
{
    const QJsonDocument document = QJsonDocument::fromVariant(QVariant(map));
    if (document.isNull())
        return QString();
    return QString::fromUtf8(document.toJson(QJsonDocument::Compact));
}

bool Json::parseValue(const QByteArray &text, QJsonValue *value)
{
    // Read as the one element of an array, which Qt parses whatever the element's kind.
    QJsonParseError error {};
    const QJsonArray wrapped = QJsonDocument::fromJson('[' + text + ']', &error).array();
    if (error.error != QJsonParseError::NoError || wrapped.size() != 1)
        return false;
    if (value)
        *value = wrapped.at(0);
    return true;
}

QString Json::compactText(const QJsonValue &value)
{
    const QByteArray array = QJsonDocument(QJsonArray {value}).toJson(QJsonDocument::Compact);
    return QString::fromUtf8(array.mid(1, array.size() - 2));
}
