#include "view/common/ToastTipManager.h"

#include "logtext/LoggedMessage.h"
#include "view/MainWindow.h"
#include "view/common/toasttip/ManualToastAction.h"
#include "view/common/toasttip/TipBarBase.h"

#include <QDebug>
#include <QTimer>

namespace {

const int kRowSpacing = 8;

} // namespace

ToastTipManager::~ToastTipManager()
{
    qDeleteAll(actions_);
}

void ToastTipManager::attach(QWidget *anchor, int topOffset, int horizontalOffset)
{
    reset();
    anchor_ = anchor;
    attached_ = anchor != nullptr;
    topOffset_ = topOffset;
    horizontalOffset_ = horizontalOffset;
}

void ToastTipManager::setReady()
{
    if (anchor_)
        ready_ = true;
}

void ToastTipManager::deleteLiveWidgets()
{
    for (const ToastTipItem &tip : qAsConst(tips_)) {
        if (tip.widget) {
            tip.widget->clearTip();
            tip.widget->deleteLater();
        }
    }
    tips_.clear();
    autoCloseQueue_.clear();
}

void ToastTipManager::reset()
{
    // Also after the anchor has gone: its toasts went with it, and their entries and actions
    // must not outlive them.
    if (!attached_)
        return;
    deleteLiveWidgets();
    qDeleteAll(actions_);
    actions_.clear();
    ready_ = false;
}

void ToastTipManager::setTopOffset(int topOffset)
{
    if (!anchor_)
        return;
    topOffset_ = topOffset;
    for (ToastTipItem &tip : tips_)
        tip.dirty = true;
    if (!tips_.isEmpty())
        refreshTipsDisplay();
}

void ToastTipManager::setHorizontalOffset(int offset)
{
    if (offset == horizontalOffset_)
        return;
    horizontalOffset_ = offset;
    if (tips_.isEmpty())
        return;
    for (ToastTipItem &tip : tips_)
        tip.dirty = true;
    refreshTipsDisplay();
}

int ToastTipManager::makeToast(EToastTipType kind, const QString &text, int durationMs, ManualToastAction *action)
{
    if (!anchor_ || !ready_)
        return 0;
    // An action has at most one toast at a time.
    if (action && action->isShown())
        return 0;
    const auto indexed = textIndex_.constFind(text);
    if (indexed != textIndex_.constEnd())
        closeTip(indexed.value());

    int posY = topOffset_;
    for (const ToastTipItem &tip : qAsConst(tips_)) {
        if (tip.widget)
            posY += tip.widget->height() + kRowSpacing;
    }
    const int id = nextId_;
    auto *widget = new TipBarBase(anchor_, posY, horizontalOffset_, action);
    tips_.append({id, kind, widget, true, posY, action});
    widget->showTip(false, text);
    textIndex_.insert(text, id);

    if (kind == AutoCloseToast) {
        autoCloseQueue_.append(id);
        // Each timer closes its own toast: closing the oldest queued one instead would end a long
        // toast at the expiry of a shorter one made after it.
        QTimer::singleShot(durationMs, this, [this, id] { autoCloseTip(id); });
    } else if (kind == ManualToast && action) {
        action->setShown();
    }
    // Toast texts carry names and texts from peers and pages.
    qDebug().noquote()
        << QStringLiteral("ToastTipManager::makeToast,index:%1,%2,%3").arg(id).arg(kind).arg(loggedMessage(text));
    ++nextId_;
    refreshTipsDisplay();
    return id;
}

void ToastTipManager::refreshTipsDisplay()
{
    const MainWindow *mainWindow = MainWindow::instance();
    if (!mainWindow)
        return;
    const bool visible = !mainWindow->isMinimized();
    for (int i = 0; i < tips_.size(); ++i) {
        ToastTipItem &tip = tips_[i];
        if (!tip.widget)
            continue;
        const int posY = topOffset_ + i * (tip.widget->height() + kRowSpacing);
        if (!tip.dirty)
            continue;
        tip.posY = posY;
        tip.widget->setPosY(posY);
        tip.widget->setHorizontalOffset(horizontalOffset_);
        tip.widget->showTip(visible, tip.widget->text());
        // A toast held back while the main window is minimised is shown at a later refresh.
        tip.dirty = !visible;
        qDebug().noquote() << QStringLiteral("ToastTipManager::refresh,index:%1,type:%2,posY:%3")
                                  .arg(tip.id)
                                  .arg(tip.kind)
                                  .arg(posY);
    }
}

