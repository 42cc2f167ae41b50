#include "CrashReader.h"

#include <QRegularExpression>

#include <cstring>

namespace {

constexpr std::uint32_t kMaxExtraSize = 0x100000;
// A text without its zero unit ends here, not at the end of the crashed process's memory.
constexpr int kMaxTextUnits = 32768;
constexpr std::uint64_t kPage = 4096;

// "%p:%p:%p:%lu" as the 32-bit reader takes it: three hexadecimal pointers and a decimal id. The
// whole remainder must match: a longer field or trailing text is nothing the crash guard writes.
const QRegularExpression kBugInfoFields(
    QStringLiteral("^([0-9A-Fa-f]{1,8}):([0-9A-Fa-f]{1,8}):([0-9A-Fa-f]{1,8}):([0-9]{1,10})$"));

} // namespace

BugInfoArguments parseBugInfoArguments(const QStringList &arguments)
{
    BugInfoArguments parsed;
    for (const QString &argument : arguments) {
        if (argument.startsWith(QLatin1String("/silence"))) {
            parsed.silent = true;
            continue;
        }
        if (!argument.startsWith(QLatin1String("/buginfo:")))
            continue;
        const QRegularExpressionMatch m = kBugInfoFields.match(argument.mid(9));
        if (!m.hasMatch())
            continue;
        parsed.event = m.captured(1).toUInt(nullptr, 16);
        parsed.process = m.captured(2).toUInt(nullptr, 16);
        parsed.infoAddress = m.captured(3).toUInt(nullptr, 16);
        parsed.pid = m.captured(4).toULongLong();
        parsed.accepted = true;
        break;
    }
    return parsed;
}

QString readRemoteWideText(const crash::RemoteProcess &process, std::uint64_t address)
{
    if (address == 0)
        return QString();
    QByteArray bytes;
    std::uint64_t at = address;
    std::size_t want = std::size_t(kPage - address % kPage);
    for (;;) {
        const int previous = bytes.size();
        bytes.resize(previous + int(want));
        const std::size_t n = process.read(at, bytes.data() + previous, want);
        bytes.resize(previous + int(n));
        // A zero unit in what was just added, from the even position at or below the old end.
        for (int i = previous & ~1; i + 1 < bytes.size(); i += 2) {
            if (bytes.at(i) == 0 && bytes.at(i + 1) == 0)
                return QString::fromUtf16(reinterpret_cast<const char16_t *>(bytes.constData()), i / 2);
        }
        if (n < want || bytes.size() / 2 >= kMaxTextUnits)
            break;
        at += want;
        want = kPage;
    }
    const int units = std::min(bytes.size() / 2, kMaxTextUnits);
    return QString::fromUtf16(reinterpret_cast<const char16_t *>(bytes.constData()), units);
}

bool readCrashRecords(const crash::RemoteProcess &process, std::uint32_t infoAddress, CrashRecords &records,
                      QString *error)
{
    auto fail = [error](const QString &why) {
        if (error)
            *error = why;
        return false;
    };
    if (!process.readExact(infoAddress, &records.info, sizeof records.info))
        return fail(QStringLiteral("the crash info block cannot be read"));
    records.extendedInfo = readRemoteWideText(process, records.info.extendedInfoText);

    std::uint32_t size = 0;
    if (!process.readExact(records.info.extraBlock, &size, sizeof size))
        return fail(QStringLiteral("the size of the extra block cannot be read"));
    // Below the header the text offsets would be read out of bounds.
    if (size < sizeof(crash::CrashExtraBlock) || size >= kMaxExtraSize)
        return fail(QStringLiteral("the extra block's size %1 is out of range").arg(size));
    records.extraBytes.resize(int(size));
    if (!process.readExact(records.info.extraBlock, records.extraBytes.data(), size))
        return fail(QStringLiteral("the extra block cannot be read whole"));

    const crash::CrashExtraBlock &extra = records.extra();
    const std::uint32_t offsets[CrashTextCount] = {extra.productTitleOffset, extra.applicationNameOffset,
                                                   extra.installModulePathOffset, extra.commandLineOffset,
                                                   extra.moduleFileNameOffset};
    for (int i = 0; i < CrashTextCount; ++i) {
        if (offsets[i] >= size)
            return fail(QStringLiteral("a text offset (%1) lies at or beyond the size").arg(offsets[i]));
    }
    for (int i = 0; i < CrashTextCount; ++i) {
        const char *begin = records.extraBytes.constData() + offsets[i];
        const std::size_t units = (size - offsets[i]) / 2;
        std::size_t length = 0;
        for (char16_t unit; length < units; ++length) {
            std::memcpy(&unit, begin + 2 * length, 2);
            if (unit == 0)
                break;
        }
        // A text without its zero unit ends with the block rather than being read past it.
        records.texts[i] = QString::fromUtf16(reinterpret_cast<const char16_t *>(begin), int(length));
    }

    crash::CrashExceptionPointers pointers{};
    if (process.readExact(records.info.exceptionPointers, &pointers, sizeof pointers)) {
        records.threadPointer = pointers.threadPointer;
        records.hasSignalInfo = process.readExact(pointers.signalInfo, &records.signalInfo, sizeof records.signalInfo);
        records.hasContext = process.readExact(pointers.context, &records.context, sizeof records.context);
        records.context.uc_mcontext.fpregs = nullptr; // the crashed process's address means nothing here
    }
    return true;
}
