// World resets: objects back to their initial state, run-time copies
// removed, and the scripts' load callbacks that follow a load or a reset.
#include "WORreset.h"

#include "AIbuiltins.h"
#include "AIdynfunc.h"
#include "AIfactory.h"
#include "AIinterp.h"
#include "AImain.h"
#include "AIobject.h"
#include "AItime.h"
#include "ANImain.h"
#include "COLbroadphase.h"
#include "COLstruct.h"
#include "CVCRManager.h"
#include "DYNmain.h"
#include "ENGloop.h"
#include "Events/EVEtracks.h"
#include "GOBJtypes.h"
#include "GRIDgroup.h"
#include "GRIDstruct.h"
#include "MDFmodifier.h"
#include "MNUmenus.h"
#include "OBJBoundingvolume.h"
#include "OBJgameobject.h"
#include "OBJhierarchy.h"
#include "OBJstruct.h"
#include "OBJtables.h"
#include "SOUNDbinding.h"
#include "VISstruct.h"
#include "WORdynload.h"
#include "WORfrustum.h"
#include "WORlists.h"
#include "WORloading.h"
#include "WORportal.h"
#include "WORstruct.h"
#include "WORworldlist.h"
#include "cLoader.h"

#include <algorithm>
#include <vector>

// Puts objects and worlds back to their initial state and sends the scripts' callbacks afterwards.
// WOR_ResetAllWorlds resets the state shared by the worlds, runs WOR_ResetWorld on each world of
// the world table and, when the main loop is running, ends with WOR_SendLoadCallbacks.
// WOR_ResetWorld re-initialises the objects that came with the world, removes the run-time copies,
// then clears or recomputes what the world keeps about them. It makes its world the current one
// meanwhile, because OBJ_GameObject_Reinit takes the world from that global. Since this work can
// change the object tables, walks go over a copied list or by index.
int32_t WOR_gi_Resetting = 0;
// WOR_SendLoadCallbacks does nothing unless this or the load's own pending flag is set, and it
// clears neither.
int32_t WOR_gi_ResetAllPending = 0;

