#include "view/common/autolayout/AutoLayoutView.h"

#include "ClientContext.h"
#include "adapter/imsession/NotificationCenter.h"
#include "model/ClassEntry.h"
#include "utils/uisettings/UISettings.h"
#include "view/previewframe/FloatPreviewAutoAdjustMgr.h"

#include <QDebug>
#include <QFrame>
#include <QHBoxLayout>
#include <QPushButton>
#include <QTimerEvent>

namespace {

const char kBackgroundStyle[] = "QFrame{border:none;border-radius:21px;background:rgba(0, 0, 0, 0.5);}";
const char kSelectedStyle[] =
    "QPushButton{border:none;border-radius:18px;background:#5fa2ee;font-size:14px;color:#fefefe;}";
// The hover colour keeps its "#": without it the rule is invalid and hovering shows nothing.
const char kUnselectedStyle[] =
    "QPushButton{border:none;color:#fefefe;background:transparent;font-size:14px;border-radius:18px;}"
    "QPushButton:hover{border:none;color:#fefefe;background:#5fa2ee;font-size:14px;border-radius:18px;}";
const char kAdaptiveValue[] = "LayoutAdjust";
const char kFreeValue[] = "LayoutFree";
const int kHideDelayMs = 5000;

} // namespace

AutoLayoutView::AutoLayoutView(QWidget *parent)
    : FrameBase(parent)
{
}

QString AutoLayoutView::choiceKey()
{
    ClientContext *context = ClientContext::instance();
    ClassEntry *entry = context ? context->getCurrentClass() : nullptr;
    return entry ? entry->getClassUniqueId() + QStringLiteral("autoAjust") : QString();
}

void AutoLayoutView::initView()
{
    setAttribute(Qt::WA_TranslucentBackground);
    setTopLevelWindow(true, true);
    setAttribute(Qt::WA_DeleteOnClose);
    setSizePolicy(QSizePolicy::Fixed, QSizePolicy::Fixed);
    setFixedSize(250, 42);
    setContentsMargins(0, 0, 0, 0);

    auto *background = new QFrame(this);
    background->setGeometry(0, 0, 250, 42);
    background->show();
    background->setStyleSheet(QString::fromLatin1(kBackgroundStyle));
    background->setContentsMargins(0, 0, 0, 0);
    auto *outer = new QHBoxLayout(this);
    outer->setSpacing(0);
    outer->setContentsMargins(0, 0, 0, 0);
    outer->addWidget(background);

    auto *buttons = new QHBoxLayout(background);
    buttons->setSpacing(0);
    buttons->setContentsMargins(0, 0, 0, 0);
    UISettings *ui = UISettings::instance();
    freeButton_ = new QPushButton(ui->getString(QStringLiteral("layoutfree")), background);
    freeButton_->setFixedSize(122, 36);
    adaptiveButton_ = new QPushButton(ui->getString(QStringLiteral("layoutauto")), background);
    adaptiveButton_->setFixedSize(122, 36);
    buttons->addWidget(freeButton_);
    buttons->addWidget(adaptiveButton_);

    ClientContext *context = ClientContext::instance();
    const QString saved = context ? context->getRuntimeValue(choiceKey()) : QString();
    adaptive_ = saved == QLatin1String(kAdaptiveValue);
    FloatPreviewAutoAdjustMgr::instance()->setModeFlag(adaptive_);
    applyButtonStyles();

    connect(adaptiveButton_, &QPushButton::clicked, this, &AutoLayoutView::slot_AutoLayoutClick);
    connect(freeButton_, &QPushButton::clicked, this, &AutoLayoutView::slot_FreeLayoutClick);
    connect(NotificationCenter::instance(), &NotificationCenter::signal_FloatPreviewDragStatus, this,
            &AutoLayoutView::slot_FloatPreviewStatusChange);
}

void AutoLayoutView::applyButtonStyles()
{
    adaptiveButton_->setStyleSheet(QString::fromLatin1(adaptive_ ? kSelectedStyle : kUnselectedStyle));
    freeButton_->setStyleSheet(QString::fromLatin1(adaptive_ ? kUnselectedStyle : kSelectedStyle));
}

void AutoLayoutView::setAutoAdjust(bool adaptive)
{
    qDebug() << "AutoLayoutView::setAutoAdjust bisAutoAdjust:" << adaptive;
    if (adaptive == adaptive_)
        return;
    adaptive_ = adaptive;
    if (freeButton_)
        applyButtonStyles();
    FloatPreviewAutoAdjustMgr::instance()->setIsAutoAdjustOn(adaptive);
}

void AutoLayoutView::slot_AutoLayoutClick()
{
    if (!adaptive_)
        emit NotificationCenter::instance()->signal_AutoAdjustLayoutStatuChange(true);
    setAutoAdjust(true);
    if (ClientContext *context = ClientContext::instance())
        context->setRuntimeValue(choiceKey(), QString::fromLatin1(kAdaptiveValue));
}

void AutoLayoutView::slot_FreeLayoutClick()
{
    if (adaptive_)
        emit NotificationCenter::instance()->signal_AutoAdjustLayoutStatuChange(false);
    setAutoAdjust(false);
    if (ClientContext *context = ClientContext::instance())
        context->setRuntimeValue(choiceKey(), QString::fromLatin1(kFreeValue));
}

void AutoLayoutView::showView()
{
    ClientContext *context = ClientContext::instance();
    const int mode = context ? context->getClassMode() : 0;
    if (mode != 2 && mode != 4)
        return;
    if (!dragging_)
        restartHideTimer();
    show();
    raise();
}

void AutoLayoutView::slot_FloatPreviewStatusChange(bool bisDrag)
{
    dragging_ = bisDrag;
    if (bisDrag) {
        showView();
        killHideTimer();
    } else {
        restartHideTimer();
    }
}

void AutoLayoutView::restartHideTimer()
{
    killHideTimer();
    hideTimer_ = startTimer(kHideDelayMs, Qt::CoarseTimer);
}

void AutoLayoutView::killHideTimer()
{
    if (hideTimer_ != 0) {
        killTimer(hideTimer_);
        hideTimer_ = 0;
    }
}

void AutoLayoutView::timerEvent(QTimerEvent *event)
{
    if (event->timerId() != hideTimer_) {
        FrameBase::timerEvent(event);
        return;
    }
    killHideTimer();
    hide();
}

void AutoLayoutView::enterEvent(QEvent *event)
{
    FrameBase::enterEvent(event);
    killHideTimer();
}

void AutoLayoutView::leaveEvent(QEvent *event)
{
    FrameBase::leaveEvent(event);
    restartHideTimer();
}
