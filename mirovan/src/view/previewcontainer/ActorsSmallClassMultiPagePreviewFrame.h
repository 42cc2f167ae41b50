#pragma once
// The seats of a "super" small class for the teacher and assistants: the teacher's seat in a
// middle column and sixteen student seats around it in four rows. Students are paged sixteen at
// a time in place order; only the current page's students are bound to seats and played: the
// players of a page left are stopped.
#include "view/previewcontainer/Actors1vsNPreviewFrame.h"
#include "view/previewcontainer/SeatInfo.h"

class PreviewPageWidget;
class QVBoxLayout;

class ActorsSmallClassMultiPagePreviewFrame : public Actors1vsNPreviewFrame
{
    Q_OBJECT
public:
    explicit ActorsSmallClassMultiPagePreviewFrame(QWidget *parent = nullptr);
    ~ActorsSmallClassMultiPagePreviewFrame() override;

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
    void showTeacherShareScreen(const QString &name) override;
    void hideTeacherShareScreen() override;
    void seatUpToPlatform(PreviewVideoHolder *holder) override;
    void seatDownFromPlatform(PreviewVideoHolder *holder) override;
    int seatSpacing() const override { return 4; }
    void setSeatHeight(int width, int height) override;
    bool isSixSeatLayout() const override { return false; }
    void adjustPreviewFrameSize() override {}
    void onSeatRowResized() override;

    // The place on the current page of a user's seat, -1 when it is on another page.
    int pagePosition(const QString &actorId) const;
    int placeOf(const QString &actorId) const;
    int currentPage() const { return m_nCurPage; }
    PreviewFrame *teacherSeat() const { return m_teacherPreviewFrame; }
    QList<PreviewFrame *> pageSeats() const { return m_pageSeats; }
    PreviewPageWidget *prePageWidget() const { return m_prePageWidget; }
    PreviewPageWidget *nextPageWidget() const { return m_nextPageWidget; }
    QFrame *gridFrame() const { return m_gridFrame; }

public slots:
    void onPrePreviewPageClick();
    void onNextPreviewPageClick();
    void refreshLayout();

protected:
    void timerEvent(QTimerEvent *event) override;
    void resizeEvent(QResizeEvent *event) override;
    QWidget *createControlBar(PreviewVideoHolder *holder, QWidget *parent) override;
    void arrangeSeats(PreviewVideoHolder *) override {}
    // The teacher's drag, double click and seat-up in a small class all ask this limit: the
    // base's -1 would refuse every student with a tip of "-1". The board's own limit holds.
    int maxAuthorizedStreams() const override { return 8; }

protected slots:
    void onDoubleClickFloatPreviewFrame(const FloatPreviewFrame *frame) override;

private:
    void setSeatState(const PreviewVideoHolder *holder, int state);
    void removeJoinedStudent(const QString &actorId);
    void bindToPage(PreviewVideoHolder *holder, int position);
    void rebindPageSeats();
    void updatePageButtons();
    void doRefreshLayout();
    int lastPage() const;
    SeatInfo *recordOf(const QString &actorId) const;

    int m_nStudentCount = 0;
    QStringList m_joinedStudentIds;
    PreviewFrame *m_teacherPreviewFrame = nullptr;
    PreviewVideoHolder *m_teacherPreview = nullptr;
    QList<SeatInfo *> m_studentSeats;
    QList<PreviewFrame *> m_pageSeats;
    QHBoxLayout *m_rows[4] = {};
    QVBoxLayout *m_leftColumn = nullptr;
    QVBoxLayout *m_rightColumn = nullptr;
    QVBoxLayout *m_teacherColumn = nullptr;
    PreviewPageWidget *m_prePageWidget = nullptr;
    PreviewPageWidget *m_nextPageWidget = nullptr;
    QFrame *m_gridFrame = nullptr;
    bool m_bInitialized = false;
    QSize m_teacherSize{288, 162};
    QSize m_studentSize{130, 79};
    int m_nCurPage = 0;
    QString m_upPlatformImage = QStringLiteral("bg_class_seat_upplatform.png");
    QString m_emptySeatImage = QStringLiteral("bg_large_class_seat.png");
    QString m_upPlatformText;
    int m_nRefreshTimerId = 0;
    bool m_bTeacherUpPlatform = false;
};