namespace
{
constexpr float DynaLimit = 3.4028220e38f; // float bits 0x7F7FFFF8

// The live objects of the all-objects table, copied: removals and callbacks
// change the table while the caller walks the copy.
std::vector<OBJ_tdst_GameObject*> LiveObjects(const WOR_tdst_World* w)
{
    std::vector<OBJ_tdst_GameObject*> objects;
    const TAB_tdst_Table* t = &w->st_AllWorldObjects;
    if (!t->p_Table)
        return objects;
    objects.reserve(t->ul_NbElems);
    for (const TAB_tdst_PairElem* e = TAB_PairTable_First(t); e < TAB_PairTable_End(t); ++e)
        if (!TAB_IsFreeOrEmpty(e->ul_Ptr))
            objects.push_back(host::FromAddr32<OBJ_tdst_GameObject>(e->ul_Ptr));
    return objects;
}

// Searches by address alone without reading the object, so it can be asked about a pointer from a
// copied list whose object may since have been removed.
bool InWorld(const WOR_tdst_World* w, const OBJ_tdst_GameObject* o)
{
    return TAB_PairTable_Find(&w->st_AllWorldObjects, host::Addr32(o)) != nullptr;
}

bool IsRunTimeCopy(const OBJ_tdst_GameObject* o)
{
    return (o->ul_IdentityFlags & OBJ_C_IdentityFlag_Generated) != 0;
}

void RemoveCopies(WOR_tdst_World* w, const std::vector<OBJ_tdst_GameObject*>& objects)
{
    for (OBJ_tdst_GameObject* o : objects)
    {
        // The table search comes first: the second test reads the object, which must not happen
        // once it has left the world.
        if (!InWorld(w, o) || !IsRunTimeCopy(o))
            continue;
        OBJ_DetachFromWorld(w, o);
        COL_BroadPhase_Remove(w->pst_BroadPhase, o);
        // A copy can be listed by one world and point to another; it leaves both before it is
        // removed, so that neither table keeps its address.
        if (WOR_tdst_World* own = o->pst_World; own && own != w)
            OBJ_DetachFromWorld(own, o);
        OBJ_GameObject_Remove(o, 0);
    }
}

// Walks every object of every world of the world table, keeping the entry
// indices: a callback may add objects (or worlds) and move the tables.
template <typename Fn> void ForEachWorldObject(Fn fn)
{
    // The end index is read again on each turn, so entries appended by a callback are visited in
    // the same walk.
    for (uint32_t wi = 0; WOR_WorldTable.p_Table && wi < TAB_EndIndex(&WOR_WorldTable); ++wi)
    {
        const TAB_tdst_PairElem& we = TAB_PairTable_First(&WOR_WorldTable)[wi];
        if (TAB_IsFreeOrEmpty(we.ul_Ptr))
            continue;
        auto* w = host::FromAddr32<WOR_tdst_World>(we.ul_Ptr);
        TAB_tdst_Table* t = &w->st_AllWorldObjects;
        for (uint32_t i = 0; t->p_Table && i < TAB_EndIndex(t); ++i)
        {
            // Copied out of the table by value, because the call below may move the table.
            const uint32_t entry = TAB_PairTable_First(t)[i].ul_Ptr;
            if (!TAB_IsFreeOrEmpty(entry))
                fn(host::FromAddr32<OBJ_tdst_GameObject>(entry));
        }
    }
}

// View 0 stays as the only view and merely loses its father, after which WOR_ViewRefresh leaves
// its camera matrix alone. The others are switched off before the count drops to 1, as later loops
// no longer reach them.
void ResetViews(WOR_tdst_World* w)
{
    WOR_tdst_View* views = w->pst_View;
    if (!views)
        return;
    for (uint32_t v = 1; v < w->ul_NbViews; ++v)
    {
        views[v].ul_Flags &= ~WOR_C_View_Enabled;
        views[v].pfn_Refresh = nullptr;
    }
    w->ul_NbViews = 1;
    views[0].pst_Father = nullptr;
}

// An identity flag alone is not enough for most parts: the pointer is tested as well before
// anything behind it is touched.
void ResetScriptedParts(OBJ_tdst_GameObject* o)
{
    OBJ_tdst_Extended* e = o->pst_Extended;
    if (!e)
        return;
    const uint32_t id = o->ul_IdentityFlags;
    if ((id & OBJ_C_IdentityFlag_AI) && e->pst_Ai)
        AI_ReinitInstance(e->pst_Ai, 0);
    if ((id & OBJ_C_IdentityFlag_DesignStruct) && e->pst_Design)
        e->pst_Design->ul_MaskB = e->pst_Design->ul_MaskBInit;
    if (id & OBJ_C_IdentityFlag_Events)
        EVE_ResetListTracks(o);
    if ((id & OBJ_C_IdentityFlag_Links) && e->pst_Links)
    {
        // Two levels: the table holds one entry per network, and each entry has its own array of
        // links. Flags and byte return to the initial values stored in the link itself.
        auto* entries = reinterpret_cast<OBJ_tdst_LinkEntry*>(e->pst_Links->p_Links.Get());
        for (uint32_t i = 0; entries && i < e->pst_Links->ul_Count; ++i)
            for (uint32_t l = 0; l < entries[i].ul_NbLinks; ++l)
            {
                OBJ_tdst_Link& link = entries[i].pst_Links.Get()[l];
                link.uw_Flags = link.uw_InitFlags;
                link.uc_Value = link.uc_InitValue;
            }
    }
    // Dropping the count empties the message list; its storage stays for reuse.
    if ((id & OBJ_C_IdentityFlag_Msg) && e->pst_Msg)
        e->pst_Msg->ul_Count = 0;
}

void ResetHierarchy(OBJ_tdst_GameObject* o)
{
    OBJ_tdst_Hierarchy* h = OBJ_pst_GetHierarchy(o);
    if (!h)
        return;
    // Without an initial father the object gives up its hierarchy altogether. The change goes
    // through OBJ_ChangeIdentityFlags, which is handed both the new flags and the old ones.
    if (h->pst_FatherInit)
        h->pst_Father = h->pst_FatherInit;
    else
        OBJ_ChangeIdentityFlags(o, o->ul_IdentityFlags & ~OBJ_C_IdentityFlag_Hierarchy, o->ul_IdentityFlags);
}

// A graphic object whose type has no re-initialisation function is left as it is.
void ReinitGraphic(GOBJ_tdst_Object* g)
{
    if (g && g->pst_Type && g->pst_Type->pfn_Reinit)
        g->pst_Type->pfn_Reinit(g);
}

void RestoreOne(OBJ_tdst_GameObject* o)
{
    // An object read as its own father has no matrix to take from it; the
    // load cuts that link.
    const OBJ_tdst_Hierarchy* h = OBJ_pst_GetHierarchy(o);
    if (!h || h->pst_FatherInit.Get() != o)
        OBJ_RestoreInitialMatrix(o);
    if (o->pst_Base)
        o->pst_Base->ul_DisplayWord = 0;
    if (VIS_tdst_Visual* v = OBJ_pst_GetVisual(o))
    {
        ReinitGraphic(v->pst_Object);
        ReinitGraphic(v->pst_Material);
        // The ambient colour starts again from its source; the draw-kind
        // byte (a built wave grid's water mark) is left alone.
        v->ul_AmbientFlags |= VIS_C_AmbientResetOnNextUse;
    }
    MDF_ReinitAll(o);
    if (o->pst_Extended && o->pst_Extended->pst_WindSlot)
        o->pst_Extended->pst_WindSlot->Reset();
}
} // namespace

