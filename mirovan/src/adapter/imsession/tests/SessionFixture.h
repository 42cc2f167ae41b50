#pragma once
// A signed-in client in a class with the classroom session open, joined and started; what the
// session hands to the channel is recorded instead of sent.
#include "adapter/imsession/DefaultImSession.h"

#include "tests/ContextFixture.h"

#include <QJsonDocument>
#include <QJsonObject>
#include <QList>

namespace sessiontest {

struct Sent
{
    QString message;
    QString target;
};

inline QJsonObject object(const QString &text)
{
    return QJsonDocument::fromJson(text.toUtf8()).object();
}

class SessionFixture : public contexttest::ContextFixture
{
protected:
    QList<Sent> sent;
    DefaultImSession *session = nullptr;

    void SetUp() override
    {
        ContextFixture::SetUp();
        start();
        service->largeClassLines = QStringLiteral("{\"classKey\":\"1\"}");
        session = DefaultImSession::instance();
        ASSERT_NE(session, nullptr);
        session->setSendObserver([this](const QString &message, const QString &target) {
            sent.append({message, target});
        });
    }

    void TearDown() override
    {
        session->classStarted(false);
        session->close();
        session->setSendObserver({});
        ContextFixture::TearDown();
    }

    // The user in a class of the category (teacher t1), the session open and joined; with
    // sendEnabled the join goes out at startSession.
    void joinClass(const QString &type, const QString &id, const QString &category = QStringLiteral("1vsN"),
                   bool sendEnabled = true, bool startSession = true)
    {
        signIn(type, id);
        enterClass({{"id", "c1"}, {"category", category}, {"teacher_id", "t1"}, {"institutionId", 7}});
        context()->setConfigValue(QStringLiteral("streamSessionEnabledAfterJoinClass"),
                                  sendEnabled ? QStringLiteral("true") : QStringLiteral("false"));
        session->open(QString());
        ASSERT_TRUE(
            session->join(id, QStringLiteral("Name ") + id, type, QStringLiteral("app1"), QStringLiteral("room1")));
        if (startSession)
            session->startSession();
    }

    QStringList sentApis() const
    {
        QStringList apis;
        for (const Sent &item : sent)
            apis << object(item.message).value(QStringLiteral("api")).toString();
        return apis;
    }
};

} // namespace sessiontest
