#pragma once
// Base of every native object a page may call: slots tagged JS_API (answered through the page's
// callback; the result text must be JSON) or JS_API_SYNC (answered while the page waits; plain
// text) are registered under "<object>.<slot>" and invoked with the page's arguments converted
// to bool, int, QString or float.
#include "modules/cef-web-view/JsBridge.h"

#include <QMetaMethod>
#include <QObject>

#ifdef Q_MOC_RUN
// Bare, moc would read a tag before int, long or double as part of the return type and drop
// it; the empty attribute list ends the tag for moc.
#define JS_API JS_API [[]]
#define JS_API_SYNC JS_API_SYNC [[]]
#else
#define JS_API
#define JS_API_SYNC
#endif

class CefApiAdapter : public QObject, public JsBridge::Callback
{
    Q_OBJECT
public:
    CefApiAdapter();
    ~CefApiAdapter() override;

    // The first registration of a key stays.
    void Register(const std::string &object, const std::string &method, JsBridge::MethodFunc function, bool async);
    // Registers the tagged slots the class of the running constructor declares itself.
    void RegisterMethod(const QString &objectName);
    // Registers the tagged slots that the given class (this object's or a base) declares.
    void RegisterMethodsOf(const QMetaObject *meta, const QString &objectName);
    bool InvokeMethod(int methodIndex, CefRefPtr<CefListValue> arguments, std::string &result);
    void ConvertArgToQVariant(CefRefPtr<CefListValue> arguments, const QMetaMethod &method, QList<QVariant> &values);
    void OnResponse(unsigned int requestId, JsBridge::CallbackInfo *info) override;

    JsBridge::MethodMap &methods() { return m_methods; }

private:
    JsBridge::MethodMap m_methods;
};
