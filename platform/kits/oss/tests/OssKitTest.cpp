/*
 * Exercises the kit against a local HTTP object store that checks signatures, tokens and expiry
 * and records why it refused a request. The fixture gives each test its own store, temporary
 * directory and fresh credentials, and tests break one thing at a time by changing a copy of the
 * options or telling the store to misbehave. Results are checked on both sides: the status the kit
 * returns, and the objects, refusals or local files left behind. The last test needs no server,
 * since it covers pure string functions.
 */
#include "kits/oss/OssKit.h"

#include "ObjectStorage.h"
#include "TestHttpServer.h"

#include <QDateTime>
#include <QFile>
#include <QTemporaryDir>
#include <gtest/gtest.h>

using namespace osskit;
using qortest::ObjectStorage;

namespace {

class OssKitTest : public ::testing::Test
{
protected:
    void SetUp() override
    {
        ASSERT_EQ(aos_http_io_initialize("test", 0), AOSE_OK);
        ASSERT_TRUE(store.start());
        ASSERT_TRUE(dir.isValid());
        credentials = store.issue(QDateTime::currentDateTimeUtc().addSecs(3600));
        options.config.endpoint = store.endpoint().toStdString();
        options.config.access_key_id = credentials.accessKeyId.toStdString();
        options.config.access_key_secret = credentials.accessKeySecret.toStdString();
        options.config.sts_token = credentials.securityToken.toStdString();
    }
    void TearDown() override { aos_http_io_deinitialize(); }

    std::string writeFile(const QString &name, const QByteArray &bytes)
    {
        QFile f(dir.filePath(name));
        f.open(QIODevice::WriteOnly);
        f.write(bytes);
        return f.fileName().toStdString();
    }

