#pragma once
// Process-wide owner of the toasts: small text bars stacked over the main window, each known by
// an id so that it can be closed or given a new text later.
#include "utils/SafeSingleton.h"

#include <QObject>
#include <QPointer>
#include <QVector>

class QLabel;
class ManualToastAction;

// How a toast ends.
enum EToastTipType {
    AutoCloseToast = 0, // closed after the given milliseconds
    StayToast = 1,      // stays until closed by id
    ManualToast = 2,    // stays until its action is done or closed
};

class ToastTipManager : public QObject, public SafeSingleton<ToastTipManager>
{
    Q_OBJECT
public:
    // Shows the text (a UI text key is shown as its text) below the toasts already shown and
    // returns its id; 0 when there is no main window to show it over.
    int makeToast(EToastTipType kind, const QString &text, int durationMs, ManualToastAction *action);
    // Closes the toast and moves the ones below it up.
    void closeTip(int id);
    void updateTipText(int id, const QString &text);

private:
    friend class SafeSingleton<ToastTipManager>;
    ToastTipManager() = default;

    struct Tip
    {
        int id;
        QPointer<QLabel> widget; // owned by the main window
    };
    void placeTips();

    int nextId_ = 1;
    QVector<Tip> tips_;
};
