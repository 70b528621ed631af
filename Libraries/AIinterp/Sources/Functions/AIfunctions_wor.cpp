// World built-ins.
#include "AIfunctions_wor.h"

#include "AIdynfunc.h"
#include "AIfunctions.h"
#include "AIfunctions_arr.h"
#include "AIfunctions_eval.h"
#include "AIfunctions_list.h"
#include "AIobject.h"

#include "ANImain.h"
#include "BIGfat.h"
#include "DISdata.h"
#include "ENGloop.h"
#include "LOAdefs.h"
#include "MDFmodifier.h"
#include "Math/TABles.h"
#include "OBJBoundingvolume.h"
#include "OBJstruct.h"
#include "OBJtables.h"
#include "PCApp.h"
#include "PCMovie.h"
#include "VISstruct.h"
#include "WORfile.h"
#include "WORobjects.h"
#include "WORportal.h"
#include "WORstruct.h"
#include "WORworldlist.h"

#include <vector>

namespace
{
constexpr const char* c_SourcePath = "Libraries\\AIinterp\\Sources\\Functions\\AIfunctions_wor.cpp";

// Scripts name existing entries; an index past the table is none all the same.
TAB_tdst_PairElem* Entry(int32_t index)
{
    // The sign is tested before the cast, which would turn a negative index into a huge one. A
    // free slot still returns its entry; WorldAt is the one that filters those out.
    if (!WOR_WorldTable.p_Table || index < 0 || static_cast<uint32_t>(index) >= TAB_EndIndex(&WOR_WorldTable))
        return nullptr;
    return TAB_PairTable_First(&WOR_WorldTable) + index;
}

WOR_tdst_World* WorldAt(int32_t index)
{
    const TAB_tdst_PairElem* e = Entry(index);
    return e && !TAB_IsFreeOrEmpty(e->ul_Ptr) ? host::FromAddr32<WOR_tdst_World>(e->ul_Ptr) : nullptr;
}

// The word of entry i of an object table (pointer or pair table).
uint32_t ObjectWord(const TAB_tdst_Table& table, uint32_t i)
{
    // The two kinds of table lay out their entries differently, so the kind must be checked before
    // indexing. The caller checks the range.
    return table.uc_Kind == TAB_Cuc_PairTable ? TAB_PairTable_First(&table)[i].ul_Ptr : TAB_PtrTable_First(&table)[i];
}

template <class Fn> void ForEachObject(const TAB_tdst_Table& table, Fn fn)
{
    if (!table.p_Table)
        return;
    // Copied first: deactivation takes objects out of the table walked.
    std::vector<OBJ_tdst_GameObject*> objects;
    for (uint32_t i = 0; i < TAB_EndIndex(&table); ++i)
        if (const uint32_t w = ObjectWord(table, i); !TAB_IsFreeOrEmpty(w))
            objects.push_back(host::FromAddr32<OBJ_tdst_GameObject>(w));
    // fn may change the table, since only the copy is walked, but it must not destroy objects that
    // are still to be visited.
    for (OBJ_tdst_GameObject* o : objects)
        fn(o);
}

// Clears only the references whose flags mark them as droppable, then lets the animation release
// its own. AI_WORLoadWorldList runs it on the current world's objects.
void DropReplaceableRefs(OBJ_tdst_GameObject* o)
{
    if (VIS_tdst_Visual* v = OBJ_pst_GetVisual(o))
    {
        if (v->st_Reference.uc_Flags & VIS_C_Ref_Replaceable)
            v->st_Reference.pst_Object = nullptr;
        if (v->st_Reference.uc_Flags & VIS_C_Ref_Second)
            v->st_Reference.pst_Object2 = nullptr;
    }
    if (ANI_tdst_Anim* a = OBJ_pst_GetAnim(o))
        ANI_ReleaseDisplayRefs(a);
}
} // namespace

int32_t AI_WORLoadWorld(int32_t key)
{
    WOR_tdst_World* w = WOR_LoadWorldByKey(static_cast<uint32_t>(key), 1);
    return WOR_GetWorldIndex(w);
}

