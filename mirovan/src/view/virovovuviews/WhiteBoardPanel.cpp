/*
 * A request to show a document ends in one of four id and page pairs: current when it can be
 * shown, pending before the room has entered, received before the class has started, saved while a
 * share runs. setVirovovuStatus, reached from showing, hiding and room entry, moves received to
 * pending and pending to current once isReady allows it. The panel stores document ids, not
 * context pointers, and asks the room for the context at each use, testing the result for null.
 * Wheel events reach the scroll bar by a filter on the host frame and by NotificationCenter.
 */
#include "view/virovovuviews/WhiteBoardPanel.h"

#include "ClientContext.h"
#include "adapter/imsession/NotificationCenter.h"
#include "logtext/LoggedMessage.h"
#include "model/ClassEntry.h"
#include "view/common/TransparentLayer.h"
#include "view/common/frames/ScrollBarFrame.h"
#include "view/pagecontrol/SlideScrollBar.h"
#include "view/virovovuviews/VirovovuFrame.h"
#include "virovovu/VirovovuContext.h"
#include "virovovu/VirovovuRoom.h"

#include <QDebug>
#include <QKeyEvent>
#include <QVBoxLayout>
#include <QWheelEvent>

// The id that lets the share's layer be kept in the room as a context like that of a document:
// startScreenshare opens it and stopScreenshare closes it by this name.
const QString WhiteBoardPanel::kScreenshareDoc = QStringLiteral("screenshare");

WhiteBoardOverlayFrame::WhiteBoardOverlayFrame(QWidget *parent)
    : QFrame(parent)
{
}

// Emits the signals before the base class handles the event, so slots connected directly run
// first.
bool WhiteBoardOverlayFrame::event(QEvent *e)
{
    switch (e->type()) {
    case QEvent::MouseButtonRelease: {
        auto *mouse = static_cast<QMouseEvent *>(e);
        if (mouse->button() == Qt::LeftButton) {
            emit signal_clicked(mouse->pos());
            qDebug().noquote() << QStringLiteral("WhiteBoardOverlayFrame::event:x=%1,y=%2")
                                      .arg(mouse->pos().x())
                                      .arg(mouse->pos().y());
        }
        // Runs for the release of any button, not just the left: key presses go to the widget with
        // focus, so signal_keyed depends on it.
        setFocus();
        break;
    }
    case QEvent::Wheel:
        // A wheel notch is 120 units and the integer division drops fractions: 240 gives 2, -120
        // gives -1, and 60 gives 0, which is still emitted.
        emit signal_wheelScrolled(static_cast<QWheelEvent *>(e)->angleDelta().y() / 120);
        break;
    case QEvent::KeyPress:
        emit signal_keyed(static_cast<QKeyEvent *>(e)->key());
        break;
    default:
        break;
    }
    // The event is not consumed here, so a key press the base class leaves ignored travels on to
    // the parent panel's keyPressEvent.
    return QFrame::event(e);
}

WhiteBoardPanel::WhiteBoardPanel(QWidget *parent)
    : QFrame(parent)
{
    setAttribute(Qt::WA_TranslucentBackground);
    // Qt applies this to child widgets too, so the overlay also gets no mouse events until
    // setVirovovuMode(true) or one of the draw switches clears it.
    setAttribute(Qt::WA_TransparentForMouseEvents);
    setFocusPolicy(Qt::StrongFocus);
    // A virtual call inside a constructor runs this class's version, even when a subclass is being
    // built.
    initUI();
    // The panel filters its own events: the mouse press branch at the end of eventFilter depends
    // on this.
    installEventFilter(this);
}

void WhiteBoardPanel::initUI()
{
    auto *layout = new QVBoxLayout(this);
    layout->setContentsMargins(0, 0, 0, 0);
    layout->setSpacing(0);
    overlay_ = new WhiteBoardOverlayFrame(this);
    overlay_->setSizePolicy(QSizePolicy::Expanding, QSizePolicy::Expanding);
    overlay_->setStyleSheet(QStringLiteral("background-color: rgba(255, 255, 255, 0)"));
    layout->addWidget(overlay_);
    connect(overlay_, &WhiteBoardOverlayFrame::signal_wheelScrolled, this, &WhiteBoardPanel::overlayWheelScrolled);
    connect(overlay_, &WhiteBoardOverlayFrame::signal_keyed, this, &WhiteBoardPanel::overlayKeyed);
    connect(NotificationCenter::instance(), &NotificationCenter::signal_courseWheelEvent, this,
            &WhiteBoardPanel::slot_handleWheelEventFromCourse);
}

