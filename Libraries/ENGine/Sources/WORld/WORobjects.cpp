// The world's object tables and its hierarchy passes.
#include "WORobjects.h"

#include <cstddef>
#include <utility>

#include "AIfunctions_objhier.h"
#include "AIobject.h"
#include "MDFmodifier.h"
#include "Math/MATHmatrix.h"
#include "OBJhierarchy.h"
#include "OBJtables.h"
#include "SOUNDbinding.h"
#include "WORstruct.h"
#include "WORworldlist.h"

namespace
{
OBJ_tdst_GameObject* ObjectOf(uint32_t word)
{
    return host::FromAddr32<OBJ_tdst_GameObject>(word);
}

template <class F> void ForEachObject(const TAB_tdst_Table* t, F&& f)
{
    for (TAB_tdst_PairElem* p = TAB_PairTable_First(t); p < TAB_PairTable_End(t); p++)
        if (!TAB_IsFreeOrEmpty(p->ul_Ptr))
            f(ObjectOf(p->ul_Ptr));
}

uint8_t ExecutionOrder(uint32_t word)
{
    const OBJ_tdst_GameObject* o = ObjectOf(word);
    return o->pst_Extended ? o->pst_Extended->uc_AiPrio : 127;
}

// Working mark of an entry already in its place during the sort.
constexpr uint32_t PlacedMark = 0x80000000u;
} // namespace

void WOR_ViewRefresh(WOR_tdst_View* v)
{
    if (v->pst_Father)
        MTX_Copy(&v->st_CameraMatrix, OBJ_pst_GetGlobalMatrix(v->pst_Father));
}

void WOR_ForgetCamera(const OBJ_tdst_GameObject* o)
{
    WOR_ForEachLoadedWorld(
        [o](WOR_tdst_World* w)
        {
            for (uint32_t i = 0; w->pst_View && i < w->ul_NbViews; ++i)
                if (w->pst_View.Get()[i].pst_Father.Get() == o)
                    w->pst_View.Get()[i].pst_Father = nullptr;
        });
}

void WOR_AddListedObjectToTables(WOR_tdst_World* w, OBJ_tdst_GameObject* o)
{
    if (o->ul_IdentityFlags & OBJ_C_IdentityFlag_Bone)
        return;
    OBJ_ActivateNew(o, w);
    OBJ_AddToDisplay(o, w);
}

void WOR_AddNewObjectToTables(WOR_tdst_World* w, OBJ_tdst_GameObject* o, uint32_t value)
{
    AI_PushObjectList(&w->st_AllWorldObjects, o, value);
    WOR_AddListedObjectToTables(w, o);
}

void WOR_AddObjectToTables(WOR_tdst_World* w, OBJ_tdst_GameObject* o, uint32_t value)
{
    if (TAB_PairTable_Find(&w->st_AllWorldObjects, host::Addr32(o)))
        WOR_AddListedObjectToTables(w, o);
    else
        WOR_AddNewObjectToTables(w, o, value);
}

void WOR_MarkObjectsPresent(WOR_tdst_World* w)
{
    ForEachObject(&w->st_AllWorldObjects,
                  [](OBJ_tdst_GameObject* o) { o->ul_StatusFlags |= OBJ_C_StatusFlag_Present; });
}

void WOR_ReleaseObjectsPresence(WOR_tdst_World* w)
{
    ForEachObject(&w->st_AllWorldObjects,
                  [](OBJ_tdst_GameObject* o)
                  {
                      if (o->l_WorldRefCount > 1)
                          return;
                      if (o->pst_Extended && o->pst_Extended->pst_Ai &&
                          (o->uc_ControlFlags & OBJ_C_ControlFlag_StartCallbacksDone))
                          AI_RunCallback(o, 8);
                      SOUND_StopObject(o);
                      o->ul_StatusFlags &= ~OBJ_C_StatusFlag_Present;
                  });
}

