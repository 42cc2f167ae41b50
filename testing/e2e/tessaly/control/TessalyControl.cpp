// The legacy client's control channel (ControlChannel.h), linked into its test build only
// (tessaly-e2e). Its commands, all on the main window the global context names:
//   state          which main window it is (classic, teacher, assistant, student), whether the
//                  login window is shown and what it says, whether the main window is shown (and
//                  maximised),
//                  joined, offline, the own role, the room state and activity flags, the
//                  class time left, the camera byte of the live state (0x41 live in the document
//                  area, 0x42 beside it), whether the window is the compact strip of a share, the
//                  drawing program's process over a shared screen and whether this client started it,
//                  and the members the quiz and the sign-in count (the own user not among them)
//   members        the rows of the member list ("RoomList") in their order: user id, screen name,
//                  role and place in the window, and whether it shows its floor button
//   press USER     presses the floor button of that member's row
//   menu USER ITEM  clicks that member's row, which opens its member menu, and the menu's
//                  entry of that name ("forbidtext", "allowtext", "kickout", "speak"); false,
//                  with nothing chosen, when the menu went or offers no such entry
//   find NAME      the main window's control of that name: place in the window, whether it is
//                  shown, and else the name (or class) of the hidden control that hides it; a
//                  window container's also with the media view of the window it holds ("view")
//   click NAME     mouse messages to the main window's control of that name, where it shows; a
//                  hidden control (and the name of what hides it) or one not laid out yet answers
//                  false, as a user could not click it
//   text NAME      the control's text and whether it is enabled; a rich edit's also with its
//                  pictures read back as their codes, a hint option's with its hint (the unread
//                  count), an option box's with whether it is selected; PARENT/NAME for a name used twice
//   type NAME TEXT puts the text into the control (an edit as the user would have typed it)
//   select NAME 0|1  selects or clears an option box (PARENT/NAME as with text) as a click would, its notification sent;
//                  queued, so that a modal window it opens does not hold the answer back
//   grab PATH      saves the main window as it paints now (PNG)
//   popup CLASS [BUTTON]  whether a pop-up of that window class is open in this client (the
//                  message box "__tqv3MessageBox__", the share picker "UiShareSelect", a gift
//                  lane of several); with a control name ("OkBtn", "btnConfirm", a gift) clicks
//                  it in the shown one
//   popuptext CLASS NAME  the text of that control in the shown pop-up of that class (the
//                  settings dialog's folder edits) and where the display shows it
//   post ID W L    posts that message to the main window, as one of its child windows would (the
//                  presenter window's menu: 2028 0 4 embeds the camera, 2028 0 3 docks it)
//   media          the calls the client made on the media SDK, in order
//   video VIEW [PATH]  the pattern of the picture the engine last rendered into that view (the
//                  number a view call of the journal names): whether it reads, the publisher's user
//                  id, and the picture's size; with a path the picture is saved there (PNG)
//   choose NAME INDEX  chooses the item of a menu combo as a click in its drop-down would
//                  (queued, as select)
//   speakers       the classic window's stage in order: user id, role, the tile's media view,
//                  whether the speaker's video plays in it and where it shows in the main window;
//                  whether the student monitor is shown; the user the floating video window
//                  shows (0 while hidden) and its media view
//   tile USER menu ITEM | tile USER cover BUTTON | tile USER place BUTTON  on that speaker's
//                  monitor tile ("presenter": the presenter video window): chooses the item of its
//                  option menus (only one the window shows), clicks the button of its video cover
//                  (queued), or tells where the display shows that button
//   answer PATH    the file dialogs the client opens from now on choose that file (the deck
//                  the upload button asks for); without a path they ask again
//   docs           the document tab window: its tabs in order (text, user data, selected), the
//                  document shown (type, id, page) with the slide surface's status and slide
//                  picture, where the slide or the whiteboard is drawn in the main window and
//                  whether the tab window is shown; and the document list: id, cookie, name, state, slide count, current
//                  page and the slide files, each with whether it is on disk
//   doctab INDEX select|close  selects that tab, or clicks its close button (queued)
//   strokes        the strokes of the page the document tab window shows: those its surface
//                  draws ("board", by object id) and those the notation store holds for it
//                  ("store", in arrival order), each with its owner, id and packed points
// Nothing else of the client changes: the normal program has no such channel.
#include "ControlChannel.h"

