#include "utils/utility/Utility.h"

#include "ClientContext.h"
#include "utils/UtilityHost.h"
#include "utils/windows/winhelper.h"

#include <QCoreApplication>
#include <QCryptographicHash>
#include <QDebug>
#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QGuiApplication>
#include <QScreen>
#include <QSaveFile>
#include <QSet>
#include <QStandardPaths>
#include <QStorageInfo>
#include <QTextStream>

// The host name of the system's own image host; a value of the build.
#ifndef QOR_IMAGE_HOST
#define QOR_IMAGE_HOST "img.lumivo.example"
#endif

ProcessFlag isDebugLogEnabled;
ProcessFlag isApplicationQuitting;

namespace {

QString hex4(ushort unit)
{
    return QStringLiteral("\\u%1").arg(unit, 4, 16, QLatin1Char('0'));
}

bool isLoneSurrogate(const QString &text, int i)
{
    const QChar c = text.at(i);
    if (c.isHighSurrogate())
        return i + 1 >= text.size() || !text.at(i + 1).isLowSurrogate();
    if (c.isLowSurrogate())
        return i == 0 || !text.at(i - 1).isHighSurrogate();
    return false;
}

int hexValue(char c)
{
    if (c >= '0' && c <= '9')
        return c - '0';
    if (c >= 'a' && c <= 'f')
        return c - 'a' + 10;
    if (c >= 'A' && c <= 'F')
        return c - 'A' + 10;
    return -1;
}

} // namespace

QString md5Hex(const QString &text)
{
    return QString::fromLatin1(QCryptographicHash::hash(text.toUtf8(), QCryptographicHash::Md5).toHex());
}

QString base64EncodeText(const QString &text)
{
    if (text.isNull())
        return text;
    return QString::fromLatin1(text.toUtf8().toBase64());
}

QString base64DecodeText(const QString &text)
{
    if (text.isEmpty())
        return text;
    return QString::fromUtf8(QByteArray::fromBase64(text.toUtf8()));
}

QString percentEncodeText(const QString &text)
{
    return QString::fromLatin1(text.toUtf8().toPercentEncoding());
}

QString percentDecodeText(const QString &text)
{
    // Only "%" with two hexadecimal digits is a byte; any other "%" stays as it is.
    const QByteArray in = text.toUtf8();
    QByteArray out;
    out.reserve(in.size());
    for (int i = 0; i < in.size(); ++i) {
        if (in.at(i) == '%' && i + 2 < in.size()) {
            const int hi = hexValue(in.at(i + 1));
            const int lo = hexValue(in.at(i + 2));
            if (hi >= 0 && lo >= 0) {
                out.append(char(hi * 16 + lo));
                i += 2;
                continue;
            }
        }
        out.append(in.at(i));
    }
    return QString::fromUtf8(out);
}

QString fromUtf8Text(const char *text)
{
    if (!text)
        return QString();
    return QString::fromUtf8(text);
}

QString fromUtf8Bytes(const char *bytes, int length)
{
    if (!bytes)
        return QString();
    return QString::fromUtf8(bytes, length);
}

QString escapeScriptText(const QString &text)
{
    // Quotes and backslashes take a backslash; line ends, other control characters, the two
    // JavaScript line separators and unpaired surrogates become escapes, so the literal's value
    // is exactly the text (a backslash before a raw line end would be a line continuation).
    static const QSet<QChar> quoted{QLatin1Char('\''), QLatin1Char('"'), QLatin1Char('\\')};
    QString out;
    out.reserve(text.size() + 8);
    for (int i = 0; i < text.size(); ++i) {
        const QChar c = text.at(i);
        const ushort u = c.unicode();
        if (quoted.contains(c)) {
            out += QLatin1Char('\\');
            out += c;
        } else if (u == '\n') {
            out += QLatin1String("\\n");
        } else if (u == '\r') {
            out += QLatin1String("\\r");
        } else if (u < 0x20 || u == 0x2028 || u == 0x2029 || isLoneSurrogate(text, i)) {
            out += hex4(u);
        } else {
            out += c;
        }
    }
    return out;
}

