/*
 * Runs the roll-call tool as a web page in an embedded browser. The page calls in through
 * functions registered in initView(), which turn into student-frame signals, session messages and
 * a saved last pick; scripts go the other way through runScript(). A student shown before the page
 * reports itself loaded waits in m_pendingScript until PageLoaded() sets it going.
 * m_currentStudentId holds the latest student, so that the frame can be withdrawn when another
 * follows or the window closes. The session is optional and is checked before use.
 */
#include "view/randomrollcall/RandomRollCallView.h"

#include "ClientContext.h"
#include "adapter/channelmanager/MsgChannelManager.h"
#include "logtext/LoggedMessage.h"
#include "model/User.h"
#include "model/UserManager.h"
#include "model/UserState.h"
#include "model/serialization/StateLocalSaver.h"
#include "modules/cef-web-adapter/CefWebAdapter.h"
#include "view/webtools/ToolPage.h"
#include "modules/cef-web-view/BrowserClose.h"
#include "modules/cef-web-view/CefWebViewOsr.h"
#include "modules/randomrollcall/RandomRollCallImSession.h"
#include "utils/viewutility/ViewUtility.h"
#include "view/MainWindow.h"
#include "view/headview/DragBar.h"

#include <QCloseEvent>
#include <QDebug>
#include <QJsonArray>
#include <QJsonDocument>
#include <QTimer>
#include <QVBoxLayout>

namespace {
// Written when the page picks a student and read back in getClassInfo(), so both sides must use
// the same key.
const char kLastStudentKey[] = "RandomRollCallLastStudentID";

bool isEnglish()
{
    return ClientContext::instance()->getLanguage() == QLatin1String("en");
}
} // namespace

RandomRollCallView::RandomRollCallView(QWidget *parent)
    : QDialog(parent)
{
    setFixedSize(320, 278);
    setWindowFlags(Qt::Window | Qt::FramelessWindowHint | Qt::WindowStaysOnTopHint);
    setAttribute(Qt::WA_TranslucentBackground);
    initView();
    // Without channel signals the view still works, but the page hears nothing of connection
    // changes.
    if (ChannelSignals *channel = MsgChannelManager::instance()->getChannelSignals()) {
        connect(channel, &ChannelSignals::streamLogInSuccess, this, &RandomRollCallView::slot_streamLogInSuccess);
        connect(channel, &ChannelSignals::streamDisconnect, this, &RandomRollCallView::slot_streamDisconnect);
    }
    // Queued, so the waiting script runs from the event loop and not inside the page's own
    // PageLoaded call.
    connect(this, &RandomRollCallView::signal_evaluateJs, this, &RandomRollCallView::slot_evaluateJs,
            Qt::QueuedConnection);
}

RandomRollCallView::~RandomRollCallView()
{
    qDebug() << "life-cycle:RandomRollCallView::~RandomRollCallView";
}

void RandomRollCallView::initView()
{
    auto *layout = new QVBoxLayout(this);
    layout->setSpacing(0);
    layout->setContentsMargins(0, 0, 0, 0);

    m_webView = new CefWebViewOsr(this);
    m_adapter = new CefWebAdapter(m_webView, QStringLiteral("webAdapter"));
    m_adapter->setLoadTimeout(10);
    // This is the one call that fills in a result for the page; the others leave it untouched.
    m_adapter->Register("KVRDocJSSDK", "getClassInfo", [this](CefRefPtr<CefListValue>, std::string &result) {
        result = getClassInfo().toStdString();
        return true;
    }, false);
    m_adapter->Register("KVRDocJSSDK", "RandomRollCallStudent", [this](CefRefPtr<CefListValue> args, std::string &) {
        // The page may send the id as a number or as text: 1024 and "1024" both become "1024".
        // Without an argument the id stays empty and is left to the online check in
        // RandomRollCallStudent().
        QString id;
        if (args && args->GetSize() > 0)
            id = args->GetType(0) == VTYPE_INT ? QString::number(args->GetInt(0)) : QString::fromStdString(args->GetString(0));
        RandomRollCallStudent(id);
        return true;
    }, true);
    m_adapter->Register("KVRDocJSSDK", "RandomRollCallEnd", [this](CefRefPtr<CefListValue>, std::string &) {
        RandomRollCallEnd();
        return true;
    }, true);
    m_adapter->Register("KVRDocJSSDK", "PageLoaded", [this](CefRefPtr<CefListValue>, std::string &) {
        PageLoaded();
        return true;
    }, true);
    m_adapter->Register("KVRDocJSSDK", "CloseWindow", [this](CefRefPtr<CefListValue>, std::string &) {
        CloseWindow();
        return true;
    }, true);
    m_webView->setup(m_adapter);
    layout->addWidget(m_webView);

    m_dragBar = toolpage::addDragBar(m_webView);
    // Goes through CloseWindow() and not straight to close(), so that the student's frame is
    // withdrawn and the session told first.
    connect(m_dragBar, &DragBar::signal_closeClicked, this, &RandomRollCallView::CloseWindow);

    connect(m_adapter, &CefWebAdapter::signal_loadFailed, this, &RandomRollCallView::slot_loadFailed,
            Qt::QueuedConnection);
    connect(m_adapter, &CefWebAdapter::signal_retry, this, &RandomRollCallView::slot_retry, Qt::QueuedConnection);
    connect(m_adapter, &CefWebAdapter::signal_closeWindow, this, &QWidget::close, Qt::QueuedConnection);
    m_webView->show();
}

