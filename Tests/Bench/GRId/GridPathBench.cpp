// Way searches across a 256 x 256-cell grid with wall segments, against a
// plain A* over the same cells (binary heap, octile distance, the same eight
// neighbours and corner rule, no limits): searches per second of each.
#include "GRIDstruct.h"
#include "GridWriter.h"
#include "LOAdefs.h"
#include "OBJgameobject.h"

#include <benchmark/benchmark.h>

#include <algorithm>
#include <cmath>
#include <cstdint>
#include <queue>
#include <stdexcept>
#include <vector>

namespace
{
constexpr int Edge = 16;
constexpr int Blocks = 16;
constexpr int Side = Edge * Blocks;
constexpr int NumSearches = 256;

struct Search
{
    int sx, sy, gx, gy;
};

struct Fixture
{
    // One byte per cell, row by row, so cell (3, 2) is at 2 * 256 + 3 = 515. Bit 0x20 marks a
    // wall; other values make a cell dearer to enter, and 0 is plain ground. PlainAStar reads this
    // array directly, while the engine's grid is encoded from it below.
    std::vector<uint8_t> cells = std::vector<uint8_t>(Side * Side, 0);
    std::vector<Search> searches;
    GRID_tdst_Grid* grid = nullptr;
    OBJ_tdst_GameObject* object = nullptr;

