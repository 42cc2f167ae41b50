#include "dialogs/DialogHelpers.h"

#include "win32/debugout/DebugOut.h"
#include "win32/msg/WindowLong.h"

#include "duilib/UIContainer.h"

namespace tessaly {

QString csvField(const QString &field)
{
    QString text = field;
    if (!text.isEmpty() && QStringLiteral("=+-@").contains(text.at(0)))
        text.prepend(QLatin1Char('\''));
    if (text.contains(QLatin1Char(',')) || text.contains(QLatin1Char('"')) || text.contains(QLatin1Char('\n')) ||
        text.contains(QLatin1Char('\r'))) {
        text.replace(QLatin1String("\""), QLatin1String("\"\""));
        text = QLatin1Char('"') + text + QLatin1Char('"');
    }
    return text;
}

std::wstring csvRow(const QStringList &fields)
{
    QStringList quoted;
    for (const QString &f : fields)
        quoted.append(csvField(f));
    return (quoted.join(QLatin1Char(',')) + QStringLiteral("\r\n")).toStdWString();
}

QString safeFileComponent(const QString &text)
{
    QString out;
    out.reserve(text.size());
    for (const QChar c : text) {
        const bool refused = c.unicode() < 0x20 || c.unicode() == 0x7F || QStringLiteral("/\\:*?\"<>|").contains(c);
        out.append(refused ? QLatin1Char('_') : c);
    }
    if (!out.isEmpty() && out.count(QLatin1Char('.')) == out.size())
        out = QStringLiteral("_");
    return out;
}

QString pictureFileName(const QString &url)
{
    return safeFileComponent(url.section(QLatin1Char('?'), 0, 0).section(QLatin1Char('/'), -1));
}

namespace {

std::uint32_t le32(const std::uint8_t *p)
{
    return std::uint32_t(p[0]) | std::uint32_t(p[1]) << 8 | std::uint32_t(p[2]) << 16 | std::uint32_t(p[3]) << 24;
}

void put32(std::uint8_t *p, std::uint32_t v)
{
    for (int i = 0; i < 4; ++i)
        p[i] = std::uint8_t(v >> (8 * i));
}

} // namespace

QuizRecord QuizRecord::fromBytes(const std::uint8_t b[12])
{
    QuizRecord r;
    r.roomId = le32(b);
    r.quizId = le32(b + 4);
    r.multiple = b[8];
    r.optionCount = b[9];
    r.mask = std::uint16_t(b[10] | b[11] << 8);
    return r;
}

void QuizRecord::toBytes(std::uint8_t b[12]) const
{
    put32(b, roomId);
    put32(b + 4, quizId);
    b[8] = multiple;
    b[9] = optionCount;
    b[10] = std::uint8_t(mask);
    b[11] = std::uint8_t(mask >> 8);
}

SigninIdRecord SigninIdRecord::fromBytes(const std::uint8_t b[9])
{
    SigninIdRecord r;
    r.roomId = le32(b);
    r.signinId = le32(b + 4);
    r.kind = b[8];
    return r;
}

void SigninIdRecord::toBytes(std::uint8_t b[9]) const
{
    put32(b, roomId);
    put32(b + 4, signinId);
    b[8] = kind;
}

QString lettersOfMask(std::uint16_t mask, int count)
{
    QString letters;
    for (int i = 0; i < count && i < 8; ++i) {
        if (mask & (1u << i))
            letters.append(QLatin1Char(char('A' + i)));
    }
    return letters;
}

bool swallowCaptionDoubleClick(UINT message, bool &handled)
{
    if (message != WM_NCLBUTTONDBLCLK)
        return false;
    handled = true;
    return true;
}

bool makeLayered(HWND window, BYTE alpha, bool colourKeyOnly, COLORREF colourKey)
{
    using SetLayered = BOOL (*)(HWND, COLORREF, BYTE, DWORD);
    HMODULE user32 = ::GetModuleHandleW(L"User32.dll");
    auto set = user32 ? reinterpret_cast<SetLayered>(::GetProcAddress(user32, "SetLayeredWindowAttributes")) : nullptr;
    if (!set)
        return false;
    ::SetWindowLongPtrW(window, GWL_EXSTYLE_INDEX,
                        ::GetWindowLongPtrW(window, GWL_EXSTYLE_INDEX) | LONG_PTR(win32::WS_EX_LAYERED));
    return set(window, colourKey, alpha, colourKeyOnly ? LWA_COLORKEY : LWA_COLORKEY | LWA_ALPHA) != FALSE;
}

void giveThinScrollBar(DuiLib::CContainerUI &list)
{
    list.EnableScrollBar(true, false);
    if (DuiLib::CScrollBarUI *bar = list.GetVerticalScrollBar())
        bar->ApplyAttributeList(
            L"width=\"10\" showbutton1=\"false\" showbutton2=\"false\" "
            L"thumbnormalimage=\"file='Icons_new.png' source='100,282,108,317' corner='0,3,0,3'\" "
            L"thumbhotimage=\"file='Icons_new.png' source='100,342,108,377' corner='0,3,0,3'\" "
            L"thumbpushedimage=\"file='Icons_new.png' source='100,342,108,377' corner='0,3,0,3'\" "
            L"bkimage=\"file='Icons_new.png' source='69,280,79,378' corner='0,3,0,3'\"");
}

bool formatTakes(const QString &format, const char *conversions)
{
    QString read;
    for (int i = 0; i < format.size(); ++i) {
        if (format.at(i) != QLatin1Char('%'))
            continue;
        int j = i + 1;
        if (j < format.size() && format.at(j) == QLatin1Char('%')) {
            i = j;
            continue;
        }
        while (j < format.size() && QStringLiteral("-+ #0").contains(format.at(j)))
            ++j;
        while (j < format.size() && (format.at(j).isDigit() || format.at(j) == QLatin1Char('.')))
            ++j;
        if (j >= format.size())
            break; // cut off: the formatter copies it as it stands
        const QChar c = format.at(j);
        if (QStringLiteral("diouxX").contains(c))
            read.append(QLatin1Char('d'));
        else if (c == QLatin1Char('s'))
            read.append(QLatin1Char('s'));
        else
            return false; // a length, a "*" width or another kind of argument
        i = j;
    }
    return read == QLatin1String(conversions);
}

QString clockText(int seconds)
{
    return QString::asprintf(" %02d:%02d:%02d", seconds / 3600, seconds % 3600 / 60, seconds % 60);
}

void debugTrace(const QString &text)
{
    win32::OutputDebugStringW(reinterpret_cast<const char16_t *>(text.utf16()));
}

} // namespace tessaly
