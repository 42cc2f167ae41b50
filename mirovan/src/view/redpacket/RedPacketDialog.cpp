/*
 * Runs the red packet dialog, a web page in a browser view whose state is kept here. Incoming
 * messages set the type, cover, scores and interaction id; the page fetches them through
 * getClassInfo and StartRedPacket, and awards are passed on to the reward displays. The fields
 * m_step, m_interactionId and m_beginTime tie this together: a start message fills them,
 * stopRedPacket resets the first two, and teacherStart turns them into the page address. On the
 * teacher's side the start time and id are also stored, so that restoreLastInteractive can resume
 * a red packet less than 180 seconds old.
 */
#include "view/redpacket/RedPacketDialog.h"

#include "ClientContext.h"
#include "adapter/channelmanager/MsgChannelManager.h"
#include "adapter/imsession/DefaultImSession.h"
#include "adapter/imsession/NotificationCenter.h"
#include "logtext/LoggedMessage.h"
#include "model/ClassEntry.h"
#include "model/SmallClassGroupManager.h"
#include "model/User.h"
#include "model/UserManager.h"
#include "model/serialization/StateLocalSaver.h"
#include "modules/cef-web-adapter/CefWebAdapter.h"
#include "view/webtools/ToolPage.h"
#include "modules/cef-web-view/BrowserClose.h"
#include "modules/cef-web-view/CefWebView.h"
#include "utils/json/Json.h"
#include "utils/viewutility/ViewUtility.h"
#include "view/MainWindow.h"
#include "view/headview/DragBar.h"

#include <QCloseEvent>
#include <QDebug>
#include <QJsonArray>
#include <QJsonDocument>
#include <QJsonObject>
#include <QTimer>
#include <QVBoxLayout>

#include <cmath>

namespace {
const char kBeginTimeKey[] = "redPacketBeginTime";
const char kIdKey[] = "redPacketId";
const char kTimeFormat[] = "yyyy-MM-dd hh:mm:ss";
// Age in seconds from which a red packet is no longer resumed: 179 still is, 180 is not.
const int kRestoreSeconds = 180;

// A text field: numbers and booleans as their text, a missing field empty.
QString textOf(const QJsonValue &value)
{
    if (value.isString())
        return value.toString();
    if (value.isBool())
        return value.toBool() ? QStringLiteral("true") : QStringLiteral("false");
    if (value.isDouble()) {
        const double number = value.toDouble();
        // Whole numbers in the 64-bit range print as integers; the range test keeps the cast defined.
        const bool whole = std::abs(number) < 9.2e18 && number == std::trunc(number);
        return whole ? QString::number(static_cast<qint64>(number)) : QString::number(number);
    }
    return QString();
}

// An integer field: a string in base 10 (0 when not a number), a floating number truncated.
int intOf(const QJsonValue &value)
{
    // The keyed reader's rules, which also clamp a number beyond the int range.
    return Json(QJsonObject{{QStringLiteral("v"), value}}).getInt(QStringLiteral("v"));
}

// Text that does not parse, or whose root is not an object, gives an empty object, so callers then
// read every field as missing instead of failing.
QJsonObject argsOf(const QString &message)
{
    return QJsonDocument::fromJson(message.toUtf8()).object();
}
} // namespace

// The dialog deletes itself when it closes, so owners must not keep a plain pointer to it past
// that. Without channel signals it still works, but the page is not told about lost or restored
// connections.
RedPacketDialog::RedPacketDialog(QWidget *parent)
    : FrameBase(parent)
{
    setTopLevelWindow(true, false);
    setStyleSheet(QStringLiteral("border:1px solid #f0f0f0;"));
    setAttribute(Qt::WA_DeleteOnClose);
    initView();
    if (ChannelSignals *channel = MsgChannelManager::instance()->getChannelSignals()) {
        m_loginConnection = connect(channel, &ChannelSignals::streamLogInSuccess, this,
                                    &RedPacketDialog::slot_streamLogInSuccess);
        m_lossConnection = connect(channel, &ChannelSignals::streamDisconnect, this,
                                   &RedPacketDialog::slot_streamDisconnect);
    }
}

RedPacketDialog::~RedPacketDialog()
{
    // If the constructor found no channel, these are empty connections and disconnecting them does
    // nothing.
    disconnect(m_loginConnection);
    disconnect(m_lossConnection);
    qDebug() << "life-cycle:RedPacketDialog::~RedPacketDialog";
}

