/*
 * Runs the tools a class board opens in windows of their own: dice, sign-in, random roll call, red
 * packet, scan upload and watermark. Clicks arrive through the notification centre or direct
 * calls, and messages from the class through the IM session and two tool sessions owned here. Most
 * handlers check the role first, then create their window on demand and pass the message on.
 * Windows are kept in pointers that are tested before use, as a window may close at any time.
 * enter() and leave() attach and detach the tool sessions, and leave() also closes the open
 * windows.
 */
#include "view/webtools/ClassWebTools.h"

#include "ClientContext.h"
#include "adapter/imsession/DefaultImSession.h"
#include "adapter/imsession/NotificationCenter.h"
#include "model/RunTimeState.h"
#include "model/User.h"
#include "view/webtools/ToolPage.h"
#include "modules/randomrollcall/RandomRollCallImSession.h"
#include "view/randomrollcall/RandomRollCallView.h"
#include "view/redpacket/RedPacketDialog.h"
#include "modules/red_packet/RedPacketImSession.h"
#include "modules/watermark/WatermarkFrame.h"
#include "utils/uisettings/UISettings.h"
#include "utils/viewutility/ViewUtility.h"
#include "view/MainWindow.h"
#include "view/diceview/DiceDialogManager.h"
#include "view/qrcodeupload/QRCodeDisplayDialog.h"
#include "view/signin/SignInView.h"

#include <QDebug>
#include <QJsonDocument>
#include <QJsonObject>

namespace {
// A missing context or run-time state counts as not being in a room, so callers need no checks of
// their own.
bool inRoom()
{
    ClientContext *context = ClientContext::instance();
    RunTimeState *state = context ? context->getRunTimeState() : nullptr;
    return state && state->isInRoom();
}

// Null while there is no main window, so each caller has a board widget to fall back on.
QWidget *hostWidget()
{
    MainWindow *window = MainWindow::instance();
    return window ? window->hostWidget() : nullptr;
}
} // namespace

// The board is the QObject parent, so the tools are deleted with it. The roll-call session is
// shared because each roll-call view is handed it too; the red packet session has this object as
// its single owner.
ClassWebTools::ClassWebTools(QWidget *board, QWidget *content)
    : QObject(board),
      m_board(board),
      m_content(content ? content : board),
      m_rollCallSession(std::make_shared<RandomRollCallImSession>()),
      m_redPacketSession(std::make_unique<RedPacketImSession>())
{
    enter();
    // These connections are made here and not in enter(), so leaving and entering again cannot
    // double them and have one command handled twice.
    if (DefaultImSession *session = DefaultImSession::instance()) {
        connect(session, &ImSession::signal_onRecievedDiceCmd, this, &ClassWebTools::onRecievedDiceCmd);
        connect(session, &ImSession::signal_onRecievedUnKnownCmd, this, &ClassWebTools::slot_onRecievedUnKnownCmd);
    }
    connect(m_rollCallSession.get(), &RandomRollCallImSession::signal_randomRollCallStart, this,
            &ClassWebTools::slot_randomRollCallStart);
    connect(m_rollCallSession.get(), &RandomRollCallImSession::signal_randomRollCallClose, this,
            &ClassWebTools::slot_randomRollCallClose);
    connect(m_redPacketSession.get(), &RedPacketImSession::signal_redPacketStart, this,
            &ClassWebTools::slot_redPacketStart);
    connect(m_redPacketSession.get(), &RedPacketImSession::signal_redPacketAward, this,
            &ClassWebTools::slot_redPacketAward);
    connect(m_redPacketSession.get(), &RedPacketImSession::signal_redPacketStop, this,
            &ClassWebTools::slot_redPacketStop);

    // The centre sends these to whoever listens, whatever the role, so each of the three slots
    // checks for a teacher itself.
    NotificationCenter *center = NotificationCenter::instance();
    connect(center, &NotificationCenter::signal_LargeClassSignIn, this, &ClassWebTools::openSignIn);
    connect(center, &NotificationCenter::signal_randomRollCall, this, &ClassWebTools::openRandomRollCall);
    connect(center, &NotificationCenter::signal_redPacketClicked, this, &ClassWebTools::openRedPacket);
}

ClassWebTools::~ClassWebTools()
{
    // The IM session holds raw pointers to the tool sessions, so they must be taken out before the
    // members that own them are destroyed.
    leave();
}