// Mode 0 opens the teacher's page and mode 1 the plain one; other values load nothing. In English
// the base address gets "#testTeacher?lang=en" in mode 0 and "?lang=en" in mode 1.
void RandomRollCallView::loadPage(int mode)
{
    // Reset before the load, so that showStudent() holds its script back until the new page
    // reports in.
    m_pageLoaded = false;
    const QString base = ClientContext::instance()->getConfigValue(QStringLiteral("randomRollCall"));
    if (mode == 0) {
        // The query stands behind the fragment, as the page reads it.
        m_url = base + QStringLiteral("#testTeacher");
        if (isEnglish())
            m_url += QStringLiteral("?lang=en");
    } else if (mode == 1) {
        setStyleSheet(QStringLiteral("background-color:transparent;"));
        m_webView->show();
        m_url = base;
        if (isEnglish())
            m_url += QStringLiteral("?lang=en");
    } else {
        return;
    }
    centerWidgetOnParent(this, parentWidget());
    // Hidden while the page loads; slot_loadFailed() brings it back.
    m_dragBar->setCloseButtonVisible(false);
    m_adapter->load(m_url);
}

// Withdraws the previous student's frame, then calls the page at once or keeps the call for later.
// There is room for one waiting script: a second student before the page is loaded replaces the
// first.
void RandomRollCallView::showStudent(QString studentId, QString studentListJson)
{
    if (MainWindow *window = MainWindow::instance())
        window->restore();
    if (!m_currentStudentId.isEmpty())
        emit signal_showStudentFrame(m_currentStudentId, false);
    // The list is written again from its parsed form, so the page gets a JSON literal only.
    const QJsonArray list = QJsonDocument::fromJson(studentListJson.toUtf8()).array();
    User *user = toolpage::currentUser();
    // The four values go into one arg() call, which substitutes them in a single pass. Chained
    // calls would treat a "%2" inside a student's name as a placeholder.
    const QString script =
        QStringLiteral("%1(%2,%3,%4)")
            .arg(QStringLiteral("window.webAdapter.RandomRollCallStudent"), toolpage::scriptString(studentId),
                 QString::fromUtf8(QJsonDocument(list).toJson(QJsonDocument::Compact)),
                 toolpage::scriptString(user ? user->getId() : QString()));
    // Changed only now, because the signal above needed the old id.
    m_currentStudentId = studentId;
    if (m_pageLoaded)
        runScript(script);
    else
        m_pendingScript = script;
}

// Runs at once and is not kept for later, unlike the call in showStudent().
void RandomRollCallView::updateStudentStatus(QString userId, bool joined)
{
    runScript(QStringLiteral("%1(%2,%3)")
                  .arg(QStringLiteral("window.webAdapter.updateStudentStatus"), toolpage::scriptId(userId),
                       joined ? QStringLiteral("1") : QStringLiteral("0")));
}

