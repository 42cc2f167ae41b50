/*
 * Loads the whiteboard library, holds the one room entered through it, and keeps the drawing
 * contexts by document id. The calls have an order: initialize, EnterRoom, work with contexts and
 * pen settings, LeaveRoom, uninitialize. EnterRoom gives the library the callback and delegate
 * objects, whose calls come back to the on... and notify... methods here and become signals,
 * reports or log lines. Areas point into the room, so contexts are closed before room_ is
 * released. The library's entry points are globals shared by every VirovovuRoom, not members.
 */
#include "virovovu/VirovovuRoom.h"

#include "ClientContext.h"
#include "adapter/imsession/DefaultImSession.h"
#include "controller/joinstatehandler/JoinStateHandler.h"
#include "loader/Library.h"
#include "logtext/LoggedMessage.h"
#include "model/User.h"
#include "report/ReportConstants.h"
#include "report/ReportFunctions.h"
#include "utils/viewutility/ViewUtility.h"
#include "virovovu/VirovovuCallbacks.h"
#include "virovovu/VirovovuContext.h"
#include "virovovu/VirovovuRoomDelegate.h"
#include "virovovu/VirovovuToolBar.h"

#include <QDebug>
#include <QDir>
#include <QLibrary>
#include <QTimer>

namespace {

DllInitFunc g_dllInit = nullptr;
DllCreateInstanceFunc g_dllCreateInstance = nullptr;
QString g_libraryFolder;

constexpr int kDefaultPort = 9311;
// Counted per error text and per stay in a room, as roomErrors_ is cleared on entering and
// leaving.
constexpr int kReportedErrorsPerText = 4;

// The library file "virovovu.dll" beside the program, or in the folder set for tests.
QString libraryPath()
{
    const QString beside = loader::libraryPath(QStringLiteral("virovovu.dll"));
    if (g_libraryFolder.isEmpty())
        return beside;
    // Keeps only the file name of the usual path: "/app/virovovu.dll" with the folder "/tmp/t"
    // gives "/tmp/t/virovovu.dll".
    return QDir(g_libraryFolder).absoluteFilePath(beside.section(QLatin1Char('/'), -1));
}

void reportLoadFailure(const QString &text)
{
    qWarning().noquote() << loggedMessage(text);
    reportKeyTipWithMessage(ReportModule::virovovu, ErrorCode::virovovu3001, text, QString());
}

// The order in which users get their colours.
constexpr QRgb kUserColors[] = {0xFFD20000, 0xFF00AFE9, 0xFFFFC600, 0xFF00D122,
                                0xFF000000, 0xFF8D6FC6, 0xFFEE6C2D, 0xFFF29C9E};

} // namespace

VirovovuRoom::VirovovuRoom() = default;

// uninitialize does the full leave, but returns at once when the room is not initialised. The two
// lines after it cover that case, again with the contexts before the room they point into.
VirovovuRoom::~VirovovuRoom()
{
    uninitialize();
    contexts_.clear();
    releaseRoom();
}

// Read when the library is about to be loaded, so it has no effect on one that is loaded already.
// An empty folder goes back to the program's own.
void VirovovuRoom::setLibraryFolder(const QString &folder)
{
    g_libraryFolder = folder;
}

// "8080" gives 8080, while "0", "70000", "abc" and an empty setting all give 9311.
int VirovovuRoom::portFromSetting(const QString &setting)
{
    bool ok = false;
    const int port = setting.toInt(&ok);
    // A negative or too large number is no port either: it gets the default like 0 does.
    return ok && port > 0 && port < 65536 ? port : kDefaultPort;
}

bool VirovovuRoom::initialize()
{
    if (initialized_)
        return true;
    releaseRoom();
    ClientContext *context = ClientContext::instance();
    QString address, bucket;
    const bool newVirovovu = context && context->getVirovovuServer(address, bucket);
    bool result = true;
    // On this path no library is loaded and the entry points are left as they were. EnterRoom and
    // createArea test g_dllCreateInstance themselves, so being initialised does not imply that it
    // is set.
    if (newVirovovu)
        qCritical() << "use new virovovu ";
    else
        result = _initOldVirovovuLibrary(address, bucket);
    initialized_ = result;
    return result;
}

