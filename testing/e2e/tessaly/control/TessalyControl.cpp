// The legacy client's control channel (ControlChannel.h), linked into its test build only
// (tessaly-e2e). Its commands, all on the main window the global context names:
//   state          whether the login window is shown and what it says, whether the main window is
//                  shown, joined, the own role
//   members        the rows of the member list ("RoomList") in their order: user id, screen name
//                  and place in the window
//   find NAME      the main window's control of that name: place in the window, whether it is
//                  shown, and else the name (or class) of the hidden control that hides it
//   click NAME     mouse messages to the main window's control of that name
//   grab PATH      saves the main window as it paints now (PNG)
// Nothing else of the client changes: the normal program has no such channel.
#include "ControlChannel.h"

#include "app/CGlobalContext.h"
#include "controls/CTQRoomListElementUI.h"
#include "controls/CTQRoomListUI.h"
#include "dialogs/CLoginWnd.h"
#include "windows/MainWndBase.h"

#include "duilib/testing/SkinHarness.h"
#include "win32/msg/WindowState.h"

#include <QCoreApplication>
#include <QImage>
#include <QJsonArray>

namespace {

using qortest::controlAnswer;

tessaly::MainWndBase *mainWindow()
{
    const HWND hwnd = tessaly::CGlobalContext::instance()->mainWindow();
    if (!hwnd || !::IsWindow(hwnd))
        return nullptr;
    auto *window = reinterpret_cast<DuiLib::CWindowWnd *>(::GetWindowLongPtrW(hwnd, GWLP_USERDATA));
    return dynamic_cast<tessaly::MainWndBase *>(window);
}

QJsonObject state(tessaly::MainWndBase &window)
{
    tessaly::CLoginWnd *login = window.loginWindow();
    QString loginText;
    if (login)
        if (DuiLib::CControlUI *information = login->paintManager().FindControl(L"Information"))
            loginText = information->GetText().toQString();
    return controlAnswer(true, QJsonObject{{"login", login && win32::IsWindowVisible(login->GetHWND())},
                                           {"loginText", loginText},
                                           {"main", bool(win32::IsWindowVisible(window.GetHWND()))},
                                           {"joined", (window.flags() & tessaly::MainWndBase::JoinedFlag) != 0},
                                           {"role", tessaly::CGlobalContext::instance()->userRole()}});
}

QJsonObject members(tessaly::MainWndBase &window)
{
    auto *list = dynamic_cast<tessaly::CTQRoomListUI *>(window.paintManager().FindControl(L"RoomList"));
    if (!list)
        return controlAnswer(false, QStringLiteral("no member list"));
    QJsonArray rows;
    for (int i = 0; i < list->GetCount(); ++i) {
        const tessaly::CTQRoomListElementUI *row = list->rowAt(i);
        if (const tessaly::UserInfo *user = row ? row->user() : nullptr) {
            const RECT place = row->GetPos();
            rows.append(QJsonObject{{"user", qint64(user->userId)},
                                    {"name", user->screenName.toQString()},
                                    {"x", int(place.left)},
                                    {"y", int(place.top)},
                                    {"w", int(place.right - place.left)},
                                    {"h", int(place.bottom - place.top)}});
        }
    }
    return controlAnswer(true, rows);
}

QJsonObject find(tessaly::MainWndBase &window, const QString &name)
{
    DuiLib::CControlUI *control = window.paintManager().FindControl(name.toStdWString().c_str());
    if (!control)
        return controlAnswer(false, QStringLiteral("no control ") + name);
    const RECT place = control->GetPos();
    QString hiddenBy;
    for (DuiLib::CControlUI *c = control; c && hiddenBy.isEmpty(); c = c->GetParent())
        if (!c->IsVisible())
            hiddenBy = c->GetName().IsEmpty() ? QString::fromWCharArray(c->GetClass()) : c->GetName().toQString();
    return controlAnswer(true, QJsonObject{{"x", int(place.left)},
                                           {"y", int(place.top)},
                                           {"w", int(place.right - place.left)},
                                           {"h", int(place.bottom - place.top)},
                                           {"shown", hiddenBy.isEmpty()},
                                           {"hiddenBy", hiddenBy}});
}

QJsonObject run(const QString &line)
{
    const QString command = line.section(QLatin1Char(' '), 0, 0);
    const QString argument = line.section(QLatin1Char(' '), 1);
    tessaly::MainWndBase *window = mainWindow();
    if (!window)
        return controlAnswer(false, QStringLiteral("no main window"));
    if (command == QLatin1String("state"))
        return state(*window);
    if (command == QLatin1String("members"))
        return members(*window);
    if (command == QLatin1String("find") && !argument.isEmpty())
        return find(*window, argument);
    if (command == QLatin1String("click") && !argument.isEmpty())
        return controlAnswer(duitest::click(window->GetHWND(), window->paintManager(), argument), QJsonValue());
    if (command == QLatin1String("grab") && !argument.isEmpty())
        return controlAnswer(duitest::grab(window->GetHWND()).save(argument, "PNG"), QJsonValue());
    return controlAnswer(false, QStringLiteral("unknown command: ") + line.left(80));
}

void startControl()
{
    qortest::startControlChannel(run);
}

} // namespace

// Runs when the client's application object is made, before its start-up goes on.
Q_COREAPP_STARTUP_FUNCTION(startControl)
