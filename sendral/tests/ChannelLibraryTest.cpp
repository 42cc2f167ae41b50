// The shared library as the host loads it: two exports by name and nothing else.
#include "ChannelFixture.h"

#include <QFileInfo>
#include <QProcess>
#include <QStandardPaths>

#include <dlfcn.h>

#include <set>

using namespace sendraltest;

namespace {

std::string libraryPath()
{
    return QStringLiteral(QOR_TEST_BIN_DIR "/libsendral.so").toStdString();
}

} // namespace

// Reads the dynamic symbol table with nm and compares the whole list, so one extra exported symbol
// fails the test just as a missing one does. Both lists are in alphabetical order, which makes the
// order of nm's output irrelevant.
TEST(SendralChannelLibrary, ExportsOnlyTheTwoFunctions)
{
    const QString nm = QStandardPaths::findExecutable(QStringLiteral("nm"));
    if (nm.isEmpty())
        GTEST_SKIP() << "nm is not installed";
    QProcess p;
    p.start(nm, {QStringLiteral("-D"), QStringLiteral("--defined-only"), QString::fromStdString(libraryPath())});
    ASSERT_TRUE(p.waitForFinished(30000));
    QStringList names;
    // The name is the last field of a line: "0000 T createChannelInterface" gives
    // "createChannelInterface".
    for (const QString &line : QString::fromUtf8(p.readAllStandardOutput()).split(QLatin1Char('\n'), Qt::SkipEmptyParts))
        names << line.section(QLatin1Char(' '), -1);
    names.sort();
    EXPECT_EQ(names, (QStringList{QStringLiteral("createChannelInterface"), QStringLiteral("releaseChannelInterface")}));
}

// The library loaded afresh for each test, as the host loads it, and unloaded afterwards.
class SendralLoadedChannelLibrary : public ChannelFixture
{
protected:
    // The server starts first, as the tests take its address from config. RTLD_NOW resolves
    // undefined functions at loading, so a missing one fails here and not at a later call;
    // RTLD_LOCAL keeps the library's symbols out of the lookup of others.
    void SetUp() override
    {
        ChannelFixture::SetUp();
        handle_ = dlopen(libraryPath().c_str(), RTLD_NOW | RTLD_LOCAL);
        ASSERT_TRUE(handle_) << dlerror();
        create = reinterpret_cast<CreateChannelInterfaceFn>(dlsym(handle_, "createChannelInterface"));
        release = reinterpret_cast<ReleaseChannelInterfaceFn>(dlsym(handle_, "releaseChannelInterface"));
        ASSERT_TRUE(create && release);
    }
    // Runs even when SetUp failed, hence the test for null. Channels must be released by then,
    // because their code is unmapped with the library.
    void TearDown() override
    {
        if (handle_)
            dlclose(handle_);
    }

    void *handle_ = nullptr;
    CreateChannelInterfaceFn create = nullptr;
    ReleaseChannelInterfaceFn release = nullptr;
};

TEST_F(SendralLoadedChannelLibrary, InternalsAreNotReachable)
{
    // The mangled name of sendral::ChannelImp::systemClock(). The test program uses that class
    // directly too, but a lookup through this handle covers only the library and its dependencies.
    EXPECT_EQ(dlsym(handle_, "_ZN7sendral10ChannelImp12systemClockEv"), nullptr);
    release(nullptr);
}

TEST_F(SendralLoadedChannelLibrary, TwoChannelsJoinExchangeAndLeave)
{
    // Declared outside the channels' life: the hosts still exist after release, so the log can be
    // read at the end.
    ChannelRecorder teacherHost;
    ChannelRecorder studentHost;
    ChannelInterface *teacher = create();
    ChannelInterface *student = create();
    ASSERT_TRUE(teacher && student);
    EXPECT_EQ(teacher->backlogState(), 0);
    teacher->setListener(&teacherHost);
    teacher->setRoomListener(&teacherHost);
    student->setListener(&studentHost);
    student->setRoomListener(&studentHost);
    teacher->enterRoom(config("t1", "1").dump().c_str());
    student->enterRoom(config("s1", "2").dump().c_str());
    ASSERT_TRUE(teacherHost.waitForCount("loginResponse", 1));
    ASSERT_TRUE(studentHost.waitForCount("loginResponse", 1));

    teacher->sendMessage("chat", "hello", "", false, false);
    student->sendMessage("chat", "hi", "t1", false, true);
    ASSERT_TRUE(studentHost.waitForCount("onReciveStream", 1));
    ASSERT_TRUE(teacherHost.waitForCount("onReciveStream", 1));
    EXPECT_EQ(studentHost.streams(), (std::vector<std::string>{"hello"}));
    EXPECT_EQ(teacherHost.streams(), (std::vector<std::string>{"hi"}));

    // The library's own counter of "netstate" messages starts with it.
    teacher->sendNetState("netquality", "{}", "");
    student->sendNetState("netquality", "{}", "");
    ASSERT_TRUE(waitForEvents(QStringLiteral("netstate"), 2));
    // A set, because the two messages travel on separate connections and may arrive in either
    // order. Both channels draw from one counter, giving 1 and 2; two separate counters would give
    // 1 twice and a set of one element.
    std::set<int> indexes;
    for (const QJsonObject &e : events(QStringLiteral("netstate")))
        indexes.insert(e.value(QStringLiteral("data")).toObject().value(QStringLiteral("index")).toInt());
    EXPECT_EQ(indexes, (std::set<int>{1, 2}));

    teacher->leaveRoom();
    student->leaveRoom();
    release(teacher);
    release(student);
    EXPECT_TRUE(teacherHost.hasLog("cpp-SioClose"));
}
