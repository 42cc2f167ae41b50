#include "win32/deviceid/DeviceFacts.h"

#include "win32/sysinfo/SystemInfo.h"

#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QHash>
#include <QRegularExpression>

#include <algorithm>
#include <climits>

namespace win32 {

namespace {

// Link-layer types of /sys/class/net/<name>/type (ARPHRD_*).
constexpr int kArphrdEther = 1;
constexpr int kArphrdPpp = 512;
constexpr int kArphrdLoopback = 772;

// SCSI peripheral type of an optical drive (/sys/block/<name>/device/type).
const QByteArray kScsiTypeRom("5");

// A sysfs attribute as the kernel prints it, without the line end it appends.
QByteArray readAttribute(const QString &path)
{
    QFile file(path);
    if (!file.open(QIODevice::ReadOnly))
        return QByteArray();
    QByteArray value = file.read(64 * 1024);
    if (value.endsWith('\n'))
        value.chop(1);
    return value;
}

int readNumber(const QString &path, int fallback)
{
    bool ok = false;
    const int value = readAttribute(path).trimmed().toInt(&ok);
    return ok ? value : fallback;
}

QString netDir(const QString &name)
{
    return sysfsRoot() + QStringLiteral("/class/net/") + name;
}

bool isWireless(const QString &dir)
{
    return QFileInfo::exists(dir + QStringLiteral("/wireless")) || QFileInfo::exists(dir + QStringLiteral("/phy80211")) ||
           readAttribute(dir + QStringLiteral("/uevent")).split('\n').contains("DEVTYPE=wlan");
}

// "aa:bb:cc:dd:ee:ff" -> 6 bytes; empty when the text is no address.
QByteArray parseHardwareAddress(const QByteArray &text)
{
    QByteArray bytes;
    for (const QByteArray &part : text.trimmed().split(':')) {
        bool ok = false;
        const uint value = part.toUInt(&ok, 16);
        if (!ok || part.size() > 2 || value > 0xFF)
            return QByteArray();
        bytes.append(char(value));
    }
    return bytes;
}

// Path components below <root>/devices of what `link` points at; empty when it points nowhere.
QStringList devicePathComponents(const QString &link)
{
    const QString target = QFileInfo(link).canonicalFilePath();
    const QString devices = QFileInfo(sysfsRoot() + QStringLiteral("/devices")).canonicalFilePath();
    if (target.isEmpty() || devices.isEmpty() || !target.startsWith(devices + QLatin1Char('/')))
        return QStringList();
    return target.mid(devices.size() + 1).split(QLatin1Char('/'), Qt::SkipEmptyParts);
}

QString blockDir(const QString &name)
{
    return sysfsRoot() + QStringLiteral("/block/") + name;
}

QStringList physicalDrives()
{
    QStringList drives;
    const QStringList names = QDir(sysfsRoot() + QStringLiteral("/block")).entryList(QDir::Dirs | QDir::NoDotAndDotDot, QDir::Name);
    for (const QString &name : names) {
        const QString device = blockDir(name) + QStringLiteral("/device");
        if (!QFileInfo::exists(device) || readAttribute(device + QStringLiteral("/type")).trimmed() == kScsiTypeRom)
            continue;
        drives.append(name);
    }
    return drives;
}

QString driveName(int driveNumber)
{
    const QStringList drives = physicalDrives();
    return driveNumber >= 0 && driveNumber < drives.size() ? drives.at(driveNumber) : QString();
}

// "\x20" escapes of the udev database's *_ENC values.
QByteArray udevUnescape(const QByteArray &value)
{
    QByteArray out;
    for (int i = 0; i < value.size(); ++i) {
        if (value.at(i) == '\\' && i + 3 < value.size() && value.at(i + 1) == 'x') {
            bool ok = false;
            const int byte = value.mid(i + 2, 2).toInt(&ok, 16);
            if (ok) {
                out.append(char(byte));
                i += 3;
                continue;
            }
        }
        out.append(value.at(i));
    }
    return out;
}

// The block device's udev properties ("E:KEY=VALUE" lines of b<major>:<minor>).
QHash<QByteArray, QByteArray> udevProperties(const QString &name)
{
    QHash<QByteArray, QByteArray> properties;
    const QByteArray dev = readAttribute(blockDir(name) + QStringLiteral("/dev")).trimmed();
    if (!QRegularExpression(QStringLiteral("^[0-9]+:[0-9]+$")).match(QString::fromLatin1(dev)).hasMatch())
        return properties;
    QFile file(udevDataDir() + QStringLiteral("/b") + QString::fromLatin1(dev));
    if (!file.open(QIODevice::ReadOnly))
        return properties;
    for (const QByteArray &line : file.readAll().split('\n')) {
        const int eq = line.indexOf('=');
        if (line.startsWith("E:") && eq > 2)
            properties.insert(line.mid(2, eq - 2), line.mid(eq + 1));
    }
    return properties;
}

QByteArray firstAttribute(const QStringList &paths)
{
    for (const QString &path : paths) {
        const QByteArray value = readAttribute(path);
        if (!value.isEmpty())
            return value;
    }
    return QByteArray();
}

// The unit serial number of SCSI VPD page 0x80: a 4-byte head whose last byte is the length.
QByteArray vpdSerial(const QString &path)
{
    QFile file(path);
    if (!file.open(QIODevice::ReadOnly))
        return QByteArray();
    const QByteArray page = file.read(4 + 255);
    if (page.size() < 4 || quint8(page.at(1)) != 0x80)
        return QByteArray();
    return page.mid(4, quint8(page.at(3)));
}

} // namespace

QString udevDataDir()
{
    const QString dir = qEnvironmentVariable("QOR_UDEV_DATA_DIR");
    return dir.isEmpty() ? QStringLiteral("/run/udev/data") : dir;
}

bool GetAdaptersInfo(QList<AdapterInfo> &adapters)
{
    const QDir dir(sysfsRoot() + QStringLiteral("/class/net"));
    if (!dir.exists())
        return false;
    QList<QPair<int, AdapterInfo>> indexed;
    for (const QString &name : dir.entryList(QDir::Dirs | QDir::NoDotAndDotDot, QDir::Name)) {
        const QString path = netDir(name);
        const int linkType = readNumber(path + QStringLiteral("/type"), -1);
        if (linkType == kArphrdLoopback)
            continue;
        AdapterInfo adapter;
        adapter.adapterName = name;
        adapter.address = parseHardwareAddress(readAttribute(path + QStringLiteral("/address")));
        if (linkType == kArphrdEther)
            adapter.type = isWireless(path) ? IF_TYPE_IEEE80211 : MIB_IF_TYPE_ETHERNET;
        else if (linkType == kArphrdPpp)
            adapter.type = MIB_IF_TYPE_PPP;
        indexed.append({readNumber(path + QStringLiteral("/ifindex"), INT_MAX), adapter});
    }
    std::stable_sort(indexed.begin(), indexed.end(),
                     [](const QPair<int, AdapterInfo> &a, const QPair<int, AdapterInfo> &b) { return a.first < b.first; });
    adapters.clear();
    for (const auto &entry : indexed)
        adapters.append(entry.second);
    return true;
}

bool queryAdapterConnection(const QString &adapterName, DWORD &mediaSubType, QString &pnpInstanceId)
{
    if (adapterName.isEmpty() || adapterName.contains(QLatin1Char('/')) || adapterName.startsWith(QLatin1Char('.')))
        return false;
    const QString path = netDir(adapterName);
    if (!QFileInfo(path).isDir() || readNumber(path + QStringLiteral("/type"), -1) != kArphrdEther)
        return false;
    mediaSubType = isWireless(path) ? kMediaSubTypeWireless : kMediaSubTypeEthernet;
    const QStringList device = devicePathComponents(path + QStringLiteral("/device"));
    if (device.isEmpty()) {
        pnpInstanceId = QStringLiteral("ROOT\\") + adapterName;
        return true;
    }
    // A USB adapter sits below a USB root hub ("usb1"), often on a PCI host controller.
    static const QRegularExpression usbHub(QStringLiteral("^usb[0-9]+$"));
    const bool usb = std::any_of(device.cbegin(), device.cend(),
                                 [](const QString &part) { return usbHub.match(part).hasMatch(); });
    QString bus = QStringLiteral("ROOT");
    if (usb)
        bus = QStringLiteral("USB");
    else if (device.first().startsWith(QLatin1String("pci")))
        bus = QStringLiteral("PCI");
    pnpInstanceId = bus + QLatin1Char('\\') + device.last();
    return true;
}

bool queryStorageDescriptor(int driveNumber, StorageDescriptor &descriptor)
{
    const QString name = driveName(driveNumber);
    if (name.isEmpty())
        return false;
    const QString block = blockDir(name);
    const QString device = block + QStringLiteral("/device");
    descriptor.productId = readAttribute(device + QStringLiteral("/model"));
    descriptor.productRevision = firstAttribute({device + QStringLiteral("/rev"), device + QStringLiteral("/firmware_rev")});
    descriptor.serialNumber = firstAttribute({device + QStringLiteral("/serial"), block + QStringLiteral("/serial")});
    if (descriptor.serialNumber.isEmpty())
        descriptor.serialNumber = vpdSerial(device + QStringLiteral("/vpd_pg80"));
    if (descriptor.productId.isEmpty() || descriptor.productRevision.isEmpty() || descriptor.serialNumber.isEmpty()) {
        // Disks behind USB bridges and the like tell the udev database more than sysfs.
        const QHash<QByteArray, QByteArray> udev = udevProperties(name);
        if (descriptor.productId.isEmpty())
            descriptor.productId = udev.contains("ID_MODEL_ENC") ? udevUnescape(udev.value("ID_MODEL_ENC")) : udev.value("ID_MODEL");
        if (descriptor.productRevision.isEmpty())
            descriptor.productRevision = udev.value("ID_REVISION");
        if (descriptor.serialNumber.isEmpty())
            descriptor.serialNumber = udev.value("ID_SERIAL_SHORT");
    }
    return true;
}

bool queryAtaIdentify(int driveNumber, QByteArray &identify)
{
    const QString name = driveName(driveNumber);
    if (name.isEmpty())
        return false;
    // The kernel keeps the IDENTIFY data of each ATA device: <port>/link*/dev*/ata_device/dev*/id,
    // where <port> ("ata1") is an ancestor of the disk's SCSI device.
    const QStringList device = devicePathComponents(blockDir(name) + QStringLiteral("/device"));
    static const QRegularExpression portName(QStringLiteral("^ata[0-9]+$"));
    const auto port = std::find_if(device.cbegin(), device.cend(),
                                   [](const QString &part) { return portName.match(part).hasMatch(); });
    if (port == device.cend())
        return false;
    const QString portDir = QFileInfo(sysfsRoot() + QStringLiteral("/devices")).canonicalFilePath() + QLatin1Char('/') +
                            QStringList(device.mid(0, int(port - device.cbegin()) + 1)).join(QLatin1Char('/'));
    const QDir::Filters dirs = QDir::Dirs | QDir::NoDotAndDotDot;
    for (const QString &link : QDir(portDir).entryList({QStringLiteral("link*")}, dirs, QDir::Name)) {
        const QString linkDir = portDir + QLatin1Char('/') + link;
        for (const QString &dev : QDir(linkDir).entryList({QStringLiteral("dev*")}, dirs, QDir::Name)) {
            const QByteArray text = readAttribute(linkDir + QLatin1Char('/') + dev + QStringLiteral("/ata_device/") + dev +
                                                  QStringLiteral("/id"));
            const QList<QByteArray> words = text.simplified().split(' ');
            if (words.size() != 256)
                continue;
            QByteArray data;
            data.reserve(512);
            bool ok = true;
            for (const QByteArray &word : words) {
                const uint value = word.toUInt(&ok, 16);
                if (!ok || word.size() != 4) {
                    ok = false;
                    break;
                }
                data.append(char(value & 0xFF));
                data.append(char(value >> 8));
            }
            if (ok && data.size() == 512) {
                identify = data;
                return true;
            }
        }
    }
    return false;
}

} // namespace win32
