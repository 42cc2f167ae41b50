/*
 * Holds the recording parameters a window hands down and supplies default behaviour for a media
 * adapter. Most setters only store their value for a derived class to apply; starting, stopping,
 * initialising and setting the bitrate do nothing here. The state queries return flags this code
 * never sets, so a derived class must maintain them.
 */
#include "RecordAdapter.h"

#include "win32/sysinfo/SystemInfo.h"

#include <QDebug>

namespace recorder {

RecordAdapter::RecordAdapter(QObject *parent) : QObject(parent) {}

RecordAdapter::~RecordAdapter()
{
    qDebug() << "~RecordAdapter";
}

void RecordAdapter::initialize() {}

void RecordAdapter::uninitialize() {}

bool RecordAdapter::isInitialized()
{
    return m_initialized;
}

void RecordAdapter::startCloudRecord(const QString &, const QString &) {}

void RecordAdapter::stopCloudRecord() {}

void RecordAdapter::setEncodedSize(int screenWidth, int screenHeight, int windowWidth, int windowHeight)
{
    m_screenEncodedSize = QSize(screenWidth, screenHeight);
    m_windowEncodedSize = QSize(windowWidth, windowHeight);
}

void RecordAdapter::setEncodedParameters(int, int) {}

void RecordAdapter::enableMic(bool enabled)
{
    m_micEnabled = enabled;
}

void RecordAdapter::setMicDevice(const QString &deviceId)
{
    m_micDevice = deviceId;
}

void RecordAdapter::setSpeakerDevice(const QString &deviceId)
{
    m_speakerDevice = deviceId;
}

bool RecordAdapter::isRecording()
{
    return m_cloudRecording;
}

void RecordAdapter::setHostHandle(HWND hwnd)
{
    m_hostHandle = hwnd;
}

void RecordAdapter::setScreenId(int screenId)
{
    m_screenId = screenId;
}

void RecordAdapter::setRecordType(int recordType)
{
    m_recordType = recordType;
}

int RecordAdapter::windowsVersion()
{
    win32::OsVersionInfo version;
    if (!win32::GetVersionExW(&version))
        return 0;
    // Qt's values: 0x0080 Vista (6.0), 0x0090 Windows 7 (6.1), 0x00a0 8, 0x00b0 8.1, 0x00c0 10.
    if (version.majorVersion >= 10)
        return 0x00c0;
    // Each minor version adds 0x0010: 6.1 gives 0x0080 + 0x0010 = 0x0090. Minors above 3 are held
    // at 0x00b0, so the result can't run into the value for 10.
    if (version.majorVersion == 6)
        return 0x0080 + 0x0010 * int(qMin<DWORD>(version.minorVersion, 3));
    // Any other major version gives 0, the same answer as a failed query.
    return version.majorVersion == 5 ? 0x0030 : 0;
}

bool RecordAdapter::isInRoom()
{
    return m_inRoom;
}

} // namespace recorder
