// The settings file (the program's and the user's copy), the UI text table, emoticons and the
// start-up command line with its records.
#include "app/CGlobalContext.h"

#include "common/TextHelpers.h"
#include "common/Utilities.h"

#include "ProgramFolder.h"

#include <QCoreApplication>
#include <QDir>
#include <QFile>
#include <QTemporaryDir>

#include <gtest/gtest.h>

#include <arpa/inet.h>

using namespace tessaly;

namespace {

void writeFile(const QString &path, const QByteArray &content)
{
    QDir().mkpath(QFileInfo(path).absolutePath());
    QFile file(path);
    ASSERT_TRUE(file.open(QIODevice::WriteOnly));
    file.write(content);
}

// Each test gets a fresh context over its own program and data folders: the test runs again in a
// program folder of its own (with a copy of the shipped language files), since it writes the
// settings file and a language file beside the program, which the built programs' folder shares
// with every other test program.
class ContextTest : public ::testing::Test
{
protected:
    void SetUp() override
    {
        inside_ = qortest::runInProgramFolder({{}, {"Language"}, {}});
        if (!inside_)
            return;
        qputenv("XDG_DATA_HOME", data_.path().toUtf8());
        programIni_ = QString::fromStdWString(getModuleDir()) + "Tessaly.ini";
        QFile::remove(programIni_);
    }
    void TearDown() override
    {
        if (!inside_)
            return;
        CGlobalContext::destroyInstance();
        QFile::remove(programIni_);
    }
    QString userIni() const { return CGlobalContext::userIniPath().toQString(); }
    static QString logText()
    {
        QFile file(QString::fromStdWString(getAppDataDir()) + "Log/log.txt");
        return file.open(QIODevice::ReadOnly) ? QString::fromUtf8(file.readAll()) : QString();
    }
    // The context with this command line parsed; returns the result.
    static int parse(const QString &items, CGlobalContext *context = CGlobalContext::instance())
    {
        context->setCommandLine(CString(QString("\"C:/x/tessaly\" rodaduri://")
                                        + QString::fromStdWString(encodeBase64Utf8(items.toStdWString()))));
        return context->parseCommandLine();
    }

    bool inside_ = false;
    QTemporaryDir data_;
    QString programIni_;
};

const QString kFullLine = "classid=11&roomid=22&proxycourseid=33&proxyid=44&roomname=Room&roomdesp=D&maxattend=6"
                          "&maxaud=70000&startNum=3&publishMode=2&starttime=9:00&dur=45&teacher=T&userid=4000000000"
                          "&username=Li&roletype=4&sex=258&quality=0&screenname=Screen&roomtype=7&tquss=SECRET";

} // namespace

TEST_F(ContextTest, WithoutASettingsFileTheDefaultsStayAndTheMissingFileIsLogged)
{
    if (!inside_)
        return;
    CGlobalContext *c = CGlobalContext::instance();
    EXPECT_EQ(c->liveServerPort(), 6789);
    EXPECT_EQ(c->trtcAppId(), 1400732961u);
    EXPECT_EQ(c->roomId(), 41786u);
    EXPECT_EQ(c->userFlags(), 1);
    EXPECT_EQ(c->videoSettings().bitrate, 550u);
    EXPECT_EQ(c->screenShareSettings().bitrate, 550u);
    EXPECT_EQ(c->screenShareSettings().resolution, 108u);
    EXPECT_EQ(c->serverAddressText(), c->liveServerHost());
    EXPECT_TRUE(logText().contains("Error : Load INI file failed. the file did not existed."));
    EXPECT_FALSE(c->saveLiveServer(L"10.1.1.1", 1));
}

