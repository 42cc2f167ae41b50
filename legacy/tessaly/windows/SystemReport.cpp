#include "SystemReport.h"

#include "app/CGlobalContext.h"
#include "common/Utilities.h"

#include "win32/deviceid/DeviceFacts.h"

#include <QUrl>

namespace tessaly {

CString windowsEditionName(const win32::OsVersionInfo *version, bool is64Bit, bool serverR2)
{
    if (!version)
        return L"unknown windows OS";
    const bool workstation = version->productType == win32::VER_NT_WORKSTATION;
    const DWORD major = version->majorVersion, minor = version->minorVersion;
    if (major == 5 && minor == 0)
        return L"Windows2000";
    if (major == 5 && minor == 1)
        return L"WindowsXP";
    if (major == 5 && minor == 2) {
        if (workstation && is64Bit)
            return L"WindowsXPProfessionalx64Edition";
        return serverR2 ? L"WindowsServer2003R2" : L"WindowsServer2003";
    }
    const struct { DWORD minor; const wchar_t *workstation; const wchar_t *server; } six[] = {
        {0, L"WindowsVista", L"WindowsServer2008"},
        {1, L"Windows7", L"WindowsServer2008R2"},
        {2, L"Windows8", L"WindowsServer2012"},
        {3, L"Windows8.1", L"WindowsServer2012R2"},
    };
    if (major == 6)
        for (const auto &row : six)
            if (row.minor == minor)
                return workstation ? row.workstation : row.server;
    return L"unknown windows OS";
}

bool collectSystemInfo(SystemInfo &info)
{
    WORD architecture = 0;
    // PROCESSOR_ARCHITECTURE_AMD64 and _IA64.
    info.bits = win32::GetNativeProcessorArchitecture(&architecture) && (architecture == 9 || architecture == 6) ? 64 : 32;
    win32::OsVersionInfo version;
    info.osName = windowsEditionName(win32::GetVersionExW(&version) ? &version : nullptr, info.bits == 64,
                                     win32::serverR2() != 0);
    info.macAddress.Empty();
    QList<win32::AdapterInfo> adapters;
    // The layer hands over the whole list in one call: there is no fixed buffer to grow and retry.
    if (win32::GetAdaptersInfo(adapters)) {
        for (const win32::AdapterInfo &adapter : adapters) {
            if (adapter.address.isEmpty())
                continue;
            QStringList bytes;
            for (const char b : adapter.address)
                bytes << QStringLiteral("%1").arg(quint8(b), 2, 16, QLatin1Char('0')).toUpper();
            info.macAddress = CString(bytes.join(QLatin1Char('-')));
            break;
        }
    }
    return !info.osName.IsEmpty() && !info.macAddress.IsEmpty();
}

CString reportQueryValue(const CString &text)
{
    return CString(QString::fromLatin1(QUrl::toPercentEncoding(text.toQString())));
}

CString appLoginReportUrl()
{
    SystemInfo info;
    collectSystemInfo(info);
    CString url;
    // Each value percent-encoded: "unknown windows OS" has blanks, which a URL cannot carry raw.
    url.Format(L"http://%s:80/appStatistic.do?action=appLoginStatistic&appName=%s&appVersion=%s&osVersion=%s&macAddress=%s",
               CGlobalContext::instance()->appStatisticsHost().GetString(), L"Tessaly",
               reportQueryValue(CString(getAppVersion().c_str())).GetString(), reportQueryValue(info.osName).GetString(),
               reportQueryValue(info.macAddress).GetString());
    return url;
}

CString pageViewReportUrl(int page)
{
    if (page != 1 && page != 2)
        return CString();
    CString url;
    url.Format(L"http://%s/page.as?source=tessaly&page=%s&version=%s",
               CGlobalContext::instance()->pageStatisticsHost().GetString(), page == 1 ? L"ChatView" : L"UserList",
               reportQueryValue(CString(getAppVersion().c_str())).GetString());
    return url;
}

} // namespace tessaly