void WOR_AddModifierObject(OBJ_tdst_GameObject* o, WOR_tdst_World* w)
{
    const uint32_t flags = o->pst_Extended ? MDF_ul_ListFlags(o->pst_Extended->pst_Modifiers) : 0u;
    if (flags & MDF_C_Flag_WorldBracket)
        OBJ_TableJoin(&w->st_ModifierTableA, o);
    if (flags & MDF_C_Flag_WorldFrame)
        OBJ_TableJoin(&w->st_ModifierTableB, o);
}

void WOR_RebuildLateHierarchy(TAB_tdst_Table* table)
{
    WOR_tdst_World* w = WOR_gpst_CurrentWorld;
    TAB_Clear(&w->st_LateHierarchyTable);
    ForEachObject(table,
                  [w](OBJ_tdst_GameObject* o)
                  {
                      if (!OBJ_pst_GetHierarchy(o) || (o->ul_IdentityFlags & OBJ_C_IdentityFlag_Bone))
                          return;
                      for (const OBJ_tdst_GameObject* f = OBJ_pst_GetHierarchy(o)->pst_Father; f;)
                      {
                          if (f->ul_IdentityFlags & OBJ_C_IdentityFlag_Bone)
                          {
                              OBJ_TableJoin(&w->st_LateHierarchyTable, o);
                              return;
                          }
                          const OBJ_tdst_Hierarchy* h = OBJ_pst_GetHierarchy(f);
                          f = h ? h->pst_Father.Get() : nullptr;
                      }
                  });
}

void WOR_SortScriptTable(TAB_tdst_Table* t)
{
    uint32_t counts[256];
    bool restart = true;
    while (restart)
    {
        restart = false;
        for (uint32_t& c : counts)
            c = 0;
        for (TAB_tdst_PairElem* p = TAB_PairTable_First(t); p < TAB_PairTable_End(t); p++)
        {
            if (TAB_IsFreeOrEmpty(p->ul_Ptr))
            {
                TAB_PairTable_Compact(t);
                restart = true;
                break;
            }
            counts[ExecutionOrder(p->ul_Ptr)]++;
        }
    }
    uint32_t next[256];
    uint32_t sum = 0;
    for (int v = 0; v < 256; v++)
    {
        next[v] = sum;
        sum += counts[v];
    }
    TAB_tdst_PairElem* e = TAB_PairTable_First(t);
    for (uint32_t i = 0; i < sum; i++)
    {
        while (!(e[i].ul_Value & PlacedMark))
        {
            const uint32_t dest = next[ExecutionOrder(e[i].ul_Ptr)]++;
            if (dest != i)
                std::swap(e[i], e[dest]);
            e[dest].ul_Value |= PlacedMark;
        }
    }
    for (uint32_t i = 0; i < sum; i++)
        e[i].ul_Value &= ~PlacedMark;
}

static void UpdateHierarchyObject(OBJ_tdst_GameObject* o, int32_t parity);

// Brings the object up to date for this frame: its fathers first, each object
// once. The mark is set before the fathers are visited, so that a loop of
// fathers ends instead of recursing for ever. Inline in the pass: only a
// father that has a father of its own goes through a call.
[[gnu::always_inline]] inline void UpdateHierarchyInline(OBJ_tdst_GameObject* o, int32_t parity)
{
    OBJ_MarkPassDone(o, parity, OBJ_C_Mark_HierarchyPass);
    const OBJ_tdst_Hierarchy* h = OBJ_pst_GetHierarchy(o);
    OBJ_tdst_GameObject* f = h ? h->pst_Father.Get() : nullptr;
    if (!f)
        return;
    // A father without a father of its own only takes its mark; marking it
    // again does nothing, which spares a branch on its mark.
    const OBJ_tdst_Hierarchy* fh = OBJ_pst_GetHierarchy(f);
    if (!fh || !fh->pst_Father)
        OBJ_MarkPassDone(f, parity, OBJ_C_Mark_HierarchyPass);
    else if (!OBJ_IsPassDone(f, parity, OBJ_C_Mark_HierarchyPass))
        UpdateHierarchyObject(f, parity);
    if (f->ul_IdentityFlags & OBJ_C_IdentityFlag_Bone)
        OBJ_ComputeGlobalMatrix(o);
    else
        MATH_MulMatrix(OBJ_pst_GetGlobalMatrix(o), &h->st_LocalMatrix, OBJ_pst_GetGlobalMatrix(f));
}

