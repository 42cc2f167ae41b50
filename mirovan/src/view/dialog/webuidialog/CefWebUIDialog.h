#pragma once
// A frameless dialog that shows one page of the class in a browser view, with the client page
// bridge (or a subclass's own) behind it, and closes when the page, the user or the classroom
// asks it to. Retries of the page move to the next line of its host key.
#include "model/LeaveFrom.h"
#include "view/common/NinePatchBackground.h"

#include <QDialog>
#include <QString>

class CefApiAdapter;
class CefWebView;
class ClassEntry;

class CefWebUIDialog : public QDialog
{
    Q_OBJECT
public:
    // translucent: an off-screen view; titleBar: the view injects its close bar into pages.
    CefWebUIDialog(QWidget *parent, bool modal, bool translucent, bool titleBar);
    ~CefWebUIDialog() override;

    void setDialogOption(bool closeButton) { m_closeButton = closeButton; }
    // Sets up, loads and shows the dialog; a modal one returns when it is closed.
    void openUrl(const QString &url, const QString &hostKey);
    void openUrl(const QString &url);

    QString loadedUrl() const { return m_url; }
    CefWebView *webView() const { return m_webView; }
    CefApiAdapter *webAdapter() const { return m_webAdapter; }
    int reloadCount() const { return m_reloadCount; }
    bool isModalDialog() const { return m_modal; }

signals:
    void signal_dialogClosed();

public slots:
    void closeDialog();
    void closeAndDeletethis();
    void windowCloseRequested();
    void onClickButtonClicked(bool checked);
    void slot_onLeaveRoom(const ClassEntry *entry, eLeaveFrom reason);
    void reload();
    void userHelpContents(QString helpJson);
    void onRequestCenterWindow(QString type);
    void loadFinished(bool result);
    void geometryChangeRequested(QRect geom);
    // Slots no page method reaches; only a direct invocation runs them.
    void toggle();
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

protected:
    virtual void setup();
    // Called first by setup; a subclass may place its own bridge in m_webAdapter here.
    virtual void initViewResetWebadapter();
    void paintEvent(QPaintEvent *event) override;
    void closeEvent(QCloseEvent *event) override;

    CefWebView *m_webView = nullptr;
    CefApiAdapter *m_webAdapter = nullptr;
    QString m_url;
    QString m_hostKey;
    int m_reloadCount = 0;
    NinePatchBackground m_background;
    bool m_closeButton = false;
    bool m_modal;
};
