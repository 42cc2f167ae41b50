#pragma once
// The red-packet window: the teacher's set-up page or a student's interaction page (setting
// "redPacketUrl") in a browser view under a drag bar. It keeps the running red packet's data,
// books every accepted award in the reward counters, and on the teacher's client keeps the
// running packet for a rejoin within 180 seconds.
#include "modules/cef-web-adapter/CefWebAdapter.h"
#include "modules/cef-web-view/CefWebView.h"
#include "view/headview/DragBar.h"
#include "view/common/FrameBase.h"

#include <QDateTime>
#include <QHash>
#include <QPointer>


class RedPacketDialog : public FrameBase
{
    Q_OBJECT
public:
    explicit RedPacketDialog(QWidget *parent);
    ~RedPacketDialog() override;

    void teacherStart();
    void open();
    void handleStartMsg(QString &message);
    void handleAwardMsg(QString &message);
    void stopRedPacket(bool notifyPage);
    void restoreLastInteractive();
    void loadUrl(QString url);

    QString step() const { return m_step; }
    QString interactionId() const { return m_interactionId; }
    QString cover() const { return m_cover; }
    QString type() const { return m_type; }
    QDateTime beginTime() const { return m_beginTime; }
    void setBeginTime(const QDateTime &time) { m_beginTime = time; }
    QString pageUrl() const { return m_url; }
    CefWebView *webView() const { return m_webView; }
    CefWebAdapter *webAdapter() const { return m_adapter; }
    DragBar *dragBar() const { return m_dragBar; }

signals:
    // CloseWindow ran: the owner forgets the dialog, which deletes itself once closed.
    void signal_closing();

public slots:
    void CloseWindow();
    QString getClassInfo();
    QString StartRedPacket();
    void slot_streamLogInSuccess();
    void slot_streamDisconnect();
    void slot_loadFailed();
    void resizeWindow(int width, int height);

protected:
    void closeEvent(QCloseEvent *event) override;
    virtual void initView();

private:
    void runScript(const QString &script);

    QPointer<CefWebView> m_webView;
    QPointer<CefWebAdapter> m_adapter;
    QPointer<DragBar> m_dragBar;
    QString m_cover = QStringLiteral("0");
    QString m_type = QStringLiteral("0");
    QString m_interactionId = QStringLiteral("0");
    QHash<QString, QString> m_optionScores;
    QString m_step = QStringLiteral("1");
    QDateTime m_beginTime;
    QString m_url;
    QMetaObject::Connection m_loginConnection;
    QMetaObject::Connection m_lossConnection;
};