#include "app/CGlobalContext.h"
#include "controls/CImagePaintControlUI.h"
#include "controls/CTabWnd.h"
#include "controls/CTQDocTabUI.h"
#include "controls/CTQHintOptionUI.h"
#include "controls/CTQMenuComboUI.h"
#include "controls/CRoomListMenuWnd.h"
#include "controls/CTQRoomListElementUI.h"
#include "controls/CTQRoomListUI.h"
#include "controls/CWinContainerUI.h"
#include "dialogs/CLiveAVWnd.h"
#include "dialogs/CLoginWnd.h"
#include "dialogs/CMonitorContainerWnd.h"
#include "dialogs/CVideoCoverWnd.h"
#include "dialogs/CVideoStreamWnd.h"
#include "dialogs/CTQMessageBox.h"
#include "docs/CDocFileManager.h"
#include "docs/CNotationStore.h"
#include "media/TRTCCloudCore.h"
#include "windows/CAssistantPublicModeMainWnd.h"
#include "windows/CMainWnd.h"
#include "windows/CStudentPublicModeMainWnd.h"
#include "windows/CTeacherPublicModeMainWnd.h"
#include "windows/MainWndBase.h"

#include "media/engine/FramePattern.h"
#include "media/engine/MediaEngine.h"
#include "media/trtc/TRTCCloudJournal.h"

#include "duilib/UICommonControls.h"
#include "duilib/UIRichEdit.h"
#include "duilib/testing/SkinHarness.h"
#include "mfc/FileDialog.h"
#include "win32/msg/Messages.h"
#include "win32/msg/WindowTable.h"
#include "win32/msg/WindowState.h"

#include <QCoreApplication>
#include <QFileInfo>
#include <QImage>
#include <QTimer>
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

QString kindOf(tessaly::MainWndBase &window)
{
    if (dynamic_cast<tessaly::CMainWnd *>(&window))
        return QStringLiteral("classic");
    if (dynamic_cast<tessaly::CTeacherPublicModeMainWnd *>(&window))
        return QStringLiteral("teacher");
    if (dynamic_cast<tessaly::CAssistantPublicModeMainWnd *>(&window))
        return QStringLiteral("assistant");
    if (dynamic_cast<tessaly::CStudentPublicModeMainWnd *>(&window))
        return QStringLiteral("student");
    return QString();
}

QJsonObject state(tessaly::MainWndBase &window)
{
    const tessaly::CGlobalContext *context = tessaly::CGlobalContext::instance();
    tessaly::CLoginWnd *login = window.loginWindow();
    QString loginText;
    if (login)
        if (DuiLib::CControlUI *information = login->paintManager().FindControl(L"Information"))
            loginText = information->GetText().toQString();
    return controlAnswer(true, QJsonObject{{"window", kindOf(window)},
                                           {"login", login && win32::IsWindowVisible(login->GetHWND())},
                                           {"loginText", loginText},
                                           {"main", bool(win32::IsWindowVisible(window.GetHWND()))},
                                           {"zoomed", bool(win32::IsZoomed(window.GetHWND()))},
                                           {"joined", (window.flags() & tessaly::MainWndBase::JoinedFlag) != 0},
                                           {"offline", (window.flags() & tessaly::MainWndBase::OfflineFlag) != 0},
                                           {"role", context->userRole()},
                                           {"roomState", int(context->roomState())},
                                           {"actFlags", int(context->actFlags())},
                                           {"classTime", qint64(window.classTime())},
                                           {"compact", window.compactMode()},
                                           {"camera", int(window.liveState()[16])},
                                           {"drawingPid", window.drawingProgram().processId()},
                                           {"drawingStartedHere", window.drawingProgram().startedHere()},
                                           {"pollCount", qint64(context->pollCount())},
                                           {"signinCount", qint64(context->signinCount())},
                                           {"signinCount2", qint64(context->signinCount2())}});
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
                                    {"role", int(user->role)},
                                    {"x", int(place.left)},
                                    {"y", int(place.top)},
                                    {"w", int(place.right - place.left)},
                                    {"h", int(place.bottom - place.top)},
                                    {"button", row->buttonRect().right > row->buttonRect().left}});
        }
    }
    return controlAnswer(true, rows);
}

