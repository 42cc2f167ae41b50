#pragma once
// The seat strip of a class: one seat a user stream, each a seat frame fed by the holder that
// binds its source. The board hands streams in and listens to the signals; the strip moves seats
// out into floating windows and the gather view and back, orders them and reacts to double
// clicks and drags. Each class mode's container derives from it and builds its layout.
#include "model/StreamTypes.h"

#include <QFrame>
#include <QList>
#include <QPointer>
#include <QRect>
#include <functional>

class FloatPreviewFrame;
class PreviewFrame;
class PreviewVideoHolder;
class QBoxLayout;
class RyPreviewControlFrame;
class User;
class UserState;

class ActorsPreviewFrame : public QFrame
{
    Q_OBJECT
public:
    explicit ActorsPreviewFrame(QWidget *parent = nullptr);
    ~ActorsPreviewFrame() override;

    virtual void setStudents(const QList<User *> &students);
    virtual PreviewVideoHolder *addActorPreview(const User *user, QObject *source, VideoSourceType sourceType,
                                                StreamType streamType);
    PreviewVideoHolder *addActorPreview(const User *user, QObject *source, VideoSourceType sourceType,
                                        int streamType)
    {
        return addActorPreview(user, source, sourceType, StreamType(streamType));
    }
    virtual void removeActorPreviewByHolder(const PreviewVideoHolder *holder);
    virtual void removeActorPreview(const QString &actorId, StreamType streamType);
    void removeActorPreview(const QString &actorId, int streamType)
    {
        removeActorPreview(actorId, StreamType(streamType));
    }
    virtual PreviewFrame *getPreviewFrameById(const QString &actorId);
    virtual void initLayout() = 0;
    virtual void reset();
    virtual void showFullScreen() {}
    virtual void showNormal() {}
    virtual FloatPreviewFrame *changePreviewToFloat(const QString &actorId, StreamType streamType);
    virtual void changeFloatToPreview(const QString &actorId, StreamType streamType);
    virtual void showTeacherShareScreen(const QString &) {}
    virtual void hideTeacherShareScreen() {}
    // A seat's video went to the board's primary view, and came back from there.
    virtual void seatUpToPlatform(PreviewVideoHolder *) {}
    virtual void seatDownFromPlatform(PreviewVideoHolder *) {}
    virtual void hidePageButtonsForGather() {}
    virtual FloatPreviewFrame *changePreviewToGather(const QString &, StreamType) { return nullptr; }
    virtual void changeGatherToPreview(FloatPreviewFrame *) {}
    virtual void changeGaherToPreviewEnd() {}
    virtual bool hasFloatPreview() const;
    virtual void tempHideSeatsOnGatherOpen() {}
    virtual void recoverSeatsOnGatherStop() {}
    virtual void setSeatsVisible(bool) {}
    // Shows or hides the floating seat windows, as while a screen share covers the class.
    virtual void setFloatPreviewsVisible(bool) {}

    // Lookups.
    PreviewVideoHolder *getSeatForUser(const User *user, StreamType streamType) const;
    PreviewVideoHolder *getActorPreviewByType(const QString &actorId, StreamType streamType) const;
    PreviewVideoHolder *getActorPreviewByType(const QString &actorId, int streamType) const
    {
        return getActorPreviewByType(actorId, StreamType(streamType));
    }
    PreviewVideoHolder *getActorPreviewById(const QString &actorId) const;
    PreviewVideoHolder *findActorPreview(const QString &actorId, StreamType streamType) const;
    PreviewVideoHolder *getActorPreview(const PreviewFrame *frame) const;
    FloatPreviewFrame *getFloatPreviewFrame(const PreviewVideoHolder *holder) const;
    FloatPreviewFrame *getFloatPreviewFrameByID(const QString &actorId) const;
    void collectFloatPreviewIds(QStringList &ids) const;
    void removeGatherActorPreview(const QString &actorId, StreamType streamType);
    void updateUserState(const UserState *state);
    void setSeatBarsVisible(PreviewFrame *frame, bool visible);
    void applyFloatPreviewGeometry(const QString &actorId, StreamType streamType, QRect geometry);
    void returnAllFloatPreviews();
    int platformSeatCount(bool withPrimaryView) const;
    bool canSeatUpToPlatform(const User *user, bool excludePrimaryView);

