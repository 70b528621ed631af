// Object tables: activation, display and world membership.
#include "OBJtables.h"

#include "AIfactory.h"
#include "AIfunctions_objhier.h"
#include "AIobject.h"
#include "ANImain.h"
#include "MDFmodifier.h"
#include "WORobjects.h"
#include "WORportal.h"
#include "WORstruct.h"
#include "base/memory/Allocator.h"

namespace
{
OBJ_tdst_GameObject* ObjectOf(uint32_t word)
{
    return host::FromAddr32<OBJ_tdst_GameObject>(word);
}

// False when the extended record or the modifier list is absent; otherwise true if the list's
// flags share at least one bit with the given ones.
bool HasModifierFlag(const OBJ_tdst_GameObject* o, uint32_t flag)
{
    const OBJ_tdst_Extended* e = o->pst_Extended;
    return e && e->pst_Modifiers && (MDF_ul_ListFlags(e->pst_Modifiers) & flag);
}

// Ties an identity bit to the world table listing the objects that have it, so that joining and
// leaving run over the same list. A new component table belongs here to be handled by both.
struct ComponentTable
{
    uint32_t bit;
    TAB_tdst_Table WOR_tdst_World::*table;
};
// In the order objects join them.
constexpr ComponentTable Components[] = {
    {OBJ_C_IdentityFlag_Anims, &WOR_tdst_World::st_AnimTable},
    {OBJ_C_IdentityFlag_Dyna, &WOR_tdst_World::st_DynaTable},
    {OBJ_C_IdentityFlag_AI, &WOR_tdst_World::st_AITable},
    {OBJ_C_IdentityFlag_ColMap, &WOR_tdst_World::st_ColMapTable},
    {OBJ_C_IdentityFlag_ZDM, &WOR_tdst_World::st_ZDMTable},
    {OBJ_C_IdentityFlag_ZDE, &WOR_tdst_World::st_ZDETable},
    {OBJ_C_IdentityFlag_Events, &WOR_tdst_World::st_EventsTable},
    {OBJ_C_IdentityFlag_Hierarchy, &WOR_tdst_World::st_HierarchyTable},
};

void LeaveActiveTables(OBJ_tdst_GameObject* o, WOR_tdst_World* w)
{
    // The identity bits are not tested here, so an object also leaves a table whose bit it has
    // lost since it joined.
    for (const ComponentTable& c : Components)
        OBJ_TableLeave(&(w->*c.table), o);
    OBJ_TableLeave(&w->st_LateHierarchyTable, o);
    if (o->pst_Extended && o->pst_Extended->pst_Modifiers)
    {
        OBJ_TableLeave(&w->st_ModifierTableA, o);
        OBJ_TableLeave(&w->st_ModifierTableB, o);
    }
    OBJ_TableLeave(&w->st_ActivObjects, o);
}

void LeaveDisplay(OBJ_tdst_GameObject* o, WOR_tdst_World* w)
{
    LST_RemoveValue(&w->st_DisplayList, host::Addr32(o));
    OBJ_TableLeave(&w->st_LightDisplay, o);
    OBJ_TableLeave(&w->st_SecondDisplay, o);
}
} // namespace

// World object tables grow by a tenth when full, so that many joins stay linear.
void OBJ_TableJoin(TAB_tdst_Table* t, OBJ_tdst_GameObject* o)
{
    // A table without storage is passed over, and the search keeps an object from being listed
    // twice.
    if (t->p_Table && !TAB_PairTable_Find(t, host::Addr32(o)))
        AI_PushObjectList(t, o, o->ul_IdentityFlags);
}

void OBJ_TableLeave(TAB_tdst_Table* t, OBJ_tdst_GameObject* o)
{
    if (t->p_Table)
        TAB_PairTable_RemoveKey(t, host::Addr32(o));
}

