#pragma once
// A console reporter that, after the usual table, prints each figure beside its baseline from the
// same run and their ratio: the benchmarks compare our path with what a user would use instead.
#include <benchmark/benchmark.h>

#include <cstdio>
#include <functional>
#include <map>
#include <string>
#include <utility>
#include <vector>

namespace qorbench {

class RatioReporter : public benchmark::ConsoleReporter
{
public:
    // A figure and its baseline, by benchmark name; the counter named (such as
    // "items_per_second") is compared, or the real time per iteration when it is empty.
    struct Pair
    {
        std::string figure;
        std::string baseline;
        std::string counter;
        std::string goal; // a word on the goal, printed beside the ratio
    };

    explicit RatioReporter(std::vector<Pair> pairs) : m_pairs(std::move(pairs)) {}

    void ReportRuns(const std::vector<Run> &runs) override
    {
        ConsoleReporter::ReportRuns(runs);
        for (const Run &run : runs) {
            if (run.error_occurred)
                m_failures.push_back(run.benchmark_name() + ": " + run.error_message);
            if (run.run_type != Run::RT_Iteration)
                continue;
            m_times[run.benchmark_name()] = run.GetAdjustedRealTime();
            for (const auto &counter : run.counters)
                m_counters[run.benchmark_name()][counter.first] = counter.second.value;
        }
    }

    void Finalize() override
    {
        ConsoleReporter::Finalize();
        std::printf("\n%-56s %14s %14s %8s\n", "figure / baseline", "figure", "baseline", "ratio");
        for (const Pair &pair : m_pairs) {
            const double figure = value(pair.figure, pair.counter);
            const double baseline = value(pair.baseline, pair.counter);
            if (figure <= 0 || baseline <= 0)
                continue;
            std::printf("%-56s %14.4g %14.4g %8.2f  %s\n", (pair.figure + " / " + pair.baseline).c_str(), figure,
                        baseline, figure / baseline, pair.goal.c_str());
        }
        for (const std::string &failure : m_failures)
            std::fprintf(stderr, "failed: %s\n", failure.c_str());
    }

    // Whether a benchmark reported an error instead of its figure.
    bool failed() const { return !m_failures.empty(); }

private:
    double value(const std::string &name, const std::string &counter) const
    {
        if (counter.empty()) {
            const auto it = m_times.find(name);
            return it == m_times.end() ? 0 : it->second;
        }
        const auto it = m_counters.find(name);
        if (it == m_counters.end())
            return 0;
        const auto c = it->second.find(counter);
        return c == it->second.end() ? 0 : c->second;
    }

    std::vector<Pair> m_pairs;
    std::map<std::string, double> m_times;
    std::map<std::string, std::map<std::string, double>> m_counters;
    std::vector<std::string> m_failures;
};

// Runs the benchmarks the command line selects and prints each pair's ratio after the table;
// `beforeShutdown` ends what the benchmarks left running before the library shuts down. The
// program's exit code: 1 when a benchmark failed (each failure named on stderr), so that its
// smoke test fails with it.
inline int runWithRatios(std::vector<RatioReporter::Pair> pairs, const std::function<void()> &beforeShutdown = {})
{
    RatioReporter reporter(std::move(pairs));
    benchmark::RunSpecifiedBenchmarks(&reporter);
    if (beforeShutdown)
        beforeShutdown();
    benchmark::Shutdown();
    return reporter.failed() ? 1 : 0;
}

} // namespace qorbench
