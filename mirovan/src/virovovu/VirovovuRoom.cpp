#include "virovovu/VirovovuRoom.h"

#include "ClientContext.h"
#include "controller/joinstatehandler/JoinStateHandler.h"
#include "model/User.h"
#include "virovovu/VirovovuCallbacks.h"

#include <QCoreApplication>
#include <QDebug>
#include <QDir>
#include <QLibrary>

namespace {

DllInitFunc g_dllInit = nullptr;
DllCreateInstanceFunc g_dllCreateInstance = nullptr;

constexpr int kDefaultPort = 9311;

// The library file beside the program ("virovovu.dll" of the system).
QString libraryPath()
{
    return QDir(QCoreApplication::applicationDirPath()).filePath(QStringLiteral("libvirovovu.so"));
}

} // namespace

VirovovuRoom::VirovovuRoom() = default;

VirovovuRoom::~VirovovuRoom()
{
    uninitialize();
}

int VirovovuRoom::portFromSetting(const QString &setting)
{
    bool ok = false;
    const int port = setting.toInt(&ok);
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
    if (newVirovovu)
        qCritical() << "use new virovovu ";
    else
        result = initLibrary(address, bucket);
    initialized_ = result;
    return result;
}

bool VirovovuRoom::initLibrary(const QString &serverAddress, const QString &bucketName)
{
    if (!library_)
        library_ = new QLibrary(this);
    if (library_->isLoaded() && g_dllInit && g_dllCreateInstance)
        return true;
    library_->setFileName(libraryPath());
    if (!library_->load()) {
        qWarning().noquote() << "virovovu-moudle-int-failed:load-failed " + library_->errorString();
        return false;
    }
    g_dllInit = reinterpret_cast<DllInitFunc>(library_->resolve("DllInit"));
    g_dllCreateInstance = reinterpret_cast<DllCreateInstanceFunc>(library_->resolve("DllCreateInstance"));
    if (!g_dllInit || !g_dllCreateInstance) {
        qWarning() << "virovovu-moudle-int-failed:get-func-failed";
        g_dllInit = nullptr;
        g_dllCreateInstance = nullptr;
        return false;
    }
    // Zero-filled buffers of 50 and 20 characters, each keeping its terminating zero.
    wchar_t address[50] = {};
    wchar_t bucket[20] = {};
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
    LeaveRoom();
    entered_ = false;
    releaseRoom();
    initialized_ = false;
    if (operate_) {
        operate_->detach();
        operate_->Release();
        operate_ = nullptr;
    }
    if (notify_) {
        notify_->detach();
        notify_->Release();
        notify_ = nullptr;
    }
    if (library_) {
        // Other rooms may still use the library: the process keeps it mapped, only our handle goes.
        library_->deleteLater();
        library_ = nullptr;
    }
    return true;
}

void VirovovuRoom::releaseRoom()
{
    if (room_) {
        room_->Release();
        room_ = nullptr;
    }
}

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

QString VirovovuRoom::userIdOf(int number) const
{
    return numericIds_.value(number, QString::number(number));
}

void VirovovuRoom::EnterRoom(int role, const QString &roomId, const QString &userId, int type)
{
    roomErrors_.clear();
    qDebug().noquote() << QStringLiteral("VirovovuRoom::EnterRoom: eRole: %1 roomid: %2 userid: %3 roomType:%4")
                              .arg(role)
                              .arg(roomId, userId)
                              .arg(type);
    if (!initialized_ || roomId.isEmpty()) {
        qCritical() << "VirovovuRoom::EnterRoom but not init";
        return;
    }
    void *out = nullptr;
    if (!g_dllCreateInstance || !g_dllCreateInstance(Virovovu::IID_Room, &out) || !out) {
        qCritical() << "--virovovu-create-failed";
        return;
    }
    if (operate_) {
        operate_->detach();
        operate_->Release();
    }
    if (notify_) {
        notify_->detach();
        notify_->Release();
    }
    operate_ = new VirovovuRoomCallBack(this);
    notify_ = new VirovovuNotifyBack(this);
    releaseRoom();
    room_ = static_cast<Virovovu::IRoom *>(out);
    role_ = role;
    type_ = type;
    userId_ = userId;
    ClientContext *context = ClientContext::instance();
    room_->init(Virovovu::eRole(role), notify_, operate_, false, false, true);
    room_->setDelegate(nullptr);
    room_->setLanguage(context ? context->getLanguage() : QStringLiteral("ch"));
    room_->setMouseMoveSync(type == 3);
    room_->setRoomFlag(type != 1);
    const int number = translateId(userId);
    roomId_ = roomId;
    if (!userId.isEmpty())
        numericIds_.insert(number, userId);
    const User *user = context ? context->getCurrentUser() : nullptr;
    room_->enter(number, roomId, Virovovu::roomType(type), user ? user->getName() : QString());
}

