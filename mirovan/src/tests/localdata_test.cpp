// The persisted local values ("local.dat") and the virtual device names ("vdnames.txt").
#include "ContextFixture.h"
#include "LogCapture.h"

#include "model/User.h"
#include "utils/crypto/StringCipherSetting.h"
#include "utils/standardpath/StandardPath.h"

#include <QJsonDocument>
#include <QJsonObject>

using namespace contexttest;

namespace {

// Lets the tests prepare and inspect the stored files directly, without going through the client.
// writeLocalDat and readLocalDat are inverses of each other, and restart brings the context up
// again on the files that the previous one left behind.
class LocalData : public ContextFixture
{
protected:
    QString localDatPath() const { return getDataLocationPath() + QStringLiteral("/local.dat"); }
    QString dataVdnamesPath() const { return getDataLocationPath() + QStringLiteral("/vdnames.txt"); }

    // Writes "local.dat" as the client does: Base64 values in one JSON object, encrypted whole.
    void writeLocalDat(const QJsonObject &plain)
    {
        QJsonObject encoded;
        // Values have to be strings, since toString gives an empty text for any other JSON type. A
        // user record is therefore stored as JSON text inside a string.
        for (auto it = plain.begin(); it != plain.end(); ++it)
            encoded.insert(it.key(), base64EncodeText(it.value().toString()));
        ASSERT_TRUE(qortest::writeFile(localDatPath(), aesEncryptQString(jsonText(encoded))));
    }

    // A file that is missing or holds no JSON object gives an empty object here, so the tests see
    // a missing value as an empty text and not as an error.
    QJsonObject readLocalDat() const
    {
        const QString json = aesDecryptQString(qortest::readFile(localDatPath()));
        const QJsonObject encoded = QJsonDocument::fromJson(json.toUtf8()).object();
        QJsonObject plain;
        for (auto it = encoded.begin(); it != encoded.end(); ++it)
            plain.insert(it.key(), base64DecodeText(it.value().toString()));
        return plain;
    }

