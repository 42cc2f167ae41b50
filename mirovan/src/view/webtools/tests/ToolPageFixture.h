#pragma once
// A signed-in client in a class with the classroom session joined and the browser started, for
// the web-page tools: online members, messages received as the carrier hands them over, what
// the client sent by api, and the test pages below testing/pages/tools.
#include "adapter/imsession/tests/SessionFixture.h"
#include "model/User.h"
#include "model/UserManager.h"
#include "model/UserState.h"
#include "modules/cef-web-view/tests/BrowserFixture.h"

#include <QJsonArray>
#include <QJsonDocument>
#include <QJsonObject>

namespace tooltest {

// Windows closed with delete-on-close go with the deferred deletions, which only an event loop
// runs: the wait runs them too.
template<class T>
bool gone(const QPointer<T> &widget, int timeoutMs = 20000)
{
    return qortest::waitUntil([&] {
        QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
        return widget.isNull();
    }, timeoutMs);
}

class ToolPageTest : public browsertest::WithPages<sessiontest::SessionFixture, false>
{
protected:
    void addOnlineStudent(const QString &id, int version = 3)
    {
        User *user = UserManager::instance()->addOrUpdateUser(id, QStringLiteral("Name ") + id,
                                                              QStringLiteral("student"), QString(), QStringLiteral("a.png"));
        user->setVersion(version);
        UserManager::instance()->getOrCreateUserState(id)->setOnline(true);
    }

    // A message as the server hands it over, with the sender it names.
    void receive(const QString &message, const QString &sender)
    {
        ASSERT_TRUE(QMetaObject::invokeMethod(session, "onMessageReceived", Qt::DirectConnection,
                                              Q_ARG(QString, message), Q_ARG(QString, sender)));
    }

    QList<QJsonObject> sentOf(const QString &api) const
    {
        QList<QJsonObject> found;
        for (const sessiontest::Sent &item : sent) {
            const QJsonObject message = sessiontest::object(item.message);
            if (message.value(QStringLiteral("api")).toString() == api)
                found.append(message);
        }
        return found;
    }

    bool waitForSent(const QString &api, int count, int timeoutMs = 15000)
    {
        return qortest::waitUntil([&] { return sentOf(api).size() >= count; }, timeoutMs);
    }

    // A page value that the page keeps as JSON text, parsed.
    static QJsonObject pageJson(CefWebView *view, const QString &script)
    {
        const QVariant text = browsertest::evalValue(view, script, 20000);
        return QJsonDocument::fromJson(text.toString().toUtf8()).object();
    }
};

} // namespace tooltest
