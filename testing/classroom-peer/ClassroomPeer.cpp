#include "ClassroomPeer.h"

#include "ClientContext.h"
#include "adapter/business/DefaultBusinessService.h"
#include "adapter/channelmanager/MsgChannelManager.h"
#include "adapter/imsession/NotificationCenter.h"
#include "adapter/webadapter/MemberListWebAdapter.h"
#include "adapter/webadapter/webkit/WebKitFrame.h"
#include "adapter/webadapter/webkit/WebKitPage.h"
#include "adapter/webadapter/webkit/WebKitView.h"
#include "model/RunTimeState.h"
#include "model/UserManager.h"
#include "tests/KeepLocal.h"
#include "utils/uisettings/UISettings.h"
#include "view/chatviews/ChatInputFrame.h"
#include "view/chatviews/ChatWebView.h"
#include "view/chatviews/ChatwebChannel.h"
#include "view/chatviews/MyChatEdit.h"
#include "adapter/channelmanager/OnlineListCommunicator.h"
#include "view/exploreframe/ImFrame.h"
#include "view/memberlist/MemberListWebView.h"

#include <QApplication>
#include <QClipboard>
#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QImage>
#include <QJsonDocument>
#include <QJsonObject>
#include <QMimeData>
#include <QPushButton>
#include <QSocketNotifier>
#include <QTest>

#include <cstdio>
#include <unistd.h>

namespace {

// The business service of the peer: uploads go to the loopback business server; the user and
// class configurations are fixed, so a peer needs no login there.
class PeerBusinessService : public DefaultBusinessService
{
public:
    explicit PeerBusinessService(const QString &address) : m_address(address) {}
    QHash<QString, QString> getUserConfigParams(const QString &, const QString &, const QString &, const QString &,
                                                const QString &) override
    {
        return {{QStringLiteral("businessServerUrl"), m_address}};
    }
    QHash<QString, QString> getClassConfigParams(const QString &, const QString &, const QString &, const QString &,
                                                 const QString &, const QString &, const QString &, const QString &,
                                                 QString &rawText) override
    {
        rawText = QStringLiteral("{\"classKey\":\"1\"}");
        return {{QStringLiteral("classKey"), QStringLiteral("1")}};
    }
    QString getLargeClassLines(const QString &, const QString &, const QString &, const QString &, const QString &,
                               const QString &, const QString &, const QString &) override
    {
        return QStringLiteral("{\"classKey\":\"1\"}");
    }

private:
    QString m_address;
};

QString compact(const QJsonObject &object)
{
    return QString::fromUtf8(QJsonDocument(object).toJson(QJsonDocument::Compact));
}

// Commands carry one line: "\n" in an argument stands for a line feed.
QString unescaped(QString text)
{
    text.replace(QStringLiteral("\\n"), QStringLiteral("\n"));
    return text;
}

QString oneLine(QString text)
{
    text.replace(QLatin1Char('\n'), QStringLiteral("\\n"));
    return text;
}

} // namespace

ClassroomPeer::ClassroomPeer(const Options &options) : m_options(options) {}

ClassroomPeer::~ClassroomPeer()
{
    delete m_imFrame;
    delete m_memberList;
    delete m_board;
    ClientContext::uninitialize();
}

void ClassroomPeer::ok(const QString &result)
{
    std::fprintf(stdout, "ok %s\n", oneLine(result).toUtf8().constData());
    std::fflush(stdout);
}

void ClassroomPeer::fail(const QString &why)
{
    std::fprintf(stdout, "error %s\n", oneLine(why).toUtf8().constData());
    std::fflush(stdout);
}

void ClassroomPeer::event(const QString &name, const QString &value)
{
    std::fprintf(stdout, "event %s %s\n", name.toUtf8().constData(), oneLine(value).toUtf8().constData());
    std::fflush(stdout);
}

void ClassroomPeer::addCommand(const QString &name, Command command)
{
    m_commands.insert(name, std::move(command));
}

