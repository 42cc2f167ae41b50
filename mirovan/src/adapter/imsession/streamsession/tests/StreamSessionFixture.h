#pragma once
// A stream session of a teacher "me" in a class of teacher t1 with the assistant a1, sending
// through a recording classroom session; every signal the session emits is recorded as text.
#include "adapter/imsession/defaultstreamsession/DefaultStreamSession.h"
#include "adapter/imsession/streamsession/StreamSessionMemento.h"
#include "adapter/imsession/streamsession/tests/FakeStreamSignalling.h"

#include "tests/ContextFixture.h"

#include <QJsonDocument>
#include <QJsonObject>
#include <QMetaMethod>
#include <QSignalSpy>
#include <memory>
#include <vector>

namespace streamtest {

// The profile of every test of these programs: actor 7's streams are shown twice more.
inline const char kStreamProfile[] = R"({"default": {"test": {"copystream": ["7"], "copystreamnumber": "2"}}})";

inline QJsonObject object(const QString &text)
{
    return QJsonDocument::fromJson(text.toUtf8()).object();
}

// Records every signal of a session as "name(arg,arg)".
class SignalLog
{
public:
    explicit SignalLog(QObject *sender)
    {
        const QMetaObject *meta = sender->metaObject();
        for (int i = QObject::staticMetaObject.methodCount(); i < meta->methodCount(); ++i) {
            const QMetaMethod method = meta->method(i);
            if (method.methodType() != QMetaMethod::Signal)
                continue;
            // Signals with a default argument appear twice; the full form is enough.
            if (!m_names.isEmpty() && m_names.last() == QString::fromLatin1(method.name()))
                continue;
            m_names << QString::fromLatin1(method.name());
            m_spies.push_back(std::make_unique<QSignalSpy>(sender, method));
        }
    }

    QStringList entries() const
    {
        QStringList all;
        for (size_t i = 0; i < m_spies.size(); ++i) {
            for (const QList<QVariant> &call : *m_spies[i]) {
                QStringList args;
                for (const QVariant &arg : call)
                    args << text(arg);
                all << m_names[int(i)] + "(" + args.join(",") + ")";
            }
        }
        return all;
    }

    void clear()
    {
        for (auto &spy : m_spies)
            spy->clear();
    }

private:
    static QString text(const QVariant &arg)
    {
        if (arg.userType() == qMetaTypeId<StreamType>())
            return QString::number(arg.value<StreamType>());
        if (arg.userType() == QMetaType::Bool)
            return arg.toBool() ? "true" : "false";
        return arg.toString();
    }

    QStringList m_names;
    std::vector<std::unique_ptr<QSignalSpy>> m_spies;
};

class StreamSessionFixture : public contexttest::ContextFixture
{
protected:
    std::unique_ptr<FakeStreamSignalling> signalling;
    std::unique_ptr<DefaultStreamSession> session;

    void SetUp() override
    {
        ContextFixture::SetUp();
        qRegisterMetaType<StreamType>("StreamType");
        writeAppFile("profile.ini", kStreamProfile);
        start();
        streamSessionMemento->clear();
        signalling = std::make_unique<FakeStreamSignalling>();
        session = std::make_unique<DefaultStreamSession>();
        StreamSession::setInstance(session.get());
    }

    void TearDown() override
    {
        session.reset();
        signalling.reset();
        streamSessionMemento->clear();
        ContextFixture::TearDown();
    }

    // Signed in as the given user of a class of teacher t1 with the assistant a1.
    void enter(const QString &category = "1vs1", const QString &type = "teacher", const QString &id = "me")
    {
        signIn(type, id);
        service->largeClassLines = R"({"new_pull_list":[],"lineKey":"L"})";
        enterClass({{"id", "c1"}, {"category", category}, {"teacher_id", "t1"}, {"status", 1}});
        UserManager::instance()->addOrUpdateUser("a1", "Helper", "assistant", "", "");
        UserManager::instance()->noteServerMember("a1", "assistant", true);
        UserManager::instance()->addOrUpdateUser("s1", "Li", "student", "", "");
        signalling->info.actorId = id;
        signalling->info.actorType = type;
    }

    // In the media room r1 with the send permission on.
    void enterRoom()
    {
        session->enterStreamRoom("r1");
        emit session->signal_enteredStreamRoom("r1");
        ASSERT_TRUE(session->isSendEnabled());
    }
};

} // namespace streamtest
