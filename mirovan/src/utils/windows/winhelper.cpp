#include "utils/windows/winhelper.h"

#include "ClientContext.h"
#include "utils/windows/CpuRate.h"
#include "win32/net/Internet.h"
#include "win32/process/Process.h"
#include "win32/sysinfo/FileVersion.h"
#include "win32/sysinfo/SystemInfo.h"

#include <QCoreApplication>
#include <QDebug>
#include <QGuiApplication>
#include <QMutex>
#include <QMutexLocker>
#include <QtEndian>
#include <QRect>
#include <QScreen>
#include <QWidget>

#include <climits>
#include <cstring>

namespace winhelper {

namespace {

// The two well-known web sites of the connection check: settings, these by default.
const struct
{
    const char *key;
    const char *fallback;
} kInternetProbes[] = {{"internetCheckUrl1", "http://www.baidu.com/"}, {"internetCheckUrl2", "http://www.qq.com/"}};

// The registry value is read into 200 bytes: 99 UTF-16 units and the terminator.
constexpr int kCpuNameUnits = 99;

int toMb(quint64 bytes)
{
    return int(qMin<quint64>(bytes / 1048576, INT_MAX));
}

QList<QRect> monitorRects()
{
    QList<QRect> rects;
    if (!qobject_cast<QGuiApplication *>(QCoreApplication::instance()))
        return rects;
    for (const QScreen *screen : QGuiApplication::screens())
        rects.append(screen->geometry());
    return rects;
}

int setTopMost(QWidget *widget, bool topMost)
{
    if (!widget)
        return 0;
    QWidget *window = widget->window();
    if (window->windowFlags().testFlag(Qt::WindowStaysOnTopHint) != topMost) {
        // Changing the flags hides the window; show it again where it was.
        const bool visible = window->isVisible();
        const QRect geometry = window->geometry();
        window->setWindowFlag(Qt::WindowStaysOnTopHint, topMost);
        if (visible) {
            window->setGeometry(geometry);
            window->show();
        }
    }
    if (topMost)
        window->raise();
    return 1;
}

// SMBIOS string `number` of the structure whose strings start at `strings`; the strings end at
// an empty one (the closing double NUL) or at the end of the table.
QString smbiosString(const uchar *strings, const uchar *end, quint8 number)
{
    if (number == 0)
        return QStringLiteral("Not Specified");
    const uchar *p = strings;
    for (quint8 i = 1; p < end && *p != 0; ++i) {
        const uchar *stop = static_cast<const uchar *>(std::memchr(p, 0, size_t(end - p)));
        if (!stop)
            break;
        if (i == number) {
            QByteArray text(reinterpret_cast<const char *>(p), int(stop - p));
            for (char &c : text) {
                if (uchar(c) < 32 || uchar(c) == 127)
                    c = '.';
            }
            return QString::fromLatin1(text);
        }
        p = stop + 1;
    }
    return QStringLiteral("BAD_INDEX");
}

} // namespace

QString getFileVersion(const QString &filePath)
{
    return win32::fileVersion(filePath);
}

QString getAppFileVersion()
{
    static QMutex mutex;
    static QString version;
    QMutexLocker lock(&mutex);
    if (version.isEmpty())
        version = getFileVersion(QCoreApplication::applicationFilePath());
    return version;
}

bool getOsBits(int &bits)
{
    WORD architecture = PROCESSOR_ARCHITECTURE_UNKNOWN;
    if (!win32::GetNativeProcessorArchitecture(&architecture))
        return false;
    bits = architecture == PROCESSOR_ARCHITECTURE_AMD64 || architecture == PROCESSOR_ARCHITECTURE_IA64 ? 2 : 1;
    return true;
}

bool getPhysicalMemoryMb(int &totalMb, int &availableMb)
{
    win32::MemoryStatus status;
    if (!win32::GlobalMemoryStatusEx(&status))
        return false;
    totalMb = toMb(status.totalPhys);
    availableMb = toMb(status.availPhys);
    return true;
}

QString getCpuName()
{
    QString name = win32::processorNameString();
    const int nul = name.indexOf(QChar(0));
    if (nul >= 0)
        name.truncate(nul);
    return name.left(kCpuNameUnits);
}

int KillProcess(const QString &exeName)
{
    if (exeName.isEmpty()) {
        qDebug() << "kill process strProcName is empty";
        return 3;
    }
    bool ok = false;
    const QList<win32::ProcessEntry> snapshot = win32::processSnapshot(&ok);
    if (!ok) {
        qDebug() << "kill process hSnapshot is INVALID_HANDLE_VALUE";
        return 2;
    }
    if (snapshot.isEmpty()) {
        qDebug() << "kill process Process32First is null";
        return 2;
    }
    // Every entry counts: unlike Toolhelp's, this snapshot has no system idle process first.
    for (const win32::ProcessEntry &entry : snapshot) {
        // A process of another runtime folder is another session's, never this one's to end.
        if (entry.pid == win32::currentProcessId() || !win32::processNameMatches(entry.exeName, exeName)
            || !win32::sharesRuntimeDir(entry.pid))
            continue;
        // Only this one, even when more processes carry the name.
        return win32::terminateProcess(entry.pid, exeName) == ERROR_SUCCESS ? 1 : 2;
    }
    return 3;
}

int getScreenIndexAt(const QPoint &point)
{
    const QList<QRect> rects = monitorRects();
    for (int i = 0; i < rects.size(); ++i) {
        if (rects.at(i).contains(point))
            return i;
    }
    return 0;
}

QSize getScreenSize(int index)
{
    const QList<QRect> rects = monitorRects();
    return index >= 0 && index < rects.size() ? rects.at(index).size() : QSize(0, 0);
}

QStringList internetCheckUrls()
{
    const ClientContext *context = ClientContext::instance();
    QStringList urls;
    for (const auto &probe : kInternetProbes) {
        const QString value = context ? context->getConfigValue(QLatin1String(probe.key)) : QString();
        urls << (value.isEmpty() ? QString::fromLatin1(probe.fallback) : value);
    }
    return urls;
}

bool checkInternetConnection()
{
    for (const QString &url : internetCheckUrls())
        if (win32::InternetCheckConnection(url))
            return true;
    return false;
}

int isConnectedToInternet(bool &connected)
{
    bool answer = false;
    if (!win32::queryConnectedToInternet(&answer))
        return -1;
    connected = answer;
    return 0;
}

int getCpuUsage()
{
    CpuRate *rate = CpuRate::instance();
    rate->start();
    return rate->cpuUsage();
}

int getProcessMemoryMb()
{
    CpuRate *rate = CpuRate::instance();
    rate->start();
    return rate->memoryUsage();
}

int getAvailableVirtualMemoryMb()
{
    win32::MemoryStatus status;
    return win32::GlobalMemoryStatusEx(&status) ? toMb(status.availVirtual) : 10000;
}

QString getComputerModel()
{
    const UINT size = win32::GetSystemFirmwareTable(win32::kFirmwareProviderRsmb, 0, nullptr, 0);
    if (size == 0) {
        qDebug() << "GetSystemFirmwareTable failed, ret=" << size;
        return QString();
    }
    qDebug() << "get buffer size is" << size;
    QByteArray raw(int(size), '\0');
    const UINT read = win32::GetSystemFirmwareTable(win32::kFirmwareProviderRsmb, 0, raw.data(), size);
    if (read == 0) {
        qDebug() << "GetSystemFirmwareTable failed, ret=" << read;
        return QString();
    }
    const QString model = detail::computerModelFromFirmwareTable(raw);
    qDebug() << "getComputerModel" << model;
    return model;
}

bool enableDebugPrivilege()
{
    // Processes of the same user can be inspected and ended without any privilege here.
    qDebug() << "winhelper::enableDebugPrivilege: no debug privilege to enable on this system, nothing changed";
    return true;
}

int setWindowTopMost(QWidget *widget)
{
    return setTopMost(widget, true);
}

int cancelWindowTopMost(QWidget *widget)
{
    return setTopMost(widget, false);
}

namespace detail {

QString computerModelFromFirmwareTable(const QByteArray &raw)
{
    if (raw.size() < 8)
        return QString();
    const quint32 length = qFromLittleEndian<quint32>(raw.constData() + 4);
    if (quint64(raw.size()) != quint64(length) + 8) {
        qDebug() << "Smbios length error, length=" << length;
        return QString();
    }
    const auto *data = reinterpret_cast<const uchar *>(raw.constData()) + 8;
    const uchar *end = data + length;
    const uchar *p = data;
    // Each structure: type, formatted-area length, ..., then its strings up to a double NUL.
    for (quint32 count = 0; count < length && end - p >= 2; ++count) {
        const quint8 type = p[0];
        const quint8 formatted = p[1];
        if (type == 1) {
            // Bytes 4 and 5 outside the formatted area or the table: a malformed table.
            if (formatted < 6 || end - p < formatted)
                return QString();
            const QString manufacturer = smbiosString(p + formatted, end, p[4]);
            const QString product = smbiosString(p + formatted, end, p[5]);
            return QStringLiteral("%1 %2").arg(manufacturer, product);
        }
        const uchar *q = p + qMin<qint64>(formatted, end - p);
        while (end - q >= 2 && !(q[0] == 0 && q[1] == 0))
            ++q;
        if (end - q < 2)
            break;
        p = q + 2;
    }
    return QString();
}

} // namespace detail

} // namespace winhelper

int isProcessRunning(const QString &exeName)
{
    return int(win32::isProcessRunning(exeName));
}
