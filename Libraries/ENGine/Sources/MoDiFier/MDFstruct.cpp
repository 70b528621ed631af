// The modifier instance, its list on the object and the passes.
#include <cstring>

#include "ANImain.h"
#include "DISdata.h"
#include "GOBJtypes.h"
#include "LOAcursor.h"
#include "Math/TABles.h"
#include "MDFprivate.h"
#include "OBJgameobject.h"
#include "OBJstruct.h"
#include "PCApp.h"
#include "WORlists.h"
#include "WORstruct.h"

namespace
{
const char* const c_sz_Source = "Libraries/ENGine/Sources/MoDiFier/MDFstruct";

// Gives null for a null object or one without an extended part, so the loops built on it simply do
// not run for such objects.
MDF_tdst_Modifier* Head(const OBJ_tdst_GameObject* object)
{
    return object && object->pst_Extended ? object->pst_Extended->pst_Modifiers.Get() : nullptr;
}

void* GraphicTarget(OBJ_tdst_GameObject* object)
{
    return OBJ_GetGraphicObject(object);
}

// The graphic object the draw modifiers work on: a level-of-detail set
// stands for the level it shows.
void* DrawnTarget(OBJ_tdst_GameObject* object)
{
    GOBJ_tdst_Object* g = OBJ_GetGraphicObject(object);
    if (g && GOBJ_ul_GetType(g) == GOBJ_C_Type_Lod)
    {
        const auto* set = reinterpret_cast<const GOBJ_tdst_LodSet*>(g);
        return GOBJ_LodChoose(set, set->uc_Distance);
    }
    return g;
}

void MakeCurrentDisplayObject(OBJ_tdst_GameObject* object)
{
    if (DISP_gpst_Current)
        DISP_gpst_Current->pst_CurrentGameObject = object;
}

// Paused is a single bit and not a count: after two pauses, one resume sets the modifiers going
// again.
void SetPaused(OBJ_tdst_GameObject* object, bool paused)
{
    for (MDF_tdst_Modifier* m = Head(object); m; m = m->pst_Next)
        m->ul_Flags = paused ? (m->ul_Flags | MDF_C_Flag_Paused) : (m->ul_Flags & ~MDF_C_Flag_Paused);
}

// The object's own list is handled first, then that of each skeleton member, but only when bones
// are asked for and the object has the Anims flag. With withBones set the object must not be null,
// as its flags are read directly.
void SetPausedWithBones(OBJ_tdst_GameObject* object, int32_t withBones, bool paused)
{
    SetPaused(object, paused);
    if (!withBones || !(object->ul_IdentityFlags & OBJ_C_IdentityFlag_Anims))
        return;
    OBJ_tdst_GameObject** bones = nullptr;
    const unsigned count = ANI_GetSkeletonMembers(object, &bones);
    for (unsigned i = 0; bones && i < count; i++)
        if (bones[i])
            SetPaused(bones[i], paused);
}

// The word at the cursor without moving it.
uint32_t PeekLong(const LOA_tdst_Cursor* c)
{
    char* p = c->pc_Cur;
    return static_cast<uint32_t>(LOA_ReadLong(&p, 0));
}

// With fewer than 4 bytes left the answer is false, so a cut-off stream is not taken for a
// finished list and the loader goes on to its own checks.
bool AtListEnd(LOA_tdst_Cursor* c)
{
    return LOA_Cursor_Left(c) >= 4 && PeekLong(c) == MDF_C_ListEnd;
}

// Free slots stay between the used ones, so the scan covers used plus free and skips the holes.
// With 5 elements and 2 free slots it looks at 7 entries; stopping at 5 could miss live objects at
// the end.
template <class Fn> void ForEachTableObject(const TAB_tdst_Table* table, Fn fn)
{
    const TAB_tdst_PairElem* pairs = reinterpret_cast<const TAB_tdst_PairElem*>(table->p_Table.Get());
    const uint32_t count = pairs ? table->ul_NbElems + table->ul_NbFree : 0;
    for (uint32_t i = 0; i < count; i++)
        if (!TAB_IsFreeOrEmpty(pairs[i].ul_Ptr))
            fn(host::FromAddr32<OBJ_tdst_GameObject>(pairs[i].ul_Ptr));
}
} // namespace

