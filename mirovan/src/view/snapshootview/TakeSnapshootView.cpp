/*
 * Shows a still picture of the screen in a full-size window and cuts the user's selection out of
 * it. setProvider starts a capture: it grabs the screen, puts the picture on the label and shows
 * the mask over it. The mask answers with selectedSnap or savepicture, and both handlers end the
 * capture first and then cut from the label, which keeps its picture while hidden. provider_
 * decides where a picture goes, how it is tracked and what happens on hiding.
 */
#include "view/snapshootview/TakeSnapshootView.h"

#include "ClientContext.h"
#include "Profile.h"
#include "adapter/imsession/NotificationCenter.h"
#include "report/SensorsReportManager.h"
#include "utils/utility/Utility.h"
#include "utils/viewutility/ViewUtility.h"
#include "view/MainWindow.h"
#include "view/snapshootview/SnapMaskFrame.h"
#include "view/snapshootview/SnapshotPicture.h"

#include <QApplication>
#include <QClipboard>
#include <QDebug>
#include <QDesktopWidget>
#include <QGuiApplication>
#include <QLabel>
#include <QScreen>
#include <QTimer>

TakeSnapshootView::TakeSnapshootView(QWidget *parent)
    : QMainWindow(parent, Qt::Window | Qt::FramelessWindowHint | Qt::WindowStaysOnTopHint)
{
    setWindowTitle(QStringLiteral("nbsnapshoot"));
    setSizePolicy(QSizePolicy::Expanding, QSizePolicy::Expanding);
    setAutoFillBackground(false);
    setAttribute(Qt::WA_TranslucentBackground);
    image_ = new QLabel(this);
    image_->setObjectName(QStringLiteral("shtcenterlabel"));
    image_->setSizePolicy(QSizePolicy::Expanding, QSizePolicy::Expanding);
    image_->move(0, 0);
    // Created after the label and thus stacked above it, where it gets the mouse and draws over
    // the picture.
    mask_ = new SnapMaskFrame(this);
    mask_->initMask();
    mask_->hide();
    connect(mask_, &SnapMaskFrame::selectedSnap, this, &TakeSnapshootView::selectSnapResult);
    connect(mask_, &SnapMaskFrame::savepicture, this, &TakeSnapshootView::snapsavetoLocal);
}

QPixmap TakeSnapshootView::frozenScreen() const
{
    // Null until a first picture has been set, hence the empty pixmap as a fallback.
    const QPixmap *pixmap = image_->pixmap();
    return pixmap ? *pixmap : QPixmap();
}

void TakeSnapshootView::setProvider(const QString &provider)
{
    provider_ = provider;
    // A capture that is still open is ended before the grab, which could otherwise include this
    // window.
    if (isVisible())
        endCapture();
    ScreenFacts facts;
    if (screen_) {
        facts = screen_();
    } else if (QScreen *screen = QGuiApplication::primaryScreen()) {
        facts.size = screen->size();
        facts.devicePixelRatio = getDevicePixelRatio();
    }
    const int w = facts.size.width();
    const int h = facts.size.height();
    // A change of size reaches the label and the mask through resizeEvent.
    resize(w, h);
    move(0, 0);
    // The screen's size is in logical pixels already, and the grab takes logical coordinates:
    // the whole screen is (0, 0, w, h), whatever the pixel ratio.
    QPixmap grabbed;
    if (grab_) {
        grabbed = grab_(0, 0, w, h);
    } else if (QScreen *screen = QGuiApplication::primaryScreen()) {
        grabbed = screen->grabWindow(QApplication::desktop()->winId(), 0, 0, w, h);
    }
    // At a pixel ratio of 2, a 1920 x 1080 screen is grabbed as 3840 x 2160 pixels and brought
    // down to 1920 x 1080 here.
    QPixmap frozen = grabbed.scaled(w, h, Qt::IgnoreAspectRatio, Qt::FastTransformation);
    // The grab's ratio would survive the scaling and shrink the picture on the label: one picture
    // pixel is one window pixel, so that a selection cuts out what it covers.
    frozen.setDevicePixelRatio(1.0);
    image_->setPixmap(frozen);
    mask_->showMask();
    show();
}

void TakeSnapshootView::endCapture()
{
    mask_->resetSelect();
    // Paints at once, while the window is still visible, so the old selection is gone before it
    // hides; update() would only schedule the painting.
    repaint();
    hide();
}

void TakeSnapshootView::track(const char *event) const
{
    // Any provider other than "dablo" is counted as the chat.
    SensorsReportManager::instance()->trackWithProperties(
        QLatin1String(event),
        {{QStringLiteral("screenshot_sou"), provider_ == QLatin1String("dablo") ? QStringLiteral("screenshot_scrawl")
                                                                                : QStringLiteral("screenshot_chat")}});
}

