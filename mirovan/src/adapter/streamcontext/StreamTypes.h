#pragma once
// Value sets shared throughout the media layer.
#include <QMetaType>

// Bit flags of the media of a stream (3 is video with audio).
enum StreamType {
    StreamTypeNone = 0,
    StreamTypeVideo = 1,
    StreamTypeAudio = 2,
    StreamTypeVideoAudio = 3,
    StreamTypeImage = 4,
};

// What feeds a stream holder's video.
enum VideoSourceType {
    VideoSourceLocalCamera = 1,
    VideoSourceRemotePlayer = 2,
    VideoSourceImage = 3,
};

// Audio volume level of a stream as the engines report it, 0 (silent) to 8 (loudest).
enum StreamVolumeLevel {
    StreamVolumeLevel0 = 0,
    StreamVolumeLevel1,
    StreamVolumeLevel2,
    StreamVolumeLevel3,
    StreamVolumeLevel4,
    StreamVolumeLevel5,
    StreamVolumeLevel6,
    StreamVolumeLevel7,
    StreamVolumeLevel8,
};

Q_DECLARE_METATYPE(StreamType)
Q_DECLARE_METATYPE(StreamVolumeLevel)