void ClassWebTools::enter()
{
    DefaultImSession *session = DefaultImSession::instance();
    // Repeated calls do nothing. Without an IM session the flag stays false, so a later call can
    // still register.
    if (m_registered || !session)
        return;
    session->registerToolSession(m_rollCallSession.get());
    session->registerToolSession(m_redPacketSession.get());
    m_registered = true;
}

void ClassWebTools::leave()
{
    if (m_registered) {
        if (DefaultImSession *session = DefaultImSession::instance()) {
            session->unregisterToolSession(m_rollCallSession.get());
            session->unregisterToolSession(m_redPacketSession.get());
        }
        // Cleared even if the IM session has already gone, so that the next enter() registers
        // again.
        m_registered = false;
    }
    if (m_dice)
        m_dice->reset();
    // The casts give the four different window types one common type for the list. Windows that
    // were never opened or are already gone are null and skipped.
    for (QWidget *window : {static_cast<QWidget *>(m_signIn.data()), static_cast<QWidget *>(m_rollCall.data()),
                            static_cast<QWidget *>(m_redPacket.data()), static_cast<QWidget *>(m_qrCode.data())}) {
        if (window)
            window->close();
    }
}

// Resets the dice alone: the tool sessions stay registered and the other windows stay open.
void ClassWebTools::reset()
{
    if (m_dice)
        m_dice->reset();
}

// Made on first use, by a click or by a received command. The parent widget is chosen at that
// moment and not looked at again.
DiceDialogManager *ClassWebTools::dice()
{
    if (!m_dice) {
        m_dice = new DiceDialogManager(this);
        // The host widget, over the main window at its place and size, holds the board's tool windows.
        m_dice->setParentWidget(hostWidget() ? hostWidget() : m_content.data());
    }
    return m_dice;
}

void ClassWebTools::onRecievedDiceCmd(const QString &command, const QString &)
{
    dice()->reciveDiceMessage(command);
}

void ClassWebTools::slot_onRecievedUnKnownCmd(const QString &, const QString &message)
{
    // Every board but the teacher's is the student's (the assistant's derives from it).
    User *user = toolpage::currentUser();
    // After leave() the connection still exists, so the registered flag is what keeps a board that
    // was left from showing the toast.
    if (!m_registered || !user || user->isTeacher())
        return;
    // The command may come as a JSON object or as a string holding JSON; both are brought to text
    // and parsed once more. {"command":{"ENName":"Quiz"}} and {"command":"{\"ENName\":\"Quiz\"}"}
    // both give "Quiz" in English. Malformed JSON gives an empty object, hence empty text, and no
    // toast.
    const QJsonValue command = QJsonDocument::fromJson(message.toUtf8()).object().value(QStringLiteral("command"));
    const QString text = command.isObject()
                             ? QString::fromUtf8(QJsonDocument(command.toObject()).toJson(QJsonDocument::Compact))
                             : command.toString();
    if (text.isEmpty())
        return;
    // Any language but "ch" counts as English, both for the key of the name and for the toast's
    // own text.
    const QString language = ClientContext::instance()->getLanguage() == QLatin1String("ch") ? QStringLiteral("ch")
                                                                                             : QStringLiteral("en");
    const QString name = QJsonDocument::fromJson(text.toUtf8())
                             .object()
                             .value(language == QLatin1String("ch") ? QStringLiteral("CHName") : QStringLiteral("ENName"))
                             .toString();
    if (name.isEmpty())
        return;
    showToast(AutoCloseToast, UISettings::instance()->getString(QStringLiteral("toast_unknowunmsg"), language).arg(name),
              3000);
}

void ClassWebTools::onClickDice()
{
    if (!inRoom() || !toolpage::isTeacher())
        return;
    // The board reports the click ("PC_Dice_Click" and its key tip): no second event here.
    dice()->onBoardDiceClicked();
}

