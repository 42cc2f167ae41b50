#pragma once
// Measurement messages: media quality per stream and direction, remote stalls, the machine and
// its media devices, the class's network and load figures, and the platform start and install.
// Each appends its items after the common query; like every message they hold data only.
#include "report/ReportMsgBase.h"

#include <QList>
#include <QString>

class AVQualityMsg : public ReportMsgBase
{
public:
    QString toQueryString() const override;
    void setType(const QString &v) { m_type = v; }
    void setSdkType(const QString &v) { m_sdkType = v; }
    void setStreamId(const QString &v) { m_streamId = v; }
    void setStreamUid(const QString &v) { m_streamUid = v; }
    void setQuality(const QString &v) { m_quality = v; }
    void setBitrate(const QString &v) { m_bitrate = v; }
    void setLostRate(const QString &v) { m_lostRate = v; }
    void setDelay(const QString &v) { m_delay = v; }
    void setFps(const QString &v) { m_fps = v; }

private:
    QString m_type, m_sdkType, m_streamId, m_streamUid, m_quality, m_bitrate, m_lostRate, m_delay, m_fps;
};

class AVQualityMsgNew : public ReportMsgBase
{
public:
    QString toQueryString() const override;
    void setType(const QString &v) { m_type = v; }
    void setSdkType(const QString &v) { m_sdkType = v; }
    void setStreamId(const QString &v) { m_streamId = v; }
    void setStreamUid(const QString &v) { m_streamUid = v; }
    void setQuality(const QString &v) { m_quality = v; }
    void setLostRate(const QString &v) { m_lostRate = v; }
    void setDelay(const QString &v) { m_delay = v; }
    void setVkbps(const QString &v) { m_vkbps = v; }
    void setVfps(const QString &v) { m_vfps = v; }
    void setAkbps(const QString &v) { m_akbps = v; }
    void setAfps(const QString &v) { m_afps = v; }
    void setAudioState(const QString &v) { m_audioState = v; }
    void setVideoState(const QString &v) { m_videoState = v; }
    void setResolution(const QString &v) { m_resolution = v; }

private:
    QString m_type, m_sdkType, m_streamId, m_streamUid, m_quality, m_lostRate, m_delay, m_vkbps, m_vfps, m_akbps,
        m_afps, m_audioState, m_videoState, m_resolution;
};

// One stall of a remote stream, between two instants in ms since the epoch.
struct CatonRecord
{
    QString streamId;
    QString streamUpUid;
    QString streamDownUid;
    QString catonType; // "audio" or "video"
    qint64 startMs = 0;
    qint64 endMs = 0;
};

class RemoteAVCatonMsg : public ReportMsgBase
{
public:
    QString toQueryString() const override;
    void setType(const QString &v) { m_type = v; }
    void setSdkType(const QString &v) { m_sdkType = v; }
    void setRecords(const QList<CatonRecord> &records) { m_records = records; }

    // A stall's instant as the reports write it: local "yyyy-MM-dd HH:mm:ss zzz".
    static QString timeText(qint64 ms);
    // The "catondata" JSON array, in the records' order and the template's key order.
    static QString catonJson(const QList<CatonRecord> &records);

private:
    QString m_type;
    QString m_sdkType;
    QList<CatonRecord> m_records;
};

class DeviceInfoMsg : public ReportMsgBase
{
public:
    QString toQueryString() const override;
    void setCpu(const QString &v) { m_cpu = v; }
    void setMem(int v) { m_mem = v; }
    void setRes(const QString &v) { m_res = v; }
    void setMv(const QString &v) { m_mv = v; }

private:
    QString m_cpu;
    int m_mem = 0;
    QString m_res;
    QString m_mv;
};

class MediaDeviceInfoMsg : public ReportMsgBase
{
public:
    QString toQueryString() const override;
    void setCam(const QString &v) { m_cam = v; }
    void setMic(const QString &v) { m_mic = v; }
    void setEp(const QString &v) { m_ep = v; }
    void setSk(const QString &v) { m_sk = v; }
    void setNet(int v) { m_net = v; }
    void setSdkType(const QString &v) { m_sdkType = v; }
    void setCpu(const QString &v) { m_cpu = v; }
    void setMem(int v) { m_mem = v; }

private:
    QString m_cam, m_mic, m_ep, m_sk;
    int m_net = 0;
    QString m_sdkType, m_cpu;
    int m_mem = 0;
};

class NetQualityMsg : public ReportMsgBase
{
public:
    QString toQueryString() const override;
    void setChannelDelayAvg(int v) { m_channelDelayAvg = v; }
    void setChannelDelayMax(int v) { m_channelDelayMax = v; }
    void setSdkType(const QString &v) { m_sdkType = v; }
    void setStreamQuality(const QString &v) { m_streamQuality = v; }
    void setCpuUsage(int v) { m_cpuUsage = v; }
    void setMemUsage(int v) { m_memUsage = v; }
    void setMemFree(int v) { m_memFree = v; }
    void setMemRatio(int v) { m_memRatio = v; }
    void setExtra(const QString &v) { m_extra = v; }

private:
    int m_channelDelayAvg = 0;
    int m_channelDelayMax = 0;
    QString m_sdkType;
    QString m_streamQuality;
    int m_cpuUsage = 0;
    int m_memUsage = 0;
    int m_memFree = 10000;
    int m_memRatio = 0;
    QString m_extra;
};

// The client's start or installation on its distribution platform; the product's channel
// number and name are read from ClientContext when the query is built.
class NimbaraMsg : public ReportMsgBase
{
public:
    QString toQueryString() const override;
    void setAction(const QString &v) { m_action = v; }

private:
    QString m_action;
};
