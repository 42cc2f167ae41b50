/*
 * Drives the chat page by evaluating scripts in its main frame and takes the page's calls as
 * public slots, which QtWebKit exposes on the injected object. Login runs from StartLogIn through
 * startlogInInner into the page, and comes back through onStartConnect, chatloginResponse or
 * loginFailed. The login state set there decides whether later calls reach the page, wait or are
 * dropped. Class events that come before login are queued as finished scripts and run at
 * onStartConnect. Many slots defer their work with a timer of zero or one millisecond, so the
 * caller's own call returns before signals go out or scripts run.
 */
#include "view/chatviews/ChatwebChannel.h"

#include "ClientContext.h"
#include "adapter/channelmanager/ChannelConfig.h"
#include "adapter/channelmanager/MsgChannelManager.h"
#include "adapter/imsession/NotificationCenter.h"
#include "adapter/webadapter/webkit/WebKitFrame.h"
#include "adapter/webadapter/webkit/WebKitPage.h"
#include "adapter/webadapter/webkit/WebKitView.h"
#include "logtext/LoggedMessage.h"
#include "model/ClassEntry.h"
#include "model/User.h"
#include "plugins/LargeClassStudentInfo.h"
#include "report/ReportConstants.h"
#include "report/ReportFunctions.h"
#include "utils/utility/Utility.h"
#include "utils/viewutility/ViewUtility.h"
#include "view/MainWindow.h"
#include "view/chatviews/ChatWebView.h"
#include "adapter/channelmanager/OnlineListCommunicator.h"
#include "view/snapshootview/SnapshotPicture.h"

#include <QDebug>
#include <QFileInfo>
#include <QJsonDocument>
#include <QJsonObject>
#include <QNetworkAccessManager>
#include <QTimer>
#include <QUrl>

namespace {

// Texts come from users, the server and the page: a quote in one must not end the literal and
// run as script, so every value is escaped and the page receives the text itself.
QString esc(const QString &text)
{
    return escapeScriptText(text);
}

// Without a main window the answer is false, so callers need no check of their own.
bool sharingScreen()
{
    MainWindow *window = MainWindow::instance();
    return window && window->isSharingScreen();
}

// The user is checked along with the class because uploadpicFinished reads the current user's
// avatar on the strength of this answer alone.
bool inExperienceLesson()
{
    ClientContext *context = ClientContext::instance();
    return context->getCurrentClass() && context->getCurrentUser() && context->getCurrentClass()->isExperienceLesson();
}

} // namespace

ChatwebChannel::ChatwebChannel(QObject *parent) : CommunicatorBase(parent)
{
    // With this object as the receiver, Qt drops the connection when the channel is destroyed.
    connect(NotificationCenter::instance(), &NotificationCenter::signal_displayClassOperate, this,
            &ChatwebChannel::displayClassOperate);
}

// True means that a page was attached and the script was handed to it, not that the script
// succeeded; its result is discarded. The missing text must not be a null pointer, since its first
// character is read; an empty string turns the log line off.
bool ChatwebChannel::run(const QString &script, const char *missing)
{
    WebKitView *view = attachView();
    if (!view) {
        if (*missing)
            qCritical().noquote() << missing;
        return false;
    }
    view->page()->mainFrame()->evaluateJavaScript(script);
    return true;
}

// QtWebKit forgets added objects when the frame's window object is cleared, as a new load does, so
// this has to run again for each load. Without an attached view it does nothing.
void ChatwebChannel::injectObjects()
{
    WebKitView *view = attachView();
    if (!view)
        return;
    WebKitFrame *frame = view->page()->mainFrame();
    // The two names are what page scripts use to reach these objects, so they must stay exactly as
    // spelled here.
    frame->addToJavaScriptWindowObject(QStringLiteral("chatobj"), this);
    if (OnlineListCommunicator *list = MsgChannelManager::instance()->getOnlineListCommunicator())
        frame->addToJavaScriptWindowObject(QStringLiteral("onlinemeber"), list);
}

// Queued events and the microphone map must not outlive the session: old events would otherwise
// run at the next onStartConnect, and a user still listed would get no new start broadcast.
void ChatwebChannel::reset()
{
    CommunicatorBase::reset();
    m_pendingClassOperates.clear();
    m_giveMicUsers.clear();
}

