/*
 * Puts streams into two fixed seats and takes them out again, while the frames and holders
 * themselves stay. initLayout has to run first: it creates both frames and both holders, and until
 * then addActorPreview returns null. The first stream for a seat ties its holder to its frame, and
 * later streams reuse that tie. Removal only empties the holder and shows the seat picture again,
 * so the same holder can be filled once more. Hover signals are connected while a seat is filled
 * and drive the one control frame both seats share.
 */
#include "view/previewcontainer/Actors1vs1PreviewFrame.h"

#include "ClientContext.h"
#include "model/User.h"
#include "utils/uisettings/UISettings.h"
#include "view/MainWindow.h"
#include "view/previewframe/PreviewStatusBar.h"
#include "view/previewframe/RyPreviewControlFrame.h"
#include "view/previewframe/VideoHolder.h"

#include <QBoxLayout>
#include <QDebug>

Actors1vs1PreviewFrame::Actors1vs1PreviewFrame(QWidget *parent)
    : ActorsPreviewFrame(parent)
{
    controlFrame = new PreviewControlFrameEx(MainWindow::instance());
    controlFrame->setupUi();
    controlFrame->resize(210, 34);
    controlFrame->hide();
}

Actors1vs1PreviewFrame::~Actors1vs1PreviewFrame()
{
    // The control frame was created on the main window, not on this column, so it has to be
    // disposed of here.
    controlFrame->deleteLater();
}

void Actors1vs1PreviewFrame::initLayout()
{
    // A second call would build another pair of seats and append two more holders to previews.
    if (seatLayout)
        return;
    const int columnWidth = UISettings::instance()->getDimension(QStringLiteral("fsExploreFrameWidth"), 320);
    setSizePolicy(QSizePolicy::Fixed, QSizePolicy::Expanding);
    setFixedWidth(columnWidth);
    seatLayout = new QVBoxLayout;
    seatLayout->setSpacing(0);
    seatLayout->setContentsMargins(0, 0, 0, 0);
    auto *inner = new QWidget;
    inner->setSizePolicy(QSizePolicy::Expanding, QSizePolicy::Expanding);
    inner->setFixedWidth(columnWidth);
    auto *innerLayout = new QVBoxLayout(inner);
    innerLayout->setSpacing(0);
    innerLayout->setContentsMargins(0, 0, 0, 0);
    // Holder and frame are made side by side but not joined yet; addActorPreview joins them when
    // the first stream arrives.
    teacherHolder = createFixedSeatHolder();
    teacherFrame = createPreviewFrame();
    innerLayout->addWidget(teacherFrame);
    teacherFrame->showSeat();
    teacherFrame->setSeatPending(true);
    studentHolder = createFixedSeatHolder();
    studentFrame = createPreviewFrame();
    innerLayout->addWidget(studentFrame);
    studentFrame->showSeat();
    studentFrame->setSeatPending(true);
    seatLayout->addWidget(inner);
    setLayout(seatLayout);
}

// The new holder has no user, no frame and source type 0, which stands for an empty seat. It goes
// into previews at once, so the list's size counts seats, filled or not.
PreviewVideoHolder *Actors1vs1PreviewFrame::createFixedSeatHolder()
{
    auto *holder = new PreviewVideoHolder(nullptr, VideoSourceType(0), nullptr, nullptr, StreamTypeNone, true);
    previews.append(holder);
    return holder;
}

// Whoever is not a teacher goes to the student's seat, and a stream already in the chosen seat is
// replaced. Source type 4 is turned away with null.
PreviewVideoHolder *Actors1vs1PreviewFrame::addActorPreview(const User *user, QObject *source,
                                                            VideoSourceType sourceType, StreamType streamType)
{
    // Before initLayout there are no fixed seats to fill.
    if (!user || !source || int(sourceType) == 4 || !teacherHolder)
        return nullptr;
    const bool teacher = user->isTeacher();
    PreviewVideoHolder *holder = teacher ? teacherHolder : studentHolder;
    PreviewFrame *frame = teacher ? teacherFrame : studentFrame;
    holder->setUser(user);
    // Only the first fill sets the frame up; an emptied holder keeps its frame and skips this.
    if (!holder->previewFrame()) {
        holder->setPreviewFrame(frame);
        setupPreviewFrame(frame, holder);
    }
    reconnectHover(frame, true);
    holder->setVideoSource(sourceType, source);
    holder->setStreamTypes(streamType);
    frame->hideSeat();
    setSeatBarsVisible(frame, true);
    // No holder was added, so the number sent is the same as before the call; listeners still get
    // it as a sign of change.
    emit signal_previewNumChanged(previews.size());
    emit signal_previewAdded(holder);
    return holder;
}

// Empties the first seat held by this user. Both signals at the end go out even when no seat
// matched or the seat was left filled, so a listener can't take them as proof of a removal.
void Actors1vs1PreviewFrame::removeActorPreview(const QString &actorId, StreamType streamType)
{
    for (PreviewVideoHolder *holder : qAsConst(previews)) {
        if (!holder->user() || holder->actorId() != actorId)
            continue;
        // The end of a screen stream (the teacher's share) leaves the user's camera seat filled.
        const bool screenEnds = int(streamType) & StreamTypeImage;
        if (!screenEnds || (int(holder->streamTypes()) & StreamTypeImage))
            removeActorPreviewInternal(holder, false);
        break;
    }
    emit signal_previewNumChanged(previews.size());
    emit signal_previewRemoved(actorId, QString());
}