void ClassWebTools::openSignIn()
{
    if (!toolpage::isTeacher() || !m_board)
        return;
    // One roll-call window at a time: a second would run a second roll call with a key of its own.
    if (m_signIn) {
        m_signIn->raise();
        return;
    }
    // The window is centred on the tool anchor if one is set, otherwise on the board's content.
    QWidget *anchor = m_toolAnchor ? m_toolAnchor.data() : m_content.data();
    m_signIn = new SignInView(m_board);
    m_signIn->init(394, 269);
    m_signIn->setAnchorWidget(anchor);
    m_signIn->openUrl(m_signIn->pageUrl(ClientContext::instance()->getLanguage()));
    m_signIn->show();
    m_signIn->raise();
    // The final size is fixed before the move, because the centring below uses the window's own
    // width and height.
    m_signIn->setFixedSize(395, 270);
    if (anchor) {
        // The position is worked out in screen coordinates. With an anchor at (100, 50) of 1000 by
        // 670, x is 100 + (1000 - 395) / 2 = 402 and y is 50 + (670 - 270) / 2 = 250.
        const QPoint origin = anchor->mapToGlobal(QPoint(0, 0));
        m_signIn->move(origin.x() + (anchor->width() - m_signIn->width()) / 2,
                       origin.y() + (anchor->height() - m_signIn->height()) / 2);
    }
}

RandomRollCallView *ClassWebTools::newRollCallView()
{
    // The teacher's view is centred on the board's content; a student's lies on the host widget
    // over the class page, with the board's other tool windows.
    QWidget *parent = !toolpage::isTeacher() && hostWidget() ? hostWidget() : m_content.data();
    m_rollCall = new RandomRollCallView(parent);
    // The view shares ownership of the session, which therefore lives as long as either of them
    // needs it.
    m_rollCall->setImSession(m_rollCallSession);
    // Queued, so receivers run from the event loop after the view has finished the call that sent
    // the signal.
    connect(m_rollCall, &RandomRollCallView::signal_showStudentFrame, this,
            &ClassWebTools::signal_showRandomRollCallStudent, Qt::QueuedConnection);
    // The dialog runs window-modal without a nested loop and goes once it has closed.
    connect(m_rollCall, &QDialog::finished, m_rollCall, &QObject::deleteLater);
    return m_rollCall;
}

void ClassWebTools::openRandomRollCall()
{
    // A view that is still there blocks a second roll call until it has closed and been deleted.
    if (!toolpage::isTeacher() || m_rollCall)
        return;
    // Counted among the online students: the member table also holds the teacher and those who left.
    const int online = toolpage::onlineStudentIds().size();
    // A random choice needs at least two students: 0 and 1 online each get their own tip, and from
    // 2 on the view opens.
    if (online < 2) {
        popTipDialogWithKey(online == 0 ? QStringLiteral("randomRollCallwith0student")
                                        : QStringLiteral("randomRollCallwith1student"),
                            true, nullptr);
        return;
    }
    // The teacher's side loads page 0 and the student's side, in slot_randomRollCallStart, page 1.
    newRollCallView()->loadPage(0);
    m_rollCall->open();
}

void ClassWebTools::slot_randomRollCallStart(QString rollcallid, QString studentlist)
{
    if (toolpage::isTeacher())
        return;
    // Logged under the student board, which this roll call mirrors.
    qDebug() << "StudentClassBoard::slot_randomRollCallStart";
    // If the view is already up, a new start just hands it the new id and list, without loading
    // the page or opening it again.
    if (!m_rollCall) {
        newRollCallView()->loadPage(1);
        m_rollCall->showStudent(rollcallid, studentlist);
        m_rollCall->open();
        return;
    }
    m_rollCall->showStudent(rollcallid, studentlist);
}

void ClassWebTools::slot_randomRollCallClose()
{
    if (toolpage::isTeacher())
        return;
    qDebug() << "StudentClassBoard::slot_randomRollCallClose";
    if (m_rollCall)
        m_rollCall->CloseWindow();
}

RedPacketDialog *ClassWebTools::newRedPacketDialog()
{
    QWidget *parent = hostWidget() ? hostWidget() : m_board.data();
    auto *dialog = new RedPacketDialog(parent);
    m_redPacket = dialog;
    // Closing forgets the dialog at once: later messages find none until a new one is made.
    connect(dialog, &RedPacketDialog::signal_closing, this, [this, dialog] {
        // The dialog is compared first, so an old one that closes late cannot wipe the pointer to
        // its successor.
        if (m_redPacket == dialog)
            m_redPacket.clear();
    });
    return dialog;
}

