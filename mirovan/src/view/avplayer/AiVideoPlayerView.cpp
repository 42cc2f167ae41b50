#include "view/avplayer/AiVideoPlayerView.h"

#include "adapter/business/HostUrlCenter.h"
#include "adapter/docadapter/webaiadapter/WebAiAdapter.h"
#include "view/MainWindow.h"
#include "view/common/FrameBase.h"

#include <QDebug>
#include <QEvent>
#include <QFontMetrics>
#include <QKeyEvent>
#include <QLabel>
#include <QSlider>
#include <QMouseEvent>
#include <QVBoxLayout>

namespace {
constexpr int kMinimumWidth = 368;
constexpr int kMinimumHeight = 207; // 368 / 16 x 9
constexpr int kBorder = 5;

// Heights and widths at 16:9, from whole numbers so 368 gives exactly 207.
int heightFor(int width)
{
    return int(width * 9 / 16.0);
}
int widthFor(int height)
{
    return int(height * 16 / 9.0);
}

// Edges as the mouse sizing numbers them (1 top, 2 bottom, 4 left, 8 right) and as the sizing
// rectangle's correction takes them.
int sizingEdge(int edge)
{
    switch (edge) {
    case 1:
        return 3;
    case 2:
        return 6;
    case 4:
        return 1;
    case 8:
        return 2;
    default:
        return 0;
    }
}
} // namespace

AiVideoPlayerView::AiVideoPlayerView(QWidget *parent, bool controllable) : VideoPlayerView(parent, controllable)
{
    qInfo() << "AiVideoPlayerView::AiVideoPlayerView: ";
}

AiVideoPlayerView::~AiVideoPlayerView()
{
    qInfo() << "AiVideoPlayerView::~AiVideoPlayerView: ";
    delete pageAdapter_;
}

void AiVideoPlayerView::setupUi()
{
    VideoPlayerView::setupUi();
    // Full screen is entered by the document item; the button stays out of sight.
    if (fullScreenButton_)
        fullScreenButton_->hide();
    // The page lies between the video and the controls.
    pageLayer_ = new FrameBase(videoFrame_);
    pageLayer_->setAttribute(Qt::WA_TranslucentBackground);
    pageLayer_->setTopLevelWindow(true, false);
    pageLayer_->installEventFilter(this);
    auto *layout = new QVBoxLayout(pageLayer_);
    layout->setContentsMargins(0, 0, 0, 0);
    layout->setSpacing(0);
    pageFrame_ = new QFrame(pageLayer_);
    pageFrame_->setStyleSheet(QStringLiteral("background-color: rgba(255, 255, 255, 0);"));
    pageFrame_->setSizePolicy(QSizePolicy::Expanding, QSizePolicy::Expanding);
    pageFrame_->setMouseTracking(true);
    pageFrame_->installEventFilter(this);
    layout->addWidget(pageFrame_);
    pageAdapter_ = new WebAiAdapter(QStringLiteral("aidocId"), pageFrame_);
    connect(pageAdapter_, &WebAiAdapter::signal_updateAISlider, this, &AiVideoPlayerView::slot_updateAISlider);
    controlLayer_->raise();
    placePageLayer();
    if (MainWindow *main = MainWindow::instance())
        connect(main, &MainWindow::signal_windowStateChanged, this, &AiVideoPlayerView::windowStateChanged);
}

bool AiVideoPlayerView::open(const QString &urls)
{
    if (pageAdapter_)
        pageAdapter_->openPresentation(HostUrlCenter::instance()->getUrl(QStringLiteral("startPageUrl")) +
                                       QStringLiteral("interactive/voice-follow"));
    return VideoPlayerView::open(urls);
}

void AiVideoPlayerView::show()
{
    qInfo() << "AiVideoPlayerView::show()";
    VideoPlayerView::show();
    if (pageAdapter_) {
        qInfo() << "AiVideoPlayerView::show() webAdapter";
        pageAdapter_->updateLayout(false);
        pageAdapter_->show();
    }
}

void AiVideoPlayerView::hide()
{
    qInfo() << "AiVideoPlayerView::hide()";
    VideoPlayerView::hide();
}

void AiVideoPlayerView::playFinished()
{
    qInfo() << "AiVideoPlayerView::playFinished()";
    // The bars come back at the end, so the idle timer keeps running.
    AVPlayerBaseView::playFinished();
    loaded_ = true;
    updatePlayButton();
    mouseMoved();
}

void AiVideoPlayerView::reset()
{
    VideoPlayerView::reset();
    qInfo() << "AiVideoPlayerView::reset()";
    if (footerBar_)
        footerBar_->show();
    if (headerBar_)
        headerBar_->show();
}

void AiVideoPlayerView::setVisible(bool visible)
{
    VideoPlayerView::setVisible(visible);
    if (pageLayer_)
        pageLayer_->setVisible(visible);
}

void AiVideoPlayerView::placePageLayer()
{
    if (!pageLayer_ || !videoFrame_)
        return;
    if (pageLayer_->isWindow())
        pageLayer_->move(videoFrame_->isWindow() ? videoFrame_->pos() : videoFrame_->mapToGlobal(QPoint(0, 0)));
    pageLayer_->resize(videoFrame_->size());
    if (pageAdapter_)
        pageAdapter_->updateLayout(false);
}

void AiVideoPlayerView::resizeEvent(QResizeEvent *event)
{
    VideoPlayerView::resizeEvent(event);
    // The AI view's title uses the label's whole width.
    if (titleLabel_)
        titleLabel_->setText(
            QFontMetrics(titleLabel_->font()).elidedText(title_, Qt::ElideRight, titleLabel_->width()));
    placePageLayer();
}

