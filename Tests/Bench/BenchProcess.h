// Runs each benchmark of a program in a fresh process of its own, so that the
// state one case leaves in a heap cannot change the next case's time, and
// optionally on a given number of cores.
//
// The program's main calls bench::ChildMain first; in the parent it returns
// false and the program drives children through bench::RunChild.
#pragma once

#include <benchmark/benchmark.h>

#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <map>
#include <sched.h>
#include <string>
#include <unistd.h>
#include <vector>

namespace bench
{
// Console output plus one machine line a result: "@time <name> <kind> <ns>".
class ChildReporter : public benchmark::ConsoleReporter
{
public:
    ChildReporter() : ConsoleReporter(OO_Tabular) {}
    void ReportRuns(const std::vector<Run>& runs) override
    {
        ConsoleReporter::ReportRuns(runs);
        for (const Run& run : runs)
        {
            const std::string kind = run.run_type == Run::RT_Aggregate ? run.aggregate_name : "run";
            if (kind != "run" && kind != "mean" && kind != "median")
                continue;
            // Per item where the case counts items, else per iteration.
            double ns = run.GetAdjustedRealTime() * 1e9 / benchmark::GetTimeUnitMultiplier(run.time_unit);
            const auto items = run.counters.find("items_per_second");
            if (items != run.counters.end() && items->second.value > 0)
                ns = 1e9 / items->second.value;
            std::printf("@time %s %s %.6f\n", run.run_name.str().c_str(), kind.c_str(), ns);
            std::fflush(stdout);
        }
    }
};

// Keeps the process on the last `count` cores it may use (the first ones
// tend to serve the machine's interrupts).
inline bool UseCores(int count)
{
    cpu_set_t allowed;
    if (sched_getaffinity(0, sizeof(allowed), &allowed) != 0)
        return false;
    cpu_set_t chosen;
    CPU_ZERO(&chosen);
    int taken = 0;
    for (int cpu = CPU_SETSIZE - 1; cpu >= 0 && taken < count; --cpu)
    {
        if (CPU_ISSET(cpu, &allowed))
        {
            CPU_SET(cpu, &chosen);
            ++taken;
        }
    }
    return taken == count && sched_setaffinity(0, sizeof(chosen), &chosen) == 0;
}

// In a child (started with --bench-child): takes --bench-cores=N, runs the
// benchmarks its filter selects, calls `atEnd` and ends the process; returns
// false in the parent.
inline bool ChildMain(int argc, char** argv, void (*atEnd)() = nullptr)
{
    bool child = false;
    std::vector<char*> rest;
    for (int i = 0; i < argc; ++i)
    {
        if (std::strcmp(argv[i], "--bench-child") == 0)
            child = true;
        else if (std::strncmp(argv[i], "--bench-cores=", 14) == 0)
        {
            if (!UseCores(std::atoi(argv[i] + 14)))
            {
                std::fprintf(stderr, "cannot keep the process on %s cores\n", argv[i] + 14);
                std::exit(2);
            }
        }
        else
            rest.push_back(argv[i]);
    }
    if (!child)
        return false;
    int count = static_cast<int>(rest.size());
    rest.push_back(nullptr);
    benchmark::Initialize(&count, rest.data());
    ChildReporter reporter;
    benchmark::RunSpecifiedBenchmarks(&reporter);
    benchmark::Shutdown();
    if (atEnd)
        atEnd();
    // No exit routines: the heaps' leak reports of what the framework keeps
    // would only clutter the output.
    std::fflush(stdout);
    std::_Exit(0);
}

// Times by result kind ("run", "mean", "median") of one child run.
using Times = std::map<std::string, double>;

// The parent's own --benchmark_filter (empty: every case), taken out of the
// arguments handed to the children.
inline std::string TakeFilter(int& argc, char** argv)
{
    std::string filter;
    int kept = 0;
    for (int i = 0; i < argc; ++i)
    {
        if (std::strncmp(argv[i], "--benchmark_filter=", 19) == 0)
            filter = argv[i] + 19;
        else
            argv[kept++] = argv[i];
    }
    argc = kept;
    return filter;
}

// Runs the benchmarks whose full name matches `filter` in a fresh child on
// `cores` cores (0: as many as this process has); passes the child's console
// output through and returns the times of the benchmark named `name`.
inline Times RunChild(const std::string& filter, const std::string& name, int cores, int argc, char** argv)
{
    char self[4096] = {};
    if (readlink("/proc/self/exe", self, sizeof(self) - 1) <= 0)
        return {};
    std::string command = std::string("'") + self + "' --bench-child --benchmark_filter='" + filter + "'";
    if (cores > 0)
        command += " --bench-cores=" + std::to_string(cores);
    for (int i = 1; i < argc; ++i)
        command += std::string(" '") + argv[i] + "'";
    Times times;
    FILE* out = popen(command.c_str(), "r");
    if (!out)
        return times;
    char line[1024];
    while (std::fgets(line, sizeof(line), out))
    {
        char runName[512], kind[32];
        double ns = 0;
        if (std::sscanf(line, "@time %511s %31s %lf", runName, kind, &ns) == 3)
        {
            // The name as given, or followed by the run's own suffixes ("/real_time").
            const size_t n = name.size();
            if (std::strncmp(runName, name.c_str(), n) == 0 && (runName[n] == 0 || runName[n] == '/'))
                times[kind] = ns;
        }
        else
            std::fputs(line, stdout);
    }
    pclose(out);
    return times;
}

// The time to compare: the median with repetitions, else the mean, else the single run.
inline double Pick(const Times& times)
{
    for (const char* kind : {"median", "mean", "run"})
    {
        const auto it = times.find(kind);
        if (it != times.end())
            return it->second;
    }
    return 0;
}

inline int CoreCount()
{
    cpu_set_t allowed;
    return sched_getaffinity(0, sizeof(allowed), &allowed) == 0 ? CPU_COUNT(&allowed) : 0;
}
} // namespace bench
