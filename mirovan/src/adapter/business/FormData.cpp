/*
 * Builds the Content-Disposition values for form parts, passing both names through one escaping
 * routine.
 */
#include "adapter/business/FormData.h"

namespace formdata {

QByteArray escapedName(const QString &name)
{
    QByteArray out;
    const QByteArray utf8 = name.toUtf8();
    out.reserve(utf8.size());
    // Working byte by byte is sound because UTF-8 never uses these four ASCII values inside a
    // longer character. A percent sign passes unchanged, so a"b and a%22b give the same output.
    for (const char c : utf8) {
        switch (c) {
        case '"':
            out += "%22";
            break;
        case '\\':
            out += "%5C";
            break;
        case '\r':
            out += "%0D";
            break;
        case '\n':
            out += "%0A";
            break;
        default:
            out += c;
        }
    }
    return out;
}

QByteArray disposition(const QString &name)
{
    return "form-data; name=\"" + escapedName(name) + '"';
}

QByteArray fileDisposition(const QString &name, const QString &fileName)
{
    return "form-data; name=\"" + escapedName(name) + "\"; filename=\"" + escapedName(fileName) + '"';
}

} // namespace formdata