// The destroy flag is ignored, since a fixed seat is never destroyed. The holder stays in
// previews; source type 0 is what marks it as empty for getPreviewFrameById.
void Actors1vs1PreviewFrame::removeActorPreviewInternal(const PreviewVideoHolder *constHolder, bool)
{
    auto *holder = const_cast<PreviewVideoHolder *>(constHolder);
    if (!holder)
        return;
    holder->detachSource();
    holder->setVideoSource(VideoSourceType(0), nullptr);
    holder->setStreamTypes(StreamTypeNone);
    if (PreviewFrame *frame = holder->previewFrame()) {
        frame->reset();
        frame->showSeat();
        setSeatBarsVisible(frame, false);
        if (frame == teacherFrame)
            frame->hideShareScreen();
        reconnectHover(frame, false);
    }
    emit signal_previewNumChanged(previews.size());
}

// Works before initLayout too: the null holders are skipped in the loop and by
// removeActorPreviewInternal. The share screen is hidden first because that call also hides the
// teacher's seat picture, which the removal then shows again.
void Actors1vs1PreviewFrame::reset()
{
    hideTeacherShareScreen();
    for (PreviewVideoHolder *holder : {teacherHolder, studentHolder})
        if (holder)
            emit holder->signal_reseted();
    removeActorPreviewInternal(teacherHolder, false);
    removeActorPreviewInternal(studentHolder, false);
    emit signal_previewNumChanged(previews.size());
    controlFrame->reset();
    ondelayDetachPreviewFrame();
}

// A holder may still carry the user of a stream that has ended, so the source type is tested as
// well as the id.
PreviewFrame *Actors1vs1PreviewFrame::getPreviewFrameById(const QString &actorId)
{
    for (PreviewVideoHolder *holder : qAsConst(previews))
        if (holder->user() && holder->actorId() == actorId && int(holder->sourceType()) != 0)
            return holder->previewFrame();
    return nullptr;
}

FloatPreviewFrame *Actors1vs1PreviewFrame::changePreviewToFloat(const QString &, StreamType)
{
    return nullptr;
}

// A double click on the student's seat is swallowed; other frames get the base class's handling.
void Actors1vs1PreviewFrame::doubleClickedPreview(const PreviewFrame *frame)
{
    if (frame == studentFrame)
        return;
    ActorsPreviewFrame::doubleClickedPreview(frame);
}

void Actors1vs1PreviewFrame::showTeacherShareScreen(const QString &name)
{
    if (teacherFrame)
        teacherFrame->showShareScreen(name);
}

void Actors1vs1PreviewFrame::hideTeacherShareScreen()
{
    if (teacherFrame)
        teacherFrame->hideSeat();
}

void Actors1vs1PreviewFrame::seatUpToPlatform(PreviewVideoHolder *holder)
{
    if (!holder)
        return;
    // The control frame is released only if it lies over this very holder, so one shown over the
    // other seat stays.
    if (controlFrame->attachedHolder() == holder)
        controlFrame->detach(holder);
    if (holder->user() && holder->user()->isTeacher() && teacherFrame) {
        // The text depends on who is watching: a teacher gets the 1V1 wording, while any other
        // user, or no current user, gets the general one.
        const User *me = ClientContext::instance() ? ClientContext::instance()->getCurrentUser() : nullptr;
        const QString key = me && me->isTeacher() ? QStringLiteral("seatUpPlatformTeacherText1V1")
                                                  : QStringLiteral("seatUpPlatformTeacherText");
        teacherFrame->setSeatText(UISettings::instance()->getString(key), 14);
    }
}

void Actors1vs1PreviewFrame::setSeatsVisible(bool visible)
{
    for (PreviewFrame *frame : {teacherFrame, studentFrame})
        if (frame)
            frame->setVisible(visible);
}

void Actors1vs1PreviewFrame::onEnterPreviewFrame(PreviewFrame *frame)
{
    followPointer(controlFrame, frame, true);
}

void Actors1vs1PreviewFrame::onLeftPreviewFrame(PreviewFrame *frame)
{
    followPointer(controlFrame, frame, false);
}

void Actors1vs1PreviewFrame::ondelayDetachPreviewFrame()
{
    controlFrame->detachCurrent();
}

QWidget *Actors1vs1PreviewFrame::createControlBar(PreviewVideoHolder *holder, QWidget *parent)
{
    return makeSimpleControlBar(holder, parent, 43);
}

QWidget *Actors1vs1PreviewFrame::createStatusBar(PreviewVideoHolder *holder, QWidget *parent)
{
    if (!holder)
        return nullptr;
    auto *bar = new RyPreviewStatusBarEx(parent, holder);
    bar->setup();
    return bar;
}

void Actors1vs1PreviewFrame::resizePreviewFrames()
{
    refreshSeatLayouts();
}

void Actors1vs1PreviewFrame::showFullScreen()
{
    qDebug() << "Actors1vs1PreviewFrame::showFullScreen";
}

void Actors1vs1PreviewFrame::showNormal()
{
    qDebug() << "Actors1vs1PreviewFrame::showNormal";
}

// Disconnecting first keeps a seat that is filled twice in a row from reporting each pointer move
// twice. The base class's slots are named here, and virtual dispatch leads to the overrides above.
// Connect and disconnect must name the same slots, or the old connection would stay.
void Actors1vs1PreviewFrame::reconnectHover(PreviewFrame *frame, bool connectAgain)
{
    disconnect(frame, &PreviewFrame::signal_enter, this, &ActorsPreviewFrame::onEnterPreviewFrame);
    disconnect(frame, &PreviewFrame::signal_left, this, &ActorsPreviewFrame::onLeftPreviewFrame);
    if (!connectAgain)
        return;
    connect(frame, &PreviewFrame::signal_enter, this, &ActorsPreviewFrame::onEnterPreviewFrame);
    connect(frame, &PreviewFrame::signal_left, this, &ActorsPreviewFrame::onLeftPreviewFrame);
}
