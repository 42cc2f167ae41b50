#pragma once
// The random roll call's dialog: the roll-call page (setting "randomRollCall") in an off-screen
// browser view under a drag bar. The teacher's page asks for the class ("getClassInfo"), picks a
// student and reports the pick, which goes to the class; a student's page shows each received
// pick, held until the page reports itself ready. Closing waits for the browser view.
#include "modules/cef-web-adapter/CefWebAdapter.h"
#include "modules/cef-web-view/CefWebViewOsr.h"
#include "view/headview/DragBar.h"
#include <QDialog>
#include <QPointer>
#include <memory>

class RandomRollCallImSession;

class RandomRollCallView : public QDialog
{
    Q_OBJECT
public:
    explicit RandomRollCallView(QWidget *parent);
    ~RandomRollCallView() override;

    void setImSession(const std::shared_ptr<RandomRollCallImSession> &session) { m_session = session; }
    // 0 the teacher's page, 1 a student's.
    void loadPage(int mode);
    // A pick received on a student's client.
    void showStudent(QString studentId, QString studentListJson);
    // A member joined (true) or left (false) while the teacher's page is open.
    void updateStudentStatus(QString userId, bool joined);
    QString getClassInfo();

    QString pageUrl() const { return m_url; }
    QString currentStudentId() const { return m_currentStudentId; }
    QString pendingScript() const { return m_pendingScript; }
    bool isPageLoaded() const { return m_pageLoaded; }
    CefWebViewOsr *webView() const { return m_webView; }
    CefWebAdapter *webAdapter() const { return m_adapter; }
    DragBar *dragBar() const { return m_dragBar; }

signals:
    // A student's seat mark: shown (true) or removed (false).
    void signal_showStudentFrame(QString studentId, bool show);
    void signal_evaluateJs();

public slots:
    void slot_evaluateJs();
    void RandomRollCallStudent(QString studentid);
    void RandomRollCallEnd();
    void PageLoaded();
    void CloseWindow();
    void slot_retry();
    void slot_streamLogInSuccess();
    void slot_streamDisconnect();
    void slot_loadFailed();

protected:
    void closeEvent(QCloseEvent *event) override;
    virtual void initView();

private:
    void runScript(const QString &script);

    QPointer<CefWebViewOsr> m_webView;
    QPointer<CefWebAdapter> m_adapter;
    QPointer<DragBar> m_dragBar;
    std::shared_ptr<RandomRollCallImSession> m_session;
    QString m_currentStudentId;
    QString m_url;
    bool m_pageLoaded = false;
    QString m_pendingScript;
};
