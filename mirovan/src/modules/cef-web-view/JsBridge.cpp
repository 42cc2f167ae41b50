/*
 * Carries calls both ways between a page and native methods. A page call is looked up in methods_
 * by its key and answered under the page's request id. A script sent to the page leaves a record
 * in pending_ under an id of its own, and the page's answer finds it by that id. Asynchronous
 * records are erased when the answer comes, synchronous ones by the caller that waited. Nothing
 * here locks the two maps, so all calls belong on one thread, the UI thread.
 */
#include "modules/cef-web-view/JsBridge.h"

#include "logtext/LoggedMessage.h"

#include <QDebug>
#include <QJsonDocument>
#include <QJsonObject>
#include <QTimer>

unsigned int JsBridge::NextRequestId()
{
    ++nextRequestId_;
    if (nextRequestId_ == 0xFFFFFFFFu || nextRequestId_ == 0)
        nextRequestId_ = 1;
    return nextRequestId_;
}

JsBridgeBrowserSide::CppCallbackInfo::~CppCallbackInfo()
{
    Quit();
}

void JsBridgeBrowserSide::CppCallbackInfo::Quit()
{
    // Only a synchronous record has a caller waiting in its loop.
    if (!async && loop.isRunning())
        loop.quit();
}

JsBridgeBrowserSide::JsBridgeBrowserSide(MethodMap &methods)
{
    // Records already taken by an earlier bridge are null and are skipped, so methods_ holds no
    // null record; GetInjectInfo relies on this.
    for (auto &entry : methods)
        if (entry.second)
            methods_[entry.first] = std::move(entry.second);
}

// True means that the message was meant for the bridge, even if its arguments turn out malformed;
// false leaves it to other receivers.
bool JsBridgeBrowserSide::OnProcessMessageReceived(CefRefPtr<CefBrowser>, CefRefPtr<CefFrame> frame, cef_process_id_t,
                                                   CefRefPtr<CefProcessMessage> message)
{
    const std::string name = message->GetName();
    if (name == "CallCppRequest") {
        CallCppRequest(frame, message);
        return true;
    }
    if (name == "CallJsResponse") {
        CefRefPtr<CefListValue> args = message->GetArgumentList();
        CallJsResponse(static_cast<unsigned int>(args->GetInt(0)), args->GetValue(1));
        return true;
    }
    return false;
}

bool JsBridgeBrowserSide::CallCppRequest(CefRefPtr<CefFrame> frame, CefRefPtr<CefProcessMessage> message)
{
    CefRefPtr<CefListValue> args = message->GetArgumentList();
    // The three entries are the key, the argument list and the request id. With another count no
    // answer is sent, as the id cannot be relied on.
    if (args->GetSize() != 3) {
        qDebug() << "JsBridgeBrowserSide::CallCppRequest failed: param error";
        return false;
    }
    const std::string key = args->GetString(0);
    CefRefPtr<CefListValue> arguments = args->GetList(1);
    // Methods can count on a list, possibly empty, and need no null check.
    if (!arguments)
        arguments = CefListValue::Create();
    // The answer when a method leaves the text untouched; the method's own return value is not
    // used.
    std::string result = "{}";
    auto it = methods_.find(key);
    // A record registered without a function cannot run: it answers as an unknown key.
    if (it != methods_.end() && it->second && it->second->function)
        it->second->function(arguments, result);
    else
        // Written by the JSON writer, so a page's key cannot break the answer.
        result = QJsonDocument(QJsonObject {{QStringLiteral("message"),
                                             QString::fromStdString(key) + QStringLiteral(" does not exist.")}})
                     .toJson(QJsonDocument::Compact)
                     .toStdString();
    const unsigned int requestId = static_cast<unsigned int>(args->GetInt(2));
    if (requestId != 0)
        CallCppResponse(frame, result, requestId);
    qDebug().noquote() << "JsBridgeBrowserSide::CallCppRequest:" << loggedMessage(QString::fromStdString(key))
                       << "param count:" << arguments->GetSize() << "request_id:" << requestId;
    return true;
}

void JsBridgeBrowserSide::CallCppResponse(CefRefPtr<CefFrame> frame, const std::string &result, unsigned int requestId)
{
    CefRefPtr<CefProcessMessage> message = CefProcessMessage::Create("CallCppResponse");
    message->GetArgumentList()->SetInt(0, static_cast<int>(requestId));
    message->GetArgumentList()->SetString(1, result);
    frame->SendProcessMessage(PID_RENDERER, message);
}

// Differs from CallCppRequest for an unknown key: the result stays empty and the return is false,
// with no error message in JSON. The method gets an empty argument list.
bool JsBridgeBrowserSide::CallCppRequestSync(const std::string &key, std::string &result)
{
    result.clear();
    bool executed = false;
    auto it = methods_.find(key);
    // As for page calls, a record without a function counts as not registered.
    if (it != methods_.end() && it->second && it->second->function) {
        it->second->function(CefListValue::Create(), result);
        executed = true;
    }
    qDebug().noquote() << "JsBridgeBrowserSide::CallCppRequestSync:" << loggedMessage(QString::fromStdString(key))
                       << "retval:" << loggedMessage(QString::fromStdString(result)) << "executed:" << executed;
    return executed;
}

