// Building a signed business request: the user configuration request as the service builds it
// (base address from the address table, bearer header, seven form parts, the signature over the
// sorted and percent-encoded query text), the signature alone, and a bare MD5 of the same query
// text for scale. Log output is dropped: the figures are the frame's own cost.
#include "../common/BenchMain.h"
#include "../common/ClientBench.h"
#include "ClientContext.h"
#include "adapter/business/DefaultBusinessService.h"

#include <QApplication>
#include <QCryptographicHash>
#include <QFile>
#include <QHttpMultiPart>
#include <QTemporaryDir>

#include <benchmark/benchmark.h>

namespace {

DefaultBusinessService *g_service = nullptr; // lives for the whole run, owned by main

const DefaultBusinessService::QueryItems kItems = {
    {"app_id", "app1"}, {"client_type", "windows"}, {"lang", "en"}, {"user_id", "user-4711"},
    {"user_type", "teacher"}, {"version", "2.3.0"},
};

void signedRequest(benchmark::State &state)
{
    for (auto _ : state) {
        QNetworkRequest request = g_service->createRequest(QStringLiteral("/service/ini/user"), QString());
        DefaultBusinessService::setBearerToken(request, QStringLiteral("tok-4711-abcdef"));
        auto body = DefaultBusinessService::createFormBody();
        for (const auto &item : kItems)
            DefaultBusinessService::addFormPart(body.get(), item.first, item.second);
        DefaultBusinessService::addFormPart(body.get(), QStringLiteral("sign"),
                                            g_service->makeSign(DefaultBusinessService::signedQueryText(kItems)));
        benchmark::DoNotOptimize(body.get());
    }
}

void signatureOnly(benchmark::State &state)
{
    for (auto _ : state)
        benchmark::DoNotOptimize(g_service->makeSign(DefaultBusinessService::signedQueryText(kItems)));
}

void bareMd5(benchmark::State &state)
{
    const QByteArray text = DefaultBusinessService::signedQueryText(kItems).toUtf8();
    for (auto _ : state)
        benchmark::DoNotOptimize(QCryptographicHash::hash(text, QCryptographicHash::Md5));
}

BENCHMARK(signedRequest);
BENCHMARK(signatureOnly);
BENCHMARK(bareMd5);

} // namespace

int main(int argc, char **argv)
{
    if (!qorbench::startBenchmarks(argc, argv))
        return 1;
    QApplication app(argc, argv);
    QTemporaryDir dir;
    if (!qorbench::startBenchClient(dir, R"({"appId":"app1","evniornment":"test","businessServerUrl":"http://127.0.0.1:9/"})"))
        return 1;
    DefaultBusinessService service;
    g_service = &service;
    benchmark::RunSpecifiedBenchmarks();
    g_service = nullptr;
    qorbench::stopBenchClient();
    benchmark::Shutdown();
    return 0;
}