// Presses the floor button the member's row paints (give or take back the floor).
QJsonObject press(tessaly::MainWndBase &window, std::uint32_t userId)
{
    auto *list = dynamic_cast<tessaly::CTQRoomListUI *>(window.paintManager().FindControl(L"RoomList"));
    for (int i = 0; list && i < list->GetCount(); ++i) {
        const tessaly::CTQRoomListElementUI *row = list->rowAt(i);
        if (!row || !row->user() || row->user()->userId != userId)
            continue;
        const RECT button = row->buttonRect();
        if (button.right <= button.left)
            return controlAnswer(false, QStringLiteral("the row of %1 shows no button").arg(userId));
        duitest::clickAt(window.GetHWND(), POINT{(button.left + button.right) / 2, (button.top + button.bottom) / 2});
        return controlAnswer(true, QJsonValue());
    }
    return controlAnswer(false, QStringLiteral("no row of %1").arg(userId));
}

QJsonObject memberMenu(tessaly::MainWndBase &window, std::uint32_t userId, const QString &item)
{
    auto *list = dynamic_cast<tessaly::CTQRoomListUI *>(window.paintManager().FindControl(L"RoomList"));
    for (int i = 0; list && i < list->GetCount(); ++i) {
        tessaly::CTQRoomListElementUI *row = list->rowAt(i);
        if (!row || !row->user() || row->user()->userId != userId)
            continue;
        const RECT place = row->GetPos();
        duitest::clickAt(window.GetHWND(), POINT{place.left + 10, (place.top + place.bottom) / 2});
        const HWND menu = row->menuWindow();
        if (!menu)
            return controlAnswer(false, QStringLiteral("the row of %1 opened no menu").arg(userId));
        duitest::layout(menu);
        // Laying it out ran the client's queued work, which may have closed it (a refilled list).
        auto *box = ::IsWindow(menu) ? dynamic_cast<tessaly::CRoomListMenuWnd *>(
                                           reinterpret_cast<DuiLib::CWindowWnd *>(::GetWindowLongPtrW(menu, GWLP_USERDATA)))
                                     : nullptr;
        if (!box)
            return controlAnswer(false, QStringLiteral("the menu of %1 closed before its entry was chosen").arg(userId));
        if (!duitest::click(menu, box->paintManager(), item))
            return controlAnswer(false, QStringLiteral("the menu of %1 offers no %2").arg(userId).arg(item));
        return controlAnswer(true, QJsonValue());
    }
    return controlAnswer(false, QStringLiteral("no row of %1").arg(userId));
}

QJsonObject find(tessaly::MainWndBase &window, const QString &name)
{
    DuiLib::CControlUI *control = window.paintManager().FindControl(name.toStdWString().c_str());
    if (!control)
        return controlAnswer(false, QStringLiteral("no control ") + name);
    const RECT place = control->GetPos();
    // A hidden container hides everything inside it too: the outermost hidden one is the cause.
    QString hiddenBy;
    for (DuiLib::CControlUI *c = control; c; c = c->GetParent())
        if (!c->IsVisible())
            hiddenBy = c->GetName().IsEmpty() ? QString::fromWCharArray(c->GetClass()) : c->GetName().toQString();
    // Where the display shows it too, for a test's real pointer.
    POINT screen{place.left, place.top};
    ::ClientToScreen(window.GetHWND(), &screen);
    QJsonObject answer{{"x", int(place.left)},
                       {"y", int(place.top)},
                       {"w", int(place.right - place.left)},
                       {"h", int(place.bottom - place.top)},
                       {"screenX", int(screen.x)},
                       {"screenY", int(screen.y)},
                       {"shown", hiddenBy.isEmpty()},
                       {"hiddenBy", hiddenBy}};
    if (auto *container = static_cast<tessaly::CWinContainerUI *>(control->GetInterface(L"WinContainer")))
        answer.insert(QStringLiteral("view"), QString::number(std::uintptr_t(tessaly::sdkView(container->window()))));
    return controlAnswer(true, answer);
}

// Clicks the control where the window shows it; the mouse reaches no hidden control.
QJsonObject click(tessaly::MainWndBase &window, const QString &name)
{
    const QJsonObject found = find(window, name);
    if (!found.value(QStringLiteral("ok")).toBool())
        return found;
    const QJsonObject place = found.value(QStringLiteral("result")).toObject();
    if (!place.value(QStringLiteral("shown")).toBool())
        return controlAnswer(false, name + QStringLiteral(" is hidden by ") + place.value(QStringLiteral("hiddenBy")).toString());
    if (place.value(QStringLiteral("w")).toInt() <= 0 || place.value(QStringLiteral("h")).toInt() <= 0)
        return controlAnswer(false, name + QStringLiteral(" is not laid out"));
    return controlAnswer(duitest::click(window.GetHWND(), window.paintManager(), name), QJsonValue());
}

