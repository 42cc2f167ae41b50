#pragma once
// A small frameless panel carrying one full edition control bar, laid over the seat the teacher
// points at: it lends its bar to that seat's reduced bar. RyPreviewControlFrame sits at the seat's
// top right corner; PreviewControlFrameEx covers the seat's bottom edge at its full width.
#include <QFrame>
#include <QPointer>
#include <QSize>

class PreviewVideoHolder;
class RyPreviewControlBar;

class RyPreviewControlFrame : public QFrame
{
    Q_OBJECT
public:
    explicit RyPreviewControlFrame(QWidget *parent);

    virtual void attach(PreviewVideoHolder *holder);
    virtual void detach(PreviewVideoHolder *holder);
    virtual void setupUi();
    virtual void reset();
    virtual void setAttachEnabled(bool enabled);

public slots:
    void onAttacherRepositioned() { updatePosition(); }
    virtual void onPreviewFrameResize(QSize) {}

public:
    virtual void updatePosition();
    void detachCurrent();
    PreviewVideoHolder *attachedHolder() const { return holder_.data(); }
    RyPreviewControlBar *controlBar() const { return controlBar_; }
    bool isAttachEnabled() const { return enabled_; }

private slots:
    void onControlBarWidthChanged(int width);

protected:
    void build(const QString &innerStyle, RyPreviewControlBar *bar);
    // Lends the bar to the seat's reduced bar; false without a seat.
    virtual bool lendBar();
    virtual void takeBarBack();
    // The last step of an attach.
    virtual void finishAttach();
    virtual const char *attachRefusedLog() const { return "RyPreviewControlFrame::attach: disabled"; }
    void placeOnSeat();
    void raiseFloatingSeat();

    QPointer<PreviewVideoHolder> holder_;
    RyPreviewControlBar *controlBar_ = nullptr;
    bool enabled_ = true;
};

class PreviewControlFrameEx : public RyPreviewControlFrame
{
public:
    using RyPreviewControlFrame::RyPreviewControlFrame;

    void setupUi() override;
    void onPreviewFrameResize(QSize size) override;
    void updatePosition() override;

protected:
    bool lendBar() override;
    void takeBarBack() override;
    void finishAttach() override {}
    const char *attachRefusedLog() const override { return "PreviewControlFrame::attach: disabled"; }
};