QString escapeJsonString(const QString &text)
{
    QString out;
    out.reserve(text.size() + 8);
    for (int i = 0; i < text.size(); ++i) {
        const QChar c = text.at(i);
        switch (c.unicode()) {
        case 8: out += QLatin1String("\\b"); break;
        case 9: out += QLatin1String("\\t"); break;
        case 10: out += QLatin1String("\\n"); break;
        case 12: out += QLatin1String("\\f"); break;
        case 13: out += QLatin1String("\\r"); break;
        case '"': out += QLatin1String("\\\""); break;
        case '/': out += QLatin1String("\\/"); break;
        case '\\': out += QLatin1String("\\\\"); break;
        default:
            // JSON forbids raw control characters; the line separators and unpaired surrogates
            // are escaped too, so the text stays valid when embedded in a script.
            if (c.unicode() < 0x20 || c.unicode() == 0x2028 || c.unicode() == 0x2029 || isLoneSurrogate(text, i))
                out += hex4(c.unicode());
            else
                out += c;
        }
    }
    return out;
}

void cleanTextForScript(QString &text)
{
    text.replace(QLatin1Char('\n'), QStringLiteral("     "));
    text.replace(QLatin1Char('\\'), QStringLiteral("\\\\"));
    text.remove(QLatin1Char('\t'));
}

QString buildApiCommandJson(const QString &api, const QString &command, const QString &version)
{
    return QStringLiteral("{\"api\":\"%1\", \"command\": %2, \"version\": \"%3\"}").arg(api, command, version);
}

QString currentMSecsText()
{
    return QString::number(QDateTime::currentMSecsSinceEpoch());
}

QString currentTimeText()
{
    return QDateTime::currentDateTime().toString(QStringLiteral("yyyyMMddhhmmss"));
}

int msecsBetween(const QDateTime &a, const QDateTime &b)
{
    // Cut to 32 bits with two's-complement wrapping, as the callers expect.
    return static_cast<int>(static_cast<quint32>(static_cast<quint64>(a.msecsTo(b))));
}

QDateTime parseHttpDate(const QString &text)
{
    const QStringList parts = text.split(QLatin1Char(' '), Qt::KeepEmptyParts);
    if (parts.size() < 5)
        return QDateTime();
    const QString date = parts.at(3) + QLatin1Char('-') + monthNumberText(parts.at(2)) + QLatin1Char('-') + parts.at(1);
    const QDate day = QDate::fromString(date, QStringLiteral("yyyy-MM-dd"));
    const QTime time = QTime::fromString(parts.at(4), QStringLiteral("hh:mm:ss"));
    if (!day.isValid() || !time.isValid())
        return QDateTime();
    // Read as UTC, not as a local time shifted by an offset: a UTC clock time inside a local
    // daylight-saving gap does not exist locally and would give no date at all.
    return QDateTime(day, time, Qt::UTC).toLocalTime();
}

QString monthNumberText(const QString &month)
{
    static const char *const names[] = {"Jan", "Feb", "Mar", "Apr", "May", "Jun",
                                        "Jul", "Aug", "Sep", "Oct", "Nov", "Dec"};
    for (int i = 0; i < 12; ++i) {
        if (month == QLatin1String(names[i]))
            return QStringLiteral("%1").arg(i + 1, 2, 10, QLatin1Char('0'));
    }
    return QString();
}

DocType::Type DocType::fromFileName(const QString &fileNameOrUrl)
{
    const QString name = QFileInfo(fileNameOrUrl).fileName();
    auto endsWith = [&name](const char *suffix) { return name.endsWith(QLatin1String(suffix), Qt::CaseInsensitive); };
    if (endsWith(".mp4"))
        return Video;
    if (endsWith(".mp3"))
        return Audio;
    // The scheme, not a bare "http" prefix: a local file named "httpnotes.ppt" is a file.
    if (fileNameOrUrl.startsWith(QLatin1String("http://"), Qt::CaseInsensitive)
        || fileNameOrUrl.startsWith(QLatin1String("https://"), Qt::CaseInsensitive))
        return fileNameOrUrl.contains(QLatin1String(QOR_IMAGE_HOST)) ? ImageHostPage : H5Courseware;
    if (endsWith(".jpg") || endsWith(".png"))
        return Image;
    if (endsWith(".ppt") || endsWith(".pptx"))
        return PowerPoint;
    if (endsWith(".blank"))
        return Whiteboard;
    return None;
}

