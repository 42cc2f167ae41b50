// The peer's web-page tool commands, on the class the device commands joined:
//   tools          hosts the class board's web-page tools (starts the embedded browser)
//   dice-click     the teacher's dice button
//   dice-roll      a click on the die of the open dice window
//   dice-close     the close button of the open dice window
//   dice           the open dice window's die: {"open":true,"face":N,"landed":N,"running":B},
//                  {"open":true} while its page does not answer, or {"open":false}
//   setting KEY VALUE  a setting of the client (the tool pages' addresses)
//   redpacket-open the teacher's red-packet entry
//   redpacket      the red-packet window: {"open":B,"step":S,"interactionId":I,"url":U}
//   online ID      the member ID is online (as the member list would report)
//   signin-open, rollcall-open   the teacher's sign-in and random roll call
//   tool-page TOOL SCRIPT        the script's value in the page of TOOL (dice, signin, rollcall,
//                                redpacket), empty while the page does not answer
//   qr-open PROVIDER  the QR-code upload for "im" or "dablo"
//   qr             the QR-code dialog: {"open":B,"provider":P,"roomid":R} (R the class's room id)
// Events: insert-image URL (the whiteboard is to insert an uploaded picture), reward USER SCORE COUNT (an award reached the reward counters), signin COMMAND and
// signout COMMAND (a received sign-in start or finish), rollcall-mark ID 1|0 (a seat mark).
#include "ClassroomPeer.h"

#include "ClientContext.h"
#include "adapter/imsession/DefaultImSession.h"
#include "adapter/imsession/NotificationCenter.h"
#include "model/ClassEntry.h"
#include "model/UserManager.h"
#include "model/UserState.h"
#include "modules/cef-web-view/CefWebView.h"
#include "view/webtools/ClassWebTools.h"

#include <QJsonDocument>
#include <QJsonObject>
#include <QWidget>
#include <unistd.h>

namespace {
// A command's JSON on one event line.
QString oneLine(const QString &json)
{
    return QString::fromUtf8(QJsonDocument::fromJson(json.toUtf8()).toJson(QJsonDocument::Compact));
}
} // namespace