    Fixture()
    {
        // The fixed seed gives the same walls and searches in every run, so timings can be
        // compared.
        uint32_t seed = 12345;
        auto next = [&seed](int n)
        {
            seed = seed * 1103515245u + 12345u;
            // The upper half of the seed is used because the low bits of such a generator repeat
            // after short periods. The result lies in 0 to n - 1.
            return static_cast<int>((seed >> 16) % static_cast<uint32_t>(n));
        };
        // Wall segments up to 12 cells long, across and down, and costly patches.
        for (int i = 0; i < 900; ++i)
        {
            const int x = next(Side), y = next(Side), length = 2 + next(11);
            const bool across = next(2) != 0;
            for (int k = 0; k < length; ++k)
            {
                const int cx = across ? x + k : x, cy = across ? y : y + k;
                // A segment that runs over the far edge is cut off there; x and y are never
                // negative, so the lower bounds need no test.
                if (cx < Side && cy < Side)
                    cells[cy * Side + cx] = 0x20;
            }
        }
        // Costs are 1 to 20, below 0x20, so a patch never becomes a wall. One that lands on a wall
        // cell replaces the wall.
        for (int i = 0; i < 300; ++i)
            cells[next(Side) * Side + next(Side)] = static_cast<uint8_t>(1 + next(20));
        // Draws until 256 searches are accepted. A goal lies at most 20 cells from its start on
        // each axis and may be the start itself; both ends must be plain ground, and the bounds
        // are tested before the goal's cell is read.
        while (searches.size() < NumSearches)
        {
            Search s{next(Side), next(Side), 0, 0};
            s.gx = s.sx + next(41) - 20;
            s.gy = s.sy + next(41) - 20;
            if (s.gx < 0 || s.gy < 0 || s.gx >= Side || s.gy >= Side || cells[s.sy * Side + s.sx] ||
                cells[s.gy * Side + s.gx])
                continue;
            searches.push_back(s);
        }

        std::vector<std::vector<fix::GridRun>> records;
        fix::GridFile file;
        file.BlocksX = file.BlocksY = file.WindowWidth = file.WindowHeight = Blocks;
        file.Edge = Edge;
        // Blocks go out row by row, and so do the cells inside each. Cell (4, 3) of block (2, 1)
        // is read from (16 + 3) * 256 + 32 + 4 = 4900.
        for (int by = 0; by < Blocks; ++by)
            for (int bx = 0; bx < Blocks; ++bx)
            {
                std::vector<uint8_t> block;
                for (int y = 0; y < Edge; ++y)
                    for (int x = 0; x < Edge; ++x)
                        block.push_back(cells[(by * Edge + y) * Side + bx * Edge + x]);
                records.push_back(fix::EncodeGridBlock(block));
            }
        const fix::GridCellData data = fix::WriteCellData(records);
        file.BlockTable = data.Offsets;
        const std::vector<uint8_t> bytes = fix::WriteGrid(file);
        LOA_Init();
        uint32_t key = 0;
        grid = GRID_ReadGrid(bytes.data(), static_cast<uint32_t>(bytes.size()), &key);
        if (!grid)
            throw std::runtime_error("the bench grid did not load");
        grid->pst_Data = GRID_ReadCellData(data.Bytes.data(), static_cast<uint32_t>(data.Bytes.size()));
        GRID_Reset(grid);
        object = OBJ_GameObject_Create(0);
    }
};

// Both benchmarks call this ahead of their timed loops, so the grid is built once, outside the
// measured time, and both search the same cells.
Fixture& GetFixture()
{
    static Fixture fixture;
    return fixture;
}

void BM_GridShortWay(benchmark::State& state)
{
    Fixture& f = GetFixture();
    static MATH_tdst_Vector way[1100];
    int64_t found = 0;
    for (auto _ : state)
        for (const Search& s : f.searches)
        {
            // The half moves a cell's index to the middle of its interval: cell 3 becomes 3.5.
            const MATH_tdst_Vector from{s.sx + 0.5f, s.sy + 0.5f, 0.0f};
            const MATH_tdst_Vector to{s.gx + 0.5f, s.gy + 0.5f, 0.0f};
            const int n = GRID_ShortWay(f.object, f.grid, f.grid, &from, &to, way, 0, 0, 1000.0f, Side, 1000);
            found += n > 0;
            benchmark::DoNotOptimize(way[0]);
        }
    state.SetItemsProcessed(int64_t(state.iterations()) * NumSearches);
    // Searches that found a way per pass, out of 256; the reference reports the same counter, so
    // the two can be set side by side.
    state.counters["found"] = static_cast<double>(found) / static_cast<double>(state.iterations());
}

// The reference: a textbook A* with its own arrays; the cells a search
// touched are reset after it, as the engine's search does.
int PlainAStar(const std::vector<uint8_t>& cells, const Search& s, std::vector<float>& g, std::vector<int>& parent,
               std::vector<uint8_t>& closed, std::vector<int>& touched)
{
    // The four straight steps come first and the four diagonals after them; the k >= 4 tests below
    // depend on this order.
    static constexpr int Dx[8] = {0, 1, 0, -1, -1, 1, 1, -1};
    static constexpr int Dy[8] = {-1, 0, 1, 0, -1, -1, 1, 1};
    auto blocked = [&](int x, int y)
    { return x < 0 || y < 0 || x >= Side || y >= Side || (cells[y * Side + x] & 0x20); };
    auto h = [&](int x, int y)
    {
        // For an offset of 3 by 1 this gives 3 + 0.414 = 3.414, one diagonal and two straight
        // steps. No step costs less than its length, so the estimate never exceeds the true cost.
        const float dx = std::fabs(float(x - s.gx)), dy = std::fabs(float(y - s.gy));
        return std::max(dx, dy) + 0.41421356f * std::min(dx, dy);
    };
    auto done = [&](int result)
    {
        // Undoes only the listed cells instead of clearing all 65536. The parents can stay, since
        // a cell's parent is written before it is followed.
        for (int c : touched)
            g[c] = 1e30f, closed[c] = 0;
        touched.clear();
        return result;
    };
    using Entry = std::pair<float, int>;
    std::priority_queue<Entry, std::vector<Entry>, std::greater<Entry>> open;
    const int start = s.sy * Side + s.sx, goal = s.gy * Side + s.gx;
    g[start] = 0.0f;
    parent[start] = -1;
    touched.push_back(start);
    open.push({h(s.sx, s.sy), start});
    while (!open.empty())
    {
        const int c = open.top().second;
        open.pop();
        // A cell whose cost improves is pushed again rather than moved in the heap, so older
        // entries turn up later and are dropped here.
        if (closed[c])
            continue;
        closed[c] = 1;
        if (c == goal)
        {
            int n = 0;
            // Counts both ends, so a start equal to its goal gives 1 and 0 is left to mean that no
            // way exists.
            for (int p = goal; p != -1; p = parent[p])
                ++n;
            return done(n);
        }
        const int cx = c % Side, cy = c / Side;
        for (int k = 0; k < 8; ++k)
        {
            const int nx = cx + Dx[k], ny = cy + Dy[k];
            // A diagonal step needs both straight neighbours beside it open, so a way cannot cut a
            // wall's corner.
            if (blocked(nx, ny) || (k >= 4 && (blocked(cx + Dx[k], cy) || blocked(cx, cy + Dy[k]))))
                continue;
            const int n = ny * Side + nx;
            // A diagonal into a cell of cost 8 takes 1.414 * (1 + 8 / 8) = 2.83.
            const float step = (k >= 4 ? 1.41421356f : 1.0f) * (1.0f + float(cells[n] & 0x3F) / 8.0f);
            if (!closed[n] && g[c] + step < g[n])
            {
                // The exact comparison holds because the same literal fills the array; it lists
                // each cell once, on its first visit.
                if (g[n] == 1e30f)
                    touched.push_back(n);
                g[n] = g[c] + step;
                parent[n] = c;
                open.push({g[n] + h(nx, ny), n});
            }
        }
    }
    return done(0);
}

void BM_PlainAStarReference(benchmark::State& state)
{
    Fixture& f = GetFixture();
    // PlainAStar expects every cost at 1e30 and every closed mark at 0 on entry, and leaves them
    // so for the next search.
    std::vector<float> g(Side * Side, 1e30f);
    std::vector<int> parent(Side * Side);
    std::vector<uint8_t> closed(Side * Side, 0);
    std::vector<int> touched;
    int64_t found = 0;
    for (auto _ : state)
        for (const Search& s : f.searches)
        {
            const int n = PlainAStar(f.cells, s, g, parent, closed, touched);
            found += n > 0;
            benchmark::DoNotOptimize(n);
        }
    state.SetItemsProcessed(int64_t(state.iterations()) * NumSearches);
    state.counters["found"] = static_cast<double>(found) / static_cast<double>(state.iterations());
}
} // namespace

BENCHMARK(BM_GridShortWay)->Unit(benchmark::kMillisecond);
BENCHMARK(BM_PlainAStarReference)->Unit(benchmark::kMillisecond);

BENCHMARK_MAIN();