void adjustUrlLanguagePath(QString &url)
{
    ClientContext *context = ClientContext::instance();
    // Without a client context the language is unknown: the URL stays as it is.
    if (url.isNull() || !context)
        return;
    const bool chinese = context->getLanguage() == QLatin1String("ch");
    const QString wanted = chinese ? QStringLiteral("/zh/") : QStringLiteral("/en/");
    const QString other = chinese ? QStringLiteral("/en/") : QStringLiteral("/zh/");
    if (url.contains(wanted))
        return;
    url.replace(other, wanted);
}

QString withTrailingSlash(const QString &path)
{
    if (path.isEmpty() || path.endsWith(QLatin1Char('/')) || path.endsWith(QLatin1Char('\\')))
        return path;
    return path + QLatin1Char('/');
}

QString readTextFile(const QString &path)
{
    QFile file(path);
    if (!file.open(QIODevice::ReadOnly))
        return QString();
    return QString::fromUtf8(file.readAll());
}

QString readFileIfExists(const QString &path)
{
    if (!QFile::exists(path))
        return QString();
    return readTextFile(path);
}

bool copyTextFile(const QString &sourcePath, const QString &targetPath)
{
    if (sourcePath.isEmpty() || targetPath.isEmpty())
        return false;
    QFile source(sourcePath);
    if (!source.open(QIODevice::ReadOnly | QIODevice::Text))
        return false;
    QTextStream in(&source);
    in.setCodec("UTF-8");
    const QString text = in.readAll();
    source.close();

    QFile target(targetPath);
    // Text mode keeps LF line ends on this system; the pages copied here read alike with either.
    if (!target.open(QIODevice::WriteOnly | QIODevice::Truncate | QIODevice::Text))
        return false;
    QTextStream out(&target);
    out.setCodec("UTF-8");
    out << text;
    out.flush();
    // A write that failed (a full disk) is no copy: the callers would load a cut page.
    const bool written = out.status() == QTextStream::Ok;
    target.close();
    return written && target.error() == QFileDevice::NoError;
}

namespace {

// Overwrites target with a copy of source. The old file is replaced only once the copy is whole,
// so a copy that fails keeps it instead of leaving nothing.
bool replaceByCopy(const QString &source, const QString &target)
{
    QFile in(source);
    if (!in.open(QIODevice::ReadOnly))
        return false;
    QSaveFile out(target);
    if (!out.open(QIODevice::WriteOnly))
        return false;
    QByteArray chunk;
    while (!(chunk = in.read(1 << 16)).isEmpty()) {
        if (out.write(chunk) != chunk.size()) {
            out.cancelWriting();
            break;
        }
    }
    if (in.error() != QFileDevice::NoError)
        out.cancelWriting();
    return out.commit();
}

} // namespace

bool copyFileTo(const QString &source, const QString &target, bool overwrite)
{
    QString to = target;
    to.replace(QLatin1Char('\\'), QLatin1Char('/'));
    if (source == to)
        return true;
    if (!QFile::exists(source))
        return false;
    if (QFile::exists(to) && overwrite)
        return replaceByCopy(source, to);
    return QFile::copy(source, to);
}

bool copyFileOverwrite(const QString &source, const QString &target, bool overwrite)
{
    if (!QFile::exists(source))
        return false;
    if (overwrite && QFile::exists(target))
        return replaceByCopy(source, target);
    return QFile::copy(source, target);
}

QString fileNamePart(const QString &text)
{
    QString part;
    for (const QChar c : text) {
        static const QString forbidden = QStringLiteral("/\\:*?\"<>|");
        part += (c.unicode() < 0x20 || forbidden.contains(c)) ? QLatin1Char('_') : c;
    }
    part = part.trimmed();
    while (part.startsWith(QLatin1Char('.')))
        part.remove(0, 1);
    return part.isEmpty() ? QStringLiteral("_") : part;
}

