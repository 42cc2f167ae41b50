// The hook layer's getaddrinfo: the one every library of the program calls, passing calls on to
// the C library's until a replacement is installed, then the replacement's for the whole process.
#include "hook/ResolverHook.h"

#include "ChildTestRun.h"

#include <QHostAddress>
#include <QHostInfo>
#include <QProcess>
#include <QStringList>
#include <arpa/inet.h>
#include <atomic>
#include <dlfcn.h>
#include <link.h>
#include <gtest/gtest.h>

namespace {

// The program's first lookup, made before any library's initialisers have run (the layer's among
// them): a program's pre-initialisers come before all of those.
int g_earlyLookup = -1;

void lookUpBeforeInitialisers()
{
    addrinfo hints{};
    hints.ai_flags = AI_NUMERICHOST;
    addrinfo *result = nullptr;
    g_earlyLookup = ::getaddrinfo("127.0.0.1", "80", &hints, &result);
    if (result)
        ::freeaddrinfo(result);
}

__attribute__((section(".preinit_array"), used)) void (*g_preinit)() = lookUpBeforeInitialisers;

struct Lookup
{
    int code = -1;
    QStringList entries; // "address port socket-type", in list order

    bool operator==(const Lookup &other) const { return code == other.code && entries == other.entries; }
};

Lookup lookUp(hook::GetAddrInfoFunction function, const char *node, const char *service, const addrinfo *hints)
{
    Lookup lookup;
    addrinfo *result = nullptr;
    lookup.code = function(node, service, hints, &result);
    for (const addrinfo *entry = result; entry; entry = entry->ai_next) {
        char text[INET6_ADDRSTRLEN] = {};
        quint16 port = 0;
        if (entry->ai_family == AF_INET) {
            const auto *address = reinterpret_cast<const sockaddr_in *>(entry->ai_addr);
            inet_ntop(AF_INET, &address->sin_addr, text, sizeof text);
            port = ntohs(address->sin_port);
        } else if (entry->ai_family == AF_INET6) {
            const auto *address = reinterpret_cast<const sockaddr_in6 *>(entry->ai_addr);
            inet_ntop(AF_INET6, &address->sin6_addr, text, sizeof text);
            port = ntohs(address->sin6_port);
        }
        lookup.entries.append(QStringLiteral("%1 %2 %3").arg(QString::fromLatin1(text)).arg(port).arg(entry->ai_socktype));
    }
    if (result)
        ::freeaddrinfo(result);
    return lookup;
}

std::atomic<int> g_firstCalls{0};
std::atomic<int> g_secondCalls{0};

// Answers "hooked.invalid" with 192.0.2.44 and passes every other name on to the system.
int firstReplacement(const char *node, const char *service, const addrinfo *hints, addrinfo **result)
{
    ++g_firstCalls;
    if (node && qstrcmp(node, "hooked.invalid") == 0) {
        addrinfo numeric{};
        numeric.ai_flags = AI_NUMERICHOST;
        numeric.ai_family = AF_INET;
        numeric.ai_socktype = hints ? hints->ai_socktype : 0;
        numeric.ai_protocol = hints ? hints->ai_protocol : 0;
        return hook::systemGetaddrinfo()("192.0.2.44", service, &numeric, result);
    }
    return hook::systemGetaddrinfo()(node, service, hints, result);
}

int secondReplacement(const char *, const char *, const addrinfo *, addrinfo **)
{
    ++g_secondCalls;
    return EAI_FAIL;
}

} // namespace

// The layer's getaddrinfo is the one every library binds to when the layer comes before the C
// library in the order in which a program's objects are searched (a sanitizer's interceptor, which
// comes first of all, passes calls on to the next one, the layer's).
TEST(ResolverHook, TheLayerComesBeforeTheCLibraryInEveryProgramThatLinksIt)
{
    QStringList own;
    dl_iterate_phdr(
        [](dl_phdr_info *info, size_t, void *objects) {
            static_cast<QStringList *>(objects)->append(QString::fromLocal8Bit(info->dlpi_name));
            return 0;
        },
        &own);
    // A program that calls none of the layer, as the client does.
    QProcess peer;
    peer.start(QStringLiteral(QOR_TEST_BIN_DIR "/resolver_peer"), QStringList());
    ASSERT_TRUE(peer.waitForFinished(20000));
    ASSERT_EQ(peer.exitCode(), 0);
    const QStringList peers = QString::fromLocal8Bit(peer.readAllStandardOutput()).split('\n');

    for (const QStringList &objects : {own, peers}) {
        const auto position = [&objects](const char *file) {
            for (int i = 0; i < objects.size(); ++i) {
                if (objects.at(i).endsWith(QLatin1Char('/') + QLatin1String(file)))
                    return i;
            }
            return -1;
        };
        EXPECT_GE(position("libqor_hook.so"), 0) << objects.join(' ').toStdString();
        EXPECT_LT(position("libqor_hook.so"), position("libc.so.6")) << objects.join(' ').toStdString();
    }
}

