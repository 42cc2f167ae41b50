#include "utils/localserver/LocalSocketMessage.h"

#include "utils/json/Json.h"

#include <QDeadlineTimer>
#include <QJsonDocument>
#include <QJsonObject>
#include <QJsonParseError>
#include <QLocalSocket>
#include <QTextCodec>
#include <QVariantMap>

#include <cctype>
#include <cstring>

QString LocalSocketMessage::toJson() const
{
    // The compact form Qt's writer gives, keys sorted: data, index, needAck. Text that Qt
    // would write with \u escapes (control characters, surrogates) goes through Qt itself;
    // the rest needs only quotes and backslashes escaped, without building a JSON object.
    int escapes = 0;
    unsigned special = 0;  // non-zero once a character that Qt writes as \u shows up
    const ushort *const units = data.utf16();
    for (int i = 0, n = data.size(); i < n; ++i) {
        const ushort u = units[i];
        special |= unsigned(u < 0x20) | unsigned((u & 0xf800) == 0xd800);
        escapes += int(u == '"') + int(u == '\\');
    }
    if (special != 0) {
        QVariantMap map;
        Json::insertString(map, QStringLiteral("data"), data);
        Json::insertInt(map, QStringLiteral("index"), index);
        Json::insertInt(map, QStringLiteral("needAck"), needAck);
        return Json::mapToString(map);
    }
    QString text;
    text.reserve(data.size() + escapes + 48);
    text += QLatin1String("{\"data\":\"");
    if (escapes == 0) {
        text += data;
    } else {
        for (const QChar c : data) {
            if (c == QLatin1Char('"') || c == QLatin1Char('\\'))
                text += QLatin1Char('\\');
            text += c;
        }
    }
    text += QLatin1String("\",\"index\":") + QString::number(index) + QLatin1String(",\"needAck\":")
            + QString::number(needAck) + QLatin1Char('}');
    return text;
}

LocalSocketMessage LocalSocketMessage::fromJson(const QString &text)
{
    return fromObject(Json(text));
}

LocalSocketMessage LocalSocketMessage::fromObject(Json json)
{
    LocalSocketMessage message;
    message.index = json.getInt(QStringLiteral("index"));
    message.needAck = json.getInt(QStringLiteral("needAck"));
    message.data = json.getString(QStringLiteral("data"));
    return message;
}

namespace {

bool isJsonSpace(char c)
{
    return c == ' ' || c == '\t' || c == '\n' || c == '\r';
}

// Reads a JSON integer of at most nine digits at `*p`.
bool readInt(const char *&p, const char *end, int *value)
{
    const bool negative = p < end && *p == '-';
    const char *digits = negative ? p + 1 : p;
    const char *q = digits;
    int n = 0;
    while (q < end && *q >= '0' && *q <= '9' && q - digits < 10)
        n = n * 10 + (*q++ - '0');
    const long length = q - digits;
    if (length == 0 || length > 9 || (length > 1 && *digits == '0'))
        return false;
    *value = negative ? -n : n;
    p = q;
    return true;
}

bool readLiteral(const char *&p, const char *end, const char *literal)
{
    const size_t n = std::strlen(literal);
    if (size_t(end - p) < n || std::memcmp(p, literal, n) != 0)
        return false;
    p += n;
    return true;
}

// The form this suite writes, {"data":"...","index":N,"needAck":N} with only quotes and
// backslashes escaped, read in one pass without building a JSON document: a long message is
// read as fast as it is copied. False for anything else, which Qt's parser then decides on.
bool readPlain(const QByteArray &bytes, LocalSocketMessage *message)
{
    const char *p = bytes.constData();
    const char *const end = p + bytes.size();
    if (!readLiteral(p, end, "{\"data\":\""))
        return false;
    const char *const textBegin = p;
    bool escaped = false;
    bool wide = false;
    while (p < end && *p != '"') {
        const auto c = static_cast<unsigned char>(*p);
        if (c < 0x20)
            return false;
        if (c == '\\') {
            if (end - p < 2 || (p[1] != '"' && p[1] != '\\'))
                return false;
            escaped = true;
            p += 2;
            continue;
        }
        wide |= c >= 0x80;
        ++p;
    }
    if (p == end)
        return false;
    const char *const textEnd = p;
    int index = 0;
    int needAck = 0;
    if (!readLiteral(p, end, "\",\"index\":") || !readInt(p, end, &index) || !readLiteral(p, end, ",\"needAck\":")
        || !readInt(p, end, &needAck) || !readLiteral(p, end, "}"))
        return false;
    while (p < end && isJsonSpace(*p))
        ++p;
    if (p != end)
        return false;

    QByteArray text = QByteArray::fromRawData(textBegin, int(textEnd - textBegin));
    if (escaped) {
        QByteArray plain;
        plain.reserve(text.size());
        for (int i = 0; i < text.size(); ++i)
            plain += text.at(i) == '\\' ? text.at(++i) : text.at(i);
        text = plain;
    }
    if (wide) {
        // Qt's parser refuses a text that is not UTF-8.
        QTextCodec::ConverterState state;
        message->data = QTextCodec::codecForMib(106)->toUnicode(text.constData(), text.size(), &state);
        if (state.invalidChars > 0 || state.remainingChars > 0)
            return false;
    } else {
        message->data = QString::fromLatin1(text.constData(), text.size());
    }
    message->index = index;
    message->needAck = needAck;
    return true;
}

// The object the bytes hold when they are a whole one. Only a text ending in '}' can be: that
// spares parsing (and copying) every piece of a long message as it arrives.
bool endsAnObject(const QByteArray &bytes)
{
    int end = bytes.size();
    while (end > 0 && std::isspace(static_cast<unsigned char>(bytes.at(end - 1))))
        --end;
    return end > 0 && bytes.at(end - 1) == '}';
}

bool parseWhole(const QByteArray &bytes, QJsonObject *object)
{
    if (!endsAnObject(bytes))
        return false;
    QJsonParseError error;
    const QJsonDocument document = QJsonDocument::fromJson(bytes, &error);
    if (error.error != QJsonParseError::NoError || !document.isObject())
        return false;
    *object = document.object();
    return true;
}

} // namespace

bool LocalSocketMessage::isComplete(const QByteArray &bytes)
{
    QJsonObject object;
    return parseWhole(bytes, &object);
}

bool LocalSocketMessage::takeWhole(const QByteArray &bytes, LocalSocketMessage *message)
{
    if (!endsAnObject(bytes))
        return false;
    if (readPlain(bytes, message))
        return true;
    QJsonObject object;
    if (!parseWhole(bytes, &object))
        return false;
    *message = fromObject(Json(std::move(object)));
    return true;
}

qint64 LocalSocketMessage::writeWhole(QLocalSocket &socket, const QByteArray &bytes, int timeoutMs)
{
    const QDeadlineTimer deadline(timeoutMs);
    const qint64 written = socket.write(bytes);
    if (written < 0)
        return written;
    while (socket.bytesToWrite() > 0) {
        if (deadline.hasExpired() || !socket.waitForBytesWritten(int(deadline.remainingTime())))
            return -1;
    }
    return written;
}