void MDF_EmptyCreate(OBJ_tdst_GameObject*, MDF_tdst_Modifier*, const void*) {}
void MDF_EmptyDestroy(MDF_tdst_Modifier*) {}
void MDF_EmptyApply(MDF_tdst_Modifier*, void*) {}
void MDF_EmptyReinit(MDF_tdst_Modifier*) {}
void MDF_EmptyCollectTextures(MDF_tdst_Modifier*, uint8_t*) {}

void MDF_FreeData(MDF_tdst_Modifier* modifier)
{
    if (modifier->p_Data)
        nok::Free(modifier->p_Data);
}

void MDF_FreeDataAndClear(MDF_tdst_Modifier* modifier)
{
    MDF_FreeData(modifier);
    modifier->p_Data = nullptr;
}

// Raising b_Short is what makes MDF_LoadModifierList drop the modifier; that loader does not look
// at the 0 returned here.
uint32_t MDF_RefuseBlock(LOA_tdst_Cursor* cursor)
{
    cursor->b_Short = true;
    return 0;
}

// Returns an instance that is in no list yet, or null for a type without a row. The memory is
// zeroed, and the type and owner are filled in before the type's Create runs, so Create can rely
// on both and on flags that start at 0.
MDF_tdst_Modifier* MDF_CreateModifier(OBJ_tdst_GameObject* owner, uint32_t type, const void* source)
{
    MDF_tdst_ModifierType* row = MDF_pst_TypeRow(type);
    if (!row)
        return nullptr;
    auto* m = static_cast<MDF_tdst_Modifier*>(MDF_p_AllocZero(sizeof(MDF_tdst_Modifier)));
    m->pst_Type = row;
    m->pst_Owner = owner;
    row->pfn_Create(owner, m, source);
    return m;
}

// Does not touch the neighbours: a linked modifier has to go through MDF_UnlinkModifier first, or
// the list keeps a dangling pointer. The type's Destroy comes before the free because it still
// needs the instance to reach p_Data.
void MDF_DestroyModifier(MDF_tdst_Modifier* modifier)
{
    if (!modifier)
        return;
    modifier->pst_Type->pfn_Destroy(modifier);
    nok::Free(modifier);
}

// The object's head moves only when it really is this modifier. One without a predecessor that the
// object does not list, such as the first of a freshly loaded chain, is therefore detached without
// changing the object's own list.
void MDF_UnlinkModifier(OBJ_tdst_GameObject* object, MDF_tdst_Modifier* modifier)
{
    if (modifier->pst_Prev)
        modifier->pst_Prev->pst_Next = modifier->pst_Next;
    else if (object && object->pst_Extended && object->pst_Extended->pst_Modifiers.Get() == modifier)
        object->pst_Extended->pst_Modifiers = modifier->pst_Next;
    if (modifier->pst_Next)
        modifier->pst_Next->pst_Prev = modifier->pst_Prev;
    modifier->pst_Next = modifier->pst_Prev = nullptr;
}

// Order in the list is order of execution in the passes, so a new modifier runs last. The object
// needs its extended part, since that is where the head is stored when the list is empty.
void MDF_AppendModifier(OBJ_tdst_GameObject* object, MDF_tdst_Modifier* modifier)
{
    MDF_tdst_Modifier* last = Head(object);
    while (last && last->pst_Next)
        last = last->pst_Next;
    modifier->pst_Prev = last;
    modifier->pst_Next = nullptr;
    if (last)
        last->pst_Next = modifier;
    else
        object->pst_Extended->pst_Modifiers = modifier;
}

// The result is the union of the flags: a set bit says that at least one modifier has it, not
// which one nor how many. An empty list gives 0.
uint32_t MDF_ul_ListFlags(const MDF_tdst_Modifier* list)
{
    uint32_t flags = 0;
    for (; list; list = list->pst_Next)
        flags |= list->ul_Flags;
    return flags;
}