bool ClassroomPeer::start()
{
    const QString appDir = m_options.folder + QStringLiteral("/app");
    QDir().mkpath(appDir);
    QDir().mkpath(m_options.folder + QStringLiteral("/data"));
    qputenv("QOR_APP_DIR", appDir.toUtf8());
    qputenv("XDG_DATA_HOME", (m_options.folder + QStringLiteral("/data")).toUtf8());
    QFile ini(appDir + QStringLiteral("/app.ini"));
    if (!ini.open(QIODevice::WriteOnly) || ini.write("{\"appId\":\"app1\"}") < 0) {
        fail(QStringLiteral("cannot write app.ini"));
        return false;
    }
    ini.close();
    if (!ClientContext::initialize()) {
        fail(QStringLiteral("client context"));
        return false;
    }
    ClientContext *context = ClientContext::instance();
    contexttest::keepAnalyticsLocal(context);
    contexttest::keepReportsLocal(context);
    context->replaceBusinessService(std::make_unique<PeerBusinessService>(m_options.businessServer));
    UISettings::instance()->setLanguage(QStringLiteral("en"));
    UISettings::instance()->loadStrings(QStringLiteral(":/json/scripts/string-en.json"), QStringLiteral("en"));
    context->setConfigValue(QStringLiteral("businessServerUrl"), m_options.businessServer);
    const QString name = m_options.name.isEmpty() ? QStringLiteral("Name ") + m_options.userId : m_options.name;
    context->setCurrentUser(compact({{"id", m_options.userId},
                                     {"name", name},
                                     {"type", m_options.role},
                                     {"token", m_options.token},
                                     {"avatar", "http://127.0.0.1/avatar.png"}}));
    context->setCurrentClass(compact({{"id", m_options.classId},
                                      {"institutionId", m_options.institutionId},
                                      {"status", 2},
                                      {"category", m_options.category},
                                      {"teacher_id", "t1"},
                                      {"title", "Class"}}));
    if (!context->getCurrentUser() || !context->getCurrentClass()) {
        fail(QStringLiteral("user or class refused"));
        return false;
    }
    context->setConfigValue(QStringLiteral("imserverUrl"), m_options.imServer);
    context->setConfigValue(QStringLiteral("businessServerUrl"), m_options.businessServer);
    context->getRunTimeState()->setInRoom(true);

    m_imFrame = new ImFrame;
    m_imFrame->resize(360, 640);
    m_imFrame->setup();
    context->setChatWebView(m_imFrame->chatView());
    m_imFrame->show();
    ChatwebChannel *channel = m_imFrame->chatView()->channel().data();
    connect(channel, &ChatwebChannel::chatLogInSuccess, this, [this] { event(QStringLiteral("login"), "1"); });
    connect(channel, &ChatwebChannel::chatDisconnect, this, [this] { event(QStringLiteral("login"), "0"); });
    connect(channel, &ChatwebChannel::sigImUnreadMsgNumChanged, this,
            [this](int total) { event(QStringLiteral("unread"), QString::number(total)); });
    connect(channel, &ChatwebChannel::recivedNotice, this, [this](const QString &text) { event(QStringLiteral("notice"), text); });
    OnlineListCommunicator *members = MsgChannelManager::instance()->getOnlineListCommunicator();
    connect(members, &OnlineListCommunicator::sigSelfUnspeakStateNotify, this,
            [this](bool muted) { event(QStringLiteral("self-mute"), muted ? "1" : "0"); });

    if (!m_options.memberPage.isEmpty()) {
        m_memberList = new MemberListWebView;
        m_memberList->resize(300, 500);
        m_memberList->initialize();
        connect(members, &OnlineListCommunicator::signal_recvOnlineMembersList, m_memberList,
                &MemberListWebView::onRecvOnlineMembersList);
        for (const char *pair : {"2sigUnspeakList(QString)|1slotUnspeakList(QString)",
                                 "2sigUnspeakOpResult(QString,QString,int)|1slotUnspeakOpResult(QString,QString,int)",
                                 "2sigUnspeakNotify(QString,QString)|1slotUnspeakNotify(QString,QString)",
                                 "2signal_StudentEnterRoom(OnlineMemberItem)|1slotMemberEnterRoom(OnlineMemberItem)",
                                 "2signal_StudentOffline(QString,bool)|1slotMemberOffline(QString,bool)"}) {
            const QList<QByteArray> ends = QByteArray(pair).split('|');
            connect(members, ends.at(0).constData(), m_memberList, ends.at(1).constData());
        }
        connect(channel, SIGNAL(chatLogInSuccess()), m_memberList, SLOT(slotChatLogInSuccess()));
        connect(channel, SIGNAL(chatDisconnect()), m_memberList, SLOT(slotChatDisconnect()));
        m_memberList->show();
        m_memberList->loadPage(m_options.memberPage);
    }
    addChatCommands();
    if (!m_options.signalling.isEmpty() && !addDeviceCommands())
        return false;
    if (!m_options.signalling.isEmpty()) {
        addToolCommands();
        addSeatCommands();
    }
    m_input = new QSocketNotifier(STDIN_FILENO, QSocketNotifier::Read, this);
    connect(m_input, &QSocketNotifier::activated, this, &ClassroomPeer::readCommands);
    if (!m_options.chatPage.isEmpty())
        m_imFrame->chatView()->initPage(m_options.chatPage);
    event(QStringLiteral("ready"), m_options.userId);
    return true;
}

