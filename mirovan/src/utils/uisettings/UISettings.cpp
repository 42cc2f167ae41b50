#include "utils/uisettings/UISettings.h"

#include "utils/json/Json.h"

#include <QDebug>
#include <QFile>
#include <QJsonDocument>
#include <QJsonObject>
#include <memory>

namespace {

int skipSpace(const QByteArray &json, int i)
{
    while (i < json.size() && (json[i] == ' ' || json[i] == '\t' || json[i] == '\n' || json[i] == '\r'))
        ++i;
    return i;
}

// Index just past the string that starts at i (a double quote).
int skipString(const QByteArray &json, int i)
{
    for (++i; i < json.size() && json[i] != '"'; ++i) {
        if (json[i] == '\\')
            ++i;
    }
    return i + 1;
}

// Index of the comma or closing brace that ends the member value starting at i.
int skipValue(const QByteArray &json, int i)
{
    int depth = 0;
    while (i < json.size()) {
        const char c = json[i];
        if (c == '"') {
            i = skipString(json, i);
            continue;
        }
        if (c == '{' || c == '[') {
            ++depth;
        } else if (c == '}' || c == ']') {
            if (depth == 0)
                break;
            --depth;
        } else if (c == ',' && depth == 0) {
            break;
        }
        ++i;
    }
    return i;
}

QJsonValue parseValue(const QByteArray &text)
{
    QJsonValue value(QJsonValue::Undefined);
    Json::parseValue(text, &value);
    return value;
}

// The members of a JSON object text in the order they are written, a repeated key as often as it
// occurs. Qt's parser keeps one member per key, and not reliably the last. The text must already
// have parsed as an object.
QVector<QPair<QString, QJsonValue>> membersInOrder(const QByteArray &json)
{
    QVector<QPair<QString, QJsonValue>> members;
    int i = json.indexOf('{') + 1;
    while (true) {
        i = skipSpace(json, i);
        if (i >= json.size() || json[i] != '"')
            break;
        const int keyEnd = skipString(json, i);
        const QString key = parseValue(json.mid(i, keyEnd - i)).toString();
        const int valueStart = skipSpace(json, keyEnd) + 1; // past the colon
        const int valueEnd = skipValue(json, valueStart);
        members.append({key, parseValue(json.mid(valueStart, valueEnd - valueStart))});
        if (valueEnd >= json.size() || json[valueEnd] != ',')
            break;
        i = valueEnd + 1;
    }
    return members;
}

} // namespace

UISettings *UISettings::instance()
{
    // The holder's destructor deletes the tables at process exit.
    static const std::unique_ptr<UISettings> holder(new UISettings);
    return holder.get();
}

void UISettings::loadBackgrounds(const QString &path)
{
    loadJsonFile(path, backgrounds_);
}

void UISettings::loadDimensions(const QString &path)
{
    loadJsonFile(path, dimensions_);
}

void UISettings::loadStrings(const QString &path, const QString &language)
{
    if (language == QLatin1String("en"))
        loadJsonFile(path, englishStrings_);
    else if (language == QLatin1String("ch"))
        loadJsonFile(path, chineseStrings_);
}

void UISettings::setLanguage(const QString &language)
{
    language_ = language;
}

QString UISettings::getString(const QString &key, const QString &language) const
{
    const QString lang = language.isEmpty() ? language_ : language;
    // No language at all reads Chinese, every language other than "ch" reads English.
    const Table &table = (lang.isEmpty() || lang == QLatin1String("ch")) ? chineseStrings_ : englishStrings_;
    return table.value(key);
}

QString UISettings::getBackground(const QString &key) const
{
    return backgrounds_.value(key);
}

int UISettings::getDimension(const QString &key, int defaultValue) const
{
    const auto it = dimensions_.constFind(key);
    if (it == dimensions_.constEnd())
        return defaultValue;
    return it.value().toInt(nullptr, 10);
}

QString UISettings::loadHtml(const QString &name) const
{
    QFile file(QStringLiteral(":/html/htmls/%1.html").arg(name));
    if (!file.open(QIODevice::ReadOnly)) {
        // Logged: the caller shows the empty page, which alone says nothing of why.
        qWarning().noquote() << "UISettings::loadHtml: cannot open" << file.fileName();
        return QString();
    }
    return QString::fromUtf8(file.readAll());
}

void UISettings::loadJsonFile(const QString &path, Table &table)
{
    // A broken table blanks every text it holds, so the failure is logged rather than silent.
    QFile file(path);
    if (!file.open(QIODevice::ReadOnly)) {
        qWarning().noquote() << "UISettings::loadJsonFile: cannot open" << path;
        return;
    }
    // Decoding first turns stray bytes into replacement characters instead of failing the whole
    // table; a leading byte-order mark is dropped.
    QString text = QString::fromUtf8(file.readAll());
    if (text.startsWith(QChar(0xFEFF)))
        text.remove(0, 1);
    const QByteArray json = text.toUtf8();
    QJsonParseError error;
    const QJsonDocument document = QJsonDocument::fromJson(json, &error);
    if (error.error != QJsonParseError::NoError) {
        qWarning().noquote() << "UISettings::loadJsonFile:" << path << "is not JSON:" << error.errorString()
                             << "at offset" << error.offset;
        return;
    }
    if (!document.isObject()) {
        qWarning().noquote() << "UISettings::loadJsonFile:" << path << "holds no JSON object";
        return;
    }
    // In document order, so that the later of two members with one key wins.
    for (const auto &member : membersInOrder(json))
        table.insert(member.first, member.second.isString() ? member.second.toString() : QString());
}
