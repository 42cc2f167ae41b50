#pragma once
// Value sets of the media streams: the media layer's, and the user states' that carry them.
#include <QList>
#include <QMetaType>
#include <QString>

// Bit flags of the media of a stream (3 is video with audio).
enum StreamType {
    StreamTypeNone = 0,
    StreamTypeVideo = 1,
    StreamTypeAudio = 2,
    StreamTypeVideoAudio = 3,
    StreamTypeImage = 4,
};

// State of a published stream's device, as the stream messages carry it.
enum StreamDeviceStatus {
    StreamDeviceStatusNormal = 1,
    StreamDeviceStatusMuted = 2,
    StreamDeviceStatusNoDevice = 3,
    StreamDeviceStatusError = 4,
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

// Quality of a stream as the engines grade it: 1 (best) to 4 (worst); 0 while unknown.
using StreamQuality = int;

// Device kinds and device changes of the engines' device notices.
enum StreamDeviceType {
    StreamDeviceTypeAll = 0, // no particular device: the device set as a whole
    StreamDeviceTypeCamera = 1,
    StreamDeviceTypeMicrophone = 2,
    StreamDeviceTypeSpeaker = 3,
};

enum StreamDeviceWorkingState {
    StreamDeviceWorkingStateUnknown = 0,
    StreamDeviceWorkingStateAdded = 1,
    StreamDeviceWorkingStateRemoved = 2,
    StreamDeviceWorkingStateDisabled = 3,
    StreamDeviceWorkingStateNotPresent = 4,
    StreamDeviceWorkingStateGeneral = 5,
};

// Which volume a volume notice is about.
enum StreamVolumeType {
    StreamVolumeTypeSpeaker = 1,
    StreamVolumeTypeMicrophone = 2,
    StreamVolumeTypeApplication = 3,
};

// One stream of a mixed stream: its rectangle in output pixels.
struct MixStreamInput
{
    QString streamId;
    int top = 0;
    int left = 0;
    int bottom = 0;
    int right = 0;
    int contentValue = 0; // passed to the SDK unchanged
};

// The engine-neutral description of a mixed stream; no inputs means "stop the mix".
struct MixStreamConfig
{
    QString outputTarget;   // a publish URL or a stream id
    bool outputIsUrl = false;
    int frameRate = 0;
    int bitrate = 0;
    int reserved = 0;       // read by no engine
    int width = 0;
    int height = 0;
    QList<MixStreamInput> inputs;
    int backgroundColor = 0;
    QString backgroundImage;
    int mixSequence = 0;    // appended to the output target to form the mix task id
};

Q_DECLARE_METATYPE(StreamType)
Q_DECLARE_METATYPE(StreamDeviceType)
Q_DECLARE_METATYPE(StreamDeviceWorkingState)
Q_DECLARE_METATYPE(StreamVolumeType)
Q_DECLARE_METATYPE(StreamDeviceStatus)
Q_DECLARE_METATYPE(StreamVolumeLevel)
