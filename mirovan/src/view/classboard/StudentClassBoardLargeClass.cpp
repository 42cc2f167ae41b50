// The student's large class: the teacher's CDN line (line changes, play errors and states, the
// first frame), the teacher going offline and online, and the 16:9 layout with the explore column
// in its right quarter, in the normal and the link-up view.
#include "view/classboard/StudentClassBoard.h"

#include "ClientContext.h"
#include "adapter/captureadapter/PlayerAdapter.h"
#include "adapter/docadapter/SlideAdapter.h"
#include "adapter/largeclasslinemanager/LargeClassLineManager.h"
#include "controller/classcontroller/ClassController.h"
#include "model/ClassEntry.h"
#include "logtext/LoggedMessage.h"
#include "report/ReportFunctions.h"
#include "utils/json/Json.h"
#include "utils/uisettings/UISettings.h"
#include "view/MainWindow.h"
#include "view/classboard/BoardContext.h"
#include "view/common/FrameBase.h"
#include "view/common/ToastTipManager.h"
#include "view/exploreframe/ExploreFrame.h"
#include "view/previewframe/FloatPreviewFrame.h"
#include "view/replayer/Replayer.h"
#include "view/webtools/ClassWebTools.h"

#include <QDebug>
#include <QLabel>
#include <QLayout>

#include <algorithm>

using boardcontext::classMode;
using boardcontext::context;

namespace {

// The returned id is what closeToast takes later. A caller that drops the id leaves the toast to
// its own time limit of ms milliseconds.
int makeToast(const char *key, int ms)
{
    return ToastTipManager::instance()->makeToast(AutoCloseToast, QLatin1String(key), ms, nullptr);
}

// Works on the caller's id by reference and leaves it at 0, which stands for "no toast". A second
// call with the same variable therefore does nothing.
void closeToast(int &id)
{
    if (id != 0)
        ToastTipManager::instance()->closeTip(id);
    id = 0;
}

// QLayout::removeWidget looks at its own items only: the board's frames sit in a nested row.
bool takeOutOfLayout(QLayout *layout, QWidget *widget)
{
    // Ends the recursion as well: item->layout() is null for an item that holds a widget or a
    // spacer.
    if (!layout)
        return false;
    for (int i = 0; i < layout->count(); ++i) {
        QLayoutItem *item = layout->itemAt(i);
        if (item->widget() == widget) {
            // takeAt hands the item over to the caller, so it is deleted here. Only the layout's
            // item goes; the widget lives on and keeps its parent. The loop must end here, since
            // the indexes after i have shifted.
            delete layout->takeAt(i);
            layout->invalidate();
            return true;
        }
        // Rows nested at any depth are searched, and the search stops at the first hit.
        if (takeOutOfLayout(item->layout(), widget))
            return true;
    }
    return false;
}

} // namespace

// Gives the largest 16:9 rectangle whose height is a multiple of 9, centred in the board. Both
// sides are then whole numbers, with no rounding in the ratio. A board of 1280x1000 starts at
// h=999 and w=1776, shrinks to 1280x720 and is placed at (0, 140).
QRect StudentClassBoard::largeClassArea(const QSize &board)
{
    const int bw = board.width();
    const int bh = board.height();
    int h = bh - bh % 9;
    int w = h / 9 * 16;
    // Each step takes 9 from the height and 16 from the width, which keeps the ratio exact. On a
    // board narrower than 16 pixels the loop runs down to h=0, and the result is an empty
    // rectangle.
    while (w > bw && h > 0) {
        h -= 9;
        w = h / 9 * 16;
    }
    return QRect((bw - w) / 2, (bh - h) / 2, w, h);
}

// The result is in the board's own coordinates in both cases, so callers can use it to place the
// board's children. Without a control frame it is the point (0, 0).
QPoint StudentClassBoard::controlFramePos() const
{
    if (!largeClassControlFrame_)
        return QPoint();
    // A control frame of its own window is placed in global coordinates.
    return largeClassControlFrame_->isWindow() ? mapFromGlobal(largeClassControlFrame_->pos())
                                               : largeClassControlFrame_->pos();
}