TEST_F(ContextTest, SettingsFileSectionsAndTheUsersCopyWins)
{
    if (!inside_)
        return;
    writeFile(programIni_, "[host]\r\nhost=web.test\r\nport=8080\r\nLiveHost=live.test\r\n[liveserver]\r\nip=ls.test\r\n"
                           "port=7000\r\n[language]\r\ntype=0\r\n[RegServer]\r\nid=3\r\nip=10.0.0.3\r\nport=0\r\n"
                           "[FileServer]\r\nid=4\r\nip=10.0.0.4\r\nport=9000\r\n[GateServer]\r\nid=5\r\nip=10.0.0.5\r\n"
                           "port=9100\r\n[video]\r\nframeRate=fast\r\nbitrate=700\r\n[sharescreen]\r\nbitrate=800\r\n");
    writeFile(userIni(), "[liveserver]\r\nip=mine.test\r\n");
    CGlobalContext *c = CGlobalContext::instance();
    EXPECT_EQ(c->webHost(), CString(L"web.test"));
    EXPECT_EQ(c->webPort(), 8080);
    EXPECT_EQ(c->liveHost(), CString(L"live.test"));
    EXPECT_EQ(c->liveServerHost(), CString(L"mine.test"));
    EXPECT_EQ(c->liveServerPort(), 7000);
    EXPECT_EQ(c->languageTable().language(), 1u);
    // Port 0: the configured registration server stays unset, the assigned one is used.
    EXPECT_FALSE(c->serverEntry(0).isSet());
    ServerEntry assigned;
    assigned.serverId = 9;
    assigned.address = ::inet_addr("10.9.9.9");
    assigned.port = 1234;
    c->setAssignedRegServer(assigned);
    EXPECT_EQ(c->regServer().serverId, 9);
    EXPECT_EQ(c->userInfo().serverId, 9);
    EXPECT_EQ(c->fileServer().serverId, 4);
    EXPECT_EQ(c->fileServer().kind, 3);
    EXPECT_EQ(c->fileServer().address, ::inet_addr("10.0.0.4"));
    EXPECT_EQ(c->serverAddressText(), CString(L"10.0.0.5"));
    EXPECT_EQ(c->gatewayPort(), 9100);
    EXPECT_EQ(c->videoSettings().fps, 0u);
    EXPECT_EQ(c->videoSettings().bitrate, 700u);
    EXPECT_EQ(c->publicModeVideoSettings().bitrate, 550u);
    EXPECT_EQ(c->screenShareSettings().bitrate, 800u);
    EXPECT_EQ(c->screenShareSettings().resolution, 108u);
    EXPECT_EQ(c->screenShareSettings().fps, 15u);

    ASSERT_TRUE(c->saveLiveServer(L"saved.test", 6000));
    EXPECT_EQ(c->liveServerHost(), CString(L"saved.test"));
    CGlobalContext::destroyInstance();
    EXPECT_EQ(CGlobalContext::instance()->liveServerHost(), CString(L"saved.test"));
    EXPECT_EQ(CGlobalContext::instance()->liveServerPort(), 6000);
    // The program folder's file is not written.
    QFile program(programIni_);
    ASSERT_TRUE(program.open(QIODevice::ReadOnly));
    EXPECT_TRUE(program.readAll().contains("ip=ls.test"));
}

TEST_F(ContextTest, ScreenShareWithoutItsSectionAndPublicAssistantMode)
{
    if (!inside_)
        return;
    writeFile(programIni_, "[customized]\r\npublicAssistant=1\r\n[trtc]\r\nappId=1400000001\r\n");
    CGlobalContext *c = CGlobalContext::instance();
    EXPECT_EQ(c->trtcAppId(), 1400000001u);
    EXPECT_EQ(c->screenShareSettings().bitrate, 1600u);
    EXPECT_EQ(c->screenShareSettings().resolution, 112u);
    EXPECT_EQ(c->userRole(), 5);
    EXPECT_EQ(parse("roomid=1&roletype=2&username=a"), 0);
    EXPECT_EQ(c->userRole(), 5);
}

TEST_F(ContextTest, LanguageTableTakesTheLaterOfTwoEqualIdsAndEmoticonsTheirFirstName)
{
    if (!inside_)
        return;
    const QString english = QString::fromStdWString(getModuleDir()) + "Language/English";
    // A line past 255 characters reads as two lines: the rest after the first 255 is a line of its own.
    const QByteArray longLine = "7=" + QByteArray(253, 'a') + "9=tail\r\n";
    writeFile(english, "1 = One\r\nnot a line\r\n1=Uno\r\n750 = TessalyV3 \r\n" + longLine);
    writeFile(programIni_, "[language]\r\ntype=2\r\n");
    CGlobalContext *c = CGlobalContext::instance();
    EXPECT_EQ(c->languageTable().text(1), CString(L"Uno"));
    EXPECT_EQ(c->languageTable().text(750), CString(L"TessalyV3"));
    EXPECT_EQ(c->languageTable().text(2), CString());
    EXPECT_EQ(c->languageTable().text(7), CString(QString(253, 'a')));
    EXPECT_EQ(c->languageTable().text(9), CString(L"tail"));

    QTemporaryDir emotions;
    writeFile(emotions.filePath("smile.big.png"), "x");
    writeFile(emotions.filePath("cry.png"), "x");
    writeFile(emotions.filePath("noext"), "x");
    c->loadEmotions(CString(emotions.path()));
    EXPECT_EQ(c->lookupText(L"[/smile]"), CString(emotions.filePath("smile.big.png")));
    std::vector<CString> others;
    EXPECT_TRUE(c->emotionPaths(others, L"[/smile]"));
    ASSERT_EQ(others.size(), 1u);
    EXPECT_EQ(others[0], CString(emotions.filePath("cry.png")));
    // The key matches without regard to case, and the list holds only the answer.
    EXPECT_TRUE(c->emotionPaths(others, L"[/Smile]"));
    ASSERT_EQ(others.size(), 1u);
    EXPECT_EQ(others[0], CString(emotions.filePath("cry.png")));

    // A folder without a picture is logged and leaves the emoticons as they were.
    QTemporaryDir empty;
    writeFile(empty.filePath("readme.txt"), "x");
    c->loadEmotions(CString(empty.path()));
    EXPECT_TRUE(logText().contains("Error : Load Emotion Failed. The Path is wrong. Path = " + empty.path() + "/*.png"));
    EXPECT_EQ(c->lookupText(L"[/cry]"), CString(emotions.filePath("cry.png")));
}