    QList<PreviewVideoHolder *> holders() const { return previews; }
    int previewCount() const { return previews.size(); }
    QList<FloatPreviewFrame *> floatWindows() const;
    QList<FloatPreviewFrame *> gatherWindows() const;
    bool isFocusing() const { return focusing; }

public slots:
    virtual void onEnterPreviewFrame(PreviewFrame *) {}
    virtual void onLeftPreviewFrame(PreviewFrame *) {}
    virtual void slot_showRandomRollCallStudent(QString, bool) {}

signals:
    void signal_focusPreview(const PreviewVideoHolder *preview);
    void signal_previewNumChanged(int previewNum);
    void signal_previewAdded(PreviewVideoHolder *holder);
    void signal_previewRemoved(QString actorId, QString userType);
    void signal_widthChanged(int width);
    void signal_changePreviewToFloat(const PreviewVideoHolder *holder, QString actorId, StreamType streamTpye);
    void signal_floatPreviewGeometryChanged(QString actorId, StreamType streamTpye, QRect geometry);
    void signal_changeFloatToPreview(QString actorId, StreamType streamTpye);

protected:
    virtual PreviewFrame *createPreviewFrame();
    virtual void setupPreviewFrame(PreviewFrame *frame, PreviewVideoHolder *holder);
    virtual QWidget *createControlBar(PreviewVideoHolder *, QWidget * /*parent*/) { return nullptr; }
    virtual QWidget *createStatusBar(PreviewVideoHolder *, QWidget * /*parent*/) { return nullptr; }
    virtual FloatPreviewFrame *createFloatPreviewFrame(QWidget *parent, QList<QWidget *> dropTargets);
    virtual void removeActorPreviewInternal(const PreviewVideoHolder *holder, bool destroyPreview);
    virtual QWidget *floatDropArea() const;
    virtual void arrangeSeats(PreviewVideoHolder *holder);
    virtual void onFloatPreviewRemoved() {}
    virtual int maxAuthorizedStreams() const { return -1; }
    virtual bool showSeatAfterGather(QString) { return true; }

    void resizeEvent(QResizeEvent *event) override;

    // The order key of a seat's user: -1 for the teacher, the id as a number otherwise.
    static qint64 seatOrderKey(const User *user);
    static bool seatOrderLess(const PreviewVideoHolder *a, const PreviewVideoHolder *b);
    // A floating or gather window that goes: its holder lets go of the seat and it closes.
    static void closeWindow(FloatPreviewFrame *window);
    void removeFloatPreview(const QString &actorId, StreamType streamType);
    // Empties a fixed seat: no source, no stream, the placeholder.
    void emptyFixedSeat(PreviewVideoHolder *holder, bool rebindUser);
    static int aspectHeight(int width);
    // The holder the container kept while the user's seat was out goes back among the seats.
    void takeBackKeptHolder(const QString &actorId, StreamType types);
    // Every seat lays its content out again and a remote player re-binds its window.
    void refreshSeatLayouts();
    // A hover bar follows the pointer onto a seat with video and off it.
    void followPointer(RyPreviewControlFrame *bar, PreviewFrame *frame, bool entered);
    QWidget *makeSimpleControlBar(PreviewVideoHolder *holder, QWidget *parent, int height);
    // Whether a window's holder carries this user's seat of these stream types.
    static std::function<bool(const PreviewVideoHolder *)> sameSeat(const QString &actorId, StreamType streamType);
    static FloatPreviewFrame *findWindow(const QList<QPointer<FloatPreviewFrame>> &windows,
                                         const std::function<bool(const PreviewVideoHolder *)> &matches,
                                         const char *deadLog);

    QBoxLayout *seatLayout = nullptr;
    QList<PreviewVideoHolder *> previews;
    QList<PreviewVideoHolder *> floatHolders;
    QList<QPointer<FloatPreviewFrame>> floatPreviews;
    QList<QPointer<FloatPreviewFrame>> gatherPreviews;
    bool focusing = false;

protected slots:
    virtual void ondelayDetachPreviewFrame() {}
    virtual void doubleClickedPreview(const PreviewFrame *frame);
    virtual void onDoubleClickFloatPreviewFrame(const FloatPreviewFrame *frame);
    virtual void onFloatDrop(QWidget *dropTarget, const FloatPreviewFrame *frame, bool firstDrop);
    virtual void onFloatGeometryChanged(const FloatPreviewFrame *frame, QRect geometry);
    virtual void slot_dragPreview(const PreviewFrame *frame);
};