// Does nothing once logged in, so a repeated call cannot enter the room twice. The address is kept
// because loginFailed uses it to decide whether https is still left to try, and the retry count
// starts again with each new login.
void ChatwebChannel::StartLogIn(const QString &address)
{
    if (loginState())
        return;
    if (!attachView()) {
        qCritical().noquote() << "chat:StartLogIn-attachView is null";
        return;
    }
    m_logInAddress = address;
    m_loginRetryCount = 0;
    startlogInInner(address.contains(QLatin1String("https")));
}

// Fetches the configuration for the chosen server, then the room, and gives both to the page. Each
// failure returns before the first script runs, so the page never gets a configuration without a
// room. StartLogIn chooses the server by the page's address; loginFailed calls this again with
// https.
void ChatwebChannel::startlogInInner(bool useHttps)
{
    const QString server = useHttps ? getImServerHttpsUrl() : getImServerUrl();
    qInfo().noquote() << "chat:StartLogIn,use:" + server;
    ChannelConfig config;
    QString configText = config.getConfigStr(QStringLiteral("2"), server);
    if (configText.isEmpty()) {
        qCritical().noquote() << "chatwebview get config failed";
        return;
    }
    // The text NULL is an answer of its own, logged as the user having left already, and is
    // therefore not an error like the empty text above.
    if (configText == QLatin1String("NULL")) {
        qInfo().noquote() << "chat: configinfo is null:already leave";
        return;
    }
    // The room information of the chat page is the channel layer's page-form room configuration.
    QString room = config.getRoomConfigStr();
    if (room.isEmpty()) {
        qInfo().noquote() << "chat: logIn stopped:";
        qCritical().noquote() << "chatwebview get roominfo failed";
        return;
    }
    // The configuration carries the user's token: only the room goes to the log.
    qInfo().noquote() << "chat:LogIn:, room:" + loggedMessage(room);
    // Escaped like every script value, so the page still parses the very texts: a quote in a name
    // or a room title must not end the literal.
    configText.remove(QLatin1Char('\n'));
    // A raw line feed cannot stand inside a quoted JavaScript literal, so both texts lose theirs
    // before they are escaped.
    room.remove(QLatin1Char('\n'));
    // The configuration goes in before the room is entered; keep this order.
    run(QStringLiteral("ENTRY.setConfigInfo('%1');").arg(esc(configText)), "chat:StartLogIn-attachView is null");
    run(QStringLiteral("ENTRY.enterRoom('%1');").arg(esc(room)), "chat:StartLogIn-attachView is null");
}

// The unread count and login state are cleared only after the script has gone to a page; with none
// attached, both keep their values.
void ChatwebChannel::logOut()
{
    if (!run(QStringLiteral("ENTRY.leaveRoom()"), "chat:logOut-attachView is null"))
        return;
    qInfo().noquote() << "chat:logout";
    m_unreadMsgNum = 0;
    setLoginState(false);
}

void ChatwebChannel::sendNoticeMsg(const QString &text)
{
    if (run(QStringLiteral("CHAT.sendNoticeMsg('%1')").arg(esc(text)), "chat:sendNoticeMsg-attachView is null"))
        qInfo().noquote() << "chat:sendNoticeMsg:" + loggedMessage(text);
}

void ChatwebChannel::unspeakOperate(const QString &targetId, const QString &unspeak)
{
    if (run(QStringLiteral("CHAT.unspeakOperate('%1','%2')").arg(esc(targetId), esc(unspeak)),
            "chat:unspeakOperate-attachView is null"))
        qInfo().noquote() << "chat:unspeakOperate:" + loggedMessage(targetId) + " " + loggedMessage(unspeak);
}

// Zero can also mean that no page is attached; the stored count is not changed by that.
int ChatwebChannel::getUnreadMsgNum()
{
    if (!attachView()) {
        qCritical().noquote() << "chat:getUnreadMsgNum-attachView is null";
        return 0;
    }
    return m_unreadMsgNum;
}

void ChatwebChannel::displayDisconnectHint()
{
    if (!loginState() || !attachView())
        return;
    qInfo().noquote() << "chat:displayDisconnectHint";
    run(QStringLiteral("CHAT.displayCannotSend()"), "");
}

