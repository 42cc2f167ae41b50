/*
 * Shows one chat picture in a floating window, taken from the picture cache or downloaded into it
 * first. showImage drives the sequence: it checks the file name, builds the widgets, finds or
 * requests the file and draws the result; a download ends later in downloadfinished, which draws
 * again. The flags downloading_ and downloadFailed_ decide between picture and placeholder, and
 * hasPicture combines them for zooming and for the result signal. Zooming resizes the label around
 * the fitted size, while the event filter paints it and turns mouse drags into panning once it
 * outgrows the viewport.
 */
#include "view/snapshootview/SnapImageViewer.h"

#include "ClientContext.h"
#include "adapter/imsession/NotificationCenter.h"
#include "logtext/LoggedMessage.h"
#include "model/User.h"
#include "report/SensorsReportManager.h"
#include "utils/download/DownloadManager.h"
#include "utils/standardpath/StandardPath.h"
#include "utils/uisettings/UISettings.h"
#include "utils/utility/Utility.h"
#include "utils/viewutility/ViewUtility.h"
#include "view/MainWindow.h"
#include "view/common/widgets/LoopMovie.h"
#include "view/snapshootview/OverlayStackLayout.h"
#include "view/snapshootview/SnapshotPicture.h"

#include <QDebug>
#include <QFileInfo>
#include <QGestureEvent>
#include <QGraphicsDropShadowEffect>
#include <QHBoxLayout>
#include <QLabel>
#include <QPainter>
#include <QPinchGesture>
#include <QPushButton>
#include <QScrollArea>
#include <QScrollBar>
#include <QVBoxLayout>
#include <QWheelEvent>

#include <cmath>

namespace {

const int kLoadingSize = 60;
// The picture keeps this much of the viewport free around it.
const int kPictureInset = 8;
// The limits are tested after a step, so the scale passes them slightly: the twelfth zoom in takes
// 2.85 to 3.14 and disables the button, and the eleventh zoom out takes 0.349 to 0.314.
const double kMaxScale = 3.0;
const double kMinScale = 0.333;
// A pan starts once the pointer has left this many pixels around the press on some axis.
const int kPanThreshold = 9;

// The buttons' pictures live with the viewer, their only user, not in the application's sheet.
const char kButtonStyle[] =
    "QPushButton{background:transparent;border:none;}"
    "#imageviewerclose{image:url(:/icon/images/imageViewer/ico_close.png);}"
    "#imageviewerclose:hover{image:url(:/icon/images/imageViewer/ico_close_hover.png);}"
    "#imageviewerclose:pressed{image:url(:/icon/images/imageViewer/ico_close_pressed.png);}"
    "#imageviewerzoomin{image:url(:/icon/images/imageViewer/ico_zoomin.png);}"
    "#imageviewerzoomin:hover{image:url(:/icon/images/imageViewer/ico_zoomin_hover.png);}"
    "#imageviewerzoomin:pressed{image:url(:/icon/images/imageViewer/ico_zoomin_pressed.png);}"
    "#imageviewerzoomout{image:url(:/icon/images/imageViewer/ico_zoomout.png);}"
    "#imageviewerzoomout:hover{image:url(:/icon/images/imageViewer/ico_zoomout_hover.png);}"
    "#imageviewerzoomout:pressed{image:url(:/icon/images/imageViewer/ico_zoomout_pressed.png);}"
    "#imageviewerdown{image:url(:/icon/images/imageViewer/ico_download.png);}"
    "#imageviewerdown:hover{image:url(:/icon/images/imageViewer/ico_download_hover.png);}"
    "#imageviewerdown:pressed{image:url(:/icon/images/imageViewer/ico_download_pressed.png);}"
    "#imageviewerinsertimage{image:url(:/icon/images/imageViewer/ico_insertImage.png);}"
    "#imageviewerinsertimage:hover{image:url(:/icon/images/imageViewer/ico_insertImage_hover.png);}"
    "#imageviewerinsertimage:pressed{image:url(:/icon/images/imageViewer/ico_insertImage_pressed.png);}";

QString text(const char *key)
{
    return UISettings::instance()->getString(QLatin1String(key));
}

// The object name picks the button's pictures in kButtonStyle, so it must match a selector there.
QPushButton *toolButton(const char *name, QWidget *parent, int side)
{
    auto *button = new QPushButton(parent);
    button->setObjectName(QLatin1String(name));
    button->setFixedSize(side, side);
    button->setCursor(Qt::PointingHandCursor);
    return button;
}

bool currentUserIsTeacher()
{
    const ClientContext *context = ClientContext::instance();
    const User *user = context ? context->getCurrentUser() : nullptr;
    return user && user->isTeacher();
}

} // namespace