bool VirovovuRoom::_initOldVirovovuLibrary(const QString &serverAddress, const QString &bucketName)
{
    if (!library_)
        library_ = new QLibrary(this);
    // Loaded without its entry points is not ready: resolving again reports that, not a success.
    if (library_->isLoaded() && g_dllInit && g_dllCreateInstance)
        return true;
    // Only by absolute path from the program's folder: a bare name would be searched for.
    library_->setFileName(libraryPath());
    // Deferred deletes of library objects may run after the host lets the library go: its code
    // stays mapped.
    library_->setLoadHints(QLibrary::PreventUnloadHint);
    if (!library_->load()) {
        qWarning().noquote() << library_->errorString();
        reportLoadFailure(QStringLiteral("virovovu-moudle-int-failed:load-failed"));
        return false;
    }
    g_dllInit = reinterpret_cast<DllInitFunc>(library_->resolve("DllInit"));
    g_dllCreateInstance = reinterpret_cast<DllCreateInstanceFunc>(library_->resolve("DllCreateInstance"));
    // Both entry points are needed. If one is missing, both are cleared, so later tests never meet
    // half a pair.
    if (!g_dllInit || !g_dllCreateInstance) {
        g_dllInit = nullptr;
        g_dllCreateInstance = nullptr;
        reportLoadFailure(QStringLiteral("virovovu-moudle-int-failed:get-func-failed"));
        return false;
    }
    // Zero-filled buffers of 50 and 20 characters, each keeping its terminating zero.
    wchar_t address[50] = {};
    wchar_t bucket[20] = {};
    // toWCharArray writes no terminator, so the zero fill is what ends the string. The cut keeps
    // the copy inside the buffer: an address of 60 characters arrives as its first 49.
    serverAddress.left(49).toWCharArray(address);
    bucketName.left(19).toWCharArray(bucket);
    ClientContext *context = ClientContext::instance();
    const QString portSetting = context ? context->getConfigValue(QStringLiteral("virovovuport")) : QString();
    qDebug().noquote() << QStringLiteral("VirovovuRoom::initLibraryIfNeeded: Serverurl: %1 Port: %2")
                              .arg(serverAddress, portSetting);
    return g_dllInit(address, portFromSetting(portSetting), bucket);
}

bool VirovovuRoom::uninitialize()
{
    if (!initialized_)
        return true;
    // Has to run while initialized_ is still true, because LeaveRoom otherwise returns before it
    // closes the contexts and leaves the room.
    LeaveRoom();
    entered_ = false;
    releaseRoom();
    initialized_ = false;
    if (delegate_)
        qDebug() << "VirovovuRoom::uninitialize:delete VirovovuRoomDelegate";
    // Comes after the room's release, so the objects stay attached while the library leaves and
    // results given during that time still arrive.
    retireHostObjects();
    if (library_) {
        // The library stays mapped (PreventUnloadHint): only the entry points are forgotten.
        library_->unload();
        library_->deleteLater();
        library_ = nullptr;
    }
    g_dllInit = nullptr;
    g_dllCreateInstance = nullptr;
    return true;
}

// Detached host objects answer nothing; they are freed with the host, since this may run inside
// one of their own calls.
void VirovovuRoom::retireHostObjects()
{
    // Moving the pointer out leaves the member null, so a second call finds nothing to retire.
    if (operate_) {
        operate_->detach();
        retiredOperate_.push_back(std::move(operate_));
    }
    if (notify_) {
        notify_->detach();
        retiredNotify_.push_back(std::move(notify_));
    }
    if (delegate_) {
        delegate_->prepareDelete();
        retiredDelegates_.push_back(std::move(delegate_));
    }
}

// Clearing the pointer makes repeated calls harmless; LeaveRoom, uninitialize and the destructor
// may each get here for the same room.
void VirovovuRoom::releaseRoom()
{
    if (room_) {
        room_->Release();
        room_ = nullptr;
    }
}

