#include "Utilities.h"

#include "win32/sysinfo/FileVersion.h"

#include <QCoreApplication>
#include <QDir>
#include <QFontDatabase>
#include <QGuiApplication>
#include <QScreen>
#include <QStandardPaths>

#include <algorithm>
#include <mutex>

namespace tessaly {

namespace {

std::mutex foldersMutex;
std::wstring &productWord()
{
    static std::wstring word = L"Tessaly";
    return word;
}

QFontDatabase::WritingSystem writingSystemOf(int charSet)
{
    switch (charSet) {
    case 2: return QFontDatabase::Symbol;
    case 128: return QFontDatabase::Japanese;
    case 129:
    case 130: return QFontDatabase::Korean;
    case 134: return QFontDatabase::SimplifiedChinese;
    case 136: return QFontDatabase::TraditionalChinese;
    case 161: return QFontDatabase::Greek;
    case 163: return QFontDatabase::Vietnamese;
    case 177: return QFontDatabase::Hebrew;
    case 178: return QFontDatabase::Arabic;
    case 204: return QFontDatabase::Cyrillic;
    case 222: return QFontDatabase::Thai;
    case 0:
    case 162:
    case 186:
    case 238:
    case 255: return QFontDatabase::Latin;
    default: return QFontDatabase::Any;
    }
}

// The UTF-16 unit of the "\uXXXX" at `at` (0 for an invalid number); 0 when there is none.
unsigned escapedUnit(const std::string &text, size_t at)
{
    if (text.compare(at, 2, "\\u") != 0 || text.size() - at < 6)
        return 0;
    bool ok = false;
    const unsigned unit = QString::fromStdString(text.substr(at + 2, 4)).toUInt(&ok, 16) & 0xFFFF;
    return ok ? unit : 0;
}

} // namespace

std::wstring getModuleDir()
{
    static const std::wstring dir = [] {
        QString path = QCoreApplication::applicationDirPath();
        if (path.isEmpty())
            path = QDir::currentPath();
        return (path + "/").toStdWString();
    }();
    return dir;
}

void setAppDataProduct(const std::wstring &product)
{
    std::lock_guard<std::mutex> lock(foldersMutex);
    productWord() = product;
}

std::wstring getAppDataDir()
{
    std::lock_guard<std::mutex> lock(foldersMutex);
    static std::wstring dir;
    if (dir.empty()) {
        // The user's data folder, not one shared by all users: a shared system folder is not
        // writable by the user's programs here, and the log and store must be written.
        const QString path = QStandardPaths::writableLocation(QStandardPaths::GenericDataLocation) + "/Mirovan/"
                             + QString::fromStdWString(productWord()) + "/";
        QDir().mkpath(path);
        dir = path.toStdWString();
    }
    return dir;
}

std::wstring getAppVersion()
{
    static std::mutex mutex;
    static std::wstring version;
    std::lock_guard<std::mutex> lock(mutex);
    if (version.empty())
        version = win32::fileVersion(QCoreApplication::applicationFilePath()).toStdWString();
    return version;
}

void enumFontFamilies(int charSet, std::vector<std::wstring> &faces)
{
    static const int kAllSets[] = {1, 0, 2, 128, 129, 129, 134, 136, 255, 130,
                                   177, 178, 161, 162, 163, 222, 238, 204, 77, 186};
    std::vector<int> sets;
    if (charSet == -1)
        sets.assign(std::begin(kAllSets), std::end(kAllSets));
    else
        sets.push_back(charSet);
    const QFontDatabase database;
    for (int set : sets) {
        for (const QString &family : database.families(writingSystemOf(set))) {
            const bool known = std::any_of(faces.begin(), faces.end(), [&](const std::wstring &face) {
                return QString::fromStdWString(face).compare(family, Qt::CaseInsensitive) == 0;
            });
            if (!known)
                faces.push_back(family.toStdWString());
        }
    }
}

QPixmap captureScreenBitmap(const RECT &rect)
{
    if (rect.right <= rect.left || rect.bottom <= rect.top)
        return {};
    QScreen *screen = QGuiApplication::primaryScreen();
    if (!screen)
        return {};
    const QRect virtualScreen = screen->virtualGeometry();
    const int left = std::max(0, int(rect.left));
    const int top = std::max(0, int(rect.top));
    const int width = std::min(virtualScreen.width() - virtualScreen.x(), int(rect.right)) - left;
    const int height = std::min(virtualScreen.height() - virtualScreen.y(), int(rect.bottom)) - top;
    if (width <= 0 || height <= 0)
        return {};
    return screen->grabWindow(0, left, top, width, height);
}

std::uint32_t makeImageCookie(std::int32_t userId, const std::string &md5)
{
    const std::string text = std::to_string(userId) + md5;
    std::uint32_t hash = 0;
    for (char c : text)
        hash = hash * 131u + std::uint32_t(std::int32_t(static_cast<signed char>(c)));
    return hash;
}

std::string unescapeJsonReply(const std::string &body)
{
    const auto open = body.find('{');
    const auto close = body.rfind('}');
    if (open == std::string::npos || close == std::string::npos || close < open)
        return {};
    const std::string text = body.substr(open, close - open + 1);
    if (text.find("\\u") == std::string::npos)
        return text;
    std::string result;
    size_t at = 0;
    for (;;) {
        const auto escape = text.find("\\u", at);
        if (escape == std::string::npos)
            break;
        result.append(text, at, escape - at);
        if (text.size() - escape < 6) {
            at = escape;
            break;
        }
        const unsigned unit = escapedUnit(text, escape);
        at = escape + 6;
        // A character beyond the first 65536 comes as two escaped halves: alone, each half would
        // turn into a replacement mark and the character be lost.
        const unsigned low = QChar::isHighSurrogate(unit) ? escapedUnit(text, at) : 0;
        if (QChar::isLowSurrogate(low)) {
            const QChar pair[] = {QChar(char16_t(unit)), QChar(char16_t(low))};
            result += QString(pair, 2).toStdString();
            at += 6;
        } else if (unit) {
            result += QString(QChar(char16_t(unit))).toStdString();
        }
    }
    result.append(text, at, std::string::npos);
    return result;
}

QString leftWholeCharacters(const QString &text, int count)
{
    if (count <= 0)
        return QString();
    if (count < text.size() && text.at(count - 1).isHighSurrogate())
        --count;
    return text.left(count);
}

} // namespace tessaly
