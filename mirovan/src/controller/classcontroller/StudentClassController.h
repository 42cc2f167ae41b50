#pragma once
// Class controller of a signed-in student (and of a command lesson).
#include "controller/classcontroller/ClassController.h"

class StudentClassController : public ClassController
{
    Q_OBJECT
public:
    bool canOperateSlides() const override;
    bool isTeacherController() const override { return false; }
    bool needPublishLocalStream() const override;
    bool isLinkUpPublisher() const override;
    bool isVirovovuEnabled() const override;
    bool needJoinVirovovu() const override;
    bool isDeviceStatusVisible() const override;
    bool isClientRecordEnabled() const override;
    int getRecordMode() const override;
    QString getPlayStreamId() const override { return m_playStreamId; }
    void setPlayStreamId(const QString &streamId) override { m_playStreamId = streamId; }
    void reset() override;

private:
    // The stream whose download quality the network popup shows in a large class.
    QString m_playStreamId;
};