// Turns a user id into the int the library works with. An id that fits an int is used whole; of a
// longer one the last nine characters count, since nine digits always fit: "20000123456789"
// becomes 123456789. If those are no number either, the result is 0.
int VirovovuRoom::translateId(const QString &userId)
{
    bool ok = false;
    int number = userId.toInt(&ok);
    if (ok)
        return number;
    number = userId.right(9).toInt(&ok);
    if (ok)
        return number;
    qDebug() << "VirovovuRoom::Virovovu:translateId id failed";
    return 0;
}

// Reverses translateId for ids recorded by EnterRoom. A number that was not recorded comes back as
// its own decimal text, so 77 gives "77".
QString VirovovuRoom::userIdOf(int number) const
{
    return numericIds_.value(number, QString::number(number));
}

// Replaces the current room by a new one and asks to enter it. The outcome arrives later through
// onEnterSuccess or onEnterFailed, so a return from here says nothing about it.
void VirovovuRoom::EnterRoom(int role, const QString &roomId, const QString &userId, int type)
{
    roomErrors_.clear();
    qDebug().noquote() << QStringLiteral("VirovovuRoom::EnterRoom: eRole: %1 roomid: %2 userid: %3 roomType:%4")
                              .arg(QString::number(role), loggedMessage(roomId), loggedMessage(userId), QString::number(type));
    if (!initialized_ || roomId.isEmpty()) {
        qCritical() << "VirovovuRoom::EnterRoom but not init";
        return;
    }
    // The new room is created before anything of the old one is touched, so a failure here leaves
    // the current room, its contexts and its callbacks in place.
    void *out = nullptr;
    if (!g_dllCreateInstance || !g_dllCreateInstance(Virovovu::IID_Room, &out) || !out) {
        qCritical() << "--virovovu-create-failed";
        return;
    }
    // Areas of an earlier room would keep pointing into it once it is released.
    if (room_)
        closeAllContexts();
    // The old room still holds plain pointers to these objects. They are detached and kept, not
    // deleted, so anything it calls while being released finds a live object without a host.
    retireHostObjects();
    operate_ = std::make_unique<VirovovuRoomCallBack>(this);
    notify_ = std::make_unique<VirovovuNotifyBack>(this);
    delegate_ = std::make_unique<VirovovuRoomDelegate>(this);
    releaseRoom();
    // Entered tells of the room held now: a new one has not entered until the library says so.
    entered_ = false;
    room_ = static_cast<Virovovu::IRoom *>(out);
    role_ = role;
    type_ = type;
    userId_ = userId;
    ClientContext *context = ClientContext::instance();
    // The library gets plain pointers; ownership of the callbacks and the delegate stays with this
    // object.
    room_->init(Virovovu::eRole(role), notify_.get(), operate_.get(), false, false, true);
    room_->setDelegate(delegate_.get());
    room_->setLanguage(context ? context->getLanguage() : QStringLiteral("ch"));
    // Type 3 turns on both the mouse sync and the flag, type 1 neither, and type 2 only the flag.
    room_->setMouseMoveSync(type == 3);
    room_->setRoomFlag(type != 1);
    const int number = translateId(userId);
    roomId_ = roomId;
    // Recorded before enter, so that userIdOf can already translate the number when the library's
    // first notices come in.
    if (!userId.isEmpty())
        numericIds_.insert(number, userId);
    const User *user = context ? context->getCurrentUser() : nullptr;
    room_->enter(number, roomId, Virovovu::roomType(type), user ? user->getName() : QString());
    // EnterRoom can run many times on one object. Without the unique connection each entry would
    // add another, and one language change would call setLanguage several times.
    if (context)
        connect(context, &ClientContext::signal_languageChanged, this, &VirovovuRoom::setLanguage,
                Qt::UniqueConnection);
    reportVirovovuEnterRoom(type);
}