// Prepares just the window; the widgets are built by showImage. The address given here is the one
// later inserted into the whiteboard, while showImage gets its own address for the download.
SnapImageViewer::SnapImageViewer(QWidget *parent, const QString &url)
    : FrameBase(parent)
    , url_(url)
{
    setObjectName(QStringLiteral("SnapImageViewer"));
    setTopLevelWindow(true, false);
    if (sharingScreen())
        setWindowFlags(windowFlags() | Qt::WindowStaysOnTopHint);
    setAttribute(Qt::WA_TranslucentBackground);
    // Without this grab, no pinch would reach event().
    grabGesture(Qt::PinchGesture);
    auto *shadow = new QGraphicsDropShadowEffect(this);
    shadow->setOffset(0, 0);
    shadow->setColor(QColor(17, 25, 51, 100));
    shadow->setBlurRadius(20);
    setGraphicsEffect(shadow);
}

bool SnapImageViewer::sharingScreen()
{
    const MainWindow *window = MainWindow::instance();
    return window && window->isSharingScreen();
}

bool SnapImageViewer::isWebAddress(const QUrl &url)
{
    const QString scheme = url.scheme().toLower();
    return url.isValid() && !url.host().isEmpty() && (scheme == QLatin1String("http") || scheme == QLatin1String("https"));
}

bool SnapImageViewer::isSafeFileName(const QString &fileName)
{
    // Both kinds of slash are refused on every platform, and ".." anywhere in the name, so
    // "a..png" is refused too.
    return !fileName.isEmpty() && !fileName.contains(QLatin1Char('/')) && !fileName.contains(QLatin1Char('\\')) &&
           !fileName.contains(QLatin1String(".."));
}

bool SnapImageViewer::hasPicture() const
{
    // The label also holds a pixmap while a placeholder is shown, so the pixmap alone does not
    // prove that there is a picture; the two flags tell them apart.
    return picture_ && !downloading_ && !downloadFailed_ && picture_->pixmap() && !picture_->pixmap()->isNull();
}

// Call it once per viewer, because initUi builds the whole widget tree and a widget takes one
// layout. The result signal comes from here when the file is cached or cannot be fetched, and from
// downloadfinished when a download was started.
void SnapImageViewer::showImage(const QString &url, const QString &fileName, int width, int height)
{
    if (!isSafeFileName(fileName)) {
        qWarning().noquote() << "SnapImageViewer::showImage: a file name with a folder part, refused:" + fileName;
        emit signal_loaded(false);
        return;
    }
    // Set before the download starts, because downloadfinished compares the finished name with it.
    fileName_ = fileName;
    width_ = width;
    height_ = height;
    maxWidth_ = kViewportWidth;
    maxHeight_ = kViewportHeight;
    // Has to come before getpicture and updateImage, which use the loading frame, the label and
    // the tool bar.
    initUi();
    getpicture(url, fileName);
    updateImage();
    show();
    if (!downloading_)
        emit signal_loaded(hasPicture());
}

