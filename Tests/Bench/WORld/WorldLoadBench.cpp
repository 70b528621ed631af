// Loads a world of 2 000 objects from a speed-mode stream (decoded, every
// object built, attached and started), against reading the same stored
// stream bytes with plain read() calls: the limit the disk gives.
#include "BIGfiles.h"
#include "BenchObjectFile.h"
#include "BigFileWriter.h"
#include "BigStreamWriter.h"
#include "GaoWriter.h"
#include "LOAdefs.h"
#include "ListFileWriter.h"
#include "WORfile.h"
#include "WORmerge.h"
#include "WorldFileWriter.h"
#include "Ptr32.h"

#include <benchmark/benchmark.h>
#include <fcntl.h>
#include <unistd.h>

#include <algorithm>
#include <filesystem>
#include <stdexcept>
#include <string>
#include <vector>

namespace
{
constexpr uint32_t NumObjects = 2000;
constexpr uint32_t WorldKey = 0x0A100000;
// Object keys run from FirstObject to FirstObject + 1999 (0x0A1107CF), so they meet neither the
// world's key nor the list's, which is one above the world's.
constexpr uint32_t ListKey = WorldKey + 1;
constexpr uint32_t FirstObject = 0x0A110000;

// Writes the big file in the constructor and deletes it in the destructor. It also keeps where the
// stored stream lies in that file, so the plain read can cover exactly the same bytes.
struct Fixture
{
    std::filesystem::path path;
    uint32_t streamPosition = 0;
    uint32_t streamSize = 0;

    Fixture()
    {
        // The process id keeps two runs at the same time from writing over each other's file.
        path = std::filesystem::temp_directory_path() / ("bench_world_" + std::to_string(getpid()) + ".bf");
        fix::WowFile wow;
        wow.Name = "Bench";
        wow.ObjectCapacity = NumObjects;
        wow.ObjectListKey = ListKey;
        std::vector<uint32_t> keys;
        for (uint32_t i = 0; i < NumObjects; ++i)
            keys.push_back(FirstObject + i);
        fix::BigStreamWriter stream;
        stream.AddFile(WorldKey, fix::WriteWow(wow, fix::DataForm::Stream));
        stream.AddFile(ListKey, fix::WriteKeyList(keys, fix::DataForm::Stream));
        // Object i must get the same key here as in the list above, since the list names the
        // objects by key alone.
        for (uint32_t i = 0; i < NumObjects; ++i)
            stream.AddFile(FirstObject + i, fix::WriteGao(bench::ObjectFile(i, FirstObject), fix::DataForm::Stream));
        const std::vector<uint8_t> stored = stream.Build();
        fix::BigFileWriter writer;
        const uint32_t streamKey = fix::BigWorldStreamKey(WorldKey);
        writer.AddRaw(streamKey, stored);
        // The built image is needed only to look up the stream's offset; the file itself comes
        // from WriteTo on the same writer.
        const fix::BigFileImage image = writer.Build();
        writer.WriteTo(path);
        streamPosition = image.PositionOf(streamKey);
        streamSize = static_cast<uint32_t>(stored.size());
    }
    ~Fixture() { std::filesystem::remove(path); }
};

// Built on the first call and then shared, so the benchmarks of one run use one file, which goes
// when the static is destroyed at normal exit.
Fixture& GetFixture()
{
    static Fixture fixture;
    return fixture;
}

// Loads the world from its stream once an iteration; the free is not timed.
template <class Load> void LoadFromStream(benchmark::State& state, Load load)
{
    Fixture& fixture = GetFixture();
    BIG_CreateDiskCache();
    // BIG_Open is given a Windows style path: /tmp/a.bf becomes C:\tmp\a.bf.
    std::string windowsPath = "C:" + fixture.path.string();
    std::replace(windowsPath.begin(), windowsPath.end(), '/', '\\');
    BIG_Open(windowsPath.c_str());
    BIG_gb_SpeedModeAllowed = 1;
    for (auto _ : state)
    {
        LOA_Init();
        BIG_SpeedMode_Start(WorldKey, false);
        WOR_tdst_World* world = load();
        // Speed mode ends before the result is checked, so its stop counts in the timed part, as
        // its start does.
        BIG_SpeedMode_Stop();
        if (!world)
            throw std::runtime_error("the world did not load");
        state.PauseTiming();
        WOR_FreeWorld(world);
        LOA_Close();
        state.ResumeTiming();
    }
    BIG_gb_SpeedModeAllowed = 0;
    BIG_Close();
    state.SetItemsProcessed(int64_t(state.iterations()) * NumObjects);
    // Bytes are those stored in the stream, not the decoded ones, so the rate compares directly
    // with the plain read.
    state.SetBytesProcessed(int64_t(state.iterations()) * fixture.streamSize);
}

// Read, prepared, attached and started.
void BM_LoadWorldFromStream(benchmark::State& state)
{
    LoadFromStream(state, [] { return WOR_LoadWorld(WorldKey, 1); });
}

// The read alone: world file, object list and objects out of the stream,
// nothing attached to any table.
void BM_ReadWorldFromStream(benchmark::State& state)
{
    LoadFromStream(state,
                   []
                   {
                       uint32_t address = 0;
                       // The address is filled in through the pointer, so it is read only after
                       // LOA_Resolve.
                       LOA_MakeFileRef(WorldKey, &address, WOR_ReadWow, LOA_C_MustExist);
                       LOA_Resolve();
                       return host::FromAddr32<WOR_tdst_World>(address);
                   });
}

void BM_PlainReadOfTheStream(benchmark::State& state)
{
    Fixture& fixture = GetFixture();
    std::vector<uint8_t> buffer(fixture.streamSize);
    for (auto _ : state)
    {
        const int fd = open(fixture.path.c_str(), O_RDONLY);
        // Seeking to the stream leaves the rest of the big file out of the measurement.
        if (fd < 0 || lseek(fd, fixture.streamPosition, SEEK_SET) < 0)
            throw std::runtime_error("cannot open the fixture");
        size_t done = 0;
        while (done < buffer.size())
        {
            // One read() may return less than asked, so each call continues at done: after 60 of
            // 100 bytes it asks for the last 40. Zero means the file ended early and fails like an
            // error, which also keeps the loop from running forever.
            const ssize_t got = read(fd, buffer.data() + done, buffer.size() - done);
            if (got <= 0)
                throw std::runtime_error("short read");
            done += size_t(got);
        }
        close(fd);
        benchmark::DoNotOptimize(buffer.data());
    }
    state.SetItemsProcessed(int64_t(state.iterations()) * NumObjects);
    state.SetBytesProcessed(int64_t(state.iterations()) * fixture.streamSize);
}
} // namespace

BENCHMARK(BM_LoadWorldFromStream)->Unit(benchmark::kMillisecond);
BENCHMARK(BM_ReadWorldFromStream)->Unit(benchmark::kMillisecond);
BENCHMARK(BM_PlainReadOfTheStream)->Unit(benchmark::kMillisecond);

BENCHMARK_MAIN();