bool TakeSnapshootView::saveCapturedImage(const QPoint &start, const QPoint &end, const QString &path)
{
    const QPixmap *pixmap = image_->pixmap();
    if (!pixmap || pixmap->isNull())
        return false;
    // The end point is exclusive: (10, 20) to (110, 70) cuts out 100 x 50 pixels. Picture and mask
    // share one coordinate system, so no conversion is needed.
    return pixmap->copy(start.x(), start.y(), end.x() - start.x(), end.y() - start.y()).save(path, "JPG", 100);
}

bool TakeSnapshootView::saveCapturedImageToTemp(const QPoint &start, const QPoint &end, QString &fileName,
                                                QString &localPath)
{
    localPath = makeTempPicturePath(fileName);
    return saveCapturedImage(start, end, localPath);
}

void TakeSnapshootView::selectSnapResult(QPoint start, QPoint end)
{
    qDebug() << "Snap:selectSnapResult:start:" << start << ",end:" << end;
    // Hides the window before any tip or slow work; start and end are copies, so resetting the
    // mask doesn't affect them.
    endCapture();
    // Both axes must be strictly increasing, so an empty or one-dimensional selection is treated
    // like the cancel's two equal points.
    if (!(start.x() < end.x() && start.y() < end.y())) {
        qDebug() << "Snap:selectSnapResult:user cancel";
        track("PC_screenshot_no");
        return;
    }
    track("PC_screenshot_yes");
    ClientContext *context = ClientContext::instance();
    if (!context || !context->getCurrentUser()) {
        qDebug() << "Snap:selectSnapResult:user is null";
        return;
    }
    QString fileName;
    QString localPath;
    if (!saveCapturedImageToTemp(start, end, fileName, localPath)) {
        qWarning().noquote() << "Snap:saveCapturedImageToTemp failed:" + localPath;
        return;
    }
    const int width = end.x() - start.x();
    const int height = end.y() - start.y();
    qDebug() << "Snap:saveCapturedImageToTemp success";
    // Independent of the delivery below: a picture can go to both places. This one is off unless
    // configured, while the chat is on by default.
    if (Profile::getValue(QStringLiteral("ui.control.snapshot.toThirdPartyServer"), QStringLiteral("false")) ==
        QLatin1String("true")) {
        qDebug() << "Snap:sendPicToServer";
        sendPicToServer(fileName, width, height, localPath, this);
    }
    NotificationCenter *center = NotificationCenter::instance();
    // The whiteboard route doesn't consult the chat setting.
    if (provider_ == QLatin1String("dablo")) {
        emit center->signal_insertImageToVirovovuFromScreenShot(localPath);
    } else if (Profile::getValue(QStringLiteral("ui.control.snapshot.toChat"), QStringLiteral("true")) ==
               QLatin1String("true")) {
        qDebug() << "Snap:sendpicByChat";
        emit center->signal_insertImageToImFromScreenShot(fileName, width, height, localPath);
    }
    // Filled whichever route was taken, even none. The image is read back from the file, so it is
    // the JPEG version that gets pasted.
    if (QClipboard *clipboard = QGuiApplication::clipboard())
        clipboard->setImage(QImage(localPath), QClipboard::Clipboard);
}

void TakeSnapshootView::snapsavetoLocal(QPoint start, QPoint end)
{
    // The window stays on top of others, so it has to go before a tip appears.
    endCapture();
    QString fileName;
    const QString path = getDownloadPicPath(fileName);
    if (path.isEmpty()) {
        popTipDialogWithKey(QStringLiteral("snapsavedfailed"), true, this);
        return;
    }
    // The picture is saved while the tip's key is being chosen. The download is tracked after
    // either outcome, but not when there is no desktop folder.
    popTipDialogWithKey(saveCapturedImage(start, end, path) ? QStringLiteral("scrrentshotsuccess")
                                                             : QStringLiteral("snapsavedfailed"),
                        true, this);
    track("PC_screenshot_download");
}

void TakeSnapshootView::resizeEvent(QResizeEvent *event)
{
    QMainWindow::resizeEvent(event);
    image_->resize(size());
    mask_->resize(size());
}

// Runs for any hiding, after a finished capture as well as a cancelled one.
void TakeSnapshootView::hideEvent(QHideEvent *event)
{
    QMainWindow::hideEvent(event);
    if (provider_ == QLatin1String("dablo")) {
        MainWindow *window = MainWindow::instance();
        if (window && window->isMinimized())
            restoreMainWindow();
        return;
    }
    // With this as the timer's context, the call is dropped if the view is destroyed within the 50
    // ms.
    QTimer::singleShot(50, this, [] { emit NotificationCenter::instance()->signal_showSmallClassChatView(true); });
}
