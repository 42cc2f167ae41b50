#pragma once
// The preview side of both QorMedia modes' camera captures (Base: the mode's capture adapter):
// the preview frame is watched for resizes, which the SDK preview follows, and a camera restart
// re-opens the running preview.
#include "adapter/captureadapter/CaptureAdapter.h"

#include <QEvent>
#include <QFrame>

template <class Base>
class QorCameraCapture : public Base, public ICameraCapture
{
public:
    using Base::Base;

    void restartCamera() override
    {
        if (this->m_stopped || !this->m_capture || !this->m_previewEnabled || !this->m_videoEnabled
            || this->m_videoDeviceId.isEmpty())
            return;
        this->m_capture->StopPreview(0);
        this->m_capture->StartPreview();
    }

protected:
    // Points the SDK preview at the current frame (none without one).
    virtual void updatePreviewWindow() = 0;

    // Moves the preview to frame, the resize watch with it.
    void movePreview(QFrame *frame)
    {
        if (frame == m_previewFrame)
            return;
        if (m_previewFrame)
            m_previewFrame->removeEventFilter(this);
        ICameraCapture::setPreviewFrame(frame);
        if (frame)
            frame->installEventFilter(this);
        if (this->m_capture && this->m_previewEnabled)
            updatePreviewWindow();
    }

    bool eventFilter(QObject *watched, QEvent *event) override
    {
        if (watched == m_previewFrame && event->type() == QEvent::Resize)
            updatePreviewWindow();
        return Base::eventFilter(watched, event);
    }
};