    ObjectStorage store;
    QTemporaryDir dir;
    ObjectStorage::Credentials credentials;
    oss_request_options_t options;
};

TEST_F(OssKitTest, PutStoresBytesTypeAndHeaderAndSignedUrlFetchesThem)
{
    const QByteArray bytes("PK\x03\x04 some zip bytes\x00\xff", 22);
    const std::string path = writeFile("a b.zip", bytes);
    const std::string key = "2020.03/2.3.1/42_7/03.05/14.08.09_log/ab12_x y.zip";
    const aos_status_t s = oss_put_object_from_file(options, store.bucket().toStdString(), key, path,
                                                    {{"x-oss-meta-author", "oss"}});
    ASSERT_TRUE(s.is_ok()) << s.code << " " << s.error_code;
    const auto objects = store.objects();
    ASSERT_TRUE(objects.contains(QString::fromStdString(key)));
    const auto object = objects.value(QString::fromStdString(key));
    EXPECT_EQ(object.bytes, bytes);
    EXPECT_EQ(object.contentType, QByteArray("application/zip"));
    EXPECT_EQ(object.metas.value("x-oss-meta-author"), QByteArray("oss"));

    const std::string url = oss_gen_signed_url(options, store.bucket().toStdString(), key,
                                               QDateTime::currentSecsSinceEpoch() + 600);
    int status = 0;
    EXPECT_EQ(ObjectStorage::fetch(QString::fromStdString(url), &status), bytes);
    EXPECT_EQ(status, 200);
}

TEST_F(OssKitTest, RefusedPuts)
{
    const std::string path = writeFile("x.txt", "text");
    struct Case
    {
        const char *what;
        std::function<void(oss_request_options_t &)> spoil;
        const char *refusal;
    } cases[] = {
        {"wrong secret", [](oss_request_options_t &o) { o.config.access_key_secret += "x"; }, "signature"},
        {"no token", [](oss_request_options_t &o) { o.config.sts_token.clear(); }, "token"},
        {"unknown key", [](oss_request_options_t &o) { o.config.access_key_id = "STS.nobody"; }, "key"},
    };
    for (const Case &c : cases) {
        oss_request_options_t o = options;
        c.spoil(o);
        const aos_status_t s = oss_put_object_from_file(o, store.bucket().toStdString(), "k.txt", path, {});
        EXPECT_EQ(s.code, 403) << c.what;
        EXPECT_FALSE(s.is_ok()) << c.what;
        EXPECT_EQ(store.refusals().last(), QString::fromLatin1(c.refusal)) << c.what;
    }
    EXPECT_TRUE(store.objects().isEmpty());

    const ObjectStorage::Credentials old = store.issue(QDateTime::currentDateTimeUtc().addSecs(-1));
    oss_request_options_t o = options;
    o.config.access_key_id = old.accessKeyId.toStdString();
    o.config.access_key_secret = old.accessKeySecret.toStdString();
    o.config.sts_token = old.securityToken.toStdString();
    EXPECT_EQ(oss_put_object_from_file(o, store.bucket().toStdString(), "k.txt", path, {}).code, 403);
    EXPECT_EQ(store.refusals().last(), QStringLiteral("expired"));

    const aos_status_t missing = oss_put_object_from_file(options, store.bucket().toStdString(), "k.txt",
                                                          dir.filePath("none").toStdString(), {});
    EXPECT_FALSE(missing.is_ok());
}

TEST_F(OssKitTest, SignedUrlsAreRefusedWhenTamperedOrExpired)
{
    const std::string path = writeFile("x.log", "log");
    ASSERT_TRUE(oss_put_object_from_file(options, store.bucket().toStdString(), "k.log", path, {}).is_ok());
    const std::string expired = oss_gen_signed_url(options, store.bucket().toStdString(), "k.log",
                                                   QDateTime::currentSecsSinceEpoch() - 1);
    int status = 0;
    ObjectStorage::fetch(QString::fromStdString(expired), &status);
    EXPECT_EQ(status, 403);
    std::string other = oss_gen_signed_url(options, store.bucket().toStdString(), "k.log",
                                           QDateTime::currentSecsSinceEpoch() + 100);
    other.replace(other.find("k.log"), 5, "q.log");
    ObjectStorage::fetch(QString::fromStdString(other), &status);
    EXPECT_EQ(status, 403);
    EXPECT_EQ(store.refusals().last(), QStringLiteral("signature"));
}

TEST_F(OssKitTest, ListingPagesThroughAPrefixWithMarkers)
{
    for (const char *key : {"script/12/1.zip", "script/12/2.zip", "script/12/3.zip", "script/123/x.zip", "other/a"})
        store.putObject(QString::fromLatin1(key), "b");
    store.setPageSize(2);
    oss_list_object_params_t params = oss_create_list_object_params();
    params.prefix = "script/12/";
    std::vector<std::string> keys;
    int pages = 0;
    while (params.truncated) {
        const aos_status_t s = oss_list_object(options, store.bucket().toStdString(), params);
        ASSERT_TRUE(s.is_ok()) << s.code << " " << s.error_code;
        ++pages;
        for (const auto &c : params.object_list) {
            keys.push_back(c.key);
            EXPECT_EQ(c.size, 1);
        }
        params.marker = params.next_marker;
    }
    EXPECT_EQ(pages, 2);
    EXPECT_EQ(keys, (std::vector<std::string>{"script/12/1.zip", "script/12/2.zip", "script/12/3.zip"}));

    // A failing page reports the service's error document.
    store.failListPage(2);
    params = oss_create_list_object_params();
    params.prefix = "script/12/";
    ASSERT_TRUE(oss_list_object(options, store.bucket().toStdString(), params).is_ok());
    params.marker = params.next_marker;
    const aos_status_t failed = oss_list_object(options, store.bucket().toStdString(), params);
    EXPECT_EQ(failed.code, 500);
    EXPECT_EQ(failed.error_code, "InternalError");
    EXPECT_EQ(failed.error_msg, "refused");
    EXPECT_EQ(failed.request_id, "0");
    EXPECT_TRUE(params.object_list.empty());
}

TEST_F(OssKitTest, GetWritesTheWholeObjectOrNothing)
{
    const QByteArray bytes = qortest::TestHttpServer::patternBytes(0, 300000);
    store.putObject(QString::fromUtf8("k/\xc3\xa4.bin"), bytes);
    const std::string target = dir.filePath("got.bin").toStdString();
    const std::string key = "k/\xc3\xa4.bin";
    ASSERT_TRUE(oss_get_object_to_file(options, store.bucket().toStdString(), key, {}, {}, target).is_ok());
    QFile got(QString::fromStdString(target));
    ASSERT_TRUE(got.open(QIODevice::ReadOnly));
    EXPECT_EQ(got.readAll(), bytes);
    got.close();
    ASSERT_TRUE(got.remove());

    store.cutGets(1000);
    EXPECT_FALSE(oss_get_object_to_file(options, store.bucket().toStdString(), key, {}, {}, target).is_ok());
    EXPECT_FALSE(QFile::exists(QString::fromStdString(target)));
    EXPECT_FALSE(QFile::exists(QString::fromStdString(target + ".part")));

    const aos_status_t missing = oss_get_object_to_file(options, store.bucket().toStdString(), "k/none", {}, {}, target);
    EXPECT_EQ(missing.code, 404);
    EXPECT_EQ(missing.error_code, "NoSuchKey");
    EXPECT_FALSE(QFile::exists(QString::fromStdString(target)));

    store.setRefuseCredentials(true);
    EXPECT_EQ(oss_get_object_to_file(options, store.bucket().toStdString(), key, {}, {}, target).code, 403);
}

TEST_F(OssKitTest, PutCarriesContentMd5AndADroppedPutFails)
{
    const std::string path = writeFile("m.bin", "md5 checked");
    ASSERT_TRUE(oss_put_object_from_file(options, store.bucket().toStdString(), "m.bin", path, {}).is_ok());
    store.resetPuts(1);
    EXPECT_FALSE(oss_put_object_from_file(options, store.bucket().toStdString(), "n.bin", path, {}).is_ok());
    EXPECT_FALSE(store.objects().contains("n.bin"));
    EXPECT_EQ(store.objects().value("m.bin").bytes, QByteArray("md5 checked"));
}

TEST(OssKitUrls, AddressingAndContentTypes)
{
    oss_config_t c;
    struct
    {
        const char *endpoint;
        const char *url;
    } rows[] = {
        {"oss-cn-x.example.com", "https://b.oss-cn-x.example.com/a/b%20c.zip"},
        {"http://oss.example.com", "http://b.oss.example.com/a/b%20c.zip"},
        {"http://127.0.0.1:9000", "http://127.0.0.1:9000/b/a/b%20c.zip"},
        {"10.0.0.2", "https://10.0.0.2/b/a/b%20c.zip"},
    };
    for (const auto &r : rows) {
        c.endpoint = r.endpoint;
        EXPECT_EQ(oss_object_url(c, "b", "a/b c.zip"), r.url) << r.endpoint;
    }
    EXPECT_EQ(oss_content_type("/x/a.ZIP"), "application/zip");
    EXPECT_EQ(oss_content_type("/x/a.txt"), "text/plain");
    EXPECT_EQ(oss_content_type("/x.y/a"), "application/octet-stream");
    EXPECT_EQ(oss_content_type("/x/a.unknownsuffix"), "application/octet-stream");
    oss_request_options_t empty;
    EXPECT_TRUE(oss_gen_signed_url(empty, "b", "k", 10).empty());
}

} // namespace
