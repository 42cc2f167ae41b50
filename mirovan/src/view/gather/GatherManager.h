#pragma once
// Gather mode of one class board. When the teacher opens it, every client covers its board with
// the gather view, moves each user's seat into a fixed place of that view (the teacher on top,
// the students in 5 rows of 6), gives the own camera the gather capture parameters, hides the
// usual classroom views and plays the teacher's background music; closing gives every seat
// back to the seat container and restores all of it. The teacher's client drives the students'
// through the gather session ("start", "end", and "start" plus the music to late joiners);
// students only follow.
//
// How a class board uses it: create one (no parent) when the board is set up, with a host that
// outlives it (a ClassRoomGatherHost, or the board itself implementing GatherHost), keep it in
// a QPointer, call init(), connect signal_gatherOpen/signal_gatherClose to the board's own
// handlers, call enter() when the board enters its feature sessions and leave() before it
// leaves the classroom. The teacher's gather button calls open().
//
// Main thread only.
#include "model/StreamTypes.h"

#include <QHash>
#include <QList>
#include <QObject>
#include <QPair>
#include <QPointer>
#include <QSize>
#include <memory>

class CaptureAdapter;
class GatherCloudParam;
class GatherHost;
class GatherImSession;
class GatherMusicPlayer;
class GatherView;
class PreviewVideoHolder;

class GatherManager : public QObject
{
    Q_OBJECT
public:
    static constexpr int kSeatChainMs = 50;
    static constexpr int kReopenWhileClosingMs = 100;
    // The student grid of the gather view: a running number n sits at row n / 6, column n % 6.
    static constexpr int kColumns = 6;
    static constexpr int kStudentSeats = 30;

    explicit GatherManager(GatherHost *host, QObject *parent = nullptr);
    ~GatherManager() override;

    // Creates the session; a teacher or a student then listens to it and registers it. An
    // assistant or no user leaves the manager uninitialised: it then reacts to nothing.
    void init();
    void enter();
    // Unregisters the session and closes gather mode.
    void leave();
    // The teacher's gather button.
    void open();

    bool isInitialised() const { return initialised_; }
    bool isOpen() const { return mGatherOpend; }
    GatherImSession *session() const;
    GatherView *gatherView() const;
    GatherMusicPlayer *musicPlayer() const;
    // The grid place kept for a student during this gathering; false when none.
    bool studentPos(const QString &userId, int &row, int &column) const;
    // Where the music starts when the settings give no list ("gatherDefaultMusicUrl").
    static QString defaultMusicUrl();

signals:
    void signal_gatherOpen();
    void signal_gatherClose();

public slots:
    void slot_gatherOpen();
    void slot_gatherStop();
    void slot_classBoardChanged();
    void slot_previewAdded(PreviewVideoHolder *holder);
    void slot_previewRemoved(const QString &userId, const QString &userType);
    void slot_gatherdelayMoveViews();
    void slot_recvStudentJoin(const QString &userId);
    void slot_recvStudentSyncStateReq(const QString &userId);
    void slot_moveFloatPreviewToGatherPos();
    void closePopupDialog();

private:
    void getOrAssignStudentPos(const PreviewVideoHolder *holder, int &row, int &column);
    void assignStudentPos(const QString &userId, int &row, int &column);
    void addSinglePreviewToQueue(PreviewVideoHolder *holder);
    void addPreviewToPendingQueue(PreviewVideoHolder *holder);
    void removePreviewFromQueueIfExist(const QString &userId);
    void adjustToGatherCaptureParamIfIsMe(const PreviewVideoHolder *holder);
    void adjustCaptureParamBack();
    float getViewScaleFactor() const;
    void connectSignals();
    void disconnectSignals();
    void hideClassViews();
    void restoreClassViews();
    void fillStudentSeatNames();
    bool hasStudentPos(const QString &userId) const { return studentPositions_.contains(userId); }
    void startGatherMusic();
    void placeView();

    GatherHost *host_;
    bool initialised_ = false;
    QPointer<GatherView> mGatherView;
    QPointer<GatherImSession> session_;
    QPointer<GatherMusicPlayer> musicPlayer_;
    int nextStudentPos_ = 0;
    bool mGatherOpend = false;
    QHash<QString, QPair<int, int>> studentPositions_;
    std::unique_ptr<GatherCloudParam> cloudParam_;
    QList<QPointer<PreviewVideoHolder>> pendingQueue_;
    // The own camera given the gather parameters, and what it had before; a bitrate of 0 means
    // nothing to restore. Kept at the adjustment, not from the own seat laid in the view: a seat
    // never laid (no gather support, or a close before its turn) would keep the gather parameters.
    QPointer<CaptureAdapter> myCapture_;
    int mPreviewCaptureBitRate = 0;
    int savedCaptureFps_ = 0;
    QSize savedEncodedResolution_{0, 0};
    bool closing_ = false;
    // The "start" commands a student's session has told: a close told before the last one is stale.
    int startsTold_ = 0;
    // Between enter() and leave().
    bool registered_ = false;
    QList<QMetaObject::Connection> viewConnections_;
};
