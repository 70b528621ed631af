// Best-first way search over a grid's window, and ways across two grids
// joined by link cells.
#include "GRIDstruct.h"

#include "AIobject.h"
#include "OBJhierarchy.h"

#include <cmath>

#if defined(__SSE2__)
#include <emmintrin.h>
#endif

namespace
{
constexpr int MaxOpen = 1000;
constexpr int MaxClosed = 2000;
constexpr int MaxLinks = 10;
// Bits of a link cell's code: such a cell lets a way through the grid's wall
// when the second grid is free there.
constexpr uint8_t LinkBits = 0x0C;

struct OpenEntry
{
    GRID_tdst_WorkCell* pst_Cell;
    int16_t w_X;
    int16_t w_Y;
};

struct ClosedEntry
{
    int16_t w_X;
    int16_t w_Y;
};

OpenEntry GRID_gast_OpenList[MaxOpen];
// The cost of each open entry, beside the list: picking the cheapest scans
// this array rather than reaching into the work records.
float GRID_gaf_OpenCost[MaxOpen];
ClosedEntry GRID_gast_ClosedList[MaxClosed];

constexpr int NeighbourX[8] = {0, 1, 0, -1, -1, 1, 1, -1};
constexpr int NeighbourY[8] = {-1, 0, 1, 0, -1, -1, 1, 1};
// The two orthogonal cells beside each diagonal, as indices above.
constexpr int SideA[8] = {0, 0, 0, 0, 3, 0, 1, 2};
constexpr int SideB[8] = {0, 0, 0, 0, 0, 1, 2, 3};

bool Blocked(const GRID_tdst_Grid* g, int x, int y)
{
    return (GRID_GetWindowCell(g, x, y) & GRID_C_Blocked) != 0;
}

// A cell known to lie in the window.
uint8_t InWindow(const GRID_tdst_Grid* g, int x, int y)
{
    return g->puc_Window.Get()[y * GRID_WindowCellsX(g) + x];
}

// Index of the cheapest open entry, the first one among equals. Costs are
// never NaN, so the smallest value is found first and then its first place.
int CheapestOpen(int count)
{
    const float* cost = GRID_gaf_OpenCost;
    float least = cost[0];
#if defined(__SSE2__)
    int i = 0;
    if (count >= 8)
    {
        __m128 m = _mm_loadu_ps(cost);
        for (i = 4; i + 4 <= count; i += 4)
            m = _mm_min_ps(m, _mm_loadu_ps(cost + i));
        m = _mm_min_ps(m, _mm_shuffle_ps(m, m, _MM_SHUFFLE(1, 0, 3, 2)));
        m = _mm_min_ps(m, _mm_shuffle_ps(m, m, _MM_SHUFFLE(2, 3, 0, 1)));
        least = _mm_cvtss_f32(m);
    }
    for (; i < count; ++i)
        least = cost[i] < least ? cost[i] : least;
#else
    for (int i = 1; i < count; ++i)
        least = cost[i] < least ? cost[i] : least;
#endif
    int at = 0;
    while (cost[at] != least)
        ++at;
    return at;
}

MATH_tdst_Vector Normalized(float x, float y)
{
    const float length = std::sqrt(x * x + y * y);
    if (length == 0.0f)
        return {0.0f, 0.0f, 0.0f};
    return {x / length, y / length, 0.0f};
}

// The cell of a position after the window conversion (clamped) when the
// position is on the grid.
void CellOf(const GRID_tdst_Grid* g, const MATH_tdst_Vector* p, int* x, int* y)
{
    if (GRID_PositionToCell(g, p, x, y))
        GRID_CellToWindow(g, x, y);
}

bool SameCell(const GRID_tdst_Grid* g, const MATH_tdst_Vector* a, const MATH_tdst_Vector* b)
{
    int ax, ay, bx, by;
    CellOf(g, a, &ax, &ay);
    CellOf(g, b, &bx, &by);
    return ax == bx && ay == by;
}

struct Link
{
    int x;
    int y;
};

int CollectLinks(const GRID_tdst_Grid* g, uint8_t code, Link* out)
{
    int n = 0;
    for (int y = 0; y < GRID_WindowCellsY(g) && n < MaxLinks; ++y)
        for (int x = 0; x < GRID_WindowCellsX(g) && n < MaxLinks; ++x)
        {
            const uint8_t cell = GRID_GetWindowCell(g, x, y);
            if ((cell & GRID_C_Static) && (cell & 0x0F) == code)
                out[n++] = {x, y};
        }
    return n;
}

// A cell of the second grid at window coordinates of the first: both grids
// are read at the same place.
bool BlockedIn(const GRID_tdst_Grid* grid, const GRID_tdst_Grid* second, int x, int y)
{
    return ((second == grid ? InWindow(grid, x, y) : GRID_GetWindowCell(second, x, y)) & GRID_C_Blocked) != 0;
}

// The search from the start cell to the goal cell over the grid's window;
// the way's points as the result, or 0 when the goal was not reached. The
// second grid's walls block too, and when it differs, the grid's own walls
// give way at its link cells (bits 2 and 3).
int Search(OBJ_tdst_GameObject* object, GRID_tdst_Grid* grid, GRID_tdst_Grid* second, int sx, int sy, int gx, int gy,
           MATH_tdst_Vector* way, int radius, int maxPoints)
{
    MATH_tdst_Vector sight{0.0f, 0.0f, 0.0f};
    OBJ_GetSight(object, &sight);
    const int w = GRID_WindowCellsX(grid);
    const int h = GRID_WindowCellsY(grid);

    int openCount = 1;
    int closedCount = 0;
    GRID_tdst_WorkCell* start = GRID_GetWorkCell(grid, sx, sy);
    start->uc_State = GRID_C_WorkOpen;
    start->f_Cost = 0.0f;
    start->w_ParentX = -1;
    start->w_ParentY = -1;
    GRID_gast_OpenList[0] = {start, static_cast<int16_t>(sx), static_cast<int16_t>(sy)};
    GRID_gaf_OpenCost[0] = 0.0f;
    const MATH_tdst_Vector goalDir = Normalized(static_cast<float>(gx - sx), static_cast<float>(gy - sy));

    bool found = false;
    bool stop = false;
    while (!found && !stop)
    {
        const int best = CheapestOpen(openCount);
        const OpenEntry current = GRID_gast_OpenList[best];
        current.pst_Cell->uc_State = GRID_C_WorkClosed;
        if (closedCount >= MaxClosed)
            break;
        GRID_gast_ClosedList[closedCount++] = {current.w_X, current.w_Y};
        GRID_gast_OpenList[best] = GRID_gast_OpenList[--openCount];
        GRID_gaf_OpenCost[best] = GRID_gaf_OpenCost[openCount];
        const int cx = current.w_X;
        const int cy = current.w_Y;
        if (cx == gx && cy == gy)
            found = true;

        for (int k = 0; k < 8 && !stop; ++k)
        {
            const int nx = cx + NeighbourX[k];
            const int ny = cy + NeighbourY[k];
            if (nx < 0 || nx >= w || std::abs(nx - sx) > radius || ny < 0 || ny >= h || std::abs(ny - sy) > radius)
                continue;
            // The neighbour is in the window, and so are the two cells beside
            // a diagonal step.
            if (k >= 4 && (BlockedIn(grid, second, cx + NeighbourX[SideA[k]], cy + NeighbourY[SideA[k]]) ||
                           BlockedIn(grid, second, cx + NeighbourX[SideB[k]], cy + NeighbourY[SideB[k]])))
                continue;
            const uint8_t cell = InWindow(grid, nx, ny);
            if (second != grid && BlockedIn(grid, second, nx, ny))
                continue;
            if ((cell & GRID_C_Blocked) && (second == grid || !(cell & LinkBits)))
                continue;
            GRID_tdst_WorkCell* record = GRID_GetWorkCell(grid, nx, ny);
            if (record->uc_State == GRID_C_WorkClosed)
                continue;
            float cost = static_cast<float>(std::abs(gy - ny) + std::abs(gx - nx));
            if (nx != sx || ny != sy)
            {
                const MATH_tdst_Vector v = Normalized(static_cast<float>(nx - sx), static_cast<float>(ny - sy));
                cost += std::fabs(1.0f - (v.x * sight.x + v.y * sight.y)) * 20.0f +
                        std::fabs(1.0f - (v.x * goalDir.x + v.y * goalDir.y)) * 30.0f;
            }
            cost += 10.0f * static_cast<float>((cell & GRID_C_CostMask) + (InWindow(grid, cx, cy) & GRID_C_CostMask)) +
                    current.pst_Cell->f_Cost;
            if (record->uc_State == GRID_C_WorkOpen)
            {
                if (cost < record->f_Cost)
                {
                    int at = 0;
                    while (GRID_gast_OpenList[at].pst_Cell != record)
                        ++at;
                    GRID_gaf_OpenCost[at] = cost;
                    record->f_Cost = cost;
                    record->w_ParentX = static_cast<int16_t>(cx);
                    record->w_ParentY = static_cast<int16_t>(cy);
                }
            }
            else if (openCount >= MaxOpen)
                stop = true;
            else
            {
                record->uc_State = GRID_C_WorkOpen;
                record->f_Cost = cost;
                record->w_ParentX = static_cast<int16_t>(cx);
                record->w_ParentY = static_cast<int16_t>(cy);
                GRID_gaf_OpenCost[openCount] = cost;
                GRID_gast_OpenList[openCount++] = {record, static_cast<int16_t>(nx), static_cast<int16_t>(ny)};
            }
        }
        if (openCount == 0)
            break;
    }

    for (int i = 0; i < closedCount; ++i)
        GRID_GetWorkCell(grid, GRID_gast_ClosedList[i].w_X, GRID_gast_ClosedList[i].w_Y)->uc_State = 0;
    for (int i = 0; i < openCount; ++i)
        GRID_gast_OpenList[i].pst_Cell->uc_State = 0;
    if (!found)
        return 0;

    int n = 0;
    for (int x = gx, y = gy; x != -1;)
    {
        const GRID_tdst_WorkCell* cell = GRID_GetWorkCell(grid, x, y);
        ++n;
        x = cell->w_ParentX;
        y = cell->w_ParentY;
    }
    int written = 0;
    for (int x = gx, y = gy; x != -1;)
    {
        const GRID_tdst_WorkCell* cell = GRID_GetWorkCell(grid, x, y);
        if (n > maxPoints)
            --n;
        else
            GRID_WindowCellCenter(grid, x, y, &way[written++]);
        x = cell->w_ParentX;
        y = cell->w_ParentY;
    }
    return written;
}

// The goal cell of a target: its window cell when on the grid, else its
// clamped grid cell as it is.
void GoalCell(const GRID_tdst_Grid* grid, const MATH_tdst_Vector* to, int* x, int* y)
{
    if (GRID_PositionToCell(grid, to, x, y))
        GRID_CellToWindow(grid, x, y);
}
} // namespace

