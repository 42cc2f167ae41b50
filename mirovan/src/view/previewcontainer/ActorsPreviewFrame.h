#pragma once
// The seat strip of a class: one seat a user stream, each a seat frame with the holder that binds
// its source. The seat layouts of the class modes derive from it; this base lays its seats out in
// one row of 16:9 seats and refuses a seat beyond its capacity.
#include "adapter/streamcontext/StreamTypes.h"

#include <QFrame>
#include <QList>

class PreviewFrame;
class PreviewVideoHolder;
class QHBoxLayout;
class User;
class UserState;

class ActorsPreviewFrame : public QFrame
{
    Q_OBJECT
public:
    explicit ActorsPreviewFrame(QWidget *parent = nullptr);
    ~ActorsPreviewFrame() override;

    virtual void initLayout();
    virtual void setStudents(const QList<User *> &users);
    QList<User *> students() const { return students_; }
    // Removes every seat.
    virtual void reset();
    virtual void showFullScreen();
    virtual void showNormal();

    // Finds or makes the user's seat for the source; null when no seat is free or the source kind
    // cannot be shown in a seat.
    virtual PreviewVideoHolder *addActorPreview(const User *user, QObject *source, VideoSourceType type,
                                                int streamTypes);
    PreviewVideoHolder *findActorPreview(const QString &userId, VideoSourceType type) const;
    // The holder whose user and stream types are exactly these.
    PreviewVideoHolder *findActorPreviewByStreamTypes(const QString &userId, int streamTypes) const;
    // The user's seat showing video of this type (a seat with any of its bits).
    PreviewVideoHolder *getActorPreviewByType(const QString &userId, int streamType) const;
    virtual void removePreviewHolder(PreviewVideoHolder *holder);
    virtual void removeActorPreview(const QString &userId, int streamType);
    virtual void onPreviewMovedToCoreVideo(PreviewVideoHolder *) {}
    virtual void onPreviewBackFromCoreVideo(PreviewVideoHolder *) {}
    virtual void showShareScreen(const QString &) {}
    virtual void updateUserState(const UserState *) {}
    QList<PreviewVideoHolder *> holders() const;
    int seatCount() const { return seats_.size(); }

    // Seats this strip holds at most.
    virtual int seatCapacity() const { return 6; }
    static QSize seatSize() { return QSize(320, 180); }

private:
    struct Seat
    {
        PreviewVideoHolder *holder;
        PreviewFrame *frame;
    };
    void removeSeat(int index);

    QList<User *> students_;
    QList<Seat> seats_;
    QHBoxLayout *row_ = nullptr;
};
