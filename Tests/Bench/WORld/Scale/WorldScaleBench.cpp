// Cost per object of loading, attaching and freeing a world at 500, 2 000,
// 8 000 and 16 000 objects, and of attaching as many objects made at run
// time (copies, as scripts make them) to a loaded world; each size in a fresh
// process of its own.
//
// One resolve pass queues a request per object of an object list, and the
// loader's request ring holds fewer than 5 000: larger worlds get their
// objects in several lists of at most 4 000. The first list comes with the
// world file through WOR_LoadWorld; each further one is read by the object
// list reader into the same world and its objects prepared and attached as
// WOR_LoadWorld does with its own.
#include "BIGfiles.h"
#include "BenchObjectFile.h"
#include "BenchProcess.h"
#include "BigFileWriter.h"
#include "GaoWriter.h"
#include "LOAdefs.h"
#include "ListFileWriter.h"
#include "OBJgameobject.h"
#include "OBJstruct.h"
#include "WORfile.h"
#include "WORloading.h"
#include "WORmerge.h"
#include "WORobjects.h"
#include "WORstruct.h"
#include "WorldFileWriter.h"

#include <benchmark/benchmark.h>
#include <time.h>
#include <unistd.h>

#include <algorithm>
#include <chrono>
#include <cstdio>
#include <filesystem>
#include <regex>
#include <stdexcept>
#include <string>
#include <vector>

namespace
{
constexpr uint32_t ListSize = 4000;
constexpr uint32_t WorldKey = 0x0A200000;
constexpr uint32_t FirstListKey = 0x0A200100;
constexpr uint32_t FirstObject = 0x0A300000;
constexpr int Sizes[] = {500, 2000, 8000, 16000};

uint32_t ListCount(uint32_t objects)
{
    return (objects + ListSize - 1) / ListSize;
}

struct Fixture
{
    std::filesystem::path path;
    uint32_t objects;

    explicit Fixture(uint32_t count) : objects(count)
    {
        path = std::filesystem::temp_directory_path() / ("bench_scale_" + std::to_string(getpid()) + ".bf");
        fix::BigFileWriter writer;
        fix::WowFile wow;
        wow.Name = "Scale";
        wow.ObjectCapacity = count;
        wow.ObjectListKey = FirstListKey;
        writer.AddFile(WorldKey, fix::WriteWow(wow));
        for (uint32_t list = 0; list < ListCount(count); ++list)
        {
            std::vector<uint32_t> keys;
            for (uint32_t i = list * ListSize; i < std::min(count, (list + 1) * ListSize); ++i)
                keys.push_back(FirstObject + i);
            writer.AddFile(FirstListKey + list, fix::WriteKeyList(keys));
        }
        for (uint32_t i = 0; i < count; ++i)
            writer.AddFile(FirstObject + i, fix::WriteGao(bench::ObjectFile(i, FirstObject)));
        writer.WriteTo(path);
    }
    ~Fixture() { std::filesystem::remove(path); }

