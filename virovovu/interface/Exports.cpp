// The library's three C exports, the only symbols it makes visible.
#include "interface/LibrarySettings.h"
#include "interface/RoomImpl.h"
#include "interface/VirovovuImpl.h"
#include "interface/VirovovuInterface.h"
#include "interface/VirovovuLog.h"

namespace {

// A missing text is taken as an empty one, with a line saying so, rather than read through null.
QString settingText(const wchar_t *text, const char *name)
{
    if (!text) {
        VLOG("%s is null, taken as empty", name);
        return QString();
    }
    return QString::fromWCharArray(text);
}

} // namespace

bool DllInit(const wchar_t *serverHost, int port, const wchar_t *bucketName)
{
    LibrarySettings *settings = LibrarySettings::instance();
    settings->bucketName = settingText(bucketName, "bucketName");
    settings->serverHost = settingText(serverHost, "serverHost");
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