void SnapImageViewer::initUi()
{
    setSizePolicy(QSizePolicy::Fixed, QSizePolicy::Fixed);
    resize(maxWidth_ + 20, maxHeight_ + 20);
    setStyleSheet(QLatin1String(kButtonStyle));

    auto *inner = new QWidget(this);
    inner->setObjectName(QStringLiteral("snapimageviewer"));
    inner->setAttribute(Qt::WA_StyledBackground);
    inner->setStyleSheet(QStringLiteral("#snapimageviewer {border-radius:8px;background-color:rgba(59,63,82,100%);}"));
    auto *outer = new QHBoxLayout(this);
    outer->setContentsMargins(20, 20, 20, 20);
    outer->setSpacing(0);
    outer->addWidget(inner);

    auto *stack = new OverlayStackLayout(inner);
    stack->setSpacing(0);
    stack->setContentsMargins(0, 0, 0, 0);

    scrollArea_ = new QScrollArea(inner);
    scrollArea_->setObjectName(QStringLiteral("snapviewarea"));
    scrollArea_->setStyleSheet(QStringLiteral("#snapviewarea {padding:4px; background: transparent;}"));
    scrollArea_->setHorizontalScrollBarPolicy(Qt::ScrollBarAlwaysOff);
    scrollArea_->setVerticalScrollBarPolicy(Qt::ScrollBarAlwaysOff);
    // The hidden bars take no input from the user, but they still hold the scroll position, which
    // zoom and panEvent set through setValue.
    scrollArea_->horizontalScrollBar()->setEnabled(false);
    scrollArea_->verticalScrollBar()->setEnabled(false);
    scrollArea_->setAlignment(Qt::AlignCenter);
    picture_ = new QLabel;
    picture_->setObjectName(QStringLiteral("snapviewcenter"));
    // The label's size comes from the explicit resize calls in updateImage and zoom; the scroll
    // area does not resize its widget by default.
    picture_->setSizePolicy(QSizePolicy::Ignored, QSizePolicy::Ignored);
    picture_->setStyleSheet(QStringLiteral("QLabel#snapviewcenter{background: transparent;}"));
    picture_->setAlignment(Qt::AlignCenter);
    picture_->installEventFilter(this);
    // The scroll area takes ownership of the label, which is why it was created without a parent.
    scrollArea_->setWidget(picture_);
    // The picture goes in first, so that the close button and the tool bar added after it lie
    // above it.
    stack->addWidget(scrollArea_, Qt::AlignCenter);

    closeButton_ = toolButton("imageviewerclose", inner, 32);
    closeButton_->setToolTip(text("close"));
    connect(closeButton_, &QPushButton::clicked, this, &SnapImageViewer::selectclose);
    stack->addWidget(closeButton_, Qt::AlignTop | Qt::AlignRight, QPoint(-8, 8));

    toolBar_ = new QWidget(inner);
    toolBar_->setObjectName(QStringLiteral("snapviewtoolbar"));
    toolBar_->setAttribute(Qt::WA_StyledBackground);
    toolBar_->setStyleSheet(
        QStringLiteral("QWidget#snapviewtoolbar {background-color: rgba(69, 73, 97, 89%); border-radius:8px;}"));
    auto *bar = new QHBoxLayout(toolBar_);
    bar->setContentsMargins(24, 10, 24, 10);
    bar->setSpacing(24);
    zoomInButton_ = toolButton("imageviewerzoomin", toolBar_, 24);
    zoomOutButton_ = toolButton("imageviewerzoomout", toolBar_, 24);
    downloadButton_ = toolButton("imageviewerdown", toolBar_, 24);
    connect(zoomInButton_, &QPushButton::clicked, this, &SnapImageViewer::slot_zoomIn);
    connect(zoomOutButton_, &QPushButton::clicked, this, &SnapImageViewer::slot_zoomOut);
    connect(downloadButton_, &QPushButton::clicked, this, &SnapImageViewer::selectdownload);
    bar->addWidget(zoomInButton_);
    bar->addWidget(zoomOutButton_);
    bar->addWidget(downloadButton_);
    // For others insertButton_ stays null. The state is read once here, so a later start of
    // sharing does not remove the button.
    if (!sharingScreen() && currentUserIsTeacher()) {
        insertButton_ = toolButton("imageviewerinsertimage", toolBar_, 24);
        connect(insertButton_, &QPushButton::clicked, this, &SnapImageViewer::slot_insertImageToWhiteBoard);
        bar->addWidget(insertButton_);
    }
    stack->addWidget(toolBar_, Qt::AlignBottom | Qt::AlignHCenter, QPoint(0, -8));

    // This frame is not in the stack; getpicture places and raises it by hand.
    loadingFrame_ = new QWidget(inner);
    loadingFrame_->setObjectName(QStringLiteral("snapviewloading"));
    loadingFrame_->setFixedSize(kLoadingSize, kLoadingSize);
    auto *loadingLayout = new QVBoxLayout(loadingFrame_);
    loadingLayout->setContentsMargins(0, 0, 0, 0);
    auto *loadingLabel = new QLabel(loadingFrame_);
    loadingLabel->setSizePolicy(QSizePolicy::Expanding, QSizePolicy::Expanding);
    loadingLabel->setAlignment(Qt::AlignCenter);
    loadingMovie_ = new LoopMovie(loadingFrame_);
    loadingMovie_->setFileName(QStringLiteral(":/gif/images/loading_pic_large.gif"));
    loadingLabel->setMovie(loadingMovie_);
    loadingLayout->addWidget(loadingLabel);
    loadingFrame_->hide();

    // On the main window, not on the chat's own window (the small class's chat floats apart).
    QWidget *host = MainWindow::instance();
    // Without a main window the top-level window of the parent is used; with neither, host stays
    // null.
    if (!host && parentWidget())
        host = parentWidget()->window();
    centerWidgetOnParent(this, host);
}