void WhiteBoardPanel::setVirovovuRoom(const QSharedPointer<VirovovuRoom> &room)
{
    // Cuts the old room's signals first. Otherwise a replaced room could still change the
    // document, and setting the same room twice would run each slot twice per signal.
    if (room_)
        disconnect(room_.data(), nullptr, this, nullptr);
    room_ = room;
    if (!room_)
        return;
    connect(room_.data(), &VirovovuRoom::EnterRoomResult, this, &WhiteBoardPanel::onVirovovuRoomEnterComplete);
    connect(room_.data(), &VirovovuRoom::NotifyShowDoc, this, &WhiteBoardPanel::onVirovovuNotifyShowDoc);
}

// Only status 2 counts as started. With no client context or no current class the answer is false,
// so incoming documents are held rather than shown.
bool WhiteBoardPanel::isClassStarted() const
{
    const ClientContext *context = ClientContext::instance();
    const ClassEntry *entry = context ? context->getCurrentClass() : nullptr;
    return entry && entry->getStatus() == 2;
}

// Needs a non-null room_, which both callers check. It finds the old context through currentDoc_,
// so it must run before currentDoc_ is overwritten. When the next document is the same one, it
// stays attached.
void WhiteBoardPanel::hideCurrentDoc(const QString &nextDoc)
{
    if (currentDoc_ == nextDoc)
        return;
    VirovovuContext *old = room_->contextByDocId(currentDoc_);
    if (!old)
        return;
    qDebug().noquote() << "--hide old doc " + loggedMessage(currentDoc_);
    old->attachTo(nullptr);
    if (scrollBarFrame_ && old->hostFrame())
        old->hostFrame()->removeEventFilter(this);
}

void WhiteBoardPanel::setCurrentDoc(const QString &docId, int pageIndex)
{
    qDebug().noquote() << QStringLiteral("WhiteBoardPanel::setCurrentDoc: docId=%1,pageIndex=%2")
                              .arg(loggedMessage(docId), QString::number(pageIndex));
    // Only the latest request is kept: asking for A and then B before entry leaves B alone as
    // pending.
    if (!room_ || !room_->isEntered()) {
        qDebug().noquote() << "-- pending: " + loggedMessage(docId);
        pendingDoc_ = docId;
        pendingPage_ = pageIndex;
        return;
    }
    if (isSharing()) {
        // The share's layer stays on screen: the document comes back when the share ends.
        savedDoc_ = docId;
        savedPage_ = pageIndex;
        return;
    }
    hideCurrentDoc(docId);
    pendingDoc_.clear();
    pendingPage_ = -1;
    currentDoc_ = docId;
    currentPage_ = pageIndex;
    VirovovuContext *context = room_->createOrGetContextByDocId(docId);
    // Sent after currentDoc_ is set and the context requested, but before the context is attached
    // and sized. It goes out even when no context was obtained.
    emit onVirovovuCurrentDocIdChanged(docId);
    if (context) {
        context->attachTo(this);
        context->setDrawArea(drawArea_.x(), drawArea_.y(), drawArea_.width(), drawArea_.height());
        if (scrollBarFrame_ && context->hostFrame())
            context->hostFrame()->installEventFilter(this);
        // A page of -1 means that none was asked for, so the document is attached without a page
        // change.
        if (pageIndex != -1)
            context->showPage(pageIndex);
    }
    if (scrollBarFrame_)
        scrollBarFrame_->adjustAttached();
}

void WhiteBoardPanel::showPage(const QString &docId, int pageIndex)
{
    // Before entry a page request also replaces the pending document, not just its page.
    if (!room_ || !room_->isEntered()) {
        qDebug().noquote() << QStringLiteral("WhiteBoardPanel::showPage [%1,%2] failed")
                                  .arg(loggedMessage(docId), QString::number(pageIndex));
        pendingDoc_ = docId;
        pendingPage_ = pageIndex;
        return;
    }
    // This method never switches documents: once the room has entered, a page for a document other
    // than the current one is dropped.
    if (docId != currentDoc_)
        return;
    currentPage_ = pageIndex;
    if (VirovovuContext *context = room_->contextByDocId(docId))
        context->showPage(pageIndex);
}

