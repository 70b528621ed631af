// Routines of the small models beside the hero: the combat manager's reset,
// removal watch and slot reset, the unload of lent actions, the appearance
// passed to the hero, the expanding sphere effect, the props cleared away
// together, and the zone that hands the hero over to a pose.
#include "AIfunctions_act.h"
#include "AIcompiled.h"
#include "AIfunctions_ai.h"
#include "AIfunctions_col.h"
#include "AIfunctions_gfx.h"
#include "AIfunctions_gro.h"
#include "AIfunctions_msg.h"
#include "AIfunctions_obj.h"
#include "AIfunctions_objcreate.h"
#include "AIfunctions_snd.h"
#include "AIlog.h"
#include "AIstruct.h"
#include "AImain.h"
#include "AItime.h"
#include "CombatManager.h"
#include "CombatVars.h"
#include "GameFlowManagers.h"
#include "HeroMessages.h"
#include "HeroPrivate.h"
#include "HeroProcs.h"
#include "HeroSideModels.h"
#include "SCRguard.h"
#include "SCRresolve.h"

#include <algorithm>
#include <cmath>
#include <cstring>

namespace
{
// Runs the side models' routines on the object in AI_gpst_CurrentGameObject. Where a routine works
// from a variable table, ModelVars hands out the variables only if the buffer can hold that table,
// and a null result means they must not be touched. The combat manager's routines clear the
// fight's slots and watch for its removal, while the sphere's start and grow routines hand the
// track to each other. The hand-over zone waits for the hero, sends him one message, then waits
// until he has settled. Codes from destroying an object or stopping a track go straight back to
// the caller.
constexpr int32_t Done = 1000;
enum : int32_t
{
    ManagerOrder = 32,
    MessageBoxFlag = 0x8000,
    RemovalCallback = 6,
    MusicCalm = 3,
    MusicAfterBattle = 0,
    SphereEffect = 18,
    WaveEffect = 17,
    HandOverParam = 19,
    SettledNotice = 110,
};
constexpr AI_tdst_MessageKind C_Msg_HandOver{Hero_C_EventType, 241};
constexpr float SphereGrowTime = 0.5f;
// Twice SphereGrowTime. The fade divides by SphereGrowTime as well, so its progress reaches 1 at
// the end of the life only while this ratio holds.
constexpr float SphereLife = 1.0f;
// Used in place of zero for scales and small offsets; the growth formula adds it too, so that
// 7.999 + 0.001 ends at 8.
constexpr float Tiny = 0.001f;

// The slot arrays of both main actors that the reset clears.
constexpr std::string_view SlotArrays[] = {
    "mf_SlotDistance",    "mf_AttackTokenTimes", "mi_MayBeAttacked", "mf_MainActorCooldown", "mt_SlotTime",
    "mv_SlotDirection",   "mf_LayoutPhase",      "mo_SlotRayHit",    "mi_NbAttackers",       "mo_Attacker",
    "mf_LayoutRadius",    "mv_SlotRayNormal",    "mv_SlotRayPoint",
};

// Zeroes all elements of the row, not just the first. The variables must come from ModelVars,
// which has checked that the buffer reaches the table's end.
void Clear(char* v, const SCR_tdst_Var& row)
{
    std::memset(v + row.ul_Offset, 0, SCR_ul_VarBytes(row));
}
int32_t& CombatInt(char* v, std::string_view name, uint32_t i = 0)
{
    return *SCR_pVar<int32_t>(v, Combat_Var(name), i);
}

// Combat_Manager_Reset writes 1 and Combat_Manager_Removed writes 0. Without game state variables
// the call does nothing.
void SetGameStateWord304(int32_t value)
{
    char* state = SCR_pc_Vars(AI_ActorCodeToInstance(SCR_pst_ObjectOfKey(GameFlow_C_GameStateKey)));
    if (state)
        *SCR_pVar<int32_t>(state, SCR_Var(GameState_Vars, "mi_StateWord304")) = value;
}

template <size_t N> char* ModelVars(OBJ_tdst_GameObject* self, const SCR_tdst_Var (&vars)[N])
{
    // Level data gives the buffer's size: it must hold the whole table.
    AI_tdst_Instance* in = AI_ActorCodeToInstance(self);
    const AI_tdst_Vars* table = in && in->pst_Model ? in->pst_Model->pst_Vars.Get() : nullptr;
    char* v = SCR_pc_Vars(in);
    // Null stands for a missing instance, model, table or buffer as well as for a short buffer.
    // The last sphere variable is a float at offset 32, so that model needs at least 36 bytes.
    return v && table && table->ul_BufferSize >= SCR_ul_VarsEnd(vars) ? v : nullptr;
}

float& SphereF(char* v, std::string_view name)
{
    return *SCR_pVar<float>(v, SCR_Var(EffectSphere_Vars, name));
}
OBJ_tdst_GameObject* PropObject(char* v, std::string_view name)
{
    return AI_ActorCodeToObject(SCR_pVar<Ptr32<OBJ_tdst_GameObject>>(v, SCR_Var(SideProps_Vars, name))->Get());
}

void SphereColour(OBJ_tdst_GameObject* self, int32_t alpha)
{
    // The clamp keeps the value within one byte, so it cannot spill into the neighbouring
    // channels. An alpha of 150 is 0x96 and gives 0x96969696.
    const int32_t c = std::clamp(alpha, 0, 255);
    AI_GROSetMaterialColor(self, c | (c << 8) | (c << 16) | (c << 24), 0);
}
// Parameters 5 to 7 change as the sphere grows, so they are sent again on each growing run; 0 to 4
// are set once at the start.
void WaveParameters(OBJ_tdst_GameObject* self, char* v)
{
    AI_GFXSetScreenEffect(self, WaveEffect, 1, 5, SphereF(v, "mf_SphereParam5"));
    AI_GFXSetScreenEffect(self, WaveEffect, 1, 6, SphereF(v, "mf_SphereParam6"));
    AI_GFXSetScreenEffect(self, WaveEffect, 1, 7, SphereF(v, "mf_SphereParam7"));
}
void Scale(OBJ_tdst_GameObject* self, float s)
{
    const MATH_tdst_Vector scale = {s, s, s};
    AI_OBJSetScale(self, &scale);
}
} // namespace

