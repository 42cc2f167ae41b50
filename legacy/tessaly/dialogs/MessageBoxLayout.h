#pragma once
// The layout the client's message boxes share: the button row of the system message box types
// and a message text area that grows the box to fit the text.
#include "duilib/WinImplBase.h"

#include <QStringList>

#include <functional>

namespace tessaly {

// The buttons' names of a system message box type (0 "OK" ... 6 "Cancel, Try again, Continue");
// none for another number.
QStringList messageBoxButtons(int type);

// Fills the "ButtonLayout" row, centred, with the named buttons 10 pixels apart: a blue text
// button where textOf gives a text, else the button's picture from "Button.png".
void buildMessageBoxButtons(DuiLib::CPaintManagerUI &pm, const QStringList &names,
                            const std::function<QString(const QString &name)> &textOf);

// Fits the message ("MsgText", a TQMessage) to the width of its "TextArea" and lets the box grow
// by the height the wrapped text needs beyond it. `box` names the box in the log.
void fitMessageText(DuiLib::CWindowWnd &window, DuiLib::CPaintManagerUI &pm, const QString &message,
                    const wchar_t *box);

} // namespace tessaly
