// The three C exports of librizizi.so.
#include "interface/LegacyVariant.h"
#include "interface/LibrarySettings.h"
#include "interface/RiziziInterface.h"
#include "interface/RiziziSettings.h"
#include "interface/RoomImpl.h"
#include "interface/VirovovuImpl.h"
#include "interface/VirovovuLog.h"

#include <QString>

bool DllInit(const wchar_t *serverHost, const wchar_t *bucketName)
{
    useLegacyVariant();
    createLibraryLock();
    // A second DllInit replaces the host and bucket below but does not read the file again.
    RiziziSettings::loadOnce();
    LibrarySettings *settings = LibrarySettings::instance();
    settings->serverHost = serverHost ? QString::fromWCharArray(serverHost) : QString();
    settings->bucketName = bucketName ? QString::fromWCharArray(bucketName) : QString();
    return true;
}

bool DllCreateInstance(int iid, void **out)
{
    if (!out)
        return false;
    switch (iid) {
    // Cast before the pointer becomes void*: the host reads it as the interface, whose address may
    // differ from the object's.
    case Virovovu::IID_Area:
        *out = static_cast<Virovovu::IArea *>(new VirovovuImpl);
        return true;
    case Virovovu::IID_Room:
        *out = static_cast<Virovovu::IRoom *>(new RoomImpl);
        return true;
    case 1000:
    // These two ids clear the caller's pointer; other unknown ids leave it untouched.
    case 1005:
        *out = nullptr;
        break;
    default:
        break;
    }
    VLOG("no instance of id %d", iid);
    return false;
}

char EnableSmartPen(int enable)
{
    // Only the low byte counts: 256 becomes 0 and switches off, 257 becomes 1.
    const char value = char(enable & 0xFF);
    setSmartPenEnabled(value != 0);
    return value;
}
