#pragma once
// The seat strip of a small class for the teacher and assistants: one teacher seat and one fixed
// seat per possible student, made once and kept as students come and go. Two layouts, switched by
// the teacher: six seats in a row (type 1) or sixteen half-height seats in two rows (type 0),
// each paged by arrows. Seats keep their student across a leave and return; the first-seen
// times that order the sixteen-seat layout survive restarts; hidden seats pull sound only.
#include "view/previewcontainer/ActorsSmallClassSeatsFrame.h"

#include <memory>

class LayoutTypeOperation;
class LayoutType5Operation;
class LayoutType16Operation;
class PreviewPageWidget32;
class QLabel;

struct SeatRecord
{
    PreviewFrame *frame = nullptr;
    // Seconds since 1970 when the student was first seen; all bits set when never.
    quint32 order = 0xffffffffu;
    // 0 never occupied, 1 absent, 2 present, 3 up on the platform.
    int state = 0;
    bool visible = false;
    QString userId;
    int position = 0;
    int orderId = -1;
    bool micMutedBefore = true;
    bool bound = false;
};

// Pairwise exchange from front to back, not a stable sort: seats of equal keys (students of one
// order id, the free seats) end where the exchanges leave them.
template <class Key> void exchangeSortSeats(QList<SeatRecord *> &seats, Key key)
{
    for (int i = 0; i < seats.size(); ++i)
        for (int j = i + 1; j < seats.size(); ++j)
            if (key(seats.at(j)) < key(seats.at(i)))
                seats.swapItemsAt(i, j);
}

class ActorsSmall32ClassPreviewFrameFlexible : public ActorsSmallClassSeatsFrame
{
    Q_OBJECT
    friend class LayoutTypeOperation;
    friend class LayoutType5Operation;
    friend class LayoutType16Operation;

public:
    explicit ActorsSmall32ClassPreviewFrameFlexible(QWidget *parent = nullptr);
    ~ActorsSmall32ClassPreviewFrameFlexible() override;

    using ActorsPreviewFrame::addActorPreview;
    using ActorsPreviewFrame::removeActorPreview;
    void setStudents(const QList<User *> &students) override;
    PreviewVideoHolder *addActorPreview(const User *user, QObject *source, VideoSourceType sourceType,
                                        StreamType streamType) override;
    void removeActorPreviewByHolder(const PreviewVideoHolder *holder) override;
    void removeActorPreview(const QString &actorId, StreamType streamType) override;
    void initLayout() override;
    void reset() override;
    FloatPreviewFrame *changePreviewToFloat(const QString &actorId, StreamType streamType) override;
    void changeFloatToPreview(const QString &actorId, StreamType streamType) override;
    void seatUpToPlatform(PreviewVideoHolder *holder) override;
    void seatDownFromPlatform(PreviewVideoHolder *holder) override;
    FloatPreviewFrame *changePreviewToGather(const QString &actorId, StreamType streamType) override;
    void changeGatherToPreview(FloatPreviewFrame *window) override;
    void changeGaherToPreviewEnd() override;
    void tempHideSeatsOnGatherOpen() override;
    void recoverSeatsOnGatherStop() override;
    void setSeatsVisible(bool visible) override;
    void setFloatPreviewsVisible(bool visible) override;
    int seatSpacing() const override { return layoutType_ == 1 ? 4 : 2; }
    int extraStripWidth() const override;
    void setSeatHeight(int width, int height) override;
    bool isSixSeatLayout() const override { return layoutType_ == 1; }
    int seatsPerPage() const override { return layoutType_ == 1 ? 6 : 16; }
    void adjustPreviewFrameSize() override {}