// The page gets visibility first and the number second, the reverse of this slot's parameters: 5
// unread in a visible view becomes sendChatView('1','5').
void ChatwebChannel::onSendUnreadMessage(int number, bool bVisible)
{
    run(QStringLiteral("CHAT.sendChatView('%1','%2')").arg(bVisible ? 1 : 0).arg(number),
        "chat:onSendMessage-attachView is null");
}

// Unlike the other senders, this one puts the message into the script as it comes, so a caller
// must pass it through escapeScriptText first, as MyChatEdit does. With stateok false the message
// is ignored and only the hint is asked for.
void ChatwebChannel::onSendMessage(QString message, bool stateok)
{
    if (!attachView()) {
        qCritical().noquote() << "chat:onSendMessage-attachView is null";
        return;
    }
    // The editor hands its texts over escaped already.
    if (stateok)
        run(QStringLiteral("CHAT.sendChatMsg('%1')").arg(message), "chat:onSendMessage-attachView is null");
    else
        displayDisconnectHint();
}

// Runs the event at once when logged in and queues it otherwise. Without an attached page it is
// dropped, not queued.
void ChatwebChannel::displayClassOperate(QString type, QString unixtime)
{
    if (!attachView()) {
        qCritical().noquote() << "chat:displayClassOperate-attachView is null";
        return;
    }
    const QString script = QStringLiteral("CHAT.displayClassOperateFromClient('%1','%2')").arg(esc(type), esc(unixtime));
    if (loginState()) {
        run(script, "chat:displayClassOperate-attachView is null");
        qInfo().noquote() << "chat:displayClassOperate:" + loggedMessage(type) + " " + loggedMessage(unixtime);
    } else {
        // The values are already escaped inside the stored script, so onStartConnect can evaluate
        // it unchanged.
        m_pendingClassOperates.append(script);
        qInfo().noquote() << "chat:displayClassOperate-not-log-in";
    }
}

// The deferred part first tells the view that login has started, which ends its load watchdog,
// then runs the queued class events in the order they came.
void ChatwebChannel::onStartConnect()
{
    QTimer::singleShot(1, this, [this] {
        WebKitView *view = attachView();
        if (!view)
            return;
        if (auto *chat = qobject_cast<ChatWebView *>(view))
            chat->onLoginStarted();
        // The list is copied and emptied before the first script runs, so an event added or a
        // reset made during the loop cannot disturb it, and no event runs twice.
        const QStringList scripts = m_pendingClassOperates;
        m_pendingClassOperates.clear();
        for (const QString &script : scripts)
            view->page()->mainFrame()->evaluateJavaScript(script);
    });
}

void ChatwebChannel::chatloginResponse(int connect)
{
    // Kept with the log's blank before the value: the class scripts and benchmarks wait for this line.
    qInfo().noquote() << "chat:chatloginResponse:" << connect;
    // Only the value 1 counts as success; any other number is a disconnect. The state is set
    // before the signal so that receivers see the new one, and ensureNetworkAccess must follow it
    // because it returns at once while logged out.
    QTimer::singleShot(1, this, [this, connect] {
        if (connect == 1) {
            setLoginState(true);
            emit chatLogInSuccess();
            ensureNetworkAccess();
        } else {
            setLoginState(false);
            emit chatDisconnect();
        }
    });
}

// Allows one quiet failure per StartLogIn. With an http address the first failure logs in again
// over https and raises the count to 1, and the second is reported as a failed join. An address
// that already has https gets no second attempt here: its first failure is only counted.
void ChatwebChannel::loginFailed()
{
    QTimer::singleShot(1, this, [this] {
        if (m_loginRetryCount <= 0) {
            if (!m_logInAddress.contains(QLatin1String("https"))) {
                startlogInInner(true);
                reportKeyTip(ReportModule::common, KeyTipCode::common7, QStringLiteral("chat connect https address"));
            }
            ++m_loginRetryCount;
        } else {
            reportKeyTipWithMessage(ReportModule::common, KeyTipCode::common15, QStringLiteral("chat join failed"),
                                    QString());
        }
    });
}

// The page sends an increment while the signal carries the total: reports of 3 and then 2 emit 3
// and then 5.
void ChatwebChannel::onRecvUnreadMsg(int num)
{
    QTimer::singleShot(1, this, [this, num] {
        m_unreadMsgNum += num;
        emit sigImUnreadMsgNumChanged(m_unreadMsgNum);
    });
}