void WhiteBoardPanel::onVirovovuNotifyShowDoc(QString docid, int pageid)
{
    qDebug().noquote() << QStringLiteral("WhiteBoardPanel::onVirovovuNotifyShowDoc: docId=%1, pageIndex=%2")
                              .arg(loggedMessage(docid), QString::number(pageid));
    // Before the class starts the document is only noted, and setVirovovuStatus picks it up later.
    // Once it has started, the noted one is cleared first, or the next status change would bring
    // that older document back over this one.
    if (isClassStarted()) {
        receivedDoc_.clear();
        receivedPage_ = -1;
        setCurrentDoc(docid, pageid);
    } else {
        receivedDoc_ = docid;
        receivedPage_ = pageid;
    }
}

// Shares the received pair with onVirovovuNotifyShowDoc, so before the class starts whichever of
// the two was called last decides the document.
void WhiteBoardPanel::setCurrentDocOnRecvMsg(const QString &docId, int pageIndex)
{
    qDebug().noquote() << QStringLiteral("WhiteBoardPanel::setCurrentDocOnRecvMsg: docId=%1, pageIndex=%2")
                              .arg(loggedMessage(docId), QString::number(pageIndex));
    if (isClassStarted()) {
        receivedDoc_.clear();
        receivedPage_ = -1;
        setCurrentDoc(docId, pageIndex);
    } else {
        receivedDoc_ = docId;
        receivedPage_ = pageIndex;
    }
}

void WhiteBoardPanel::hideWhiteBoard()
{
    // Set before the call because setVirovovuStatus takes the widget's visibility from visible_,
    // not from its argument.
    visible_ = false;
    setVirovovuStatus(false);
}

void WhiteBoardPanel::showWhiteBoard()
{
    visible_ = true;
    setVirovovuStatus(true);
}

// Besides setting the switch, this is the point where deferred documents are released, so it is
// also called with an unchanged value just for that.
void WhiteBoardPanel::setVirovovuStatus(bool on)
{
    virovovuStatus_ = on;
    emit onVirovovuStatusChanged(on);
    setVisible(visible_);
    if (!isReady())
        return;
    // A received document takes the place of a pending one: with A pending and B received at page
    // 3, B opens at page 3 and A is dropped.
    if (isClassStarted() && !receivedDoc_.isEmpty()) {
        pendingDoc_ = receivedDoc_;
        pendingPage_ = receivedPage_;
        receivedDoc_.clear();
        receivedPage_ = -1;
    }
    if (!pendingDoc_.isEmpty()) {
        // Copies: setCurrentDoc clears the pending document.
        const QString doc = pendingDoc_;
        const int page = pendingPage_;
        setCurrentDoc(doc, page);
    }
}

// Entering the room is enough for a teacher. Anyone else also needs a room type other than 0,
// otherwise deferred documents stay deferred.
bool WhiteBoardPanel::isReady()
{
    if (!room_ || !room_->isEntered())
        return false;
    if (room_->isTeacher())
        return true;
    return room_->getRoomType() != 0;
}

void WhiteBoardPanel::onVirovovuRoomEnterComplete(int code)
{
    qDebug().noquote() << QStringLiteral("WhiteBoardPanel::onVirovovuRoomEnterComplete:%1(0 表示成功)").arg(code);
    // Passes the present value back in, which leaves the switch as it was but opens the pending
    // document. Any other code leaves that document waiting.
    if (code == 0)
        setVirovovuStatus(virovovuStatus_);
}

void WhiteBoardPanel::reset()
{
    hide();
    // The contexts are closed and the signals cut while the pointer is still held. The room is
    // shared, so another holder could keep it alive and emitting after this panel lets go.
    if (room_) {
        room_->closeAllContexts();
        disconnect(room_.data(), nullptr, this, nullptr);
        room_.reset();
    }
    pendingPage_ = receivedPage_ = currentPage_ = -1;
    virovovuStatus_ = virovovuMode_ = visible_ = false;
}

