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

namespace {

// Word-at-a-time tests: each sets the high bit of some lane when any lane matches (a lane above
// a match may be flagged too, so a flagged word is then looked at unit by unit).
constexpr quint64 kLanes16 = 0x0001000100010001ULL;
constexpr quint64 kLanes8 = 0x0101010101010101ULL;

inline quint64 zeroLanes16(quint64 x)
{
    return (x - kLanes16) & ~x & (kLanes16 * 0x8000);
}

inline quint64 lanesBelow16(quint64 x, quint64 bound)
{
    return (x - kLanes16 * bound) & ~x & (kLanes16 * 0x8000);
}

inline quint64 zeroLanes8(quint64 x)
{
    return (x - kLanes8) & ~x & (kLanes8 * 0x80);
}

inline void countUnit(ushort u, int *escapes, bool *special)
{
    *special = *special || u < 0x20 || (u & 0xf800) == 0xd800;
    *escapes += int(u == '"') + int(u == '\\');
}

} // namespace

QString LocalSocketMessage::toJson() const
{
    return QString::fromUtf8(toWire());
}

QByteArray LocalSocketMessage::toWire() const
{
    // The compact form Qt's writer gives, keys sorted: data, index, needAck. Text that Qt
    // would write with \u escapes (control characters, surrogates) goes through Qt itself;
    // the rest needs only quotes and backslashes escaped, without building a JSON object.
    int escapes = 0;
    bool special = false;  // a character that Qt writes as \u
    const ushort *const units = data.utf16();
    const int n = data.size();
    int i = 0;
    // Four units a step; only a step holding a candidate is looked at unit by unit.
    for (; i + 4 <= n && !special; i += 4) {
        quint64 x;
        std::memcpy(&x, units + i, sizeof x);
        const quint64 candidates = lanesBelow16(x, 0x20) | zeroLanes16(x ^ (kLanes16 * '"'))
                | zeroLanes16(x ^ (kLanes16 * '\\')) | zeroLanes16((x & (kLanes16 * 0xf800)) ^ (kLanes16 * 0xd800));
        if (candidates == 0)
            continue;
        for (int k = i; k < i + 4; ++k)
            countUnit(units[k], &escapes, &special);
    }
    for (; i < n && !special; ++i)
        countUnit(units[i], &escapes, &special);
    if (special) {
        QVariantMap map;
        Json::insertString(map, QStringLiteral("data"), data);
        Json::insertInt(map, QStringLiteral("index"), index);
        Json::insertInt(map, QStringLiteral("needAck"), needAck);
        return QJsonDocument::fromVariant(QVariant(map)).toJson(QJsonDocument::Compact);
    }
    QByteArray text = data.toUtf8();
    if (escapes != 0) {
        QByteArray escaped;
        escaped.reserve(text.size() + escapes);
        for (const char c : qAsConst(text)) {
            if (c == '"' || c == '\\')
                escaped += '\\';
            escaped += c;
        }
        text = escaped;
    }
    QByteArray wire;
    wire.reserve(text.size() + 48);
    wire += "{\"data\":\"";
    wire += text;
    wire += "\",\"index\":";
    wire += QByteArray::number(index);
    wire += ",\"needAck\":";
    wire += QByteArray::number(needAck);
    wire += '}';
    return wire;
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
        // Eight plain ASCII bytes a step while there are no quotes, backslashes or controls.
        if (end - p >= 8) {
            quint64 x;
            std::memcpy(&x, p, sizeof x);
            const quint64 candidates = ((x - kLanes8 * 0x20) & ~x) | zeroLanes8(x ^ (kLanes8 * '"'))
                    | zeroLanes8(x ^ (kLanes8 * '\\')) | x;
            if ((candidates & (kLanes8 * 0x80)) == 0) {
                p += 8;
                continue;
            }
        }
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
