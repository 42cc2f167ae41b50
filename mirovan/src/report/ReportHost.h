#pragma once
// What the reports ask of the client built on them beyond the utilities' host: the devices of
// the current class. The reports stand below the class control and know none of it; the client
// implements this interface and hands it down as its library loads (ClientContextHosts.cpp). The
// base knows no devices.
#include <QString>

class ReportHost
{
public:
    struct DeviceNames
    {
        QString camera;
        QString microphone;
        QString speaker;
    };

    virtual ~ReportHost() = default;

    // The current class's camera, microphone and speaker by name; false without a class whose
    // devices are controlled.
    virtual bool currentDeviceNames(DeviceNames &names) const;
};

// The client's host once handed down, else the base.
ReportHost &reportHost();
void setReportHost(ReportHost *host);
