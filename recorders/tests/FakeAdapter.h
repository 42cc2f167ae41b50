#pragma once
// An adapter that records every call the window makes, and answers as told.
#include "RecordAdapter.h"

#include <QStringList>

class FakeAdapter : public recorder::RecordAdapter
{
public:
    using RecordAdapter::RecordAdapter;

    void initialize() override { calls << "initialize"; }
    void uninitialize() override { calls << "uninitialize"; }
    bool isInitialized() override { return initialized; }
    void startCloudRecord(const QString &url, const QString &streamId) override
    {
        calls << QStringLiteral("startCloudRecord %1 %2").arg(url, streamId);
        recording = !url.isEmpty() && !streamId.isEmpty();
        if (!recording)
            emit signal_captureError(105); // as the SDK adapters refuse it
        inRoom = inRoom || recording;
    }
    void stopCloudRecord() override
    {
        calls << "stopCloudRecord";
        recording = false;
    }
    void setEncodedSize(int sw, int sh, int ww, int wh) override
    {
        calls << QStringLiteral("setEncodedSize %1 %2 %3 %4").arg(sw).arg(sh).arg(ww).arg(wh);
    }
    void setEncodedParameters(int bitrate, int fps) override
    {
        calls << QStringLiteral("setEncodedParameters %1 %2").arg(bitrate).arg(fps);
    }
    void enableMic(bool on) override { calls << QStringLiteral("enableMic %1").arg(on); }
    void setMicDevice(const QString &id) override { calls << "setMicDevice " + id; }
    void setSpeakerDevice(const QString &id) override { calls << "setSpeakerDevice " + id; }
    bool isRecording() override { return recording; }
    void setHostHandle(HWND hwnd) override { calls << QStringLiteral("setHostHandle %1").arg(hwnd); }
    void setScreenId(int id) override { calls << QStringLiteral("setScreenId %1").arg(id); }
    void setRecordType(int type) override { calls << QStringLiteral("setRecordType %1").arg(type); }
    bool isInRoom() override { return inRoom; }

    // The calls whose text starts with the prefix.
    QStringList callsOf(const QString &prefix) const { return calls.filter(QRegExp("^" + QRegExp::escape(prefix))); }

    // Leaves the room later, as an SDK whose leaving completes on a callback.
    void leave()
    {
        inRoom = false;
        emit signal_exitRoom();
    }

    QStringList calls;
    bool initialized = true;
    bool recording = false;
    bool inRoom = false;
};