// Lays out from the bottom up: the core video first, then the control frame over it, then the
// explore column and the teacher's name inside the control frame. The mask comes last because it
// reads the sizes set before it.
void StudentClassBoard::resizeLargeClassLayout()
{
    const QRect area = largeClassArea(size());
    const int w = area.width();
    const int h = area.height();
    QFrame *core = coreVideoFrame();
    if (core) {
        // A frame still held by the layout would be moved back at the layout's next pass, undoing
        // the geometry set here.
        takeOutOfLayout(layout(), core);
        core->move(area.topLeft());
        core->setFixedSize(w, h);
        // The control frame above carries the large class's bars: the seat stays a plain child.
        coreVideoFrame()->setLayersVisible(true, false);
        qDebug().noquote() << QStringLiteral("resize-hint:resizeLargeClassLayout:coreVideoFrame size:w:%1,h:%2,x:%3,y:%4")
                                  .arg(w)
                                  .arg(h)
                                  .arg(area.x())
                                  .arg(area.y());
    }
    // The core is needed too, because the position is read from it after it has been moved.
    if (largeClassControlFrame_ && core) {
        const QPoint pos = largeClassControlFrame_->isWindow() ? core->mapToGlobal(QPoint(0, 0)) : core->pos();
        largeClassControlFrame_->setFixedSize(w, h);
        largeClassControlFrame_->move(pos);
        largeClassControlFrame_->show();
        // Over the core seat's own window as well.
        if (largeClassControlFrame_->isWindow())
            largeClassControlFrame_->raise();
        qDebug().noquote() << QStringLiteral("resize-hint:resizeLargeClassLayout:largeClassControlFrame size:w:%1,h:%2,pos:%3,%4")
                                  .arg(w)
                                  .arg(h)
                                  .arg(pos.x())
                                  .arg(pos.y());
    }
    // The video takes three quarters and the column the rest. An area 1280 wide gives 960 and 320;
    // widths are multiples of 16, so nothing is lost in the cast to int.
    const int videoWidth = int(w * 0.75);
    const int columnWidth = int(w - w * 0.75);
    if (QFrame *beside = sliderFrame()) {
        takeOutOfLayout(layout(), beside);
        // The width is all of the board that the column leaves over, both side margins included.
        // On a board of 1500x720 the area is 1280 wide at x=110, which gives 960 + 220 = 1180,
        // that is 1500 - 320.
        beside->setFixedSize(int(w * 0.75 + 2 * area.x()), h);
    }
    ExploreFrame *explore = exploreFrame();
    if (explore && largeClassControlFrame_) {
        takeOutOfLayout(layout(), explore);
        // The column's coordinates below are relative to the control frame, so the parent is set
        // first. QWidget::setParent hides the widget, which is why show() has to follow.
        explore->setParent(largeClassControlFrame_);
        explore->setGeometry(videoWidth, 0, columnWidth, h);
        explore->setFixedWidth(columnWidth);
        explore->show();
    }
    if (largeClassControlFrame_) {
        // Made once and then only moved at later resizes. The control frame is its parent and
        // deletes it.
        if (!teacherNameLabel_) {
            teacherNameLabel_ = new QLabel(largeClassControlFrame_);
            teacherNameLabel_->setObjectName(QStringLiteral("largeClassTeacherName"));
            teacherNameLabel_->setStyleSheet(QStringLiteral("background:transparent; color: white;"));
        }
        teacherNameLabel_->setFixedSize(columnWidth - 20, 20);
        // Puts the name at the lower edge of a 4:3 picture at the top of the column. A column of
        // 320 has a picture 240 high; the label, 20 high, starts at y=218 and ends two pixels
        // above that edge.
        teacherNameLabel_->move(videoWidth + 6, int(columnWidth * 0.75 - 22));
        teacherNameLabel_->setAlignment(Qt::AlignLeft | Qt::AlignVCenter);
        if (watermarkFrame_)
            watermarkFrame_->resize(videoWidth, largeClassControlFrame_->height());
    }
    // Half the column's width is the distance between the middle of the whole area and the middle
    // of the video. With 1280 and a column of 320 the offset is -160, from 640 to 480.
    if (explore && largeClassControlFrame_)
        ToastTipManager::instance()->setHorizontalOffset(-explore->width() / 2);
    resizeMaskFrame();
}

