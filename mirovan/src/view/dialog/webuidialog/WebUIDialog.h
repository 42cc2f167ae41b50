#pragma once
// A frameless dialog showing one page of the classroom web service (group rank, group manager,
// hands-up manager, quiz answers) in a QtWebKit view. The page sees the dialog as
// "groupWebAdapter" and drives microphones, cameras, rewards, group seats and chat mutes with
// it; beside it the common bridge "webAdapter" and the opener's page objects. Device, reward,
// seat and chat actions work only on a teacher's or assistant's client.
#include "adapter/imsession/NotificationCenter.h"
#include "view/common/NinePatchBackground.h"

#include <QDialog>
#include <QPointer>
#include <QRect>
#include <QSharedPointer>
#include <QVector>

class ClassEntry;
class JSInjectObject;
class WebKitView;
class WebAdapter;

class WebUIDialog : public QDialog
{
    Q_OBJECT
public:
    WebUIDialog(QWidget *parent, bool modal);
    ~WebUIDialog() override;

    void setShowCloseButton(bool show) { m_showCloseButton = show; }
    // A further page object; null is ignored.
    void addJSObject(const QSharedPointer<JSInjectObject> &object);
    // Builds the view and loads the page: returns once shown, or once closed when modal.
    void loadPage(const QString &url, const QString &lineKey);
    void openUrl(const QString &url);

    WebKitView *webView() const { return m_view; }
    WebAdapter *webAdapter() const { return m_adapter.data(); }
    QString url() const { return m_url; }
    int reloadCount() const { return m_reloadCount; }
    QVector<QSharedPointer<JSInjectObject>> pageObjects() const { return m_jsObjects; }

signals:
    void signal_dialogClosed();

public slots:
    void windowCloseRequested();
    void geometryChangeRequested(QRect geom);
    void loadFinished(bool result);
    void reload();
    void userHelpContents(QString helpJson);
    void onClickButtonClicked(bool);
    void slot_onLeaveRoom(const ClassEntry *, eLeaveFrom);
    void onRequestCenterWindow(QString type);
    void toggle();

    // The page contract of "groupWebAdapter".
    bool mic(QString userId, bool flag);
    bool camera(QString userId, bool flag);
    bool reward(QString userId, int point, bool rewardAll);
    int emGroupList(QString groupId);
    QString emMemberList(QString data);
    bool updateSeat(QString groupId, bool up);
    bool unspeakOperate(QString targetid, QString unspeak);
    bool isAudioMuted(QString userId);
    bool isVideoMuted(QString userId);
    bool isSeatByGroupId(QString groupId);
    QString getMembers();
    void closeDialog();

protected:
    void paintEvent(QPaintEvent *event) override;
    // Not slots: the page reaches every non-private slot and must not rebuild its own view.
    virtual void initView();
    virtual void afterInitView() {}

private:
    void closeAndDelete();
    QRect viewGeometry() const;

    WebKitView *m_view = nullptr;
    QSharedPointer<WebAdapter> m_adapter;
    QString m_url;
    QString m_lineKey;
    int m_reloadCount = 0;
    NinePatchBackground m_background;
    bool m_showCloseButton = false;
    bool m_modal = false;
    QVector<QSharedPointer<JSInjectObject>> m_jsObjects;
};
