/*
 * Delivers a number to the page by calling a script function that the page names itself. Number
 * and name can come in either order: setDiceNumber keeps an early number, and setCallback sends it
 * once the name is known.
 */
#include "modules/cef-web-adapter/CefDiceWebAdapter.h"

#include "logtext/LoggedMessage.h"

#include <QDebug>

CefDiceWebAdapter::CefDiceWebAdapter(CefWebView *view, const QString &objectName)
    : CefWebAdapter(view, objectName)
{
    RegisterMethod(objectName);
}

void CefDiceWebAdapter::setCallback(QString callbackName)
{
    qDebug().noquote() << "DiceWebadapter::setCallback:" << loggedMessage(callbackName);
    m_callbackName = callbackName;
    // 0 stands for nothing cached. After setDiceNumber(4) without a callback, setCallback("f")
    // runs f(4) and a second setCallback sends nothing.
    if (m_cachedNumber >= 1 && m_cachedNumber <= 6)
        notifyDiceNumberToPage(m_cachedNumber);
}

void CefDiceWebAdapter::userClick(QString state)
{
    qDebug().noquote() << "DiceWebadapter::userClick:" << loggedMessage(state);
    if (state == QLatin1String("animationrunning"))
        emit signal_userClick(false);
    else if (state == QLatin1String("animationstop"))
        emit signal_userClick(true);
    else
        qDebug().noquote() << "DiceWebadapter::userClick state is wrong:" << loggedMessage(state);
}

void CefDiceWebAdapter::setDiceNumber(int number)
{
    qDebug() << "DiceWebadapter::setDiceNumber:" << number;
    if (m_callbackName.isEmpty()) {
        qDebug() << "DiceWebadapter::setDiceNumber,callback is not ready,just cache";
        m_cachedNumber = number;
        return;
    }
    notifyDiceNumberToPage(number);
}

void CefDiceWebAdapter::notifyDiceNumberToPage(int number)
{
    // Returning before the cache is cleared keeps a waiting number when the page passes an empty
    // callback name.
    if (number < 1 || number > 6 || m_callbackName.isEmpty()) {
        qDebug() << "DiceWebadapter::notifyDiceNumberToPage:may be callback is not set yet:" << number;
        return;
    }
    m_cachedNumber = 0;
    // Both values are filled in by one arg call, so a "%2" inside the name is not replaced.
    const QString script = QStringLiteral("%1(%2)").arg(m_callbackName, QString::number(number));
    qDebug().noquote() << "DiceWebadapter:eval js:" << loggedMessage(script);
    runJavaScript(script);
}
