/*
 * Exposes tagged Qt slots to pages by storing them in a map of callable entries and running them
 * by meta-object index. Registration walks a class's meta-object and saves a closure for each
 * tagged slot. A call through that closure reaches InvokeMethod, which converts the page's
 * arguments to the slot's parameter types, runs the slot and turns its return value into text. The
 * closures hold a plain pointer to the adapter, so the map's entries must not be called once the
 * adapter is gone.
 */
#include "modules/cef-web-view/CefApiAdapter.h"

#include "logtext/LoggedMessage.h"

#include <QDebug>

CefApiAdapter::CefApiAdapter() = default;
CefApiAdapter::~CefApiAdapter() = default;

void CefApiAdapter::Register(const std::string &object, const std::string &method, JsBridge::MethodFunc function,
                             bool async)
{
    qDebug().noquote() << QStringLiteral("CefApiAdapter::CefApiAdapter::Register %1.%2 async:%3")
                              .arg(QString::fromStdString(object), QString::fromStdString(method),
                                   QString::number(async ? 1 : 0));
    const std::string key = object + "." + method;
    // Overloaded slots share a key, because the name carries no parameter types, so the overload
    // with the lowest index is the one pages reach.
    if (m_methods.count(key))
        return;
    auto info = std::make_unique<JsBridge::MethodInfo>();
    info->objectName = object;
    info->methodName = method;
    info->function = std::move(function);
    info->async = async;
    m_methods[key] = std::move(info);
}

void CefApiAdapter::RegisterMethod(const QString &objectName)
{
    qDebug() << "CefWebAdapter::RegisterMethod";
    // metaObject() is virtual: inside a constructor it names the class being constructed, later
    // the object's final class.
    RegisterMethodsOf(metaObject(), objectName);
}

void CefApiAdapter::RegisterMethodsOf(const QMetaObject *meta, const QString &objectName)
{
    const std::string object = objectName.toStdString();
    // Starting at methodOffset() leaves out inherited slots. The index counts from the root class,
    // so it still finds the same slot when the finished object belongs to a further derived class.
    for (int i = meta->methodOffset(); i < meta->methodCount(); ++i) {
        const QMetaMethod method = meta->method(i);
        if (method.methodType() != QMetaMethod::Slot)
            continue;
        const QByteArray tag = method.tag();
        if (tag != "JS_API" && tag != "JS_API_SYNC")
            continue;
        Register(object, method.name().toStdString(),
                 [this, i](CefRefPtr<CefListValue> arguments, std::string &result) {
                     return InvokeMethod(i, arguments, result);
                 },
                 tag == "JS_API");
    }
}

bool CefApiAdapter::InvokeMethod(int methodIndex, CefRefPtr<CefListValue> arguments, std::string &result)
{
    const QMetaMethod method = metaObject()->method(methodIndex);
    qDebug() << "CefWebAdapter::InvokeMethod" << method.name() << methodIndex << method.methodType();
    if (method.methodType() != QMetaMethod::Slot)
        return false;
    QList<QVariant> values;
    ConvertArgToQVariant(arguments, method, values);
    // These hold bare pointers into values, which must stay alive and unchanged until invoke
    // returns. Entries left empty end the argument list.
    QGenericArgument args[10];
    bool typed = true;
    for (int i = 0; i < values.size() && i < 10; ++i) {
        typed = typed && values[i].isValid();
        args[i] = QGenericArgument(values[i].typeName(), values[i].data());
    }
    bool ok = false;
    // A parameter of a type the page cannot pass leaves the slot unrun and the result text as it
    // was; a failed invocation would still overwrite it.
    if (typed && method.returnType() == QMetaType::Void) {
        // On another thread the slot is only queued, so true then means posted, not finished.
        ok = method.invoke(this, Qt::AutoConnection, args[0], args[1], args[2], args[3], args[4], args[5], args[6],
                           args[7], args[8], args[9]);
    } else if (typed) {
        // Gives the slot typed storage to write its return value into; an int 42 then becomes the
        // text "42".
        QVariant returned(method.returnType(), nullptr);
        ok = method.invoke(this, Qt::AutoConnection, QGenericReturnArgument(returned.typeName(), returned.data()),
                           args[0], args[1], args[2], args[3], args[4], args[5], args[6], args[7], args[8], args[9]);
        result = returned.toString().toStdString();
    }
    qDebug().noquote() << "invoke" << method.name() << ok << loggedMessage(QString::fromStdString(result));
    return ok;
}

void CefApiAdapter::ConvertArgToQVariant(CefRefPtr<CefListValue> arguments, const QMetaMethod &method,
                                         QList<QVariant> &values)
{
    // The slot's signature sets the count, so surplus page arguments are ignored.
    for (int i = 0; i < method.parameterCount(); ++i) {
        const size_t index = static_cast<size_t>(i);
        switch (method.parameterType(i)) {
        case QMetaType::Bool: values << QVariant(arguments->GetBool(index)); break;
        case QMetaType::Int: values << QVariant(arguments->GetInt(index)); break;
        case QMetaType::QString: values << QVariant(QString::fromStdString(arguments->GetString(index))); break;
        case QMetaType::Float: values << QVariant(static_cast<float>(arguments->GetDouble(index))); break;
        default:
            qDebug() << "ConvertArg error type:" << method.parameterType(i);
            // The invalid placeholder keeps later arguments in position and tells InvokeMethod not
            // to run the slot.
            values << QVariant();
        }
    }
}

void CefApiAdapter::OnResponse(unsigned int requestId, JsBridge::CallbackInfo *)
{
    qDebug() << "CefApiAdapter::OnResponse" << requestId;
}
