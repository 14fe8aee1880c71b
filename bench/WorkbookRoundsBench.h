#pragma once
// The main of a bench that reads one workbook in fresh processes of its own executable (started
// again with "--round <workbook>") against xlsx2csv converting the same file: each round a fresh
// process on both sides, timed whole, both cold alike after one untimed round each; nine rounds a
// side, taking turns; medians.

#include "BenchRatios.h"

#include <QCoreApplication>
#include <QString>

#include <benchmark/benchmark.h>

#include <cstring>
#include <functional>
#include <string>
#include <utility>
#include <vector>

namespace bench {

struct WorkbookRounds {
    const char* oursName;       // the names of the two runs in the table
    const char* referenceName;
    std::function<int(const QString& workbook)> round;  // one round of ours; its exit status
    std::function<QString()> workbook;                   // writes the workbook once; its path
    std::function<void(const RatioReporter&)> report;    // the GOAL line of the two runs
};

inline int RunWorkbookRounds(int argc, char** argv, const WorkbookRounds& rounds)
{
    QCoreApplication app(argc, argv);
    if (argc == 3 && std::strcmp(argv[1], "--round") == 0)
        return rounds.round(QString::fromLocal8Bit(argv[2]));
    InterleavedArguments arguments(argc, argv);
    benchmark::Initialize(arguments.count(), arguments.values());
    const std::string workbook = rounds.workbook().toStdString();
    const std::vector<std::string> ours{OwnExecutable(), "--round", workbook};
    const std::vector<std::string> reference{"xlsx2csv", workbook};
    if (!FirstRoundsRan({ours, reference}))
        return 1;
    for (const auto& [name, side] : {std::pair{rounds.oursName, ours}, std::pair{rounds.referenceName, reference}})
        benchmark::RegisterBenchmark(name, [side = side](benchmark::State& state) { RunProcesses(state, side); })
            ->Unit(benchmark::kMillisecond)
            ->Iterations(1)
            ->Repetitions(9)
            ->ReportAggregatesOnly(true)
            ->UseManualTime();
    RatioReporter reporter;
    benchmark::RunSpecifiedBenchmarks(&reporter);
    rounds.report(reporter);
    benchmark::Shutdown();
    return 0;
}

}  // namespace bench