void WOR_RemoveRunTimeCopies(WOR_tdst_World* w)
{
    if (w)
        RemoveCopies(w, LiveObjects(w));
}

void OBJ_RestoreInitialState(OBJ_tdst_GameObject* o)
{
    // Fathers first. A chain read from data may loop back on itself: each
    // object is restored once.
    std::vector<OBJ_tdst_GameObject*> chain{o};
    // For an object with father A, whose own father is B, the chain is object, A, B and is
    // restored as B, A, object. A bone is restored too but ends the chain, so its fathers are not
    // visited.
    for (OBJ_tdst_GameObject* c = o; !(c->ul_IdentityFlags & OBJ_C_IdentityFlag_Bone);)
    {
        const OBJ_tdst_Hierarchy* h = OBJ_pst_GetHierarchy(c);
        c = h ? h->pst_Father.Get() : nullptr;
        if (!c || std::find(chain.begin(), chain.end(), c) != chain.end())
            break;
        chain.push_back(c);
    }
    for (auto at = chain.rbegin(); at != chain.rend(); ++at)
        RestoreOne(*at);
}

// The order matters: the matrix is restored first, because the steps after it, such as the restart
// of the dynamics, read the object's position. The world is the current one, set by the caller;
// with none, the pass marks and the activation and display tables are left alone.
void OBJ_GameObject_Reinit(OBJ_tdst_GameObject* o, int32_t code)
{
    WOR_tdst_World* w = WOR_gpst_CurrentWorld;
    // A run-time copy keeps its present matrix, visual and modifiers; the rest of the reset still
    // applies to it.
    if (code != WOR_C_Reset_RunTimeCopy)
        OBJ_RestoreInitialState(o);
    if (w)
    {
        // A mark left from an earlier frame could make the object count as done and be skipped by
        // the next pass, so each is cleared for the parity its pass will use.
        OBJ_ClearPassDone(o, w->l_AIParity, OBJ_C_Mark_ScriptPass);
        OBJ_ClearPassDone(o, w->l_DynaParity, OBJ_C_Mark_DynaPass);
        OBJ_ClearPassDone(o, w->l_HierarchyParity, OBJ_C_Mark_HierarchyPass);
    }
    ResetScriptedParts(o);
    if (o->pst_BV)
        OBJ_ComputeBV(o, 0, OBJ_BV_GetType(o->pst_BV));
    COL_ResetObjectCollision(o);
    ResetHierarchy(o);
    if (o->ul_IdentityFlags & OBJ_C_IdentityFlag_Anims)
    {
        ANI_Reinit(o);
        ACT_SetAction(o, 0);
    }
    // The dynamics start again from the translation of the global matrix, so this has to come
    // after the matrix is restored.
    if ((o->ul_IdentityFlags & OBJ_C_IdentityFlag_Dyna) && o->pst_Base && o->pst_Base->pst_Dyna)
    {
        const MATH_tdst_Vector zero = {0.0f, 0.0f, 0.0f};
        DYN_InitDyna(o->pst_Base->pst_Dyna, 0x80000041u, 1.0f, DynaLimit, DynaLimit, &zero,
                     &OBJ_pst_GetGlobalMatrix(o)->st_T);
    }
    // Every reset that gets here ends the exclusion. For an excluded-only reset, WOR_ResetWorld
    // deactivates the object again and sets the flag back.
    if (o->ul_StatusFlags & OBJ_C_StatusFlag_ExcludedUntilReset)
    {
        o->ul_StatusFlags &= ~OBJ_C_StatusFlag_ExcludedUntilReset;
        if (w)
            OBJ_Activate(o, w);
    }
    // Bits 2 and 3 hold the initial values of bits 0 and 1 and are copied down over them: 0x09
    // becomes 0x0A. The other bits stay.
    o->uc_Marks = static_cast<uint8_t>((o->uc_Marks & ~0x03) | ((o->uc_Marks >> 2) & 0x03));
    if (OBJ_tdst_Extended* e = o->pst_Extended)
    {
        e->uw_FlagsB &= static_cast<uint16_t>(~0x08);
        e->uw_ObjectList = e->uw_ObjectListSlot = 0xFFFF;
    }
    // Until this flag is set again, WOR_ReleaseObjectsPresence does not run callback 8 for the
    // object.
    o->uc_ControlFlags &= static_cast<uint8_t>(~OBJ_C_ControlFlag_StartCallbacksDone);
    o->ul_StatusFlags &= ~(OBJ_C_StatusFlag_ClearedOnReset | OBJ_C_StatusFlag_SectoHide);

    // The initial flag decides. An object that starts hidden is hidden again; one hidden during
    // play is shown and put back in the display tables; one that is visible and starts visible is
    // left alone, so it is not added again.
    if (o->ul_StatusFlags & OBJ_C_StatusFlag_InitHidden)
        o->ul_StatusFlags |= OBJ_C_StatusFlag_Hidden;
    else if (o->ul_StatusFlags & OBJ_C_StatusFlag_Hidden)
    {
        o->ul_StatusFlags &= ~OBJ_C_StatusFlag_Hidden;
        if (w)
            OBJ_AddToDisplay(o, w);
    }
    // The same rule as for hiding, with activation in place of display. It comes after the
    // exclusion step, so an object activated there still ends up deactivated if it starts that
    // way.
    if (o->ul_StatusFlags & OBJ_C_StatusFlag_InitDeactivated)
        o->ul_StatusFlags |= OBJ_C_StatusFlag_Deactivated;
    else if (o->ul_StatusFlags & OBJ_C_StatusFlag_Deactivated)
    {
        o->ul_StatusFlags &= ~OBJ_C_StatusFlag_Deactivated;
        if (w)
            OBJ_Activate(o, w);
    }
    if (OBJ_tdst_Extended* e = o->pst_Extended)
        e->uw_FlagsA = e->uw_FlagsAInit;
}

