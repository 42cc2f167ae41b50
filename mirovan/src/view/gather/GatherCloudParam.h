#pragma once
// The gather-mode settings of a teacher's class: the background-music list and the own camera's
// capture bitrate, frame rate and encoded resolution while gathered. Students keep the defaults.
#include <QSize>
#include <QString>
#include <QVector>

struct GatherMusicItem
{
    int index = 0;
    QString name;
    QString url;
};

class GatherCloudParam
{
public:
    GatherCloudParam() = default;
    virtual ~GatherCloudParam() = default;

    // Reads "origiCloudParamStr", "gatherCaptureBitrate", "gatherCaptureFps" and
    // "gatherEncodedResolution" once, for a teacher only.
    void initParams();
    // Forgets the music list; the capture values stay.
    void reset();

    bool isLoaded() const { return loaded_; }
    int captureBitrate() const { return captureBitrate_; }
    int captureFps() const { return captureFps_; }
    QSize encodedResolution() const { return encodedResolution_; }
    QVector<GatherMusicItem> musicList() const { return musicList_; }

private:
    QVector<GatherMusicItem> musicList_;
    bool loaded_ = false;
    int captureBitrate_ = 80000;
    int captureFps_ = 10;
    QSize encodedResolution_ = QSize(160, 90);
};
