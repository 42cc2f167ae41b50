// The channel login configurations and the signalling addresses, built from the client state.
#include "adapter/channelmanager/ChannelConfig.h"

#include "model/User.h"
#include "tests/ContextFixture.h"

#include <QJsonDocument>
#include <QJsonObject>

namespace {

using contexttest::ContextFixture;

QJsonObject parsed(const QString &text)
{
    QJsonParseError error{};
    const QJsonDocument doc = QJsonDocument::fromJson(text.toUtf8(), &error);
    EXPECT_EQ(error.error, QJsonParseError::NoError) << text.toStdString();
    return doc.object();
}

class ChannelConfigTest : public ContextFixture
{
protected:
    void SetUp() override
    {
        ContextFixture::SetUp();
        start(R"({"appId":"app1"})");
    }

    void classWith(int institutionId, int lessonType = 0, int status = 1)
    {
        enterClass({{"id", "c1"}, {"institutionId", institutionId}, {"lessonType", lessonType}, {"status", status},
                    {"command", "cmd-secret"}, {"teacher_id", "t1"}});
        // Entering a class clears the signalling address until its configuration brings one.
        context()->setConfigValue("imserverUrl", "http://im.example.com:8080");
    }

    User *user() { return context()->getCurrentUser(); }
};

TEST_F(ChannelConfigTest, WithoutUserOrClassThePageFormIsNullAndTheOthersEmpty)
{
    ChannelConfig config;
    EXPECT_EQ(config.getConfigStr("1", QString()), "NULL");
    EXPECT_EQ(config.getNativeConfigStr("http://a/"), "");
    EXPECT_EQ(config.getRoomConfigStr(), "");
    signIn("student");
    EXPECT_EQ(config.getConfigStr("1", QString()), "NULL");
    classWith(7);
    EXPECT_NE(config.getConfigStr("1", QString()), "NULL");
    EXPECT_EQ(config.getNativeConfigStr(QString()), "");
}

TEST_F(ChannelConfigTest, CredentialFollowsInstitutionAndCommandLesson)
{
    signIn("student", "u1", "tok");
    ChannelConfig config;
    struct Case
    {
        int institutionId;
        int lessonType;
        const char *token; // null: no token member
        const char *code;
    };
    const Case cases[] = {{0, 0, "Bearer tok", nullptr}, {7, 0, "tok", nullptr}, {7, 4, nullptr, "cmd-secret"}};
    for (const Case &c : cases) {
        classWith(c.institutionId, c.lessonType);
        for (const QString &text : {config.getConfigStr("1", QString()), config.getNativeConfigStr("http://a/")}) {
            const QJsonObject u = parsed(text).value("user").toObject();
            EXPECT_EQ(u.contains("token"), c.token != nullptr) << text.toStdString();
            EXPECT_EQ(u.contains("code"), c.code != nullptr) << text.toStdString();
            if (c.token)
                EXPECT_EQ(u.value("token").toString(), c.token);
            if (c.code)
                EXPECT_EQ(u.value("code").toString(), c.code);
            // The log form never carries either.
            const QString loggable = ChannelConfig::withoutSecrets(text);
            EXPECT_FALSE(loggable.contains("tok")) << loggable.toStdString();
            EXPECT_FALSE(loggable.contains("cmd-secret")) << loggable.toStdString();
        }
    }
}

TEST_F(ChannelConfigTest, PageFormEncodesNameAndAvatar)
{
    signIn("assistant");
    classWith(7);
    struct Case
    {
        QString name, avatar;
        bool base64;
        QString username; // as sent
    };
    const Case cases[] = {
        {"O'Brien", "http://a/p.png", true, base64EncodeText("O'Brien")},
        {"Ann", "http://a/p,1.png", true, base64EncodeText("Ann")},
        {"a\nb\tc\\d", "x", false, percentEncodeText("a     bc\\\\d")},
        {"Zoë Li", "", false, "Zo%C3%AB%20Li"},
    };
    ChannelConfig config;
    for (const Case &c : cases) {
        user()->setName(c.name);
        user()->setAvatar(c.avatar);
        const QJsonObject page = parsed(config.getConfigStr("1", QString()));
        const QJsonObject u = page.value("user").toObject();
        EXPECT_EQ(page.contains("encodetype"), c.base64) << c.name.toStdString();
        EXPECT_EQ(u.value("username").toString(), c.username) << c.name.toStdString();
        EXPECT_EQ(u.value("avatar").toString(), c.base64 ? base64EncodeText(c.avatar) : percentEncodeText(c.avatar));
        EXPECT_EQ(u.value("role").toString(), "assistant");
        // The native form carries the name as stored and the role's code.
        const QJsonObject native = parsed(config.getNativeConfigStr("http://a/")).value("user").toObject();
        EXPECT_EQ(native.value("username").toString(), c.name);
        EXPECT_EQ(native.value("role").toString(), "3");
    }
}

TEST_F(ChannelConfigTest, SettingsAndClassStateReachBothForms)
{
    signIn("teacher");
    classWith(7, 0, 3);
    context()->setClassMode("largeClass"); // mode 3
    ChannelConfig config;
    const struct
    {
        QString imtestmode;
        int logmode;
    } modes[] = {{"", 0}, {"2", 2}, {"abc", 0}};
    for (const auto &m : modes) {
        context()->setConfigValue("imtestmode", m.imtestmode);
        EXPECT_EQ(parsed(config.getConfigStr("1", QString())).value("logmode").toInt(-1), m.logmode);
    }
    const QJsonObject page = parsed(config.getConfigStr("2", QString()));
    EXPECT_EQ(page.value("address").toString(), "http://im.example.com:8080/");
    EXPECT_EQ(page.value("channeltype").toString(), "2");
    EXPECT_EQ(page.value("clientType").toString(), "win");
    EXPECT_FALSE(page.contains("groupId"));
    EXPECT_FALSE(page.contains("groupName"));

    const QJsonObject room = parsed(config.getRoomConfigStr());
    EXPECT_EQ(room.value("classmode").toInt(), 3);
    EXPECT_EQ(room.value("playmode").toInt(), 2);
    EXPECT_EQ(room.value("roomid").toString(), "c1_7");
    EXPECT_EQ(room.value("institutionid").toString(), "7");
    EXPECT_TRUE(room.contains("groupId"));

    const QJsonObject native = parsed(config.getNativeConfigStr("http://n/"));
    EXPECT_EQ(native.value("address").toString(), "http://n/");
    EXPECT_EQ(native.value("channeltype").toString(), "1");
    EXPECT_EQ(native.value("room").toObject().value("classmode").toInt(), 1);
    EXPECT_EQ(native.value("user").toObject().value("role").toString(), "1");
    EXPECT_FALSE(native.contains("encodetype"));
}

TEST(ChannelConfigCodes, RoleAndClassModeTables)
{
    EXPECT_EQ(ChannelConfig::roleCode("student"), "2");
    EXPECT_EQ(ChannelConfig::roleCode("assistant"), "3");
    EXPECT_EQ(ChannelConfig::roleCode("teacher"), "1");
    EXPECT_EQ(ChannelConfig::roleCode("Student"), "1");
    EXPECT_EQ(ChannelConfig::roleCode(""), "1");
    const int modes[][2] = {{1, 0}, {2, 3}, {3, 1}, {4, 7}, {5, 5}, {6, 5}, {1000, 1}};
    for (const auto &m : modes)
        EXPECT_EQ(ChannelConfig::classModeCode(m[0]), m[1]) << m[0];
}

TEST_F(ChannelConfigTest, ServerAddressesAndTheirSecureForm)
{
    struct Case
    {
        QString setting, plain, secure;
    };
    const Case cases[] = {
        {"http://im.example.com:8080", "http://im.example.com:8080/", "https://im.example.com/"},
        {"http://10.1.2.3:8080", "http://10.1.2.3:8080/", "https://10.1.2.3:8080/"},
        // The path stays; only a ".com" host loses its port.
        {"http://im.example.com:8080/sig/v2/", "http://im.example.com:8080/sig/v2/", "https://im.example.com/sig/v2/"},
        {"http://com:1.example.org:81/", "http://com:1.example.org:81/", ""},
        {"https://im.example.com.cn:9000/", "https://im.example.com.cn:9000/", "https://im.example.com.cn:9000/"},
        {"", "", ""},
    };
    for (const Case &c : cases) {
        context()->setConfigValue("imserverUrl", c.setting);
        EXPECT_EQ(getImServerUrl(), c.plain) << c.setting.toStdString();
        EXPECT_EQ(getImServerHttpsUrl(), c.secure) << c.setting.toStdString();
    }
    context()->setConfigValue("imPageUrl", "");
    EXPECT_EQ(getImPageUrl(), "?pcnewarch=1");
    context()->setConfigValue("imPageUrl", "http://p.example.com/control.html");
    EXPECT_EQ(getImPageUrl(), "http://p.example.com/control.html?pcnewarch=1");
    const QString assets = getLocalAssetsDir();
    ASSERT_FALSE(assets.isEmpty());
    EXPECT_TRUE(assets.startsWith(dataDir()));
    EXPECT_TRUE(QDir(assets).exists());
    EXPECT_EQ(getLocalControlPagePath(), assets + "/control.html");
}

} // namespace