// In class mode 3 resizeLargeClassLayout places the explore column inside the control frame.
// Docking it by the base class's rules would take it out of there, so the call is dropped.
void StudentClassBoard::dockFixedExploreFrame(QWidget *exploreFrame)
{
    if (classMode() != 3)
        ClassBoard::dockFixedExploreFrame(exploreFrame);
}

// Narrows the core video to the part left of the explore column, so that the column no longer
// covers any of it, and hides the teacher's name. changeToNormalLargeClassView is the way back.
// Neither does anything without both the core video and the control frame.
void StudentClassBoard::changeToLianMaiLargeClassView()
{
    QFrame *core = coreVideoFrame();
    if (!core || !largeClassControlFrame_)
        return;
    // Without an explore column nothing is taken off and the video keeps the full width.
    const int videoWidth = largeClassControlFrame_->width() - (exploreFrame() ? exploreFrame()->width() : 0);
    core->move(controlFramePos());
    core->setFixedSize(videoWidth, largeClassControlFrame_->height());
    if (teacherNameLabel_)
        teacherNameLabel_->hide();
    qDebug().noquote() << QStringLiteral("resize-hint:StudentClassBoard::changeToLianMaiLargeClassView:coreVideoFrame "
                                         "w:%1,videoHeight:%2,pos:%3,%4,isGlobalPos:%5")
                              .arg(videoWidth)
                              .arg(largeClassControlFrame_->height())
                              .arg(core->x())
                              .arg(core->y())
                              .arg(largeClassControlFrame_->isWindow());
}

// Gives the core video the control frame's full size again; the explore column then lies over its
// right quarter. The teacher's name returns with it.
void StudentClassBoard::changeToNormalLargeClassView()
{
    QFrame *core = coreVideoFrame();
    if (!core || !largeClassControlFrame_)
        return;
    core->move(controlFramePos());
    core->setFixedSize(largeClassControlFrame_->size());
    if (teacherNameLabel_)
        teacherNameLabel_->show();
    qDebug().noquote() << QStringLiteral("resize-hint:StudentClassBoard::changeToNormalLargeClassView:coreVideoFrame "
                                         "w:%1,videoHeight:%2,pos:%3,%4,isGlobalPos:%5")
                              .arg(largeClassControlFrame_->width())
                              .arg(largeClassControlFrame_->height())
                              .arg(core->x())
                              .arg(core->y())
                              .arg(largeClassControlFrame_->isWindow());
}

// Puts the floating seat at the control frame's top left corner, at a size derived from the
// explore column. It acts in class mode 3 only, on the one FloatPreviewFrame that findChild
// returns.
void StudentClassBoard::adjustFloatPreviewFramePos()
{
    if (classMode() != 3 || !largeClassControlFrame_)
        return;
    auto *floating = findChild<FloatPreviewFrame *>();
    if (!floating)
        return;
    // Three quarters of the column's width, at 4:3: a column of 320 gives a seat of 240x180.
    const int w = int((exploreFrame() ? exploreFrame()->width() : 0) * 0.75);
    floating->setFixedSize(w, int(w * 0.75));
    floating->move(largeClassControlFrame_->isWindow() ? largeClassControlFrame_->mapToGlobal(QPoint(0, 0))
                                                       : largeClassControlFrame_->pos());
}