int32_t AI_WORLoadWorldList(int32_t key)
{
    // Done before the load, while the current world and its objects are still the old ones.
    if (WOR_gpst_CurrentWorld)
        ForEachObject(WOR_gpst_CurrentWorld->st_AllWorldObjects, DropReplaceableRefs);
    WOR_LoadWOL(static_cast<uint32_t>(key), 0);
    PCMoviePlayer* player = PCMoviePlayer::GetInstance();
    // The pending movie's handle is taken before the player is stopped, and passed to the video
    // layer only if there is one. The player is stopped only once the world list has been loaded.
    HBINK next = player->TakeLoadingHandle();
    player->Stop();
    if (next)
        VIDEO_SetHandle(next);
    return 0;
}

void AI_WORSetDisplayedWorld(int32_t index)
{
    // Bit 0 of the entry's value marks the world as active. It is set before the search below, so
    // the search sees the named world as active. The search runs even when the index names no
    // entry.
    if (TAB_tdst_PairElem* e = Entry(index))
        e->ul_Value |= 1;
    WOR_gpst_DisplayedWorld = WOR_GetActiveWorldFrom(static_cast<uint32_t>(index));
}

// Only clears the active bit; the displayed world is not chosen again here.
void AI_WORDeactivateWorld(int32_t index)
{
    if (TAB_tdst_PairElem* e = Entry(index))
        e->ul_Value &= ~1u;
}

int32_t AI_WORGetCurrentWorldIndex()
{
    const int32_t i = WOR_GetWorldIndex(WOR_gpst_CurrentWorld);
    // When the current world is not in the table, the answer is one past the last entry, or 0
    // without a table. With an end index of 5 it is 5, which Entry refuses, so passing it to the
    // other world built-ins is harmless.
    return i >= 0 ? i : static_cast<int32_t>(WOR_WorldTable.p_Table ? TAB_EndIndex(&WOR_WorldTable) : 0);
}

int32_t AI_WORGetMainActorWorldKey()
{
    // Only the first main actor is asked; 0 when it is missing or belongs to no world.
    const OBJ_tdst_GameObject* actor = AI_gapst_MainActors[0];
    return actor && actor->pst_World ? static_cast<int32_t>(actor->pst_World->ul_Key) : 0;
}

int32_t AI_WORGetWorldObject(int32_t world, int32_t index)
{
    const WOR_tdst_World* w = WorldAt(world);
    if (!w || !w->st_AllWorldObjects.p_Table || index < 0 ||
        static_cast<uint32_t>(index) >= TAB_EndIndex(&w->st_AllWorldObjects))
        return 0;
    // The entry's 32-bit word is returned as it stands, without the free-slot test that
    // ForEachObject makes.
    return static_cast<int32_t>(ObjectWord(w->st_AllWorldObjects, static_cast<uint32_t>(index)));
}

OBJ_tdst_GameObject* AI_TEXTGetLoadedFile(int32_t key)
{
    return host::FromAddr32<OBJ_tdst_GameObject>(LOA_GetLoadedAddress(BIG_KeyToPos(static_cast<uint32_t>(key))));
}

void AI_WORDisableObjects(int32_t index, int32_t identityMask)
{
    WOR_tdst_World* w = WorldAt(index);
    if (!w)
        return;
    const uint32_t mask = static_cast<uint32_t>(identityMask);
    ForEachObject(w->st_ActivObjects, [&](OBJ_tdst_GameObject* o) {
        // One shared bit is enough to match: mask 6 takes an object whose identity is 2. Inactive
        // objects and those that may never be excluded are passed over.
        if (!(o->ul_IdentityFlags & mask) || !(o->ul_StatusFlags & OBJ_C_StatusFlag_Active) ||
            (o->ul_StatusFlags & OBJ_C_StatusFlag_NeverExcluded))
            return;
        // The mark records that the object was shut out on purpose; AI_WOREnableObjects takes it
        // off again.
        o->ul_StatusFlags |= OBJ_C_StatusFlag_ExcludedUntilReset;
        OBJ_Deactivate(o, w);
        MDF_PauseAll(o, 1);
    });
    // Set even when no object matched the mask.
    w->b_TablesChanged = 1;
}