int32_t Combat_Manager_Reset()
{
    OBJ_tdst_GameObject* self = AI_gpst_CurrentGameObject;
    char* v = ModelVars(self, Combat_Vars);
    if (!v)
        return Done;
    AI_AISetExecOrder(self, ManagerOrder);
    AI_OBJSetIdentityFlags(self, 0, MessageBoxFlag);
    *SCR_pVar<Ptr32<OBJ_tdst_GameObject>>(v, Combat_Var("mo_SkipActor")) = self;
    // A wrong object is only reported; the reset still goes on with it.
    if (self != SCR_pst_ObjectOfKey(Combat_C_ManagerKey))
        EmptyRoutine("Combat_Manager_Reset : run on an object that is not the Combat_Manager");
    SetGameStateWord304(1);
    CombatInt(v, "mi_StopRequested") = 0;
    // The target and attacker lists are emptied just below, so a recount is asked for.
    CombatInt(v, "mi_RecountNow") = 1;
    Clear(v, Combat_Var("mo_TargetList"));
    Clear(v, Combat_Var("mo_AttackerList"));
    for (std::string_view name : SlotArrays)
        Clear(v, Combat_Var(name));
    return Done;
}

// Relies on mo_SkipActor, which Combat_Manager_Reset fills with the manager itself, so the reset
// has to run first. An empty reference adds no listener.
int32_t Combat_Manager_WatchRemoval()
{
    OBJ_tdst_GameObject* self = AI_gpst_CurrentGameObject;
    char* v = ModelVars(self, Combat_Vars);
    if (!v)
        return Done;
    OBJ_tdst_GameObject* watched =
        AI_ActorCodeToObject(SCR_pVar<Ptr32<OBJ_tdst_GameObject>>(v, Combat_Var("mo_SkipActor"))->Get());
    if (watched)
        AI_AIAddListener(self, watched, RemovalCallback, AI_pst_FunctionOfKey(HeroSide_C_Key_Combat_Manager_Removed));
    return Done;
}

