#pragma once
// What every side-by-side bench shares: the CPU time of the process (and of the tools it
// starts), reported per iteration as "cpu_ms" beside the wall time, and a console reporter that
// keeps both so the ratio of our road to its reference can be printed after the table.

#include <QElapsedTimer>
#include <QProcess>
#include <QStringList>
#include <benchmark/benchmark.h>
#include <fcntl.h>
#include <spawn.h>
#include <sys/resource.h>
#include <sys/wait.h>
#include <unistd.h>

#include <algorithm>
#include <chrono>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <fstream>
#include <map>
#include <string>
#include <vector>

extern char** environ;

namespace bench {

// One line per goal, the line scripts/bench gathers from every bench:
//   GOAL <name> | ours <t> | reference <t> | ratio <r> | goal <= <limit> | met
// The ratio is ours / reference; the goal bounds it from above ("at most") or below ("at least").
// how says how the two were timed when it is not the same work the same way (e.g. "ours in
// process, pdftoppm as a process").
struct Goal {
    enum class Bound { AtMost, AtLeast };
    Bound bound = Bound::AtMost;
    double limit = 1.0;

    static Goal AtMost(double limit) { return {Bound::AtMost, limit}; }
    static Goal AtLeast(double limit) { return {Bound::AtLeast, limit}; }
    // "at most 1.2", "at least 5 per request": the bound and the first number after it.
    static bool Parse(const char* text, Goal& goal)
    {
        if (!text) return false;
        const bool atMost = std::strncmp(text, "at most ", 8) == 0;
        const bool atLeast = std::strncmp(text, "at least ", 9) == 0;
        if (!atMost && !atLeast) return false;
        char* end = nullptr;
        const double limit = std::strtod(text + (atMost ? 8 : 9), &end);
        if (end == text + (atMost ? 8 : 9)) return false;
        goal = {atMost ? Bound::AtMost : Bound::AtLeast, limit};
        return true;
    }
    bool met(double ratio) const { return bound == Bound::AtMost ? ratio <= limit : ratio >= limit; }
};

// What the machine was like when a figure was taken: its transparent huge page mode, left as
// the machine has it (the word in brackets of the kernel's setting), and its load averages.
inline std::string MachineNote()
{
    std::string mode = "unknown";
    std::ifstream setting("/sys/kernel/mm/transparent_hugepage/enabled");
    std::string line;
    if (std::getline(setting, line)) {
        const auto open = line.find('['), close = line.find(']');
        if (open != std::string::npos && close != std::string::npos && close > open)
            mode = line.substr(open + 1, close - open - 1);
    }
    std::string load = "unknown";
    std::ifstream loads("/proc/loadavg");
    double one = 0, five = 0, fifteen = 0;
    if (loads >> one >> five >> fifteen) {
        char text[64];
        std::snprintf(text, sizeof text, "%.1f %.1f %.1f", one, five, fifteen);
        load = text;
    }
    return "huge pages " + mode + ", load " + load;
}

// The GOAL line of two timings whose ratio first / second the goal bounds.
// cpuRatio, when given (above 0), is the same ratio on CPU time, which a busy machine spoils less.
inline void PrintGoalLine(const std::string& name, const char* firstLabel, double first, const char* secondLabel,
                          double second, const char* unit, Goal goal, const char* how = nullptr, double cpuRatio = 0)
{
    const double ratio = second > 0 ? first / second : 0.0;
    char cpu[48] = "";
    if (cpuRatio > 0)
        std::snprintf(cpu, sizeof cpu, " | CPU time ratio %.2f", cpuRatio);
    std::printf("GOAL %s | %s %.3f %s | %s %.3f %s | ratio %.2f | goal %s %.2f | %s%s%s%s | %s\n", name.c_str(), firstLabel,
                first, unit, secondLabel, second, unit, ratio, goal.bound == Goal::Bound::AtMost ? "<=" : ">=",
                goal.limit, first > 0 && second > 0 && goal.met(ratio) ? "met" : "not met", how ? " | " : "", how ? how : "",
                cpu, MachineNote().c_str());
    std::fflush(stdout);
}

// The GOAL line of our road against its reference: the ratio is ours / reference.
inline void PrintGoal(const std::string& name, double ours, double reference, const char* unit, Goal goal,
                      const char* how = nullptr, double cpuRatio = 0)
{
    PrintGoalLine(name, "ours", ours, "reference", reference, unit, goal, how, cpuRatio);
}

// The GOAL line of an absolute bound on how much longer ours takes than the reference, where a
// ratio of two small figures would say little:
//   GOAL <name> | ours <t> | reference <t> | over by <d> | goal <= <limit> over | met
inline void PrintExcessGoal(const std::string& name, double ours, double reference, const char* unit, double limit,
                            const char* how = nullptr)
{
    const double over = ours - reference;
    std::printf("GOAL %s | ours %.3f %s | reference %.3f %s | over by %.3f %s | goal <= %.3f %s over | %s%s%s | %s\n", name.c_str(), ours,
                unit, reference, unit, over, unit, limit, unit, reference > 0 && over <= limit ? "met" : "not met", how ? " | " : "",
                how ? how : "", MachineNote().c_str());
    std::fflush(stdout);
}

// The GOAL line of a figure against a fixed budget (a frame time against 16 ms): the ratio is
// figure / budget, and the goal holds it at most 1.
inline void PrintBudgetGoal(const std::string& name, const char* label, double figure, double budget, const char* unit,
                            const char* how = nullptr)
{
    PrintGoalLine(name, label, figure, "budget", budget, unit, Goal::AtMost(1.0), how);
}

// A part of our road's time that its reference does not do (a sync, a process of our own), timed
// alone and printed on its own line beside our total, so that a ratio can be read with it;
// scripts/bench gathers these lines with the GOAL lines:
//   PART <name> | <figure> <unit> | of ours <total> <unit> (<share>%) | <how>
inline void PrintPartLine(const std::string& name, double figure, const char* unit, double total, const char* how = nullptr)
{
    std::printf("PART %s | %.3f %s | of ours %.3f %s (%.0f%%)%s%s\n", name.c_str(), figure, unit, total, unit,
                total > 0 ? 100.0 * figure / total : 0.0, how ? " | " : "", how ? how : "");
    std::fflush(stdout);
}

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

// Runs a command-line tool once, its output thrown away; its wall seconds. ok says whether it ran
// to a zero exit.
inline double TimeTool(const QString& program, const QStringList& arguments, bool* ok = nullptr)
{
    QElapsedTimer timer;
    timer.start();
    QProcess tool;
    tool.setStandardOutputFile(QProcess::nullDevice());
    tool.start(program, arguments);
    const bool done = tool.waitForFinished(300000) && tool.exitStatus() == QProcess::NormalExit && tool.exitCode() == 0;
    if (ok) *ok = done;
    return double(timer.nsecsElapsed()) / 1e9;
}

// Runs a program as a fresh process, its standard output thrown away, and returns the wall
// seconds from its start to its end, the start counted whole. ok says whether it ran to a zero
// exit, cpuSeconds takes the CPU time it spent. The same launcher serves both sides of a bench,
// so neither pays for a heavier one.
// input, when given, is the file its standard input reads.
inline double TimeProcess(const std::vector<std::string>& arguments, bool* ok = nullptr, double* cpuSeconds = nullptr,
                          const std::string& input = {})
{
    std::vector<char*> argv;
    for (const std::string& argument : arguments)
        argv.push_back(const_cast<char*>(argument.c_str()));
    argv.push_back(nullptr);
    posix_spawn_file_actions_t actions;
    posix_spawn_file_actions_init(&actions);
    posix_spawn_file_actions_addopen(&actions, 1, "/dev/null", O_WRONLY, 0);
    if (!input.empty())
        posix_spawn_file_actions_addopen(&actions, 0, input.c_str(), O_RDONLY, 0);
    const auto start = std::chrono::steady_clock::now();
    pid_t child = -1;
    int status = 0;
    rusage usage{};
    const bool done = posix_spawnp(&child, argv[0], &actions, nullptr, argv.data(), environ) == 0
        && wait4(child, &status, 0, &usage) == child && WIFEXITED(status) && WEXITSTATUS(status) == 0;
    const double seconds = std::chrono::duration<double>(std::chrono::steady_clock::now() - start).count();
    posix_spawn_file_actions_destroy(&actions);
    if (ok) *ok = done;
    if (cpuSeconds)
        *cpuSeconds = usage.ru_utime.tv_sec + usage.ru_stime.tv_sec + (usage.ru_utime.tv_usec + usage.ru_stime.tv_usec) / 1e6;
    return seconds;
}

// One fresh process per iteration, timed whole by hand (UseManualTime), its CPU time reported.
inline void RunProcesses(benchmark::State& state, const std::vector<std::string>& arguments, const std::string& input = {})
{
    const double cpuStart = CpuSeconds(RUSAGE_CHILDREN);
    for (auto _ : state) {
        bool ok = false;
        state.SetIterationTime(TimeProcess(arguments, &ok, nullptr, input));
        if (!ok)
            state.SkipWithError(("failed: " + arguments.front()).c_str());
    }
    ReportCpu(state, CpuSeconds(RUSAGE_CHILDREN) - cpuStart);
}

// One untimed round of each side, so that all find their files and programs in the page cache
// before the timed rounds; false, saying which on the errors, when one failed.
inline bool FirstRoundsRan(const std::vector<std::vector<std::string>>& sides)
{
    for (const std::vector<std::string>& side : sides) {
        bool ok = false;
        TimeProcess(side, &ok);
        if (!ok) {
            std::fprintf(stderr, "a first round failed: %s\n", side.front().c_str());
            return false;
        }
    }
    return true;
}

// The path of this bench's own executable, whose rounds run as fresh processes of it.
inline std::string OwnExecutable()
{
    char path[4096];
    const ssize_t length = readlink("/proc/self/exe", path, sizeof path - 1);
    return length > 0 ? std::string(path, std::size_t(length)) : std::string();
}

// The median wall seconds of a tool's start: runs on an input that costs it next to nothing.
inline double ToolStartSeconds(const QString& program, const QStringList& arguments, int runs = 11)
{
    std::vector<double> seconds;
    for (int run = 0; run < runs; ++run)
        seconds.push_back(TimeTool(program, arguments));
    std::sort(seconds.begin(), seconds.end());
    return seconds[seconds.size() / 2];
}

// One run of the tool per iteration, timed by hand (UseManualTime) less its start, so the tool is
// timed on the work alone, as our in-process road is.
inline void RunToolLessStart(benchmark::State& state, const QString& program, const QStringList& arguments, double startSeconds)
{
    for (auto _ : state) {
        bool ok = false;
        const double seconds = TimeTool(program, arguments, &ok) - startSeconds;
        state.SetIterationTime(seconds > 1e-6 ? seconds : 1e-6);
        if (!ok)
            state.SkipWithError("tool failed");
    }
}

// The body once per iteration, timed by hand (UseManualTime), as RunToolLessStart's side is.
template <typename Body>
void TimeEachRound(benchmark::State& state, Body body)
{
    for (auto _ : state) {
        QElapsedTimer timer;
        timer.start();
        body();
        state.SetIterationTime(double(timer.nsecsElapsed()) / 1e9);
    }
}

class RatioReporter : public benchmark::ConsoleReporter {
public:
    void ReportRuns(const std::vector<Run>& runs) override
    {
        for (const Run& run : runs) {
            // A repeated run counts by its median; its other summaries are only printed.
            if (run.run_type == Run::RT_Aggregate && run.aggregate_name != "median")
                continue;
            m_wall[run.run_name.function_name] = run.GetAdjustedRealTime();
            const auto cpu = run.counters.find("cpu_ms");
            if (cpu != run.counters.end())
                m_cpu[run.run_name.function_name] = cpu->second.value;
        }
        ConsoleReporter::ReportRuns(runs);
    }