    std::string WindowsPath() const
    {
        std::string windows = "C:" + path.string();
        std::replace(windows.begin(), windows.end(), '/', '\\');
        return windows;
    }
};

WOR_tdst_World* LoadWorld(uint32_t objects)
{
    WOR_tdst_World* w = WOR_LoadWorld(WorldKey, 1);
    if (!w)
        throw std::runtime_error("the world did not load");
    WOR_tdst_World* previous = WOR_gpst_CurrentWorld;
    WOR_gpst_CurrentWorld = w;
    for (uint32_t list = 1; list < ListCount(objects); ++list)
    {
        const uint32_t first = TAB_EndIndex(&w->st_AllWorldObjects);
        WOR_gpst_WorldBeingRead = w;
        LOA_MakeFileRef(FirstListKey + list, nullptr, OBJ_ReadObjectList, LOA_C_MustExist | LOA_C_DontRegister);
        LOA_Resolve();
        const TAB_tdst_Table* t = &w->st_AllWorldObjects;
        for (uint32_t i = first; i < TAB_EndIndex(t); ++i)
        {
            const uint32_t word = TAB_PairTable_First(t)[i].ul_Ptr;
            if (TAB_IsFreeOrEmpty(word))
                continue;
            OBJ_tdst_GameObject* o = host::FromAddr32<OBJ_tdst_GameObject>(word);
            o->ul_StatusFlags |= OBJ_C_StatusFlag_Present;
            WOR_PrepareLoadedObject(w, o, 1, WOR_C_AddListed);
        }
    }
    WOR_gpst_CurrentWorld = previous;
    if (w->st_AllWorldObjects.ul_NbElems != objects)
        throw std::runtime_error("the world lacks objects");
    return w;
}

// Load (read, prepare, attach, start) and free, each timed; items: objects.
void BM_LoadAndFreeWorld(benchmark::State& state)
{
    const auto objects = static_cast<uint32_t>(state.range(0));
    const Fixture fixture(objects);
    BIG_Open(fixture.WindowsPath().c_str());
    double loadNs = 0;
    double freeNs = 0;
    for (auto _ : state)
    {
        const auto start = std::chrono::steady_clock::now();
        LOA_Init();
        WOR_tdst_World* w = LoadWorld(objects);
        const auto loaded = std::chrono::steady_clock::now();
        WOR_FreeWorld(w);
        LOA_Close();
        const auto freed = std::chrono::steady_clock::now();
        loadNs += std::chrono::duration<double, std::nano>(loaded - start).count();
        freeNs += std::chrono::duration<double, std::nano>(freed - loaded).count();
    }
    BIG_Close();
    const double items = double(state.iterations()) * objects;
    state.counters["load_ns_per_object"] = loadNs / items;
    state.counters["free_ns_per_object"] = freeNs / items;
    state.SetItemsProcessed(int64_t(items));
}
BENCHMARK(BM_LoadAndFreeWorld)->Arg(500)->Arg(2000)->Arg(8000)->Arg(16000)->Unit(benchmark::kMillisecond);

double ThreadSeconds()
{
    timespec t{};
    clock_gettime(CLOCK_THREAD_CPUTIME_ID, &t);
    return double(t.tv_sec) + double(t.tv_nsec) * 1e-9;
}

// Copies of the three kinds of object of a small loaded world, made without
// attaching them; only their attach to the world is timed. Items: objects.
// The attach of 500 takes microseconds: the median of five runs, each timed
// on the thread's own clock, which other programs on the machine leave alone.
void BM_AttachRunTimeObjects(benchmark::State& state)
{
    constexpr uint32_t Sources = 3;
    const auto objects = static_cast<uint32_t>(state.range(0));
    const Fixture fixture(Sources);
    BIG_Open(fixture.WindowsPath().c_str());
    std::vector<OBJ_tdst_GameObject*> copies(objects);
    for (auto _ : state)
    {
        LOA_Init();
        WOR_tdst_World* w = LoadWorld(Sources);
        OBJ_tdst_GameObject* sources[Sources];
        for (uint32_t i = 0; i < Sources; ++i)
            sources[i] = host::FromAddr32<OBJ_tdst_GameObject>(TAB_PairTable_First(&w->st_AllWorldObjects)[i].ul_Ptr);
        for (uint32_t i = 0; i < objects; ++i)
            copies[i] = OBJ_GameObject_Duplicate(w, sources[i % Sources], 0, 0, nullptr);
        WOR_tdst_World* previous = WOR_gpst_CurrentWorld;
        WOR_gpst_CurrentWorld = w;
        const double start = ThreadSeconds();
        for (OBJ_tdst_GameObject* o : copies)
            WOR_AttachObject(w, o);
        const double attached = ThreadSeconds();
        WOR_gpst_CurrentWorld = previous;
        state.SetIterationTime(attached - start);
        if (w->st_AllWorldObjects.ul_NbElems != objects + Sources)
            throw std::runtime_error("the copies did not join the world");
        WOR_FreeWorld(w);
        LOA_Close();
    }
    BIG_Close();
    state.SetItemsProcessed(int64_t(state.iterations()) * objects);
}
BENCHMARK(BM_AttachRunTimeObjects)
    ->Arg(500)
    ->Arg(2000)
    ->Arg(8000)
    ->Arg(16000)
    ->Repetitions(5)
    ->UseManualTime()
    ->Unit(benchmark::kMillisecond);

// Each size of a case in a fresh process: ns per object by size.
std::vector<std::pair<int, double>> RunSizes(const std::string& base, const std::regex& only, int argc, char** argv)
{
    std::vector<std::pair<int, double>> rows;
    for (int size : Sizes)
    {
        const std::string name = base + "/" + std::to_string(size);
        if (std::regex_search(name, only))
            rows.push_back({size, bench::Pick(bench::RunChild("^" + name + "(/|$)", name, 0, argc, argv))});
    }
    return rows;
}

void PrintRows(const char* title, const std::vector<std::pair<int, double>>& rows)
{
    if (rows.empty() || rows.front().second <= 0)
        return;
    std::printf("\n%s, ns per object, each size in a fresh process\n", title);
    for (const auto& [size, ns] : rows)
        std::printf("%6d objects  %9.1f ns  %5.2fx the smallest size\n", size, ns, ns / rows.front().second);
    std::printf("(target: at most 1.3x)\n");
}
} // namespace

int main(int argc, char** argv)
{
    if (bench::ChildMain(argc, argv))
        return 0;
    const std::regex only(bench::TakeFilter(argc, argv));
    const auto load = RunSizes("BM_LoadAndFreeWorld", only, argc, argv);
    const auto attach = RunSizes("BM_AttachRunTimeObjects", only, argc, argv);
    PrintRows("Load, attach and free", load);
    PrintRows("Attach of objects made at run time", attach);
    return 0;
}