void RedPacketDialog::initView()
{
    auto *layout = new QVBoxLayout(this);
    layout->setSpacing(0);
    layout->setContentsMargins(0, 0, 0, 0);
    m_webView = new CefWebView(this);
    m_adapter = new CefWebAdapter(m_webView, QStringLiteral("webAdapter"));
    // The page calls these functions by name, so the names and the JSON they return are a contract
    // with the page. The lambdas capture this and answer from the fields as they are at the moment
    // of the call.
    m_adapter->Register("KVRDocJSSDK", "getClassInfo", [this](CefRefPtr<CefListValue>, std::string &result) {
        result = getClassInfo().toStdString();
        return true;
    }, false);
    m_adapter->Register("KVRDocJSSDK", "CloseWindow", [this](CefRefPtr<CefListValue>, std::string &) {
        CloseWindow();
        return true;
    }, true);
    m_adapter->Register("KVRDocJSSDK", "StartRedPacket", [this](CefRefPtr<CefListValue>, std::string &result) {
        result = StartRedPacket().toStdString();
        return true;
    }, false);
    m_webView->setup(m_adapter);
    connect(m_webView, &CefWebView::closeWindow, this, &RedPacketDialog::CloseWindow);
    // Queued, so the dialog is resized from the event loop after the code that raised the signal
    // has returned.
    connect(m_adapter, &CefWebAdapter::signal_resizeWindow, this, &RedPacketDialog::resizeWindow, Qt::QueuedConnection);
    layout->addWidget(m_webView);

    m_dragBar = toolpage::addDragBar(m_webView);
    connect(m_dragBar, &DragBar::signal_closeClicked, this, &RedPacketDialog::CloseWindow);
    connect(m_adapter, &CefWebAdapter::signal_loadFailed, this, &RedPacketDialog::slot_loadFailed);
}

// Opens the page at the current step. At step 1 the address ends in "step=1"; at a later step the
// seconds since the start are added, for example "step=2&time=45", so the page can continue from
// there. Does nothing while the dialog is visible.
void RedPacketDialog::teacherStart()
{
    if (isVisible())
        return;
    // Sized before it is centred, because the position depends on the size.
    setFixedSize(390, 580);
    // The setting must end with a slash, since the path is appended directly.
    QString url = ClientContext::instance()->getConfigValue(QStringLiteral("redPacketUrl"))
                  + QStringLiteral("view/lmvRedPacket.html?");
    if (ClientContext::instance()->getLanguage() == QLatin1String("en"))
        url += QStringLiteral("lang=en&");
    url += QStringLiteral("step=%1").arg(m_step);
    if (m_step != QLatin1String("1")) {
        const qint64 elapsed = m_beginTime.secsTo(QDateTime::currentDateTime());
        // A negative value means the start lies in the future, for example after the clock was set
        // back. Such a start is dropped like one that is too old.
        if (elapsed >= kRestoreSeconds || elapsed < 0) {
            qWarning() << "red packet time error";
            stopRedPacket(false);
            // Goes only one level deep: stopRedPacket has just set the step to 1, so the second
            // call skips this block.
            teacherStart();
            return;
        }
        url += QStringLiteral("&time=%1").arg(elapsed);
    }
    centerWidgetOnParent(this, parentWidget());
    loadUrl(url);
    show();
}

// Opens the interaction page, a different address from teacherStart, with no step or time in it. A
// minimized main window is restored first so that the dialog does not appear without it.
void RedPacketDialog::open()
{
    if (isVisible())
        return;
    if (MainWindow *window = MainWindow::instance()) {
        if (window->isMinimized())
            window->restore();
    }
    loadUrl(ClientContext::instance()->getConfigValue(QStringLiteral("redPacketUrl"))
            + QStringLiteral("view/lmvInteraction.html?interactionName=redPacket"));
    show();
}

void RedPacketDialog::loadUrl(QString url)
{
    m_url = url;
    // Hidden again for every load; slot_loadFailed brings it back, so the drag bar offers it when
    // there is no working page to close the dialog from.
    m_dragBar->setCloseButtonVisible(false);
    m_adapter->load(url);
}