TEST_F(ContextTest, CommandLineFillsTheRoomAndUserRecords)
{
    if (!inside_)
        return;
    CGlobalContext *c = CGlobalContext::instance();
    ASSERT_EQ(parse(kFullLine + "/"), 0);
    const RoomInfo &room = c->roomInfo();
    EXPECT_EQ(room.classId, 11u);
    EXPECT_EQ(room.roomId, 22u);
    EXPECT_EQ(room.proxyCourseId, 33u);
    EXPECT_EQ(room.proxyId, 44u);
    EXPECT_EQ(room.roomName, CString(L"Room"));
    EXPECT_EQ(room.maxAudience, std::uint16_t(70000));
    EXPECT_EQ(room.startNum, 3);
    EXPECT_EQ(room.publishMode, 1);
    EXPECT_EQ(room.duration, CString(L"45"));
    EXPECT_EQ(room.quality, 1u);
    EXPECT_EQ(room.roomType, 7);
    EXPECT_EQ(c->userId(), 4000000000u);
    EXPECT_EQ(c->userRole(), 1);
    EXPECT_EQ(c->userFlags(), 2);
    EXPECT_EQ(c->screenName(), CString(L"Screen"));
    // The trailing "/" is not part of the last value; the cookie is kept and never logged.
    EXPECT_EQ(c->loginCookie(), CString(L"SECRET"));
    EXPECT_FALSE(logText().contains("SECRET"));
}

TEST_F(ContextTest, CommandLineResults)
{
    if (!inside_)
        return;
    // The room id afterwards tells whether any item was applied (41786 is the context's own).
    const struct { QString items; int result; std::uint32_t roomId; } cases[] = {
        {"", 3, 41786}, // decodes to one empty piece, no item
        {"roomid=1&roletype=16&userid=5", 3, 1},
        {"roomid=1&bogus", 3, 41786},
        {"bogus=1&roomid=1&userid=2", 3, 41786},
        {"roomid=1&tquss=a&TQUSS=b", 3, 41786},
        {"roomid=1&roomid=2", 3, 41786},
        // Past 32 bits a number stays at the top rather than wrapping round to room 1.
        {"roomid=4294967297&roletype=16&userid=5", 3, 4294967295u},
        {"roomid=99999999999999999999999&roletype=16&userid=5", 3, 4294967295u},
    };
    for (const auto &c : cases) {
        CGlobalContext::destroyInstance();
        EXPECT_EQ(parse(c.items), c.result) << c.items.toStdString();
        EXPECT_EQ(CGlobalContext::instance()->roomId(), c.roomId) << c.items.toStdString();
    }
    // A signed number past 32 bits saturates too before it is stored in 16 bits (2^33 wrapped to 0).
    CGlobalContext::destroyInstance();
    parse("startNum=8589934592&roletype=16&userid=5");
    EXPECT_EQ(CGlobalContext::instance()->roomInfo().startNum, 0xFFFF);
    // An unknown last piece behind the cookie is the cookie's tail: refused, and kept out of the log.
    CGlobalContext::destroyInstance();
    EXPECT_EQ(parse("roomid=1&tquss=SECRET&TAILOFIT"), 3);
    EXPECT_TRUE(logText().contains("key = (part of the login cookie)"));
    EXPECT_FALSE(logText().contains("TAILOFIT"));
    CGlobalContext::destroyInstance();
    CGlobalContext *c = CGlobalContext::instance();
    c->setCommandLine(CString());
    EXPECT_EQ(c->parseCommandLine(), 1);
    c->setCommandLine(L"tessaly --help");
    EXPECT_EQ(c->parseCommandLine(), 2);
}

