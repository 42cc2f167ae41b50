// The per-lesson raw value on the business server: requests for the current class and the
// handling of the service's answers.
#include "model/RemoteDataStore.h"

#include "tests/ContextFixture.h"
#include "tests/LogCapture.h"

#include <gtest/gtest.h>

using namespace contexttest;

namespace {

struct RawDataRequest
{
    int dataType = 0;
    int institutionId = 0;
    QString lessonId;
    QString userId;
    QString value;
    bool set = false;

    bool operator==(const RawDataRequest &other) const
    {
        return dataType == other.dataType && institutionId == other.institutionId && lessonId == other.lessonId &&
               userId == other.userId && value == other.value && set == other.set;
    }
};

void PrintTo(const RawDataRequest &request, std::ostream *out)
{
    *out << (request.set ? "set " : "get ") << request.dataType << " " << request.institutionId << " "
         << request.lessonId.toStdString() << " " << request.userId.toStdString() << " "
         << request.value.toStdString();
}

class RawDataService : public ScriptedService
{
public:
    QList<RawDataRequest> requests;

    void getRemoteRawData(int dataType, int institutionId, const QString &lessonId) override
    {
        requests.append({dataType, institutionId, lessonId, {}, {}, false});
    }
    void setRemoteRawData(int dataType, int institutionId, const QString &lessonId, const QString &userId,
                          const QString &value) override
    {
        requests.append({dataType, institutionId, lessonId, userId, value, true});
    }
};

class RemoteData : public ContextFixture
{
protected:
    RawDataService *rawService = nullptr; // owned by the context

    void startWithRawService()
    {
        start();
        service = nullptr; // replaced below
        auto replacement = std::make_unique<RawDataService>();
        rawService = replacement.get();
        rawService->userConfig = {{QStringLiteral("businessServerUrl"), refusedUrl()}};
        rawService->classConfig = {{QStringLiteral("classKey"), QStringLiteral("1")}};
        context()->replaceBusinessService(std::move(replacement));
    }

    void enterLesson()
    {
        signIn(QStringLiteral("teacher"), QStringLiteral("t1"));
        enterClass({{"id", "lesson7"}, {"category", "1vs1"}, {"institutionId", 42}});
    }
};

TEST_F(RemoteData, NothingIsSentWithoutUserAndClass)
{
    RemoteDataStore *store = RemoteDataStore::instance();
    store->getRemoteRawData(1);
    startWithRawService();
    store->getRemoteRawData(1);
    store->setRemoteRawData(1, "t1", "v");
    signIn(QStringLiteral("teacher"), QStringLiteral("t1"));
    store->getRemoteRawData(1);
    store->setRemoteRawData(1, "t1", "v");
    EXPECT_TRUE(rawService->requests.isEmpty());
}

TEST_F(RemoteData, RequestsNameTheCurrentLesson)
{
    startWithRawService();
    enterLesson();
    RemoteDataStore *store = RemoteDataStore::instance();
    store->getRemoteRawData(3);
    store->setRemoteRawData(4, "s9", "{\"x\":1}");
    const QList<RawDataRequest> expected = {{3, 42, "lesson7", {}, {}, false}, {4, 42, "lesson7", "s9", "{\"x\":1}", true}};
    EXPECT_EQ(rawService->requests, expected);
}

TEST_F(RemoteData, AcceptedWriteReadsTheValueBackOnce)
{
    startWithRawService();
    enterLesson();
    RemoteDataStore *store = RemoteDataStore::instance();
    store->setRemoteRawData(5, "t1", "v");
    EXPECT_TRUE(store->isConnected());
    rawService->requests.clear();

    emit rawService->signal_setRemoteRawDataOK(5, "v", "{\"status\":1}");
    const QList<RawDataRequest> expected = {{5, 42, "lesson7", {}, {}, false}};
    EXPECT_EQ(rawService->requests, expected);
}

TEST_F(RemoteData, UnreadableAnswersAndFailuresAreLogged)
{
    startWithRawService();
    enterLesson();
    RemoteDataStore *store = RemoteDataStore::instance();
    store->getRemoteRawData(1);
    rawService->requests.clear();

    LogCapture log;
    emit rawService->signal_setRemoteRawDataOK(5, "v", "not json");
    emit rawService->signal_getRemoteRawDataOK("{broken");
    emit rawService->signal_getRemoteRawDataOK("{\"data\":1}");
    emit rawService->signal_getRemoteRawDataFailed(QNetworkReply::TimeoutError);
    emit rawService->signal_setRemoteRawDataFailed(QNetworkReply::HostNotFoundError);
    // A reply's line break cannot split the log line in two.
    emit rawService->signal_getRemoteRawDataOK("<html>\nfake: line");
    EXPECT_TRUE(log.contains("slot_getRemoteRawDataOK parse failed: <html>\\nfake: line"));
    EXPECT_TRUE(log.contains("slot_setRemoteRawDataOK parse failed: not json"));
    EXPECT_TRUE(log.contains("slot_getRemoteRawDataOK parse failed: {broken"));
    EXPECT_FALSE(log.contains("parse failed: {\"data\":1}"));
    EXPECT_TRUE(log.contains("slot_getRemoteRawDataFailed"));
    EXPECT_TRUE(log.contains("slot_setRemoteRawDataFailed"));
    EXPECT_TRUE(rawService->requests.isEmpty());
}

// The store outlives contexts and services: it follows the one in place at its next request.
TEST_F(RemoteData, FollowsAReplacedService)
{
    startWithRawService();
    RemoteDataStore *store = RemoteDataStore::instance();
    store->getRemoteRawData(1);
    startWithRawService();
    EXPECT_FALSE(store->isConnected());
    enterLesson();
    store->getRemoteRawData(2);
    EXPECT_TRUE(store->isConnected());
    rawService->requests.clear();
    emit rawService->signal_setRemoteRawDataOK(6, "v", "{}");
    ASSERT_EQ(rawService->requests.size(), 1);
    EXPECT_EQ(rawService->requests.first().dataType, 6);
}

TEST_F(RemoteData, ServiceWithoutServerAnswersAsANetworkError)
{
    start();
    signIn(QStringLiteral("teacher"), QStringLiteral("t1"));
    enterClass({{"id", "lesson7"}, {"category", "1vs1"}});
    // The scripted service keeps the base class's requests, which have no server behind them.
    LogCapture log;
    RemoteDataStore::instance()->getRemoteRawData(1);
    RemoteDataStore::instance()->setRemoteRawData(1, "t1", "v");
    EXPECT_TRUE(qortest::waitUntil([&] {
        return log.contains("slot_getRemoteRawDataFailed") && log.contains("slot_setRemoteRawDataFailed");
    }));
}

} // namespace
