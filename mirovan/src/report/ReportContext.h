#pragma once
// Report state that outlives a single call: the media service in use (sent as sdk_type), the
// recorder programs' "found" flags of the current class join, and one state holder per played
// or published stream. instance is safe from any thread; everything else is main-thread only.
#include <QMap>
#include <QString>

#include <memory>

class PlayStateHolder;
class PublishStateReporter;

class ReportContext
{
public:
    static ReportContext *instance();

    // A new name clears the quality reporter's per-stream caches; the same name changes nothing.
    void setStreamService(const QString &name);
    QString streamService() const { return m_streamService; }

    bool obsFoundReported() const { return m_obsFoundReported; }
    void setObsFoundReported(bool reported) { m_obsFoundReported = reported; }
    bool kmFoundReported() const { return m_kmFoundReported; }
    void setKmFoundReported(bool reported) { m_kmFoundReported = reported; }
    bool zegoFoundReported() const { return m_zegoFoundReported; }
    void setZegoFoundReported(bool reported) { m_zegoFoundReported = reported; }
    bool trtcFoundReported() const { return m_trtcFoundReported; }
    void setTrtcFoundReported(bool reported) { m_trtcFoundReported = reported; }

    // A class of type 1, 2, 5 or 6 is current.
    bool isLargeClass() const;

    // One holder per (service, stream), made on demand; create replaces an existing one.
    std::shared_ptr<PlayStateHolder> getPlayStateHolder(const QString &sdkType, const QString &streamId);
    std::shared_ptr<PlayStateHolder> createPlayStateHolder(const QString &sdkType, const QString &streamId);
    std::shared_ptr<PublishStateReporter> getPublishStateReporter(const QString &sdkType, const QString &streamId);
    std::shared_ptr<PublishStateReporter> createPublishStateReporter(const QString &sdkType,
                                                                     const QString &streamId);
    // The class room was left: drops every holder and clears the frequency filter.
    void clearClassState();

    static QString holderKey(const QString &sdkType, const QString &streamId);

private:
    ReportContext() = default;

    QString m_streamService;
    bool m_obsFoundReported = false;
    bool m_kmFoundReported = false;
    bool m_zegoFoundReported = false;
    bool m_trtcFoundReported = false;
    QMap<QString, std::shared_ptr<PlayStateHolder>> m_playStateHolders;
    QMap<QString, std::shared_ptr<PublishStateReporter>> m_publishStateReporters;
};

// The record mode as the recording state reports name it.
QString recordModeText(int mode);

// Player-state dispatch to the per-stream holders: "start", "stop", "update" and "error" (with
// value), "started", "buffering", "buffered"; other states only make the holder.
void reportPlayerState(const QString &state, const QString &sdkType, const QString &streamId, int value);
// "st_videoBreak", "st_audioBreak", "Play_AudioBreak", "Play_VideoBreakEnd" as a stall report.
void reportStreamBreak(const QString &event, const QString &sdkType, const QString &streamId, qint64 startMs,
                       qint64 durationMs);