    // Cleared while a screen share covers the class: seats added or moved out meanwhile stay
    // hidden and the pages are not laid out.
    void setSeatStripShown(bool shown);
    bool isSeatStripShown() const { return shown_; }
    void forceSixteenSeatLayout();
    // The single row whatever was stored: for containers that offer no switch.
    void forceSixSeatLayout();
    void refreshSeats();
    // Only hides: each layout operation shows its own row again when it lays out.
    void setTeacherButtonRowsHidden(bool hide);
    PreviewFrame *seatFrameAt(int index) const;
    QList<SeatRecord *> studentSeats() const { return studentSeats_; }
    QList<SeatRecord *> blankSeats() const { return blankSeats_; }
    PreviewPageWidget32 *previousArrow() const { return prevArrow_; }
    PreviewPageWidget32 *nextArrow() const { return nextArrow_; }
    // The button row of the layout shown now.
    QWidget *currentButtonRow() const;
    bool seatMicMutedBefore(const PreviewVideoHolder *holder) const;
    void setSeatMicMutedBefore(const PreviewVideoHolder *holder, bool muted);

public slots:
    void slot_prePreviewPageClick();
    void slot_nextPreviewPageClick();
    void slot_changeLayoutClick();
    void slot_showRandomRollCallStudent(QString actorId, bool show) override;

protected:
    bool eventFilter(QObject *watched, QEvent *event) override;
    void removeActorPreviewInternal(const PreviewVideoHolder *holder, bool destroyPreview) override;
    void arrangeSeats(PreviewVideoHolder *) override {}
    int seatCount() const override { return studentSeats_.size(); }
    int seatState(int index) const override { return studentSeats_.at(index)->state; }
    bool *mutedBeforeUpOf(const PreviewVideoHolder *holder) const override;
    void showLayoutSwitch(bool visible) override { setLayoutSwitchVisible(visible); }
    QWidget *pageArrow(bool next) const override;
    int maxAuthorizedStreams() const override { return 8; }
    bool showSeatAfterGather(QString actorId) override;

protected slots:
    void onDoubleClickFloatPreviewFrame(const FloatPreviewFrame *frame) override;
    void onUpdatePreviewShow();

private:
    void initSeats() override;
    // A seat frame kept from the seats made before, made like new, or a new one.
    PreviewFrame *newSeatFrame(QList<PreviewFrame *> &spares);
    // A seat frame leaving its place: kept for the seats made again while a class list resets
    // the strip, else deleted.
    void retireSeatFrame(PreviewFrame *frame, QList<PreviewFrame *> &spares);
    void createTeacherSeat();
    void createStudentSeats();
    void placeTeacherSeat(PreviewFrame *frame);
    void placeStudentSeat(PreviewFrame *frame, int index);
    PreviewFrame *allocStudentPreviewFrame(const QString &userId) override;
    void setSeatState(const PreviewVideoHolder *holder, int state, bool visible) override;
    SeatRecord *recordOf(const PreviewVideoHolder *holder) const;
    void saveSeatOrder() const;
    QMap<QString, quint32> loadSeatOrder() const;
    void setLayoutSwitchVisible(bool visible);
    void updateSeatStreams(SeatRecord *seat, bool visible);
    void setControlBarModeForAll(int mode);
    void changeSeatlayout(bool toggle) override;
    void switchToSixSeats();
    void switchToSixteenSeats();
    void applySeatSizes() override;
    void clearSixteenSeatRows();
    void selectOperation();
    void setOverlaysOpacity(qreal opacity);
    void updateStudentSeatsShow(int direction) override;

    QList<SeatRecord *> studentSeats_;
    QList<SeatRecord *> blankSeats_;
    QHBoxLayout *upperRow16 = nullptr;
    QHBoxLayout *lowerRow16 = nullptr;
    PreviewPageWidget32 *prevArrow_ = nullptr;
    PreviewPageWidget32 *nextArrow_ = nullptr;
    QFrame *frame16 = nullptr;
    QFrame *frame6 = nullptr;
    bool initialised = false;
    bool switchConnected = false;
    QSize teacherSize16{288, 162};
    QSize studentSize16{130, 79};
    QSize seatSize6{208, 117};
    bool floatChangeRunning = false;
    QString blankSeatPicture = QStringLiteral("bg_large_class_seat.png");
    QString platformSeatPicture = QStringLiteral("bg_class_seat_upplatform.png");
    QString absentSeatPicture = QStringLiteral("bg_large_class_seat.png");
    QString platformText;
    int seatsPerPage_ = 16;
    QLabel *separator = nullptr;
    bool shown_ = true;
    bool keepSeatFrames_ = false;
    QList<PreviewFrame *> spareTeacherSeat_;
    QList<PreviewFrame *> spareStudentSeats_;
    QList<PreviewFrame *> spareBlankSeats_;
    LayoutTypeOperation *operation = nullptr;
    LayoutType5Operation *operation6 = nullptr;
    LayoutType16Operation *operation16 = nullptr;
};