static void UpdateHierarchyObject(OBJ_tdst_GameObject* o, int32_t parity)
{
    UpdateHierarchyInline(o, parity);
}

// The pass chases pointers from the table entry to the object, its hierarchy
// record, its father and the matrices: each link is loaded some entries
// ahead, so that the loads of several entries overlap.
namespace
{
// The object of the entry that many entries ahead, when the pass will read it.
const OBJ_tdst_GameObject* ObjectAt(const TAB_tdst_PairElem* p, std::ptrdiff_t ahead, const TAB_tdst_PairElem* end)
{
    if (end - p <= ahead || TAB_IsFreeOrEmpty(p[ahead].ul_Ptr))
        return nullptr;
    const OBJ_tdst_GameObject* o = ObjectOf(p[ahead].ul_Ptr);
    return (o->ul_StatusFlags & OBJ_C_StatusFlag_Present) ? o : nullptr;
}

// Inline by force: left a call of its own, the compiler takes it for one
// without effect (it only loads) and drops it.
[[gnu::always_inline]] inline void LoadAhead(const TAB_tdst_PairElem* p, const TAB_tdst_PairElem* end)
{
    if (const OBJ_tdst_GameObject* o = ObjectAt(p, 12, end))
    {
        __builtin_prefetch(o->pst_Base.Get());
        __builtin_prefetch(o->pst_Matrices.Get());
    }
    if (const OBJ_tdst_GameObject* o = ObjectAt(p, 9, end))
        if (const OBJ_tdst_Hierarchy* h = OBJ_pst_GetHierarchy(o))
        {
            __builtin_prefetch(h);
            __builtin_prefetch(reinterpret_cast<const uint8_t*>(h) + 64);
        }
    if (const OBJ_tdst_GameObject* o = ObjectAt(p, 6, end))
        if (const OBJ_tdst_Hierarchy* h = OBJ_pst_GetHierarchy(o))
            __builtin_prefetch(h->pst_Father.Get());
    if (const OBJ_tdst_GameObject* o = ObjectAt(p, 3, end))
        if (const OBJ_tdst_Hierarchy* h = OBJ_pst_GetHierarchy(o))
            if (const OBJ_tdst_GameObject* f = h->pst_Father.Get())
            {
                __builtin_prefetch(f->pst_Matrices.Get());
                __builtin_prefetch(f->pst_Matrices.Get() + 1);
            }
}
} // namespace

void WOR_UpdateHierarchy(WOR_tdst_World* w)
{
    const int32_t parity = w->l_HierarchyParity;
    const TAB_tdst_Table* t = &w->st_HierarchyTable;
    for (TAB_tdst_PairElem *p = TAB_PairTable_First(t), *end = TAB_PairTable_End(t); p < end; p++)
    {
        LoadAhead(p, end);
        if (TAB_IsFreeOrEmpty(p->ul_Ptr))
            continue;
        OBJ_tdst_GameObject* o = ObjectOf(p->ul_Ptr);
        if ((o->ul_StatusFlags & OBJ_C_StatusFlag_Present) && !OBJ_IsPassDone(o, parity, OBJ_C_Mark_HierarchyPass))
            UpdateHierarchyInline(o, parity);
    }
    w->l_HierarchyParity++;
}

void WOR_UpdateHierarchyLate(WOR_tdst_World* w)
{
    ForEachObject(&w->st_LateHierarchyTable, [](OBJ_tdst_GameObject* o) { OBJ_ComputeGlobalMatrix(o); });
}
