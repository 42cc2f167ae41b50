#pragma once
// Class controller of a signed-in assistant; an assistant follows the student's rules except
// that it publishes only in one-to-one classes, never joins the whiteboard and never records.
#include "controller/classcontroller/StudentClassController.h"

class AssistantClassController : public StudentClassController
{
    Q_OBJECT
public:
    bool needPublishLocalStream() const override;
    bool needJoinVirovovu() const override { return false; }
    bool isClientRecordEnabled() const override { return false; }

    // The media service the assistant last asked the teacher to switch to; empty when no
    // request is pending.
    QString getRequestedStreamService() const { return m_requestedStreamService; }
    void setRequestedStreamService(const QString &service) { m_requestedStreamService = service; }

private:
    QString m_requestedStreamService;
};