namespace
{
// A component table lists only active objects: one that was never attached
// is in none of the world's, and joins them without a search.
void JoinComponentTable(TAB_tdst_Table* t, OBJ_tdst_GameObject* o, bool listedNowhere)
{
    // The push goes around OBJ_TableJoin, so the storage test is repeated here. A wrong
    // listedNowhere would leave a duplicate entry, since nothing searches for one.
    if (listedNowhere && t->p_Table)
        AI_PushObjectList(t, o, o->ul_IdentityFlags);
    else
        OBJ_TableJoin(t, o);
}

void Activate(OBJ_tdst_GameObject* o, WOR_tdst_World* w, bool listedNowhere)
{
    const uint32_t st = o->ul_StatusFlags;
    // The Active test also guards the push below, which does not search: without it a second
    // activation would list the object twice in st_ActivObjects.
    if ((st & OBJ_C_StatusFlag_Active) || (o->ul_IdentityFlags & OBJ_C_IdentityFlag_Bone) ||
        (st & (OBJ_C_StatusFlag_Deactivated | OBJ_C_StatusFlag_ExcludedUntilReset)))
        return;
    AI_PushObjectList(&w->st_ActivObjects, o, o->ul_IdentityFlags);
    o->ul_StatusFlags |= OBJ_C_StatusFlag_Active;
    for (const ComponentTable& c : Components)
    {
        if (!(o->ul_IdentityFlags & c.bit))
            continue;
        JoinComponentTable(&(w->*c.table), o, listedNowhere);
        if (c.bit == OBJ_C_IdentityFlag_AI)
            w->b_AIListChanged = 1;
    }
    if (OBJ_pst_GetHierarchy(o))
    {
        // Walks up from the direct father and stops at the first bone. An object whose father is a
        // plain object that hangs on a bone therefore joins too; a chain that ends without a bone
        // adds nothing. The father links must not form a ring, or the walk would not end.
        for (const OBJ_tdst_GameObject* f = OBJ_pst_GetHierarchy(o)->pst_Father; f;)
        {
            if (f->ul_IdentityFlags & OBJ_C_IdentityFlag_Bone)
            {
                if (WOR_gpst_CurrentWorld)
                    OBJ_TableJoin(&WOR_gpst_CurrentWorld->st_LateHierarchyTable, o);
                break;
            }
            const OBJ_tdst_Hierarchy* h = OBJ_pst_GetHierarchy(f);
            f = h ? h->pst_Father.Get() : nullptr;
        }
    }
    if (o->pst_Extended && o->pst_Extended->pst_Modifiers)
        WOR_AddModifierObject(o, w);
}
} // namespace

void OBJ_Activate(OBJ_tdst_GameObject* o, WOR_tdst_World* w)
{
    Activate(o, w, false);
}

void OBJ_ActivateNew(OBJ_tdst_GameObject* o, WOR_tdst_World* w)
{
    // Both bits are read before activation, which sets the Active one.
    Activate(o, w,
             !(o->uc_ControlFlags & OBJ_C_ControlFlag_Attached) && !(o->ul_StatusFlags & OBJ_C_StatusFlag_Active));
}

void OBJ_Deactivate(OBJ_tdst_GameObject* o, WOR_tdst_World* w)
{
    if (!(o->ul_StatusFlags & OBJ_C_StatusFlag_Active))
        return;
    o->ul_StatusFlags &= ~OBJ_C_StatusFlag_Active;
    // The tables of w are the ones left, so w has to be the world the object was activated in.
    LeaveActiveTables(o, w);
}

bool OBJ_IsDisplayable(const OBJ_tdst_GameObject* o)
{
    const uint32_t id = o->ul_IdentityFlags;
    if (id & OBJ_C_IdentityFlag_Bone)
        return false;
    if (id & (OBJ_C_IdentityFlag_Anims | OBJ_C_IdentityFlag_Lights | OBJ_C_IdentityFlag_Visu |
              OBJ_C_IdentityFlag_SecondDisplay))
        return true;
    // An object with none of those components still counts if one of its modifiers draws in the
    // display pass.
    return HasModifierFlag(o, MDF_C_Flag_DisplayPass);
}

void OBJ_AddToDisplay(OBJ_tdst_GameObject* o, WOR_tdst_World* w)
{
    const uint32_t id = o->ul_IdentityFlags;
    // The Visible bit stands for being listed already; LST_Insert below is called without a search
    // of its own.
    if ((id & OBJ_C_IdentityFlag_Bone) || (o->ul_StatusFlags & OBJ_C_StatusFlag_Visible))
        return;
    if (o->ul_StatusFlags & OBJ_C_StatusFlag_Hidden)
    {
        o->uc_DisplayLevel = 0;
        return;
    }
    if (HasModifierFlag(o, MDF_C_Flag_DisplayPass) || (id & (OBJ_C_IdentityFlag_Anims | OBJ_C_IdentityFlag_Visu)))
    {
        LST_Insert(&w->st_DisplayList, host::Addr32(o));
        o->ul_StatusFlags |= OBJ_C_StatusFlag_Visible;
    }
    // The cases add up: an object with a visual and lights goes into both the display list and the
    // light table.
    if (id & OBJ_C_IdentityFlag_Lights)
    {
        o->ul_StatusFlags |= OBJ_C_StatusFlag_Visible;
        OBJ_TableJoin(&w->st_LightDisplay, o);
    }
    if (id & OBJ_C_IdentityFlag_SecondDisplay)
    {
        o->ul_StatusFlags |= OBJ_C_StatusFlag_Visible;
        OBJ_TableJoin(&w->st_SecondDisplay, o);
    }
}