    void restart(const QByteArray &appIni = R"({"appId":"app1"})")
    {
        ClientContext::uninitialize();
        // The UserManager is a singleton apart from the context. It is cleared as well, so that a
        // user found after the restart must come from the file.
        UserManager::instance()->clear();
        start(appIni);
    }
};

TEST_F(LocalData, ValuesSurviveARestart)
{
    ClientContext *c = start();
    EXPECT_EQ(c->getLocalDataPath(), localDatPath());
    EXPECT_FALSE(QFile::exists(localDatPath()));
    EXPECT_EQ(c->getCurrentUser(), nullptr);

    // Quotes, a backslash and characters outside ASCII would be damaged by a missing escape or a
    // wrong text encoding. The second key has quotes too, because keys are stored without Base64
    // and depend on JSON escaping alone.
    const QString tricky = QStringLiteral("say \"hi\" \\ ünïcode 中文");
    c->setRuntimeValue("lastCameraId", tricky);
    c->setRuntimeValue("timer_\"odd\"_key", "v");
    LogCapture log;
    c->saveLocalData();
    EXPECT_TRUE(log.contains("write local data successed"));
    EXPECT_EQ(readLocalDat().value("lastCameraId").toString(), tricky);

    restart();
    // The pointer "c" belongs to the context that restart ended, so the new one is fetched with
    // context().
    EXPECT_EQ(context()->getRuntimeValue("lastCameraId"), tricky);
    EXPECT_EQ(context()->getRuntimeValue("timer_\"odd\"_key"), "v");
}

TEST_F(LocalData, FileIsCipherBytesOfBase64Values)
{
    ClientContext *c = start();
    c->setRuntimeValue("audioVolume", "80");
    c->saveLocalData();
    const QByteArray bytes = qortest::readFile(localDatPath());
    // AES works on blocks of 16 bytes, so a complete cipher text has a multiple of that length.
    EXPECT_EQ(bytes.size() % 16, 0);
    EXPECT_FALSE(bytes.contains("audioVolume"));
    const QString json = aesDecryptQString(bytes);
    // The whole text is compared, which fixes the format: compact JSON with readable keys and
    // Base64 values. For "80" it is {"audioVolume":"ODA="}.
    EXPECT_EQ(json, "{\"audioVolume\":\"" + base64EncodeText("80") + "\"}");
}

TEST_F(LocalData, EmptyTableDeletesTheFileOnSave)
{
    // A stored user of another type leaves the table empty at start.
    writeLocalDat({{"user", userJson("t1", "teacher")}});
    ClientContext *c = start(R"({"clienttype":"student"})");
    c->setRuntimeValue("audioVolume", "");
    c->saveLocalData();
    EXPECT_TRUE(QFile::exists(localDatPath())); // an entry with an empty value is still an entry

    ClientContext::uninitialize();
    // The save above replaced the file with one that holds audioVolume, so the teacher's record is
    // written again. This time nothing is set before saving: the table has no entries, and the
    // file is deleted.
    writeLocalDat({{"user", userJson("t1", "teacher")}});
    c = start(R"({"clienttype":"student"})");
    LogCapture log;
    c->saveLocalData();
    EXPECT_FALSE(QFile::exists(localDatPath()));
    EXPECT_TRUE(log.contains("delete local data"));
}

TEST_F(LocalData, StoredUserOfAnotherTypeIsNotLoaded)
{
    struct Case
    {
        const char *name;
        QByteArray appIni;
    };
    // A client without a type does not accept the stored teacher either; a missing type is not a
    // wildcard.
    const Case cases[] = {
        {"other client type", R"({"clienttype":"student"})"},
        {"no client type", R"({})"},
    };
    for (const Case &item : cases) {
        SCOPED_TRACE(item.name);
        writeLocalDat({{"user", userJson("t1", "teacher")}, {"audioVolume", "80"}});
        LogCapture log;
        ClientContext *c = start(item.appIni);
        EXPECT_TRUE(log.contains("ClientContext::loadLocalData app.ini local.dat type not match"));
        EXPECT_EQ(c->getCurrentUser(), nullptr);
        // The mismatch rejects the whole file, harmless values such as the volume included, while
        // the file itself stays on disk.
        EXPECT_EQ(c->getRuntimeValue("audioVolume"), "");
        EXPECT_FALSE(c->loadLocalData());
        EXPECT_TRUE(QFile::exists(localDatPath()));
        fresh();
    }
}

TEST_F(LocalData, StoredUserSignsInAndItsTokenIsRefreshed)
{
    ClientContext *c = start(R"({"clienttype":"student"})");
    // The file is written after start, so the load during start finds nothing and the explicit
    // call below does the sign-in under test.
    writeLocalDat({{"user", userJson("u1", "student", "t1")}, {"usign", "sig-1"}});
    LogCapture log;
    EXPECT_TRUE(c->loadLocalData());
    ASSERT_NE(c->getCurrentUser(), nullptr);
    EXPECT_EQ(c->getCurrentUser()->getId(), "u1");
    EXPECT_EQ(c->getCurrentUser()->getToken(), "fresh-t1");
    EXPECT_EQ(c->getUsign(), "sig-1");
    EXPECT_TRUE(log.contains("-- initialized user from local data"));
    // The closing quote is part of the search, as a token inside logged JSON would end that way.
    // It catches both "t1" and "fresh-t1" without tripping over other texts that contain t1.
    EXPECT_FALSE(log.contains("t1\""));
    EXPECT_FALSE(log.contains("sig-1"));
    // No save was requested, so loadLocalData itself has written the new token back to the file.
    EXPECT_EQ(User(readLocalDat().value("user").toString()).getToken(), "fresh-t1");
}

// A refresh that fails, whether the server refused it or could not be reached, must not
// cost the user the stored login.
TEST_F(LocalData, FailedTokenRefreshKeepsTheStoredLogin)
{
    // Reports success but hands back an empty token. Taking that result at its word would replace
    // the working token with nothing.
    struct NoFreshToken : ScriptedService
    {
        bool updateToken(QString &token) override
        {
            token.clear();
            return true;
        }
    };
    enum Service { Unreachable, Refusing, EmptyReply };
    const struct
    {
        const char *name;
        Service kind;
    } cases[] = {{"network error", Unreachable}, {"refused", Refusing}, {"success without a token", EmptyReply}};
    for (const auto &item : cases) {
        SCOPED_TRACE(item.name);
        writeLocalDat({{"user", userJson("u1", "student", "t1")}, {"audioVolume", "80"}});
        // The raw bytes are kept so that the file can be compared as a whole after the failed
        // refresh.
        const QByteArray stored = qortest::readFile(localDatPath());
        LogCapture log;
        ClientContext *c = nullptr;
        if (item.kind == Unreachable) {
            // The default service's server refuses, so its refresh fails as a network error; the
            // test-mode configuration file lets the sign-in itself succeed.
            writeAppFile("user_config.ini", QStringLiteral(R"({"businessServerUrl":"%1"})").arg(refusedUrl()).toUtf8());
            c = start(R"({"clienttype":"student","startMode":"testisolated"})");
        } else {
            c = start(R"({"clienttype":"student"})");
            if (item.kind == Refusing) {
                service->refreshTokens = false;
            } else {
                auto empty = std::make_unique<NoFreshToken>();
                // The user configuration is carried over, because without it the sign-in would
                // fail before the token refresh is reached.
                empty->userConfig = service->userConfig;
                // The fixture's pointer is taken before the move, which leaves "empty" null. From
                // then on the context owns the object and "service" only refers to it.
                service = empty.get();
                c->replaceBusinessService(std::move(empty));
            }
            EXPECT_TRUE(c->loadLocalData());
        }
        ASSERT_NE(c->getCurrentUser(), nullptr);
        EXPECT_EQ(c->getCurrentUser()->getToken(), "t1");
        EXPECT_TRUE(log.contains("-- update token failed"));
        if (item.kind == Unreachable) {
            EXPECT_TRUE(log.contains("-- net error"));
        }
        EXPECT_EQ(qortest::readFile(localDatPath()), stored);

        // A later save must also write the old token. This would fail if the refresh had emptied
        // the token in memory while leaving the file alone.
        c->saveLocalData();
        EXPECT_EQ(User(readLocalDat().value("user").toString()).getToken(), "t1");
        fresh();
    }
}

TEST_F(LocalData, StoredUserWithoutConfigurationStaysStored)
{
    writeLocalDat({{"user", userJson("u1", "student", "t1")}});
    ClientContext *c = start(R"({"clienttype":"student"})");
    EXPECT_EQ(c->getCurrentUser(), nullptr);
    // The record stays in the runtime table although nobody is signed in, so a later save does not
    // drop it from the file.
    EXPECT_FALSE(c->getRuntimeValue("user").isEmpty());
}

TEST_F(LocalData, DecryptedValuesNeverReachTheLog)
{
    const QString secrets[] = {"tok-secret", "pw-secret", "sig-secret", "cam-secret"};
    struct Case
    {
        const char *name;
        QJsonObject stored;
    };
    const QString user = jsonText({{"id", "u1"}, {"type", "student"}, {"token", "tok-secret"}, {"password", "pw-secret"}});
    const Case cases[] = {
        {"signed in", {{"user", user}, {"usign", "sig-secret"}, {"lastCameraId", "cam-secret"}}},
        // A user text the parser rejects is kept but neither signed in nor logged.
        {"user no JSON", {{"user", "{\"token\":\"tok-secret\""}, {"usign", "sig-secret"}}},
    };
    for (const Case &item : cases) {
        SCOPED_TRACE(item.name);
        writeLocalDat(item.stored);
        LogCapture log;
        ClientContext *c = start(R"({"clienttype":"student"})");
        // Loading runs during start and once more here, and then the table is saved, so the
        // messages of both directions are in the capture.
        c->loadLocalData();
        c->saveLocalData();
        EXPECT_TRUE(log.contains("entries"));
        for (const QString &secret : secrets) {
            EXPECT_FALSE(log.contains(secret)) << secret.toStdString();
            // The file holds the values in Base64, which anyone can decode, so that form counts as
            // a leak too.
            EXPECT_FALSE(log.contains(base64EncodeText(secret))) << secret.toStdString();
        }
        EXPECT_EQ(c->getUsign(), "sig-secret");
        fresh();
    }
}

TEST_F(LocalData, StoredUserThatIsNoObjectStaysStoredSignedOut)
{
    writeLocalDat({{"user", "[1,2]"}, {"audioVolume", "80"}});
    ClientContext *c = start(R"({"clienttype":"student"})");
    // Unlike a user of another type, a record that is no object does not reject the file: loading
    // succeeds and the volume is available.
    EXPECT_TRUE(c->loadLocalData());
    EXPECT_EQ(c->getCurrentUser(), nullptr);
    EXPECT_EQ(c->getRuntimeValue("user"), "[1,2]");
    EXPECT_EQ(c->getRuntimeValue("audioVolume"), "80");
}

TEST_F(LocalData, FileThatIsNoJsonObjectGivesAnEmptyTable)
{
    // The contents fail at different stages: bytes that were not produced by the cipher, a proper
    // cipher text with a JSON array, and one with an empty text. Loading reports true for each and
    // leaves the table without a user.
    const QByteArray files[] = {QByteArray(32, '\x5a'), aesEncryptQString("[\"a\"]"), aesEncryptQString("")};
    for (const QByteArray &bytes : files) {
        ASSERT_TRUE(qortest::writeFile(localDatPath(), bytes));
        ClientContext *c = start();
        EXPECT_TRUE(c->loadLocalData());
        EXPECT_EQ(c->getCurrentUser(), nullptr);
        EXPECT_EQ(c->getRuntimeValue("user"), "");
        fresh();
    }
}

TEST_F(LocalData, AssistantNeverWritesTheFile)
{
    ClientContext *c = start();
    signIn(QStringLiteral("assistant"));
    c->setRuntimeValue("audioVolume", "1");
    c->saveLocalData();
    c->saveCurrentUser();
    EXPECT_FALSE(QFile::exists(localDatPath()));
}

TEST_F(LocalData, SaveCurrentUserStoresItsRecord)
{
    ClientContext *c = start();
    // Without a current user there is no record to store, so not even an empty file may appear.
    c->saveCurrentUser();
    EXPECT_FALSE(QFile::exists(localDatPath()));
    signIn(QStringLiteral("teacher"), QStringLiteral("t5"));
    // The new name exists only in the User object at this point. Finding it in the file shows that
    // the record is built from the object at the time of saving.
    c->getCurrentUser()->setName("Renamed");
    c->saveCurrentUser();
    EXPECT_EQ(User(readLocalDat().value("user").toString()).getName(), "Renamed");
}

TEST_F(LocalData, VirtualDeviceNamesFile)
{
    struct Case
    {
        const char *name;
        QByteArray text;
        QStringList names;
        int nextVersion; // the smallest version that updates the list
    };
    // The first line is the version, the lines after it are names, and blank lines are skipped. If
    // the first line is no number, the names are dropped too and version 1 is enough to update.
    const Case cases[] = {
        {"version and names", "5\r\nCam A\r\n\r\nMic B\r\n", {"Cam A", "Mic B"}, 6},
        {"line feeds only", "2\nCam\n", {"Cam"}, 3},
        {"version alone", "3", {}, 4},
        {"no number", "abc\r\nCam A\r\n", {}, 1},
        {"empty", "", {}, 1},
    };
    for (const Case &item : cases) {
        SCOPED_TRACE(item.name);
        ASSERT_TRUE(qortest::writeFile(appFile("vdnames.txt"), item.text));
        ClientContext *c = start();
        EXPECT_EQ(c->getVirtualDeviceNames(), item.names);
        // A version equal to the stored one is not newer. With 5 in the file, an update to 5
        // changes neither the list nor the disk, while 6 is accepted.
        c->updateVirtualDeviceNames(item.nextVersion - 1, {"Ignored"});
        EXPECT_EQ(c->getVirtualDeviceNames(), item.names);
        EXPECT_FALSE(QFile::exists(dataVdnamesPath()));
        c->updateVirtualDeviceNames(item.nextVersion, {"Added"});
        EXPECT_EQ(c->getVirtualDeviceNames(), item.names + QStringList{"Added"});
        // New names are added to the old ones, and each line ends with CR LF even if the source
        // had line feeds only. The first case gives 6, Cam A, Mic B and Added on four lines.
        QByteArray expected = QByteArray::number(item.nextVersion) + "\r\n";
        for (const QString &name : item.names + QStringList{"Added"})
            expected += name.toUtf8() + "\r\n";
        EXPECT_EQ(qortest::readFile(dataVdnamesPath()), expected);
        // The next round needs the file just written to be gone, since it would win over the
        // shipped list.
        fresh();
    }
}

TEST_F(LocalData, WrittenDeviceNamesWinOverTheShippedList)
{
    ASSERT_TRUE(qortest::writeFile(appFile("vdnames.txt"), "1\r\nShipped\r\n"));
    ASSERT_TRUE(qortest::writeFile(dataVdnamesPath(), "4\r\nWritten\r\n"));
    EXPECT_EQ(start()->getVirtualDeviceNames(), QStringList{"Written"});
}

TEST_F(LocalData, SyncTakesANewerServerList)
{
    ClientContext *c = start();
    service->virtualDeviceVersion = 9;
    service->virtualDeviceNames = QStringList{"Virtual Cam"};
    // Without a signed-in user the sync has no effect, although the service already offers version
    // 9.
    c->syncVirtualDeviceNames();
    EXPECT_TRUE(c->getVirtualDeviceNames().isEmpty());
    signIn();
    c->syncVirtualDeviceNames();
    EXPECT_EQ(c->getVirtualDeviceNames(), QStringList{"Virtual Cam"});
    // The list now has version 9 itself, so the same answer is no longer newer and the name is not
    // added a second time.
    c->syncVirtualDeviceNames();
    EXPECT_EQ(c->getVirtualDeviceNames(), QStringList{"Virtual Cam"});
}

TEST_F(LocalData, DeviceNamesThatWouldBreakTheFileAreDropped)
{
    ClientContext *c = start();
    // The file holds one name per line. An empty name would vanish on reading, and "Cam\r\nB"
    // would come back as two devices, so such names are dropped before they reach the list.
    c->updateVirtualDeviceNames(2, {"Cam A", "", "Cam\r\nB", "Mic\nC", "Mic D"});
    EXPECT_EQ(c->getVirtualDeviceNames(), (QStringList{"Cam A", "Mic D"}));
    ClientContext::uninitialize();
    // Reading the file back after a restart has to give the same list as the one in memory.
    EXPECT_EQ(start()->getVirtualDeviceNames(), (QStringList{"Cam A", "Mic D"}));
}

} // namespace