void WhiteBoardPanel::setVirovovuMode(bool mode)
{
    qDebug() << "WhiteBoardPanel::setVirovovuMode:" << mode;
    setAttribute(Qt::WA_TranslucentBackground, !mode);
    setAttribute(Qt::WA_TransparentForMouseEvents, !mode);
    // A parent that is transparent to the mouse also keeps mouse events from its children, so the
    // layer has to change together with the panel.
    if (auto *layer = qobject_cast<TransparentLayer *>(parentWidget()))
        layer->setMouseTransparent(!mode);
    virovovuMode_ = mode;
}

void WhiteBoardPanel::setDrawAuthorized(bool authorized)
{
    drawAuthorized_ = authorized;
    if (room_)
        room_->enableDraw(authorized);
    // Both attributes are cleared whichever value was passed; setVirovovuMode(false) is what sets
    // them again.
    setAttribute(Qt::WA_TranslucentBackground, false);
    setAttribute(Qt::WA_TransparentForMouseEvents, false);
    if (authorized && room_) {
        // A pen type of 0 is replaced by 2 when drawing is granted; any other type is sent back
        // unchanged.
        int penType = room_->getPenType();
        if (penType == 0)
            penType = 2;
        room_->setPenType(penType);
    }
}

void WhiteBoardPanel::setDrawBlocked(bool blocked)
{
    drawBlocked_ = blocked;
    // The block sits on top of the authorization without changing it: lifting it gives drawing
    // back to an authorized user and leaves it off for the rest.
    if (room_)
        room_->enableDraw(drawAuthorized_ && !blocked);
    setAttribute(Qt::WA_TranslucentBackground, false);
    setAttribute(Qt::WA_TransparentForMouseEvents, false);
}

// Hides QWidget::resize and does not change the widget's own size: width and height are only
// logged, and drawArea is what gets used. During a share it does nothing, because the current
// context then lies in the share's frame.
void WhiteBoardPanel::resize(int width, int height, const QRect &drawArea)
{
    if (isSharing())
        return;
    const QWidget *parent = parentWidget();
    qDebug().noquote() << QStringLiteral("WhiteboardPanel::resize: width=%1,height=%2;drawArea: x=%3,y=%4,width=%5,height=%6")
                              .arg(width)
                              .arg(height)
                              .arg(drawArea.x())
                              .arg(drawArea.y())
                              .arg(drawArea.width())
                              .arg(drawArea.height())
                       << (parent ? parent->geometry() : QRect()) << (parent ? parent->objectName() : QString())
                       << geometry();
    // Stored even with no document or room, so that the next setCurrentDoc can place its context
    // with it.
    drawArea_ = drawArea;
    if (currentDoc_.isEmpty() || !room_)
        return;
    if (VirovovuContext *context = room_->contextByDocId(currentDoc_)) {
        context->attachSmartPen();
        context->setDrawArea(drawArea.x(), drawArea.y(), drawArea.width(), drawArea.height());
    }
}

void WhiteBoardPanel::removeVirovovuWithDocId(const QString &docId)
{
    qDebug().noquote() << "WhiteBoardPanel::removeVirovovuWithDocId: docId=" + loggedMessage(docId);
    VirovovuContext *context = room_ ? room_->contextByDocId(docId) : nullptr;
    if (!context)
        return;
    qDebug().noquote() << "--hide old doc " + loggedMessage(currentDoc_);
    // Detach and close the area first: the context pointer must not be used once the room has been
    // told to close it.
    context->attachTo(nullptr);
    context->closeArea();
    room_->closeContextByDocId(docId);
}

void WhiteBoardPanel::closeAllVirovovus()
{
    if (room_)
        room_->closeAllContexts();
}

void WhiteBoardPanel::setScrollBarFrame(ScrollBarFrame *frame)
{
    // Held in a QPointer, which turns null when the frame is destroyed; this is why each use tests
    // it.
    scrollBarFrame_ = frame;
    if (!frame)
        return;
    // A direct connection runs the slot inside the emit, so the area is already updated when the
    // scroll bar's code continues.
    connect(frame, &ScrollBarFrame::signal_updateVirovovuCanvasArea, this, &WhiteBoardPanel::updateVirovovuCanvasArea,
            Qt::DirectConnection);
    connect(frame, &ScrollBarFrame::signal_updateVirovovuScrollOffset, this,
            &WhiteBoardPanel::updateVirovovuScrollOffset, Qt::DirectConnection);
}

