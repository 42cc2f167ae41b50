#pragma once
// The full-board view of gather mode: a large teacher seat on top and a grid of 5 rows of 6
// student seats below, each a placeholder on which the user's floating seat window is laid. On
// the teacher's client it also carries the music control, the mute-all button and the end
// button. Sizes follow the scale set before setupUi (the class board's height over 724). The
// gather manager creates it over the main window and deletes it when gather mode closes; it
// hands the floating seats back to the seat container. Main thread only.
#include "view/gather/GatherCloudParam.h"

#include <QFrame>
#include <QHash>
#include <QList>
#include <QPointer>
#include <QRect>
#include <QString>
#include <QVector>

class FloatPreviewFrame;
class GatherMusicPlayView;
class GatherMusicPlayer;
class GatherSeatView;
class QPushButton;

struct GatherSeatInfo
{
    int row = 0;
    int column = 0;
    FloatPreviewFrame *frame = nullptr;
    QString type;
};

class GatherView : public QFrame
{
    Q_OBJECT
public:
    static constexpr int kRows = 5;
    static constexpr int kColumns = 6;

    explicit GatherView(QWidget *parent);
    ~GatherView() override;

    static QString seatKey(int row, int column);
    // The songs offered when the settings give none.
    static QVector<GatherMusicItem> builtInSongs();

    void setScaleFactor(float scale) { scale_ = scale; }
    float scaleFactor() const { return scale_; }
    void setupUi(QPointer<GatherMusicPlayer> player, const QVector<GatherMusicItem> &songs);

    void addTeacherPreview(FloatPreviewFrame *frame);
    void addStudentPreview(int row, int column, FloatPreviewFrame *frame);
    void removeTeacherPreview();
    void removeStudentPreview(const QString &userId);
    void setSeatName(int row, int column, const QString &name);
    // Forgets every laid seat and the seat table and lets the music control forget the player;
    // returns the floating seats, the teacher's first, for the seat container to take back.
    QList<FloatPreviewFrame *> stopGatherPreview();
    void refreshView();
    QRect getBuddyRect(QWidget *seat) const;

    GatherSeatView *teacherSeat() const { return teacherSeat_; }
    GatherSeatView *studentSeat(int row, int column) const { return studentSeats_.value(seatKey(row, column)); }
    FloatPreviewFrame *teacherFrame() const { return teacherFrame_; }
    QHash<QString, GatherSeatInfo> placedStudents() const { return placedStudents_; }
    GatherMusicPlayView *musicPlayView() const;
    QPushButton *muteAllButton() const { return muteAllButton_; }
    QPushButton *closeButton() const { return closeButton_; }
    QFrame *buttonFrame() const { return buttonFrame_; }

signals:
    void signal_gatherStop();

public slots:
    void slot_muteAllBtnClicked(bool checked = false);
    void slot_updateMuteAllBtnState();
    void slot_closeBtnClicked(bool checked = false);

protected:
    void resizeEvent(QResizeEvent *event) override;

private:
    QFrame *createTeacherRow();
    QFrame *createStudentGrid();
    void createMusicPlayView(QPointer<GatherMusicPlayer> player, const QVector<GatherMusicItem> &songs);
    void createRightTopBtnFrame();
    void placeTopControls();
    void relayoutPreviews();
    void layFrame(FloatPreviewFrame *frame, QWidget *seat);
    int scaled(int size) const { return int(size * scale_); }

    float scale_ = 1.0f;
    int buttonWidth_ = 116;
    int buttonHeight_ = 36;
    GatherSeatView *teacherSeat_ = nullptr;
    QPointer<GatherMusicPlayView> musicPlayView_;
    QPushButton *muteAllButton_ = nullptr;
    QPushButton *closeButton_ = nullptr;
    QFrame *buttonFrame_ = nullptr;
    QHash<QString, GatherSeatView *> studentSeats_;
    QPointer<FloatPreviewFrame> teacherFrame_;
    QHash<QString, GatherSeatInfo> placedStudents_;
};
