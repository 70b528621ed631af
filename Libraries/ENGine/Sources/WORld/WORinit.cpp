// Creating a world's tables and its views.
#include "WORstruct.h"

#include <cstring>

#include "COLbroadphase.h"
#include "COLlineevt.h"
#include "COLstruct.h"
#include "Math/MATHmatrix.h"
#include "base/Exception.h"
#include "base/memory/Allocator.h"

// Builds and tears down what a world record owns: object tables, display list, collision buffer,
// broad phase and views. WOR_AllocWorld gives a zeroed record, WOR_InitWorld fills it in full or
// with just the object table and one view, and WOR_DestroyTables handles both. That relies on the
// zeroing, since a table that was never built is recognised by its null p_Table. The record itself
// is not freed here.
WOR_tdst_World* WOR_gpst_CurrentWorld = nullptr;
WOR_tdst_World* WOR_gpst_SuperWorld = nullptr;

namespace
{
constexpr float TableRatio = 0.1f;

void* WorldAlloc(uint32_t size)
{
    void* p = Allocator::MallocOrThrow(nok::GetMainAllocator(), size);
    std::memset(p, 0, size);
    return p;
}
} // namespace

WOR_tdst_World* WOR_AllocWorld()
{
    return static_cast<WOR_tdst_World*>(WorldAlloc(sizeof(WOR_tdst_World)));
}

// Each table set up here has to be listed in WOR_DestroyComponentTables too, or its memory is
// leaked.
void WOR_InitComponentTables(WOR_tdst_World* w)
{
    TAB_PairTable_Init(&w->st_AnimTable, 500, TableRatio);
    TAB_PairTable_Init(&w->st_DynaTable, 500, TableRatio);
    TAB_PairTable_Init(&w->st_AITable, 500, TableRatio);
    TAB_PairTable_Init(&w->st_ColMapTable, 500, TableRatio);
    TAB_PairTable_Init(&w->st_ZDMTable, 500, TableRatio);
    TAB_PairTable_Init(&w->st_ZDETable, 500, TableRatio);
    TAB_PairTable_Init(&w->st_EventsTable, 500, TableRatio);
    TAB_PairTable_Init(&w->st_HierarchyTable, 500, TableRatio);
    TAB_PairTable_Init(&w->st_LateHierarchyTable, 32, TableRatio);
    TAB_PairTable_Init(&w->st_ModifierTableA, 150, TableRatio);
    TAB_PairTable_Init(&w->st_ModifierTableB, 32, TableRatio);
}

void WOR_DestroyComponentTables(WOR_tdst_World* w)
{
    TAB_tdst_Table* tables[] = {&w->st_AnimTable,      &w->st_DynaTable,      &w->st_AITable,
                                &w->st_ColMapTable,    &w->st_ZDMTable,       &w->st_ZDETable,
                                &w->st_EventsTable,    &w->st_HierarchyTable, &w->st_LateHierarchyTable,
                                &w->st_ModifierTableA, &w->st_ModifierTableB};
    for (TAB_tdst_Table* t : tables)
        if (t->p_Table)
            TAB_Destroy(t);
}

void WOR_InitWorld(WOR_tdst_World* w, uint32_t capacity, int32_t full)
{
    w->ul_NbTotalGameObjects = capacity;
    TAB_PairTable_Init(&w->st_AllWorldObjects, capacity, TableRatio);
    // Without full the world gets no active, light or component tables, no report buffer and no
    // broad phase.
    if (full)
    {
        TAB_PairTable_Init(&w->st_ActivObjects, 1000, TableRatio);
        LST_Init(&w->st_DisplayList, WOR_CompareDisplayOrder);
        TAB_PairTable_Init(&w->st_LightDisplay, 100, TableRatio);
        TAB_PairTable_Init(&w->st_SecondDisplay, 100, TableRatio);
        w->st_Collision.pst_Reports =
            static_cast<COL_tdst_Report*>(Allocator::MallocOrThrow(nok::GetMainAllocator(), WOR_C_ReportBufferSize));
    }
    // Has to come before WOR_AddView, which would otherwise search or reallocate whatever the
    // fields held.
    w->ul_NbViews = 0;
    w->pst_View = nullptr;
    WOR_AddView(w);
    if (full)
        WOR_InitComponentTables(w);
    w->b_TablesChanged = 1;
    w->pst_Networks = nullptr;
    if (full)
        w->pst_BroadPhase = COL_BroadPhase_Create(w);
}

// Returns an index, not a pointer, because a later call may move the whole array. A slot whose
// refresh function is null is free and used first; only when there is none does the array grow by
// one.
uint32_t WOR_AddView(WOR_tdst_World* w)
{
    uint32_t index = 0;
    while (index < w->ul_NbViews && w->pst_View.Get()[index].pfn_Refresh)
        index++;
    if (index == w->ul_NbViews)
    {
        const uint32_t size = (w->ul_NbViews + 1) * sizeof(WOR_tdst_View);
        Allocator* heap = nok::GetMainAllocator();
        void* views = w->pst_View ? Allocator::ReallocOrThrow(heap, w->pst_View.Get(), size)
                                  : Allocator::MallocOrThrow(heap, size);
        w->pst_View = static_cast<WOR_tdst_View*>(views);
        w->ul_NbViews++;
    }
    // Taken after the reallocation, as an earlier pointer could lead to the old block.
    WOR_tdst_View* v = w->pst_View.Get() + index;
    *v = WOR_tdst_View{};
    v->ul_Flags = WOR_C_View_Enabled;
    MTX_SetIdentity(&v->st_CameraMatrix);
    MTX_SetIdentity(&v->st_SecondMatrix);
    // Also marks the slot as taken for the search above.
    v->pfn_Refresh = WOR_ViewRefresh;
    v->pst_Father = nullptr;
    // Position 0, 0 and size 1, 1 are fractions that cover the full area.
    WOR_SetViewport(v, 0.0f, 0.0f, 1.0f, 1.0f);
    v->pst_DisplayData = WOR_GetMainDisplayData();
    // A new view takes over the focal value of view 0. For view 0 itself this copies the value
    // just reset.
    v->f_Focal = w->pst_View->f_Focal;
    return index;
}

void WOR_SetViewport(WOR_tdst_View* v, float x, float y, float width, float height)
{
    v->f_ViewportX = x;
    v->f_ViewportY = y;
    v->f_ViewportW = width;
    v->f_ViewportH = height;
}

void WOR_DestroyTables(WOR_tdst_World* w)
{
    TAB_tdst_Table* tables[] = {&w->st_AllWorldObjects, &w->st_ActivObjects, &w->st_LightDisplay, &w->st_SecondDisplay};
    // Skips the tables that a world set up without full never received.
    for (TAB_tdst_Table* t : tables)
        if (t->p_Table)
            TAB_Destroy(t);
    LST_Free(&w->st_DisplayList);
    WOR_DestroyComponentTables(w);
    nok::Free(w->st_Collision.pst_Reports.Get());
    w->st_Collision.pst_Reports = nullptr;
    nok::Free(w->pst_View.Get());
    w->pst_View = nullptr;
    // Count and pointer are cleared together, so a later WOR_AddView starts with a new array.
    w->ul_NbViews = 0;
    COL_BroadPhase_Free(w);
    COL_LineEvtQuery_Free(w);
}