// Returns the result of the sound fade started at the end, or 0 without a world.
int32_t WOR_ResetWorld(WOR_tdst_World* w, int32_t code)
{
    if (!w)
        return 0;
    // Stays up for the whole reset; a return added further down would have to lower it again.
    WOR_gi_Resetting = 1;
    AI_ClearSectors();
    AI_TIMESetGlobalFactor(1.0f);
    // Set before any object is re-initialised, since OBJ_GameObject_Reinit clears the marks for
    // the parities the world holds at that moment.
    w->l_AIParity = w->l_DynaParity = w->l_HierarchyParity = 0;
    AI_gapst_MainActors[0] = AI_gapst_MainActors[1] = nullptr;
    ENG_gi_BroadPhaseResort = 1;
    AI_ResetContext();
    AI_OBJResetCurrent();
    w->st_Collision.ul_NbReports = 0;
    w->st_Collision.l_RayPassedCount = 0;
    ResetViews(w);

    const std::vector<OBJ_tdst_GameObject*> objects = LiveObjects(w);
    WOR_tdst_World* previous = WOR_gpst_CurrentWorld;
    WOR_gpst_CurrentWorld = w;
    for (OBJ_tdst_GameObject* o : objects)
    {
        // Copies are skipped because they are removed after this loop anyway.
        if (IsRunTimeCopy(o) || !InWorld(w, o))
            continue;
        // The excluded-only code leaves every object without the exclusion flag as it is; any
        // other code resets them all.
        if (code != WOR_C_Reset_ExcludedOnly)
            OBJ_GameObject_Reinit(o, code);
        else if (o->ul_StatusFlags & OBJ_C_StatusFlag_ExcludedUntilReset)
        {
            OBJ_GameObject_Reinit(o, code);
            // The reset activated it again: it stays out until a full reset.
            OBJ_Deactivate(o, w);
            o->ul_StatusFlags |= OBJ_C_StatusFlag_ExcludedUntilReset;
        }
    }
    // Copies made by the scripts that the reset re-initialised go too.
    RemoveCopies(w, LiveObjects(w));
    // Put back so that a reset of one world does not change which world is current for the caller.
    WOR_gpst_CurrentWorld = previous;

    // Comes after the objects are restored and the copies gone, so that the links are measured on
    // the world as it starts.
    NET_ComputeLinkLengths(w);
    WOR_ResetGrids(w);
    GFX_ClearList(&w->pst_GfxDynamicList, code);
    GFX_ClearList(&w->pst_GfxFixedList, code);
    GFX_ClearList(&w->pst_GfxHighList, code);
    COL_BroadPhase_Clear(w);
    AI_gf_MathEpsilon = 0.0001f;
    ENG_ReenableGameActions();
    // ResetViews has cut the count to 1, so in a world with views only view 0 is marked.
    for (uint32_t v = 0; w->pst_View && v < w->ul_NbViews; ++v)
        w->pst_View.Get()[v].ul_Flags |= WOR_C_View_Refresh;

    SOUND_StopAll();
    // Stopping the sounds and starting the fade happen even with sound off; only the music,
    // emitter slots and voices depend on it.
    if (SOUND_gb_SoundOn)
    {
        SOUND_ResetMusic();
        OBJ_ResetSoundEmitterSlots();
        SOUND_ClearVoices();
    }
    const int32_t fade = SOUND_StartLevelFade(1.0f, 0.0f);
    WOR_gi_Resetting = 0;
    return fade;
}

