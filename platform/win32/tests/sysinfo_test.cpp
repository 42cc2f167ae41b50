#include "TestSupport.h"
#include "win32/sysinfo/FileVersion.h"
#include "win32/sysinfo/SystemInfo.h"

#include <QCoreApplication>
#include <QRegularExpression>
#include <QTemporaryDir>

#include <gtest/gtest.h>

#include <cstring>
#include <vector>

namespace {

// The project version of the build as four numbers, read from the top-level CMakeLists.txt.
QString projectVersion()
{
    const QString text = QString::fromUtf8(qortest::readFile(QStringLiteral(QOR_SOURCE_DIR "/CMakeLists.txt")));
    const QRegularExpressionMatch m =
        QRegularExpression(QStringLiteral("project\\(\\w+\\s+VERSION\\s+(\\d+)\\.(\\d+)\\.(\\d+)(?:\\.(\\d+))?"))
            .match(text);
    if (!m.hasMatch())
        return QString();
    return QStringLiteral("%1.%2.%3.%4").arg(m.captured(1), m.captured(2), m.captured(3),
                                             m.captured(4).isEmpty() ? QStringLiteral("0") : m.captured(4));
}

class SysfsRoot
{
public:
    SysfsRoot() { qputenv("QOR_SYSFS_ROOT", QFile::encodeName(dir.path())); }
    ~SysfsRoot() { qunsetenv("QOR_SYSFS_ROOT"); }
    void write(const QString &relative, const QByteArray &bytes) { qortest::writeFile(dir.path() + relative, bytes); }
    QTemporaryDir dir;
};

QByteArray firmwareTable()
{
    const UINT size = win32::GetSystemFirmwareTable(win32::kFirmwareProviderRsmb, 0, nullptr, 0);
    QByteArray raw(int(size), '\0');
    if (size == 0 || win32::GetSystemFirmwareTable(win32::kFirmwareProviderRsmb, 0, raw.data(), size) != size)
        return QByteArray();
    return raw;
}

quint32 le32(const QByteArray &b, int at)
{
    quint32 v = 0;
    std::memcpy(&v, b.constData() + at, 4);
    return v;
}

} // namespace

TEST(FileVersion, ProgramsCarryTheProjectVersion)
{
    const QString expected = projectVersion();
    ASSERT_FALSE(expected.isEmpty());
    EXPECT_EQ(win32::fileVersion(QCoreApplication::applicationFilePath()), expected);
    EXPECT_EQ(win32::fileVersion(qortest::binDir() + QStringLiteral("/win32peer")), expected);
}

TEST(FileVersion, FilesWithoutAVersionGiveAnEmptyText)
{
    QTemporaryDir dir;
    const QByteArray program = qortest::readFile(QCoreApplication::applicationFilePath());
    const struct
    {
        const char *name;
        QByteArray bytes;
    } cases[] = {
        {"text.txt", "just text"},
        {"empty", ""},
        {"elf-header-only", program.left(64)},
        {"elf-cut-in-the-middle", program.left(program.size() / 2)},
    };
    for (const auto &c : cases) {
        const QString path = dir.path() + QLatin1Char('/') + QLatin1String(c.name);
        qortest::writeFile(path, c.bytes);
        EXPECT_TRUE(win32::fileVersion(path).isEmpty()) << c.name;
    }
    EXPECT_TRUE(win32::fileVersion(dir.path() + QStringLiteral("/missing")).isEmpty());
    EXPECT_TRUE(win32::fileVersion(QStringLiteral("/usr/bin/env")).isEmpty()); // a program not of this build
}

TEST(SystemInfo, TimesAndMemoryAreConsistent)
{
    quint64 idle1 = 0, kernel1 = 0, user1 = 0, idle2 = 0, kernel2 = 0, user2 = 0;
    ASSERT_TRUE(win32::GetSystemTimes(&idle1, &kernel1, &user1));
    volatile double sink = 0;
    for (int i = 0; i < 5000000; ++i)
        sink = sink + i;
    ASSERT_TRUE(win32::GetSystemTimes(&idle2, &kernel2, &user2));
    EXPECT_GE(kernel1, idle1); // kernel time includes idle time
    EXPECT_GE(idle2, idle1);
    EXPECT_GE(kernel2 + user2, kernel1 + user1);

    win32::MemoryStatus m;
    ASSERT_TRUE(win32::GlobalMemoryStatusEx(&m));
    EXPECT_GT(m.totalPhys, 0u);
    EXPECT_LE(m.availPhys, m.totalPhys);
    EXPECT_GT(m.availVirtual, 0u);
    EXPECT_LT(m.availVirtual, m.totalVirtual);
}