// Closes the contexts even when there is no room, because createArea needs only an initialised
// library and areas can exist without one. The callbacks stay attached, so a leave result that
// comes after this call still reaches onLeaveSuccess or onLeaveFailed.
void VirovovuRoom::LeaveRoom()
{
    roomErrors_.clear();
    if (!initialized_) {
        qDebug() << "VirovovuRoom::LeaveRoom:not init";
        return;
    }
    closeAllContexts();
    if (!room_) {
        qDebug() << "VirovovuRoom::LeaveRoom: virovovuRoom not init";
        return;
    }
    reportVirovovuLeaveRoom();
    qDebug() << "VirovovuRoom::LeaveRoom";
    room_->leave();
    room_->uninit();
    releaseRoom();
    entered_ = false;
    numericIds_.clear();
    roomId_.clear();
}

// Only sends the request: room_ stays held, and the answer comes through onDestoryRoom or
// onDestoryRoomFail.
void VirovovuRoom::destroyRoom()
{
    if (!room_)
        return;
    qDebug().noquote() << "[virovovu] destroyRoom,roomId:" + loggedMessage(roomId_) + ",roletype:" + QString::number(role_);
    room_->destory();
}

// The caller receives the area's reference and has to release it; createContext passes that duty
// to the VirovovuContext.
Virovovu::IArea *VirovovuRoom::createArea()
{
    void *out = nullptr;
    if (!initialized_ || !g_dllCreateInstance || !g_dllCreateInstance(Virovovu::IID_Area, &out))
        return nullptr;
    return static_cast<Virovovu::IArea *>(out);
}

VirovovuContext *VirovovuRoom::createContext(const QString &docId)
{
    Virovovu::IArea *area = createArea();
    if (!area)
        return nullptr;
    qDebug().noquote() << "VirovovuRoom::createContextByDocId:" + loggedMessage(docId);
    auto context = QSharedPointer<VirovovuContext>::create(docId, this, area);
    // Inserting under an id already present would drop the old context and close its area, so both
    // callers look the id up first. The raw pointer returned below is valid as long as a shared
    // pointer, such as the one in the map, holds the context.
    contexts_.insert(docId, context);
    return context.data();
}

VirovovuContext *VirovovuRoom::createOrGetContextByDocId(const QString &docId)
{
    qDebug().noquote() << "VirovovuRoom::createOrGetContextByDocId:" + loggedMessage(docId);
    if (VirovovuContext *existing = contextByDocId(docId))
        return existing;
    return createContext(docId);
}

VirovovuContext *VirovovuRoom::contextByDocId(const QString &docId) const
{
    // An unknown id yields an empty shared pointer and therefore null.
    return contexts_.value(docId).data();
}

bool VirovovuRoom::closeContextByDocId(const QString &docId)
{
    // The context closes its area when its last shared pointer goes.
    return contexts_.remove(docId) > 0;
}

void VirovovuRoom::closeAllContexts()
{
    // Each area is closed explicitly because clearing the map would not end a context whose shared
    // pointer is also held elsewhere.
    for (const QSharedPointer<VirovovuContext> &context : qAsConst(contexts_))
        context->closeArea();
    contexts_.clear();
}

// The new area is initialised but not yet visible: its frame stays hidden until attachTo gives it
// a parent. An id that already has a context is left alone.
void VirovovuRoom::onNotifyCreateArea(const QString &docId)
{
    qDebug().noquote() << "VirovovuRoom::onNotifyCreateArea:" + loggedMessage(docId);
    if (contextByDocId(docId))
        return;
    // The library expects the area initialised before this call returns.
    if (VirovovuContext *context = createContext(docId))
        context->InitArea();
}

// The pen, eraser and font settings all work this way: the setter remembers the value and passes
// it on if there is a room, and the getter refreshes the remembered value from the room. Without a
// room the getter answers with the last known one, so a width set to 5 reads back as 5.
void VirovovuRoom::setPenColor(const QColor &color)
{
    penColor_ = color;
    if (room_)
        room_->setPenColor(color);
}

QColor VirovovuRoom::getPenColor()
{
    if (room_)
        penColor_ = room_->getPenColor();
    return penColor_;
}

