// The three C exports of librizizi.so.
#include "interface/LegacyVariant.h"
#include "interface/LibrarySettings.h"
#include "interface/RiziziInterface.h"
#include "interface/VirovovuImpl.h"
#include "interface/VirovovuLog.h"

#include <QString>

bool DllInit(const wchar_t *serverHost, const wchar_t *bucketName)
{
    useLegacyVariant();
    createLibraryLock();
    LibrarySettings *settings = LibrarySettings::instance();
    settings->serverHost = serverHost ? QString::fromWCharArray(serverHost) : QString();
    settings->bucketName = bucketName ? QString::fromWCharArray(bucketName) : QString();
    return true;
}

bool DllCreateInstance(int iid, void **out)
{
    if (!out)
        return false;
    if (iid == Virovovu::IID_Area) {
        *out = static_cast<Virovovu::IArea *>(new VirovovuImpl);
        return true;
    }
    // The room (1003) comes with the room's own interface.
    VLOG("no instance of id %d", iid);
    *out = nullptr;
    return false;
}

char EnableSmartPen(int enable)
{
    setSmartPenEnabled((enable & 0xFF) != 0);
    return 1;
}