    // Prints "numerator / denominator = r (wall time; goal)" and the same for the CPU time when
    // both runs reported it. Runs that did not take place print nothing. A goal that reads
    // "at most N" or "at least N" is also printed as a GOAL line on the wall times.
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
        Goal parsed;
        const auto n = m_wall.find(numerator);
        const auto d = m_wall.find(denominator);
        if (Goal::Parse(goal, parsed) && n != m_wall.end() && d != m_wall.end())
            PrintGoalLine(std::string(numerator) + " / " + denominator, numerator, n->second, denominator, d->second,
                          "(wall)", parsed, nullptr, cpuRatio(numerator, denominator));
    }
    // The wall time of a run as the table printed it; 0 when the run did not take place.
    double wall(const char* name) const
    {
        const auto found = m_wall.find(name);
        return found == m_wall.end() ? 0.0 : found->second;
    }
    // The CPU time a run reported (its "cpu_ms" per iteration); 0 when it did not.
    double cpu(const char* name) const
    {
        const auto found = m_cpu.find(name);
        return found == m_cpu.end() ? 0.0 : found->second;
    }
    // numerator / denominator on the CPU time the runs reported; 0 when either did not.
    double cpuRatio(const char* numerator, const char* denominator) const
    {
        const auto n = m_cpu.find(numerator);
        const auto d = m_cpu.find(denominator);
        return n == m_cpu.end() || d == m_cpu.end() || d->second <= 0 ? 0.0 : n->second / d->second;
    }

private:
    std::map<std::string, double> m_wall;
    std::map<std::string, double> m_cpu;
};

// The command line with the flag that makes the rounds of repeated runs take turns in a shuffled
// order, so that no run has the process's first, coldest rounds to itself.
class InterleavedArguments {
public:
    InterleavedArguments(int argc, char** argv) : m_arguments(argv, argv + argc)
    {
        m_arguments.insert(m_arguments.begin() + (argc > 0 ? 1 : 0), m_flag.data());
        m_count = int(m_arguments.size());
    }
    int* count() { return &m_count; }
    char** values() { return m_arguments.data(); }

private:
    std::string m_flag = "--benchmark_enable_random_interleaving=true";
    std::vector<char*> m_arguments;
    int m_count = 0;
};

}  // namespace bench
