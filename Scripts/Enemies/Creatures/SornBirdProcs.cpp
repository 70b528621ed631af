// The SornBird's procedures for the other scripts (its state, its group,
// its forced death) and the steps its states share (take-off, network
// flight, vanish, steering, wings).
#include "AIcompiled.h"
#include "AIfunctions_act.h"
#include "AIfunctions_ai.h"
#include "AIfunctions_col.h"
#include "AIfunctions_dyn.h"
#include "AIfunctions_math.h"
#include "AIfunctions_mdf.h"
#include "AIfunctions_net.h"
#include "AIfunctions_obj.h"
#include "AIfunctions_prt.h"
#include "AIinterp.h"
#include "CreaturesBirdsPrivate.h"
#include "EnemyModels.h"
#include "GameFlowManagers.h"
#include "SornManNeighbours.h"
#include "SpawnGroupVars.h"

namespace
{
constexpr int32_t BirdTrack = 2;
constexpr int32_t DynFallFlags = 0x1004;
constexpr float CruiseSpeedMax = 8.0f;

WOR_tdst_Network* Network(char* v)
{
    return BRD_Ref<Ptr32<WOR_tdst_Network>>(v, SornBird_Var("mo_Network"));
}

// The bird's group object: the group that registered it, else the one
// that gave it its first order.
OBJ_tdst_GameObject* GroupOf(char* v)
{
    OBJ_tdst_GameObject* g = AI_ActorCodeToObject(SB_OBJ("mo_Group"));
    return g ? g : AI_ActorCodeToObject(SB_OBJ("mo_Leader"));
}
} // namespace

int32_t fn_SornBirdGetState(OBJ_tdst_GameObject* bird)
{
    BRD_ENTER(bird, 0);
    return SB_INT("mi_BirdState");
}

int32_t fn_bSornBirdIsFighting(OBJ_tdst_GameObject* bird)
{
    OBJ_tdst_GameObject* group = nullptr;
    {
        BRD_ENTER(bird, 0);
        group = GroupOf(v);
        if (!group || !BRD_b_HasModel(group, Birds_C_SornBirdGroupModel))
            return 0;
    }
    // The group's answer: the bird is among those it sent into the fight.
    SCR_tdst_ProcGuard g(group);
    char* gv = g.Vars();
    if (!gv)
        return 0;
    for (uint32_t i = 0; i < SpawnGroup_C_MaxMembers; i++)
        if (AI_ActorCodeToObject(*SCR_pVar<Ptr32<OBJ_tdst_GameObject>>(gv, SpawnGroupVar("mo_SentMembers"), i)) ==
            AI_ActorCodeToObject(bird))
            return 1;
    return 0;
}

void fn_SornBirdLeaveGroup(OBJ_tdst_GameObject* bird)
{
    OBJ_tdst_GameObject* leader = nullptr;
    {
        BRD_ENTER(bird, );
        leader = AI_ActorCodeToObject(SB_OBJ("mo_Leader"));
        SB_OBJ("mo_Leader") = nullptr;
    }
    // Cleared first: the group's removal may come back to the bird.
    if (leader && BRD_b_HasModel(leader, Birds_C_SornBirdGroupModel))
        fn_RemoveGroupMember(leader, AI_ActorCodeToObject(bird), 1);
}

void fn_SornBirdCountered(OBJ_tdst_GameObject* bird)
{
    BRD_ENTER(bird, );
    fn_SornBirdHurtParticles(self, 1);
    SB_INT("mi_BirdFlags") |= SornBird_C_FlagHurt;
    SB_FLOAT("mt_HurtTime") = BRD_f_Now();
    AI_ACTSetAction(self, SB_INT("mi_Mode") == SornBird_C_ModeDown ? 17 : 24);
    AI_AITrackSet(BirdTrack, AI_pst_FunctionOfKey(Birds_C_Key_SornBird_HurtRecover));
}

