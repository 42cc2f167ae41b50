// libcurl's calls through the forwarding entry points: nothing is loaded before the first call,
// and every kind of option argument (number, text, callback, file offset) and the pointer answers
// of getinfo reach libcurl intact.
#include <curl/curl.h>

#include <QFile>
#include <QTemporaryDir>
#include <QUrl>
#include <gtest/gtest.h>

namespace {

bool curlMapped()
{
    QFile maps(QStringLiteral("/proc/self/maps"));
    return maps.open(QIODevice::ReadOnly) && maps.readAll().contains("libcurl");
}

size_t collect(char *data, size_t size, size_t count, void *sink)
{
    static_cast<QByteArray *>(sink)->append(data, static_cast<int>(size * count));
    return size * count;
}

TEST(LazyCurl, LoadsAtTheFirstCallAndPassesEveryArgumentKind)
{
    EXPECT_FALSE(curlMapped());
    ASSERT_EQ(curl_global_init(CURL_GLOBAL_DEFAULT), CURLE_OK);
    EXPECT_TRUE(curlMapped());

    QTemporaryDir dir;
    QFile file(dir.filePath(QStringLiteral("page.txt")));
    ASSERT_TRUE(file.open(QIODevice::WriteOnly));
    file.write("0123456789");
    file.close();
    const QByteArray url = QUrl::fromLocalFile(file.fileName()).toEncoded();

    CURL *handle = curl_easy_init();
    ASSERT_NE(handle, nullptr);
    QByteArray body;
    curl_slist *headers = curl_slist_append(nullptr, "X-Test: 1");
    ASSERT_NE(headers, nullptr);
    EXPECT_EQ(curl_easy_setopt(handle, CURLOPT_URL, url.constData()), CURLE_OK);
    EXPECT_EQ(curl_easy_setopt(handle, CURLOPT_HTTPHEADER, headers), CURLE_OK);
    EXPECT_EQ(curl_easy_setopt(handle, CURLOPT_WRITEFUNCTION, collect), CURLE_OK);
    EXPECT_EQ(curl_easy_setopt(handle, CURLOPT_WRITEDATA, &body), CURLE_OK);
    EXPECT_EQ(curl_easy_setopt(handle, CURLOPT_TIMEOUT, 10L), CURLE_OK);
    ASSERT_EQ(curl_easy_perform(handle), CURLE_OK);
    EXPECT_EQ(body, "0123456789");
    curl_off_t size = 0;
    ASSERT_EQ(curl_easy_getinfo(handle, CURLINFO_SIZE_DOWNLOAD_T, &size), CURLE_OK);
    EXPECT_EQ(size, 10);

    // A file offset (curl_off_t) resumes inside the file; a number (long) skips the body.
    body.clear();
    EXPECT_EQ(curl_easy_setopt(handle, CURLOPT_RESUME_FROM_LARGE, static_cast<curl_off_t>(4)), CURLE_OK);
    ASSERT_EQ(curl_easy_perform(handle), CURLE_OK);
    EXPECT_EQ(body, "456789");
    body.clear();
    EXPECT_EQ(curl_easy_setopt(handle, CURLOPT_NOBODY, 1L), CURLE_OK);
    EXPECT_EQ(curl_easy_perform(handle), CURLE_OK);
    EXPECT_TRUE(body.isEmpty());
    EXPECT_STREQ(curl_easy_strerror(CURLE_FILESIZE_EXCEEDED), "Maximum file size exceeded");

    curl_slist_free_all(headers);
    curl_easy_cleanup(handle);
}

} // namespace
