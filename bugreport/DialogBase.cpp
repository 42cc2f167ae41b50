#include "DialogBase.h"

#include <QCloseEvent>

DialogBase::DialogBase(QWidget *parent) : QDialog(parent) {}

int DialogBase::runModal()
{
    onInitDialog();
    return exec();
}

void DialogBase::onCommand(int, int id, LPARAM)
{
    if (id == IDOK || id == IDCANCEL)
        done(id);
}

bool DialogBase::nativeEvent(const QByteArray &eventType, void *message, long *result)
{
    if (eventType != "windows_generic_MSG")
        return QDialog::nativeEvent(eventType, message, result);
    auto *msg = static_cast<MSG *>(message);
    if (msg->message == WM_COMMAND) {
        onCommand(int((msg->wParam >> 16) & 0xFFFF), int(msg->wParam & 0xFFFF), msg->lParam);
        *result = 1;
        return true;
    }
    LRESULT value = 0;
    const bool handled = onMessage(msg, &value);
    *result = long(value);
    return handled;
}

void DialogBase::reject()
{
    onCommand(BN_CLICKED, IDCANCEL, 0);
}

void DialogBase::closeEvent(QCloseEvent *event)
{
    event->ignore();
    onCommand(BN_CLICKED, IDCANCEL, 0);
}
