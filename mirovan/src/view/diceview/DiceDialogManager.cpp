/*
 * Keeps the dice window of a class in step between clients by turning local actions into commands
 * and received commands into window calls. A click on the tool or a roll goes out through
 * sendCommand(); reciveDiceMessage() takes the other direction and calls the same show and close
 * methods, which send nothing themselves, so a command is not sent back. The window is held by a
 * guarded pointer and created on demand, so "start" works even for a client that missed "open".
 * Commands need a current user and class, so reset() has to run while both are still set.
 */
#include "view/diceview/DiceDialogManager.h"

#include "ClientContext.h"
#include "view/webtools/ToolPage.h"
#include "adapter/imsession/DefaultImSession.h"
#include "model/ClassEntry.h"
#include "model/User.h"
#include "utils/json/Json.h"
#include "utils/utility/Utility.h"
#include "utils/viewutility/ViewUtility.h"
#include "view/MainWindow.h"
#include "view/diceview/DiceDisplayDialog.h"

#include <QDebug>

DiceDialogManager::DiceDialogManager(QObject *parent)
    : QObject(parent)
{
}

DiceDialogManager::~DiceDialogManager()
{
    closeDialog();
}

void DiceDialogManager::setParentWidget(QWidget *widget)
{
    m_parentWidget = widget;
}

void DiceDialogManager::onBoardDiceClicked()
{
    // Closing first drops the old window, so the click gives a fresh one; showDiceDialog() alone
    // would only raise it.
    closeDialog();
    sendCommand(QStringLiteral("open"));
    showDiceDialog();
}

void DiceDialogManager::reciveDiceMessage(const QString &command)
{
    // Without a user or a class there is nothing to compare the ids with, so the command is
    // dropped.
    User *user = toolpage::currentUser();
    ClassEntry *entry = toolpage::currentClass();
    if (!user || !entry)
        return;
    Json json(command);
    const QString cmd = json.getString(QStringLiteral("cmd"));
    const int number = json.getInt(QStringLiteral("number"));
    // Own echoes and other rooms' commands are dropped.
    if (json.getString(QStringLiteral("userid")) == user->getId()
        || json.getString(QStringLiteral("roomid")) != entry->getClassUniqueId()) {
        qDebug() << "DiceDialogManager::reciveDiceMessage:room is not right";
        return;
    }
    if (cmd == QLatin1String("open")) {
        showDiceDialog();
    } else if (cmd == QLatin1String("start")) {
        showDiceAnimation(number);
    } else if (cmd == QLatin1String("close")) {
        closeDialog();
    }
}

void DiceDialogManager::reset()
{
    qDebug() << "DiceDialogManager::reset";
    // Sent before the local close, while the class that gives the room id is still there.
    sendCommand(QStringLiteral("close"));
    closeDialog();
}

void DiceDialogManager::showDiceDialog()
{
    qDebug() << "DiceDialogManager::showDiceDialog";
    User *user = toolpage::currentUser();
    if (!user)
        return;
    restoreMainWindow();
    if (!m_parentWidget)
        m_parentWidget = MainWindow::instance();
    if (m_dialog) {
        // A second "open" keeps the window and its die, and only raises it again.
        m_dialog->showFrame();
        m_dialog->raise();
        return;
    }
    m_dialog = new DiceDisplayDialog(m_parentWidget);
    connect(m_dialog, &DiceDisplayDialog::signal_diceClose, this, &DiceDialogManager::slot_ondialogClose);
    // Queued, so the command is sent only after the dialog's click handler has returned.
    connect(m_dialog, &DiceDisplayDialog::signal_numberChanged, this, &DiceDialogManager::slot_onDiceNumberChanged,
            Qt::QueuedConnection);
    m_dialog->setAnchorWidget(m_parentWidget);
    m_dialog->setClosable(user->isTeacher());
    // The size has to be set before initFrame(), because the web view inside is sized from it.
    m_dialog->setFrameSize(300, 330);
    m_dialog->initFrame();
    m_dialog->showFrame();
    qDebug() << "DiceDialogManager::showDiceAnimation:create dialog:";
}

void DiceDialogManager::showDiceAnimation(int number)
{
    qDebug() << "DiceDialogManager::showDiceAnimation:" << number;
    if (!toolpage::currentUser())
        return;
    showDiceDialog();
    // showDiceDialog() returns nothing and can give up early, so the pointer is checked again.
    if (m_dialog)
        m_dialog->showDiceAnimation(number);
}

void DiceDialogManager::slot_ondialogClose()
{
    // Only tells the other clients; the dialog closes its own window.
    qDebug() << "DiceDialogManager::slot_ondialogClose";
    sendCommand(QStringLiteral("close"));
}

void DiceDialogManager::slot_onDiceNumberChanged(int number)
{
    sendCommand(QStringLiteral("start"), number);
}

void DiceDialogManager::closeDialog()
{
    if (m_dialog)
        m_dialog->close();
    // Cleared at once, even if the window needs longer to close, so the next show builds a new
    // one.
    m_dialog.clear();
}

void DiceDialogManager::sendCommand(const QString &cmd, int number)
{
    User *user = toolpage::currentUser();
    ClassEntry *entry = toolpage::currentClass();
    DefaultImSession *session = DefaultImSession::instance();
    if (!user || !entry || !session)
        return;
    // reset() runs on students' clients too; without this check a leaving student would close the
    // dice for the whole class.
    if (cmd == QLatin1String("close") && !user->isTeacher())
        return;
    // The ids are escaped: a quote in one must not break or extend the command object.
    QString command;
    if (cmd == QLatin1String("start")) {
        // Both ids go into one arg() call, which fills the places in a single pass: an id
        // containing "%3" stays as it is, while chained calls would replace it.
        command = QStringLiteral("{\"cmd\": \"start\",\"number\": %1,\"userid\":\"%2\",\"roomid\":\"%3\"}")
                      .arg(number)
                      .arg(escapeJsonString(user->getId()), escapeJsonString(entry->getClassUniqueId()));
    } else {
        command = QStringLiteral("{\"cmd\": \"%1\",\"userid\":\"%2\",\"roomid\":\"%3\"}")
                      .arg(cmd, escapeJsonString(user->getId()), escapeJsonString(entry->getClassUniqueId()));
    }
    // The classroom session's room-wide send: it drops the command outside a joined, started session
    // or in an experience lesson, and caches it while the channel is logged out.
    session->sendStreamMessage(buildApiCommandJson(QStringLiteral("dice"), command, QStringLiteral("1.0")), QString(),
                               false);
}