void ChatwebChannel::onReciveNotice(QString message)
{
    qInfo().noquote() << "chat:receive notice message from js:" + loggedMessage(message);
    QTimer::singleShot(1, this, [this, message] { emit recivedNotice(message); });
}

// Only the exact text "true" is passed on as success.
void ChatwebChannel::onPublishNoticeResult(QString msg, QString ok)
{
    qInfo().noquote() << "ChatwebChannel::onPublishNoticeResult:" + loggedMessage(ok);
    QTimer::singleShot(1, this, [this, msg, ok] { emit signal_PublishNoticeResult(msg, ok == QLatin1String("true")); });
}

void ChatwebChannel::onScanQRCodeUpload(QString json)
{
    qInfo().noquote() << "ChatwebChannel::onScanQRCodeUpload:" + loggedMessage(json);
    // Text that is not a JSON object, or one without a provider string, yields an empty provider
    // and so emits nothing.
    QTimer::singleShot(1, this, [json] {
        const QString provider =
            QJsonDocument::fromJson(json.toUtf8()).object().value(QStringLiteral("provider")).toString();
        if (!provider.isEmpty())
            emit NotificationCenter::instance()->signal_scanUploadSuccess(provider);
    });
}

void ChatwebChannel::onDoubleClickPic(QString url, QString filename, int width, int heigh)
{
    QTimer::singleShot(0, this, [=] {
        emit NotificationCenter::instance()->signal_imImageViewerClick(url, filename, width, heigh);
    });
}

// Every line goes to the debug log, but only level "e" is treated as an error. The error line
// keeps the first 50 characters, while the search for a failed picture load covers the whole
// message.
void ChatwebChannel::onRecordJsLog(QString level, QString msg)
{
    qDebug().noquote() << "chat:JsLog:" + loggedMessage(level) + ":" + loggedMessage(msg);
    QTimer::singleShot(1, this, [this, level, msg] {
        if (level != QLatin1String("e"))
            return;
        qCritical().noquote() << "chat-error-happen:" + loggedMessage(msg.left(50));
        if (msg.contains(QLatin1String("onpicLoadFailed")))
            ensureNetworkAccess();
    });
}

// The name test refuses "a/b.png", whose file name part is just "b.png". ".." needs its own test
// because QFileInfo returns it unchanged, and the backslash needs one because it is not a
// separator on every platform.
void ChatwebChannel::onReSendPic(QString filename, int width, int heigh)
{
    // The page names a picture of the cached-picture folder: a bare file name, nothing else.
    if (filename.isEmpty() || QFileInfo(filename).fileName() != filename || filename == QLatin1String("..") ||
        filename.contains(QLatin1Char('\\'))) {
        qWarning().noquote() << "chat:onReSendPic refused, not a plain file name:" << loggedMessage(filename);
        return;
    }
    // The picture goes out again only if the user agrees. The path argument stays empty, whereas
    // MyChatEdit passes the local path with its pictures.
    if (popInquiryDlgWithKey(QStringLiteral("sendpicagin"), QString(), attachView()))
        sendpicByChat(filename, width, heigh, QString(), attachView());
}

void ChatwebChannel::slot_insertImageToWhiteBoard(QString url)
{
    if (url.isEmpty() || sharingScreen())
        return;
    // The address comes from the page: only a web picture may reach the whiteboard's download,
    // never a local file or another scheme.
    const QUrl address(url, QUrl::StrictMode);
    // A relative path fails here because it has no scheme, and a file address because its scheme
    // is neither http nor https.
    const QString scheme = address.scheme().toLower();
    if (!address.isValid() || (scheme != QLatin1String("http") && scheme != QLatin1String("https")) ||
        address.host().isEmpty()) {
        qWarning().noquote() << "chat:slot_insertImageToWhiteBoard refused, not a web address:"
                             << loggedMessage(url);
        return;
    }
    emit NotificationCenter::instance()->signal_virovovuInsertRemoteImage(url);
}

