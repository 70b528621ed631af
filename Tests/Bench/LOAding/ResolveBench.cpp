// Resolves and loads 10 000 small resources by key from a fixture bigfile,
// against a plain reader of the same file: a hash map from key to position
// and two pread() calls per file. Both copy each file into a main-heap block.
#include "BIGfiles.h"
#include "BigFileWriter.h"
#include "LOAdefs.h"
#include "Ptr32.h"
#include "base/memory/Allocator.h"

#include <benchmark/benchmark.h>
#include <fcntl.h>
#include <unistd.h>

#include <algorithm>
#include <cstring>
#include <filesystem>
#include <stdexcept>
#include <string>
#include <unordered_map>
#include <vector>

namespace
{
constexpr uint32_t NumResources = 10000;
constexpr uint32_t FirstKey = 0x0A000000;
// Must stay within the ring's 4999 pending requests. 10 000 resources make four batches.
constexpr uint32_t Batch = 2500;

struct Fixture
{
    // The process id in the name keeps concurrent runs apart, and the destructor deletes the file.
    std::filesystem::path path;
    fix::BigFileImage image;

    Fixture()
    {
        path = std::filesystem::temp_directory_path() / ("bench_loading_" + std::to_string(getpid()) + ".bf");
        fix::BigFileWriter writer;
        std::vector<uint8_t> data;
        for (uint32_t i = 0; i < NumResources; ++i)
        {
            // 16 to 112 bytes each.
            data.assign(16 + (i * 37) % 97, static_cast<uint8_t>(i));
            // Keys are 3 apart, so the key range has gaps. ShuffledKeys() must use the same step,
            // or its keys would not be found.
            writer.AddFile(FirstKey + i * 3, data);
        }
        writer.SetEntriesPerFat(1000);
        // The image is kept because BM_PlainReader builds its key-to-position map from the
        // entries.
        image = writer.Build();
        writer.WriteTo(path);
    }
    ~Fixture() { std::filesystem::remove(path); }
};

Fixture& GetFixture()
{
    // One file serves both benchmarks. It is written on the first call and removed when the
    // program exits.
    static Fixture fixture;
    return fixture;
}

// Keys in an order that is not the file's.
std::vector<uint32_t> ShuffledKeys()
{
    std::vector<uint32_t> keys;
    // 7919 shares no factor with 10 000, so each index comes up exactly once: 0, 7919, 5838, 3757
    // and so on. The largest product, 9999 * 7919, still fits in 32 bits.
    for (uint32_t i = 0; i < NumResources; ++i)
        keys.push_back(FirstKey + ((i * 7919) % NumResources) * 3);
    return keys;
}

// The callback handed to LOA_MakeFileRef(). It returns the 32-bit address of a new main-heap
// block, which the benchmark must release with nok::Free().
uint32_t CopyFile(uint32_t position)
{
    uint32_t length = 0;
    const void* data = BIG_ReadFile(position, &length, true);
    // A zero length still asks for one byte, so an empty file also gets a block with an address.
    void* block = Allocator::MallocOrThrow(nok::GetMainAllocator(), length ? length : 1);
    std::memcpy(block, data, length);
    return host::Addr32(block);
}

void BM_LoaderResolve(benchmark::State& state)
{
    Fixture& fixture = GetFixture();
    BIG_CreateDiskCache();
    // The reader takes the path the Windows way.
    std::string windowsPath = "C:" + fixture.path.string();
    // For example /tmp/x.bf becomes C:\tmp\x.bf.
    std::replace(windowsPath.begin(), windowsPath.end(), '/', '\\');
    BIG_Open(windowsPath.c_str());
    const std::vector<uint32_t> keys = ShuffledKeys();
    // Sized up front and not resized later, since the requests hold pointers to its elements until
    // they are resolved.
    std::vector<uint32_t> addresses(NumResources);
    for (auto _ : state)
    {
        // Each iteration starts the loader afresh. This call is timed, while the matching
        // LOA_Close() falls in the paused part.
        LOA_Init();
        // The ring holds 4999 pending requests: queue and resolve in batches.
        for (uint32_t i = 0; i < NumResources; ++i)
        {
            LOA_MakeFileRef(keys[i], &addresses[i], CopyFile, LOA_C_MustExist);
            // Fires at i = 2499, 4999, 7499 and 9999. The second test flushes a last, shorter
            // batch if the count stops being a multiple of Batch.
            if ((i + 1) % Batch == 0 || i + 1 == NumResources)
                LOA_Resolve();
        }
        benchmark::DoNotOptimize(addresses.data());
        state.PauseTiming();
        for (uint32_t address : addresses)
        {
            // The loader drops the address before the block behind it is freed.
            LOA_DeleteAddress(address);
            nok::Free(host::FromAddr32<void>(address));
        }
        LOA_Close();
        state.ResumeTiming();
    }
    BIG_Close();
    state.SetItemsProcessed(static_cast<int64_t>(state.iterations()) * NumResources);
}

void BM_PlainReader(benchmark::State& state)
{
    Fixture& fixture = GetFixture();
    const int fd = open(fixture.path.c_str(), O_RDONLY);
    if (fd < 0)
        throw std::runtime_error("cannot open the fixture");
    // Filled before the loop, so only the lookups are timed, not the building of the map.
    std::unordered_map<uint32_t, uint32_t> positions;
    for (const auto& entry : fixture.image.Entries)
        positions.emplace(entry.Key, entry.Position);
    const std::vector<uint32_t> keys = ShuffledKeys();
    std::vector<uint32_t> addresses(NumResources);
    std::vector<uint8_t> buffer;
    for (auto _ : state)
    {
        std::unordered_map<uint32_t, uint32_t> loaded; // position -> address, as the loader shares them
        for (uint32_t i = 0; i < NumResources; ++i)
        {
            const uint32_t position = positions.at(keys[i]);
            // A single hash lookup both finds and reserves the slot. The file is read only when
            // the position is new in this iteration.
            auto [it, fresh] = loaded.try_emplace(position, 0);
            if (fresh)
            {
                uint32_t length = 0;
                // A file is stored as a four-byte length followed by its data, hence the second
                // read at position + 4.
                if (pread(fd, &length, 4, position) != 4)
                    throw std::runtime_error("short read");
                // Resizing keeps the capacity, so the buffer stops allocating once it has held the
                // largest file.
                buffer.resize(length);
                if (pread(fd, buffer.data(), length, position + 4) != static_cast<ssize_t>(length))
                    throw std::runtime_error("short read");
                void* block = Allocator::MallocOrThrow(nok::GetMainAllocator(), length ? length : 1);
                std::memcpy(block, buffer.data(), length);
                it->second = host::Addr32(block);
            }
            addresses[i] = it->second;
        }
        benchmark::DoNotOptimize(addresses.data());
        state.PauseTiming();
        for (uint32_t address : addresses)
            nok::Free(host::FromAddr32<void>(address));
        state.ResumeTiming();
    }
    close(fd);
    state.SetItemsProcessed(static_cast<int64_t>(state.iterations()) * NumResources);
}
} // namespace

BENCHMARK(BM_LoaderResolve)->Unit(benchmark::kMillisecond);
BENCHMARK(BM_PlainReader)->Unit(benchmark::kMillisecond);

BENCHMARK_MAIN();