// NAME, or PARENT/NAME for a name the skin uses more than once.
DuiLib::CControlUI *namedControl(tessaly::MainWndBase &window, const QString &name)
{
    DuiLib::CPaintManagerUI &manager = window.paintManager();
    const QString parent = name.section(QLatin1Char('/'), 0, -2);
    const std::wstring own = name.section(QLatin1Char('/'), -1).toStdWString();
    if (parent.isEmpty())
        return manager.FindControl(own.c_str());
    DuiLib::CControlUI *outer = manager.FindControl(parent.toStdWString().c_str());
    return outer ? manager.FindSubControlByName(outer, own.c_str()) : nullptr;
}

QJsonObject text(tessaly::MainWndBase &window, const QString &name)
{
    DuiLib::CControlUI *control = namedControl(window, name);
    if (!control)
        return controlAnswer(false, QStringLiteral("no control ") + name);
    QJsonObject answer{{"text", control->GetText().toQString()}, {"enabled", bool(control->IsEnabled())}};
    if (auto *edit = dynamic_cast<DuiLib::CRichEditUI *>(control))
        answer.insert(QStringLiteral("codes"), edit->GetTextWithCodes().toQString());
    if (auto *option = dynamic_cast<tessaly::CTQHintOptionUI *>(control))
        answer.insert(QStringLiteral("hint"), option->GetHintText().toQString());
    if (auto *option = dynamic_cast<DuiLib::COptionUI *>(control))
        answer.insert(QStringLiteral("selected"), bool(option->IsSelected()));
    return controlAnswer(true, answer);
}

QJsonObject type(tessaly::MainWndBase &window, const QString &name, const QString &text)
{
    DuiLib::CControlUI *control = window.paintManager().FindControl(name.toStdWString().c_str());
    if (!control)
        return controlAnswer(false, QStringLiteral("no control ") + name);
    control->SetText(text.toStdWString().c_str());
    return controlAnswer(true, QJsonValue());
}

QJsonObject select(tessaly::MainWndBase &window, const QString &name, bool selected)
{
    auto *option = dynamic_cast<DuiLib::COptionUI *>(namedControl(window, name));
    if (!option)
        return controlAnswer(false, QStringLiteral("no option ") + name);
    QTimer::singleShot(0, [name, selected] {
        tessaly::MainWndBase *window = mainWindow();
        if (auto *o = window ? dynamic_cast<DuiLib::COptionUI *>(namedControl(*window, name)) : nullptr)
            o->Selected(selected, true);
    });
    return controlAnswer(true, QJsonValue());
}

QJsonObject choose(tessaly::MainWndBase &window, const QString &name, int index)
{
    auto *combo = dynamic_cast<tessaly::CTQMenuComboUI *>(window.paintManager().FindControl(name.toStdWString().c_str()));
    if (!combo || index < 0 || index >= combo->GetCount())
        return controlAnswer(false, QStringLiteral("no menu item %1 of %2").arg(index).arg(name));
    QTimer::singleShot(0, [name, index] {
        tessaly::MainWndBase *window = mainWindow();
        if (auto *c = window ? dynamic_cast<tessaly::CTQMenuComboUI *>(window->paintManager().FindControl(name.toStdWString().c_str()))
                             : nullptr)
            c->SelectItem(index, true);
    });
    return controlAnswer(true, QJsonValue());
}

QJsonObject speakers(tessaly::MainWndBase &window)
{
    auto *classic = dynamic_cast<tessaly::CMainWnd *>(&window);
    if (!classic)
        return controlAnswer(false, QStringLiteral("no classic window"));
    const tessaly::SpeakerMonitor *monitor = classic->studentMonitor();
    QJsonArray stage;
    for (const tessaly::UserInfo &user : classic->speakers().list()) {
        QJsonObject row{{"user", qint64(user.userId)}, {"role", int(user.role)}};
        const int index = monitor ? monitor->indexOf(user.userId) : -1;
        if (index >= 0) {
            const HWND video = monitor->videoTarget(std::size_t(index));
            row.insert(QStringLiteral("view"), QString::number(std::uintptr_t(tessaly::sdkView(video))));
            row.insert(QStringLiteral("remoteView"), monitor->tiles()[std::size_t(index)].remoteView);
            // Where the tile's video shows in the main window.
            RECT place{0, 0, 0, 0};
            POINT origin{0, 0};
            if (video && ::GetWindowRect(video, &place) && ::ClientToScreen(window.GetHWND(), &origin))
                row.insert(QStringLiteral("place"), QJsonObject{{"x", int(place.left - origin.x)},
                                                               {"y", int(place.top - origin.y)},
                                                               {"w", int(place.right - place.left)},
                                                               {"h", int(place.bottom - place.top)}});
        }
        stage.append(row);
    }
    DuiLib::CControlUI *container = window.paintManager().FindControl(L"MonitorWndContainer");
    QJsonObject answer{{"speakers", stage}, {"monitor", container && container->IsVisible()},
                       {"float", qint64(window.floatVideoUser())}};
    if (tessaly::CLiveAVWnd *floating = window.floatVideoWindow())
        if (tessaly::CVideoStreamWnd *video = floating->largeVideoWnd())
            answer.insert(QStringLiteral("floatView"), QString::number(std::uintptr_t(tessaly::sdkView(video->GetHWND()))));
    return controlAnswer(true, answer);
}