TEST(ResolverHook, TheSystemFunctionIsTheCLibrarysNeverTheProgramsOwn)
{
    void *libc = dlopen("libc.so.6", RTLD_LAZY | RTLD_NOLOAD);
    ASSERT_NE(libc, nullptr);
    EXPECT_EQ(reinterpret_cast<void *>(hook::systemGetaddrinfo()), dlsym(libc, "getaddrinfo"));
    EXPECT_NE(dlsym(RTLD_DEFAULT, "getaddrinfo"), dlsym(libc, "getaddrinfo"));
    dlclose(libc);
}

TEST(ResolverHook, ALookupDuringStaticInitialisationReachesTheCLibrary)
{
    EXPECT_EQ(g_earlyLookup, 0);
}

TEST(ResolverHook, UntilAnInstallLookupsAreTheCLibrarysOwn)
{
    struct Case
    {
        const char *node;
        const char *service;
        int flags;
        int family;
        int socktype;
    };
    const Case cases[] = {
        {"localhost", "80", 0, AF_UNSPEC, SOCK_STREAM},
        {"127.0.0.1", nullptr, AI_NUMERICHOST, AF_INET, 0},
        {"::1", "443", AI_NUMERICHOST, AF_INET6, SOCK_DGRAM},
        {nullptr, "80", AI_PASSIVE, AF_INET, SOCK_STREAM},
        {"not a number", nullptr, AI_NUMERICHOST, AF_UNSPEC, 0},   // no such name, without asking anyone
        {"localhost", "no-such-service", 0, AF_INET, SOCK_STREAM}, // an unknown service
        {nullptr, nullptr, 0, AF_UNSPEC, 0},                       // nothing to look up
    };
    for (const Case &c : cases) {
        SCOPED_TRACE(QStringLiteral("%1 %2").arg(c.node).arg(c.service).toStdString());
        addrinfo hints{};
        hints.ai_flags = c.flags;
        hints.ai_family = c.family;
        hints.ai_socktype = c.socktype;
        const Lookup system = lookUp(hook::systemGetaddrinfo(), c.node, c.service, &hints);
        const Lookup program = lookUp(::getaddrinfo, c.node, c.service, &hints);
        EXPECT_EQ(program.code, system.code);
        EXPECT_EQ(program.entries, system.entries);
    }
    addrinfo stream{};
    stream.ai_socktype = SOCK_STREAM;
    EXPECT_EQ(lookUp(::getaddrinfo, "localhost", "80", &stream).code, 0);
}

// Installing lasts for the process: run in a child, whose own network keeps the system's lookup of
// a name it does not know on the machine.
TEST(ResolverHook, AnInstalledReplacementTakesEveryLookupOfTheProcessAndStaysTheOnlyOne)
{
    if (!qortest::runningAsTestChild()) {
        qortest::runCurrentTestInChild(qortest::ChildNetwork::Private);
        return;
    }
    ASSERT_TRUE(qortest::hasPrivateNetwork());
    addrinfo stream{};
    stream.ai_socktype = SOCK_STREAM;
    EXPECT_EQ(lookUp(::getaddrinfo, "hooked.invalid", "80", &stream).code, EAI_NONAME);
    EXPECT_EQ(QHostInfo::fromName(QStringLiteral("hooked.invalid")).error(), QHostInfo::HostNotFound);
    EXPECT_EQ(g_firstCalls, 0);

    ASSERT_EQ(hook::installGetaddrinfo(firstReplacement), ERROR_SUCCESS);
    EXPECT_EQ(hook::installGetaddrinfo(secondReplacement), ERROR_ALREADY_EXISTS);
    EXPECT_EQ(hook::installGetaddrinfo(nullptr), ERROR_INVALID_PARAMETER);

    const Lookup hooked = lookUp(::getaddrinfo, "hooked.invalid", "80", &stream);
    EXPECT_EQ(hooked.code, 0);
    EXPECT_EQ(hooked.entries, QStringList({QStringLiteral("192.0.2.44 80 %1").arg(SOCK_STREAM)}));
    EXPECT_EQ(g_firstCalls, 1);
    // Qt's own lookup, made inside its library.
    const QHostInfo info = QHostInfo::fromName(QStringLiteral("hooked.invalid"));
    EXPECT_EQ(info.error(), QHostInfo::NoError) << info.errorString().toStdString();
    EXPECT_EQ(info.addresses(), QList<QHostAddress>({QHostAddress(QStringLiteral("192.0.2.44"))}));
    EXPECT_GE(g_firstCalls, 2);
    // Passed on by the replacement, the system's answer.
    EXPECT_EQ(lookUp(::getaddrinfo, "localhost", "80", &stream), lookUp(hook::systemGetaddrinfo(), "localhost", "80", &stream));
    EXPECT_EQ(g_secondCalls, 0);
}