// Leaves one of three states for updateImage: a file already at localPath_, a failed fetch, or a
// running download. The cache is looked up by file name alone, so a cached file is shown without
// looking at the address.
void SnapImageViewer::getpicture(const QString &url, const QString &fileName)
{
    QString folder;
    // On failure localPath_ is not set, so in showImage the load in updateImage fails and the
    // failed placeholder appears.
    if (!StandardPath::getCachedPicturePath(folder)) {
        qWarning() << "SnapImageViewer::get local path failed";
        return;
    }
    localPath_ = folder + fileName;
    if (QFileInfo::exists(localPath_))
        return;
    if (!isWebAddress(QUrl(url))) {
        // Just the scheme is logged, not the whole address.
        qWarning() << "SnapImageViewer::getpicture: not a web address, nothing fetched:" << QUrl(url).scheme();
        downloadFailed_ = true;
        return;
    }
    // The method is public and may run before initUi, when there is no frame yet. The frame is
    // centred in the viewport at (370, 270).
    if (loadingFrame_) {
        loadingFrame_->setGeometry((kViewportWidth - kLoadingSize) / 2, (kViewportHeight - kLoadingSize) / 2,
                                   kLoadingSize, kLoadingSize);
        loadingFrame_->show();
        loadingFrame_->raise();
        loadingMovie_->start();
    }
    // One manager serves repeated calls; connecting it again each time would run downloadfinished
    // several times for one file.
    if (!downloader_) {
        downloader_ = new DownloadManager(this);
        connect(downloader_, &DownloadManager::finished, this, &SnapImageViewer::downloadfinished);
    }
    downloader_->download(url, localPath_);
    downloading_ = true;
}

// Draws the current state: a placeholder while downloading or after a failure, otherwise the file
// fitted to the viewport. It may change the state itself, since a file that does not load sets
// downloadFailed_.
void SnapImageViewer::updateImage()
{
    if (!picture_)
        return;
    QPixmap pixmap;
    // The file is not touched while a download runs, so a half-written one is not taken for a
    // failure.
    if (!downloading_ && !downloadFailed_ && !pixmap.load(localPath_)) {
        // A reply that is no picture (an error page, a cut transfer) shows as a failed download.
        qWarning().noquote() << "SnapImageViewer::updateImage:no picture in" << loggedMessage(localPath_);
        downloadFailed_ = true;
    }
    if (downloading_ || downloadFailed_) {
        const QPixmap placeholder(downloading_ ? QStringLiteral(":/icon/images/large_download_default.png")
                                               : QStringLiteral(":/icon/images/large_download_failed.png"));
        picture_->setPixmap(placeholder);
        picture_->resize(placeholder.size());
        // A placeholder offers nothing to zoom, save or insert, so the whole bar goes.
        toolBar_->hide();
        return;
    }
    const int fitWidth = maxWidth_ - kPictureInset;
    const int fitHeight = maxHeight_ - kPictureInset;
    // A chat that passes no size would leave an empty label: the file's own size stands in.
    if (width_ <= 0 || height_ <= 0) {
        width_ = pixmap.width();
        height_ = pixmap.height();
    }
    // Pictures are shrunk but not enlarged. The room is 792 by 592, so 1600 by 900 becomes 792 by
    // 445, and 300 by 200 stays as it is. The result is the base that zoom multiplies.
    if (width_ > fitWidth || height_ > fitHeight) {
        const QSize fitted = QSize(width_, height_).scaled(fitWidth, fitHeight, Qt::KeepAspectRatio);
        width_ = fitted.width();
        height_ = fitted.height();
    }
    picture_->resize(width_, height_);
    picture_->setPixmap(pixmap);
    toolBar_->show();
}