void MDF_DestroyModifierList(OBJ_tdst_GameObject* object)
{
    // The head is read again each round because unlinking moves it on. Each modifier leaves the
    // list before it is destroyed, so its type's Destroy never sees it linked.
    while (MDF_tdst_Modifier* m = Head(object))
    {
        MDF_UnlinkModifier(object, m);
        MDF_DestroyModifier(m);
    }
}

// Replaces the copy's list with new instances in the source's order. Nothing happens when the copy
// has no extended part to hold a list; a source without modifiers leaves the copy with an empty
// one.
void MDF_CopyModifierList(OBJ_tdst_GameObject* copy, const OBJ_tdst_GameObject* source)
{
    if (!copy || !copy->pst_Extended)
        return;
    const MDF_tdst_Modifier* from = Head(source);
    // A record copied whole still points at the source's instances: those
    // are not the copy's to destroy.
    if (Head(copy) == from)
        copy->pst_Extended->pst_Modifiers = nullptr;
    MDF_DestroyModifierList(copy);
    // Each copy is made afresh from the source's data: its flags and group
    // are those its type's Create gives.
    for (; from; from = from->pst_Next)
        MDF_AppendModifier(copy, MDF_CreateModifier(copy, from->pst_Type->ul_Type, from->p_Data));
}

bool MDF_b_HasModifierType(const OBJ_tdst_GameObject* object, uint32_t type)
{
    for (const MDF_tdst_Modifier* m = Head(object); m; m = m->pst_Next)
        if (m->pst_Type->ul_Type == type)
            return true;
    return false;
}

// By id, n is the particle generator's id, which only type 23 has; otherwise n counts the
// modifiers of this type from 0. For a list of types 19, 14, 19, asking for type 19 with n = 1
// returns the third modifier, because the 14 is passed over before seen is raised. Null when
// nothing matches.
MDF_tdst_Modifier* MDF_FindModifier(OBJ_tdst_GameObject* object, uint32_t type, int32_t how, uint32_t n)
{
    if (how == MDF_C_Find_ById && type != 23)
        PCApp_Assert(0, c_sz_Source, __LINE__, "0L", "Modifier Type is Not Implemented for multiple instance", "", 1);
    uint32_t seen = 0;
    for (MDF_tdst_Modifier* m = Head(object); m; m = m->pst_Next)
    {
        if (m->pst_Type->ul_Type != type)
            continue;
        if (how == MDF_C_Find_ById)
        {
            uint32_t id;
            if (MDF_b_ParticleGeneratorId(m, &id) && id == n)
                return m;
        }
        else if (seen++ == n)
            return m;
    }
    return nullptr;
}

// A group set on the modifier itself wins; the owner's group is only the fallback. Null when
// neither exists, so callers have to test the result.
GRP_tdst_Group* MDF_GetGroup(const MDF_tdst_Modifier* modifier)
{
    if (modifier->pst_Group)
        return modifier->pst_Group;
    const OBJ_tdst_GameObject* owner = modifier->pst_Owner;
    return owner && owner->pst_Extended ? owner->pst_Extended->pst_Group.Get() : nullptr;
}

// Only modifiers with none of the Passes bits run here; those with one are left to the passes that
// ask for their bit.
void MDF_ApplyDrawModifiers(OBJ_tdst_GameObject* object)
{
    for (MDF_tdst_Modifier* m = Head(object); m; m = m->pst_Next)
        if (!(m->ul_Flags & MDF_C_Flag_Passes))
            m->pst_Type->pfn_Apply(m, DrawnTarget(object));
}

void MDF_UnapplyDrawModifiers(OBJ_tdst_GameObject* object)
{
    for (MDF_tdst_Modifier* m = Head(object); m; m = m->pst_Next)
        if (!(m->ul_Flags & MDF_C_Flag_Passes) && m->pst_Type->pfn_Unapply)
            m->pst_Type->pfn_Unapply(m, DrawnTarget(object));
}