// In the large class the mask covers exactly the control frame, and the teacher's placeholder in
// it takes the size of the column's 4:3 picture. Other class modes keep the base class's layout.
void StudentClassBoard::resizeMaskFrame()
{
    if (classMode() != 3) {
        ClassBoard::resizeMaskFrame();
        return;
    }
    if (!largeClassControlFrame_ || !contentMask())
        return;
    contentMask()->setGeometry(QRect(controlFramePos(), largeClassControlFrame_->size()));
    // A quarter of the control frame stands in for the column's width while there is no explore
    // frame, so the placeholder keeps the same proportions.
    const int w = exploreFrame() ? exploreFrame()->width() : int(largeClassControlFrame_->width() * 0.25);
    const int h = int(w * 0.75);
    if (auto *teacher = contentMask()->findChild<QFrame *>(QStringLiteral("teacherHeaderMaskFrame")))
        teacher->setFixedSize(w, h);
    // Centres the icon of 50x50 in the placeholder. With w=320 and h=240 it lies at (135, 95).
    if (auto *icon = contentMask()->findChild<QWidget *>(QStringLiteral("teacherHeaderMaskFrameIcon")))
        icon->setGeometry(w / 2 - 25, h / 2 - 25, 50, 50);
}

void StudentClassBoard::resizeReplayFrame()
{
    if (!replayer())
        return;
    if (classMode() != 3) {
        ClassBoard::resizeReplayFrame();
        return;
    }
    // The large class's replay lies over its control frame: without that frame it is not placed.
    if (largeClassControlFrame_)
        placeReplayOverControlFrame();
    // The live video is hidden in the large class even when the replay could not be placed.
    if (coreVideoFrame())
        coreVideoFrame()->hide();
}

// Relies on resizeReplayFrame having checked both the replayer and the control frame; neither is
// tested again here.
void StudentClassBoard::placeReplayOverControlFrame()
{
    const QPoint pos = controlFramePos();
    const ClassEntry *entry = currentClass();
    if (entry && entry->getRecordMode() == 4) {
        // Recorded as one picture with the explore column: the replay covers the whole area and
        // the live column stays over its right quarter.
        QWidget *replay = replayer();
        replay->setGeometry(QRect(pos, largeClassControlFrame_->size()));
        ExploreFrame *explore = exploreFrame();
        // The right margin keeps the replay's control bar out from under the explore column.
        replayer()->setControlBarMargins(0, 0, explore ? explore->width() : 0, 0);
        if (explore) {
            const int total = replay->width();
            // Split in the same way as in resizeLargeClassLayout, so the live column covers the
            // same quarter as before the replay.
            const int column = int(total - total * 0.75);
            // The column has to be a child of the topmost layer to stay visible: the replayer's
            // mask frame where there is one, otherwise the replayer itself.
            QWidget *side = replayer()->maskFrame() ? replayer()->maskFrame() : replay;
            // Changed only when it differs, since setParent hides the widget each time. The show()
            // below makes up for the one real change.
            if (explore->parentWidget() != side)
                explore->setParent(side);
            explore->setGeometry(int(total * 0.75), 0, column, replay->height());
            explore->setFixedWidth(column);
            explore->show();
        }
        // An empty name in the class record leaves the label as it is.
        if (teacherNameLabel_ && !entry->getTeacherName().isEmpty()) {
            teacherNameLabel_->setText(entry->getTeacherName());
            teacherNameLabel_->show();
        }
    } else {
        // Other record modes hold the video alone, so the replay takes only the left three
        // quarters and the explore column keeps its place in the control frame.
        replayer()->setGeometry(pos.x(), pos.y(), int(largeClassControlFrame_->width() * 0.75),
                                largeClassControlFrame_->height());
    }
}

void StudentClassBoard::adjustCurrentDocSizePos()
{
    qDebug() << "resize-hint:StudentClassBoard::adjustCurrentDocSizePos";
    if (currentDoc_)
        currentDoc_->onAttached(0);
}

