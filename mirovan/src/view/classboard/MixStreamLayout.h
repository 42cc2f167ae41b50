#pragma once
// The canvases of the teacher's mixed streams, from what the board knows at the moment of the
// request: the main mix (1280x720, the primary picture left, the teacher's seat column right)
// and the H5 mix (960x720, the teacher's picture over the primary's top-right corner). Pure
// computation; the board gathers the facts and hands the result to the media layer.
#include "model/StreamTypes.h"

#include <QRect>
#include <QString>
#include <QStringList>

#include <optional>

struct MixStreamFacts
{
    QString target;
    int frameRate = 0;
    int bitrate = 0;
    QString primaryStream;
    QString teacherStream;
    QStringList studentStreams;
    // The primary picture's height divided by its width.
    float primaryAspectRatio = 0.75f;
    // A large class mixing on its backup line ("backupMixStream").
    bool backupMode = false;
    bool screenSharing = false;
    int previewViewMode = 1;
    // The primary view shows the local camera with its video.
    bool coreShowsLocalCamera = false;
    bool cameraIs4x3 = false;
    bool teacherCameraNormal = true;
    bool studentCameraNormal = true;
    // The stream-talk seat in the canvas's primary-area pixels; none without a seat to place.
    std::optional<QRect> studentRect;
    QString backgroundImage;
};

class MixStreamLayout
{
public:
    static constexpr int kMainWidth = 1280;
    static constexpr int kH5Width = 960;
    static constexpr int kHeight = 720;
    static constexpr int kBackgroundColor = int(0xFFFFFF00);

    static MixStreamConfig mainMix(const MixStreamFacts &facts);
    static MixStreamConfig h5Mix(const MixStreamFacts &facts);

private:
    static MixStreamConfig build(const MixStreamFacts &facts, bool h5);
};
