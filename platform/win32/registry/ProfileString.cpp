#include "win32/registry/ProfileString.h"

#include <QFile>
#include <QSaveFile>
#include <QString>
#include <QStringList>

#include <algorithm>
#include <cstring>
#include <fcntl.h>
#include <sys/file.h>
#include <unistd.h>

namespace win32 {

namespace {

QString text(const char16_t *value)
{
    return value ? QString::fromUtf16(value) : QString();
}

QStringList readLines(const QString &path, bool *exists = nullptr)
{
    QFile file(path);
    const bool opened = file.open(QIODevice::ReadOnly);
    if (exists)
        *exists = opened;
    if (!opened)
        return {};
    QByteArray bytes = file.readAll();
    if (bytes.startsWith("\xEF\xBB\xBF"))
        bytes.remove(0, 3);
    QStringList lines = QString::fromUtf8(bytes).split('\n');
    for (QString &line : lines) {
        if (line.endsWith('\r'))
            line.chop(1);
    }
    return lines;
}

QString sectionName(const QString &line)
{
    const QString t = line.trimmed();
    if (!t.startsWith('['))
        return QString();
    const int close = t.indexOf(']');
    return close < 0 ? QString() : t.mid(1, close - 1).trimmed();
}

bool isSection(const QString &line)
{
    const QString t = line.trimmed();
    return t.startsWith('[') && t.indexOf(']') > 0;
}

QString keyOf(const QString &line)
{
    const int equals = line.indexOf('=');
    return equals < 0 ? QString() : line.left(equals).trimmed();
}

// The value of the key in the section, or a null string when absent.
QString lookup(const QStringList &lines, const QString &section, const QString &key)
{
    bool inSection = false;
    for (const QString &line : lines) {
        if (isSection(line)) {
            inSection = sectionName(line).compare(section, Qt::CaseInsensitive) == 0;
            continue;
        }
        if (!inSection || line.trimmed().startsWith(';'))
            continue;
        const int equals = line.indexOf('=');
        if (equals >= 0 && line.left(equals).trimmed().compare(key, Qt::CaseInsensitive) == 0) {
            QString value = line.mid(equals + 1).trimmed();
            if (value.size() >= 2 && (value.front() == '"' || value.front() == '\'') && value.back() == value.front())
                value = value.mid(1, value.size() - 2);
            return value.isNull() ? QString("") : value;
        }
    }
    return QString();
}

} // namespace

DWORD GetPrivateProfileStringW(const char16_t *section, const char16_t *key, const char16_t *defaultValue,
                               char16_t *buffer, DWORD size, const char16_t *fileName)
{
    if (!buffer || size == 0)
        return 0;
    if (!key) {
        // The section's key names, each ended by a zero, the list by a second zero.
        QString names;
        bool inSection = false;
        for (const QString &line : readLines(text(fileName))) {
            if (isSection(line))
                inSection = sectionName(line).compare(text(section), Qt::CaseInsensitive) == 0;
            else if (inSection && !keyOf(line).isEmpty())
                names += keyOf(line) + QChar(0);
        }
        const DWORD count = size >= 2 ? std::min<DWORD>(DWORD(names.size()), size - 2) : 0;
        std::memcpy(buffer, names.utf16(), count * sizeof(char16_t));
        buffer[count] = 0;
        if (count + 1 < size)
            buffer[count + 1] = 0;
        return count;
    }
    QString value = lookup(readLines(text(fileName)), text(section), text(key));
    if (value.isNull())
        value = text(defaultValue).trimmed();
    const DWORD count = std::min<DWORD>(DWORD(value.size()), size - 1);
    std::memcpy(buffer, value.utf16(), count * sizeof(char16_t));
    buffer[count] = 0;
    return count;
}

UINT GetPrivateProfileIntW(const char16_t *section, const char16_t *key, int defaultValue, const char16_t *fileName)
{
    const QString value = lookup(readLines(text(fileName)), text(section), text(key));
    if (value.isNull())
        return UINT(defaultValue);
    int i = 0;
    bool negative = false;
    if (i < value.size() && (value[i] == '-' || value[i] == '+'))
        negative = value[i++] == '-';
    long long number = 0;
    while (i < value.size() && value[i].isDigit() && value[i].unicode() < 128) {
        number = number * 10 + (value[i++].unicode() - '0');
        if (number > 0xFFFFFFFFll)
            break;
    }
    return UINT(negative ? -number : number);
}

BOOL WritePrivateProfileStringW(const char16_t *section, const char16_t *key, const char16_t *value,
                                const char16_t *fileName)
{
    const QString path = text(fileName);
    const QString sectionText = text(section).trimmed();
    const QString keyText = text(key).trimmed();
    auto badName = [](const QString &name) { return name.contains('\n') || name.contains('\r'); };
    if (path.isEmpty() || sectionText.isEmpty() || keyText.isEmpty() || badName(sectionText) || badName(keyText)
        || keyText.contains('=') || sectionText.contains(']') || (value && badName(text(value))))
        return FALSE;

    const int lockFd = ::open(QFile::encodeName(path + ".lock").constData(), O_RDWR | O_CREAT | O_CLOEXEC, 0600);
    if (lockFd < 0)
        return FALSE;
    ::flock(lockFd, LOCK_EX);
    QStringList lines = readLines(path);
    if (!lines.isEmpty() && lines.last().isEmpty())
        lines.removeLast();
    int sectionLine = -1;
    int end = int(lines.size());
    int keyLine = -1;
    for (int i = 0; i < lines.size(); ++i) {
        if (isSection(lines[i])) {
            if (sectionLine >= 0) {
                end = i;
                break;
            }
            if (sectionName(lines[i]).compare(sectionText, Qt::CaseInsensitive) == 0)
                sectionLine = i;
        } else if (sectionLine >= 0 && keyLine < 0 && keyOf(lines[i]).compare(keyText, Qt::CaseInsensitive) == 0) {
            keyLine = i;
        }
    }
    const QString line = keyText + "=" + text(value);
    if (keyLine >= 0) {
        if (value)
            lines[keyLine] = line;
        else
            lines.removeAt(keyLine);
    } else if (value) {
        if (sectionLine < 0) {
            lines << "[" + sectionText + "]" << line;
        } else {
            // After the section's last non-empty line.
            int at = end;
            while (at > sectionLine + 1 && lines[at - 1].trimmed().isEmpty())
                --at;
            lines.insert(at, line);
        }
    }
    QSaveFile out(path);
    bool ok = out.open(QIODevice::WriteOnly);
    if (ok) {
        out.write((lines.join("\r\n") + "\r\n").toUtf8());
        ok = out.commit();
    }
    ::flock(lockFd, LOCK_UN);
    ::close(lockFd);
    return ok ? TRUE : FALSE;
}

} // namespace win32
