// User records: roles, validity, parsing and the persisted JSON form.
#include "model/User.h"

#include "tests/LogCapture.h"

#include <gtest/gtest.h>

namespace {

TEST(User, RolesAndValidity)
{
    struct Case
    {
        const char *type;
        const char *id;
        bool valid, teacher, student, assistant;
    };
    const Case cases[] = {
        {"teacher", "1", true, true, false, false},   {"student", "1", true, false, true, false},
        {"assistant", "1", true, false, false, true}, {"parent", "1", true, false, false, false},
        {"Teacher", "1", false, false, false, false}, {"", "1", false, false, false, false},
        {"student", "", false, false, true, false},
    };
    for (const Case &item : cases) {
        SCOPED_TRACE(std::string(item.type) + "/" + item.id);
        const User user(item.id, "n", "", item.type, "", "", "", "");
        EXPECT_EQ(user.isValid(), item.valid);
        EXPECT_EQ(user.isTeacher(), item.teacher);
        EXPECT_EQ(user.isStudent(), item.student);
        EXPECT_EQ(user.isAssistant(), item.assistant);
    }
}

TEST(User, ParsesTheRecordWithoutLoggingCredentials)
{
    LogCapture log;
    const User user(R"({"id":5,"name":"Ann","type":"student","token":"tok-secret","password":"pw-secret",
                        "mobile":"555","clientType":"mac","version":"3","l_email":"a@b"})");
    EXPECT_EQ(user.getId(), "5");
    EXPECT_EQ(user.getToken(), "tok-secret");
    EXPECT_EQ(user.getPassword(), "pw-secret");
    EXPECT_EQ(user.getVersion(), 3);
    EXPECT_EQ(user.getEmail(), "a@b");
    EXPECT_TRUE(log.contains("id:5"));
    EXPECT_TRUE(log.contains("clientType:mac"));
    EXPECT_FALSE(log.contains("-secret"));
}

// A member's record comes from outside: none of its texts may break a log line in two.
TEST(User, ReceivedTextsAreLoggedOnOneLineEach)
{
    LogCapture log;
    const User user(R"({"id":"i\n[FATAL]x","type":"t\n[FATAL]x","name":"n\n[FATAL]x","avatar":"a\n[FATAL]x",)"
                    R"("mobile":"5551234\n[FATAL]x","clientType":"c\n[FATAL]x"})");
    EXPECT_EQ(user.getName(), "n\n[FATAL]x");
    for (const char *label : {"id:i", "type:t", "name:n", "avatar:a", "mobile:", "clientType:c"}) {
        SCOPED_TRACE(label);
        const QStringList lines = log.messagesWith(QString::fromLatin1(label));
        ASSERT_EQ(lines.size(), 1);
        EXPECT_FALSE(lines.first().contains(QLatin1Char('\n')));
    }
}

TEST(User, ANumberIdIsItsDecimalText)
{
    const User user(R"({"id":1000000,"type":"teacher","version":2})");
    EXPECT_EQ(user.getId(), "1000000");
    EXPECT_TRUE(user.isValid());
}

TEST(User, ToJsonHoldsThePersistedFieldsInKeyOrder)
{
    User user("u1", "Ann", "pw", "teacher", "tk", "extra", "pic", "555");
    user.setVersion(2);
    EXPECT_EQ(user.toJson(), R"({"avatar":"pic","clientType":"","id":"u1","mobile":"555","name":"Ann",)"
                             R"("password":"pw","token":"tk","type":"teacher","version":2})");
    const User back(user.toJson());
    EXPECT_EQ(back.getName(), "Ann");
    EXPECT_EQ(back.getVersion(), 2);
}

TEST(User, AnUnparsableRecordIsEmptyAndNotLogged)
{
    LogCapture log;
    const User user(R"({"id":"5","token":"tok-secret","password":"pw-secret")");
    EXPECT_TRUE(user.getId().isEmpty());
    EXPECT_TRUE(user.getToken().isEmpty());
    EXPECT_FALSE(user.isValid());
    EXPECT_TRUE(log.contains("parse json erro"));
    EXPECT_FALSE(log.contains("-secret"));
}

} // namespace
