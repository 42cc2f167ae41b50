#pragma once
// What the utilities' window shortcuts (ViewUtility) and the lower layers ask of the client's
// windows: the main window, its one modal dialog at a time, the message dialog and the toasts.
// The utilities stand below the views and know none of them; the views implement this interface
// and the client hands it down once, as its library loads (ClientContextHosts.cpp). The base
// answers as if there were no window: none is shown, no dialog opens, no toast. Main thread only.
#include "utils/viewutility/ToastTipType.h"

#include <QString>

class QDialog;
class QWidget;

class WindowHost
{
public:
    enum class MessageKind { Tip, Inquiry };

    virtual ~WindowHost() = default;

    // The main window; null without one.
    virtual QWidget *mainWindow() const;
    // The main window when it is visible, else the start page when that is; null otherwise.
    virtual QWidget *visibleWindow() const;
    virtual void restoreMainWindowIfMinimized();

    // The main window runs one modal dialog at a time: false without a main window or while one
    // is registered; a dialog registers itself for its run and unregisters (null) after it.
    virtual bool canOpenModalDialog() const;
    virtual void setModalDialog(QDialog *dialog);

    // The client's message dialog: a tip (OK) or an inquiry (OK and cancel) showing the text and,
    // when not empty, the content. The caller owns it. Null when it cannot be made.
    virtual QDialog *createMessageDialog(MessageKind kind, const QString &text, const QString &content,
                                         bool centreOnMainWindow, QWidget *parent);
    // Runs a dialog of createMessageDialog modally, first waiting while another modal dialog is
    // open; true only when it was shown and answered with OK.
    virtual bool execMessageDialog(QDialog *dialog);

    // Toasts; the text may be a UI text key. 0: no toast was shown.
    virtual int showToast(EToastTipType kind, const QString &text, int durationMs);
    virtual void closeToast(int id);
    virtual void updateToastText(int id, const QString &text);
};

// The client's host once handed down, else the base.
WindowHost &windowHost();
void setWindowHost(WindowHost *host);
