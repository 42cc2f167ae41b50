#pragma once
// The strip over a seat's bottom edge: the seat user's name and, for a teacher, the reward,
// camera, microphone and whiteboard-authorisation buttons. Bound to one seat holder, it follows
// its render, reset and device status and the class status, and turns clicks into device
// commands, authorisation and reward commands and reports.
#include "view/previewframe/VideoHolder.h"

#include <QFrame>
#include <QLabel>
#include <QPointer>

class ClassEntry;
class PreviewVideoHolder;
class QPushButton;
class UserState;

// The elided name; the full name is the status tip.
class ActorNameLabel : public QLabel
{
public:
    using QLabel::QLabel;

protected:
    void resizeEvent(QResizeEvent *event) override;
};

class PreviewControlBar : public QFrame
{
    Q_OBJECT
public:
    PreviewControlBar(QWidget *parent, PreviewVideoHolder *holder);

    virtual void setupUi();
    virtual void updateUserState(const UserState *state);
    virtual void setPreviewHolder(PreviewVideoHolder *holder);
    virtual void setEnlarged(bool) {}

    PreviewVideoHolder *previewHolder() const { return holder_.data(); }
    void setContentVisible(bool visible);
    void setToPrimaryButtonVisible(bool visible);
    void refreshActorName();
    bool isAuthorizedFlag() const { return authorized_; }

    // What a reduced bar asks of the full bar it borrows.
    void setAuthorizedFlag(bool authorized) { authorized_ = authorized; }
    // The holder pointer only: the lent bar keeps its own signal connections.
    void lendHolder(PreviewVideoHolder *holder) { holder_ = holder; }
    void render() { previewRendered(); }
    void resetBar() { previewReseted(); }
    void classStatusUpdated(const ClassEntry *entry) { onClassStatusUpdated(entry); }
    void refreshCameraButton() { updateCameraButton(); }
    void refreshMicButton() { updateMicButton(); }

public slots:
    virtual void updateAuthorizeState(QString userid, int code, bool authorized);
    virtual void onClassStarted(const ClassEntry *) {}
    virtual void onClassEnded(const ClassEntry *) {}

signals:
    void signal_toPrimary(const PreviewVideoHolder *preview);

protected slots:
    void toggleCamera();
    void toggleMic();
    void toPrimary();
    void authorizeOperation();
    void reward();
    virtual void onClassStatusUpdated(const ClassEntry *entry);
    virtual void previewReseted();
    virtual void previewRendered();
    virtual void streamDeviceStatusUpdated(StreamType streamType, StreamDeviceStatus status);
    void mouseMoved() {}
    void slot_unmuteActor(QString &id);

protected:
    virtual QPushButton *createButton(const QString &name, const QSize &size, const QString &normalImage,
                                      const QString &hoverImage, const QString &tooltip);
    virtual void updateCameraButton();
    virtual void updateMicButton();
    virtual void updateAuthorizeButton();
    virtual void setActorName(const QString &name);

    void enterEvent(QEvent *event) override;
    void leaveEvent(QEvent *event) override;
    void paintEvent(QPaintEvent *event) override;
    void resizeEvent(QResizeEvent *event) override;

    bool isStudentSeat() const;
    // The share-screen sound guard: true when an unmute of the user must be refused.
    bool refusesUnmuteForShare(bool seatUserIsTeacher) const;
    void connectHolder();

    QPointer<PreviewVideoHolder> holder_;
    ActorNameLabel *nameLabel_ = nullptr;
    QPushButton *cameraButton_ = nullptr;
    QPushButton *micButton_ = nullptr;
    QPushButton *authorizeButton_ = nullptr;
    QPushButton *rewardButton_ = nullptr;
    QFrame *buttonsFrame_ = nullptr;
    QFrame *contentFrame_ = nullptr;
    bool authorized_ = false;
};
