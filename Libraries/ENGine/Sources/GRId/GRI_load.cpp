// Loading grid sets, grids and their cell data; the global grid list.
#include "GRIDstruct.h"
#include "GRIprivate.h"

#include "BIGio.h"
#include "BIGread.h"
#include "LOAcursor.h"
#include "LOAdefs.h"
#include "LOAread.h"
#include "PCApp.h"
#include "base/memory/Allocator.h"

#include <cstring>

GRID_tdst_Grid* GRID_gapst_AllGrids[GRID_C_MaxGrids];
uint8_t GRID_guc_AllGrids_Count = 0;
int32_t GRID_gal_SearchOptions[2];

namespace
{
constexpr uint32_t EditorOnly = LOA_ReadFlag_EditorOnly;
// Window cells are addressed by 16-bit coordinates in the search records.
constexpr int MaxWindowSide = 32767;

[[noreturn]] void Fatal(const char* expression, const char* message)
{
    PCApp_Assert(0, GRI_LOAD_SOURCE, __LINE__, expression, message, nullptr, 1);
}

uint32_t BlockCount(const GRID_tdst_Grid* g)
{
    return static_cast<uint32_t>(g->w_BlocksX) * static_cast<uint32_t>(g->w_BlocksY);
}

uint32_t WindowCells(const GRID_tdst_Grid* g)
{
    return static_cast<uint32_t>(GRID_WindowCellsX(g)) * static_cast<uint32_t>(GRID_WindowCellsY(g));
}

bool SizesMakeAGrid(const GRID_tdst_Grid* g)
{
    return g->c_Edge > 0 && g->w_BlocksX > 0 && g->w_BlocksY > 0 && g->w_WindowWidth > 0 && g->w_WindowHeight > 0 &&
           GRID_WindowCellsX(g) <= MaxWindowSide && GRID_WindowCellsY(g) <= MaxWindowSide;
}

uint32_t ReadU32(const uint8_t* p)
{
    uint32_t v;
    std::memcpy(&v, p, 4);
    return v;
}

void WriteU32(uint8_t* p, uint32_t v)
{
    std::memcpy(p, &v, 4);
}

bool KeyListedBefore(const char* set, uint32_t index, uint32_t key)
{
    for (uint32_t j = 0; j < index; ++j)
        if (LOA_ToHostLong(ReadU32(reinterpret_cast<const uint8_t*>(set + j * 8))) == key &&
            std::memcmp(set + j * 8 + 4, ".gri", 4) == 0)
            return true;
    return false;
}

bool Registered(const GRID_tdst_Grid* grid)
{
    for (int i = 0; i < GRID_guc_AllGrids_Count; ++i)
        if (GRID_gapst_AllGrids[i] == grid)
            return true;
    return false;
}

// Cell data is one loaded file: grids naming the same key share it.
bool CellDataSharedWithAnotherGrid(const GRID_tdst_Grid* grid)
{
    for (int i = 0; i < GRID_guc_AllGrids_Count; ++i)
        if (GRID_gapst_AllGrids[i] != grid && GRID_gapst_AllGrids[i]->pst_Data == grid->pst_Data)
            return true;
    return false;
}
} // namespace

void* GRI_Alloc(uint32_t size)
{
    void* p = Allocator::MallocOrThrow(nok::GetMainAllocator(), size ? size : 1);
    std::memset(p, 0, size);
    return p;
}

void GRI_FreeBlock(void* p)
{
    if (p)
        nok::Free(p);
}

uint32_t GRID_LoadGroupGrid(uint32_t position)
{
    uint32_t length = 0;
    const char* data = static_cast<const char*>(BIG_ReadFile(position, &length, true));
    if (!data)
        return 0;
    auto* set = static_cast<GRID_tdst_GroupGrid*>(GRI_Alloc(sizeof(GRID_tdst_GroupGrid)));
    const uint32_t n = length / 8;
    if (n == 0)
        return host::Addr32(set);
    auto* grids = static_cast<Ptr32<GRID_tdst_Grid>*>(GRI_Alloc(n * 4));
    set->ppst_AllGrids = grids;
    for (uint32_t i = 0; i < n; ++i)
    {
        const char* entry = data + i * 8;
        const uint32_t key = LOA_ToHostLong(ReadU32(reinterpret_cast<const uint8_t*>(entry)));
        if (key == 0)
            continue;
        if (std::memcmp(entry + 4, ".gri", 4) == 0)
        {
            // The loader gives a key listed twice the same grid: registered
            // and freed twice, it would be freed while still in use.
            if (KeyListedBefore(data, i, key))
                continue;
            LOA_MakeFileRef(key, LOA_SlotOf(&grids[set->ul_Num]), GRID_LoadGrid, 1);
            set->ul_Num++;
        }
        else if (std::memcmp(entry + 4, ".lkg", 4) == 0)
            Fatal("0L", "Grid LINK not supported YET");
    }
    if (set->ul_Num == 0)
    {
        GRI_FreeBlock(grids);
        set->ppst_AllGrids = nullptr;
    }
    return host::Addr32(set);
}

