// Reading a 64 MB file through a read-ahead cache stream against plain
// read() calls, both from the page cache. Each runs in a fresh process kept
// on two cores and then on one (the stream's worker thread and its consumer
// then share the core); prints the ratio of their times for each, with the
// stream's bytes copied out and taken in place.
#include <benchmark/benchmark.h>

#include <cstdio>
#include <fcntl.h>
#include <string>
#include <unistd.h>
#include <vector>

#include "BenchProcess.h"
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

// The consumer copies each piece into its buffer (Read), or takes it where
// it lies in the cache (Borrow): then, as with read(), the file's bytes
// reach the consumer's memory in one copy, the worker's.
template <bool Borrowed> void StreamRead(benchmark::State& state)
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
            uint32_t n = 0;
            if (Borrowed)
            {
                const uint8_t* data = nullptr;
                n = CacheStreamManager::Borrow(stream, kChunk, &data);
                benchmark::DoNotOptimize(data);
            }
            else
                n = CacheStreamManager::Read(stream, kChunk, buffer.data());
            total += n;
            // Nothing ready yet: sleep until the worker finishes a read.
            if (n == 0)
                CacheStreamManager::Wait(stream, 10);
        }
        CacheStreamManager::GiveBack(stream);
        benchmark::DoNotOptimize(buffer.data());
    }
    state.SetBytesProcessed(int64_t(state.iterations()) * kFileSize);
    delete stream;
    delete file;
}

void CacheStreamRead(benchmark::State& state)
{
    StreamRead<false>(state);
}

void CacheStreamBorrow(benchmark::State& state)
{
    StreamRead<true>(state);
}

BENCHMARK(PlainRead)->Unit(benchmark::kMillisecond)->UseRealTime();
BENCHMARK(CacheStreamRead)->Unit(benchmark::kMillisecond)->UseRealTime();
BENCHMARK(CacheStreamBorrow)->Unit(benchmark::kMillisecond)->UseRealTime();

} // namespace

int main(int argc, char** argv)
{
    if (bench::ChildMain(argc, argv, [] { std::remove(FilePath().c_str()); }))
        return 0;
    bench::TakeFilter(argc, argv);
    struct Row
    {
        int cores;
        double target;
        double ratio[2];
    };
    const char* const kinds[2] = {"CacheStreamRead", "CacheStreamBorrow"};
    std::vector<Row> rows;
    for (const Row& row : {Row{2, 1.3, {}}, Row{1, 1.5, {}}})
    {
        if (bench::CoreCount() < row.cores)
            continue;
        Row measured = row;
        const double plain = bench::Pick(bench::RunChild("^PlainRead", "PlainRead", row.cores, argc, argv));
        for (int k = 0; k < 2; ++k)
        {
            const double stream =
                bench::Pick(bench::RunChild(std::string("^") + kinds[k] + "(/|$)", kinds[k], row.cores, argc, argv));
            measured.ratio[k] = plain > 0 && stream > 0 ? stream / plain : 0;
        }
        rows.push_back(measured);
    }
    std::printf("\n");
    for (const Row& row : rows)
    {
        const char* cores = row.cores > 1 ? "s" : "";
        std::printf("CacheStream / read() time ratio, %d core%s, copied out (Read): %.2f (target: at most %.1f)\n",
                    row.cores, cores, row.ratio[0], row.target);
        std::printf("CacheStream / read() time ratio, %d core%s, in place (Borrow): %.2f (target: at most %.1f)\n",
                    row.cores, cores, row.ratio[1], row.target);
    }
    return 0;
}