void OBJ_RemoveFromDisplay(OBJ_tdst_GameObject* o, WOR_tdst_World* w)
{
    if (!(o->ul_StatusFlags & OBJ_C_StatusFlag_Visible))
        return;
    LST_RemoveValue(&w->st_DisplayList, host::Addr32(o));
    o->ul_StatusFlags &= ~OBJ_C_StatusFlag_Visible;
    if (o->ul_IdentityFlags & OBJ_C_IdentityFlag_Lights)
        OBJ_TableLeave(&w->st_LightDisplay, o);
    if (o->ul_IdentityFlags & OBJ_C_IdentityFlag_SecondDisplay)
        OBJ_TableLeave(&w->st_SecondDisplay, o);
}

void OBJ_DetachFromWorld(WOR_tdst_World* w, OBJ_tdst_GameObject* o)
{
    // Leaving any other world only takes the object off that world's list; its status bits, its
    // children and its active tables are not touched.
    if (w != WOR_gpst_SuperWorld)
    {
        OBJ_TableLeave(&w->st_AllWorldObjects, o);
        return;
    }
    if (o->ul_StatusFlags & OBJ_C_StatusFlag_HasChild)
    {
        for (TAB_tdst_PairElem* p = TAB_PairTable_First(&w->st_AllWorldObjects);
             p < TAB_PairTable_End(&w->st_AllWorldObjects); p++)
        {
            // Removed entries leave gaps in the table, which must be skipped before the word is
            // used as an address.
            if (TAB_IsFreeOrEmpty(p->ul_Ptr))
                continue;
            OBJ_tdst_GameObject* child = ObjectOf(p->ul_Ptr);
            OBJ_tdst_Hierarchy* h = OBJ_pst_GetHierarchy(child);
            if (!h || h->pst_Father.Get() != o)
                continue;
            // Called while the child still has its father link and hierarchy bit, both of which
            // are removed just below.
            if (child->ul_IdentityFlags & OBJ_C_IdentityFlag_FlashMatrix)
                ANI_ReferencesToWorld(child);
            h->pst_Father = nullptr;
            h->pst_FatherInit = nullptr;
            // From here on OBJ_pst_GetHierarchy returns null for the child, which is why the
            // record is held in h until it is freed.
            child->ul_IdentityFlags &= ~OBJ_C_IdentityFlag_Hierarchy;
            if (child->ul_StatusFlags & OBJ_C_StatusFlag_Active)
            {
                OBJ_TableLeave(&w->st_HierarchyTable, child);
                OBJ_TableLeave(&w->st_LateHierarchyTable, child);
            }
            if (!(child->ul_IdentityFlags & OBJ_C_IdentityFlag_SharedMatrix))
                nok::Free(h);
            // The base record needs no test, because the accessor found the hierarchy record
            // through it.
            child->pst_Base->pst_Hierarchy = nullptr;
        }
    }
    OBJ_TableLeave(&w->st_AllWorldObjects, o);
    // The count is only read here, so a caller has to lower it beforehand: 0 means the last world,
    // while 1 leaves the Active and Visible bits set.
    const bool lastWorld = o->l_WorldRefCount < 1;
    if (o->ul_StatusFlags & OBJ_C_StatusFlag_Active)
    {
        LeaveActiveTables(o, w);
        if (lastWorld)
            o->ul_StatusFlags &= ~OBJ_C_StatusFlag_Active;
    }
    // An object that could be displayed leaves the lists even when its Visible bit is clear.
    if ((o->ul_StatusFlags & OBJ_C_StatusFlag_Visible) || OBJ_IsDisplayable(o))
    {
        LeaveDisplay(o, w);
        if (lastWorld)
            o->ul_StatusFlags &= ~OBJ_C_StatusFlag_Visible;
    }
    // These two bits make OBJ_Activate and OBJ_AddToDisplay refuse the object until they are
    // cleared again.
    o->ul_StatusFlags |= OBJ_C_StatusFlag_Hidden | OBJ_C_StatusFlag_Deactivated;
    if (o->pst_Extended && o->pst_Extended->pst_Ai)
        AI_DetachFactoryRecord(o->pst_Extended->pst_Ai);
}