TEST(SystemInfo, WorkingSetGrowsWithTouchedMemory)
{
    quint64 before = 0, after = 0;
    ASSERT_TRUE(win32::GetProcessWorkingSetSize(&before));
    std::vector<char> block(64 << 20);
    std::memset(block.data(), 1, block.size());
    ASSERT_TRUE(win32::GetProcessWorkingSetSize(&after));
    EXPECT_GE(after, before + (48u << 20));
    EXPECT_EQ(block[block.size() / 2], 1);
}

TEST(SystemInfo, NativeArchitecture)
{
    WORD arch = 0;
    ASSERT_TRUE(win32::GetNativeProcessorArchitecture(&arch));
#if defined(__x86_64__)
    EXPECT_EQ(arch, PROCESSOR_ARCHITECTURE_AMD64);
#endif
}

TEST(FirmwareTable, BuiltFromSysfsFactsWhenTheRawTableIsNotReadable)
{
    SysfsRoot root;
    root.write("/class/dmi/id/sys_vendor", "Microsoft Corporation\n");
    root.write("/class/dmi/id/product_name", "Surface Pro 7\n");
    const QByteArray raw = firmwareTable();
    ASSERT_GE(raw.size(), 8 + 27);
    EXPECT_EQ(le32(raw, 4), quint32(raw.size() - 8));
    const QByteArray table = raw.mid(8);
    EXPECT_EQ(quint8(table.at(0)), 1); // system information
    const quint8 length = quint8(table.at(1));
    EXPECT_EQ(quint8(table.at(4)), 1); // manufacturer: string 1
    EXPECT_EQ(quint8(table.at(5)), 2); // product name: string 2
    EXPECT_EQ(table.mid(length, 37), QByteArray("Microsoft Corporation\0Surface Pro 7\0\0", 37));
    EXPECT_EQ(quint8(table.at(length + 37)), 127); // end of table
}

TEST(FirmwareTable, RawTableIsReturnedWithItsHeader)
{
    SysfsRoot root;
    const QByteArray dmi("\x01\x04\x01\x00\x00\x00\x7f\x04\x02\x00\x00\x00", 12);
    root.write("/firmware/dmi/tables/DMI", dmi);
    root.write("/firmware/dmi/tables/smbios_entry_point", QByteArray("_SM3_\x18\x18\x03\x02\x00", 10));
    const QByteArray raw = firmwareTable();
    ASSERT_EQ(raw.size(), 8 + dmi.size());
    EXPECT_EQ(raw.left(4), QByteArray("\x00\x03\x02\x00", 4));
    EXPECT_EQ(le32(raw, 4), quint32(dmi.size()));
    EXPECT_EQ(raw.mid(8), dmi);

    // A buffer too small gets nothing but the size it needs.
    QByteArray small(4, 'x');
    EXPECT_EQ(win32::GetSystemFirmwareTable(win32::kFirmwareProviderRsmb, 0, small.data(), 4), UINT(raw.size()));
    EXPECT_EQ(small, QByteArray("xxxx"));
}

TEST(FirmwareTable, NothingWithoutFirmwareFactsOrForAnotherProvider)
{
    SysfsRoot root;
    EXPECT_EQ(win32::GetSystemFirmwareTable(win32::kFirmwareProviderRsmb, 0, nullptr, 0), 0u);
    root.write("/class/dmi/id/sys_vendor", "Vendor\n");
    EXPECT_EQ(win32::GetSystemFirmwareTable(0x41435049 /* 'ACPI' */, 0, nullptr, 0), 0u);
    EXPECT_GT(win32::GetSystemFirmwareTable(win32::kFirmwareProviderRsmb, 0, nullptr, 0), 0u);
}