void SnapImageViewer::downloadfinished(QString filename, bool success)
{
    // A finished download of some other file must not change the state of this one.
    if (filename != fileName_)
        return;
    downloading_ = false;
    downloadFailed_ = !success;
    if (loadingFrame_) {
        loadingMovie_->stop();
        loadingFrame_->hide();
    }
    // Runs before the signal, because a successful transfer may still hold no picture; updateImage
    // then marks it failed and the signal carries false.
    updateImage();
    emit signal_loaded(hasPicture());
}

void SnapImageViewer::zoom(double factor)
{
    // Ctrl + wheel and pinch reach here without the tool bar: a placeholder is not zoomed.
    if (!hasPicture())
        return;
    // The scale is accumulated and applied to the fitted size, so rounding to whole pixels does
    // not add up over many steps.
    scale_ *= factor;
    // The resize comes before the scrolling, because the bars clamp a new value to the range that
    // follows from the label's size.
    picture_->resize(int(std::round(width_ * scale_)), int(std::round(height_ * scale_)));
    // Keeps the middle of the view in place. With value 100, page 800 and factor 1.1 the new value
    // is 110 + 40 = 150: the middle moves from 500 to 550, which is the same point of the enlarged
    // picture.
    for (QScrollBar *bar : {scrollArea_->horizontalScrollBar(), scrollArea_->verticalScrollBar()})
        bar->setValue(int(bar->value() * factor + bar->pageStep() * (factor - 1) / 2));
    zoomInButton_->setEnabled(scale_ < kMaxScale);
    zoomOutButton_->setEnabled(scale_ > kMinScale);
}

void SnapImageViewer::slot_zoomIn()
{
    // The button's enabled state carries the scale limit, so the wheel and the pinch obey it too.
    // Before initUi there is no button and nothing happens.
    if (zoomInButton_ && zoomInButton_->isEnabled())
        zoom(1.1);
}

void SnapImageViewer::slot_zoomOut()
{
    if (zoomOutButton_ && zoomOutButton_->isEnabled())
        zoom(0.9);
}

void SnapImageViewer::selectclose(bool)
{
    close();
}

void SnapImageViewer::selectdownload(bool)
{
    close();
    QString name;
    const QString desktopPath = getDownloadPicPath(name);
    if (desktopPath.isEmpty()) {
        popTipDialogWithKey(QStringLiteral("snapsavedfailed"));
        return;
    }
    // The file is copied from the cache, so saving needs no second download.
    if (copyFileTo(localPath_, desktopPath, true))
        popTipDialog(text("snapsavedsucess").arg(desktopPath));
    else
        popTipDialogWithKey(QStringLiteral("snapsavedfailed"));
    // Reached after a copy whether it worked or not, but not when no target path was found.
    SensorsReportManager::instance()->track(QStringLiteral("PC_Preview_Imagedownload_Click"));
}

void SnapImageViewer::slot_insertImageToWhiteBoard()
{
    close();
    // Without an address from the constructor, the click just closes the viewer.
    if (url_.isEmpty())
        return;
    emit NotificationCenter::instance()->signal_virovovuInsertRemoteImage(url_);
    SensorsReportManager::instance()->track(QStringLiteral("PC_Preview_Imageupload_Click"));
}

bool SnapImageViewer::pictureLargerThanViewport() const
{
    // One side is enough. A freshly fitted picture is at most 792 by 592 and does not count, but a
    // single zoom in makes 792 into 871 and panning begins to apply.
    return picture_ && (picture_->width() > kViewportWidth || picture_->height() > kViewportHeight);
}

void SnapImageViewer::mousePressEvent(QMouseEvent *event)
{
    if (event->button() == Qt::LeftButton) {
        // The press point inside the window; subtracting it from the global pointer position in
        // mouseMoveEvent keeps that point under the pointer.
        dragPosition_ = event->pos();
        dragging_ = true;
    }
    FrameBase::mousePressEvent(event);
}

void SnapImageViewer::mouseMoveEvent(QMouseEvent *event)
{
    if (dragging_)
        move(event->globalPos() - dragPosition_);
    FrameBase::mouseMoveEvent(event);
}

