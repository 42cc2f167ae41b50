#include "view/common/basedragview/BaseDragFrame.h"

#include "utils/uisettings/UISettings.h"
#include "utils/viewutility/ViewUtility.h"

#include <QLabel>
#include <QMouseEvent>
#include <QPainter>
#include <QToolButton>
#include <QVBoxLayout>

namespace {

const int kDragStripHeight = 35;
const int kCloseHolderSize = 15;
const int kCloseHolderMargin = 18;
const char kBackground[] = ":/bkg/images/backup_smallclass_chat.9.png";

} // namespace

BaseDragFrame::BaseDragFrame(QWidget *parent)
    : FrameBase(parent)
{
    setAttribute(Qt::WA_TranslucentBackground);
    setTopLevelWindow(true, false);
}

void BaseDragFrame::initFrame()
{
    setSizePolicy(QSizePolicy::Fixed, QSizePolicy::Fixed);
    setFixedSize(frameWidth_, frameHeight_);
    setAttribute(Qt::WA_DeleteOnClose);
    installEventFilter(this);
    background_.load(QString::fromLatin1(kBackground));

    auto *layout = new QVBoxLayout(this);
    layout->setContentsMargins(0, 0, 0, 0);
    layout->setSpacing(0);
    contentFrame_ = new QFrame(this);
    contentFrame_->setObjectName(QStringLiteral("contentWindow"));
    contentFrame_->setAttribute(Qt::WA_TranslucentBackground, false);
    contentFrame_->setSizePolicy(QSizePolicy::Fixed, QSizePolicy::Fixed);
    contentFrame_->setFixedSize(frameWidth_ - 2, frameHeight_ - 2);
    layout->addWidget(contentFrame_, 0, Qt::AlignCenter);
    contentFrame_->installEventFilter(this);

    if (!dragStrip_) {
        // Not in the layout: made after the content frame, it lies above it.
        dragStrip_ = new QFrame(this);
        dragStrip_->setObjectName(QStringLiteral("dragStrip"));
        dragStrip_->setSizePolicy(QSizePolicy::Expanding, QSizePolicy::Fixed);
        dragStrip_->setFixedHeight(kDragStripHeight);
        dragStrip_->setStyleSheet(QStringLiteral("background-color:rgba(0, 0, 0, 2);"));
        dragStrip_->installEventFilter(this);
        dragStrip_->move(0, 0);
    }
    if (showCloseButton_ && !closeHolder_) {
        closeHolder_ = new QFrame(this);
        closeHolder_->setObjectName(QStringLiteral("closeButtonHolder"));
        closeHolder_->setSizePolicy(QSizePolicy::Fixed, QSizePolicy::Fixed);
        closeHolder_->setFixedSize(kCloseHolderSize, kCloseHolderSize);
        auto *holderLayout = new QVBoxLayout(closeHolder_);
        holderLayout->setContentsMargins(0, 0, 0, 0);
        holderLayout->setSpacing(0);
        auto *closeButton = new QToolButton(closeHolder_);
        closeButton->setObjectName(QStringLiteral("closeWebUIButton"));
        closeButton->setToolTip(UISettings::instance()->getString(QStringLiteral("close")));
        closeButton->setStyleSheet(QStringLiteral("QToolTip{background-color:white;color:black;}"));
        closeButton->setSizePolicy(QSizePolicy::Expanding, QSizePolicy::Expanding);
        connect(closeButton, &QToolButton::clicked, this, &BaseDragFrame::slot_onCloseBtnClicked);
        holderLayout->addWidget(closeButton);
        closeHolder_->show();
    }
    initContent(contentFrame_);
}

void BaseDragFrame::showFrame()
{
    const bool wasVisible = isVisible();
    show();
    if (wasVisible)
        return;
    if (anchorWidget_)
        centerWidgetOnParent(this, anchorWidget_);
    else
        centerWidgetOnMainWindowScreen(this);
}

void BaseDragFrame::initContent(QWidget *content)
{
    auto *layout = new QVBoxLayout(content);
    layout->setContentsMargins(0, 0, 0, 0);
    layout->setSpacing(0);
    auto *label = new QLabel(QStringLiteral("this is demo"), content);
    label->setAlignment(Qt::AlignCenter);
    label->setSizePolicy(QSizePolicy::Expanding, QSizePolicy::Expanding);
    label->setStyleSheet(QStringLiteral("background-color:rgba(255, 0, 0, 100);border:2px groove rgba(0, 255, 0, 200);"));
    layout->addWidget(label);
}

void BaseDragFrame::onCloseClicked()
{
}

void BaseDragFrame::setCloseButtonVisible(bool visible)
{
    if (closeHolder_)
        closeHolder_->setVisible(visible);
}

void BaseDragFrame::slot_onCloseBtnClicked(bool)
{
    onCloseClicked();
    close();
}

void BaseDragFrame::moveInsideAnchor(QPoint target)
{
    if (anchorWidget_) {
        const QPoint anchorPos = anchorWidget_->mapToGlobal(QPoint(0, 0));
        const int aw = anchorWidget_->width();
        const int ah = anchorWidget_->height();
        // The far bound wins when the frame is larger than the anchor.
        target.setX(qMax(target.x(), anchorPos.x()));
        if (target.x() + width() > anchorPos.x() + aw)
            target.setX(anchorPos.x() + aw - width());
        target.setY(qMax(target.y(), anchorPos.y()));
        if (target.y() + height() > anchorPos.y() + ah)
            target.setY(anchorPos.y() + ah - height());
    }
    // Without a parent there are no parent coordinates to map into: the point is already the place.
    if ((windowFlags() & Qt::Window) || !parentWidget())
        move(target);
    else
        move(parentWidget()->mapFromGlobal(target));
}

bool BaseDragFrame::eventFilter(QObject *watched, QEvent *event)
{
    if (watched != dragStrip_ || !dragStrip_)
        return FrameBase::eventFilter(watched, event);
    switch (event->type()) {
    case QEvent::MouseButtonPress: {
        auto *mouse = static_cast<QMouseEvent *>(event);
        if (mouse->button() == Qt::LeftButton) {
            pressed_ = true;
            pressPos_ = mouse->pos();
        }
        break;
    }
    case QEvent::MouseMove: {
        if (!pressed_)
            return true;
        auto *mouse = static_cast<QMouseEvent *>(event);
        moveInsideAnchor(mouse->globalPos() - pressPos_);
        break;
    }
    case QEvent::MouseButtonRelease:
        pressed_ = false;
        break;
    default:
        break;
    }
    return FrameBase::eventFilter(watched, event);
}

void BaseDragFrame::paintEvent(QPaintEvent *)
{
    QPainter painter(this);
    background_.paint(painter, size(), "BaseDragFrame::paintEvent:");
}

void BaseDragFrame::resizeEvent(QResizeEvent *event)
{
    if (dragStrip_) {
        dragStrip_->move(0, 0);
        dragStrip_->resize(width(), kDragStripHeight);
    }
    if (closeHolder_)
        closeHolder_->move(width() - closeHolder_->width() - kCloseHolderMargin, kCloseHolderMargin);
    FrameBase::resizeEvent(event);
}