void fn_SornBirdDie(OBJ_tdst_GameObject* bird, int32_t cut)
{
    if (cut)
        fn_CutRewindHistory(BRD_pst_Ref(BRD_C_RefRewindManager), 2.0f);
    {
        BRD_ENTER(bird, );
        if (!SB_INT("mi_FromGroup"))
            return;
        SB_INT("mi_Mode") = SornBird_C_ModeDown;
        SB_INT("mi_Phase") = 401;
        SB_INT("mi_BirdFlags") |= SornBird_C_FlagHurt;
        SB_FLOAT("mt_HurtTime") = BRD_f_Now();
        AI_ACTSetAction(self, 26);
        AI_DYNChangeFlags(self, DynFallFlags, 0);
        MATH_tdst_Vector friction = {1.5f, 1.5f, 0.0f}, pull = {0.0f, 0.0f, -10.0f};
        AI_DYNSetFrictionVector(self, &friction);
        AI_DYNSetForce(self, &pull);
        BRD_DissolveIntoPowerItem(SB_OBJ("mo_Carried"));
        AI_COLActivateZones(self, 0, -1);
        AI_COLChangeActiveCobs(self, 0, 255);
        AI_AITrackSet(BirdTrack, AI_pst_FunctionOfKey(SornBird_C_KeyDeath));
    }
    fn_SornBirdLeaveGroup(bird);
}

void fn_SornBirdDetachGroup(OBJ_tdst_GameObject* bird)
{
    OBJ_tdst_GameObject* leader = nullptr;
    {
        BRD_ENTER(bird, );
        leader = AI_ActorCodeToObject(SB_OBJ("mo_Leader"));
    }
    if (leader)
        fn_ClearGroupSpawner(leader);
}

void fn_SornBirdForgetObject(OBJ_tdst_GameObject* bird, OBJ_tdst_GameObject* object)
{
    BRD_ENTER(bird, );
    object = AI_ActorCodeToObject(object);
    for (Ptr32<OBJ_tdst_GameObject>* link : {&SB_OBJ("mo_Leader"), &SB_OBJ("mo_Group")})
        if (object && AI_ActorCodeToObject(*link) == object)
            *link = nullptr;
}

void fn_SornBirdClearHitList(OBJ_tdst_GameObject* bird)
{
    BRD_ENTER(bird, );
    SB_INT("mi_NbHitObjects") = 0;
    for (uint32_t i = 0; i < SornBird_C_HitSlots; i++)
        SB_OBJ("mo_HitObjects", i) = nullptr;
}

void fn_SornBirdVanish(OBJ_tdst_GameObject* bird)
{
    BRD_ENTER(bird, );
    SB_INT("mi_Mode") = SornBird_C_ModeVanished;
    SB_INT("mi_Phase") = 600;
    AI_ACTSetAction(self, 7);
    AI_OBJSetHidden(self, 1);
    MATH_tdst_Vector none{};
    AI_DYNSetForce(self, &none);
    AI_DYNSetSpeed(self, &none);
    AI_COLActivateZones(self, 0, -1);
    AI_COLChangeActiveCobs(self, 0, 255);
}

void fn_SornBirdTakeOff(OBJ_tdst_GameObject* bird)
{
    BRD_ENTER(bird, );
    SB_INT("mi_BirdState") = SornBird_C_StateFlying;
    SB_INT("mi_Mode") = SornBird_C_ModeFlying;
    SB_INT("mi_Phase") = 300;
    AI_AITrackCurChange(AI_pst_FunctionOfKey(SornBird_C_KeyCruise));
}

void fn_SornBirdStartPatrol(OBJ_tdst_GameObject* bird)
{
    BRD_ENTER(bird, );
    if (WOR_tdst_Network* net = Network(v))
        if (OBJ_tdst_GameObject* node = AI_NETChooseNextNode(self, net, nullptr, 1, 0))
        {
            SB_OBJ("mo_Node") = node;
            SB_VEC("mv_FlightTarget") = BRD_st_Pos(node);
        }
    SB_INT("mi_Mode") = SornBird_C_ModeFlying;
    SB_INT("mi_Phase") = 300;
    AI_ACTSetAction(self, 2);
    AI_AITrackSet(BirdTrack, AI_pst_FunctionOfKey(SornBird_C_KeyTakeOff));
}

