#pragma once
// The seat column of a one-to-one class: two fixed seats, the teacher's above the other party's.
// Streams go into and out of them; the frames never move and seats never float. A hover control
// frame lies over a seat with video while the pointer is on it.
#include "view/previewcontainer/ActorsPreviewFrame.h"

class PreviewControlFrameEx;

class Actors1vs1PreviewFrame : public ActorsPreviewFrame
{
    Q_OBJECT
public:
    explicit Actors1vs1PreviewFrame(QWidget *parent = nullptr);
    ~Actors1vs1PreviewFrame() override;

    using ActorsPreviewFrame::addActorPreview;
    using ActorsPreviewFrame::removeActorPreview;
    PreviewVideoHolder *addActorPreview(const User *user, QObject *source, VideoSourceType sourceType,
                                        StreamType streamType) override;
    void removeActorPreview(const QString &actorId, StreamType streamType) override;
    PreviewFrame *getPreviewFrameById(const QString &actorId) override;
    void initLayout() override;
    void reset() override;
    void showFullScreen() override;
    void showNormal() override;
    FloatPreviewFrame *changePreviewToFloat(const QString &actorId, StreamType streamType) override;
    void showTeacherShareScreen(const QString &name) override;
    void hideTeacherShareScreen() override;
    void seatUpToPlatform(PreviewVideoHolder *holder) override;
    void setSeatsVisible(bool visible) override;

    PreviewFrame *teacherSeat() const { return teacherFrame; }
    PreviewFrame *studentSeat() const { return studentFrame; }
    PreviewControlFrameEx *hoverFrame() const { return controlFrame; }

protected:
    QWidget *createControlBar(PreviewVideoHolder *holder, QWidget *parent) override;
    QWidget *createStatusBar(PreviewVideoHolder *holder, QWidget *parent) override;
    void removeActorPreviewInternal(const PreviewVideoHolder *holder, bool destroyPreview) override;
    virtual PreviewVideoHolder *createFixedSeatHolder();

protected slots:
    void ondelayDetachPreviewFrame() override;
    void doubleClickedPreview(const PreviewFrame *frame) override;

private slots:
    void resizePreviewFrames();
    void onEnterPreviewFrame(PreviewFrame *frame) override;
    void onLeftPreviewFrame(PreviewFrame *frame) override;

private:
    void reconnectHover(PreviewFrame *frame, bool connectAgain);

    PreviewVideoHolder *teacherHolder = nullptr;
    PreviewVideoHolder *studentHolder = nullptr;
    PreviewFrame *teacherFrame = nullptr;
    PreviewFrame *studentFrame = nullptr;
    PreviewControlFrameEx *controlFrame = nullptr;
};