void ClassroomPeer::readCommands()
{
    char chunk[4096];
    const ssize_t n = ::read(STDIN_FILENO, chunk, sizeof chunk);
    if (n <= 0) {
        m_input->setEnabled(false);
        QApplication::quit();
        return;
    }
    m_buffer.append(chunk, int(n));
    // A command that waits in an event loop of its own (a tool page's script) lets this run again:
    // the lines read meanwhile wait for it, so that the answers keep the commands' order.
    if (m_running)
        return;
    m_running = true;
    int end;
    while ((end = m_buffer.indexOf('\n')) >= 0) {
        const QString line = QString::fromUtf8(m_buffer.left(end)).trimmed();
        m_buffer.remove(0, end + 1);
        if (!line.isEmpty())
            run(line);
    }
    m_running = false;
}

void ClassroomPeer::run(const QString &line)
{
    const int space = line.indexOf(QLatin1Char(' '));
    const QString name = space < 0 ? line : line.left(space);
    const QString arguments = space < 0 ? QString() : line.mid(space + 1);
    auto it = m_commands.constFind(name);
    if (it == m_commands.constEnd()) {
        fail(QStringLiteral("unknown command ") + name);
        return;
    }
    (*it)(arguments);
}

void ClassroomPeer::addChatCommands()
{
    auto edit = [this] { return m_imFrame->inputFrame()->chatEdit(); };
    auto chatPage = [this] { return m_imFrame->chatView()->page()->mainFrame(); };
    addCommand(QStringLiteral("quit"), [this](const QString &) {
        ok();
        QApplication::quit();
    });
    // Keys typed into the chat editor; "enter" presses Return.
    addCommand(QStringLiteral("type"), [this, edit](const QString &text) {
        QTest::keyClicks(edit(), unescaped(text));
        ok();
    });
    addCommand(QStringLiteral("clear"), [this, edit](const QString &) {
        edit()->clear();
        ok();
    });
    addCommand(QStringLiteral("enter"), [this, edit](const QString &) {
        QTest::keyClick(edit(), Qt::Key_Return);
        ok();
    });
    // Clipboard pastes: "paste-text <text>", "paste-image <w> <h>", "paste-file <path>".
    addCommand(QStringLiteral("paste-text"), [this, edit](const QString &text) {
        auto *data = new QMimeData;
        data->setText(unescaped(text));
        QApplication::clipboard()->setMimeData(data);
        edit()->paste();
        ok();
    });
    addCommand(QStringLiteral("paste-image"), [this, edit](const QString &size) {
        const QStringList wh = size.split(QLatin1Char(' '));
        QImage image(wh.value(0).toInt(), wh.value(1).toInt(), QImage::Format_RGB32);
        image.fill(QColor(40, 160, 90));
        auto *data = new QMimeData;
        data->setImageData(image);
        QApplication::clipboard()->setMimeData(data);
        edit()->paste();
        ok(QString::number(edit()->pictureCount()));
    });
    addCommand(QStringLiteral("paste-file"), [this, edit](const QString &path) {
        auto *data = new QMimeData;
        data->setUrls({QUrl::fromLocalFile(path)});
        QApplication::clipboard()->setMimeData(data);
        edit()->paste();
        ok(QString::number(edit()->pictureCount()));
    });
    // A picture as the snapshot tool hands it over: "snapshot <path>".
    addCommand(QStringLiteral("snapshot"), [this, edit](const QString &path) {
        const QImage image(path);
        if (image.isNull()) {
            fail(QStringLiteral("no picture ") + path);
            return;
        }
        emit NotificationCenter::instance()->signal_insertImageToImFromScreenShot(QFileInfo(path).fileName(), image.width(),
                                                                              image.height(), path);
        ok(QString::number(edit()->pictureCount()));
    });
    addCommand(QStringLiteral("click"), [this](const QString &objectName) {
        for (QPushButton *button : m_imFrame->findChildren<QPushButton *>()) {
            if (button->objectName() == objectName && button->isVisibleTo(m_imFrame)) {
                button->click();
                ok();
                return;
            }
        }
        fail(QStringLiteral("no button ") + objectName);
    });
    addCommand(QStringLiteral("notice"), [this](const QString &text) {
        m_imFrame->chatView()->channel()->sendNoticeMsg(unescaped(text));
        ok();
    });
    // "mute <uid|0> enable|disable", as the member list's mute command does it.
    addCommand(QStringLiteral("mute"), [this](const QString &arguments) {
        const QStringList parts = arguments.split(QLatin1Char(' '));
        MsgChannelManager::instance()->getOnlineListCommunicator()->unspeakOperate(parts.value(0), parts.value(1));
        ok();
    });
    // Scripts in the chat page or the member page; the result as text.
    addCommand(QStringLiteral("page"), [this, chatPage](const QString &script) {
        ok(chatPage()->evaluateJavaScript(script).toString());
    });
    addCommand(QStringLiteral("members-page"), [this](const QString &script) {
        if (!m_memberList) {
            fail(QStringLiteral("no member list"));
            return;
        }
        ok(m_memberList->webView()->page()->mainFrame()->evaluateJavaScript(script).toString());
    });
    // Feeds the member list a member range reply as the signalling channel would.
    addCommand(QStringLiteral("members-reply"), [this](const QString &text) {
        OnlineListCommunicator *members = MsgChannelManager::instance()->getOnlineListCommunicator();
        members->setLoginState(true);
        members->slot_onRecvOnlineMemberData(text);
        ok();
    });
    addCommand(QStringLiteral("state"), [this, edit](const QString &) {
        ChatInputFrame *input = m_imFrame->inputFrame();
        ok(compact({{"loggedIn", m_imFrame->chatView()->channel()->loginState()},
                    {"editorEnabled", edit()->isEnabled()},
                    {"placeholder", edit()->placeholderText()},
                    {"hint", edit()->hintText()},
                    {"text", edit()->toPlainText()},
                    {"pictures", edit()->pictureCount()},
                    {"forbiddenAll", input->isForbiddenAll()},
                    {"unread", m_imFrame->chatView()->channel()->getUnreadMsgNum()}}));
    });
    // Shows or hides the chat, as the explore frame does with its chat tab.
    addCommand(QStringLiteral("chat-visible"), [this](const QString &flag) {
        m_imFrame->chatView()->channel()->onSendUnreadMessage(0, flag == QLatin1String("1"));
        ok();
    });
}