void StudentClassBoard::updateWatermark()
{
    if (!largeClassControlFrame_ || !context())
        return;
    QString text;
    int number = 0;
    context()->getWatermarkInfo(text, number);
    // The frame is made at the first text that is not empty. Once it exists, an empty text is
    // passed on too, so a withdrawn watermark does not leave the old text standing.
    if (!text.isEmpty() && !watermarkFrame_)
        watermarkFrame_ = new WatermarkFrame(largeClassControlFrame_);
    if (watermarkFrame_)
        watermarkFrame_->setWatermark(text, number);
}

// ---- the line ----

void StudentClassBoard::onChangeStreamCDN(QString foreCdnUrl, QString cdnUrl)
{
    qDebug().noquote() << "StudentClassBoard::onChangeStreamCDN:" + loggedMessage(cdnUrl);
    if (classMode() != 3)
        return;
    maskContentFrame(QStringLiteral("chaningStreamServiceHint"), false);
    LargeClassLineManager *lines = LargeClassLineManager::instance();
    int from = -1;
    int to = -1;
    // Both indexes are read before the line is changed. An address missing from the list, or a
    // missing manager, is reported as -1; a change from the first line to the third is reported as
    // "0" and "2".
    if (lines) {
        const QStringList urls = lines->lines().lineUrls();
        from = urls.indexOf(foreCdnUrl);
        to = urls.indexOf(cdnUrl);
        lines->changeToLine(cdnUrl);
    }
    if (context())
        context()->setRuntimeValue(QStringLiteral("lastPlayCdnForLargeClass"), cdnUrl);
    reportLineSwitch(QStringLiteral("%1").arg(from), QStringLiteral("%1").arg(to));
    // Stays set until play status 8 arrives or resetLargeClassLineState runs.
    lineChanging_ = true;
    // The manual and the automatic change share lineToastId_, so the former toast is closed before
    // a new one takes over the id.
    closeToast(lineToastId_);
    lineToastId_ = makeToast("changeLineStart", 3000);
}

// Codes 1 and 2 raise a toast that stays until code 0 arrives or the teacher leaves.
// onFirstVideoFrameDecoded calls this with 0 to clear both.
void StudentClassBoard::onLargeClassPlayError(int errorCode)
{
    qDebug() << "StudentClassBoard::onLargeClassPlayError:" << errorCode;
    switch (errorCode) {
    case 1:
        setToastShown(QStringLiteral("largeClassPlayError_Network"), true);
        break;
    case 2:
        setToastShown(QStringLiteral("largeClassPlayError_NoStream"), true);
        break;
    case 0:
        setToastShown(QStringLiteral("largeClassPlayError_Network"), false);
        setToastShown(QStringLiteral("largeClassPlayError_NoStream"), false);
        // Only the mask that waits for the stream is lifted here. One put up for another reason,
        // such as the teacher being out of the classroom, stays.
        if (maskKey() == QLatin1String("largeClassStreamAdded")) {
            setMaskKey(QStringLiteral("firstVideoFrameDecoded"));
            unmaskContentFrame();
        }
        break;
    default:
        break;
    }
}

// The codes work in pairs: 1 starts an automatic line change and 8 ends it, 3 shows the toast
// about too many changes and 7 takes it away, 5 opens the loading toast and 6 closes it. Code 2
// shows a toast whose id is not kept, as it closes by itself.
void StudentClassBoard::onLargeClassPlayStatus(int statusCode, int)
{
    qDebug() << "StudentClassBoard::onLargeClassPlayStatus:" << statusCode;
    switch (statusCode) {
    case 1:
        lineChanging_ = true;
        closeToast(lineToastId_);
        lineToastId_ = makeToast("autoChangeLineStart", 3000);
        break;
    case 2:
        makeToast("seriousBuffer", 3000);
        break;
    case 3:
        setToastShown(QStringLiteral("changeLineOverTimes"), true);
        break;
    case 5:
        closeToast(loadingToastId_);
        loadingToastId_ = makeToast("changTtips", 3000);
        break;
    case 6:
        closeToast(loadingToastId_);
        break;
    case 7:
        setToastShown(QStringLiteral("changeLineOverTimes"), false);
        break;
    case 8:
        lineChanging_ = false;
        closeToast(lineToastId_);
        break;
    default:
        break;
    }
}

