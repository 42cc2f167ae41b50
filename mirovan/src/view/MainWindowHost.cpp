/*
 * Puts the main window, its start page, the message dialog and the toasts behind the WindowHost
 * interface, so callers need nothing but that interface. The single host keeps no window pointer:
 * its window methods ask MainWindow::instance() at each call and answer null or false, or do
 * nothing, when there is none. A message takes two calls, createMessageDialog to build the dialog
 * and execMessageDialog to run it and turn the answer into a bool.
 */
#include "view/MainWindowHost.h"

#include "utils/viewutility/WindowHost.h"
#include "view/MainWindow.h"
#include "view/SchedulePage.h"
#include "view/common/ToastTipManager.h"
#include "view/dialog/ConfirmDialog.h"

namespace {

class MainWindowHost final : public WindowHost
{
public:
    QWidget *mainWindow() const override { return MainWindow::instance(); }

    QWidget *visibleWindow() const override
    {
        MainWindow *window = MainWindow::instance();
        if (!window)
            return nullptr;
        // The main window wins when both are visible; null means that neither is on screen.
        if (window->isVisible())
            return window;
        SchedulePage *page = window->startPage();
        return page && page->isVisible() ? page : nullptr;
    }

    void restoreMainWindowIfMinimized() override
    {
        MainWindow *window = MainWindow::instance();
        if (window && window->isMinimized())
            window->restore();
    }

    bool canOpenModalDialog() const override
    {
        // Without a main window the answer is no, so no modal dialog is opened then.
        const MainWindow *window = MainWindow::instance();
        return window && window->hasNoModalDialog();
    }

    void setModalDialog(QDialog *dialog) override
    {
        if (MainWindow *window = MainWindow::instance())
            window->setModalDialog(dialog);
    }

    QDialog *createMessageDialog(MessageKind kind, const QString &text, const QString &content,
                                 bool centreOnMainWindow, QWidget *parent) override
    {
        ConfirmDialog *dialog = ConfirmDialog::create(
            parent, kind == MessageKind::Tip ? ConfirmDialog::TipKind : ConfirmDialog::InquiryKind,
            centreOnMainWindow, {}, {});
        dialog->setText(text);
        if (!content.isEmpty())
            dialog->setContent(content);
        return dialog;
    }

    bool execMessageDialog(QDialog *dialog) override
    {
        // Null or a dialog of another class fails the cast and counts as a refusal, without being
        // run.
        auto *message = qobject_cast<ConfirmDialog *>(dialog);
        if (!message)
            return false;
        // False also when the dialog was deleted while open: then there is no answer to read.
        return message->execWaiting() && message->isOk();
    }

    int showToast(EToastTipType kind, const QString &text, int durationMs) override
    {
        return ToastTipManager::instance()->makeToast(kind, text, durationMs, nullptr);
    }
    void closeToast(int id) override { ToastTipManager::instance()->closeTip(id); }
    void updateToastText(int id, const QString &text) override
    {
        ToastTipManager::instance()->updateTipText(id, text);
    }
};

} // namespace

WindowHost *mainWindowHost()
{
    // Never deleted: a shortcut may still be called while the process ends.
    static MainWindowHost *const host = new MainWindowHost;
    return host;
}