// Only records the red packet; opening the dialog is a separate call. Every client keeps the
// values in memory, but only the teacher's stores them for a later restore.
void RedPacketDialog::handleStartMsg(QString &message)
{
    qDebug().noquote() << "handleStartMsg " << loggedMessage(message);
    const QJsonObject args = argsOf(message);
    m_type = textOf(args.value(QStringLiteral("type")));
    m_interactionId = textOf(args.value(QStringLiteral("interactionId")));
    m_cover = textOf(args.value(QStringLiteral("cover")));
    for (const QJsonValue &option : args.value(QStringLiteral("option")).toArray()) {
        const QJsonObject entry = option.toObject();
        // Keyed by the student's id as text, the same form StartRedPacket uses to look up the
        // current user's points.
        m_optionScores.insert(textOf(entry.value(QStringLiteral("studentId"))), textOf(entry.value(QStringLiteral("score"))));
    }
    // The local clock at the time of arrival, not a time from the message, so later ages are
    // measured against the same clock.
    m_beginTime = QDateTime::currentDateTime();
    m_step = QStringLiteral("2");
    if (toolpage::isTeacher()) {
        StateLocalSaver::saveDataBindCourse(QString::fromLatin1(kBeginTimeKey),
                                            m_beginTime.toString(QString::fromLatin1(kTimeFormat)), false);
        StateLocalSaver::saveDataBindCourse(QString::fromLatin1(kIdKey), m_interactionId, false);
    }
}

// Handles one student's award. It counts only if it belongs to the current interaction and the
// student is known; otherwise nothing is updated. The teacher's page is told first, then the
// reward count, the group's rewards and the rank are updated on every client.
void RedPacketDialog::handleAwardMsg(QString &message)
{
    qDebug().noquote() << "handleAwardMsg " << loggedMessage(message);
    const QJsonObject args = argsOf(message);
    const QString interactionId = textOf(args.value(QStringLiteral("interactionId")));
    const QString studentId = textOf(args.value(QStringLiteral("studentId")));
    const int score = intOf(args.value(QStringLiteral("score")));
    const int rcnt = intOf(args.value(QStringLiteral("rcnt")));
    const int times = intOf(args.value(QStringLiteral("times")));
    // Also drops awards that arrive after stopRedPacket, which sets the id to "0".
    if (interactionId != m_interactionId) {
        qWarning() << "interactionId error";
        return;
    }
    User *student = UserManager::instance()->getUserById(studentId);
    if (!student) {
        qWarning().noquote() << "no user " << loggedMessage(studentId);
        return;
    }
    if (toolpage::isTeacher()) {
        // Score and time go to the page as strings, unlike the plain integers used for the updates
        // below. The inner name hides the outer score only within this block.
        const QJsonObject score {{QStringLiteral("score"), QString::number(intOf(args.value(QStringLiteral("score"))))},
                                 {QStringLiteral("studentId"), studentId},
                                 {QStringLiteral("studentName"), student->getName()},
                                 {QStringLiteral("time"), QString::number(times)}};
        runScript(QStringLiteral("%1(%2)").arg(QStringLiteral("window.webAdapter.SendStudentScore"),
                                               toolpage::compactJson(score)));
    }
    if (DefaultImSession *session = DefaultImSession::instance())
        emit session->signal_rewardCountChanged(studentId, score, rcnt);
    SmallClassGroupManager::instance()->addStudentReward(studentId, score, rcnt);
    emit NotificationCenter::instance()->signal_studentRankUpdatedScore(studentId, rcnt);
}

// Puts the fields back to their idle values and, for the teacher, marks the stored entry as
// finished. The start time may stay as it is, because teacherStart reads it only when the step is
// not 1. Pass false when the page needs no notice, as teacherStart does before loading it again.
void RedPacketDialog::stopRedPacket(bool notifyPage)
{
    m_step = QStringLiteral("1");
    m_cover = QStringLiteral("0");
    m_type = QStringLiteral("0");
    m_interactionId = QStringLiteral("0");
    if (notifyPage && isVisible())
        runScript(QStringLiteral("%1()").arg(QStringLiteral("window.webAdapter.StopRedPacket")));
    if (toolpage::isTeacher()) {
        // "-1" is the stored sign for "nothing to resume" and is what restoreLastInteractive tests
        // for.
        StateLocalSaver::saveDataBindCourse(QString::fromLatin1(kBeginTimeKey), QStringLiteral("-1"), false);
        StateLocalSaver::saveDataBindCourse(QString::fromLatin1(kIdKey), QStringLiteral("-1"), false);
    }
}

// Resumes a stored red packet. With a start at 10:00:00 and the time now 10:02:00 the age is 120,
// so the page opens with "step=2&time=120". At 180 or more the stored entry is marked as finished
// and no dialog opens.
void RedPacketDialog::restoreLastInteractive()
{
    const QString time = StateLocalSaver::getDataBindCourse(QString::fromLatin1(kBeginTimeKey));
    const QString id = StateLocalSaver::getDataBindCourse(QString::fromLatin1(kIdKey));
    if (time.isEmpty() || id.isEmpty() || time == QLatin1String("-1") || id == QLatin1String("-1")) {
        qDebug() << "time or interactionId is empty";
        return;
    }
    const QDateTime begin = QDateTime::fromString(time, QString::fromLatin1(kTimeFormat));
    const qint64 elapsed = begin.secsTo(QDateTime::currentDateTime());
    // A start in the future passes this test too, but teacherStart measures the age again and
    // resets the red packet in that case.
    if (elapsed < kRestoreSeconds) {
        m_step = QStringLiteral("2");
        m_interactionId = id;
        // Must be set before teacherStart, which calculates the time in the address from it.
        m_beginTime = begin;
        teacherStart();
        return;
    }
    StateLocalSaver::saveDataBindCourse(QString::fromLatin1(kBeginTimeKey), QStringLiteral("-1"), false);
    StateLocalSaver::saveDataBindCourse(QString::fromLatin1(kIdKey), QStringLiteral("-1"), false);
}