GRID_tdst_Grid* GRID_ReadGrid(const void* data, uint32_t length, uint32_t* cellDataKey)
{
    LOA_tdst_Cursor c = LOA_Cursor_Make(const_cast<void*>(data), length);
    GRID_tdst_Grid head{};
    LOA_Cursor_Skip(&c, 8, EditorOnly);
    *cellDataKey = LOA_Cursor_Long(&c);
    LOA_Cursor_Skip(&c, 8, EditorOnly);
    const float height = LOA_Cursor_Float(&c);
    head.f_Height = (height >= -500.0f && height <= 500.0f) ? height : 0.0f;
    head.f_OriginX = LOA_Cursor_Float(&c);
    head.f_OriginY = LOA_Cursor_Float(&c);
    head.f_WindowOriginX = LOA_Cursor_Float(&c);
    head.f_WindowOriginY = LOA_Cursor_Float(&c);
    head.w_BlocksX = static_cast<int16_t>(LOA_Cursor_Short(&c));
    head.w_BlocksY = static_cast<int16_t>(LOA_Cursor_Short(&c));
    head.w_WindowWidth = static_cast<int16_t>(LOA_Cursor_Short(&c));
    head.w_WindowHeight = static_cast<int16_t>(LOA_Cursor_Short(&c));
    head.w_FirstBlockX = static_cast<int16_t>(LOA_Cursor_Short(&c));
    head.w_FirstBlockY = static_cast<int16_t>(LOA_Cursor_Short(&c));
    head.c_Edge = static_cast<int8_t>(LOA_Cursor_Char(&c));
    LOA_Cursor_Skip(&c, 7, EditorOnly);
    // The table must be in the file before anything is allocated for it.
    if (c.b_Short || !SizesMakeAGrid(&head) || !LOA_Cursor_Has(&c, uint64_t{BlockCount(&head)} * 4))
        return nullptr;

    auto* g = static_cast<GRID_tdst_Grid*>(GRI_Alloc(sizeof(GRID_tdst_Grid)));
    *g = head;
    const uint32_t blocks = BlockCount(g);
    auto* table = static_cast<uint32_t*>(GRI_Alloc(blocks * 4));
    for (uint32_t i = 0; i < blocks; ++i)
        table[i] = LOA_Cursor_Long(&c);
    g->pul_BlockTable = table;
    g->ppuc_Edited = static_cast<Ptr32<uint8_t>*>(GRI_Alloc(blocks * 4));
    g->puc_Window = static_cast<uint8_t*>(GRI_Alloc(WindowCells(g)));
    g->pst_Work = static_cast<GRID_tdst_WorkCell*>(GRI_Alloc(WindowCells(g) * sizeof(GRID_tdst_WorkCell)));
    return g;
}

uint32_t GRID_LoadGrid(uint32_t position)
{
    GRID_gal_SearchOptions[0] = 0;
    uint32_t length = 0;
    const void* data = BIG_ReadFile(position, &length, true);
    uint32_t cellDataKey = 0;
    GRID_tdst_Grid* g = GRID_ReadGrid(data, length, &cellDataKey);
    // A grid file that makes no grid leaves a null entry, which registering
    // the set reports.
    if (!g)
        return 0;
    LOA_MakeFileRef(cellDataKey, LOA_SlotOf(&g->pst_Data), GRID_LoadCellData, 1);
    return host::Addr32(g);
}

GRID_tdst_CellData* GRID_ReadCellData(const void* data, uint32_t length)
{
    auto* cells = static_cast<GRID_tdst_CellData*>(
        GRI_Alloc(static_cast<uint32_t>(sizeof(GRID_tdst_CellData)) + (length ? length : 4)));
    if (length == 0)
    {
        cells->ul_Size = 4;
        return cells;
    }
    cells->ul_Size = length;
    uint8_t* out = GRID_CellBytes(cells);
    std::memcpy(out, data, length);
    if (!LOA_gb_BigEndian)
        return cells;
    // Swap each record's size and the 16-bit counts of its long runs; a record
    // running past the data stops at its end.
    uint32_t at = 0;
    while (length - at >= 4)
    {
        const uint32_t size = LOA_SwapLong(ReadU32(out + at));
        WriteU32(out + at, size);
        const uint32_t end = (size < 4 || size > length - at) ? length : at + size;
        uint32_t p = at + 4;
        while (p < end)
        {
            const uint8_t code = out[p];
            if ((code & 0xC0) == 0x40)
            {
                if (end - p >= 3)
                    std::swap(out[p + 1], out[p + 2]);
                p += 4;
            }
            else if ((code & 0xC0) == 0x80)
                p += 3;
            else if ((code & 0xC0) == 0xC0)
                p += 2;
            else
                p += 1;
        }
        if (size < 4)
            break;
        at = end;
    }
    return cells;
}

uint32_t GRID_LoadCellData(uint32_t position)
{
    uint32_t length = 0;
    const void* data = BIG_ReadFile(position, &length, true);
    return host::Addr32(GRID_ReadCellData(data, data ? length : 0));
}