int32_t Combat_Manager_Removed()
{
    OBJ_tdst_GameObject* self = AI_gpst_CurrentGameObject;
    char* v = ModelVars(self, Combat_Vars);
    // Done before the variables are checked, so the word drops to 0 even when they cannot be used.
    SetGameStateWord304(0);
    if (!v)
        return Done;
    const SCR_tdst_Var& markers = Combat_Var("mo_DebugMarkers");
    for (uint32_t i = 0; i < markers.ul_Elements; i++)
    {
        Ptr32<OBJ_tdst_GameObject>& marker = *SCR_pVar<Ptr32<OBJ_tdst_GameObject>>(v, markers, i);
        if (OBJ_tdst_GameObject* o = marker.Get())
        {
            const int32_t code = AI_OBJDestroy(o);
            // A code other than Done leaves at once, with the later markers not yet touched.
            if (code != Done)
                return code;
        }
    }
    return Done;
}

int32_t Combat_Manager_ResetSlots()
{
    OBJ_tdst_GameObject* self = AI_gpst_CurrentGameObject;
    char* v = ModelVars(self, Combat_Vars);
    if (!v)
        return Done;
    Clear(v, Combat_Var("mi_SlotMode"));
    Clear(v, Combat_Var("mi_SlotState"));
    Clear(v, Combat_Var("mf_SlotValue"));
    CombatInt(v, "mi_RecountNow") = 1;
    int32_t& music = CombatInt(v, "mi_BattleMusic");
    const int32_t battle = CombatInt(v, "mi_InBattle");
    // mi_BattleMusic keeps the mi_InBattle value the music was last chosen for, so the music is
    // started only on a change. Going from 0 to 1 plays kind 3, and from 1 to 0 plays kind 0. The
    // choice reads the old value, so the new one must be stored last.
    if (music != battle)
    {
        AI_SNDMusicPlayKind(music == 0 ? MusicCalm : MusicAfterBattle);
        CombatInt(v, "mi_HeroDied") = 0;
        CombatInt(v, "mi_FightOver") = 0;
        CombatInt(v, "mi_BattleFlag") = 0;
        music = battle;
    }
    return Done;
}

// The counterpart of Varek_LendActionKit: it takes this object's kit actions off the hero again.
int32_t HeroSideModels_UnloadHeroActions()
{
    OBJ_tdst_GameObject* self = AI_gpst_CurrentGameObject;
    if (OBJ_tdst_GameObject* hero = SCR_pst_ObjectOfKey(Hero_C_Object))
        AI_ACTRemoveKitActions(hero, self);
    return Done;
}

int32_t HeroSideModels_ApplyAppearance()
{
    OBJ_tdst_GameObject* self = AI_gpst_CurrentGameObject;
    OBJ_tdst_GameObject* hero = AI_AIGetMainActor(0);
    char* v = SCR_pc_Vars(AI_ActorCodeToInstance(self));
    if (!hero || !v)
        return Done;
    int32_t set = 0;
    // The set number lies at byte 28 and is copied out bytewise, so its alignment does not matter.
    // The model's variables must reach at least byte 32.
    std::memcpy(&set, v + 28, sizeof set);
    fn_ApplyEquipmentSet(hero, nullptr, set);
    return Done;
}