void WhiteBoardPanel::updateVirovovuCanvasArea(QString docId, int width, int height)
{
    if (!room_) {
        qDebug() << "update virovovu canvas area error, virovovu room is NULL.";
        return;
    }
    VirovovuContext *context = room_->contextByDocId(docId);
    if (!context)
        return;
    // The area only grows, and height alone decides: at a height of 1000, a report of 800 changes
    // nothing and 1200 applies both width and height.
    if (context->getAreaHeight() < height)
        context->setAreaSize(width, height);
    if (scrollBarFrame_)
        scrollBarFrame_->adjustAttached();
}

void WhiteBoardPanel::updateVirovovuScrollOffset(QString docId, int offset)
{
    if (!room_) {
        qDebug() << "update virovovu scroll offset error, virovovu room is NULL.";
        return;
    }
    if (VirovovuContext *context = room_->contextByDocId(docId))
        context->setScrollOffset(offset);
}

void WhiteBoardPanel::scrollByWheel(QEvent *e)
{
    // The cast is unchecked, so callers must have made sure that this is a wheel event.
    auto *wheel = static_cast<QWheelEvent *>(e);
    // Whole notches, not the raw delta: the scroll bar takes a value below 120 as that many
    // single steps (the arrow keys' +1 and -1), so a fine wheel's small deltas would run away.
    const int stepsX = qRound(wheel->angleDelta().x() / 120.0);
    // Rounds where the overlay truncates: 240 gives 2 and 60 gives 1, while 40 gives 0 and, with
    // no horizontal step either, is ignored.
    const int stepsY = qRound(wheel->angleDelta().y() / 120.0);
    if ((stepsX != 0 || stepsY != 0) && scrollBarFrame_)
        scrollBarFrame_->scrollStep(stepsY);
}

bool WhiteBoardPanel::eventFilter(QObject *obj, QEvent *event)
{
    if (room_ && scrollBarFrame_) {
        VirovovuContext *context = room_->contextByDocId(currentDoc_);
        // Only the current document's host frame is handled here. Its wheel events are consumed so
        // that the frame does not scroll as well; its other events pass through untouched.
        if (context && obj == context->hostFrame()) {
            if (event->type() == QEvent::Wheel) {
                scrollByWheel(event);
                return true;
            }
            return false;
        }
    }
    // A press on the panel announces the current document again, then continues to the normal
    // handling.
    if (obj == this && event->type() == QEvent::MouseButtonPress)
        emit onVirovovuCurrentDocIdChanged(currentDoc_);
    return QFrame::eventFilter(obj, event);
}

void WhiteBoardPanel::slot_handleWheelEventFromCourse(QEvent *e)
{
    if (e && e->type() == QEvent::Wheel)
        scrollByWheel(e);
}

void WhiteBoardPanel::keyPressEvent(QKeyEvent *event)
{
    // Up is positive, matching the sign of a wheel turned away from the user. The keys are not
    // consumed, and the base class still sees them.
    if (scrollBarFrame_) {
        if (event->key() == Qt::Key_Up)
            scrollBarFrame_->scrollStep(1);
        else if (event->key() == Qt::Key_Down)
            scrollBarFrame_->scrollStep(-1);
    }
    if (isVisible() && (event->key() == Qt::Key_Delete || event->key() == Qt::Key_Backspace))
        emit NotificationCenter::instance()->signal_DeleteKeyClicked();
    QFrame::keyPressEvent(event);
}

void WhiteBoardPanel::overlayClicked()
{
    qDebug() << "WhiteBoardPanel::overlayClicked";
}

// Only traces the steps; the scrolling itself comes from eventFilter and
// slot_handleWheelEventFromCourse.
void WhiteBoardPanel::overlayWheelScrolled(int steps)
{
    qDebug().noquote() << QStringLiteral("WhiteBoardPanel::overlayWheelScrolled: %1 steps").arg(steps);
}

void WhiteBoardPanel::overlayKeyed(int keyCode)
{
    qDebug() << "WhiteBoardPanel::overlyKeyed:" << keyCode;
}

void WhiteBoardPanel::setPenColor(const QColor &color)
{
    if (room_)
        room_->setPenColor(color);
}