void ClassroomPeer::addToolCommands()
{
    const auto dialog = [this]() -> DiceDisplayDialog * {
        return m_tools && m_tools->diceManager() ? m_tools->diceManager()->dialog() : nullptr;
    };
    addCommand(QStringLiteral("tools"), [this](const QString &) {
        if (m_tools) {
            ok();
            return;
        }
        QByteArray flags = qgetenv("QTWEBENGINE_CHROMIUM_FLAGS");
        flags += " --disable-gpu --no-zygote";
        if (geteuid() == 0)
            flags += " --no-sandbox";
        qputenv("QTWEBENGINE_CHROMIUM_FLAGS", flags.trimmed());
        CefWebView::initialize();
        m_board = new QWidget;
        m_board->resize(800, 600);
        m_board->show();
        m_tools = new ClassWebTools(m_board);
        connect(DefaultImSession::instance(), &ImSession::signal_largeClassSignIn, this,
                [this](const QString &command, const QString &) { event(QStringLiteral("signin"), oneLine(command)); });
        connect(DefaultImSession::instance(), &ImSession::signal_largeClassSignOut, this,
                [this](const QString &command, const QString &) { event(QStringLiteral("signout"), oneLine(command)); });
        connect(m_tools, &ClassWebTools::signal_showRandomRollCallStudent, this, [this](const QString &id, bool shown) {
            event(QStringLiteral("rollcall-mark"), id + (shown ? QStringLiteral(" 1") : QStringLiteral(" 0")));
        });
        connect(NotificationCenter::instance(), &NotificationCenter::signal_virovovuInsertRemoteImage, this,
                [this](const QString &url) { event(QStringLiteral("insert-image"), url); });
        connect(DefaultImSession::instance(), &ImSession::signal_rewardCountChanged, this,
                [this](const QString &user, int score, int count) {
                    event(QStringLiteral("reward"), QStringLiteral("%1 %2 %3").arg(user).arg(score).arg(count));
                });
        ok();
    });
    addCommand(QStringLiteral("setting"), [this](const QString &arguments) {
        const QString key = arguments.section(QLatin1Char(' '), 0, 0);
        if (key.isEmpty())
            return fail(QStringLiteral("setting KEY VALUE"));
        ClientContext::instance()->setConfigValue(key, arguments.section(QLatin1Char(' '), 1));
        ok();
    });
    addCommand(QStringLiteral("online"), [this](const QString &arguments) {
        if (arguments.isEmpty())
            return fail(QStringLiteral("online ID"));
        UserManager::instance()->getOrCreateUserState(arguments)->setOnline(true);
        ok();
    });
    addCommand(QStringLiteral("signin-open"), [this](const QString &) {
        if (!m_tools)
            return fail(QStringLiteral("no tools"));
        m_tools->openSignIn();
        ok();
    });
    addCommand(QStringLiteral("rollcall-open"), [this](const QString &) {
        if (!m_tools)
            return fail(QStringLiteral("no tools"));
        m_tools->openRandomRollCall();
        ok();
    });
    addCommand(QStringLiteral("tool-page"), [this, dialog](const QString &arguments) {
        const QString tool = arguments.section(QLatin1Char(' '), 0, 0);
        CefWebView *view = nullptr;
        if (tool == QLatin1String("dice") && dialog())
            view = dialog()->webView();
        else if (tool == QLatin1String("signin") && m_tools && m_tools->signInView())
            view = m_tools->signInView()->webView();
        else if (tool == QLatin1String("rollcall") && m_tools && m_tools->rollCallView())
            view = m_tools->rollCallView()->webView();
        else if (tool == QLatin1String("redpacket") && m_tools && m_tools->redPacketDialog())
            view = m_tools->redPacketDialog()->webView();
        if (!view)
            return fail(QStringLiteral("no page of ") + tool);
        ok(view->eval(arguments.section(QLatin1Char(' '), 1)).toString());
    });
    addCommand(QStringLiteral("qr-open"), [this](const QString &arguments) {
        if (!m_tools)
            return fail(QStringLiteral("no tools"));
        m_tools->scanUpload(arguments, m_board);
        ok();
    });
    addCommand(QStringLiteral("qr"), [this](const QString &) {
        QRCodeDisplayDialog *dialog = m_tools ? m_tools->qrCodeDialog() : nullptr;
        ClassEntry *entry = ClientContext::instance()->getCurrentClass();
        const QJsonObject state {{QStringLiteral("open"), dialog && dialog->isVisible()},
                                 {QStringLiteral("provider"), dialog ? dialog->provider() : QString()},
                                 {QStringLiteral("roomid"), entry ? entry->getClassUniqueId() : QString()}};
        ok(QString::fromUtf8(QJsonDocument(state).toJson(QJsonDocument::Compact)));
    });
    addCommand(QStringLiteral("redpacket-open"), [this](const QString &) {
        if (!m_tools)
            return fail(QStringLiteral("no tools"));
        m_tools->openRedPacket();
        ok();
    });
    addCommand(QStringLiteral("redpacket"), [this](const QString &) {
        RedPacketDialog *dialog = m_tools ? m_tools->redPacketDialog() : nullptr;
        QJsonObject state {{QStringLiteral("open"), dialog && dialog->isVisible()}};
        if (dialog) {
            state.insert(QStringLiteral("step"), dialog->step());
            state.insert(QStringLiteral("interactionId"), dialog->interactionId());
            state.insert(QStringLiteral("url"), dialog->pageUrl());
        }
        ok(QString::fromUtf8(QJsonDocument(state).toJson(QJsonDocument::Compact)));
    });
    addCommand(QStringLiteral("dice-click"), [this](const QString &) {
        if (!m_tools)
            return fail(QStringLiteral("no tools"));
        m_tools->onClickDice();
        ok();
    });
    addCommand(QStringLiteral("dice-roll"), [this, dialog](const QString &) {
        if (!dialog())
            return fail(QStringLiteral("no dice"));
        dialog()->webView()->executeJavaScript(QStringLiteral("document.getElementById('cube').click()"));
        ok();
    });
    addCommand(QStringLiteral("dice-close"), [this, dialog](const QString &) {
        if (!dialog())
            return fail(QStringLiteral("no dice"));
        QMetaObject::invokeMethod(dialog(), "slot_onCloseBtnClicked", Q_ARG(bool, false));
        ok();
    });
    addCommand(QStringLiteral("dice"), [this, dialog](const QString &) {
        DiceDisplayDialog *dice = dialog();
        QJsonObject state {{QStringLiteral("open"), dice != nullptr}};
        if (dice) {
            const QVariant page = dice->webView()->eval(QStringLiteral("JSON.stringify(window.diceState)"));
            const QJsonObject die = QJsonDocument::fromJson(page.toString().toUtf8()).object();
            for (auto it = die.begin(); it != die.end(); ++it)
                state.insert(it.key(), it.value());
        }
        ok(QString::fromUtf8(QJsonDocument(state).toJson(QJsonDocument::Compact)));
    });
}