int32_t EffectSphere_Start()
{
    OBJ_tdst_GameObject* self = AI_gpst_CurrentGameObject;
    char* v = ModelVars(self, EffectSphere_Vars);
    // Waits until mi_SphereStart is raised. EffectSphere_Grow clears it on each run, so one
    // request plays one sphere, and a request made during the growth is dropped by the next
    // growing run.
    if (!v || !*SCR_pVar<int32_t>(v, SCR_Var(EffectSphere_Vars, "mi_SphereStart")))
        return Done;
    SphereF(v, "mf_SphereScale") = Tiny;
    *SCR_pVar<int32_t>(v, SCR_Var(EffectSphere_Vars, "mi_SphereAlpha")) = 150;
    // Both take the same time, so the sphere's age starts at 0. After that the clock advances by
    // the object's frame time alone.
    SphereF(v, "mt_SphereStart") = SphereF(v, "mf_SphereClock") = AI_TIMEGetTime();
    AI_GFXSetScreenEffect(self, SphereEffect, 1, 0, 0.75f);
    AI_GFXSetScreenEffect(self, SphereEffect, 1, 1, 1.08f);
    AI_GFXSetScreenEffect(self, SphereEffect, 1, 2, 1.0f);
    AI_GFXSetScreenEffect(self, SphereEffect, 1, 3, 245.0f);
    SphereF(v, "mf_SphereParam5") = 1.0f;
    SphereF(v, "mf_SphereParam6") = 0.5f;
    SphereF(v, "mf_SphereParam7") = Tiny;
    AI_GFXSetScreenEffect(self, WaveEffect, 1, 0, 10.0f);
    for (int32_t p = 1; p <= 4; p++)
        AI_GFXSetScreenEffect(self, WaveEffect, 1, p, 0.0f);
    WaveParameters(self, v);
    Scale(self, Tiny);
    // Without a hero the sphere grows where it already is.
    if (OBJ_tdst_GameObject* hero = SCR_pst_ObjectOfKey(Hero_C_Object))
    {
        MATH_tdst_Vector at;
        AI_OBJGetPos(hero, &at);
        at.z += Tiny;
        AI_OBJSetPos(self, &at);
    }
    SphereColour(self, 150);
    AI_AITrackCurChange(AI_pst_FunctionOfKey(HeroSide_C_Key_EffectSphere_Grow));
    return Done;
}

int32_t EffectSphere_Grow()
{
    OBJ_tdst_GameObject* self = AI_gpst_CurrentGameObject;
    char* v = ModelVars(self, EffectSphere_Vars);
    if (!v)
        return Done;
    *SCR_pVar<int32_t>(v, SCR_Var(EffectSphere_Vars, "mi_SphereStart")) = 0;
    float& clock = SphereF(v, "mf_SphereClock");
    clock += AI_TIMEGetObjectFrameTime();
    const float t = clock - SphereF(v, "mt_SphereStart");
    float& scale = SphereF(v, "mf_SphereScale");
    // Past its life the sphere is shrunk, moved next to the world origin and its two effects are
    // switched off. The track then goes back to waiting for a request.
    if (t > SphereLife)
    {
        scale = Tiny;
        Scale(self, Tiny);
        const MATH_tdst_Vector away = {0.0f, 0.0f, Tiny};
        AI_OBJSetPos(self, &away);
        AI_GFXSetScreenEffect(self, SphereEffect, 0, 0, 0.0f);
        AI_GFXSetScreenEffect(self, WaveEffect, 0, 0, 0.0f);
        AI_AITrackCurChange(AI_pst_FunctionOfKey(HeroSide_C_Key_EffectSphere_Start));
        return Done;
    }
    SphereF(v, "mf_SphereParam6") = 0.5f;
    if (t <= SphereGrowTime)
    {
        // The square root makes the growth fast at first and slower later. At t = 0.125, p is 0.5
        // and the scale 4.0005; at t = 0.5 it is 8, where the second half takes over without a
        // jump.
        const float p = std::sqrt(t / SphereGrowTime);
        scale = 7.999f * p + Tiny;
        SphereF(v, "mf_SphereParam5") = 1.0f;
        SphereF(v, "mf_SphereParam7") = 0.999f * p + Tiny;
    }
    else
    {
        // The second half grows from 8 to 12 while the sphere fades. At t = 0.625, p is 0.5, the
        // scale 10 and mf_SphereParam5 0.5005. The alpha falls in a straight line instead: 150 -
        // 37.5 = 112.5, rounded to 113.
        const float p = std::sqrt((t - SphereGrowTime) / SphereGrowTime);
        scale = 4.0f * p + 8.0f;
        int32_t& alpha = *SCR_pVar<int32_t>(v, SCR_Var(EffectSphere_Vars, "mi_SphereAlpha"));
        alpha = static_cast<int32_t>(std::lround(150.0f - (t - SphereGrowTime) * 150.0f / SphereGrowTime));
        SphereColour(self, alpha);
        SphereF(v, "mf_SphereParam5") = 1.0f - 0.999f * p;
        SphereF(v, "mf_SphereParam7") = 1.0f;
    }
    Scale(self, scale);
    WaveParameters(self, v);
    return Done;
}

