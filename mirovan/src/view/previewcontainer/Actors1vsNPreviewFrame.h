#pragma once
// The seat row of a one-to-many class and the base of the small-class containers: a centred row
// of equal seats with the teacher in the middle and the students alternating left and right by
// id, hover control bars for row seats and floating seats, floating windows that keep the seat's
// shape and join the automatic arrangement, and the gather view, in which every seat moves into a
// small window of its own and back.
#include "view/previewcontainer/ActorsPreviewFrame.h"

#include <QHBoxLayout>

class Actors1vsNPreviewFrame;
class PreviewControlFrameEx;
class RyPreviewControlFrame;

// The seat row's layout: tells the container when the row's width changed.
class PreviewBoxLayout : public QHBoxLayout
{
    Q_OBJECT
public:
    explicit PreviewBoxLayout(Actors1vsNPreviewFrame *container);
    void setGeometry(const QRect &rect) override;

private:
    Actors1vsNPreviewFrame *container_;
    int lastWidth_ = 0;
};

class Actors1vsNPreviewFrame : public ActorsPreviewFrame
{
    Q_OBJECT
public:
    explicit Actors1vsNPreviewFrame(QWidget *parent = nullptr);
    ~Actors1vsNPreviewFrame() override;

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
    void changeFloatToPreview(const QString &actorId, StreamType streamType) override;
    void seatDownFromPlatform(PreviewVideoHolder *holder) override;
    FloatPreviewFrame *changePreviewToGather(const QString &actorId, StreamType streamType) override;
    void changeGatherToPreview(FloatPreviewFrame *window) override;
    void changeGaherToPreviewEnd() override;

    // Sizing used by the board's content layout; the small-class containers replace them.
    virtual int seatSpacing() const { return 0; }
    virtual int extraStripWidth() const { return 0; }
    virtual void setSeatHeight(int, int) {}
    virtual bool isSixSeatLayout() const { return true; }
    virtual int seatsPerPage() const { return 6; }
    virtual void adjustPreviewFrameSize();
    virtual void onSeatRowResized();

    QList<PreviewFrame *> placedSeats() const { return placedFrames; }
    PreviewControlFrameEx *seatHoverBar() const { return seatBar; }
    RyPreviewControlFrame *floatHoverBar() const { return floatBar; }
    FloatPreviewFrame *findGatherPreviewFrame(const QString &actorId, StreamType streamType) const;

public slots:
    void onEnterPreviewFrame(PreviewFrame *frame) override;
    void onLeftPreviewFrame(PreviewFrame *frame) override;

protected:
    PreviewFrame *createPreviewFrame() override;
    QWidget *createControlBar(PreviewVideoHolder *holder, QWidget *parent) override;
    QWidget *createStatusBar(PreviewVideoHolder *holder, QWidget *parent) override;
    FloatPreviewFrame *createFloatPreviewFrame(QWidget *parent, QList<QWidget *> dropTargets) override;
    void removeActorPreviewInternal(const PreviewVideoHolder *holder, bool destroyPreview) override;
    QWidget *floatDropArea() const override;
    void arrangeSeats(PreviewVideoHolder *holder) override;
    void destroyGatherPreviewFrame(FloatPreviewFrame *window);
    // The small classes' teacher seat: one fixed holder made on first use and bound to the seat.
    PreviewVideoHolder *seatTeacher(PreviewVideoHolder *&holder, PreviewFrame *seat, const User *user);
    // A fixed-seat holder of the user, bound to the seat widget and added to the seats.
    PreviewVideoHolder *bindFixedSeat(const User *user, PreviewFrame *frame);
    // The seat widget shows the holder, its status and control bars included: a seat widget keeps
    // the bars made for its first holder.
    void attachSeatHolder(PreviewVideoHolder *holder, PreviewFrame *frame);
    // The seat placeholder with a picture of the preview folder and a 14-pixel text.
    static void showPlaceholder(PreviewFrame *frame, const QString &picture, const QString &text);
    // A shown seat pulls the player's whole stream, a hidden one only its sound.
    static void pullForShown(PreviewVideoHolder *holder, bool shown);
    // The student's group follows his microphone after a seat change.
    static void updateGroupDevice(const QString &actorId);
    // A student going up the platform is unmuted; mutedBefore keeps his state before.
    static void unmuteForPlatform(const QString &actorId, bool &mutedBefore);
    // Back on his seat he gets that state again, unless he was muted meanwhile.
    static void restoreMicFromPlatform(const QString &actorId, bool mutedBefore);

    QWidget *seatRow = nullptr;

protected slots:
    void doubleClickedPreview(const PreviewFrame *frame) override;
    void ondelayDetachPreviewFrame() override;

private slots:
    void onFloatPreviewFrameDraging(const FloatPreviewFrame *window);
    void onFloatPreviewFrameDetachPreview(PreviewVideoHolder *holder);
    void onEnterFloatPreviewFrame(PreviewFrame *frame);
    void onLeftFloatPreviewFrame(PreviewFrame *frame);
    void ondelayDetachFloatPreviewFrame();

private:
    void showUserState(PreviewFrame *frame, const QString &actorId);

    PreviewControlFrameEx *seatBar = nullptr;
    RyPreviewControlFrame *floatBar = nullptr;
    QList<PreviewFrame *> placedFrames;
};
