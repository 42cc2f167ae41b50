/*
 * Supplies empty bodies for the class events, so a class kind overrides just those it handles, and
 * keeps the board and the stream session as guarded pointers.
 */
#include "plugins/PluginContext.h"

#include "adapter/imsession/streamsession/StreamSession.h"
#include "adapter/webadapter/KVRDocJSSDK.h"

#include <QWidget>

PluginContext::PluginContext(QObject *parent) : QObject(parent)
{
}

// Null before a board is set and again once the widget is deleted elsewhere, so callers check it.
QWidget *PluginContext::classBoard() const
{
    return m_classBoard;
}

StreamSession *PluginContext::streamSession() const
{
    return m_streamSession;
}

void PluginContext::setClassBoard(QWidget *board)
{
    m_classBoard = board;
}

void PluginContext::attachStreamSession(StreamSession *session)
{
    // Stored before the signal, so a receiver calling streamSession already gets the new session.
    m_streamSession = session;
    emit signal_streamSessionAttached(session);
}

void PluginContext::onDocPrivateMessage(QString, QString)
{
}

void PluginContext::onJoinClassRoom(ClassEntry *)
{
}

void PluginContext::checkRoomStatus(ClassEntry *)
{
}

void PluginContext::onUserJoined(User *)
{
}

void PluginContext::onClassStarted(ClassEntry *)
{
}

void PluginContext::onClassEnd(ClassEntry *)
{
}

void PluginContext::onClassStatusUpdated(ClassEntry *)
{
}

void PluginContext::onSpeakingTime(int)
{
}

void PluginContext::onOnlineDocCmd(QString, QString)
{
}

KVRDocJSSDK *PluginContext::createDocJSSDK(WebKitView *view, SlideAdapter *adapter)
{
    return new KVRDocJSSDK(this, view, adapter);
}

// The default has no extension object, so callers must accept null.
QObject *PluginContext::createWebExtension(QObject *, const QString &)
{
    return nullptr;
}
