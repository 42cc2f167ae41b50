#pragma once
// What the teacher's two small-class seat containers share: one teacher seat and one fixed seat
// per possible student, kept as students come and go, in a layout of two (a single row or a
// grid) that the teacher switches; students up on the platform keep their seat. Each container
// keeps its own seat records and lays its seats out; the common seat handling is here.
#include "view/previewcontainer/Actors1vsNPreviewFrame.h"

#include <QStringList>

class ActorsSmallClassSeatsFrame : public Actors1vsNPreviewFrame
{
    Q_OBJECT
public:
    void showTeacherShareScreen(const QString &name) override;
    void hideTeacherShareScreen() override;
    void hidePageButtonsForGather() override;

    PreviewFrame *teacherSeat() const { return teacherSeat_; }
    int layoutTypeValue() const { return layoutType_; }
    int pageStart() const { return pageStart_; }
    bool hasPlatformSeat() const;

protected:
    // layoutType: the layout before any is stored, 1 the single row, 0 the grid.
    ActorsSmallClassSeatsFrame(int layoutType, QWidget *parent);

    QWidget *createControlBar(PreviewVideoHolder *holder, QWidget *parent) override;
    void onFloatPreviewRemoved() override;

    // The container's student seats, in its order: how many, and each one's state (1 free or
    // absent, 2 present, 3 up on the platform).
    virtual int seatCount() const = 0;
    virtual int seatState(int index) const = 0;
    // The flag of the holder's seat that keeps whether the microphone was muted before going up;
    // null without a seat.
    virtual bool *mutedBeforeUpOf(const PreviewVideoHolder *holder) const = 0;
    // The teacher seat and the student seats, made once.
    virtual void initSeats() = 0;
    virtual PreviewFrame *allocStudentPreviewFrame(const QString &userId) = 0;
    virtual void showLayoutSwitch(bool visible) = 0;
    virtual void changeSeatlayout(bool toggle) = 0;
    virtual void applySeatSizes() = 0;
    virtual QWidget *pageArrow(bool next) const = 0;
    virtual void setSeatState(const PreviewVideoHolder *holder, int state, bool visible) = 0;
    // The seats shown again, the page moved by direction (-1, 0 or 1).
    virtual void updateStudentSeatsShow(int direction) = 0;

    int countState(int state) const;
    // The first present student's seat after start; 0 when none.
    int nextPresentSeat(int start) const;
    // The user's holder once the seats exist: the teacher's seat, a student's own seat, or a free
    // one for a student not seen before (null when none is left, the line logged); known: the
    // student had a seat already.
    PreviewVideoHolder *seatArrival(const User *user, const char *tooManyLine, const char *noSeatLine, bool &known);
    void removeJoinedStudent(const QString &userId);
    // The students forgotten, the page arrows hidden and the base's holders gone; the fixed seats'
    // frames go with deleteLater, so the base must not delete them now.
    void resetStudentSeats();
    // The base's removal with the teacher's platform state and, for assistants, his seat; the
    // user removed when known.
    const User *removeSeatedPreview(const QString &actorId, StreamType streamType);
    void seatStudentUp(const PreviewVideoHolder *holder);
    void restoreStudentMic(const QString &actorId);
    void mayShowLayoutSwitch(bool needInClass);
    // The other layout, remembered on this computer.
    void toggleLayoutType();
    void reportLayoutChange() const;
    // The teacher's switch: asked first when leaving the single row, refused while five or
    // more are up.
    void askToChangeLayout();
    static void adjustBoardContent();
    // The holder whose seat the hover bar is attached to, when that seat moved.
    PreviewVideoHolder *movedHoveredSeat(QObject *watched, QEvent *event) const;
    void setPageArrowsOpacity(qreal opacity);
    // The base's float window of the stream; holder: the stream's holder (null: none, and no
    // window), seatFrame: the seat frame it had.
    FloatPreviewFrame *floatFromSeat(const QString &actorId, StreamType streamType, PreviewVideoHolder *&holder,
                                     PreviewFrame *&seatFrame);
    // A student whose window plays his stream now keeps his seat frame, shown up on the platform.
    void keepSeatUpOnPlatform(PreviewVideoHolder *holder, PreviewFrame *seatFrame);
    // The window's player plays its holder's stream types.
    static void playWindowStream(const FloatPreviewFrame *window);

    PreviewFrame *teacherSeat_ = nullptr;
    PreviewVideoHolder *teacherHolder_ = nullptr;
    int layoutType_;
    int pageStart_ = 0;
    int studentCount_ = 0;
    QStringList joinedStudentIds_;
    bool teacherUpPlatform_ = false;
};
