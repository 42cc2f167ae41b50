/*
 * Shows a Windows style message box through QMessageBox, or hands the request to a replacement
 * handler if one is set. The type's bits choose icon and buttons, and the button pressed is mapped
 * back to its Windows id.
 */
#include "win/MessageBox.h"

#include "win/Window.h"

#include <QMessageBox>

namespace {

// The one handler shared by MessageBoxW and its setter, created empty on first use.
legacy::MessageBoxHandler &handler()
{
    static legacy::MessageBoxHandler h;
    return h;
}

} // namespace

int MessageBoxW(HWND owner, LPCWSTR text, LPCWSTR caption, UINT type)
{
    const QString body = text ? QString::fromWCharArray(text) : QString();
    const QString title = caption ? QString::fromWCharArray(caption) : QStringLiteral("Error");
    // Tested before any widget is made, so a handler needs no screen.
    if (handler())
        return handler()(owner, body, title, type);
    QMessageBox box(legacy::hostWidget(owner));
    box.setWindowTitle(title);
    box.setText(body);
    // Icon and buttons sit in separate hex digits: 0x24 gives 0x20, the question icon, and 0x04,
    // Yes and No.
    switch (type & 0xF0) {
    case MB_ICONERROR: box.setIcon(QMessageBox::Critical); break;
    case MB_ICONQUESTION: box.setIcon(QMessageBox::Question); break;
    case MB_ICONWARNING: box.setIcon(QMessageBox::Warning); break;
    case MB_ICONINFORMATION: box.setIcon(QMessageBox::Information); break;
    default: break;
    }
    switch (type & 0x0F) {
    case MB_OKCANCEL: box.setStandardButtons(QMessageBox::Ok | QMessageBox::Cancel); break;
    case MB_YESNO: box.setStandardButtons(QMessageBox::Yes | QMessageBox::No); break;
    // Any other button value shows a single OK.
    default: box.setStandardButtons(QMessageBox::Ok); break;
    }
    switch (box.exec()) {
    case QMessageBox::Cancel: return IDCANCEL;
    case QMessageBox::Yes: return IDYES;
    case QMessageBox::No: return IDNO;
    default: return IDOK;
    }
}

namespace legacy {
void setMessageBoxHandlerForTesting(MessageBoxHandler handler)
{
    ::handler() = std::move(handler);
}
} // namespace legacy
