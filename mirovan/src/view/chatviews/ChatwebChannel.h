#pragma once
// The chat page's native partner, seen by the page as "chatobj": logs the page in to the chat
// server, forwards the user's messages, notices, mute operations and picture uploads to it,
// tells it about class events, and turns what the page reports (login result, unread counts,
// notices, picture actions, log lines) into signals. Every value put into a page script goes
// through escapeScriptText.
#include "adapter/webadapter/CommunicatorBase.h"
#include "model/StreamTypes.h"

#include <QByteArray>
#include <QMap>
#include <QStringList>

class ChatwebChannel : public CommunicatorBase
{
    Q_OBJECT
public:
    explicit ChatwebChannel(QObject *parent = nullptr);

    void StartLogIn(const QString &address);
    void logOut();
    void sendNoticeMsg(const QString &text);
    void unspeakOperate(const QString &targetId, const QString &unspeak);
    int getUnreadMsgNum();
    void resetUnreadMsgNum() { m_unreadMsgNum = 0; }
    void displayDisconnectHint();

    int loginRetryCount() const { return m_loginRetryCount; }
    QStringList pendingClassOperates() const { return m_pendingClassOperates; }

    void injectObjects() override;
    void reset() override;
    void onLoginStateChanged(bool state) override { Q_UNUSED(state) }

signals:
    void chatLogInSuccess();
    void chatDisconnect();
    void recivedNotice(QString message);
    void sigImUnreadMsgNumChanged(int totalNum);
    void signal_PublishNoticeResult(QString msg, bool result);

public slots:
    void onSendUnreadMessage(int number, bool bVisible);
    void onSendMessage(QString message, bool stateok);
    void onStartConnect();
    void chatloginResponse(int connect);
    void loginFailed();
    void onReciveNotice(QString message);
    void onDoubleClickPic(QString url, QString filename, int width, int heigh);
    void onReSendPic(QString filename, int width, int heigh);
    void slot_insertImageToWhiteBoard(QString url);
    void uploadpicStart(QString sendertag, QString filename, int width, int height, QByteArray data);
    void uploadpicFinished(QString sendertag, QString filename, QString url, int width, int height);
    void uploadpicProcess(QString sendertag, QString filename, int percent);
    void onRecvUnreadMsg(int num);
    void onAuthorizeAudioNotify(QString userId, StreamType streamType);
    void onRecordJsLog(QString level, QString msg);
    void displayClassOperate(QString type, QString unixtime);
    void onPublishNoticeResult(QString msg, QString ok);
    void onScanQRCodeUpload(QString json);

private:
    void startlogInInner(bool useHttps);
    // Evaluates in the attached page; logs missing, unless empty, at critical level when there is none.
    bool run(const QString &script, const char *missing);
    void ensureNetworkAccess();

    int m_unreadMsgNum = 0;
    QString m_logInAddress;
    int m_loginRetryCount = 0;
    QStringList m_pendingClassOperates;
    QMap<QString, bool> m_giveMicUsers;
};