// One shared bit between the modifier's flags and the mask is enough to run it. The object is made
// the current one of the display before each call, so that an Apply can find it there.
void MDF_ApplyPass(OBJ_tdst_GameObject* object, uint32_t mask)
{
    for (MDF_tdst_Modifier* m = Head(object); m; m = m->pst_Next)
        if (!(m->ul_Flags & MDF_C_Flag_Disabled) && (m->ul_Flags & mask))
        {
            MakeCurrentDisplayObject(object);
            m->pst_Type->pfn_Apply(m, GraphicTarget(object));
        }
}

void MDF_UnapplyDisplayPass(OBJ_tdst_GameObject* object)
{
    for (MDF_tdst_Modifier* m = Head(object); m; m = m->pst_Next)
        if (!(m->ul_Flags & MDF_C_Flag_Disabled) && (m->ul_Flags & MDF_C_Flag_DisplayPass) && m->pst_Type->pfn_Unapply)
        {
            MakeCurrentDisplayObject(object);
            m->pst_Type->pfn_Unapply(m, DrawnTarget(object));
        }
}

// Both bits are tested in one comparison: WorldBracket must be set and Disabled clear. Unlike in
// the other passes, the target handed over is the game object itself and not its graphic object.
void MDF_WorldBracketApply(OBJ_tdst_GameObject* object)
{
    for (MDF_tdst_Modifier* m = Head(object); m; m = m->pst_Next)
        if ((m->ul_Flags & (MDF_C_Flag_Disabled | MDF_C_Flag_WorldBracket)) == MDF_C_Flag_WorldBracket)
            m->pst_Type->pfn_Apply(m, object);
}

void MDF_WorldBracketUnapply(OBJ_tdst_GameObject* object)
{
    for (MDF_tdst_Modifier* m = Head(object); m; m = m->pst_Next)
        if ((m->ul_Flags & (MDF_C_Flag_Disabled | MDF_C_Flag_WorldBracket)) == MDF_C_Flag_WorldBracket &&
            m->pst_Type->pfn_Unapply)
            m->pst_Type->pfn_Unapply(m, object);
}

void MDF_WorldBracketApplyAll(TAB_tdst_Table* table)
{
    ForEachTableObject(table, MDF_WorldBracketApply);
}

void MDF_WorldBracketUnapplyAll(TAB_tdst_Table* table)
{
    ForEachTableObject(table, MDF_WorldBracketUnapply);
}

// Culled objects are skipped whole, so their WorldFrame modifiers do not advance while the flag is
// set.
void MDF_WorldFramePass(WOR_tdst_World* world)
{
    ForEachTableObject(&world->st_ModifierTableB,
                       [](OBJ_tdst_GameObject* o)
                       {
                           if (!(o->ul_StatusFlags & OBJ_C_StatusFlag_Culled))
                               MDF_ApplyPass(o, MDF_C_Flag_WorldFrame);
                       });
}

void MDF_PauseAll(OBJ_tdst_GameObject* object, int32_t withBones)
{
    SetPausedWithBones(object, withBones, true);
}

void MDF_ResumeAll(OBJ_tdst_GameObject* object, int32_t withBones)
{
    SetPausedWithBones(object, withBones, false);
}

// Neither Disabled nor Paused is looked at, so those modifiers are reinitialised too. A Reinit may
// assign the flags outright, as MDF_StoredParams_Reinit does, and so bring a disabled modifier
// back into its pass.
void MDF_ReinitAll(OBJ_tdst_GameObject* object)
{
    for (MDF_tdst_Modifier* m = Head(object); m; m = m->pst_Next)
        if (m->pst_Type->pfn_Reinit)
            m->pst_Type->pfn_Reinit(m);
}

void MDF_CollectTextures(MDF_tdst_Modifier* list, uint8_t* textureMap)
{
    for (; list; list = list->pst_Next)
        if (list->pst_Type->pfn_CollectTextures)
            list->pst_Type->pfn_CollectTextures(list, textureMap);
}

