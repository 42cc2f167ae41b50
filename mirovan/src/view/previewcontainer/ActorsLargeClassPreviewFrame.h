/*
 * Declares a container that replaces the base's sorted column with a row sized as a whole. The
 * overrides of adding, removing and resizing all end in the private layoutSeats, which reads the
 * one shared seatWidth.
 */
#pragma once
// The seat pair of a large class: at most two seats side by side, the teacher's first, sharing a
// width that follows the full-screen state (teacher) or the container's own width (others).
#include "view/previewcontainer/ActorsPreviewFrame.h"

class RyPreviewControlFrame;

class ActorsLargeClassPreviewFrame : public ActorsPreviewFrame
{
    Q_OBJECT
public:
    explicit ActorsLargeClassPreviewFrame(QWidget *parent = nullptr);
    ~ActorsLargeClassPreviewFrame() override;

    using ActorsPreviewFrame::addActorPreview;
    using ActorsPreviewFrame::removeActorPreview;
    PreviewVideoHolder *addActorPreview(const User *user, QObject *source, VideoSourceType sourceType,
                                        StreamType streamType) override;
    void removeActorPreview(const QString &actorId, StreamType streamType) override;
    void initLayout() override;
    void reset() override;
    void showFullScreen() override;
    void showNormal() override;
    void setSeatsVisible(bool visible) override;
    // Width of the whole row, not of one seat; with two seats each gets half of it.
    int sharedSeatWidth() const { return seatWidth; }

protected:
    void resizeEvent(QResizeEvent *event) override;
    QWidget *createControlBar(PreviewVideoHolder *holder, QWidget *parent) override;
    QWidget *createStatusBar(PreviewVideoHolder *holder, QWidget *parent) override;
    void removeActorPreviewInternal(const PreviewVideoHolder *holder, bool destroyPreview) override;
    QWidget *floatDropArea() const override;
    void arrangeSeats(PreviewVideoHolder *holder) override;

private slots:
    void resizePreviewFrame();
    void onEnterPreviewFrame(PreviewFrame *frame) override;
    void onLeftPreviewFrame(PreviewFrame *frame) override;
    void ondelayDetachPreviewFrame() override;

private:
    void layoutSeats();
    // Takes the seat count from before the removal, so that removing an unknown actor changes and
    // reports nothing.
    void afterRemoval(int before);

    int seatWidth = 320;
    // One hover bar serves both seats and is attached to whichever the pointer enters.
    RyPreviewControlFrame *controlFrame = nullptr;
};
