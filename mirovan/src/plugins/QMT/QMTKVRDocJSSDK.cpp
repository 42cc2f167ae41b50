/*
 * Passes the courseware page's requests to the teacher-side lesson logic and returns score data by
 * calling the function the page named. The logic is looked up anew for each request, and without
 * it the request ends. The students' standings are sent first, even when the page cannot be
 * answered.
 */
#include "plugins/QMT/QMTKVRDocJSSDK.h"

#include "adapter/webadapter/PageBridgeCommon.h"
#include "adapter/webadapter/webkit/WebKitFrame.h"
#include "adapter/webadapter/webkit/WebKitPage.h"
#include "adapter/webadapter/webkit/WebKitView.h"
#include "logtext/LoggedMessage.h"
#include "plugins/QMT/QMTTeacherClassBoard.h"
#include "plugins/QMTPluginContext.h"

#include <QDebug>
#include <QElapsedTimer>

QMTTeacherClassBoard *QMTKVRDocJSSDK::teacherLogic() const
{
    auto *lesson = qobject_cast<QMTPluginContext *>(context());
    return lesson ? lesson->teacherLogic() : nullptr;
}

void QMTKVRDocJSSDK::getFinalScore(QString callback)
{
    m_finalScoreCallback = callback;
    QMTTeacherClassBoard *logic = teacherLogic();
    if (!logic)
        return;
    logic->sendFinalScore();
    if (!webView() || callback.isEmpty())
        return;
    // The page names a function; nothing else of its text reaches a script.
    if (!pagebridge::isScriptFunctionName(callback)) {
        qWarning().noquote() << "QMTKVRDocJSSDK::getFinalScore: not a function name:"
                             << loggedMessage(callback.left(64));
        return;
    }
    QString data = logic->finalScorePageData();
    // JSON allows these two separators raw inside strings, but older JavaScript engines take them
    // as line ends and reject the script.
    data.replace(QChar(0x2028), QStringLiteral("\\u2028"));
    data.replace(QChar(0x2029), QStringLiteral("\\u2029"));
    // One arg call fills both places, so a "%2" inside a student's name stays plain text.
    webView()->page()->mainFrame()->evaluateJavaScript(QStringLiteral("%1(%2)").arg(callback, data));
}

void QMTKVRDocJSSDK::startLantencyTest()
{
    if (QMTTeacherClassBoard *logic = teacherLogic())
        logic->startLatencyTest();
}

QString QMTKVRDocJSSDK::currentLatencyTime()
{
    QElapsedTimer clock;
    clock.start();
    return QMTTeacherClassBoard::latencyTimeText(clock.msecsSinceReference());
}
