#include "RecordAdapter.h"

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

bool RecordAdapter::isInRoom()
{
    return m_inRoom;
}

} // namespace recorder