void AI_WOREnableObjects(int32_t index, int32_t identityMask)
{
    WOR_tdst_World* w = WorldAt(index);
    if (!w)
        return;
    const uint32_t mask = static_cast<uint32_t>(identityMask);
    // All the world's objects are walked, not the active ones, because disabled objects have left
    // the active table. The exclusion mark is not tested, so a matching object is activated even
    // if AI_WORDisableObjects never touched it.
    ForEachObject(w->st_AllWorldObjects, [&](OBJ_tdst_GameObject* o) {
        if (!(o->ul_IdentityFlags & mask))
            return;
        // Cleared before the activation, so the object is no longer marked as excluded when
        // OBJ_Activate sees it.
        o->ul_StatusFlags &= ~OBJ_C_StatusFlag_ExcludedUntilReset;
        OBJ_Activate(o, w);
        MDF_ResumeAll(o, 1);
    });
    w->b_TablesChanged = 1;
    // Activation can change the list of scripts. Sorting once after the loop replaces a sort for
    // each object, and the flag is lowered only when the table is in order again.
    if (w->b_AIListChanged)
    {
        WOR_SortScriptTable(&w->st_AITable);
        w->b_AIListChanged = 0;
    }
}

void AI_WORSetUserValue(int32_t world, int32_t value)
{
    if (WOR_tdst_World* w = WorldAt(world))
        w->ul_UserValue = static_cast<uint32_t>(value);
}

int32_t AI_WORGetUserValue(int32_t world)
{
    const WOR_tdst_World* w = WorldAt(world);
    return w ? static_cast<int32_t>(w->ul_UserValue) : 0;
}

uint32_t AI_WORAddPortal(OBJ_tdst_GameObject* object, int32_t worldKey, int32_t wolKey, uint32_t* targets,
                         int32_t count, int32_t value)
{
    // The object itself must not be null, since it is read without a test.
    if (!object->pst_BV || OBJ_BV_GetType(object->pst_BV) != OBJ_C_BV_Sphere)
        PCApp_Assert(0, c_SourcePath, __LINE__, "OBJ_BV_IsSphere(pst_GO->pst_BV)",
                     "AddPortal: Object must have a spherical BV", nullptr, 1);
    // An object outside any world gets no portal, and the answer is 0.
    if (!object->pst_World)
        return 0;
    // The script's array holds the targets' words.
    std::vector<OBJ_tdst_GameObject*> list;
    // Each word is a 32-bit address and is turned into a native pointer. A count of zero or less
    // gives an empty list.
    for (int32_t i = 0; i < count; i++)
        list.push_back(host::FromAddr32<OBJ_tdst_GameObject>(targets[i]));
    return WOR_AddPortal(object, static_cast<uint32_t>(worldKey), static_cast<uint32_t>(wolKey), list.data(),
                         static_cast<uint32_t>(list.size()), static_cast<uint32_t>(value));
}

void AI_WORRemovePortal(OBJ_tdst_GameObject* object)
{
    WOR_RemovePortal(object);
}

void AI_WORSetLetterbox(float height)
{
    // Without display data the height is dropped, not kept for later, and AI_WORGetLetterbox
    // answers 0.
    if (ENG_gpst_DisplayData)
        ENG_gpst_DisplayData->f_CinemaBand = height;
}

float AI_WORGetLetterbox()
{
    return ENG_gpst_DisplayData ? ENG_gpst_DisplayData->f_CinemaBand : 0.0f;
}

int32_t AI_WORReinit()
{
    AI_CheckNotInFunction("WORReinit");
    // Only raises a request; nothing is reset during this call. The check above comes first,
    // before the request is made.
    WOR_gi_ResetAllPending = 1;
    return 3;
}

void AI_WORNoteWorld(int32_t, uint32_t) {}
void AI_WORNoteObject(int32_t, OBJ_tdst_GameObject*) {}

AI_FUNCTIONS_WOR(AI_DEFINE_EVALUATOR, AI_NO_ROW)