// The live window of that speaker's monitor tile, or ("presenter") the presenter video window.
tessaly::CLiveAVWnd *liveWindow(const QString &who)
{
    tessaly::MainWndBase *window = mainWindow();
    if (who == QLatin1String("presenter"))
        return window ? window->presenterWindow() : nullptr;
    auto *classic = dynamic_cast<tessaly::CMainWnd *>(window);
    const tessaly::SpeakerMonitor *monitor = classic ? classic->studentMonitor() : nullptr;
    tessaly::CMonitorContainerWnd *tiles = monitor ? monitor->window() : nullptr;
    const int index = monitor ? monitor->indexOf(who.toUInt()) : -1;
    return tiles && index >= 0 ? tiles->windowAt(index) : nullptr;
}

// The tile's menu combo showing an entry of that name, and the entry's index; null without one.
tessaly::CTQMenuComboUI *tileMenu(tessaly::CLiveAVWnd &tile, const QString &item, int *index)
{
    for (const wchar_t *name : {L"VideoOptionCombo", L"SdtVideoOptionCombo"}) {
        auto *combo = dynamic_cast<tessaly::CTQMenuComboUI *>(tile.paintManager().FindControl(name));
        if (!combo || !combo->IsVisible())
            continue;
        for (int i = 0; i < combo->GetCount(); ++i) {
            DuiLib::CControlUI *entry = combo->GetItemAt(i);
            if (entry && entry->IsVisible() && entry->GetName().toQString() == item) {
                *index = i;
                return combo;
            }
        }
    }
    return nullptr;
}

// Where the display shows a control of that window, for a test's real pointer.
QJsonObject screenPlace(HWND hwnd, DuiLib::CControlUI &control)
{
    const RECT place = control.GetPos();
    POINT screen{place.left, place.top};
    ::ClientToScreen(hwnd, &screen);
    // A hidden container (a tab layout's other pages) hides everything inside it too.
    bool shown = win32::IsWindowVisible(hwnd);
    for (DuiLib::CControlUI *c = &control; c && shown; c = c->GetParent())
        shown = c->IsVisible();
    return QJsonObject{{"screenX", int(screen.x)},
                       {"screenY", int(screen.y)},
                       {"w", int(place.right - place.left)},
                       {"h", int(place.bottom - place.top)},
                       {"shown", shown}};
}

QJsonObject tile(const QString &argument)
{
    const QString who = argument.section(QLatin1Char(' '), 0, 0);
    const QString where = argument.section(QLatin1Char(' '), 1, 1);
    const QString name = argument.section(QLatin1Char(' '), 2, 2);
    tessaly::CLiveAVWnd *live = liveWindow(who);
    if (!live)
        return controlAnswer(false, QStringLiteral("no live window ") + who.left(40));
    if (where == QLatin1String("menu")) {
        int index = -1;
        if (!tileMenu(*live, name, &index))
            return controlAnswer(false, QStringLiteral("the tile shows no ") + name.left(40));
        QTimer::singleShot(0, [who, name] {
            int i = -1;
            if (tessaly::CLiveAVWnd *t = liveWindow(who))
                if (tessaly::CTQMenuComboUI *combo = tileMenu(*t, name, &i))
                    combo->SelectItem(i, true);
        });
        return controlAnswer(true, QJsonValue());
    }
    if (where == QLatin1String("place")) {
        tessaly::CVideoCoverWnd *cover = live->coverWnd();
        DuiLib::CControlUI *control = cover ? cover->paintManager().FindControl(name.toStdWString().c_str()) : nullptr;
        if (!control)
            return controlAnswer(false, QStringLiteral("no ") + name.left(40) + QStringLiteral(" on the cover of ") + who.left(40));
        return controlAnswer(true, screenPlace(cover->GetHWND(), *control));
    }
    if (where == QLatin1String("cover")) {
        tessaly::CVideoCoverWnd *cover = live->coverWnd();
        if (!cover)
            return controlAnswer(false, QStringLiteral("no cover on ") + who.left(40));
        QTimer::singleShot(0, [who, name] {
            if (tessaly::CLiveAVWnd *t = liveWindow(who))
                if (tessaly::CVideoCoverWnd *c = t->coverWnd()) {
                    // Laid out first: on a page the cover has just turned to the button has no
                    // place yet, and a press at its empty rectangle would be lost at the corner.
                    duitest::layout(c->GetHWND());
                    // The pointer rests on the button first, as a hand does: the cover changes
                    // its page on entering.
                    const POINT at = duitest::centreOf(c->paintManager(), name);
                    if (at.x < 0)
                        return;
                    duitest::hoverAt(c->GetHWND(), at);
                    duitest::layout(c->GetHWND());
                    duitest::clickAt(c->GetHWND(), at);
                }
        });
        return controlAnswer(true, QJsonValue());
    }
    return controlAnswer(false, QStringLiteral("tile USER|presenter menu ITEM | tile USER|presenter cover|place BUTTON"));
}

