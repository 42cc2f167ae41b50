#pragma once
// A signed-in client in a class for the chat tests: English texts, the signalling address of a
// test peer when one runs, the key tips the client reports, and a page that records the calls
// the client makes of the chat contract.
#include "ClientContext.h"
#include "adapter/channelmanager/MsgChannelManager.h"
#include "model/RunTimeState.h"
#include "mirovan/ReportBeacons.h"
#include "tests/ContextFixture.h"
#include "utils/uisettings/UISettings.h"

#include "TestSupport.h"

#include "adapter/webadapter/webkit/WebKitFrame.h"
#include "adapter/webadapter/webkit/WebKitPage.h"
#include "adapter/webadapter/webkit/WebKitView.h"

QT_BEGIN_NAMESPACE
inline void PrintTo(const QString &text, std::ostream *os)
{
    *os << '"' << text.toStdString() << '"';
}
QT_END_NAMESPACE

namespace chattest {

// A page with every function of the chat contract, each call kept as "name(a|b)" in calls.
inline QString recordingPage()
{
    return QStringLiteral(
        "<html><body><script>var calls=[];function rec(n){return function(){calls.push(n+'('+"
        "Array.prototype.slice.call(arguments).join('|')+')');};}"
        "var ENTRY={setConfigInfo:rec('ENTRY.setConfigInfo'),enterRoom:rec('ENTRY.enterRoom'),"
        "leaveRoom:rec('ENTRY.leaveRoom'),recordLogToFile:rec('ENTRY.recordLogToFile')};var w=window;"
        "var CHAT={};['sendChatMsg','sendNoticeMsg','unspeakOperate','displayCannotSend','sendChatView',"
        "'displayClassOperateFromClient','sendGiveMicBroadcast','sendpicstart','updateuploadprocess','sendpicfinished',"
        "'isDisplayImage'].forEach(function(n){CHAT[n]=rec('CHAT.'+n);});"
        "var CHATDIS={};['initDisplay','disClassStatusHint','addSendMsgDisplayItemWhenSend'].forEach(function(n)"
        "{CHATDIS[n]=rec('CHATDIS.'+n);});</script></body></html>");
}

inline QStringList pageCalls(WebKitView &view)
{
    return view.page()->mainFrame()->evaluateJavaScript(QStringLiteral("calls")).toStringList();
}

class ChatFixture : public contexttest::ContextFixture
{
protected:
    void SetUp() override
    {
        ContextFixture::SetUp();
        UISettings::instance()->setLanguage(QStringLiteral("en"));
        UISettings::instance()->loadStrings(QStringLiteral(":/json/scripts/string-en.json"), QStringLiteral("en"));
        start();
        connection = QObject::connect(
            ReportManager::instance(), &ReportManager::signal_ReportMessage, &receiver,
            [this](const QString &messageUrl) { reports << beaconFields(messageUrl); }, Qt::DirectConnection);
    }
    void TearDown() override
    {
        QObject::disconnect(connection);
        ContextFixture::TearDown();
    }

    // A class c1 of institution 7 ("c1_7"); kind is the class category.
    void join(const QString &type, const QString &id, const QString &category = QStringLiteral("largeClass"),
              int lessonType = 0, const QString &token = QStringLiteral("tok"))
    {
        signIn(type, id, token);
        service->largeClassLines = QStringLiteral("{\"classKey\":\"1\"}");
        enterClass({{"id", "c1"},
                    {"institutionId", 7},
                    {"status", 2},
                    {"lessonType", lessonType},
                    {"category", category},
                    {"teacher_id", "t1"},
                    {"title", "Maths"}});
        context()->setClassMode(category);
        context()->setConfigValue(QStringLiteral("imserverUrl"), imServer);
    }

    // The messages of the key tips reported so far.
    QStringList keyTipTexts() const
    {
        QStringList out;
        for (const QVariantMap &fields : reports)
            out << fields.value(QStringLiteral("message")).toString();
        return out;
    }

    QString imServer = QStringLiteral("http://127.0.0.1:9/");
    QObject receiver;
    QMetaObject::Connection connection;
    QList<QVariantMap> reports;
};

} // namespace chattest