void VirovovuRoom::LeaveRoom()
{
    roomErrors_.clear();
    if (!initialized_) {
        qDebug() << "VirovovuRoom::LeaveRoom:not init";
        return;
    }
    if (!room_) {
        qDebug() << "VirovovuRoom::LeaveRoom: virovovuRoom not init";
        return;
    }
    qDebug() << "VirovovuRoom::LeaveRoom";
    room_->leave();
    room_->uninit();
    releaseRoom();
    entered_ = false;
    numericIds_.clear();
    roomId_.clear();
}

void VirovovuRoom::destroyRoom()
{
    if (!room_)
        return;
    qDebug().noquote() << "[virovovu] destroyRoom,roomId:" + roomId_ + ",roletype:" + QString::number(role_);
    room_->destory();
}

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

void VirovovuRoom::setLanguage(QString language)
{
    if (room_)
        room_->setLanguage(language);
}

void VirovovuRoom::onEnterSuccess(Virovovu::Permission, const QMap<int, Virovovu::Permission> &)
{
    qDebug() << "VirovovuRoom::onEnterSuccess";
    JoinStateHandler::instance()->virovovuJoinFinished(true);
    if (!initialized_)
        return;
    entered_ = true;
    emit EnterRoomResult(0);
}

void VirovovuRoom::onEnterFailed(int code, const QString &message)
{
    qDebug().noquote() << QStringLiteral("VirovovuRoom::onEnterFailed:code=%1,errormsg=:%2").arg(code).arg(message);
    JoinStateHandler::instance()->virovovuJoinFinished(false);
    if (initialized_)
        emit EnterRoomResult(code);
}

void VirovovuRoom::onLeaveSuccess()
{
    qDebug() << "VirovovuRoom::onLeaveSuccess";
    if (initialized_)
        emit LeaveRoomResult(0);
}

void VirovovuRoom::onLeaveFailed(int code, const QString &message)
{
    qDebug().noquote() << QStringLiteral("VirovovuRoom::onLeaveFailed: code=%1,errormsg=%2").arg(code).arg(message);
    if (initialized_)
        emit LeaveRoomResult(code);
}

void VirovovuRoom::onNotifyShowArea(const QString &docId, int pageIndex)
{
    qDebug().noquote() << QStringLiteral("VirovovuRoom::onNotifyShowArea: docId=%1, pageIndex=%2").arg(docId).arg(pageIndex);
    emit NotifyShowDoc(docId, pageIndex);
}

void VirovovuRoom::onNotifyRoomErrorInfo(const QString &text)
{
    qDebug().noquote() << "VirovovuRoom::onNotifyRoomErrorInfo:" + text;
    if (text.isEmpty())
        return;
    const int count = ++roomErrors_[text];
    if (count <= 4)
        qWarning().noquote() << "VirovovuRoom: report virovovu 3000 " + text;
}

void VirovovuRoom::onConnectionChanged(bool connected)
{
    if (connected)
        emit signal_virovovuReconnect();
    else
        emit signal_virovovuDisconnect();
}

void VirovovuRoom::onPullStaticStrokes(bool begin)
{
    if (begin)
        emit signal_pullStaticStrokesBegin();
    else
        emit signal_pullStaticStrokesEnd();
}
