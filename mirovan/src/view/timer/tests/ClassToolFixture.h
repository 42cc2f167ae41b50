#pragma once
// A user of a role in a started class with a main window and a joined classroom session whose
// sent messages are recorded instead of sent; for the native classroom tools' tests.
#include "view/headview/tests/HeaderFixture.h"

#include "adapter/imsession/DefaultImSession.h"
#include "model/UserManager.h"

#include <QJsonDocument>
#include <QJsonObject>

namespace tooltest {

struct Sent
{
    QJsonObject message;
    QString target;
};

class ClassToolFixture : public headertest::HeaderFixture
{
protected:
    QList<Sent> sent;
    DefaultImSession *session = nullptr;

    void SetUp() override
    {
        HeaderFixture::SetUp();
        session = DefaultImSession::instance();
        ASSERT_NE(session, nullptr);
        session->setSendObserver([this](const QString &message, const QString &target) {
            sent.append({QJsonDocument::fromJson(message.toUtf8()).object(), target});
        });
    }

    void TearDown() override
    {
        session->classStarted(false);
        session->close();
        session->setSendObserver({});
        HeaderFixture::TearDown();
    }

    // The user in a started class of the category whose teacher is t1; students s1 and s2 and the
    // teacher are members. A second call starts over in the new role.
    void joinAs(const QString &role, const QString &id, const QString &category = QStringLiteral("1vsN"))
    {
        context()->clearCurentClass();
        signIn(role, id);
        enterClass({{"id", "c1"}, {"category", category}, {"teacher_id", "t1"}, {"institutionId", 7}, {"status", 2}});
        context()->getCurrentClass()->setStatus(2);
        UserManager *users = UserManager::instance();
        users->addOrUpdateUser("t1", "Tia Teacher", "teacher", QString(), QString());
        users->addOrUpdateUser("s1", "Sam Student", "student", QString(), QString());
        users->addOrUpdateUser("s2", "Sue Student", "student", QString(), QString());
        setConfig(QStringLiteral("streamSessionEnabledAfterJoinClass"), QStringLiteral("true"));
        session->classStarted(false);
        session->close();
        session->open(QString());
        ASSERT_TRUE(session->join(id, QStringLiteral("Name ") + id, role, QStringLiteral("app1"), QStringLiteral("room1")));
        session->startSession();
        session->classStarted(true);
        sent.clear();
    }

    // The "command" objects sent for the api, in order.
    QList<QJsonObject> commands(const QString &api) const
    {
        QList<QJsonObject> list;
        for (const Sent &item : sent) {
            if (item.message.value(QStringLiteral("api")).toString() == api)
                list << item.message.value(QStringLiteral("command")).toObject();
        }
        return list;
    }
    QStringList targets(const QString &api) const
    {
        QStringList list;
        for (const Sent &item : sent) {
            if (item.message.value(QStringLiteral("api")).toString() == api)
                list << item.target;
        }
        return list;
    }
};

} // namespace tooltest
