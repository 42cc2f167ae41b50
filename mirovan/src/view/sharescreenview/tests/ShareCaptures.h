#pragma once
// Screen captures for the share's tests: one that only counts its starts and stops, and one that
// also records what the share control tells it.
#include "adapter/captureadapter/CaptureAdapter.h"

#include <QList>
#include <QRect>

namespace sharetest {

// A capture that publishes nothing and counts its starts and stops.
class CountingCapture : public CaptureAdapter
{
public:
    bool addPublishStream(const QString &) override { return true; }
    void removePublishStream(const QString &) override {}
    void clearPublishStreams() override {}
    void enableSendStream(bool) override {}
    bool isPublishingStream(const QString &) override { return false; }
    void start() override
    {
        ++starts;
        m_stopped = false;
    }
    void stop() override
    {
        ++stops;
        m_stopped = true;
    }
    bool isStopped() override { return m_stopped; }
    void release() override {}

    int starts = 0;
    int stops = 0;
};

// A screen capture that records what it is told.
class RecordingScreenCapture : public CountingCapture, public IScreenCapture
{
public:
    bool setCaptureContent(const _CaptureContent &content) override
    {
        contents << content;
        return false;
    }
    void updateCaptureScreen(const QPoint &position, const QSize &size) override { updates << QRect(position, size); }
    void enableSystemAudioMix(bool enable, int) override { mixes << enable; }
    void addExcludedWindows(const QList<quintptr> &windows) override { excludedLists << windows; }
    void addExcludedWindow(quintptr window) override { excluded << window; }
    void removeExcludedWindow(quintptr window) override { excluded.removeAll(window); }

    QList<_CaptureContent> contents;
    QList<QRect> updates;
    QList<bool> mixes;
    QList<QList<quintptr>> excludedLists;
    QList<quintptr> excluded;
};

} // namespace sharetest