// Answers the teacher's page only; a student, or a client without a user or class, gets an empty
// string. The interaction id and the student ids go out as integers, so an id that is not a number
// becomes 0.
QString RedPacketDialog::getClassInfo()
{
    ClientContext *context = ClientContext::instance();
    User *user = toolpage::currentUser();
    if (!user || !context->getCurrentClass()) {
        qWarning() << "no user or class";
        return QString();
    }
    if (!user->isTeacher()) {
        qWarning() << "RedPacketDialog::getClassInfo:not a teacher";
        return QString();
    }
    QJsonObject info = toolpage::classInfoBase();
    info.insert(QStringLiteral("interactionId"), m_interactionId.toInt());
    QJsonArray students;
    for (const QString &id : toolpage::onlineStudentIds())
        students.append(id.toInt());
    info.insert(QStringLiteral("studentList"), students);
    return toolpage::compactJson(info);
}

// Starts nothing here: it returns the current red packet and user as JSON for the page. Unlike
// getClassInfo it does not ask for a teacher, because the points and the studentId are those of
// the user on this client.
QString RedPacketDialog::StartRedPacket()
{
    ClientContext *context = ClientContext::instance();
    User *user = toolpage::currentUser();
    ClassEntry *entry = context->getCurrentClass();
    if (!user || !entry) {
        qWarning() << "no user or class";
        return QString();
    }
    const QJsonObject data {{QStringLiteral("lessonId"), entry->getClassUniqueId()},
                            {QStringLiteral("insId"), QString::number(entry->getInstitutionId())},
                            {QStringLiteral("category"), entry->getCategory()},
                            {QStringLiteral("teacherId"), entry->getTeacherId()},
                            {QStringLiteral("type"), m_type.toInt()},
                            {QStringLiteral("cover"), m_cover.toInt()},
                            {QStringLiteral("point"), m_optionScores.value(user->getId()).toInt()},
                            {QStringLiteral("interactionId"), m_interactionId.toInt()},
                            {QStringLiteral("studentId"), user->getId().toInt()},
                            {QStringLiteral("studentName"), user->getName()},
                            {QStringLiteral("avatar"), user->getAvatar()}};
    return toolpage::compactJson(data);
}

// Reached from the page, the browser view and the drag bar. The signal goes out while the dialog
// still exists; the close itself waits for the timer so that the calling code can return first,
// since closing may delete the dialog. If the dialog is gone before that, the timer does nothing.
void RedPacketDialog::CloseWindow()
{
    qDebug() << "RedPacketDialog::CloseWindow";
    emit signal_closing();
    QTimer::singleShot(1, this, &QWidget::close);
}

void RedPacketDialog::slot_streamLogInSuccess()
{
    runScript(toolpage::connectScript(true));
}

void RedPacketDialog::slot_streamDisconnect()
{
    runScript(toolpage::connectScript(false));
}

void RedPacketDialog::slot_loadFailed()
{
    m_dragBar->setCloseButtonVisible(true);
}

// The page decides the size. A new size would leave the dialog off centre, so it is centred again
// each time it has a parent.
void RedPacketDialog::resizeWindow(int width, int height)
{
    qDebug() << "RedPacketDialog::resizeWindow" << width << height;
    setFixedSize(width, height);
    if (parentWidget())
        centerWidgetOnParent(this, parentWidget());
}

// The base class handles the event only once closeBrowserFirst returns true; until then the dialog
// must not finish closing, as that would delete it together with the browser view.
void RedPacketDialog::closeEvent(QCloseEvent *event)
{
    qDebug() << "RedPacketDialog::closeEvent";
    if (closeBrowserFirst(m_webView, event))
        FrameBase::closeEvent(event);
}

// Every script for the page goes through here, so connection changes and awards need no check of
// their own for a missing view.
void RedPacketDialog::runScript(const QString &script)
{
    if (m_webView)
        m_webView->executeJavaScript(script);
}