// A pop-up of that window class in this process (the window table is the session's), a shown
// one first: a class can have several windows, such as the gift lanes.
DuiLib::WindowImplBase *popup(const QString &className)
{
    DuiLib::WindowImplBase *any = nullptr;
    for (const win32::msgdetail::WindowRecord &record : win32::msgdetail::WindowTable::liveRecords()) {
        if (record.pid != QCoreApplication::applicationPid() || record.className.compare(className, Qt::CaseInsensitive) != 0)
            continue;
        auto *window = dynamic_cast<DuiLib::WindowImplBase *>(
            reinterpret_cast<DuiLib::CWindowWnd *>(::GetWindowLongPtrW(record.hwnd, GWLP_USERDATA)));
        if (window && win32::IsWindowVisible(record.hwnd))
            return window;
        if (window && !any)
            any = window;
    }
    return any;
}

QJsonObject popupCommand(const QString &className, const QString &button)
{
    DuiLib::WindowImplBase *box = popup(className);
    if (button.isEmpty())
        return controlAnswer(true, QJsonObject{{"shown", box && win32::IsWindowVisible(box->GetHWND())}});
    if (!box)
        return controlAnswer(false, QStringLiteral("no ") + className);
    return controlAnswer(duitest::click(box->GetHWND(), box->paintManager(), button), QJsonValue());
}

QJsonObject popupText(const QString &className, const QString &name)
{
    DuiLib::WindowImplBase *box = popup(className);
    DuiLib::CControlUI *control = box ? box->paintManager().FindControl(name.toStdWString().c_str()) : nullptr;
    if (!control)
        return controlAnswer(false, QStringLiteral("no ") + name + QStringLiteral(" in ") + className);
    QJsonObject answer = screenPlace(box->GetHWND(), *control);
    answer.insert(QStringLiteral("text"), control->GetText().toQString());
    return controlAnswer(true, answer);
}

QJsonObject answer(const QString &path)
{
    if (path.isEmpty())
        mfc::setDialogAnswerer({});
    else
        mfc::setDialogAnswerer([path](const mfc::DialogRequest &) { return QStringList{path}; });
    return controlAnswer(true, QJsonValue());
}