void SnapImageViewer::mouseReleaseEvent(QMouseEvent *event)
{
    dragging_ = false;
    FrameBase::mouseReleaseEvent(event);
}

void SnapImageViewer::wheelEvent(QWheelEvent *event)
{
    // Ctrl must be the sole modifier: with Ctrl and Shift together the event goes to the base
    // class.
    if (event->modifiers() == Qt::ControlModifier) {
        if (event->angleDelta().y() > 0)
            slot_zoomIn();
        else
            slot_zoomOut();
        event->accept();
        return;
    }
    FrameBase::wheelEvent(event);
}

bool SnapImageViewer::event(QEvent *event)
{
    if (event->type() == QEvent::Gesture) {
        auto *gesture = static_cast<QGestureEvent *>(event);
        if (auto *pinch = static_cast<QPinchGesture *>(gesture->gesture(Qt::PinchGesture))) {
            if (pinch->changeFlags() & QPinchGesture::ScaleFactorChanged) {
                // Just the direction of the pinch counts: each change of the factor is one step of
                // 1.1 or 0.9, however far the fingers moved.
                if (pinch->property("scaleFactor").toReal() > 1)
                    slot_zoomIn();
                else
                    slot_zoomOut();
            }
        }
        return true;
    }
    return FrameBase::event(event);
}

// Pans the enlarged picture by mouse. True consumes the event, false lets it go on to the label.
bool SnapImageViewer::panEvent(QMouseEvent *event)
{
    switch (event->type()) {
    case QEvent::MouseButtonPress:
        // Consuming the press keeps it from mousePressEvent, so dragging_ stays false and the
        // window does not move along with the picture.
        return true;
    case QEvent::MouseMove: {
        if (!(event->buttons() & Qt::LeftButton))
            return false;
        // The first move after the press, not the press itself, sets the starting point, and
        // nothing scrolls yet.
        if (!panStarted_) {
            panPosition_ = event->globalPos();
            panStarted_ = true;
            panMoved_ = false;
            return true;
        }
        const QPoint delta = event->globalPos() - panPosition_;
        // Nine pixels on either axis are still a still hand, ten start the pan. Once started,
        // smaller moves count as well.
        if (!panMoved_ && qAbs(delta.x()) <= kPanThreshold && qAbs(delta.y()) <= kPanThreshold)
            return false;
        panMoved_ = true;
        picture_->setCursor(Qt::SizeAllCursor);
        QScrollBar *horizontal = scrollArea_->horizontalScrollBar();
        QScrollBar *vertical = scrollArea_->verticalScrollBar();
        // Subtracting makes the picture follow the pointer: a move of 30 to the right lowers the
        // value by 30 and uncovers what lies to the left.
        horizontal->setValue(horizontal->value() - delta.x());
        vertical->setValue(vertical->value() - delta.y());
        // The next move is measured from here; otherwise the distance already scrolled would be
        // added again.
        panPosition_ = event->globalPos();
        return true;
    }
    case QEvent::MouseButtonRelease:
        // Ends the pan, so the next drag takes a new starting point and must pass the threshold
        // again.
        panStarted_ = false;
        picture_->setCursor(Qt::ArrowCursor);
        return false;
    default:
        return false;
    }
}

bool SnapImageViewer::eventFilter(QObject *watched, QEvent *event)
{
    if (watched != picture_)
        return FrameBase::eventFilter(watched, event);
    if (event->type() == QEvent::Paint) {
        // The label's pixmap stretched over the whole label, so a zoomed label shows it scaled.
        QPainter painter(picture_);
        if (const QPixmap *pixmap = picture_->pixmap())
            painter.drawPixmap(picture_->rect(), *pixmap);
        // Stops the label's own painting, which would draw the pixmap at its original size over
        // the stretched one.
        return true;
    }
    const QEvent::Type type = event->type();
    // While the picture fits the viewport, these events are left to the label and can reach the
    // window, which is then dragged instead.
    if ((type == QEvent::MouseButtonPress || type == QEvent::MouseMove || type == QEvent::MouseButtonRelease) &&
        pictureLargerThanViewport())
        return panEvent(static_cast<QMouseEvent *>(event));
    return FrameBase::eventFilter(watched, event);
}