uint32_t OBJ_GetChildren(WOR_tdst_World* w, const OBJ_tdst_GameObject* father, OBJ_tdst_GameObject** array,
                         uint32_t capacity)
{
    if (!father)
        return 0;
    uint32_t n = 0;
    // Stops as soon as the array is full, so a result equal to capacity may mean that more
    // children exist.
    for (TAB_tdst_PairElem* p = TAB_PairTable_First(&w->st_AllWorldObjects);
         p < TAB_PairTable_End(&w->st_AllWorldObjects) && n < capacity; p++)
    {
        if (TAB_IsFreeOrEmpty(p->ul_Ptr))
            continue;
        OBJ_tdst_GameObject* o = ObjectOf(p->ul_Ptr);
        const OBJ_tdst_Hierarchy* h = OBJ_pst_GetHierarchy(o);
        // Only direct children that are active and not deactivated count; grandchildren have
        // another father and are left out.
        if ((o->ul_StatusFlags & OBJ_C_StatusFlag_Active) && !(o->ul_StatusFlags & OBJ_C_StatusFlag_Deactivated) && h &&
            h->pst_Father.Get() == father)
            array[n++] = o;
    }
    return n;
}

void OBJ_SetWorldFromObject(OBJ_tdst_GameObject* o, const OBJ_tdst_GameObject* other)
{
    WOR_tdst_World* to = other->pst_World;
    if (!to || to == o->pst_World.Get())
        return;
    // Only generated objects move from one world's list to the other. For the rest just the world
    // pointer changes.
    if ((o->ul_IdentityFlags & OBJ_C_IdentityFlag_Generated) && o->pst_World)
    {
        OBJ_TableLeave(&o->pst_World->st_AllWorldObjects, o);
        if (!TAB_PairTable_Find(&to->st_AllWorldObjects, host::Addr32(o)))
            TAB_PairTable_Append(&to->st_AllWorldObjects, host::Addr32(o), o->ul_IdentityFlags);
    }
    // The load zone being approached belongs to the world the actor leaves.
    if (o == AI_gapst_MainActors[0])
        WOR_gpst_ApproachedPortal = nullptr;
    // Set last, since the step above still needs the old world to take the object off its list.
    o->pst_World = to;
}

void OBJ_RefreshTableFlags(TAB_tdst_Table* t)
{
    // Each entry keeps a copy of the identity flags beside the address. Refreshing it discards the
    // difference that OBJ_PruneTableByFlag looks for, so pruning has to come first.
    for (TAB_tdst_PairElem* p = TAB_PairTable_First(t); p < TAB_PairTable_End(t); p++)
        if (!TAB_IsFreeOrEmpty(p->ul_Ptr))
            p->ul_Value = ObjectOf(p->ul_Ptr)->ul_IdentityFlags;
}

void OBJ_PruneTableByFlag(TAB_tdst_Table* t, uint32_t mask)
{
    // The XOR yields the bits changed since the copy was taken, gained or lost. With a stored 0x22
    // and a present 0x02 the difference is 0x20: mask 0x20 removes the entry, mask 0x02 keeps it.
    for (TAB_tdst_PairElem* p = TAB_PairTable_First(t); p < TAB_PairTable_End(t); p++)
        if (!TAB_IsFreeOrEmpty(p->ul_Ptr) && ((p->ul_Value ^ ObjectOf(p->ul_Ptr)->ul_IdentityFlags) & mask))
            TAB_PairTable_RemoveAt(t, p);
}

void OBJ_RebuildTableByFlags(TAB_tdst_Table* target, uint32_t mask, const TAB_tdst_Table* source)
{
    // The target is emptied before the source is read, so the two must be different tables.
    TAB_Clear(target);
    for (TAB_tdst_PairElem* p = TAB_PairTable_First(source); p < TAB_PairTable_End(source); p++)
    {
        if (TAB_IsFreeOrEmpty(p->ul_Ptr))
            continue;
        // Writes the present flags back into the source entry too, although the table is passed as
        // const.
        p->ul_Value = ObjectOf(p->ul_Ptr)->ul_IdentityFlags;
        // One shared bit is enough: mask 0x30 accepts an object that has only 0x20.
        if (p->ul_Value & mask)
            TAB_PairTable_Append(target, p->ul_Ptr, p->ul_Value);
    }
}