GRID_tdst_WorkCell* GRID_GetWorkCell(GRID_tdst_Grid* grid, int x, int y)
{
    const int w = GRID_WindowCellsX(grid);
    if (x < 0 || y < 0 || x >= w || y >= GRID_WindowCellsY(grid))
        return grid->pst_Work.Get();
    return grid->pst_Work.Get() + y * w + x;
}

float GRID_GetStepCost(const GRID_tdst_Grid* a, int x, int y, const GRID_tdst_Grid* b, int x2, int y2)
{
    const int costA = GRID_GetWindowCell(a, x, y) & GRID_C_CostMask;
    if (!b)
        return 10.0f * static_cast<float>(costA);
    return 10.0f * static_cast<float>(costA + (GRID_GetWindowCell(b, x2, y2) & GRID_C_CostMask));
}

int GRID_ShortWay(OBJ_tdst_GameObject* object, GRID_tdst_Grid* grid, GRID_tdst_Grid* second,
                  const MATH_tdst_Vector* from, const MATH_tdst_Vector* to, MATH_tdst_Vector* way, int passA, int passB,
                  float maxDistance, int radius, int maxPoints)
{
    int sx, sy;
    if (!GRID_PositionToCell(grid, from, &sx, &sy) || !GRID_CellToWindow(grid, &sx, &sy))
        return 0;
    GRID_tdst_Grid* fallback = nullptr;
    if (second != grid && object == AI_gapst_MainActors[1])
    {
        const int r = GRID_ShortWayBetweenGrids(object, grid, second, from, to, way, passA, passB, maxDistance, radius,
                                                maxPoints);
        if (r != -1)
            return r;
        fallback = second;
        second = grid;
    }

    int gx, gy;
    GoalCell(grid, to, &gx, &gy);
    const MATH_tdst_Vector d{to->x - from->x, to->y - from->y, to->z - from->z};
    const float length2 = d.x * d.x + d.y * d.y + d.z * d.z;
    if (maxDistance * maxDistance < length2)
    {
        const float scale = maxDistance / std::sqrt(length2);
        const MATH_tdst_Vector near{from->x + d.x * scale, from->y + d.y * scale, from->z + d.z * scale};
        GoalCell(grid, &near, &gx, &gy);
    }

    int result = 0;
    if (gx == sx && gy == sy)
    {
        GRID_WindowCellCenter(grid, sx, sy, &way[0]);
        result = 1;
    }
    else
    {
        bool blocked = Blocked(second, gx, gy);
        for (int k = 0; k < 8 && blocked; ++k)
        {
            const int nx = gx + NeighbourX[k];
            const int ny = gy + NeighbourY[k];
            blocked = Blocked(second, nx, ny);
            if (!blocked || k == 7)
                gx = nx, gy = ny;
        }
        if (blocked)
            return 0;
        result = Search(object, grid, second, sx, sy, gx, gy, way, radius, maxPoints);
    }

    if (!fallback)
        return result;
    const int r2 =
        GRID_ShortWay(object, fallback, fallback, from, to, way, passA, passB, maxDistance, radius, maxPoints);
    if (r2 > result)
        return r2;
    return GRID_ShortWay(object, grid, grid, from, to, way, passA, passB, maxDistance, radius, maxPoints);
}