std::map<unsigned int, std::unique_ptr<JsBridge::CallbackInfo>>::iterator
JsBridgeBrowserSide::sendScript(CefRefPtr<CefFrame> frame, const std::string &script, bool async)
{
    const unsigned int id = NextRequestId();
    qDebug().noquote() << "JsBridgeBrowserSide::CallJsRequest" << id << loggedMessage(QString::fromStdString(script));
    auto info = std::make_unique<CppCallbackInfo>();
    info->script = script;
    info->async = async;
    // The record is stored before the message goes out, so that an answer finds it. Once ids have
    // wrapped round, a leftover record under the same id is replaced.
    auto entry = pending_.insert_or_assign(id, std::move(info)).first;
    CefRefPtr<CefProcessMessage> message = CefProcessMessage::Create("CallJsRequest");
    // Ids above 0x7FFFFFFF travel as negative numbers: 0x80000000 is sent as -2147483648, and
    // CallJsResponse casts it back to the same id.
    message->GetArgumentList()->SetInt(0, static_cast<int>(id));
    message->GetArgumentList()->SetString(1, script);
    frame->SendProcessMessage(PID_RENDERER, message);
    return entry;
}

unsigned int JsBridgeBrowserSide::CallJsRequest(CefRefPtr<CefFrame> frame, const std::string &script)
{
    return sendScript(frame, script, true)->first;
}

bool JsBridgeBrowserSide::CallJsRequestSync(CefRefPtr<CefFrame> frame, const std::string &script, QVariant *result)
{
    const auto sent = sendScript(frame, script, false);
    const unsigned int id = sent->first;
    auto *info = static_cast<CppCallbackInfo *>(sent->second.get());
    // The loop is the timer's context, so the timer is dropped together with the record.
    QTimer::singleShot(200, &info->loop, &QEventLoop::quit);
    info->loop.exec(QEventLoop::AllEvents);
    // The record is read again only while it is still pending: a bridge torn down during the
    // wait has destroyed it.
    auto it = pending_.find(id);
    // Reached after an answer or a timeout. On a timeout the result is set to an invalid value,
    // and a late answer finds no record and is ignored. The return value is true in both cases.
    if (it != pending_.end()) {
        if (result)
            *result = static_cast<CppCallbackInfo *>(it->second.get())->result;
        pending_.erase(it);
    }
    return true;
}

bool JsBridgeBrowserSide::CallJsResponse(unsigned int requestId, CefRefPtr<CefValue> value)
{
    auto it = pending_.find(requestId);
    if (it == pending_.end())
        return false;
    auto *info = static_cast<CppCallbackInfo *>(it->second.get());
    // A missing value still completes the call, with an invalid result.
    if (!value) {
        qDebug().noquote() << "JsBridgeBrowserSide::CallJsResponse == NULL"
                           << loggedMessage(QString::fromStdString(info->script));
    } else {
        switch (value->GetType()) {
        case VTYPE_INT: info->result = value->GetInt(); break;
        case VTYPE_STRING: info->result = QString::fromStdString(value->GetString()); break;
        case VTYPE_BOOL: info->result = value->GetBool(); break;
        case VTYPE_DOUBLE: info->result = value->GetDouble(); break;
        // Null, lists and dictionaries are not converted, so the result stays invalid.
        default: break;
        }
    }
    if (info->async) {
        // The callback is held weakly: when its owner is gone, the answer is dropped. The record
        // passed to it lives only until OnResponse returns.
        if (auto callback = callback_.lock())
            callback->OnResponse(requestId, info);
        // Erased by id and not by iterator, because the callback may itself have changed pending_.
        pending_.erase(requestId);
    } else {
        // Only ends the wait: CallJsRequestSync still has to read the result and erases the record
        // itself.
        info->Quit();
    }
    return false;
}

void JsBridgeBrowserSide::GetInjectInfo(CefRefPtr<CefDictionaryValue> &extraInfo)
{
    qDebug() << "JsBridgeBrowserSide::GetInjectInfo";
    CefRefPtr<CefListValue> list = CefListValue::Create();
    size_t index = 0;
    // Writes one triple per method, in key order: "app.close" comes at index 0 and "app.open" at
    // index 1.
    for (const auto &entry : methods_) {
        CefRefPtr<CefListValue> item = CefListValue::Create();
        item->SetString(0, entry.second->objectName);
        item->SetString(1, entry.second->methodName);
        item->SetBool(2, entry.second->async);
        list->SetList(index++, item);
    }
    extraInfo->SetList("InjectInfo", list);
}
