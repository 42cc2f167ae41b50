// TLS to the signalling peer: chosen by "https:" anywhere in the address, the chain checked
// against the trusted roots (a test authority through SSL_CERT_FILE) and the host name.
#include "ChannelFixture.h"
#include "TestAuthority.h"

#include <QTemporaryDir>

#include <cstdlib>

using namespace sendraltest;

class SendralChannelTls : public ChannelFixture
{
protected:
    void SetUp() override
    {
        ASSERT_TRUE(dir_.isValid());
        trusted_ = TestAuthority::create("trusted test authority");
        stranger_ = TestAuthority::create("unknown test authority");
        ASSERT_TRUE(trusted_ && stranger_);
        const std::string roots = path("roots.pem");
        ASSERT_TRUE(trusted_->writeCertificate(roots));
        const char *old = std::getenv("SSL_CERT_FILE");
        hadRoots_ = old != nullptr;
        oldRoots_ = old ? old : "";
        setenv("SSL_CERT_FILE", roots.c_str(), 1);
    }
    void TearDown() override
    {
        if (hadRoots_)
            setenv("SSL_CERT_FILE", oldRoots_.c_str(), 1);
        else
            unsetenv("SSL_CERT_FILE");
    }

    // Starts the peer over TLS with a certificate for the names, signed by the authority.
    void startTls(const TestAuthority &signer, const std::string &altNames)
    {
        const std::string cert = path("server.pem");
        const std::string key = path("server-key.pem");
        ASSERT_TRUE(signer.issue(altNames, cert, key));
        qortest::SignallingServer::Options options;
        options.certFile = QString::fromStdString(cert);
        options.keyFile = QString::fromStdString(key);
        startServer(options);
    }

    std::string path(const char *name) const { return dir_.filePath(QLatin1String(name)).toStdString(); }

    // Enters with the address and expects the connection to fail before any login.
    void expectRefused(const std::string &address)
    {
        auto peer = makePeer("u1");
        nlohmann::json c = config("u1", "2");
        c["address"] = address;
        peer->channel->enterRoom(c.dump().c_str());
        ASSERT_TRUE(peer->host.waitForLog("cpp-sio-connect-failed:")) << peer->transcript();
        EXPECT_EQ(peer->host.count("onConnectSucess"), 0u);
        EXPECT_TRUE(events(QStringLiteral("authenticate")).empty());
    }

    QTemporaryDir dir_;
    std::unique_ptr<TestAuthority> trusted_;
    std::unique_ptr<TestAuthority> stranger_;
    bool hadRoots_ = false;
    std::string oldRoots_;
};

TEST_F(SendralChannelTls, ATrustedCertificateForTheHostJoins)
{
    startTls(*trusted_, "IP:127.0.0.1,DNS:localhost");
    auto peer = joinedPeer("u1", "2");
    peer->send("over tls");
    ASSERT_TRUE(waitForEvents(QStringLiteral("stream"), 1));
}

TEST_F(SendralChannelTls, HttpsAnywhereInTheAddressChoosesTls)
{
    startTls(*trusted_, "IP:127.0.0.1,DNS:localhost");
    auto peer = makePeer("u1");
    nlohmann::json c = config("u1", "2");
    c["address"] = "localhost:" + std::to_string(server->port()) + "/#https:";
    ASSERT_TRUE(enter(*peer, c)) << peer->transcript();
}

TEST_F(SendralChannelTls, AnAddressWithoutHttpsTalksPlainAndFails)
{
    startTls(*trusted_, "IP:127.0.0.1,DNS:localhost");
    expectRefused("http://127.0.0.1:" + std::to_string(server->port()));
}

TEST_F(SendralChannelTls, ACertificateForAnotherHostIsRefused)
{
    startTls(*trusted_, "DNS:elsewhere.example");
    expectRefused(server->address().toStdString());
}

TEST_F(SendralChannelTls, ACertificateOfAnUnknownAuthorityIsRefused)
{
    startTls(*stranger_, "IP:127.0.0.1,DNS:localhost");
    expectRefused(server->address().toStdString());
}