void VirovovuRoom::setPenWidth(int width)
{
    penWidth_ = width;
    if (room_)
        room_->setPenWidth(width);
}

int VirovovuRoom::getPenWidth()
{
    if (room_)
        penWidth_ = room_->getPenWidth();
    return penWidth_;
}

// The value is the library's eraser size, whatever the name suggests.
void VirovovuRoom::setPenOption(int size)
{
    penOption_ = size;
    if (room_)
        room_->setEraserSize(size);
}

int VirovovuRoom::getPenOption()
{
    if (room_)
        penOption_ = room_->getEraserSize();
    return penOption_;
}

void VirovovuRoom::setPenType(int type)
{
    penType_ = type;
    if (room_)
        room_->setPenType(Virovovu::PenType(type));
}

int VirovovuRoom::getPenType()
{
    if (room_)
        penType_ = room_->getPenType();
    return penType_;
}

void VirovovuRoom::setFontSize(int size)
{
    fontSize_ = size;
    if (room_)
        room_->setFontSize(size);
}

int VirovovuRoom::getFontSize()
{
    if (room_)
        fontSize_ = room_->getFontSize();
    return fontSize_;
}

// Unlike the pen settings, this is not remembered: without a room the call has no effect, and a
// later room is not told of it.
void VirovovuRoom::enableDraw(bool enable)
{
    if (room_)
        room_->enableDraw(enable);
}

void VirovovuRoom::setSyncPaused(bool paused)
{
    if (room_)
        room_->setSyncPaused(paused);
}

bool VirovovuRoom::isSyncEnabled()
{
    return room_ && room_->isSyncEnabled();
}

// A change made while there is no room is not lost, because EnterRoom reads the current language
// from ClientContext.
void VirovovuRoom::setLanguage(QString lan)
{
    if (room_)
        room_->setLanguage(lan);
}

void VirovovuRoom::replayVirovovu(QByteArray data)
{
    if (room_)
        room_->replayMessage(data);
}

// Gives a user the next colour on first request and the same one from then on. The divisor has to
// match the length of kUserColors: the first user gets entry 0, the eighth entry 7, and the ninth
// starts again at 0. Leaving a room does not reset the assignment.
QRgb VirovovuRoom::userColor(const QString &userId)
{
    auto it = userColors_.constFind(userId);
    if (it != userColors_.constEnd())
        return it.value();
    const QRgb color = kUserColors[colorCounter_ % 8];
    userColors_.insert(userId, color);
    ++colorCounter_;
    return color;
}

void VirovovuRoom::sendUserColor(const QString &userId)
{
    // Without a session userColor is not called, so no colour is used up.
    if (DefaultImSession *session = DefaultImSession::instance())
        session->sendVirovovuColor(userId, userColor(userId));
}

void VirovovuRoom::setVirovovuFrame(VirovovuToolBar *frame)
{
    // The bar is kept twice: frame_ for calling it, frameObject_ for knowing whether it still
    // exists. A bar that is not a QObject gives a null cast and is treated as none.
    frame_ = frame;
    // A widget implements the bar: followed as an object, so a bar that is gone reads as none.
    frameObject_ = dynamic_cast<QObject *>(frame);
}

VirovovuToolBar *VirovovuRoom::virovovuFrame() const
{
    return frameObject_ ? frame_ : nullptr;
}

void VirovovuRoom::popTipsDialog(QString tipsmessage)
{
    popTipDialog(tipsmessage, true, nullptr);
}

// The text is copied into the timer's function, because the reference may not outlive the
// library's call. With this as the timer's context, the dialog is dropped if the room is destroyed
// within the 5 ms.
void VirovovuRoom::showTips(const QString &text)
{
    // Never from inside the library's call.
    QTimer::singleShot(5, this, [this, text] { popTipsDialog(text); });
}

