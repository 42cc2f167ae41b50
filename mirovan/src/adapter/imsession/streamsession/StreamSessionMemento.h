#pragma once
// The process-wide store of stream state from which members who join late are brought up to
// date: what this client announced, what others announced, device states and imposed mutes.
// It outlives classes and stream sessions; every session works on the one instance.
#include <QHash>
#include <QString>

struct StreamSessionMemento
{
    // Stream URL -> the "addStream" text announced (or prepared) for an own stream.
    QHash<QString, QString> mLocalStreams;
    // Stream URL -> the "addStream" text received from another member.
    QHash<QString, QString> mRemoteStreams;
    // "_<url>_<stream type>" -> the last "updateStreamDeviceStatus" text of an own stream.
    QHash<QString, QString> mDeviceStatusMsgs;
    // Actor id -> whether this client muted that member's video.
    QHash<QString, bool> mVideoMutedActors;
    bool mAudioMuted = false;
    bool mAudioMutedForAll = false;
    bool mVideoMuted = false;

    // The device-state key of a stream and a stream type.
    static QString deviceStatusKey(const QString &streamUrl, int streamType);
    // Removes every device state whose key begins with "_" and the URL (case-sensitive prefix).
    void removeStreamDeviceStatus(const QString &streamUrl);
    void clear();
};

// Created before main runs and never deleted. Main thread only.
extern StreamSessionMemento *const streamSessionMemento;