void ToastTipManager::closeTip(int id)
{
    if (!anchor_)
        return;
    qDebug().noquote() << QStringLiteral("ToastTipManager::closeTip,id:%1").arg(id);
    int index = -1;
    for (int i = 0; i < tips_.size(); ++i) {
        if (tips_.at(i).id == id) {
            index = i;
            break;
        }
    }
    if (index < 0) {
        qDebug().noquote() << QStringLiteral("ToastTipManager::closeTip,not found:%1").arg(id);
        return;
    }
    bool moved = false;
    int k = 0;
    for (int i = index + 1; i < tips_.size(); ++i) {
        ToastTipItem &later = tips_[i];
        if (!later.widget)
            continue;
        later.posY = tips_.at(index).posY + k * (later.widget->height() + kRowSpacing);
        later.dirty = true;
        moved = true;
        ++k;
    }
    const ToastTipItem closed = tips_.at(index);
    if (closed.widget) {
        closed.widget->clearTip();
        closed.widget->deleteLater();
        tips_.removeAt(index);
        for (auto it = textIndex_.begin(); it != textIndex_.end(); ++it) {
            if (it.value() == id) {
                textIndex_.erase(it);
                break;
            }
        }
    }
    if (moved) {
        qDebug() << "ToastTipManager::closeTip,need refresh";
        refreshTipsDisplay();
    }
}

void ToastTipManager::updateTipText(int id, const QString &text)
{
    if (!anchor_)
        return;
    for (const ToastTipItem &tip : qAsConst(tips_)) {
        if (tip.id == id && tip.widget) {
            tip.widget->setText(text);
            break;
        }
    }
    qDebug().noquote() << QStringLiteral("ToastTipManager::updateTipText,id:%1,%2").arg(id).arg(loggedMessage(text));
}

bool ToastTipManager::isToastShown(const QString &text) const
{
    for (const ToastTipItem &tip : tips_) {
        if (tip.widget && tip.widget->text() == text && tip.widget->isVisible())
            return true;
    }
    return false;
}

void ToastTipManager::raiseTips()
{
    for (const ToastTipItem &tip : qAsConst(tips_)) {
        if (tip.widget)
            tip.widget->raise();
    }
}

void ToastTipManager::clearTips()
{
    closeAllManualToasts();
    deleteLiveWidgets();
    refreshTipsDisplay();
}

ManualToastAction *ToastTipManager::manualToastAction(const QString &key, const QString &buttonText)
{
    if (ManualToastAction *existing = findToast(key))
        return existing;
    auto *action = new ManualToastAction(key, buttonText);
    connect(action, &ManualToastAction::signal_close, this, &ToastTipManager::manualCloseTip);
    connect(action, &ManualToastAction::signal_doAction, this, &ToastTipManager::manualToastActionDone);
    actions_.append(action);
    return action;
}

ManualToastAction *ToastTipManager::findToast(const QString &key) const
{
    for (ManualToastAction *action : actions_) {
        if (action->key() == key)
            return action;
    }
    return nullptr;
}

void ToastTipManager::closeToastByKey(const QString &key)
{
    if (ManualToastAction *action = findToast(key))
        action->close();
}

void ToastTipManager::closeAllManualToasts()
{
    const QList<ManualToastAction *> actions = actions_;
    for (ManualToastAction *action : actions)
        action->close();
}

void ToastTipManager::autoCloseTip(int id)
{
    // A toast closed or cleared meanwhile has left the queue.
    if (!autoCloseQueue_.contains(id))
        return;
    qDebug().noquote() << QStringLiteral("ToastTipManager::autoCloseTip:%1").arg(id);
    closeTip(id);
    autoCloseQueue_.removeOne(id);
}

void ToastTipManager::manualCloseTip(ManualToastAction *action)
{
    for (const ToastTipItem &tip : qAsConst(tips_)) {
        if (tip.action == action) {
            closeTip(tip.id);
            return;
        }
    }
}

void ToastTipManager::manualToastActionDone(ManualToastAction *action)
{
    if (action)
        action->close();
}
