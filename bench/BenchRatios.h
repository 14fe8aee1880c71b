#pragma once
// What every side-by-side bench shares: the CPU time of the process (and of the tools it
// starts), reported per iteration as "cpu_ms" beside the wall time, and a console reporter that
// keeps both so the ratio of our road to its reference can be printed after the table.

#include <QProcess>
#include <QStringList>
#include <benchmark/benchmark.h>
#include <sys/resource.h>

#include <cstdio>
#include <map>
#include <string>
#include <vector>

namespace bench {

// CPU seconds (user and system) of RUSAGE_SELF or RUSAGE_CHILDREN.
inline double CpuSeconds(int who)
{
    rusage usage{};
    getrusage(who, &usage);
    return usage.ru_utime.tv_sec + usage.ru_stime.tv_sec + (usage.ru_utime.tv_usec + usage.ru_stime.tv_usec) / 1e6;
}

// CPU seconds of this process and the children it has waited for.
inline double TreeCpuSeconds() { return CpuSeconds(RUSAGE_SELF) + CpuSeconds(RUSAGE_CHILDREN); }

// The machine may be busy with other work, so the CPU time spent is the fairer comparison; it is
// reported per iteration beside the wall time.
inline void ReportCpu(benchmark::State& state, double seconds)
{
    state.counters["cpu_ms"] = benchmark::Counter(seconds * 1000.0 / double(state.iterations()));
}

// Runs a command-line tool once per iteration, its output thrown away, and reports the CPU time
// it spent.
inline void RunTool(benchmark::State& state, const QString& program, const QStringList& arguments)
{
    const double start = CpuSeconds(RUSAGE_CHILDREN);
    for (auto _ : state) {
        QProcess tool;
        tool.setStandardOutputFile(QProcess::nullDevice());
        tool.start(program, arguments);
        if (!tool.waitForFinished(300000) || tool.exitCode() != 0)
            state.SkipWithError("tool failed");
    }
    ReportCpu(state, CpuSeconds(RUSAGE_CHILDREN) - start);
}

class RatioReporter : public benchmark::ConsoleReporter {
public:
    void ReportRuns(const std::vector<Run>& runs) override
    {
        for (const Run& run : runs) {
            m_wall[run.run_name.function_name] = run.GetAdjustedRealTime();
            const auto cpu = run.counters.find("cpu_ms");
            if (cpu != run.counters.end())
                m_cpu[run.run_name.function_name] = cpu->second.value;
        }
        ConsoleReporter::ReportRuns(runs);
    }

    // Prints "numerator / denominator = r (wall time; goal)" and the same for the CPU time when
    // both runs reported it. Runs that did not take place print nothing.
    void PrintRatio(const char* numerator, const char* denominator, const char* goal = nullptr) const
    {
        for (const auto* table : {&m_wall, &m_cpu}) {
            const auto n = table->find(numerator);
            const auto d = table->find(denominator);
            if (n == table->end() || d == table->end() || d->second <= 0)
                continue;
            std::printf("%s / %s = %.2f (%s time%s%s)\n", numerator, denominator, n->second / d->second,
                        table == &m_wall ? "wall" : "CPU", goal ? "; goal " : "", goal ? goal : "");
        }
    }

private:
    std::map<std::string, double> m_wall;
    std::map<std::string, double> m_cpu;
};

}  // namespace bench
