// The device id and the hardware facts behind it, on prepared sysfs trees.
#include "win32/deviceid/CSeqIDGen.h"
#include "win32/deviceid/DeviceFacts.h"

#include "TestSupport.h"

#include <QCryptographicHash>
#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QTemporaryDir>

#include <cstring>
#include <gtest/gtest.h>

using base::guid::CSeqIDGen;
namespace detail = base::guid::detail;

namespace {

enum class Bus { Pci, Usb, Virtual };

// A sysfs tree laid out as the kernel does: devices under devices/, the class and block
// entries linking to them.
class FakeMachine : public ::testing::Test
{
protected:
    void SetUp() override
    {
        ASSERT_TRUE(m_dir.isValid());
        qputenv("QOR_SYSFS_ROOT", root().toUtf8());
        qputenv("QOR_UDEV_DATA_DIR", m_dir.filePath(QStringLiteral("udev")).toUtf8());
        QDir().mkpath(root() + QStringLiteral("/class/net"));
        QDir().mkpath(root() + QStringLiteral("/block"));
    }
    void TearDown() override
    {
        qunsetenv("QOR_SYSFS_ROOT");
        qunsetenv("QOR_UDEV_DATA_DIR");
    }

    QString root() const { return m_dir.filePath(QStringLiteral("sys")); }

    void write(const QString &relative, const QByteArray &bytes)
    {
        ASSERT_TRUE(qortest::writeFile(root() + QLatin1Char('/') + relative, bytes));
    }

    // A device folder and a link to it.
    void linkDevice(const QString &linkRelative, const QString &deviceRelative)
    {
        QDir().mkpath(root() + QStringLiteral("/devices/") + deviceRelative);
        QDir().mkpath(QFileInfo(root() + QLatin1Char('/') + linkRelative).absolutePath());
        ASSERT_TRUE(QFile::link(root() + QStringLiteral("/devices/") + deviceRelative, root() + QLatin1Char('/') + linkRelative));
    }

    void addAdapter(const QString &name, const QByteArray &mac, int ifindex, Bus bus, bool wireless = false,
                    int linkType = 1)
    {
        const QString dir = QStringLiteral("class/net/") + name;
        write(dir + QStringLiteral("/address"), mac + '\n');
        write(dir + QStringLiteral("/ifindex"), QByteArray::number(ifindex) + '\n');
        write(dir + QStringLiteral("/type"), QByteArray::number(linkType) + '\n');
        if (wireless)
            QDir().mkpath(root() + QLatin1Char('/') + dir + QStringLiteral("/wireless"));
        const QString slot = QStringLiteral("0000:00:%1.0").arg(ifindex, 2, 10, QLatin1Char('0'));
        if (bus == Bus::Pci)
            linkDevice(dir + QStringLiteral("/device"), QStringLiteral("pci0000:00/") + slot);
        else if (bus == Bus::Usb)
            linkDevice(dir + QStringLiteral("/device"), QStringLiteral("pci0000:00/0000:00:14.0/usb1/1-%1/1-%1:1.0").arg(ifindex));
    }

    // An ATA disk behind port `port`; its SCSI device holds model and revision.
    QString addAtaDisk(const QString &name, int port, const QByteArray &model, const QByteArray &rev)
    {
        const QString device = QStringLiteral("pci0000:00/0000:00:17.0/ata%1/host%2/target%2:0:0/%2:0:0:0").arg(port).arg(port - 1);
        linkDevice(QStringLiteral("block/") + name + QStringLiteral("/device"), device);
        write(QStringLiteral("devices/") + device + QStringLiteral("/model"), model + '\n');
        write(QStringLiteral("devices/") + device + QStringLiteral("/rev"), rev + '\n');
        write(QStringLiteral("devices/") + device + QStringLiteral("/type"), "0\n");
        return QStringLiteral("devices/") + device;
    }

    // The kernel's copy of the disk's IDENTIFY data: 256 words as hexadecimal text.
    void addIdentify(int port, const QByteArray &serial, const QByteArray &revision, const QByteArray &model)
    {
        QVector<quint16> words(256, 0);
        const auto put = [&words](int first, int count, const QByteArray &text) {
            const QByteArray padded = text.leftJustified(count * 2, ' ');
            for (int i = 0; i < count; ++i)
                words[first + i] = quint16(quint8(padded.at(2 * i)) << 8 | quint8(padded.at(2 * i + 1)));
        };
        put(10, 10, serial);
        put(23, 4, revision);
        put(27, 20, model);
        QByteArray text;
        for (int i = 0; i < 256; ++i)
            text += QByteArray::number(words[i], 16).rightJustified(4, '0') + (i % 8 == 7 ? '\n' : ' ');
        write(QStringLiteral("devices/pci0000:00/0000:00:17.0/ata%1/link%1/dev%1.0/ata_device/dev%1.0/id").arg(port), text);
    }

