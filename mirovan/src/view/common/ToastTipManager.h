#pragma once
// Process-wide owner of the classroom's toasts: stacked one per row from a top offset over an
// anchor widget, horizontally centred, each known by an id so that it can be closed or given a
// new text later; a toast with the text of a live one replaces it. Toasts are made only while a
// class board has attached the manager and declared it ready. Main thread only.
#include "utils/SafeSingleton.h"
#include "utils/viewutility/ToastTipType.h"

#include <QList>
#include <QMap>
#include <QObject>
#include <QPointer>

class ManualToastAction;
class TipBarBase;
class QWidget;

class ToastTipManager : public QObject, public SafeSingleton<ToastTipManager>
{
    Q_OBJECT
public:
    // Set-up by the class board: the anchor is the parent of every toast; attach resets first.
    void attach(QWidget *anchor, int topOffset, int horizontalOffset);
    void setReady();
    // Deletes every toast and action; not ready afterwards. Ids go on counting.
    void reset();
    void setTopOffset(int topOffset);
    void setHorizontalOffset(int offset);

    // The text may be a UI text key. Returns the toast's id, or 0 when no toast was made (not
    // attached and ready, or the action's toast is already shown).
    int makeToast(EToastTipType kind, const QString &text, int durationMs, ManualToastAction *action);
    // Closes the toast and moves the ones below it up.
    void closeTip(int id);
    void updateTipText(int id, const QString &text);
    bool isToastShown(const QString &text) const;
    void raiseTips();
    // Closes every toast; the actions stay.
    void clearTips();
    void refreshTipsDisplay();

    // The action with the key, made (owned by the manager) when there is none yet.
    ManualToastAction *manualToastAction(const QString &key, const QString &buttonText);
    ManualToastAction *findToast(const QString &key) const;
    void closeToastByKey(const QString &key);
    void closeAllManualToasts();

private slots:
    // Called by the toast's own timer.
    void autoCloseTip(int id);
    void manualCloseTip(ManualToastAction *action);
    void manualToastActionDone(ManualToastAction *action);

private:
    friend class SafeSingleton<ToastTipManager>;
    ToastTipManager() = default;
    ~ToastTipManager() override;

    struct ToastTipItem
    {
        int id;
        EToastTipType kind;
        QPointer<TipBarBase> widget; // child of the anchor
        bool dirty;
        int posY;
        ManualToastAction *action;
    };
    void deleteLiveWidgets();

    int nextId_ = 1;
    QPointer<QWidget> anchor_;
    bool attached_ = false; // attach() was given an anchor, which may have gone since
    bool ready_ = false;
    int topOffset_ = 0;
    int horizontalOffset_ = 0;
    QList<ToastTipItem> tips_;
    QList<int> autoCloseQueue_; // kind-0 toasts whose timer has not run out
    QList<ManualToastAction *> actions_; // owned
    QMap<QString, int> textIndex_;
};