void ClassWebTools::openRedPacket()
{
    if (!toolpage::isTeacher())
        return;
    // A dialog that is still there is used again, so repeated clicks do not pile up windows.
    if (!m_redPacket)
        newRedPacketDialog();
    m_redPacket->teacherStart();
}

void ClassWebTools::restoreRedPacket()
{
    // Goes no further than a teacher in class mode 4; in other modes no dialog is created just to
    // look for an earlier round.
    if (!toolpage::isTeacher() || ClientContext::instance()->getClassMode() != 4)
        return;
    if (!m_redPacket)
        newRedPacketDialog();
    m_redPacket->restoreLastInteractive();
}

void ClassWebTools::slot_redPacketStart(QString msg)
{
    if (toolpage::isTeacher()) {
        // The teacher's dialog comes from openRedPacket or restoreRedPacket, so a start message
        // without one is logged and dropped. A student has no such step before it, and the dialog
        // is made below.
        if (!m_redPacket) {
            qWarning() << "m_redPacketDialog is null";
            return;
        }
        m_redPacket->handleStartMsg(msg);
        return;
    }
    if (!m_redPacket)
        newRedPacketDialog();
    m_redPacket->handleStartMsg(msg);
    // Placed before it is opened, so it appears over the board straight away instead of jumping
    // there.
    fitRedPacket();
    m_redPacket->open();
}

void ClassWebTools::setRedPacketAreas(const QList<QWidget *> &areas)
{
    // Replaces the earlier list. The order matters, as fitRedPacket takes the first visible area.
    // The entries are guarded pointers, so an area deleted later becomes null and is passed over.
    m_redPacketAreas.clear();
    for (QWidget *area : areas)
        m_redPacketAreas.append(area);
}

void ClassWebTools::fitRedPacket()
{
    if (!m_redPacket)
        return;
    // With no areas set, the board's content is the one candidate.
    const QList<QPointer<QWidget>> areas = m_redPacketAreas.isEmpty() ? QList<QPointer<QWidget>>{m_content}
                                                                       : m_redPacketAreas;
    for (const QPointer<QWidget> &area : areas) {
        // If no area is visible, the loop ends and the dialog keeps the geometry it has.
        if (area && area->isVisible()) {
            m_redPacket->setGeometry(QRect(area->mapToGlobal(QPoint(0, 0)), area->size()));
            return;
        }
    }
}

void ClassWebTools::slot_redPacketAward(QString msg)
{
    // Awards are for a dialog that a start has already made; none is created here, so a late award
    // after closing is dropped.
    if (!m_redPacket) {
        qWarning() << "m_redPacketDialog is null";
        return;
    }
    m_redPacket->handleAwardMsg(msg);
}

void ClassWebTools::slot_redPacketStop(QString)
{
    if (!m_redPacket) {
        qWarning() << "m_redPacketDialog is null";
        return;
    }
    // The flag is true for a student and false for a teacher; the message's own text is not used.
    m_redPacket->stopRedPacket(!toolpage::isTeacher());
}

void ClassWebTools::scanUpload(const QString &provider, QWidget *parent)
{
    if (!inRoom()) {
        showToast(AutoCloseToast, QStringLiteral("memberlistoffline"), 5000);
        return;
    }
    // The old dialog is closed before the pointer moves on, since nothing here could reach it
    // afterwards.
    if (m_qrCode)
        m_qrCode->close();
    m_qrCode = new QRCodeDisplayDialog(parent);
    m_qrCode->loadPage(provider);
    // The dialog is not shown here; the signal hands it to whoever displays pop-up windows.
    emit NotificationCenter::instance()->signal_showPopWindow(m_qrCode, true);
}

WatermarkFrame *ClassWebTools::updateWatermark(QWidget *host)
{
    QString text;
    int seconds = 0;
    ClientContext::instance()->getWatermarkInfo(text, seconds);
    // The frame is made once there is a text and a host, and takes the host's size at that moment
    // only. Later calls do not resize it or move it to another host.
    if (!m_watermark && !text.isEmpty() && host) {
        m_watermark = new WatermarkFrame(host);
        m_watermark->resize(host->size());
    }
    // An existing frame also gets an empty text, so a watermark that was withdrawn does not keep
    // its old words.
    if (m_watermark)
        m_watermark->setWatermark(text, seconds);
    // Null as long as no frame was ever needed, so callers must check.
    return m_watermark;
}
