#include "view/common/ToastTipManager.h"

#include "utils/uisettings/UISettings.h"
#include "view/MainWindow.h"

#include <QDebug>
#include <QLabel>
#include <QTimer>

#include <algorithm>

namespace {

const int kTopOffset = 20;
const int kRowHeight = 36;
const int kRowSpacing = 8;

// A text that is a UI text key shows the key's text.
QString displayText(const QString &text)
{
    const QString keyed = UISettings::instance()->getString(text);
    return keyed.isEmpty() ? text : keyed;
}

} // namespace

int ToastTipManager::makeToast(EToastTipType kind, const QString &text, int durationMs, ManualToastAction *action)
{
    Q_UNUSED(action)
    MainWindow *anchor = MainWindow::instance();
    if (!anchor) {
        qWarning().noquote() << QStringLiteral("ToastTipManager::makeToast,no main window:") + text;
        return 0;
    }
    const int id = nextId_++;
    auto *label = new QLabel(displayText(text), anchor);
    label->setObjectName(QStringLiteral("toastTip"));
    label->setAlignment(Qt::AlignCenter);
    label->setAttribute(Qt::WA_TransparentForMouseEvents);
    label->setFixedHeight(kRowHeight);
    tips_.append({id, label});
    qDebug().noquote() << QStringLiteral("ToastTipManager::makeToast,index:%1,%2,%3").arg(id).arg(kind).arg(text);
    if (kind == AutoCloseToast)
        QTimer::singleShot(durationMs, this, [this, id] { closeTip(id); });
    placeTips();
    label->show();
    return id;
}

void ToastTipManager::closeTip(int id)
{
    for (int i = 0; i < tips_.size(); ++i) {
        QLabel *label = tips_.at(i).widget;
        if (tips_.at(i).id != id || !label)
            continue;
        label->deleteLater();
        tips_.removeAt(i);
        placeTips();
        return;
    }
    qDebug().noquote() << QStringLiteral("ToastTipManager::closeTip,not found:%1").arg(id);
}

void ToastTipManager::updateTipText(int id, const QString &text)
{
    qDebug().noquote() << QStringLiteral("ToastTipManager::updateTipText,id:%1,%2").arg(id).arg(text);
    for (const Tip &tip : qAsConst(tips_)) {
        if (tip.id == id && tip.widget) {
            tip.widget->setText(displayText(text));
            placeTips();
            return;
        }
    }
}

void ToastTipManager::placeTips()
{
    // Toasts die with the main window; their entries go too.
    tips_.erase(std::remove_if(tips_.begin(), tips_.end(), [](const Tip &tip) { return tip.widget.isNull(); }),
                tips_.end());
    // Rows from the top of the main window, each toast horizontally centred over it.
    int row = 0;
    for (const Tip &tip : qAsConst(tips_)) {
        QLabel *label = tip.widget;
        label->adjustSize();
        label->setFixedHeight(kRowHeight);
        const QWidget *anchor = label->parentWidget();
        label->move((anchor->width() - label->width()) / 2, kTopOffset + row * (kRowHeight + kRowSpacing));
        label->raise();
        ++row;
    }
}
