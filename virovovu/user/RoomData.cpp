/*
 * Stores the room's shared values and emits a signal after each change that views follow, so a
 * slot reading back sees the new value. Setters do not compare old and new, so setting an equal
 * value signals again.
 */
#include "user/RoomData.h"

#include "interface/VirovovuLog.h"

#include <QDir>
#include <QStandardPaths>

RoomData::RoomData()
{
    // Queued connections and QSignalSpy can carry these types as signal arguments only once they
    // are registered.
    qRegisterMetaType<Virovovu::Permission>("Virovovu::Permission");
    qRegisterMetaType<Virovovu::eRole>("Virovovu::eRole");
    qRegisterMetaType<Virovovu::eCmdType>("Virovovu::eCmdType");
    qRegisterMetaType<Pen>("Pen");
    qRegisterMetaType<Font>("Font");
}

namespace {
RoomData *g_instance = nullptr;
}

RoomData *RoomData::instance()
{
    if (!g_instance)
        g_instance = new RoomData;
    return g_instance;
}

void RoomData::destroyInstance()
{
    delete g_instance;
    g_instance = nullptr;
}

void RoomData::initRoom(BoardBackend *room)
{
    const QString dataDir = QStandardPaths::writableLocation(QStandardPaths::AppLocalDataLocation);
    if (!QDir().mkpath(dataDir))
        VLOG("base dir is not exits:%s", VTEXT(dataDir));
    m_baseDir = dataDir + QStringLiteral("/sub");
    QDir().mkpath(m_baseDir);
    // The id is part of the path, so id 42 gives "sub_42" under the base folder; setUserId
    // therefore runs this again with the same room.
    m_userDir = m_baseDir + QStringLiteral("/sub_") + QString::number(m_userId);
    QDir().mkpath(m_userDir);
    m_room = room;
}

void RoomData::setPermi(const Virovovu::Permission &p)
{
    VLOG("Permission:%d", int(p));
    // The role held at this moment decides, so set the role before the permission.
    m_permission = m_role == Virovovu::RoleTeacher ? Virovovu::PermissionReadWrite : p;
    emit changPerimission(m_permission);
}

void RoomData::setRole(Virovovu::eRole r)
{
    m_role = r;
    emit changRole(r);
}

void RoomData::setUserId(int id)
{
    m_userId = id;
    initRoom(m_room);
}

void RoomData::setPen(const Pen &p)
{
    m_pen = p;
    if (p.type != PenNone)
        emit onPenChanged(m_pen);
}

void RoomData::setEraserSize(int n)
{
    // Kept in one byte, so callers must stay within 0 to 255.
    m_pen.eraserSize = uchar(n);
    emit onPenChanged(m_pen);
}

void RoomData::setFont(const Font &f)
{
    m_font = f;
    emit onFontChanged(m_font);
}

void RoomData::setDrawEnabled(bool b)
{
    m_drawEnabled = b;
    emit changEnable(b);
}