void WOR_ResetAllWorlds()
{
    if (cLoader* loader = cLoader::GetCurrent())
        loader->Flush();
    CVCRManager::Restart();
    // The actor is about to be put back, so a gate it was nearing before the reset must not be
    // tested against its new position.
    WOR_gpst_ApproachedPortal = nullptr;
    if (AI_gpst_UniverseInstance)
        AI_ReinitInstance(AI_gpst_UniverseInstance, 0);
    AI_FactoryRestoreAll();
    // Raised before the worlds are reset and again after them: from 5 it goes to 6, then 7. A
    // value noted during the resets thus differs from both the one before and the one after.
    AI_gul_WorldLoadCounter++;
    for (uint32_t i = 0; WOR_WorldTable.p_Table && i < TAB_EndIndex(&WOR_WorldTable); ++i)
    {
        const TAB_tdst_PairElem& e = TAB_PairTable_First(&WOR_WorldTable)[i];
        if (!TAB_IsFreeOrEmpty(e.ul_Ptr))
            WOR_ResetWorld(host::FromAddr32<WOR_tdst_World>(e.ul_Ptr), WOR_C_Reset_AllWorlds);
    }
    AI_gul_WorldLoadCounter++;
    if (ENG_gpo_GUIManager)
        ENG_gpo_GUIManager->RemoveOwnerElements(nullptr);
    // Outside the main loop no callbacks are sent from here.
    if (ENG_gi_LoopRunning)
        WOR_SendLoadCallbacks();
}

// Works in two walks over all worlds: callback 5 goes to the scripted objects before the first
// callback 4 is sent, so a script in callback 4 can count on the others listed by then having had
// callback 5.
void WOR_SendLoadCallbacks()
{
    if (!WOR_gi_LoadCallbacksPending && !WOR_gi_ResetAllPending)
        return;
    AI_LinkDynAIFunctions();
    AI_ResetDynAINodeStacks();
    // The loop counts as running while the callbacks are sent, whatever its real state, which is
    // put back at the end.
    const int32_t running = ENG_gi_LoopRunning;
    ENG_gi_LoopRunning = 1;
    const auto scripted = [](const OBJ_tdst_GameObject* o)
    { return (o->ul_IdentityFlags & OBJ_C_IdentityFlag_AI) && o->pst_Extended && o->pst_Extended->pst_Ai; };
    ForEachWorldObject(
        [&](OBJ_tdst_GameObject* o)
        {
            if (scripted(o))
                AI_RunCallback(o, 5);
        });
    // Noted before the second walk adds tracks, so that the test after it can tell first tracks
    // from ones that were there already.
    const bool hadTracks = !CVCRManager::GetTracks().empty();
    ForEachWorldObject(
        [&](OBJ_tdst_GameObject* o)
        {
            // Only scripted objects get the callback, but every object is then offered to the
            // recorder, after its script has run.
            if (scripted(o))
                AI_RunCallback(o, 4);
            CVCRManager::AddObjectTrack(o);
        });
    // The list load asked the recorder to record before any object was
    // offered to it, and without tracks it stayed idle: the first tracks
    // start that recording now, or no rewind could ever run.
    if (!hadTracks && !CVCRManager::GetTracks().empty() && CVCRManager::GetState() == CVCRManager::State_Idle)
        CVCRManager::StartRecording();
    ENG_gi_LoopRunning = running;
}
