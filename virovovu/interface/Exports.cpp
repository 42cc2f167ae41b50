// The library's three C exports, the only symbols it makes visible.
#include "interface/LibrarySettings.h"
#include "interface/RoomImpl.h"
#include "interface/VirovovuImpl.h"
#include "interface/VirovovuInterface.h"

bool DllInit(const wchar_t *serverHost, int port, const wchar_t *bucketName)
{
    LibrarySettings *settings = LibrarySettings::instance();
    settings->bucketName = QString::fromWCharArray(bucketName);
    settings->serverHost = QString::fromWCharArray(serverHost);
    settings->serverPort = port;
    createLibraryLock();
    return true;
}

bool DllCreateInstance(int iid, void **out)
{
    // Nowhere to hand an object to: none is made, rather than one written through null.
    if (!out)
        return false;
    switch (iid) {
    case Virovovu::IID_Area:
        *out = static_cast<Virovovu::IArea *>(new VirovovuImpl);
        return true;
    case Virovovu::IID_Room:
        *out = static_cast<Virovovu::IRoom *>(new RoomImpl);
        return true;
    default:
        *out = nullptr;
        return false;
    }
}

void EnableSmartPen(bool enable)
{
    setSmartPenEnabled(enable);
}