void VirovovuRoom::onEnterSuccess(Virovovu::Permission, const QMap<int, Virovovu::Permission> &)
{
    qDebug() << "VirovovuRoom::onEnterSuccess";
    // JoinStateHandler hears the result in any case; the state, signal and report below follow
    // only while the room is initialised.
    JoinStateHandler::instance()->virovovuJoinFinished(true);
    if (!initialized_)
        return;
    // Set before the signal, so that its receivers already find the room entered.
    entered_ = true;
    emit EnterRoomResult(0);
    reportVirovovuEnterRoomResult(0, QString());
}

void VirovovuRoom::onEnterFailed(int code, const QString &message)
{
    qDebug().noquote() << QStringLiteral("VirovovuRoom::onEnterFailed:code=%1,errormsg=:%2").arg(code).arg(loggedMessage(message));
    JoinStateHandler::instance()->virovovuJoinFinished(false);
    if (!initialized_)
        return;
    emit EnterRoomResult(code);
    // The signal carries the library's code, but the report always gets 1 and has the code in its
    // text: code 12 with "timeout" is reported as "code-12,timeout". The message is appended after
    // arg, so a "%1" inside it is not replaced.
    reportVirovovuEnterRoomResult(1, QStringLiteral("code-%1,").arg(code) + message);
}

void VirovovuRoom::onLeaveSuccess()
{
    qDebug() << "VirovovuRoom::onLeaveSuccess";
    if (initialized_)
        emit LeaveRoomResult(0);
}

void VirovovuRoom::onLeaveFailed(int code, const QString &message)
{
    qDebug().noquote() << QStringLiteral("VirovovuRoom::onLeaveFailed: code=%1,errormsg=%2").arg(code).arg(loggedMessage(message));
    if (initialized_)
        emit LeaveRoomResult(code);
}

void VirovovuRoom::onAuthorizeSuccess(int userId)
{
    qDebug().noquote() << "VirovovuRoom::onAuthorizeSuccess:userid=" + QString::number(userId);
}

void VirovovuRoom::onAuthorizeFailed(int userId, int code, const QString &message)
{
    qDebug().noquote() << QStringLiteral("VirovovuRoom::onAuthorizeFailed: userId=%1, code=%2,errormsg=%3")
                              .arg(userId)
                              .arg(code)
                              .arg(loggedMessage(message));
}

void VirovovuRoom::notifyAuthorize(Virovovu::Permission permission)
{
    qDebug().noquote() << "VirovovuRoom:::notifyAuthorize:" + QString::number(int(permission));
}

void VirovovuRoom::onDestoryRoom(const QString &roomId)
{
    qDebug().noquote() << "[virovovu] Virovovu::onDestoryRoom,roomid:" + loggedMessage(roomId);
}

void VirovovuRoom::onDestoryRoomFail(int code, const QString &message)
{
    qDebug().noquote() << QStringLiteral("[virovovu] Virovovu::onDestoryRoomFail,code:%1,Error:%2").arg(code).arg(loggedMessage(message));
}

// Nothing is shown from here: the library's request goes out as NotifyShowDoc, and showing the
// document is left to its receivers.
void VirovovuRoom::onNotifyShowArea(const QString &docId, int pageIndex)
{
    qDebug().noquote() << QStringLiteral("VirovovuRoom::onNotifyShowArea: docId=%1, pageIndex=%2")
                              .arg(loggedMessage(docId), QString::number(pageIndex));
    emit NotifyShowDoc(docId, pageIndex);
}

void VirovovuRoom::notifyEnterRoom(int) {}

void VirovovuRoom::notifyExitRoom(int userId)
{
    qDebug().noquote() << "VirovovuRoom::notifyExitRoom,userid:" + QString::number(userId);
}

void VirovovuRoom::onNotifyRoomErrorInfo(const QString &text)
{
    qDebug().noquote() << "VirovovuRoom::onNotifyRoomErrorInfo:" + loggedMessage(text);
    if (text.isEmpty())
        return;
    // A text seen for the first time starts at 0, so its first four occurrences are reported and
    // the fifth only reaches the log above. Another text has its own count.
    if (++roomErrors_[text] <= kReportedErrorsPerText)
        reportKeyTipWithMessage(ReportModule::virovovu, ErrorCode::virovovu3000, text, QString());
}