TEST_F(ContextTest, AValueHoldingAmpersandsStaysOneValueButCannotRepeatAKey)
{
    if (!inside_)
        return;
    CGlobalContext *c = CGlobalContext::instance();
    // With 18 or more items an unknown last piece belongs to the value before it.
    QString line = kFullLine;
    line.replace("username=Li", "username=Li&Wang");
    ASSERT_EQ(parse(line + "&tail"), 0);
    EXPECT_EQ(c->userName(), CString(L"Li&Wang"));
    EXPECT_EQ(c->loginCookie(), CString(L"SECRET&tail"));

    // A name carrying "&roomid=5" would override the launcher's room: refused, logged by key.
    CGlobalContext::destroyInstance();
    c = CGlobalContext::instance();
    QString forged = kFullLine;
    forged.replace("username=Li", "username=Li&roomid=5");
    EXPECT_EQ(parse(forged), 3);
    EXPECT_EQ(c->roomId(), 41786u);
    EXPECT_TRUE(logText().contains("key roomid twice"));
    EXPECT_FALSE(logText().contains("SECRET"));
}

TEST_F(ContextTest, RoleTypeOutsideTheTableKeepsTheItemsBeforeIt)
{
    if (!inside_)
        return;
    CGlobalContext *c = CGlobalContext::instance();
    EXPECT_EQ(parse("screenname=S&roomid=9&roletype=16&userid=5"), 3);
    EXPECT_EQ(c->roomId(), 9u);
    EXPECT_EQ(c->userId(), 0u);
    EXPECT_EQ(c->userName(), CString());
    CGlobalContext::destroyInstance();
    c = CGlobalContext::instance();
    EXPECT_EQ(parse("screenname=Only&TQUSS=up"), 0);
    EXPECT_EQ(c->userName(), CString(L"Only"));
    EXPECT_TRUE(c->upperCookieSeen());
    EXPECT_EQ(c->loginCookie(), CString(L"up"));
}

TEST_F(ContextTest, AdministratorForm)
{
    if (!inside_)
        return;
    CGlobalContext *c = CGlobalContext::instance();
    c->setCommandLine(L"tessaly TESSALY_ADM://classid=12&roomid=34&userid=56");
    ASSERT_EQ(c->parseAdminCommandLine(), 0);
    EXPECT_EQ(c->userName(), CString(L"Mirovan_Administror"));
    EXPECT_EQ(c->screenName(), CString(L"Mirovan_Administror"));
    EXPECT_EQ(c->userRole(), 250);
    EXPECT_EQ(c->roomInfo().roomName, CString(L"12_34"));
    EXPECT_EQ(c->roomInfo().maxAudience, 0);
    c->setCommandLine(L"Tessaly_Adm://classid=12&roomid=34&username=Boss");
    EXPECT_EQ(c->parseAdminCommandLine(), 3);
    EXPECT_EQ(c->userName(), CString(L"Boss"));
    c->setCommandLine(L"Rodaduri://x");
    EXPECT_EQ(c->parseAdminCommandLine(), 2);
}

TEST_F(ContextTest, SmallSettersKeepTheirBounds)
{
    if (!inside_)
        return;
    CGlobalContext *c = CGlobalContext::instance();
    c->setRoomState(4);
    c->setRoomState(6);
    EXPECT_EQ(c->roomState(), 4u);
    c->setUserFlag(0x80, true);
    EXPECT_TRUE(c->isFlagBit7Set());
    c->setUserFlags(0);
    EXPECT_TRUE(c->isFlagBit7Set());
    c->setCookieString(L"A=1;LRTQUSS=abc;B=2");
    EXPECT_EQ(c->loginCookieValue(), CString(L"abc"));
    PollMember m;
    m.userId = 7;
    c->addSigninMember(m);
    c->addSigninMember(m);
    c->markSigninReplied(7);
    EXPECT_EQ(c->resetSigninReplies(), 2);
    EXPECT_TRUE(isStudentRole(250));
    EXPECT_FALSE(isStudentRole(5));
    EXPECT_TRUE(isTeacherRole(128));
}