int GRID_ShortWayBetweenGrids(OBJ_tdst_GameObject* object, GRID_tdst_Grid* grid, GRID_tdst_Grid* second,
                              const MATH_tdst_Vector* from, const MATH_tdst_Vector* to, MATH_tdst_Vector* way,
                              int passA, int passB, float maxDistance, int radius, int maxPoints)
{
    const bool aHigher = second->f_Height <= grid->f_Height;
    Link linksA[MaxLinks];
    Link linksB[MaxLinks];
    const int countA = CollectLinks(grid, aHigher ? 4 : 2, linksA);
    const int countB = CollectLinks(second, aHigher ? 2 : 4, linksB);

    struct Pair
    {
        MATH_tdst_Vector a;
        MATH_tdst_Vector b;
    };
    Pair pairs[MaxLinks];
    int pairCount = 0;
    for (int i = 0; i < countA && pairCount < MaxLinks; ++i)
        for (int j = 0; j < countB && pairCount < MaxLinks; ++j)
        {
            MATH_tdst_Vector pa, pb;
            GRID_WindowCellCenter(grid, linksA[i].x, linksA[i].y, &pa);
            GRID_WindowCellCenter(second, linksB[j].x, linksB[j].y, &pb);
            const float dx = pa.x - pb.x;
            const float dy = pa.y - pb.y;
            if (dx * dx + dy * dy < 9.0f)
                pairs[pairCount++] = {pa, pb};
        }

    // Both legs of a pair: the destination grid's from the link to the
    // target, then the start grid's from the start to the link after it. The
    // second leg gets what the first left of the limits: the whole way keeps
    // within the distance, the radius and the points asked for.
    auto legs = [&](const Pair& p, int* total)
    {
        const int nb =
            GRID_ShortWay(object, second, second, &p.b, to, way, passA, passB, maxDistance, radius, maxPoints);
        if (nb == 0 && !SameCell(second, &p.b, to))
            return false;
        const int na = GRID_ShortWay(object, grid, grid, from, &p.a, way + nb, passA, passB,
                                     maxDistance - static_cast<float>(nb), radius - nb, maxPoints - nb);
        if (na == 0 && !SameCell(grid, from, &p.a))
            return false;
        *total = na + nb;
        return true;
    };

    int best = -1;
    int bestTotal = 0;
    int lastSucceeded = -1;
    for (int i = 0; i < pairCount; ++i)
    {
        int total;
        if (!legs(pairs[i], &total))
            continue;
        lastSucceeded = i;
        if (best < 0 || total <= bestTotal)
            best = i, bestTotal = total;
    }
    if (best < 0)
        return -1;
    if (best == lastSucceeded)
        return bestTotal;
    int total = 0;
    legs(pairs[best], &total);
    return total;
}

int GRID_TrimWay(GRID_tdst_Grid*, GRID_tdst_Grid* grid, MATH_tdst_Vector* way, int count)
{
    static constexpr int AroundX[8] = {-1, 0, 1, 1, 1, 0, -1, -1};
    static constexpr int AroundY[8] = {-1, -1, -1, 0, 1, 1, 1, 0};
    const int w = GRID_WindowCellsX(grid);
    const int h = GRID_WindowCellsY(grid);
    while (count > 0)
    {
        int x, y;
        if (!GRID_PositionToCell(grid, &way[count - 1], &x, &y))
            break;
        x -= grid->w_FirstBlockX * grid->c_Edge;
        y -= grid->w_FirstBlockY * grid->c_Edge;
        bool open = true;
        for (int k = 0; k < 8 && open; ++k)
        {
            const int nx = x + AroundX[k];
            const int ny = y + AroundY[k];
            open = nx >= 0 && ny >= 0 && nx < w && ny < h && !Blocked(grid, nx, ny);
        }
        if (!open)
            break;
        --count;
    }
    return count;
}
