/*
 * Connects a courseware page with the class session in both directions and turns its notices into
 * signals. Outgoing messages pass through send, which adds the document id and hands the command
 * to the session; incoming ones reach the page through the callback it set with setMsgCallback.
 * Page and step notices share the last seen position, which is used to drop repeats. The document
 * id comes from the courseware adapter, which may be destroyed before this object, so its pointer
 * is tested before use.
 */
#include "modules/cef-web-adapter/CefKVRDocJSSDK.h"

#include "ClientContext.h"
#include "adapter/imsession/DefaultImSession.h"
#include "adapter/imsession/JsonObjectWriter.h"
#include "adapter/webadapter/KVRDocJSSDK.h"
#include "logtext/LoggedMessage.h"
#include "modules/cef-web-adapter/CefWebPPTAdapter.h"
#include "model/ClassEntry.h"
#include "model/User.h"
#include "utils/utility/Utility.h"

#include <QClipboard>
#include <QDebug>
#include <QGuiApplication>
#include <QJsonArray>
#include <QJsonDocument>
#include <QJsonObject>


CefKVRDocJSSDK::CefKVRDocJSSDK(CefWebView *view, CefWebPPTAdapter *coursewareAdapter)
    : CefWebAdapter(view, QStringLiteral("webAdapter")), m_coursewareAdapter(coursewareAdapter)
{
    setShowCloseButton(false);
    setShowRetryButton(true);
    setLoadTimeout(30);
    // The common page methods first, so that under "KVRDocJSSDK" too the inherited ones answer.
    RegisterMethodsOf(&CefWebAdapter::staticMetaObject, QStringLiteral("KVRDocJSSDK"));
    // Registered after the common methods, so this class's own versions come last under the shared
    // name.
    RegisterMethod(QStringLiteral("KVRDocJSSDK"));
    Register("webAdapter", "notifyUpdateScrollOffset", [this](CefRefPtr<CefListValue> args, std::string &) {
        notifyUpdateScrollOffset(args->GetInt(0));
        return true;
    }, true);
    Register("webAdapter", "notifyUpdateCanvasArea", [this](CefRefPtr<CefListValue> args, std::string &) {
        notifyUpdateCanvasArea(args->GetInt(0));
        return true;
    }, true);
    // Bound to the overload without arguments: whatever the page passes under this name is
    // ignored, and the remembered page and step stay as they are.
    Register("webAdapter", "notifyPageChanged", [this](CefRefPtr<CefListValue>, std::string &) {
        notifyPageChanged();
        return true;
    }, true);
}

// Shared end of both send slots; sendMessage passes an empty target. The document id is read anew
// for each message and is empty once the courseware adapter is gone. Without a session no command
// goes out, though the log line is still written.
void CefKVRDocJSSDK::send(const QString &msg, const QString &body, const QString &target)
{
    // Written as JSON values: the page's name or body cannot add members to the class's command.
    const QString command = KVRDocJSSDK::docSendMessageCommand(getDocId(), msg, body);
    if (DefaultImSession *session = DefaultImSession::instance())
        session->sendOnlineDocCmd(command, target, false);
    qDebug().noquote() << "KVRDocJSSDK::KVRDoc send Msg,msg:" << loggedMessage(body);
}

void CefKVRDocJSSDK::sendMessage(QString msg, QString body)
{
    send(msg, body, QString());
}

void CefKVRDocJSSDK::sendMessageWithTarget(QString msg, QString body, QString targetId)
{
    send(msg, body, targetId);
}

bool CefKVRDocJSSDK::openUrlByExternal(QString url)
{
    return CefWebAdapter::openUrlByExternal(url);
}

QString CefKVRDocJSSDK::getCurrentLanguage()
{
    return CefWebAdapter::getCurrentLanguage();
}

void CefKVRDocJSSDK::copyToClipboard(QString text)
{
    QGuiApplication::clipboard()->setText(text, QClipboard::Clipboard);
    qDebug() << "KVRDocJSSDK::copyToClipboard.";
}

void CefKVRDocJSSDK::setMsgCallback(QString msgcallback)
{
    m_msgCallback = msgcallback;
}

// The QPointer turns null when the adapter is destroyed, so a late question from the page gets an
// empty id instead of reaching a deleted object.
QString CefKVRDocJSSDK::getDocId()
{
    return m_coursewareAdapter ? m_coursewareAdapter->getDocId() : QString();
}

// Answers with an empty JSON object when nobody is signed in. The class members are added only
// while there is a current class, so the page must cope with their absence.
QString CefKVRDocJSSDK::getUser()
{
    ClientContext *context = ClientContext::instance();
    User *user = context ? context->getCurrentUser() : nullptr;
    if (!user)
        return QStringLiteral("{}");
    // The version is read with a leading :: because the plain name would find the inherited
    // getClientVersion slot first.
    QJsonObject object {{QStringLiteral("isTeacher"), user->isTeacher()},
                        {QStringLiteral("userId"), user->getId()},
                        {QStringLiteral("userName"), user->getName()},
                        {QStringLiteral("userAvatar"), user->getAvatar()},
                        {QStringLiteral("type"), QStringLiteral("thum")},
                        {QStringLiteral("token"), user->getToken()},
                        {QStringLiteral("productVersion"), ::getClientVersion()},
                        {QStringLiteral("phone"), user->getMobile()}};
    if (ClassEntry *entry = context->getCurrentClass()) {
        object.insert(QStringLiteral("classId"), entry->getClassUniqueId());
        object.insert(QStringLiteral("classTitle"), entry->getTitle());
        object.insert(QStringLiteral("classType"), entry->getClassType());
        object.insert(QStringLiteral("InstitutionId"), entry->getInstitutionId());
        object.insert(QStringLiteral("teacherId"), entry->getTeacherId());
    }
    // The answer is turned into text before the token is removed: the page gets the token, the log
    // does not. Swapping these steps would leave the page without it.
    const QString answer = QString::fromUtf8(QJsonDocument(object).toJson(QJsonDocument::Indented));
    object.remove(QStringLiteral("token"));
    qDebug().noquote() << "ClientSchemeHandler::getUser()"
                       << loggedMessage(QString::fromUtf8(QJsonDocument(object).toJson(QJsonDocument::Compact)));
    return answer;
}