bool ensureDirExists(const QString &absolutePath)
{
    QDir dir(absolutePath);
    if (dir.exists())
        return true;
    return QDir().mkdir(absolutePath);
}

bool isDirEmpty(const QString &path, bool subDirsAllowed)
{
    if (path.isEmpty())
        return true;
    QDir dir(path);
    if (!dir.exists())
        return true;
    const QFileInfoList entries = dir.entryInfoList(QDir::AllEntries | QDir::NoDotAndDotDot);
    for (const QFileInfo &entry : entries) {
        if (entry.isDir() && !subDirsAllowed)
            return false;
        if (!entry.isDir())
            return false;
    }
    return true;
}

void deleteFilesRecursively(const QString &folder)
{
    QDir dir(folder);
    const QFileInfoList entries = dir.entryInfoList(QDir::AllEntries | QDir::System | QDir::Hidden, QDir::Unsorted);
    for (const QFileInfo &entry : entries) {
        // A link is removed, never followed: emptying must not reach outside the folder.
        if (entry.isDir() && !entry.isSymLink()) {
            if (entry.fileName() == QLatin1String(".") || entry.fileName() == QLatin1String(".."))
                continue;
            deleteFilesRecursively(entry.absolutePath() + QLatin1Char('/') + entry.fileName());
        } else {
            QFile::remove(entry.absoluteFilePath());
        }
    }
}

bool removeDirRecursively(const QString &folder)
{
    if (folder.isEmpty())
        return false;
    QDir dir(folder);
    if (!dir.exists())
        return true;
    const QFileInfoList entries = dir.entryInfoList(QDir::AllEntries | QDir::NoDotAndDotDot);
    for (const QFileInfo &entry : entries) {
        // A link to a folder is removed as a link, never followed.
        if (entry.isDir() && !entry.isSymLink())
            removeDirRecursively(entry.absoluteFilePath());
        else
            QFile::remove(entry.absoluteFilePath());
    }
    return QDir().rmdir(dir.absolutePath());
}

bool removeFile(const QString &path)
{
    if (path.isEmpty())
        return false;
    return QFile::remove(path);
}

bool fileExists(const QString &path)
{
    return QFile::exists(path);
}

quint64 getDiskFreeSpace(const QString &path)
{
    const QStorageInfo storage(path);
    if (!storage.isValid() || !storage.isReady()) {
        qDebug() << "utility::getDiskFreeSpace: Call to GetDiskFreeSpaceEx() failed.";
        return 0;
    }
    // All free bytes of the disk, not only the caller's share.
    return quint64(storage.bytesFree()) / 1024 / 1024;
}

QString getAppConfigLocation()
{
    return QStandardPaths::writableLocation(QStandardPaths::AppConfigLocation);
}

QString getApplicationName()
{
    QString name = QFileInfo(QCoreApplication::applicationFilePath()).fileName();
    name.remove(QStringLiteral(".exe"), Qt::CaseSensitive);
    return name;
}

QString getApplicationDirPath()
{
    const QString overridden = qEnvironmentVariable("QOR_APP_DIR");
    if (!overridden.isEmpty())
        return overridden;
    return QCoreApplication::applicationDirPath();
}

QString getClientVersion()
{
    return winhelper::getAppFileVersion();
}

bool checkVerboseLogSwitch()
{
    const ClientContext *context = ClientContext::instance();
    if (!context)
        return false;
    return context->getConfigValue(QStringLiteral("filelevel")) == QLatin1String("1") &&
           context->getConfigValue(QStringLiteral("evniornment")) == QLatin1String("test");
}

bool isCurrentExperienceLesson()
{
    return utilityHost().currentClassIsExperienceLesson();
}

double getDevicePixelRatio()
{
    const QScreen *screen = qobject_cast<QGuiApplication *>(QCoreApplication::instance())
                                ? QGuiApplication::primaryScreen()
                                : nullptr;
    return screen ? screen->devicePixelRatio() : 1.0;
}

bool isRollCallSupported(int clientVersion)
{
    return clientVersion > 2;
}

bool isAuthorizeCoursewareSupported(int clientVersion)
{
    return clientVersion > 3;
}