void WhiteBoardPanel::startScreenshare(QFrame *shareFrame, VirovovuFrame *shareToolBar)
{
    if (room_) {
        // Must be read before setVirovovuFrame, after which the room would hand back the share's
        // bar. From here on isSharing is true if the cast succeeded.
        savedToolBar_ = dynamic_cast<VirovovuFrame *>(room_->virovovuFrame());
        room_->setVirovovuFrame(shareToolBar);
    }
    savedDoc_ = currentDoc_;
    savedPage_ = currentPage_;
    if (!room_ || !room_->isEntered()) {
        qDebug().noquote() << "-- pending: " + kScreenshareDoc;
        pendingDoc_ = kScreenshareDoc;
        pendingPage_ = 0;
        return;
    }
    hideCurrentDoc(kScreenshareDoc);
    pendingDoc_.clear();
    pendingPage_ = -1;
    currentDoc_ = kScreenshareDoc;
    currentPage_ = 0;
    VirovovuContext *context = room_->createOrGetContextByDocId(kScreenshareDoc);
    if (context && shareFrame) {
        // The layer goes into the share's own frame, not this panel, and fills it from its top
        // left corner.
        context->attachTo(shareFrame);
        context->setDrawArea(0, 0, shareFrame->width(), shareFrame->height());
    }
    if (shareToolBar) {
        shareToolBar->virovovuContextIdChanged(kScreenshareDoc);
        // Copies the pen and text choices by name, so the user goes on with the same settings;
        // stopScreenshare copies them back.
        if (savedToolBar_) {
            shareToolBar->setPen(savedToolBar_->penColorName(), savedToolBar_->penShapeName(),
                                 savedToolBar_->penWidthName());
            shareToolBar->setText(savedToolBar_->textColorName(), savedToolBar_->textSizeName());
        }
    }
    if (context)
        context->showPage(0);
}

void WhiteBoardPanel::stopScreenshare(const QString &buttonName)
{
    if (!room_)
        return;
    // Fetched before the saved bar is put back, because its pen and text choices are still needed
    // further down.
    auto *shareToolBar = dynamic_cast<VirovovuFrame *>(room_->virovovuFrame());
    // The share's own document goes by name, whatever the panel shows.
    room_->closeContextByDocId(kScreenshareDoc);
    room_->setVirovovuFrame(savedToolBar_);
    // This may differ from the document shown when the share began, since setCurrentDoc writes to
    // the saved pair while sharing.
    currentDoc_ = savedDoc_;
    currentPage_ = savedPage_;
    VirovovuContext *context = room_->contextByDocId(currentDoc_);
    // A document asked for during the share was only recorded: its area is made now.
    if (!context && !currentDoc_.isEmpty())
        context = room_->createOrGetContextByDocId(currentDoc_);
    if (!context) {
        qCritical() << "stopScreenshare-but-current-doc-is-null";
        // The share is over even so: a bar still kept aside would leave the panel ignoring every
        // later size and only recording every later document.
        savedToolBar_ = nullptr;
        return;
    }
    context->attachTo(this);
    context->setDrawArea(0, 0, width(), height());
    if (scrollBarFrame_ && context->hostFrame())
        context->hostFrame()->installEventFilter(this);
    if (savedToolBar_) {
        savedToolBar_->virovovuContextIdChanged(currentDoc_);
        if (currentPage_ != -1)
            context->showPage(currentPage_);
        if (shareToolBar) {
            savedToolBar_->setPen(shareToolBar->penColorName(), shareToolBar->penShapeName(),
                                  shareToolBar->penWidthName());
            savedToolBar_->setText(shareToolBar->textColorName(), shareToolBar->textSizeName());
        }
        // Pressed last, once the document, page, pen and text settings are back on the class
        // board's bar.
        savedToolBar_->clickButtonByName(buttonName);
    } else if (currentPage_ != -1) {
        // Without a saved bar there are no settings to hand back, but the page is still restored.
        context->showPage(currentPage_);
    }
    savedToolBar_ = nullptr;
}

SlaveWhiteboardPanel::SlaveWhiteboardPanel(QWidget *parent)
    : WhiteBoardPanel(parent)
{
}

void SlaveWhiteboardPanel::showPage(const QString &docId, int pageIndex)
{
    WhiteBoardPanel::showPage(docId, pageIndex);
    // Recorded even when the base class deferred or dropped the request, so it can differ from the
    // current document and page.
    lastShownDoc_ = docId;
    lastShownPage_ = pageIndex;
}

void SlaveWhiteboardPanel::reset()
{
    WhiteBoardPanel::reset();
    lastShownDoc_.clear();
    lastShownPage_ = -1;
}