void fn_SornBirdChooseNextNode(OBJ_tdst_GameObject* bird)
{
    BRD_ENTER(bird, );
    WOR_tdst_Network* net = Network(v);
    if (!net)
        return;
    OBJ_tdst_GameObject* node = AI_NETChooseNextNode(self, net, AI_ActorCodeToObject(SB_OBJ("mo_Node")), 1, 0);
    if (!node)
        return;
    SB_OBJ("mo_Node") = node;
    SB_VEC("mv_FlightTarget") = BRD_st_Pos(node);
    AI_AITrackCurChange(AI_pst_FunctionOfKey(Birds_C_Key_SornBird_WaitToTakeOff));
}

void fn_SornBirdHitHero(OBJ_tdst_GameObject* bird)
{
    BRD_ENTER(bird, );
    SB_INT("mi_Phase") = 302;
    AI_ACTSetAction(self, 13);
    AI_AITrackCurChange(AI_pst_FunctionOfKey(SornBird_C_KeyMissed));
}

MATH_tdst_Vector fn_SornBirdSteer(OBJ_tdst_GameObject* bird, const MATH_tdst_Vector* target)
{
    BRD_ENTER(bird, (MATH_tdst_Vector{0, 0, 0}));
    const MATH_tdst_Vector step =
        BRD_Scale(BRD_Capped(BRD_Sub(*target, BRD_st_Pos(self)), 0.25f), BRD_f_FrameTime() * 60.0f);
    return BRD_Capped(BRD_Add(SB_VEC("mv_Velocity"), step), CruiseSpeedMax);
}

void fn_SornBirdFlapAnimation(OBJ_tdst_GameObject* bird)
{
    BRD_ENTER(bird, );
    const float vz = SB_VEC("mv_Velocity").z;
    if (AI_ANIIsMainPlayerDone(self))
        AI_ACTSetAction(self, vz < -3.0f ? 4 : vz < -1.0f ? 3 : 2);
    if (AI_ACTGetCurrentAction(self) == 2)
    {
        const float rate = (BRD_Clamp(vz, -1.0f, 4.0f) + 1.0f) / 5.0f * 20.0f + 5.0f;
        AI_ACTSetPlayerFrequency(self, 0,
                                 AI_MATHLerp(AI_ACTGetPlayerFrequency(self, 0), rate, BRD_f_FrameTime() * 10.0f));
    }
}

MATH_tdst_Vector fn_SornBirdGetFlightTarget(OBJ_tdst_GameObject* bird)
{
    BRD_ENTER(bird, (MATH_tdst_Vector{0, 0, 0}));
    OBJ_tdst_GameObject* hero = BRD_pst_Ref(BRD_C_RefHero);
    if (!GroupOf(v) || !hero)
        return SB_VEC("mv_RefPoint");
    // Its side of the hero, 4 away and 3.5 up.
    const MATH_tdst_Vector h = BRD_st_Pos(hero);
    MATH_tdst_Vector away = BRD_Normalised(BRD_Flat(BRD_Sub(BRD_st_Pos(self), h)));
    if (BRD_b_IsZero(away))
        away = {SB_INT("mi_GroupValue") == 2 ? -1.0f : 1.0f, 0.0f, 0.0f};
    return BRD_Add(BRD_Add(h, BRD_Scale(away, 4.0f)), {0, 0, 3.5f});
}

void fn_SornBirdHurtMaterial(OBJ_tdst_GameObject* bird, int32_t strength)
{
    // The material's hurt flash has no data in the sample: the strength is
    // reported.
    BRD_Report("SornBird hurt material", bird);
    (void)strength;
}

void fn_SornBirdHurtParticles(OBJ_tdst_GameObject* bird, int32_t strength)
{
    if ((bird = AI_ActorCodeToObject(bird)))
        AI_OBJGeneratorTrigger(bird, strength + 1);
}