int32_t HeroSideModels_DestroyProps()
{
    OBJ_tdst_GameObject* self = AI_gpst_CurrentGameObject;
    char* v = ModelVars(self, SideProps_Vars);
    if (!v)
        return Done;
    if (OBJ_tdst_GameObject* hidden = PropObject(v, "mo_NotifyObject"))
        AI_OBJSetHidden(hidden, 1);
    // A ring wave keeps its four copies at these same offsets, 8, 12, 20 and 28, so changing the
    // layout of one table means changing the other.
    for (std::string_view name : {"mo_PropA", "mo_PropB", "mo_PropC", "mo_PropD"})
        if (OBJ_tdst_GameObject* prop = PropObject(v, name))
        {
            const int32_t code = AI_OBJDestroy(prop);
            // Stops with the remaining props and the object itself still in place.
            if (code != Done)
                return code;
        }
    if (OBJ_tdst_GameObject* wave = SCR_pst_ObjectOfKey(HeroSide_C_WaveObject))
        AI_OBJSetHidden(wave, 1);
    // The object goes last, because the props are found through its variables.
    return AI_OBJDestroy(self);
}

int32_t HandOverZone_Wait()
{
    OBJ_tdst_GameObject* self = AI_gpst_CurrentGameObject;
    char* v = ModelVars(self, SideProps_Vars);
    OBJ_tdst_GameObject* hero = SCR_pst_ObjectOfKey(Hero_C_Object);
    if (!v || !hero || !AI_COLBVContainsObject(self, hero))
        return Done;
    OBJ_tdst_GameObject* target = PropObject(v, "mo_HandOverTarget");
    AI_tdst_Message m{};
    m.i_Type = C_Msg_HandOver.i_Type;
    m.i_Id = C_Msg_HandOver.i_Id;
    m.i_Param = HandOverParam;
    m.pst_Sender = self;
    m.pst_Object = target;
    // A missing target does not hold the message back: it then goes out with a null object and
    // st_VectorB left at zero.
    if (target)
        AI_OBJGetSight(target, &m.st_VectorB);
    AI_MSGSend(hero, &m);
    // Sent once: the wait gives way to the notice.
    AI_tdst_Function* notify = AI_pst_FunctionOfKey(HeroSide_C_Key_HandOverZone_Notify);
    // If track 2 is running this wait, it is switched to the notice directly. Otherwise the wait
    // was started on another track: track 2 gets the notice and the current track is stopped, or
    // it would send the message again on its next run.
    if (AI_AITrackIs(2, AI_pst_FunctionOfKey(HeroSide_C_Key_HandOverZone_Wait)))
    {
        AI_AITrackCurChange(notify);
        return Done;
    }
    AI_AITrackSet(2, notify);
    return AI_AITrackCurStop();
}

int32_t HandOverZone_Notify()
{
    OBJ_tdst_GameObject* self = AI_gpst_CurrentGameObject;
    char* v = ModelVars(self, SideProps_Vars);
    int32_t settled = 0;
    fn_bIsHeroSettled(SCR_pst_ObjectOfKey(Hero_C_Object), &settled);
    // Asked again on each run until the hero counts as settled.
    if (!v || !settled)
        return Done;
    if (OBJ_tdst_GameObject* notified = PropObject(v, "mo_NotifyObject"))
    {
        AI_tdst_Message m{};
        m.i_Type = SettledNotice;
        m.pst_Sender = self;
        AI_MSGSend(notified, &m);
    }
    // The track stops even when there is no object to notify, so the notice goes out at most once
    // for each hand-over.
    return AI_AITrackCurStop();
}
