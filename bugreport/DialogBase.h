#pragma once
// The base of the bug reporter's dialogs, shaped like a dialog procedure.
#include "win32/Win32Types.h"

#include <QDialog>

// The base of the program's dialogs: WM_INITDIALOG and WM_COMMAND go to their own operations,
// every other message to onMessage; the dialog ends with the command's id for IDOK and IDCANCEL.
class DialogBase : public QDialog
{
public:
    explicit DialogBase(QWidget *parent = nullptr);

    // Shows the dialog modally and returns its end value.
    int runModal();

protected:
    virtual bool onMessage(MSG *message, LRESULT *result) = 0;
    virtual void onInitDialog() = 0;
    virtual void onCommand(int notification, int id, LPARAM control);

    bool nativeEvent(const QByteArray &eventType, void *message, long *result) override;
    // Escape and the close box are IDCANCEL, as the dialog manager sends them.
    void reject() override;
    void closeEvent(QCloseEvent *event) override;
};
