#pragma once
// Per-class plug-in context: the class board, the class page and the web bridges hand class
// events to the code of the class kind through it. ClientContext creates one for each class it
// makes current and deletes it with the next class, so callers fetch it anew after a class change
// (ClientContext::getPluginContext). The default context ignores every event. GUI thread only.
#include "adapter/webadapter/DocPageContext.h"

#include <QObject>
#include <QPointer>

class ClassEntry;
class KVRDocJSSDK;
class WebKitView;
class SlideAdapter;
class StreamSession;
class QWidget;
class User;

class PluginContext : public QObject, public DocPageContext
{
    Q_OBJECT
public:
    explicit PluginContext(QObject *parent = nullptr);

    QWidget *classBoard() const;
    StreamSession *streamSession() const;

    // The order of these operations is fixed: the class kinds override them by place.
    // The class board the class page made; not owned.
    virtual void setClassBoard(QWidget *board);
    // The stream session of the class's stream context; not owned.
    virtual void attachStreamSession(StreamSession *session);
    // A message a courseware page sent through the document bridge.
    void onDocPrivateMessage(QString msg, QString body) override;
    virtual void onJoinClassRoom(ClassEntry *entry);
    // Asked by the board for light-weight classes only.
    virtual void checkRoomStatus(ClassEntry *entry);
    virtual void onUserJoined(User *user);
    virtual void onClassStarted(ClassEntry *entry);
    virtual void onClassEnd(ClassEntry *entry);
    virtual void onClassStatusUpdated(ClassEntry *entry);
    // Total seconds of the current user's finished speaking period.
    virtual void onSpeakingTime(int seconds);
    // The JSON text of every received online-document command.
    virtual void onOnlineDocCmd(QString cmd, QString version);
    // A new native object for a QtWebKit courseware page; the caller keeps it.
    virtual KVRDocJSSDK *createDocJSSDK(WebKitView *view, SlideAdapter *adapter);
    // An extension object of the client page bridge; the caller deletes the one it held before.
    virtual QObject *createWebExtension(QObject *webAdapter, const QString &joinValue);

signals:
    // An interactive-lesson command arrived (only the interactive-lesson context emits it);
    // senderId is the member who sent it, as the carrier names it.
    void signal_onRecivedInteractiveCmd(const QString &msg, const QString &version,
                                        const QString &senderId = QString());
    void signal_streamSessionAttached(StreamSession *session);

private:
    QPointer<QWidget> m_classBoard;
    QPointer<StreamSession> m_streamSession;
};