void AiVideoPlayerView::moveEvent(QMoveEvent *event)
{
    // The windows follow the view; unlike the video view a move is not pulled back into the host.
    AVPlayerBaseView::moveEvent(event);
    placeWindows();
    placePageLayer();
}

void AiVideoPlayerView::windowStateChanged(Qt::WindowStates windowState)
{
    if ((windowState & Qt::WindowMinimized) || !isVisible())
        return;
    for (QWidget *layer : {static_cast<QWidget *>(controlLayer_), static_cast<QWidget *>(pageLayer_)}) {
        if (!layer)
            continue;
        layer->setAttribute(Qt::WA_Mapped);
        layer->update();
    }
}

void AiVideoPlayerView::slot_updateAISlider(int msec)
{
    seek(qlonglong(msec / 1000.0));
}

bool AiVideoPlayerView::eventFilter(QObject *watched, QEvent *event)
{
    if (event->type() == QEvent::MouseMove && (watched == pageLayer_ || watched == pageFrame_))
        mouseMoved();
    // Outside a drag, or in full screen, a move over the controls is only a sign of life.
    if (controllable_ && watched == overlay_ && event->type() == QEvent::MouseMove && (!dragging_ || isFullScreen())) {
        mouseMoved();
        return true;
    }
    if (controllable_ && watched == slider_ && event->type() == QEvent::KeyRelease) {
        const int key = static_cast<QKeyEvent *>(event)->key();
        if (key == Qt::Key_Left || key == Qt::Key_Right)
            idleTicks_ = 0;
    }
    // A follower's window is raised by a click on its controls too, as the video view's are: a
    // click brings a window forward in any case.
    return VideoPlayerView::eventFilter(watched, event);
}

// ---- full screen and sizing ----

QRect AiVideoPlayerView::centredFullScreenRect(const QRect &host)
{
    int height = host.height();
    int width = int(host.height() * 16 / 9.0);
    if (width > host.width()) {
        width = host.width();
        height = int(host.width() * 9 / 16.0);
    }
    return QRect(host.left() + ((host.width() - width) >> 1), host.top() + ((host.height() - height) >> 1), width,
                 height);
}

int AiVideoPlayerView::hitTest(const QPoint &p, const QSize &size)
{
    int code = 2;
    if (p.x() > size.width() - kBorder)
        code = 11;
    if (p.y() > size.height() - kBorder)
        code = 15;
    if (p.y() > 0 && p.y() < kBorder)
        code = 12;
    if (p.x() > 0 && p.x() < kBorder)
        code = 10;
    return code;
}

// There are no native hit-test and sizing messages: the video view's mouse edge sizing stands in,
// with edgeAt as the hit test and sizedByEdge as the sizing correction. Its geometry is applied
// at once, so the windows already follow and the end of sizing announces the geometry directly.
int AiVideoPlayerView::edgeAt(const QPoint &point) const
{
    // Only a controlling view out of full screen is sized by its edges.
    if (!controllable_ || fullScreen_ || childAt(point))
        return 0;
    switch (hitTest(point, size())) {
    case 10:
        return 4;
    case 11:
        return 8;
    case 12:
        return 1;
    case 15:
        return 2;
    default:
        return 0;
    }
}

QRect AiVideoPlayerView::sizedByEdge(const QRect &frame, int edge, const QPoint &cursor) const
{
    return keepAspectOnSizing(sizingEdge(edge), frame, frame, cursor, hostRect());
}

QRect AiVideoPlayerView::keepAspectOnSizing(int edge, const QRect &sizing, const QRect &current, const QPoint &cursor,
                                            const QRect &bounds)
{
    const int b0x = bounds.left(), b0y = bounds.top();
    const int b1x = b0x + bounds.width(), b1y = b0y + bounds.height();
    int left = sizing.left(), top = sizing.top();
    int right = sizing.left() + sizing.width(), bottom = sizing.top() + sizing.height();
    const int currentLeft = current.left(), currentTop = current.top();
    const int currentRight = current.left() + current.width(), currentBottom = current.top() + current.height();
    switch (edge) {
    case 2: // right
        right = cursor.x() - left <= kMinimumWidth ? currentLeft + kMinimumWidth : cursor.x();
        right = qMin(right, b1x);
        bottom = top + heightFor(right - left);
        if (bottom > b1y) {
            bottom = b1y;
            right = left + widthFor(bottom - top);
        }
        break;
    case 6: // bottom
        bottom = cursor.y() - top <= kMinimumHeight ? top + kMinimumHeight : cursor.y();
        bottom = qMin(bottom, b1y);
        right = left + widthFor(bottom - top);
        if (right > b1x) {
            right = b1x;
            bottom = top + heightFor(right - left);
        }
        break;
    case 1: // left
        left = right - cursor.x() <= kMinimumWidth ? currentRight - kMinimumWidth : cursor.x();
        left = qMax(left, b0x);
        top = bottom - heightFor(right - left);
        if (top < b0y) {
            top = currentTop;
            left = currentLeft;
        }
        break;
    case 3: // top
        top = bottom - cursor.y() <= kMinimumHeight ? currentBottom - kMinimumHeight : cursor.y();
        top = qMax(top, b0y);
        left = right - widthFor(bottom - top);
        if (left < b0x) {
            top = currentTop;
            left = currentLeft;
        }
        break;
    default:
        break;
    }
    return QRect(left, top, right - left, bottom - top);
}
