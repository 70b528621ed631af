// Reading a 64 MB file through a read-ahead cache stream against plain
// read() calls, both from the page cache. Prints the ratio of their times.
#include <benchmark/benchmark.h>

#include <cstdio>
#include <fcntl.h>
#include <map>
#include <string>
#include <unistd.h>
#include <vector>

#include "base/file/CacheStream.h"
#include "base/file/FileManager.h"

namespace
{
constexpr uint32_t kFileSize = 64u << 20;
constexpr uint32_t kChunk = 256u << 10;

const std::string& FilePath()
{
    static const std::string path = []
    {
        const std::string p = "/tmp/vfs-bench-" + std::to_string(getpid()) + ".bin";
        std::vector<uint8_t> bytes(kChunk);
        FILE* f = std::fopen(p.c_str(), "wb");
        for (uint32_t written = 0; written < kFileSize; written += kChunk)
        {
            for (uint32_t i = 0; i < kChunk; ++i)
                bytes[i] = static_cast<uint8_t>((written + i) * 2654435761u >> 24);
            std::fwrite(bytes.data(), 1, kChunk, f);
        }
        std::fclose(f);
        return p;
    }();
    return path;
}

// The same 256 KB reads into one buffer as the stream's consumer makes; the
// file is opened once, like the stream's.
void PlainRead(benchmark::State& state)
{
    std::vector<uint8_t> buffer(kChunk);
    const int fd = open(FilePath().c_str(), O_RDONLY);
    for (auto _ : state)
    {
        lseek(fd, 0, SEEK_SET);
        uint64_t total = 0;
        for (ssize_t n; (n = read(fd, buffer.data(), buffer.size())) > 0;)
            total += static_cast<uint64_t>(n);
        if (total != kFileSize)
            state.SkipWithError("short read");
        benchmark::DoNotOptimize(buffer.data());
    }
    close(fd);
    state.SetBytesProcessed(int64_t(state.iterations()) * kFileSize);
}

void CacheStreamRead(benchmark::State& state)
{
    FileManager* manager = FileManager::Get();
    ResolvedPath resolved;
    manager->ResolvePath("/disks/", &resolved);
    CacheStreamManager::Create(resolved.m_pDevice.Get());
    FileObject* file = manager->Open(("/c" + FilePath()).c_str(), OpenFlag_Read | OpenFlag_OpenExisting);
    CacheStream* stream = CacheStream::Create(file, 0x300000);
    std::vector<uint8_t> buffer(kChunk);
    for (auto _ : state)
    {
        CacheStreamManager::Start(stream, 0, kFileSize);
        uint64_t total = 0;
        while (total < kFileSize)
        {
            CacheStreamManager::Tick();
            const uint32_t n = CacheStreamManager::Read(stream, kChunk, buffer.data());
            total += n;
            // Nothing ready yet: sleep until the worker finishes a read.
            if (n == 0)
                CacheStreamManager::Wait(stream, 10);
        }
        benchmark::DoNotOptimize(buffer.data());
    }
    state.SetBytesProcessed(int64_t(state.iterations()) * kFileSize);
    delete stream;
    delete file;
}

BENCHMARK(PlainRead)->Unit(benchmark::kMillisecond)->UseRealTime();
BENCHMARK(CacheStreamRead)->Unit(benchmark::kMillisecond)->UseRealTime();

// Console output plus the ratio of the two times: of the mean and median
// aggregates with repetitions, else of the single runs.
class RatioReporter : public benchmark::ConsoleReporter
{
public:
    void ReportRuns(const std::vector<Run>& runs) override
    {
        ConsoleReporter::ReportRuns(runs);
        for (const Run& run : runs)
        {
            const std::string kind = run.run_type == Run::RT_Aggregate ? run.aggregate_name : "run";
            if (kind != "run" && kind != "mean" && kind != "median")
                continue;
            if (run.benchmark_name().find("PlainRead") == 0)
                m_Times[kind].first = run.GetAdjustedRealTime();
            else if (run.benchmark_name().find("CacheStreamRead") == 0)
                m_Times[kind].second = run.GetAdjustedRealTime();
        }
    }
    // Per kind of time: plain read(), cache stream.
    std::map<std::string, std::pair<double, double>> m_Times;
};
} // namespace

int main(int argc, char** argv)
{
    benchmark::Initialize(&argc, argv);
    RatioReporter reporter;
    benchmark::RunSpecifiedBenchmarks(&reporter);
    for (const auto& [kind, times] : reporter.m_Times)
        if (times.first > 0 && times.second > 0)
            std::printf("CacheStream / read() time ratio (%s): %.2f (target: at most 1.5)\n", kind.c_str(),
                        times.second / times.first);
    std::remove(FilePath().c_str());
    benchmark::Shutdown();
    return 0;
}