// Gives the page an empty string without a user or class, or when the user isn't a teacher, so the
// student list goes to teachers alone.
QString RandomRollCallView::getClassInfo()
{
    ClientContext *context = ClientContext::instance();
    User *user = toolpage::currentUser();
    if (!user || !context->getCurrentClass()) {
        qWarning() << "RandomRollCallView::getClassInfo:no user or class";
        return QString();
    }
    if (!user->isTeacher()) {
        qWarning() << "RandomRollCallView::getClassInfo:not a teacher";
        return QString();
    }
    QJsonObject info = toolpage::classInfoBase();
    info.insert(QStringLiteral("LastCheckedId"), StateLocalSaver::getDataBindCourse(QString::fromLatin1(kLastStudentKey)));
    QJsonArray students;
    UserManager *users = UserManager::instance();
    for (const QString &id : toolpage::onlineStudentIds()) {
        // An id can be listed as online without a user entry behind it; such a student is left
        // out.
        User *student = users->getUserById(id);
        if (!student)
            continue;
        // Roll call needs a version above 2: version 2 gives false, version 3 true.
        students.append(QJsonObject {{QStringLiteral("name"), student->getName()},
                                     {QStringLiteral("avatar"), student->getAvatar()},
                                     {QStringLiteral("studentId"), id},
                                     {QStringLiteral("supportRollCall"), student->getVersion() > 2}});
    }
    info.insert(QStringLiteral("studentList"), students);
    // The session gets the very list that the page shows, so both work from the same students.
    if (m_session)
        m_session->setStudentList(students);
    qDebug() << "RandomRollCallView::getClassInfo: students" << students.size();
    return toolpage::compactJson(info);
}

void RandomRollCallView::RandomRollCallStudent(QString studentid)
{
    // The page names the pick: only an online student of this class may be announced.
    if (!toolpage::onlineStudentIds().contains(studentid)) {
        qWarning().noquote() << "RandomRollCallView::RandomRollCallStudent:not an online student:" << loggedMessage(studentid);
        return;
    }
    // Sent with the old id before it is overwritten. At the first pick that id is empty, so
    // receivers must cope with an empty one.
    emit signal_showStudentFrame(m_currentStudentId, false);
    m_currentStudentId = studentid;
    // Kept for the course, so the next getClassInfo() can name this student as LastCheckedId.
    StateLocalSaver::saveDataBindCourse(QString::fromLatin1(kLastStudentKey), studentid, false);
    if (m_session)
        m_session->sendStart(studentid);
}

// The pick made in RandomRollCallStudent() only becomes visible here, when the page reports that
// its draw has ended.
void RandomRollCallView::RandomRollCallEnd()
{
    emit signal_showStudentFrame(m_currentStudentId, true);
}

void RandomRollCallView::PageLoaded()
{
    qDebug() << "RandomRollCallView::PageLoaded";
    // Set before the signal, so from here on showStudent() calls the page directly.
    m_pageLoaded = true;
    emit signal_evaluateJs();
}

// Clears the script after running it; a further PageLoaded would otherwise show the same student
// again.
void RandomRollCallView::slot_evaluateJs()
{
    if (m_pendingScript.isEmpty())
        return;
    runScript(m_pendingScript);
    m_pendingScript.clear();
}

void RandomRollCallView::CloseWindow()
{
    qDebug() << "RandomRollCallView::CloseWindow";
    if (!m_currentStudentId.isEmpty())
        emit signal_showStudentFrame(m_currentStudentId, false);
    // Only a teacher's window ends the roll call for the session; a student's closes without a
    // message.
    if (toolpage::isTeacher() && m_session)
        m_session->sendClose();
    // The page itself may be the caller, so the window closes from the event loop after that call
    // has returned. The timer is bound to this object and lapses if it is destroyed first.
    QTimer::singleShot(1, this, &QWidget::close);
}

// Loads the same address again, language and mode included, and hides the button that the failure
// had brought up.
void RandomRollCallView::slot_retry()
{
    m_dragBar->setCloseButtonVisible(false);
    m_adapter->load(m_url);
    show();
}

void RandomRollCallView::slot_streamLogInSuccess()
{
    runScript(toolpage::connectScript(true));
}

void RandomRollCallView::slot_streamDisconnect()
{
    runScript(toolpage::connectScript(false));
}

// A page that failed to load can't offer its own way out, so the bar's button has to.
void RandomRollCallView::slot_loadFailed()
{
    m_dragBar->setCloseButtonVisible(true);
}

void RandomRollCallView::closeEvent(QCloseEvent *event)
{
    qDebug() << "RandomRollCallView::closeEvent";
    // The browser has to go before the window around it. While the helper returns false, the
    // dialog's own close handling is skipped.
    if (closeBrowserFirst(m_webView, event))
        QDialog::closeEvent(event);
}

// Without a view the script is dropped silently, so callers needn't check.
void RandomRollCallView::runScript(const QString &script)
{
    if (m_webView)
        m_webView->executeJavaScript(script);
}
