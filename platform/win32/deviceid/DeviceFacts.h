#pragma once
// The hardware facts behind the device id, in the shape of the Windows calls that give them
// (GetAdaptersInfo, the adapters' "Connection" registry keys, the storage descriptor and the
// ATA IDENTIFY data of "\\\\.\\PhysicalDriveN"), read from sysfs under win32::sysfsRoot() and
// from the udev database.
#include "win32/Win32Types.h"

#include <QByteArray>
#include <QList>
#include <QString>

namespace win32 {

// IP_ADAPTER_INFO::Type values.
constexpr UINT MIB_IF_TYPE_OTHER = 1;
constexpr UINT MIB_IF_TYPE_ETHERNET = 6;
constexpr UINT MIB_IF_TYPE_PPP = 23;
constexpr UINT IF_TYPE_IEEE80211 = 71;

// The "MediaSubType" values of an adapter's connection key.
constexpr DWORD kMediaSubTypeEthernet = 1;
constexpr DWORD kMediaSubTypeWireless = 2;

// One network adapter as GetAdaptersInfo lists it.
struct AdapterInfo
{
    QString adapterName;  // the interface name, which also names its connection key
    QByteArray address;   // the hardware address, AddressLength bytes
    UINT type = MIB_IF_TYPE_OTHER;
};

// The machine's adapters in interface index order, loopback excluded (GetAdaptersInfo lists
// none); false when the adapter list cannot be read.
bool GetAdaptersInfo(QList<AdapterInfo> &adapters);

// What "System\\CurrentControlSet\\Control\\Network\\{4D36E972-E325-11CE-BFC1-08002BE10318}
// \\<name>\\Connection" holds for an Ethernet-like adapter: MediaSubType (1 wired, 2 wireless) and
// PnpInstanceID, whose first part names the bus ("PCI\\0000:00:19.0", "USB\\1-2:1.0", "ROOT\\veth0"
// for a software adapter). False when there is no such key (unknown adapter, not Ethernet-like).
bool queryAdapterConnection(const QString &adapterName, DWORD &mediaSubType, QString &pnpInstanceId);

// Physical drives are numbered like "\\\\.\\PhysicalDriveN": the whole disks of the block
// layer that sit on a device (no loop, RAM or mapper devices, no optical drives), by name.
constexpr int kMaxPhysicalDrives = 16;

// The strings of the storage device descriptor (IOCTL_STORAGE_QUERY_PROPERTY), as the device
// reports them: no decoding, padding kept.
struct StorageDescriptor
{
    QByteArray productId;
    QByteArray productRevision;
    QByteArray serialNumber;
};

// False when the drive does not exist.
bool queryStorageDescriptor(int driveNumber, StorageDescriptor &descriptor);

// The 512 bytes of the drive's ATA IDENTIFY DEVICE data (SMART_RCV_DRIVE_DATA with command
// 0xEC), words little-endian as the device sends them; false for a drive without it.
bool queryAtaIdentify(int driveNumber, QByteArray &identify);

// The udev database folder, $QOR_UDEV_DATA_DIR or "/run/udev/data" (tests give a prepared one).
QString udevDataDir();

} // namespace win32
