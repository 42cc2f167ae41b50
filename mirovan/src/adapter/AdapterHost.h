#pragma once
// What the services and media adapters ask of the pieces built on them: the current class's
// stream names, camera rotation, stream talk and device states, the join and connection state
// machines, the courseware pre-download, the stream context manager and the performance policy.
// The adapters stand below all of those and know none of them; the client implements this interface and hands it down as its library
// loads (ClientContextHosts.cpp), as the adapters run before and without a class. The base is a
// client without a class control.
#include <QString>

class BigFileDownloader;

class AdapterHost
{
public:
    virtual ~AdapterHost() = default;

    virtual bool hasClassControl() const;
    // The stream names the current class's control gives out: the camera and screen streams'
    // ids and the screen and camera inputs of the mixed stream. Empty without a class control.
    virtual QString cameraStreamId() const;
    virtual QString screenStreamId() const;
    virtual QString mixScreenStreamName() const;
    virtual QString mixCameraStreamName() const;
    // 0 without a class control.
    virtual int cameraRotation() const;
    virtual bool isStreamTalking() const;
    // Whether the class control has device control, and a user's muted microphone or camera
    // (false without device control).
    virtual bool hasDeviceControl() const;
    virtual bool isAudioMuted(const QString &userId) const;
    virtual bool isVideoMuted(const QString &userId) const;

    // The signalling channel's join and connection, for the join and connect state machines.
    virtual void channelJoinStarted();
    virtual void channelJoinFinished(bool joined);
    virtual void channelReconnected();
    virtual void channelDisconnected();

    // The courseware pre-downloader's running download of the URL, or null.
    virtual BigFileDownloader *coursewareDownloadOf(const QString &url) const;

    // The media service of the current stream context; empty without its manager.
    virtual QString currentStreamService() const;
    // A signalling channel's ping delay for the performance policy.
    virtual void addChannelDelaySample(int ms);

    // The member list's reply: the number of students online, for the large class's student info.
    virtual void setOnlineStudentCount(int count);
    // A chat mute ("enable") or its lift ("disable") of a member (target "0": the whole class),
    // sent through the chat page when there is one.
    virtual void chatUnspeakOperate(const QString &targetId, const QString &unspeak);
};

// The client's host once handed down, else the base.
AdapterHost &adapterHost();
void setAdapterHost(AdapterHost *host);