    static QString digestHex(CSeqIDGen &generator)
    {
        unsigned char digest[16];
        EXPECT_TRUE(generator.generate(digest));
        return QString::fromLatin1(QByteArray(reinterpret_cast<const char *>(digest), 16).toHex());
    }

    static QString md5(const QByteArray &text)
    {
        return QString::fromLatin1(QCryptographicHash::hash(text, QCryptographicHash::Md5).toHex());
    }

    QTemporaryDir m_dir;
};

TEST_F(FakeMachine, IdMatchesTheHandComputedDigest)
{
    addAdapter(QStringLiteral("wlan0"), "11:22:33:44:55:66", 2, Bus::Pci, true);
    addAdapter(QStringLiteral("eth0"), "00:1a:2b:3c:4d:5e", 3, Bus::Pci);
    const QString device = addAtaDisk(QStringLiteral("sda"), 1, "Samsung SSD 860 EVO 500GB   ", "RVT02B6Q");
    write(device + QStringLiteral("/serial"), "S3Z1NB0K123456A\n");

    // md5("3S1ZBNK0214365A#Samsung SSD 860 EVO 500GB#RVT02B6Q#001a2b3c4d5e#QOR"), by md5sum.
    CSeqIDGen generator;
    EXPECT_EQ(digestHex(generator), QStringLiteral("f96c98b232f947210fb4c69aca1b9511"));
}

TEST_F(FakeMachine, NoAdapterAndNoDiskGiveTheFallbackText)
{
    CSeqIDGen generator;
    // md5("1a2b3c4d5e6f#QOR")
    EXPECT_EQ(digestHex(generator), QStringLiteral("425c6c05cab897d5b3784fd90d14a5c9"));
}

TEST_F(FakeMachine, SecondRequestUsesTheCacheEvenAfterTheHardwareChanged)
{
    addAdapter(QStringLiteral("eth0"), "00:1a:2b:3c:4d:5e", 2, Bus::Pci);
    CSeqIDGen generator;
    const QString first = digestHex(generator);
    ASSERT_TRUE(QDir(root() + QStringLiteral("/class/net/eth0")).removeRecursively());
    EXPECT_EQ(digestHex(generator), first);
    EXPECT_EQ(first, md5("001a2b3c4d5e#QOR"));
    CSeqIDGen fresh;
    EXPECT_EQ(digestHex(fresh), md5("1a2b3c4d5e6f#QOR"));
}

struct AdapterCase
{
    const char *name;
    struct Entry
    {
        const char *name;
        const char *mac;
        Bus bus;
        bool wireless;
        int linkType;
    };
    QVector<Entry> adapters;  // in interface index order
    const char *expected;     // the address text in the identity
};

TEST_F(FakeMachine, AdapterChoiceFollowsClassAndOrder)
{
    const QVector<AdapterCase> cases = {
        {"wireless first, PCI Ethernet second",
         {{"wlan0", "11:11:11:11:11:11", Bus::Pci, true, 1}, {"eth0", "22:22:22:22:22:22", Bus::Pci, false, 1}},
         "222222222222"},
        {"USB Ethernet loses against PCI Ethernet",
         {{"usb0", "33:33:33:33:33:33", Bus::Usb, false, 1}, {"eth0", "22:22:22:22:22:22", Bus::Pci, false, 1}},
         "222222222222"},
        {"USB Ethernet first wins against a later wireless adapter",
         {{"usb0", "33:33:33:33:33:33", Bus::Usb, false, 1}, {"wlan0", "11:11:11:11:11:11", Bus::Pci, true, 1}},
         "333333333333"},
        {"a wireless adapter listed first keeps its place against USB Ethernet",
         {{"wlan0", "11:11:11:11:11:11", Bus::Pci, true, 1}, {"usb0", "33:33:33:33:33:33", Bus::Usb, false, 1}},
         "111111111111"},
        {"ties keep the earlier adapter",
         {{"eth0", "44:44:44:44:44:44", Bus::Pci, false, 1}, {"eth1", "55:55:55:55:55:55", Bus::Pci, false, 1}},
         "444444444444"},
        {"a software adapter (class 2) yields to a PCI card",
         {{"br0", "66:66:66:66:66:66", Bus::Virtual, false, 1}, {"eth0", "22:22:22:22:22:22", Bus::Pci, false, 1}},
         "222222222222"},
        {"loopback is not listed; an all-zero address falls back",
         {{"lo", "00:00:00:00:00:00", Bus::Virtual, false, 772}, {"tun0", "00:00:00:00:00:00", Bus::Virtual, false, 65534}},
         "1a2b3c4d5e6f"},
    };
    for (const AdapterCase &c : cases) {
        SCOPED_TRACE(c.name);
        ASSERT_TRUE(QDir(root() + QStringLiteral("/class/net")).removeRecursively());
        QDir().mkpath(root() + QStringLiteral("/class/net"));
        int index = 2;
        for (const AdapterCase::Entry &e : c.adapters)
            addAdapter(QString::fromLatin1(e.name), e.mac, index++, e.bus, e.wireless, e.linkType);
        CSeqIDGen generator;
        EXPECT_EQ(digestHex(generator), md5(QByteArray(c.expected) + "#QOR"));
    }
}

TEST_F(FakeMachine, AdapterFactsInTheSystemsTerms)
{
    addAdapter(QStringLiteral("eth0"), "00:1a:2b:3c:4d:5e", 3, Bus::Pci);
    addAdapter(QStringLiteral("wlan0"), "11:22:33:44:55:66", 2, Bus::Pci, true);
    addAdapter(QStringLiteral("usb0"), "33:33:33:33:33:33", 4, Bus::Usb);
    addAdapter(QStringLiteral("lo"), "00:00:00:00:00:00", 1, Bus::Virtual, false, 772);
    addAdapter(QStringLiteral("ppp0"), "", 5, Bus::Virtual, false, 512);

    QList<win32::AdapterInfo> adapters;
    ASSERT_TRUE(win32::GetAdaptersInfo(adapters));
    ASSERT_EQ(adapters.size(), 4);
    EXPECT_EQ(adapters[0].adapterName, "wlan0");
    EXPECT_EQ(adapters[0].type, win32::IF_TYPE_IEEE80211);
    EXPECT_EQ(adapters[1].adapterName, "eth0");
    EXPECT_EQ(adapters[1].type, win32::MIB_IF_TYPE_ETHERNET);
    EXPECT_EQ(adapters[1].address, QByteArray::fromHex("001a2b3c4d5e"));
    EXPECT_EQ(adapters[3].type, win32::MIB_IF_TYPE_PPP);

    DWORD subType = 0;
    QString pnp;
    ASSERT_TRUE(win32::queryAdapterConnection(QStringLiteral("eth0"), subType, pnp));
    EXPECT_EQ(subType, win32::kMediaSubTypeEthernet);
    EXPECT_EQ(pnp, "PCI\\0000:00:03.0");
    ASSERT_TRUE(win32::queryAdapterConnection(QStringLiteral("usb0"), subType, pnp));
    EXPECT_TRUE(pnp.startsWith("USB\\"));
    EXPECT_FALSE(win32::queryAdapterConnection(QStringLiteral("ppp0"), subType, pnp));
    EXPECT_FALSE(win32::queryAdapterConnection(QStringLiteral("../block"), subType, pnp));

    EXPECT_EQ(detail::adapterClass(QStringLiteral("eth0")), 0);
    EXPECT_EQ(detail::adapterClass(QStringLiteral("wlan0")), 1);
    EXPECT_EQ(detail::adapterClass(QStringLiteral("usb0")), 2);
    EXPECT_EQ(detail::adapterClass(QStringLiteral("ppp0")), 3);
    EXPECT_EQ(detail::adapterClass(QStringLiteral("missing")), 3);
}

TEST_F(FakeMachine, DescriptorStringsAreDecodedAsTheDriversReportThem)
{
    struct Case
    {
        QByteArray raw;
        bool serial;
        QByteArray expected;
    };
    const QVector<Case> cases = {
        {"S3Z1NB0K123456A", true, "3S1ZBNK0214365A"},          // plain text: only pair-swapped
        {"2020202053335a314e4230", true, "3S1ZBN0"},           // hexadecimal: decoded, then swapped
        {"5333 5A31", false, "5333 5A31"},                     // " 5" reads as 0x05, unprintable: as it is
        {"41004243", false, "A"},                              // a decoded zero byte ends the text
        {"414", false, "A"},                                   // a trailing half byte is dropped
        {"ab12", false, "ab12"},                               // 0xab is unprintable: taken as it is
        {"WD-WCC4E\x01XYZ", false, "WD-WCC4E"},                // printable characters up to the first other
        {"  Samsung SSD  ", false, "Samsung SSD"},             // white space trimmed
        {"", true, ""},
    };
    for (const Case &c : cases) {
        SCOPED_TRACE(c.raw.constData());
        EXPECT_EQ(detail::decodeDescriptorString(c.raw, c.serial), c.expected);
    }
}

TEST_F(FakeMachine, FirstDiskWithAUsableSerialWins)
{
    // sda's serial starts with a blank and has no twentieth character; sdb's is usable.
    const QString first = addAtaDisk(QStringLiteral("sda"), 1, "First", "1.0");
    write(first + QStringLiteral("/serial"), " -\n");
    const QString second = addAtaDisk(QStringLiteral("sdb"), 2, "Second Disk", "2.0");
    write(second + QStringLiteral("/serial"), "AB12\n");
    // An optical drive is no physical drive.
    linkDevice(QStringLiteral("block/sr0/device"), QStringLiteral("pci0000:00/0000:00:17.0/ata3/host2/target2:0:0/2:0:0:0"));
    write(QStringLiteral("devices/pci0000:00/0000:00:17.0/ata3/host2/target2:0:0/2:0:0:0/type"), "5\n");
    // A loop device sits on no device.
    QDir().mkpath(root() + QStringLiteral("/block/loop0"));

    win32::StorageDescriptor descriptor;
    ASSERT_TRUE(win32::queryStorageDescriptor(1, descriptor));
    EXPECT_EQ(descriptor.productId, "Second Disk");
    EXPECT_FALSE(win32::queryStorageDescriptor(2, descriptor));

    CSeqIDGen generator;
    EXPECT_EQ(digestHex(generator), md5("BA21#Second Disk#2.0#1a2b3c4d5e6f#QOR"));
}

TEST_F(FakeMachine, SerialFromVpdPageOrUdevWhenSysfsHasNone)
{
    const QString device = addAtaDisk(QStringLiteral("sda"), 1, "Model", "R1");
    write(device + QStringLiteral("/vpd_pg80"), QByteArray("\x00\x80\x00\x04WXYZ", 8));
    CSeqIDGen fromVpd;
    EXPECT_EQ(digestHex(fromVpd), md5("XWZY#Model#R1#1a2b3c4d5e6f#QOR"));

    ASSERT_TRUE(QFile::remove(root() + QLatin1Char('/') + device + QStringLiteral("/vpd_pg80")));
    write(QStringLiteral("block/sda/dev"), "8:0\n");
    ASSERT_TRUE(qortest::writeFile(m_dir.filePath(QStringLiteral("udev/b8:0")),
                                   "S:disk/by-id/x\nE:ID_SERIAL_SHORT=UDEV01\nE:ID_MODEL=Other\n"));
    CSeqIDGen fromUdev;
    EXPECT_EQ(digestHex(fromUdev), md5("DUVE10#Model#R1#1a2b3c4d5e6f#QOR"));
}

TEST_F(FakeMachine, IdentifyDataServesWhenNoDescriptorCounts)
{
    addAtaDisk(QStringLiteral("sda"), 1, "Ignored", "X");  // no serial: the descriptor does not count
    addIdentify(1, "WD-WCC4E1234567", "01.01A01", "WDC WD10EZEX-08WN4A0");
    CSeqIDGen generator;
    EXPECT_EQ(digestHex(generator), md5("WD-WCC4E1234567#WDC WD10EZEX-08WN4A0#01.01A01#1a2b3c4d5e6f#QOR"));
}

TEST(DeviceGuid, BufferRulesAndShape)
{
    EXPECT_EQ(getDeviceGuid(nullptr, 33), 0);
    char small[32];
    std::memset(small, 'x', sizeof small);
    EXPECT_EQ(getDeviceGuid(small, sizeof small), 0);
    EXPECT_EQ(small[0], 'x');

    char buffer[40];
    std::memset(buffer, 'x', sizeof buffer);
    ASSERT_EQ(getDeviceGuid(buffer, sizeof buffer), 1);
    const QByteArray id(buffer);
    ASSERT_EQ(id.size(), 32);
    for (char c : id)
        EXPECT_TRUE((c >= '0' && c <= '9') || (c >= 'a' && c <= 'f')) << c;
    for (size_t i = 32; i < sizeof buffer; ++i)
        EXPECT_EQ(buffer[i], '\0');

    char again[33];
    ASSERT_EQ(getDeviceGuid(again, sizeof again), 1);
    EXPECT_EQ(QByteArray(again), id);
}

} // namespace
