#pragma once
// Role-specific policy of the signed-in user in the current class: what this client publishes,
// joins and records, and the capture parameters. ClientContext owns the one controller and binds
// it to each new class; the controller owns the class's device and command controllers.
#include "adapter/recorderadapter/RecordMode.h"

#include <QObject>
#include <QPointer>
#include <QSet>
#include <QSize>
#include <QString>
#include <memory>

class ClassEntry;
class CommandController;
class DeviceController;

class ClassController : public QObject
{
    Q_OBJECT
public:
    ClassController();
    ~ClassController() override;

    virtual void onEnterRoom();
    virtual void onLeaveRoom();
    virtual void onUserJoin(QString type, const QString &userId, const QString &userName);
    virtual void onUserJoinAck(QString type, const QString &userId, const QString &userName);
    virtual void onSyncState(const QString &userId);
    virtual bool canOperateSlides() const;
    virtual bool canOperateSlidesInMode() const;
    // Whether this client sends document commands to the others: teachers always, students
    // outside a large class (mode 3).
    bool canSyncDocs() const { return isTeacherController() || classMode() != 3; }
    virtual bool isLargeClassTeacher() const;
    virtual bool isTeacherController() const = 0;
    virtual bool needPublishLocalStream() const = 0;
    virtual bool isLinkUpPublisher() const;
    virtual bool isVirovovuEnabled() const;
    virtual bool needJoinVirovovu() const;
    virtual bool isInteractiveMode() const;
    virtual bool isDeviceStatusVisible() const;
    virtual bool isRecordEnabled() const;
    virtual bool isServerRecordEnabled() const;
    virtual bool isClientRecordEnabled() const;
    virtual int getRecordMode() const = 0;
    virtual bool isMuteAll() const;
    // 1 server recording, 2 client recording, 0 none.
    virtual int getRecordType() const;
    virtual void setClassEntry(ClassEntry *entry);
    virtual QString getCameraStreamId() const;
    virtual QString getScreenStreamId() const;
    virtual QString getLargeClassStreamId() const;
    virtual QString getSecondStreamId() const;
    virtual QString getPlayStreamId() const;
    virtual QString getStreamId7() const;
    virtual QString getStreamId4() const;
    virtual QString getStreamId1() const;
    virtual QString getH5MixStreamId() const;
    virtual void setPlayStreamId(const QString &streamId);
    virtual void setLargeClassStreamId(const QString &streamId);
    virtual void setSecondStreamId(const QString &streamId);
    virtual void setScreenSharing(bool sharing);
    bool isScreenSharing() const { return m_screenSharing; }
    // This client talks with the class on a stream of its own (stream talk).
    bool isStreamTalking() const { return m_streamTalking; }
    void setStreamTalking(bool talking) { m_streamTalking = talking; }
    // Whether the teacher of a large class lets students be invited to talk.
    bool isStreamTalkEnabled() const { return m_streamTalkEnabled; }
    void setStreamTalkEnabled(bool enabled) { m_streamTalkEnabled = enabled; }
    virtual void setMixSpeaker(bool mix);
    virtual bool isMixSpeaker() const;
    virtual void setLocalStreamAdded(bool added);
    virtual int getMaxAuthNumber() const;
    virtual void reset();
    virtual void setGatherOpen(bool open);
    virtual bool isGatherOpen() const;
    virtual void setAutoRewardOn(bool on);
    virtual bool isAutoRewardOn() const;
    virtual int getCameraRotation() const;
    // Whether the class shows documents beside the video (the board's whiteboard mode follows
    // it): exactly the clients that send document commands; a large class's student has none.
    bool hasDocumentArea() const { return canSyncDocs(); }

    // Capture and recording parameters from the settings, with their defaults and bounds.
    int getRecordVideoBitrate() const;
    int getRecordFps() const;
    int getCaptureBitrate() const;
    int getCaptureFps() const;
    int getSeatCaptureBitrate() const;
    int getSeatFps() const;
    int getScreenShareBitrate() const;
    int getScreenCaptureFps() const;
    int getPreviewCaptureBitrate() const;
    int getPreviewCaptureFps() const;
    QSize getSeatResolution() const;
    QSize getPreviewResolution() const;

    // "appId_classUniqueId_userId": the base of this client's stream ids.
    QString makeStreamName() const;
    // This client's image-source ("_4") and video ("_1") stream names in a mixed stream.
    QString mixScreenStreamName() const;
    QString mixCameraStreamName() const;
    // The class's main stream as the student board learns it; empty for the teacher.
    QString getMainStreamName() const { return m_mainStreamName; }
    void setMainStreamName(const QString &name) { m_mainStreamName = name; }
    // The classes (by id) whose mixed main stream is live; false for a class not listed.
    bool isMainStreamLiving(const QString &classId) const { return m_livingMainStreams.contains(classId); }
    void setMainStreamShown(const QString &classId, bool living)
    {
        if (living)
            m_livingMainStreams.insert(classId);
        else
            m_livingMainStreams.remove(classId);
    }
    // A media-service change this user asked for waits for the business service's answer.
    bool isChangingStreamService() const { return m_changingStreamService; }
    void setChangingStreamService(bool changing) { m_changingStreamService = changing; }
    // The network popup shows the screen stream; a student's large-class popup only "downQuality".
    bool usesSecondStream() const { return m_usesSecondStream; }
    void setUsesSecondStream(bool uses) { m_usesSecondStream = uses; }
    bool downQualityOnly() const { return m_downQualityOnly; }
    void setDownQualityOnly(bool only) { m_downQualityOnly = only; }
    // Whether the class's teacher is in the room: the teacher's board sets it on joining, a
    // student's board may read it.
    bool isTeacherJoined() const { return m_teacherJoined; }
    void setTeacherJoined(bool joined) { m_teacherJoined = joined; }
    CommandController *getCommandController() const { return m_commandController.get(); }
    DeviceController *getDeviceController() const { return m_deviceController.get(); }
    ClassEntry *classEntry() const;

protected:
    // Helpers of the role rules.
    static int classMode();
    static QString configValue(const QString &key);
    static bool isCurrentUserStudent();
    static bool isCurrentUserTeacher();
    static bool currentClassNeedsLianMai();
    static bool isBackupMixStreamOn();
    // "%1_%2" of the base name and the kind.
    QString plainStreamId(int kind) const;
    bool isLocalStreamAdded() const { return m_localStreamAdded; }

private:
    // Not owned: ClientContext may replace the class while the controller stays.
    QPointer<ClassEntry> m_classEntry;
    std::unique_ptr<DeviceController> m_deviceController;
    std::unique_ptr<CommandController> m_commandController;
    bool m_screenSharing = false;
    bool m_streamTalking = false;
    bool m_streamTalkEnabled = false;
    // The computer's sound is mixed into a screen share.
    bool m_mixSpeaker = true;
    bool m_localStreamAdded = false;
    bool m_gatherOpen = false;
    bool m_autoRewardOn = false;
    QString m_mainStreamName;
    QSet<QString> m_livingMainStreams;
    bool m_changingStreamService = false;
    bool m_usesSecondStream = false;
    bool m_downQualityOnly = false;
    bool m_teacherJoined = false;
};