void CefKVRDocJSSDK::icourseReady(bool b)
{
    emit signal_icourseReady(b);
}

void CefKVRDocJSSDK::onError(QString type, QString msg)
{
    emit signal_onError(type, msg);
}

void CefKVRDocJSSDK::mouseclick(int x, int y)
{
    qDebug() << "CefKVRDocJSSDK::mouseclick" << x << y;
    emit signal_mouseclick(x, y);
}

void CefKVRDocJSSDK::notifyInternalVersion(QString strversion)
{
    qDebug().noquote() << "CefKVRDocJSSDK::notifyInternalVersion" << loggedMessage(strversion);
    emit signal_internalVersion(strversion);
}

void CefKVRDocJSSDK::notifyCoursewareLoadCompleted()
{
    qDebug() << "CefKVRDocJSSDK::notifyCoursewareLoadCompleted";
    emit signal_coursewareLoadCompleted();
}

// A new page starts at step 0, and that position is remembered here. After notifyPageChanged(3,
// 5), a notifyPageStepChanged(3, 0) is a repeat and is dropped, while (3, 1) passes. The detailed
// signal goes out before the plain one.
void CefKVRDocJSSDK::notifyPageChanged(int ipageid, int istepCount)
{
    qDebug() << "CefKVRDocJSSDK::notifyPageChanged" << "   pageid=" << ipageid << "   stepcount=" << istepCount;
    m_lastPageId = ipageid;
    m_lastStepId = 0;
    emit signal_pageChangedPageIdAndStepCount(ipageid, istepCount);
    emit signal_pageChanged();
}

void CefKVRDocJSSDK::notifyPageChanged()
{
    emit signal_pageChanged();
}

void CefKVRDocJSSDK::notifyPageStepChanged(int ipageid, int istepid)
{
    // Negative steps are dropped without changing the remembered position. Since that starts at
    // page -1, a first notice of page 0, step 0 is not taken for a repeat.
    if (istepid < 0 || (ipageid == m_lastPageId && istepid == m_lastStepId)) {
        qDebug() << "CefKVRDocJSSDK::notifyPageStepChanged" << " drop ipageid and  istepId" << ipageid << istepid;
        return;
    }
    qDebug() << "CefKVRDocJSSDK::notifyPageStepChanged" << "   pageid=" << ipageid << "   stepid=" << istepid;
    m_lastPageId = ipageid;
    m_lastStepId = istepid;
    emit signal_pageChangedPageIdAndStepId(ipageid, istepid);
}

void CefKVRDocJSSDK::notifyJsStatusCmd(int ipageid, int istepid, QString strcmd)
{
    qDebug().noquote() << "CefKVRDocJSSDK::notifyJsStatusCmd" << ipageid << istepid << loggedMessage(strcmd);
    // Only this signal shifts the page id by one: page 0 from the page goes out as 1. The page and
    // step signals above pass the id unchanged.
    emit signal_jsPenetrateCmd(ipageid + 1, istepid, strcmd);
}

void CefKVRDocJSSDK::notifyUpdateScrollOffset(int offset)
{
    emit signal_updateScrollOffset(offset);
}

void CefKVRDocJSSDK::notifyUpdateCanvasArea(int height)
{
    emit signal_updateCanvasArea(height);
}

void CefKVRDocJSSDK::onDocSendMessage(QString msg, QString content)
{
    // Messages that come before the page has named its callback are dropped, not kept for later.
    if (!m_view || m_msgCallback.isEmpty())
        return;
    // Another participant's text: written as JSON values, so it cannot run as script here.
    const QString argument = JsonObjectWriter()
                                 .add(QStringLiteral("msg"), msg)
                                 .addRaw(QStringLiteral("body"), KVRDocJSSDK::jsonValueText(content))
                                 .toString();
    // Name and argument are filled in by one arg call, so a "%1" in a participant's text stays as
    // written. With the callback f the script has the form f({...}), with msg and body as members.
    runJavaScript(QStringLiteral("%1(%2)").arg(m_msgCallback, argument));
}

void CefKVRDocJSSDK::startSpeechEvaluation(QString, QString)
{
}

// An answer may arrive after the courseware adapter is gone. Its entry is then taken out of the
// pending list and the callback discarded unrun; otherwise the base class runs it. Unknown ids are
// ignored.
void CefKVRDocJSSDK::OnResponse(unsigned int requestId, JsBridge::CallbackInfo *info)
{
    qDebug() << "CefKVRDocJSSDK::OnResponse" << requestId;
    if (!m_pending.contains(requestId))
        return;
    if (!m_coursewareAdapter) {
        qDebug() << "CefKVRDocJSSDK::OnResponse it's gone" << requestId;
        takePending(requestId);
        return;
    }
    CefWebAdapter::OnResponse(requestId, info);
}