// Called when the teacher's CDN stream is removed, so that a change still under way does not carry
// over to the next stream.
void StudentClassBoard::resetLargeClassLineState()
{
    closeToast(lineToastId_);
    closeToast(loadingToastId_);
    lineChanging_ = false;
    if (LargeClassLineManager *lines = LargeClassLineManager::instance())
        lines->reset();
}

void StudentClassBoard::onFirstVideoFrameDecoded(QString streamUrl)
{
    qDebug().noquote() << "StudentClassBoard::onFirstVideoFrameDecoded:" + loggedMessage(streamUrl);
    if (classMode() != 3)
        return;
    onLargeClassPlayError(0);
    // Set whatever the key was before: a decoded picture lifts the mask in cases where play code 0
    // alone would leave it.
    setMaskKey(QStringLiteral("firstVideoFrameDecoded"));
    unmaskContentFrame();
}

void StudentClassBoard::onLargeClassStreamRepushed(QString streamUrl)
{
    qDebug().noquote() << "StudentClassBoard::onLargeClassStreamRepushed:" + loggedMessage(streamUrl);
    // The server names the pushed address in a case of its own.
    const auto found = std::find_if(players().cbegin(), players().cend(), [&streamUrl](const PlayerEntry *candidate) {
        return candidate->streamUrl.compare(streamUrl, Qt::CaseInsensitive) == 0;
    });
    PlayerEntry *entry = found != players().cend() ? *found : nullptr;
    if (entry && entry->player) {
        // Stopping and playing again restarts the same player on the same entry, so the seat and
        // the entry in players() are kept.
        entry->player->stop();
        entry->player->play();
    }
}

// The player is only stopped. Its entry and the stream record stay, and onTeacherOnline uses them
// to start the same player again.
void StudentClassBoard::onTeacherOffline()
{
    qDebug() << "StudentClassBoard::onTeacherOffline";
    if (classMode() != 3 || getCurrentClassStatus() != 2)
        return;
    maskContentFrame(QStringLiteral("teacherOutofClassRoom"), false);
    if (PlayerEntry *entry = findPlayerEntry(Json(largeClassStreamRecord_).getString(QStringLiteral("streamUrl"))))
        if (entry->player)
            entry->player->stop();
}

void StudentClassBoard::onTeacherOnline()
{
    qDebug() << "StudentClassBoard::onTeacherOnline";
    // teacherId_ is empty once the teacher has left for good (noteTeacherLeft), so a late online
    // signal does not lift the mask then.
    if (classMode() != 3 || getCurrentClassStatus() != 2 || teacherId_.isEmpty())
        return;
    // Goes back to the key that waits for the stream. onLargeClassPlayError(0) looks for just this
    // key before it lifts the mask.
    if (maskKey() == QLatin1String("teacherOutofClassRoom"))
        setMaskKey(QStringLiteral("largeClassStreamAdded"));
    if (PlayerEntry *entry = findPlayerEntry(Json(largeClassStreamRecord_).getString(QStringLiteral("streamUrl"))))
        if (entry->player)
            entry->player->play();
    unmaskContentFrame();
}

void StudentClassBoard::onTeacherIdChanged()
{
    // The pending leave records the classroom being left: the class controller keeps no room state.
    if (leaveReason() != kNoLeave)
        return;
    MainWindow *window = MainWindow::instance();
    // Modal dialogs are closed before the screen is masked with the notice about entering again.
    // Without a main window the board still leaves the classroom.
    if (window) {
        window->closeModalDialog();
        window->maskScreen(true, UISettings::instance()->getString(QStringLiteral("reenterDueToTeacherIdChanged")));
    }
    exitClassRoom(eLeaveFrom(16));
}