QJsonObject docs(tessaly::MainWndBase &window)
{
    QJsonObject answer;
    if (tessaly::CTabWnd *tabs = window.tabWindow()) {
        QJsonArray strip;
        for (int i = 0; i < tabs->tabCount(); ++i) {
            tessaly::CTQDocTabUI *tab = tabs->tabAt(i);
            strip.append(QJsonObject{{"text", tab->GetText().toQString()},
                                     {"data", tab->GetUserData().toQString()},
                                     {"selected", bool(tab->IsSelected())}});
        }
        QJsonObject shown{{"type", int(tabs->currentType())},
                          {"id", QString::number(tabs->currentDocument())},
                          {"page", int(tabs->currentPage())}};
        // The surface of what is shown: the whiteboard's (type 2) or the slides'.
        const wchar_t *surfaceName = tabs->currentType() == 2 ? L"whiteboard" : L"ppt";
        if (auto *surface = dynamic_cast<tessaly::CPaintControlUI *>(tabs->paintManager().FindControl(surfaceName))) {
            if (auto *slides = dynamic_cast<tessaly::CImagePaintControlUI *>(surface)) {
                shown.insert(QStringLiteral("status"), slides->status());
                shown.insert(QStringLiteral("slide"), slides->slideImage());
            }
            // Where the slide or the whiteboard is drawn, in the main window.
            const RECT zone = surface->GetDrawZone();
            POINT origin{zone.left, zone.top};
            ::ClientToScreen(tabs->GetHWND(), &origin);
            POINT main{0, 0};
            ::ClientToScreen(window.GetHWND(), &main);
            shown.insert(QStringLiteral("x"), int(origin.x - main.x));
            shown.insert(QStringLiteral("y"), int(origin.y - main.y));
            shown.insert(QStringLiteral("w"), int(zone.right - zone.left));
            shown.insert(QStringLiteral("h"), int(zone.bottom - zone.top));
        }
        shown.insert(QStringLiteral("visible"), bool(win32::IsWindowVisible(tabs->GetHWND())));
        answer.insert(QStringLiteral("tabs"), strip);
        answer.insert(QStringLiteral("shown"), shown);
    }
    tessaly::CDocFileManager &manager = tessaly::CDocFileManager::instance();
    std::vector<tessaly::DocFileBrief> briefs;
    manager.listFiles(briefs);
    QJsonArray list;
    for (const tessaly::DocFileBrief &brief : briefs) {
        tessaly::DocFileInfo doc;
        if (!manager.queryFile(brief.fileId, brief.cookie, doc))
            continue;
        QJsonArray slides;
        for (const CString &path : doc.pages.paths)
            slides.append(QJsonObject{{"path", path.toQString()}, {"exists", QFileInfo::exists(path.toQString())}});
        list.append(QJsonObject{{"id", QString::number(doc.fileId)},
                                {"cookie", qint64(doc.cookie)},
                                {"name", doc.name.toQString()},
                                {"state", int(doc.state)},
                                {"count", int(doc.pages.count)},
                                {"current", int(doc.pages.current)},
                                {"slides", slides}});
    }
    answer.insert(QStringLiteral("documents"), list);
    return controlAnswer(true, answer);
}

QJsonArray strokeList(const std::vector<tessaly::PaintObject> &objects)
{
    QJsonArray list;
    for (const tessaly::PaintObject &object : objects) {
        const tessaly::PaintStroke *stroke = object.stroke();
        if (!stroke)
            continue;
        QJsonArray points;
        for (std::uint32_t p : stroke->points)
            points.append(qint64(p));
        list.append(QJsonObject{{"owner", qint64(object.owner())}, {"id", qint64(stroke->id)}, {"points", points}});
    }
    return list;
}

QJsonObject strokes(tessaly::MainWndBase &window)
{
    tessaly::CTabWnd *tabs = window.tabWindow();
    if (!tabs)
        return controlAnswer(false, QStringLiteral("no document tab window"));
    const wchar_t *surfaceName = tabs->currentType() == 2 ? L"whiteboard" : L"ppt";
    auto *surface = dynamic_cast<tessaly::CPaintControlUI *>(tabs->paintManager().FindControl(surfaceName));
    std::vector<tessaly::PaintObject> stored;
    tessaly::CNotationStore::instance().collect(tabs->currentDocument(), tabs->currentPage(), stored);
    return controlAnswer(true, QJsonObject{{"type", int(tabs->currentType())},
                                           {"page", int(tabs->currentPage())},
                                           {"board", surface ? strokeList(surface->paintObjects()) : QJsonArray()},
                                           {"tool", surface ? surface->tool() : -1},
                                           {"drawing", surface && surface->isDrawing()},
                                           {"store", strokeList(stored)}});
}

QJsonObject docTab(tessaly::MainWndBase &window, int index, const QString &what)
{
    tessaly::CTabWnd *tabs = window.tabWindow();
    if (!tabs || index < 0 || index >= tabs->tabCount() || (what != QLatin1String("select") && what != QLatin1String("close")))
        return controlAnswer(false, QStringLiteral("doctab INDEX select|close: no tab %1").arg(index));
    QTimer::singleShot(0, [index, what] {
        tessaly::MainWndBase *w = mainWindow();
        tessaly::CTabWnd *t = w ? w->tabWindow() : nullptr;
        tessaly::CTQDocTabUI *tab = t && index < t->tabCount() ? t->tabAt(index) : nullptr;
        if (!tab)
            return;
        if (what == QLatin1String("select")) {
            tab->Select(true);
            return;
        }
        // The close button is placed where the tab paints it.
        duitest::grab(t->GetHWND());
        const RECT close = tab->closeRect();
        if (close.right <= close.left)
            return;
        const POINT at{(close.left + close.right) / 2, (close.top + close.bottom) / 2};
        duitest::hoverAt(t->GetHWND(), at);
        duitest::clickAt(t->GetHWND(), at);
    });
    return controlAnswer(true, QJsonValue());
}

