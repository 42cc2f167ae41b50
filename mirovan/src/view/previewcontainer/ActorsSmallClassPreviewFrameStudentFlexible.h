/*
 * Declares the seat row as two fixed seats with members of their own, the teacher's and the
 * student's, plus two lists of seat records, one for classmates and one for fillers. The base
 * class drives it through the overrides as previews join, leave, float or gather. The base's
 * resizing and arranging hooks are empty here, so a call to them moves nothing; a layout switch
 * goes to placeSeats instead. Seats, boxes and page widgets start as null pointers, so code using
 * them or their accessors has to allow for the time before they are made.
 */
#pragma once
// The seat row a student sees in a small class: the teacher's seat, the student's own seat, then
// the classmates up the platform, those with video and the empty seats, with fillers that keep
// the last page as wide as a full one. Five classmates make a page; a classmate off the page is
// still heard.
#include "view/previewcontainer/Actors1vsNPreviewFrame.h"
#include "view/previewcontainer/SeatInfo.h"

class PreviewPageWidget;

class ActorsSmallClassPreviewFrameStudentFlexible : public Actors1vsNPreviewFrame
{
    Q_OBJECT
public:
    // A non-null parent owns this widget under Qt's rules and deletes it along with its other
    // children.
    explicit ActorsSmallClassPreviewFrameStudentFlexible(QWidget *parent = nullptr);
    ~ActorsSmallClassPreviewFrameStudentFlexible() override;

    using ActorsPreviewFrame::addActorPreview;
    using ActorsPreviewFrame::removeActorPreview;
    void setStudents(const QList<User *> &students) override;
    // Declaring this overload would hide the ActorsPreviewFrame functions of the same name; the
    // using lines above keep them callable through this class.
    PreviewVideoHolder *addActorPreview(const User *user, QObject *source, VideoSourceType sourceType,
                                        StreamType streamType) override;
    void removeActorPreviewByHolder(const PreviewVideoHolder *holder) override;
    void removeActorPreview(const QString &actorId, StreamType streamType) override;
    void initLayout() override;
    void reset() override;
    FloatPreviewFrame *changePreviewToFloat(const QString &actorId, StreamType streamType) override;
    void changeFloatToPreview(const QString &actorId, StreamType streamType) override;
    void showTeacherShareScreen(const QString &name) override;
    void hideTeacherShareScreen() override;
    void seatUpToPlatform(PreviewVideoHolder *holder) override;
    void seatDownFromPlatform(PreviewVideoHolder *holder) override;
    void hidePageButtonsForGather() override;
    FloatPreviewFrame *changePreviewToGather(const QString &actorId, StreamType streamType) override;
    void changeGatherToPreview(FloatPreviewFrame *window) override;
    void changeGaherToPreviewEnd() override;
    void tempHideSeatsOnGatherOpen() override;
    void recoverSeatsOnGatherStop() override;
    int seatSpacing() const override;
    void setSeatHeight(int width, int height) override;
    void adjustPreviewFrameSize() override {}
    void updateStudentSeatsShow5(int direction);

    PreviewFrame *teacherSeat() const { return m_teacherPreviewFrame; }
    PreviewFrame *ownSeat() const { return m_myPreviewFrame; }
    // The list is a copy, but its pointers are the container's own records, so a change made
    // through one of them changes the row itself.
    QList<SeatInfo *> studentSeats() const { return m_studentSeats; }
    QList<SeatInfo *> fillerSeats() const { return m_fillerSeats; }
    PreviewPageWidget *prePageWidget() const { return m_prePageWidget; }
    PreviewPageWidget *nextPageWidget() const { return m_nextPageWidget; }

    // Declared in the order the meta-object lists them, so the access sections interleave.
protected slots:
    void onDoubleClickFloatPreviewFrame(const FloatPreviewFrame *frame) override;

public slots:
    void onPrePreviewPageClick();
    void onNextPreviewPageClick();

protected slots:
    // The row has a single layout: a layout switch only lays its seats out again.
    void onChangeLayoutClick() { placeSeats(); }

public slots:
    void onUpdatePreviewShow();
    void slot_showRandomRollCallStudent(QString actorId, bool show) override;

protected:
    QWidget *createControlBar(PreviewVideoHolder *holder, QWidget *parent) override;
    void removeActorPreviewInternal(const PreviewVideoHolder *holder, bool destroyPreview) override;
    // Does nothing, whichever holder the base passes; positions in the row change through this
    // class's own functions.
    void arrangeSeats(PreviewVideoHolder *) override {}

private:
    PreviewFrame *makeSeat();
    void placeSeats();
    SeatInfo *recordOf(const PreviewVideoHolder *holder) const;
    void takeOwnSeat(PreviewFrame *frame);
    void setSeatState(const PreviewVideoHolder *holder, int state, bool visible);
    void arrangeStripSeats();
    void compactSeats();
    void moveToFirstFreeSeat(PreviewVideoHolder *holder);
    int nextStartIndex(int start, int count, int direction) const;
    bool countsForPaging(int index) const;
    void updatePageButtons();
    void updateSeatVideo(SeatInfo *record, bool shown);
    void removeTempSeat(PreviewVideoHolder *holder);
    int pageLimit() const;

    int m_nStudentCount = 0;
    QStringList m_tempSeatIds;
    PreviewVideoHolder *m_teacherPreview = nullptr;
    PreviewFrame *m_teacherPreviewFrame = nullptr;
    QString m_teacherActorId;
    PreviewFrame *m_myPreviewFrame = nullptr;
    // Starts at -1, which is no valid list position, so test it before indexing with it.
    int m_nMySeatIndex = -1;
    // Both lists hold plain pointers: removing an entry or clearing a list does not delete the
    // SeatInfo behind it.
    QList<SeatInfo *> m_studentSeats;
    QList<SeatInfo *> m_fillerSeats;
    QHBoxLayout *m_stripRow = nullptr;
    QHBoxLayout *m_teacherBox = nullptr;
    QHBoxLayout *m_ownBox = nullptr;
    QHBoxLayout *m_upBox = nullptr;
    QHBoxLayout *m_seatedBox = nullptr;
    QHBoxLayout *m_emptyBox = nullptr;
    QHBoxLayout *m_fillerBox = nullptr;
    int m_nDownStudentShowStartIndex = 0;
    PreviewPageWidget *m_prePageWidget = nullptr;
    PreviewPageWidget *m_nextPageWidget = nullptr;
    QFrame *m_stripFrame = nullptr;
    bool m_bInitialized = false;
    // The starting size is exactly 16:9, as 208 / 16 and 117 / 9 are both 13; keep that ratio if
    // the default changes.
    QSize m_seatSize{208, 117};
    // Starts with the same file name as m_seatImage, so both begin with one picture, yet they are
    // separate strings and changing one leaves the other alone.
    QString m_fillerImage = QStringLiteral("bg_large_class_seat.png");
    QString m_upPlatformImage = QStringLiteral("bg_class_seat_upplatform.png");
    QString m_seatImage = QStringLiteral("bg_large_class_seat.png");
    QString m_upPlatformText;
    int m_nStripCapacity = 6;
};