void GRID_AddGroupGrid(GRID_tdst_GroupGrid* set)
{
    for (uint32_t i = 0; i < set->ul_Num; ++i)
    {
        GRID_tdst_Grid* g = set->ppst_AllGrids.Get()[i];
        if (!g)
            Fatal("_pst_Grids->ppst_AllGrids[i]", "Not a real Grid to add");
        // A world merged again, or two worlds naming the same grid, list it
        // once; it leaves the list when the last set that holds it is freed.
        if (!Registered(g))
        {
            if (GRID_guc_AllGrids_Count >= GRID_C_MaxGrids)
                Fatal("GRID_guc_AllGrids_Count < 100", "Grid Out of Bound");
            GRID_gapst_AllGrids[GRID_guc_AllGrids_Count++] = g;
        }
        GRID_Reset(g);
    }
}

void GRID_RemoveGrid(GRID_tdst_Grid* grid, int free)
{
    if (GRID_guc_AllGrids_Count == 0)
        Fatal("GRID_guc_AllGrids_Count > 0", "Grid Out of Bound");
    for (int i = 0; i < GRID_guc_AllGrids_Count; ++i)
    {
        if (GRID_gapst_AllGrids[i] != grid)
            continue;
        GRID_guc_AllGrids_Count--;
        const int last = GRID_guc_AllGrids_Count;
        if (i < last)
        {
            GRID_gapst_AllGrids[i] = GRID_gapst_AllGrids[last];
            GRID_gapst_AllGrids[last] = nullptr;
        }
        else
            GRID_gapst_AllGrids[i] = nullptr;
        // Freed once out of the list, which then names only the grids left.
        if (free)
            GRID_Free(grid);
        return;
    }
}

void GRID_HoldGroupGrid(GRID_tdst_GroupGrid* set)
{
    if (!set || set->ul_Holders++ > 0)
        return;
    for (uint32_t i = 0; i < set->ul_Num; ++i)
        if (GRID_tdst_Grid* g = set->ppst_AllGrids.Get()[i])
            g->uw_Holders++;
}

namespace
{
// Frees a grid that no set holds any more. Cell data that a grid freed after
// it in the same set shares is left to that grid, which frees it last.
void FreeUnheldGrid(const GRID_tdst_GroupGrid* set, uint32_t index)
{
    GRID_tdst_Grid* g = set->ppst_AllGrids.Get()[index];
    if (Registered(g))
        GRID_RemoveGrid(g, 0);
    for (uint32_t j = index + 1; j < set->ul_Num; ++j)
    {
        const GRID_tdst_Grid* later = set->ppst_AllGrids.Get()[j];
        if (later && later->uw_Holders <= 1 && later->pst_Data == g->pst_Data)
            g->pst_Data = nullptr;
    }
    GRID_Free(g);
}
} // namespace

void GRID_FreeGroupGrid(GRID_tdst_GroupGrid* set)
{
    if (!set)
        return;
    // Worlds that name one set, or sets that name one grid, share it: the
    // last holder frees it (a count of 0 is a lone holder that never counted).
    if (set->ul_Holders > 1)
    {
        set->ul_Holders--;
        return;
    }
    for (uint32_t i = 0; i < set->ul_Num; ++i)
    {
        GRID_tdst_Grid* g = set->ppst_AllGrids.Get()[i];
        // A grid that failed to load leaves a null entry.
        if (!g)
            continue;
        if (g->uw_Holders > 1)
            g->uw_Holders--;
        else
            FreeUnheldGrid(set, i);
    }
    GRI_FreeBlock(set->ppst_AllGrids.Get());
    set->ppst_AllGrids = nullptr;
    set->ul_Num = 0;
    LOA_DeleteAddress(host::Addr32(set));
    GRI_FreeBlock(set);
}

void GRID_Free(GRID_tdst_Grid* grid)
{
    const uint32_t blocks = BlockCount(grid);
    for (uint32_t i = 0; i < blocks; ++i)
        GRI_FreeBlock(grid->ppuc_Edited.Get()[i].Get());
    if (grid->pst_Data && !CellDataSharedWithAnotherGrid(grid))
    {
        LOA_DeleteAddress(host::Addr32(grid->pst_Data.Get()));
        GRI_FreeBlock(grid->pst_Data.Get());
    }
    GRI_FreeBlock(grid->pul_BlockTable.Get());
    GRI_FreeBlock(grid->ppuc_Edited.Get());
    GRI_FreeBlock(grid->puc_Window.Get());
    GRI_FreeBlock(grid->pst_Work.Get());
    LOA_DeleteAddress(host::Addr32(grid));
    GRI_FreeBlock(grid);
}

void GRID_Reset(GRID_tdst_Grid* grid)
{
    const uint32_t blocks = BlockCount(grid);
    for (uint32_t i = 0; i < blocks; ++i)
    {
        GRI_FreeBlock(grid->ppuc_Edited.Get()[i].Get());
        grid->ppuc_Edited.Get()[i] = nullptr;
    }
    grid->w_FirstBlockX = 0;
    grid->w_FirstBlockY = 0;
    GRID_DecodeWindow(grid, grid->w_WindowWidth, grid->w_WindowHeight);
}
