// Decoding a 32 MB compressed stream against the LZO library's own
// decompressor on the same blocks (the limit): block decoding alone, and the
// whole speed-mode read of the stream from a bigfile through the disk cache.
#include "BIGfiles.h"
#include "BigCompressWriter.h"
#include "BigFileWriter.h"
#include "BigStreamWriter.h"

#include <benchmark/benchmark.h>
#include <lzo/lzo1x.h>

#include <cstring>
#include <random>
#include <string>
#include <sys/stat.h>
#include <unistd.h>

namespace
{
constexpr size_t kStreamBytes = 32u << 20;
constexpr uint32_t kFileSize = 0x10000 - 12; // one 64 KB record per file

// Text-like data that LZO1X compresses about 2 to 3 times.
std::vector<uint8_t> MakeData(size_t n)
{
    static const char* words[] = {"world", "object", "script", "matrix", "vector", "texture", "light",
                                  "sound", "event",  "track",  "key",    "loader", "stream",  "frame"};
    std::mt19937 gen(42);
    std::vector<uint8_t> v;
    v.reserve(n);
    while (v.size() < n)
    {
        const char* w = words[gen() % 14];
        v.insert(v.end(), w, w + std::strlen(w));
        v.push_back(uint8_t(' '));
        if (gen() % 5 == 0)
            for (int i = 0; i < 4; ++i)
                v.push_back(uint8_t(gen()));
    }
    v.resize(n);
    return v;
}

struct Fixture
{
    fix::BigStreamWriter Stream;
    std::vector<uint8_t> Blocks; // the stream without its length word
    std::vector<uint8_t> Bytes;  // the stream as stored
    size_t Decoded = 0;

    Fixture()
    {
        const std::vector<uint8_t> data = MakeData(kStreamBytes);
        for (size_t at = 0; at + kFileSize <= data.size(); at += kFileSize)
            Stream.AddFile(uint32_t(0x1000 + at / kFileSize), std::span<const uint8_t>(data.data() + at, kFileSize));
        Bytes = Stream.Build();
        Blocks.assign(Bytes.begin() + 4, Bytes.end());
        Decoded = Stream.Content().size();
    }
};

Fixture& Data()
{
    static Fixture f;
    return f;
}

uint32_t Le32(const uint8_t* p)
{
    uint32_t v;
    std::memcpy(&v, p, 4);
    return v;
}

// The library's own decoder over the same payloads, into a 1 MB buffer.
template <bool Safe> void BM_LzoLibrary(benchmark::State& state)
{
    Fixture& f = Data();
    std::vector<uint8_t> out(BIG_DecodedBufferSize);
    lzo_init();
    for (auto _ : state)
    {
        size_t used = 0;
        for (const uint8_t* p = f.Blocks.data(); Le32(p) != 0;)
        {
            const uint32_t d = Le32(p), s = Le32(p + 4) & 0x7FFFFFFF;
            if (used + d > out.size())
                used = 0;
            if (s < d)
            {
                lzo_uint n = d;
                if (Safe)
                    lzo1x_decompress_safe(p + 8, s, out.data() + used, &n, nullptr);
                else
                    lzo1x_decompress(p + 8, s, out.data() + used, &n, nullptr);
            }
            else
                std::memcpy(out.data() + used, p + 8, d);
            used += d;
            p += 8 + s;
        }
        benchmark::DoNotOptimize(out.data());
    }
    state.SetBytesProcessed(int64_t(state.iterations()) * int64_t(f.Decoded));
}
BENCHMARK(BM_LzoLibrary<true>)->Name("LzoLibrary_safe")->Unit(benchmark::kMillisecond);
BENCHMARK(BM_LzoLibrary<false>)->Name("LzoLibrary_unchecked")->Unit(benchmark::kMillisecond);

// The block decoder as the stream reader drives it: everything that fits the
// 1 MB buffer, then the buffer starts over.
void BM_BlockDecoder(benchmark::State& state)
{
    Fixture& f = Data();
    std::vector<uint8_t> out(BIG_DecodedBufferSize);
    BIG_gb_Compressed = 1;
    const uint8_t* end = f.Blocks.data() + f.Blocks.size();
    for (auto _ : state)
    {
        size_t produced = 0;
        const uint8_t* p = f.Blocks.data();
        while (p < end)
        {
            BIGcomp_tdst_State s{p, out.data(), 0};
            const uint8_t* next = BIGcomp_DecodeAllAvailableBlocks(&s, end, int32_t(out.size()));
            produced += s.ul_Produced;
            if (next == p)
                break;
            p = next;
        }
        if (produced != f.Decoded)
            state.SkipWithError("decoded size differs");
        benchmark::DoNotOptimize(out.data());
    }
    state.SetBytesProcessed(int64_t(state.iterations()) * int64_t(f.Decoded));
}
BENCHMARK(BM_BlockDecoder)->Unit(benchmark::kMillisecond);

// The whole speed-mode read: the stream from a bigfile on disk (in the page
// cache after the first pass) through the disk cache, file by file.
void BM_SpeedModeStream(benchmark::State& state)
{
    Fixture& f = Data();
    const std::string dir = "/tmp/varek-bench-" + std::to_string(getpid());
    const std::string linuxPath = dir + "/Varek.BF";
    std::string windowsPath = "C:" + linuxPath;
    for (char& c : windowsPath)
        if (c == '/')
            c = '\\';
    mkdir(dir.c_str(), 0755);
    fix::BigFileWriter w;
    w.AddRaw(fix::BigWorldStreamKey(0x01000001), f.Bytes);
    w.WriteTo(linuxPath);
    BIG_CreateDiskCache();
    BIG_Open(windowsPath.c_str());
    BIG_gb_SpeedModeAllowed = 1;
    LOA_SetFetchAnyKey(true);
    const uint32_t files = uint32_t(kStreamBytes / kFileSize);
    for (auto _ : state)
    {
        BIG_SpeedMode_Start(0x01000001, false);
        for (uint32_t i = 0; i < files; ++i)
        {
            uint32_t length = 0;
            benchmark::DoNotOptimize(LOA_FetchFile(&length));
        }
        BIG_SpeedMode_Stop();
    }
    state.SetBytesProcessed(int64_t(state.iterations()) * int64_t(f.Decoded));
    BIG_Close();
    unlink(linuxPath.c_str());
    rmdir(dir.c_str());
}
BENCHMARK(BM_SpeedModeStream)->Unit(benchmark::kMillisecond);
} // namespace

BENCHMARK_MAIN();