QJsonObject media()
{
    QJsonArray calls;
    for (const std::string &call : TRTCTEST::journal())
        calls.append(QString::fromStdString(call));
    return controlAnswer(true, calls);
}

QJsonObject video(const QString &argument)
{
    const QString view = argument.section(QLatin1Char(' '), 0, 0);
    const QString file = argument.section(QLatin1Char(' '), 1);
    bool ok = false;
    const qulonglong id = view.toULongLong(&ok);
    if (!ok || !id)
        return controlAnswer(false, QStringLiteral("no view ") + view.left(40));
    const QImage picture = mediaengine::Engine::instance().renderedFrame(mediaengine::WindowId(id));
    const mediaengine::PatternInfo info = mediaengine::decodePattern(picture);
    if (!file.isEmpty() && !picture.save(file, "PNG"))
        return controlAnswer(false, QStringLiteral("cannot save ") + file);
    return controlAnswer(true, QJsonObject{{"valid", info.valid},
                                           {"user", QString::fromStdString(info.userId)},
                                           {"width", picture.width()},
                                           {"height", picture.height()}});
}

QJsonObject run(const QString &line)
{
    const QString command = line.section(QLatin1Char(' '), 0, 0);
    const QString argument = line.section(QLatin1Char(' '), 1);
    if (command == QLatin1String("popup") && !argument.isEmpty())
        return popupCommand(argument.section(QLatin1Char(' '), 0, 0), argument.section(QLatin1Char(' '), 1));
    if (command == QLatin1String("popuptext") && argument.contains(QLatin1Char(' ')))
        return popupText(argument.section(QLatin1Char(' '), 0, 0), argument.section(QLatin1Char(' '), 1));
    if (command == QLatin1String("media"))
        return media();
    if (command == QLatin1String("video"))
        return video(argument);
    if (command == QLatin1String("tile"))
        return tile(argument);
    if (command == QLatin1String("answer"))
        return answer(argument);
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
        return click(*window, argument);
    if (command == QLatin1String("text") && !argument.isEmpty())
        return text(*window, argument);
    if (command == QLatin1String("type") && argument.contains(QLatin1Char(' ')))
        return type(*window, argument.section(QLatin1Char(' '), 0, 0), argument.section(QLatin1Char(' '), 1));
    if (command == QLatin1String("select") && argument.contains(QLatin1Char(' ')))
        return select(*window, argument.section(QLatin1Char(' '), 0, 0), argument.section(QLatin1Char(' '), 1) == QLatin1String("1"));
    if (command == QLatin1String("choose") && argument.contains(QLatin1Char(' ')))
        return choose(*window, argument.section(QLatin1Char(' '), 0, 0), argument.section(QLatin1Char(' '), 1).toInt());
    if (command == QLatin1String("docs"))
        return docs(*window);
    if (command == QLatin1String("doctab") && argument.contains(QLatin1Char(' ')))
        return docTab(*window, argument.section(QLatin1Char(' '), 0, 0).toInt(), argument.section(QLatin1Char(' '), 1));
    if (command == QLatin1String("strokes"))
        return strokes(*window);
    if (command == QLatin1String("speakers"))
        return speakers(*window);
    if (command == QLatin1String("menu") && argument.contains(QLatin1Char(' ')))
        return memberMenu(*window, argument.section(QLatin1Char(' '), 0, 0).toUInt(), argument.section(QLatin1Char(' '), 1, 1));
    if (command == QLatin1String("press") && !argument.isEmpty())
        return press(*window, argument.toUInt());
    if (command == QLatin1String("post")) {
        const QStringList numbers = argument.split(QLatin1Char(' '));
        bool ok = numbers.size() == 3;
        const UINT id = ok ? numbers[0].toUInt(&ok) : 0;
        const WPARAM wParam = ok ? WPARAM(numbers[1].toULongLong(&ok)) : 0;
        const LPARAM lParam = ok ? LPARAM(numbers[2].toLongLong(&ok)) : 0;
        if (!ok)
            return controlAnswer(false, QStringLiteral("post ID W L"));
        return controlAnswer(::PostMessageW(window->GetHWND(), id, wParam, lParam) != 0, QJsonValue());
    }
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
