#pragma once
// The teacher's seats of a small class that switches at run time between a single row (type 1:
// the teacher and up to six student places, paged by two arrows, the last page kept wide by
// fillers) and a grid (type 0: the teacher in the middle, one seat per possible student in four
// rows around it, no paging). Students up on the platform keep a placeholder in the row; seats
// scrolled off the row pull sound only. A seat keeps its student across a leave and return.
#include "view/previewcontainer/ActorsSmallClassSeatsFrame.h"
#include "view/previewcontainer/SeatInfo.h"

class FloatExploreFrame;
class PreviewPageWidget;
class QVBoxLayout;

class ActorsSmallClassPreviewFrameFlexible : public ActorsSmallClassSeatsFrame
{
    Q_OBJECT
public:
    explicit ActorsSmallClassPreviewFrameFlexible(QWidget *parent = nullptr);
    ~ActorsSmallClassPreviewFrameFlexible() override;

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
    void changeGaherToPreviewEnd() override;
    int seatSpacing() const override { return layoutType_ == 1 ? 10 : 4; }
    // The seat sizes follow the height; the width is not used.
    void setSeatHeight(int width, int height) override;
    bool isSixSeatLayout() const override { return layoutType_ == 1; }
    void adjustPreviewFrameSize() override {}

    // toggle: switch to the other layout and remember it on this computer; otherwise lay the
    // current one out again.
    void changeSeatlayout(bool toggle) override;
    void refreshSeats();

    QList<SeatInfo *> studentSeats() const { return studentSeats_; }
    QList<SeatInfo *> fillerSeats() const { return fillerSeats_; }
    PreviewPageWidget *previousArrow() const { return prevArrow_; }
    PreviewPageWidget *nextArrow() const { return nextArrow_; }
    // Whether the floating tool bar is told to offer the layout switch now.
    bool isLayoutSwitchShown() const { return layoutSwitchShown_; }

public slots:
    void onPrePreviewPageClick();
    void onNextPreviewPageClick();
    void onChangeLayoutClick();
    void onUpdatePreviewShow();

protected:
    bool eventFilter(QObject *watched, QEvent *event) override;
    void arrangeSeats(PreviewVideoHolder *) override {}
    int seatCount() const override { return studentSeats_.size(); }
    int seatState(int index) const override { return studentSeats_.at(index)->state; }
    bool *mutedBeforeUpOf(const PreviewVideoHolder *holder) const override;
    void showLayoutSwitch(bool visible) override { setChangeLayoutButtonVisible(visible); }
    QWidget *pageArrow(bool next) const override;

protected slots:
    void onDoubleClickFloatPreviewFrame(const FloatPreviewFrame *frame) override;

private:
    void initSeats() override;
    void addStudentSeatToLayout(PreviewFrame *widget, int index);
    PreviewFrame *allocStudentPreviewFrame(const QString &userId) override;
    void moveToFirstFreeSeat(const PreviewVideoHolder *holder);
    void compactSeats();
    void setSeatState(const PreviewVideoHolder *holder, int state, bool visible) override;
    void updateStudentSeatsShow(int direction) override { updateStudentSeatsShow5(direction); }
    void arrangeStripSeats();
    void updateStudentSeatsShow5(int direction);
    int nextStartIndex(int start, int free, int direction) const;
    bool hasNextPage() const;
    void updatePageButtonPos();
    void updateStudentSeatsShow16();
    void updateSeatVideo(SeatInfo *seat, bool shown);
    void applySeatSizes() override;
    void switchToSingleRow();
    void switchToGrid();
    static FloatExploreFrame *toolBar();
    void setChangeLayoutButtonVisible(bool visible);
    void updateChangeLayoutButtonText();
    SeatInfo *recordOf(const PreviewVideoHolder *holder) const;
    void showTeacherUp();

    QList<SeatInfo *> studentSeats_;
    QList<SeatInfo *> fillerSeats_;
    QHBoxLayout *gridRows_[4] = {nullptr, nullptr, nullptr, nullptr};
    QVBoxLayout *leftColumn_ = nullptr;
    QVBoxLayout *rightColumn_ = nullptr;
    QVBoxLayout *teacherColumn_ = nullptr;
    QHBoxLayout *stripRow_ = nullptr;
    QHBoxLayout *teacherBox_ = nullptr;
    QHBoxLayout *upPlatformBox_ = nullptr;
    QHBoxLayout *seatedBox_ = nullptr;
    QHBoxLayout *emptyBox_ = nullptr;
    QHBoxLayout *fillerBox_ = nullptr;
    PreviewPageWidget *prevArrow_ = nullptr;
    PreviewPageWidget *nextArrow_ = nullptr;
    QFrame *gridFrame_ = nullptr;
    QFrame *stripFrame_ = nullptr;
    bool initialised_ = false;
    bool switchConnected_ = false;
    QSize gridTeacherSize_{288, 162};
    QSize gridStudentSize_{130, 79};
    QSize stripSeatSize_{208, 117};
    bool batchUpdating_ = false;
    QString seatPicture_ = QStringLiteral("bg_large_class_seat.png");
    QString upPlatformPicture_ = QStringLiteral("bg_class_seat_upplatform.png");
    QString emptySeatPicture_ = QStringLiteral("bg_large_class_seat.png");
    QString upPlatformText_;
    int stripCapacity_ = 6;
    bool layoutSwitchShown_ = false;
};