// With flag set, reads modifiers up to the end marker; with flag 0, reads exactly one and expects
// no marker. Success moves *cursor on and returns the bytes taken, not counting the marker, which
// is only peeked at. Failure returns 0 with *cursor at end. An empty list also returns 0, but
// leaves *cursor where it was and *head unwritten.
uint32_t MDF_LoadModifierList(Ptr32<MDF_tdst_Modifier>* head, char** cursor, const char* end, int32_t flag,
                              OBJ_tdst_GameObject* object)
{
    char* const start = *cursor;
    LOA_tdst_Cursor c{start, end, start == nullptr || start > end};
    MDF_tdst_Modifier* prev = nullptr;
    bool failed = false;
    // In list mode an empty list is its end marker alone.
    while (!(flag && AtListEnd(&c)))
    {
        const uint32_t type = LOA_Cursor_Long(&c);
        const uint32_t flags = LOA_Cursor_Long(&c);
        // A type number past the table is refused, never used as an index.
        if (c.b_Short || !MDF_pst_TypeRow(type))
        {
            failed = true;
            break;
        }
        MDF_tdst_Modifier* m = MDF_CreateModifier(object, type, nullptr);
        // Before the block: a Load that sets the flags outright drops it.
        m->ul_Flags |= flags & MDF_C_Flag_Disabled;
        // The size returned by the type's Load is not used; only b_Short tells failure. A block
        // that takes fewer bytes than it was written with makes the next type number come from the
        // wrong place.
        m->pst_Type->pfn_Load(m, &c);
        if (c.b_Short)
        {
            // This modifier is not linked yet, so it can be destroyed alone. Those read before it
            // stay linked from *head and remain the caller's to destroy, even though the load
            // fails.
            MDF_DestroyModifier(m);
            failed = true;
            break;
        }
        m->pst_Prev = prev;
        if (prev)
            prev->pst_Next = m;
        else
            *head = m;
        prev = m;
        if (!flag)
            break;
        // A list must close with its 4-byte marker, so fewer bytes than that after a block means
        // the data was cut off.
        if (LOA_Cursor_Left(&c) < 4)
        {
            failed = true;
            break;
        }
    }
    if (failed)
    {
        *cursor = const_cast<char*>(end);
        return 0;
    }
    *cursor = c.pc_Cur;
    return static_cast<uint32_t>(c.pc_Cur - start);
}

// The index is signed and 64 bits wide, so a negative number is refused instead of turning into a
// large unsigned one. A slot that is free or empty gives null as well, so a caller walking the
// group has to expect gaps.
OBJ_tdst_GameObject* MDF_GroupMember(const GRP_tdst_Group* group, int64_t index)
{
    if (!group || !group->pst_AllObjects || index < 0)
        return nullptr;
    const TAB_tdst_Table* t = group->pst_AllObjects;
    if (index >= static_cast<int64_t>(TAB_EndIndex(t)))
        return nullptr;
    const uint32_t p = TAB_PairTable_First(t)[index].ul_Ptr;
    return TAB_IsFreeOrEmpty(p) ? nullptr : host::FromAddr32<OBJ_tdst_GameObject>(p);
}

// No type built here reacts to a new group: pointing the modifiers at it is
// all there is to do.
void MDF_SetGroupOnObjects(OBJ_tdst_GameObject* object, GRP_tdst_Group* group)
{
    // Applied to the object itself and to each member of the group; an object that is both is
    // simply set twice. A null group clears the object's modifiers only, after which MDF_GetGroup
    // falls back on the owner's group.
    auto point = [group](const OBJ_tdst_GameObject* o)
    {
        for (MDF_tdst_Modifier* m = Head(o); m; m = m->pst_Next)
            m->pst_Group = group;
    };
    point(object);
    const TAB_tdst_Table* members = group ? group->pst_AllObjects.Get() : nullptr;
    for (uint32_t i = 0; members && members->p_Table && i < TAB_EndIndex(members); i++)
        if (OBJ_tdst_GameObject* o = MDF_GroupMember(group, i))
            point(o);
}