// The tag "im" marks uploads that belong to the chat; those of other senders are ignored, as in
// the two slots below. The sizes go into the script as bare numbers, while the name and preview
// are quoted and therefore escaped.
void ChatwebChannel::uploadpicStart(QString sendertag, QString filename, int width, int height, QByteArray data)
{
    if (!loginState() || !attachView() || sendertag != QLatin1String("im"))
        return;
    const QString preview = data.isEmpty() ? QString() : QString::fromLocal8Bit(data);
    run(QStringLiteral("CHAT.sendpicstart('%1',%2,%3,'%4')")
            .arg(esc(filename), QString::number(width), QString::number(height), esc(preview)),
        "");
}

void ChatwebChannel::uploadpicProcess(QString sendertag, QString filename, int percent)
{
    if (!loginState() || !attachView() || sendertag != QLatin1String("im"))
        return;
    run(QStringLiteral("CHAT.updateuploadprocess('%1',%2)").arg(esc(filename), QString::number(percent)), "");
}

// Unlike start and progress, the end of an upload reaches the page even while logged out, but then
// with an empty address.
void ChatwebChannel::uploadpicFinished(QString sendertag, QString filename, QString url, int width, int height)
{
    if (!attachView() || sendertag != QLatin1String("im"))
        return;
    const QString address = loginState() ? url : QString();
    QString script = QStringLiteral("CHAT.sendpicfinished('%1','%2',%3,%4)")
                         .arg(esc(filename), esc(address), QString::number(width), QString::number(height));
    // In an experience lesson the avatar is put into the page just before the finish call, within
    // the same script. That literal uses double quotes, so the escaping has to cover both kinds of
    // quote. The log is saved last, after the page has handled the picture.
    const bool experience = inExperienceLesson();
    if (experience) {
        script = QStringLiteral("window.ENTRY.configInfoObj=\"%1\";%2")
                     .arg(esc(ClientContext::instance()->getCurrentUser()->getAvatar()), script);
    }
    run(script, "");
    if (experience) {
        if (ChatWebView *chat = ClientContext::instance()->chatWebView())
            chat->saveExperienceLessonChatLog();
    }
}

// Types 2 and 3 start a microphone broadcast and type 0 ends it; other types change nothing.
// Students who are not in the table, or have no name there, are skipped.
void ChatwebChannel::onAuthorizeAudioNotify(QString userId, StreamType streamType)
{
    qInfo().noquote() << "chat:onAuthorizeAudioNotify,userid:" + loggedMessage(userId) +
                             ",stremtype:" + QString::number(streamType);
    QTimer::singleShot(1, this, [this, userId, streamType] {
        LargeClassStudentInfo *students = LargeClassStudentInfo::instance();
        LargeClassStudent record;
        if (!students->getStudent(userId, record) || record.uname.isEmpty())
            return;
        User *user = ClientContext::instance()->getCurrentUser();
        // Grants are remembered for a teacher, or while there is no current user. For these, type
        // 2 followed by 3 broadcasts the start once, and 0 then broadcasts the end and removes the
        // entry, so a later 2 starts afresh.
        const bool keep = !userId.isEmpty() && (!user || user->isTeacher());
        const int type = int(streamType);
        if (!m_giveMicUsers.contains(userId) && (type == 2 || type == 3)) {
            run(QStringLiteral("CHAT.sendGiveMicBroadcast('%1',%2)").arg(esc(record.uname), QStringLiteral("1")), "");
            // The student table's own name for the talking flag's setter.
            students->setTalking(userId, true);
            if (keep)
                m_giveMicUsers.insert(userId, true);
        }
        if (m_giveMicUsers.contains(userId) && type == 0) {
            run(QStringLiteral("CHAT.sendGiveMicBroadcast('%1',%2)").arg(esc(record.uname), QStringLiteral("0")), "");
            students->setTalking(userId, false);
            if (keep)
                m_giveMicUsers.remove(userId);
        }
    });
}

// Acts only on the explicit state NotAccessible and leaves an unknown state alone. The warning
// switches are needed because Qt 5 marks these accessibility calls as deprecated.
void ChatwebChannel::ensureNetworkAccess()
{
    WebKitView *view = attachView();
    if (!view || !loginState())
        return;
    QNetworkAccessManager *manager = view->page()->networkAccessManager();
    QT_WARNING_PUSH
    QT_WARNING_DISABLE_DEPRECATED
    if (manager->networkAccessible() == QNetworkAccessManager::NotAccessible)
        manager->setNetworkAccessible(QNetworkAccessManager::Accessible);
    QT_WARNING_POP
}
