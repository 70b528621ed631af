// The flyer's perch states, its death with a dissolving copy, the states
// that end it, and its release from the group that owns it.
#include "AIfunctions_act.h"
#include "AIfunctions_ai.h"
#include "AIfunctions_col.h"
#include "AIfunctions_dyn.h"
#include "AIfunctions_gro.h"
#include "AIfunctions_math.h"
#include "AIfunctions_mdf.h"
#include "AIfunctions_msg.h"
#include "AIfunctions_obj.h"
#include "AIfunctions_objcreate.h"
#include "AIfunctions_objcreate.h"
#include "AIfunctions_objvisual.h"
#include "AItime.h"
#include "ActorManager.h"
#include "CombatManager.h"
#include "SornFlyerPrivate.h"
#include "SpawnGroupVars.h"

#include <cmath>

namespace
{
// Tested before a flyer's owner is treated as a spawn group; an owner of another model is never
// sent fn_RemoveGroupMember.
constexpr uint32_t SpawnGroupModel = 0x6c00016d;
// The modifier type switched off at death, on the flyer's pelvis and on the matching bone of its
// copy.
constexpr int32_t ParticleGenerators = 23;

// Takes v as a parameter because the FL_ macros expand to a local of that name. The wait is drawn
// anew each time, which keeps perched flyers from moving in step.
void RestartIdle(OBJ_tdst_GameObject* self, char* v)
{
    FL_FLOAT("mf_WaitStart") = SM_f_Now();
    FL_FLOAT("mf_WaitDuration") = AI_MATHRandomFloat(2.0f, 4.0f);
    AI_ACTSetAction(self, 0);
}
} // namespace

// The resting state of a perched flyer. A timer of 2 to 4 s triggers a random action; some draws
// lead through PerchPoke and PerchLeave, which ends by coming back here.
int32_t st_SornFlyer_PerchIdle()
{
    FL_STATE();
    if (FL_INT("mb_Attack"))
        fn_SornFlyerResumeNetFlight(self);
    // Action 37 is what Perched gives a poked neighbour, and it is the action from which PerchTurn
    // starts its sequence.
    if (AI_ACTGetCurrentAction(self) == 37)
        AI_AITrackSet(2, FL_Routine(Creature_C_Key_st_SornFlyer_PerchTurn));
    if (AI_TIMEIsElapsed(FL_FLOAT("mf_WaitStart"), FL_FLOAT("mf_WaitDuration")))
    {
        // Draws 0, 1 and 2 play actions 28, 29 and 0. Any other draw starts a poke if a perch side
        // is set, or else plays action 36.
        const int32_t r = AI_MATHRandomInt(0, 5);
        if (r == 0)
            AI_ACTSetAction(self, 28);
        else if (r == 1)
            AI_ACTSetAction(self, 29);
        else if (r == 2)
            AI_ACTSetAction(self, 0);
        else if (FL_INT("mi_PerchSide"))
        {
            // Perched counts finished actions from here, so the count has to start at zero for
            // each round of poking.
            FL_INT("mi_PerchCycles") = 0;
            AI_ACTSetAction(self, FL_INT("mi_PerchIdleAction"));
            AI_AITrackSet(2, FL_Routine(Creature_C_Key_st_SornFlyer_PerchPoke));
        }
        else
            AI_ACTSetAction(self, 36);
        FL_FLOAT("mf_WaitStart") = SM_f_Now();
        FL_FLOAT("mf_WaitDuration") = AI_MATHRandomFloat(2.0f, 4.0f);
    }
    // A finished action also starts the wait over, so the timer measures from the last action's
    // end.
    if (FL_b_ActionDone(self))
        RestartIdle(self, v);
    return AI_C_Code_CompiledEnd;
}

// Uses the current action as its step counter, moving on each time one finishes. With an idle
// action of 32 the order is 37, 32, 35, 33, then PerchLeave. Any action outside this chain leaves
// the state waiting.
int32_t st_SornFlyer_PerchTurn()
{
    FL_STATE();
    if (!FL_b_ActionDone(self))
        return AI_C_Code_CompiledEnd;
    const int32_t action = AI_ACTGetCurrentAction(self);
    const int32_t idle = FL_INT("mi_PerchIdleAction");
    if (action == 37)
        AI_ACTSetAction(self, idle);
    else if (action == idle)
        AI_ACTSetAction(self, 35);
    else if (action == 35)
    {
        AI_ACTSetAction(self, idle == 32 ? 33 : 32);
        // One means that PerchLeave goes straight to landing when the action just set has
        // finished.
        FL_INT("mi_PerchCycles") = 1;
        AI_AITrackSet(2, FL_Routine(Creature_C_Key_st_SornFlyer_PerchLeave));
    }
    return AI_C_Code_CompiledEnd;
}

int32_t st_SornFlyer_PerchLeave()
{
    FL_STATE();
    if (FL_INT("mb_Attack"))
        fn_SornFlyerResumeNetFlight(self);
    if (!FL_b_ActionDone(self))
        return AI_C_Code_CompiledEnd;
    // The count is compared before it is lowered. Entering with 3, two finished actions each start
    // another leave action (3 to 2, 2 to 1) and the third lands the flyer, leaving 0. The count
    // must be at least 1 on entry: from 0 it would run into the negatives and miss the landing.
    if (FL_INT("mi_PerchCycles")-- != 1)
    {
        AI_ACTSetAction(self, FL_INT("mi_PerchLeaveAction"));
        return AI_C_Code_CompiledEnd;
    }
    // The node comes first because the ground ray starts from the flyer's own position. It begins
    // 1 above and is 5 long, so it reaches 4 below the node; without a hit the flyer stays at the
    // node's height.
    if (OBJ_tdst_GameObject* node = FL_OBJ("mo_NetNode"))
    {
        const MATH_tdst_Vector at = SM_st_Pos(node);
        AI_OBJSetPos(self, &at);
    }
    MATH_tdst_Vector ground = {0, 0, 0};
    if (FL_b_GroundBelow(self, 5.0f, &ground))
        AI_OBJSetPos(self, &ground);
    RestartIdle(self, v);
    AI_AITrackSet(2, FL_Routine(Creature_C_Key_st_SornFlyer_PerchIdle));
    return AI_C_Code_CompiledEnd;
}

namespace
{
// The perched neighbour 1.5 m to the side of the perch row, or none.
OBJ_tdst_GameObject* Neighbour(OBJ_tdst_GameObject* self, char* v)
{
    // Side 1 looks along the horizontal axis, any other value against it.
    MATH_tdst_Vector side = {0, 0, 0};
    AI_OBJGetHorizontal(self, &side);
    if (FL_INT("mi_PerchSide") != 1)
        side = SM_st_Scale(side, -1.0f);
    MATH_tdst_Vector origin = SM_st_Add(SM_st_Pos(self), {0, 0, 1});
    MATH_tdst_Vector ray = SM_st_Scale(side, 1.5f);
    OBJ_tdst_GameObject* hit = AI_COLRayCastVector(self, &origin, &ray, -1, 0, 0, 1);
    // The model is checked before the variables are read, because SornFlyer_Var offsets fit only
    // this model's instances.
    if (!hit || !SM_b_HasModel(hit, SornFlyer_C_ModelKey))
        return nullptr;
    char* n = SM_pc_Vars(hit);
    return n && SM_Ref<int32_t>(n, SornFlyer_Var("mi_Mode")) == SornFlyer_C_ModePerched ? hit : nullptr;
}

// The body of both poke states. Each finished action adds one to mi_PerchCycles, and PerchLeave
// later plays the leave action that many times. After two pokes and a third action with no
// neighbour left, the count is 3: one leave action starts here and two more there.
int32_t Perched(bool poking)
{
    FL_STATE();
    if (FL_INT("mb_Attack"))
    {
        fn_SornFlyerResumeNetFlight(self);
        return AI_C_Code_CompiledEnd;
    }
    // Runs before the wait for the action's end, so the search repeats every frame until a
    // neighbour is found.
    if (poking && !FL_OBJ("mo_PerchNeighbour"))
        FL_OBJ("mo_PerchNeighbour") = Neighbour(self, v);
    if (!FL_b_ActionDone(self))
        return AI_C_Code_CompiledEnd;
    FL_INT("mi_PerchCycles")++;
    OBJ_tdst_GameObject* neighbour = FL_OBJ("mo_PerchNeighbour");
    if (poking && neighbour)
    {
        AI_ACTSetAction(self, FL_INT("mi_PerchPokeAction"));
        // The neighbour answers the poke.
        if (char* n = SM_pc_Vars(neighbour))
        {
            // AI_AITrackSet takes no object, so the neighbour has to be entered for the call to
            // reach it. v still points at this flyer's variables inside the block, which is why
            // the neighbour's are written through n.
            SCR_tdst_ProcGuard g(neighbour);
            AI_ACTSetAction(neighbour, 37);
            SM_Ref<float>(n, SornFlyer_Var("mf_WaitStart")) = SM_f_Now();
            SM_Ref<float>(n, SornFlyer_Var("mf_WaitDuration")) = 2.0f;
            AI_AITrackSet(2, FL_Routine(Creature_C_Key_st_SornFlyer_PerchPoked));
        }
        // Forgotten so that the next frame searches again from wherever the flyer then sits.
        FL_OBJ("mo_PerchNeighbour") = nullptr;
        return AI_C_Code_CompiledEnd;
    }
    // Keeps the count at the minimum of 1 that PerchLeave needs to end.
    FL_INT("mi_PerchCycles") = std::max(FL_INT("mi_PerchCycles"), 1);
    AI_ACTSetAction(self, FL_INT("mi_PerchLeaveAction"));
    AI_AITrackSet(2, FL_Routine(Creature_C_Key_st_SornFlyer_PerchLeave));
    return AI_C_Code_CompiledEnd;
}
} // namespace

int32_t st_SornFlyer_PerchPoke()
{
    return Perched(true);
}

int32_t st_SornFlyer_PerchPoked()
{
    // A poked flyer looks for no neighbour of its own; it finishes its action and leaves.
    return Perched(false);
}

// Puts a copy in the flyer's exact place and pose, then starts the flyer's own death action.
// Without a template or a copy the death goes on alone. The frame is read first, because setting
// the action further down would lose it.
int32_t st_SornFlyer_Death()
{
    FL_STATE();
    const float frame = std::nearbyint(AI_ACTGetPlayerFrame(self, 0));
    MATH_tdst_Vector pos = SM_st_Pos(self);
    OBJ_tdst_GameObject* copy = nullptr;
    if (OBJ_tdst_GameObject* tpl = FL_OBJ("mo_CorpseTemplate"))
        copy = AI_OBJCreateCopy(tpl, &pos, self);
    OBJ_tdst_GameObject* pelvis = FL_OBJ("mo_Pelvis");
    if (pelvis)
        AI_OBJDisableModifiers(pelvis, ParticleGenerators, -1, 1);
    if (copy)
    {
        AI_OBJSetPos(copy, &pos);
        AI_OBJSetHidden(copy, 0);
        MATH_tdst_Vector sight = {0, 0, 0}, up = {0, 0, 0};
        AI_OBJGetSight(self, &sight);
        AI_OBJGetUp(self, &up);
        AI_OBJSetSightAndUp(copy, &sight, &up);
        AI_ACTSetPlayerFrame(copy, 0, frame, 3);
        if (OBJ_tdst_GameObject* bone = AI_ACTGetBone(copy, 3))
        {
            AI_OBJDisableModifiers(bone, ParticleGenerators, -1, 1);
            // The wounds and dissolve of the pelvis go to the copy.
            if (pelvis)
            {
                // Sharing comes before cloning: the bone first takes the pelvis material as it is
                // now, then gets its own, so the dissolve triggered on the pelvis below does not
                // reach the copy.
                AI_GROShareMaterial(bone, pelvis);
                AI_GROCloneMaterial(bone);
            }
        }
    }
    AI_ACTSetAction(self, 27);
    // Set after the action, so that action 27 starts at the same frame as the copy.
    AI_ACTSetPlayerFrame(self, 0, frame, 3);
    if (copy)
    {
        MATH_tdst_Vector zero = {0, 0, 0};
        AI_MSGSendFull(copy, SornFlyer_C_Msg_Corpse.i_Type, self, nullptr, &zero, &zero, 4.0f,
                       FL_FLOAT("mf_TimeFactor"), SornFlyer_C_Msg_Corpse.i_Id, 1);
        fn_SetInstanceVar4(copy, FL_FLOAT("mf_TimeFactor"));
    }
    if (pelvis)
    {
        AI_MDFTextureDissolveTrigger(pelvis, 0, 0);
        AI_MDFTextureDissolveSetValue(pelvis, 0, 0, 1.0f);
    }
    FL_INT("mi_Status") = SornFlyer_C_StatusDeadOnGround;
    AI_AITrackSet(2, FL_Routine(Creature_C_Key_st_SornFlyer_Dying));
    return AI_C_Code_CompiledEnd;
}

// Waits for the action set by Death to end. The attack order is cleared every frame, so one that
// arrives meanwhile has no effect.
int32_t st_SornFlyer_Dying()
{
    FL_STATE();
    FL_INT("mb_Attack") = 0;
    if (FL_b_ActionDone(self))
        fnv_Flyer_Remove(self);
    return AI_C_Code_CompiledEnd;
}

int32_t st_SornFlyer_KnockedDown()
{
    FL_STATE();
    FL_INT("mb_Attack") = 0;
    // Timed by the slowing, not by an animation: 10 s is also when FL_StepTimeFactor ends it.
    if (AI_TIMEIsElapsed(FL_FLOAT("mf_SlowStart"), 10.0f))
    {
        AI_OBJSetHidden(self, 1);
        fnv_Flyer_Remove(self);
    }
    return AI_C_Code_CompiledEnd;
}

// The last state. fnv_Flyer_Remove stamps mf_DeathTime, and the hidden object stays for 16 s
// before it is destroyed.
int32_t st_SornFlyer_Dead()
{
    FL_STATE();
    if (!AI_TIMEIsElapsed(FL_FLOAT("mf_DeathTime"), 16.0f))
        return AI_C_Code_CompiledEnd;
    return AI_OBJDestroy(self);
}

// Can be called twice: the second call finds no owner and returns.
void fn_SornFlyerRelease(OBJ_tdst_GameObject* flyer)
{
    FL_ENTER(flyer, );
    OBJ_tdst_GameObject* owner = FL_OBJ("mo_OwnerGroup");
    if (!owner)
        return;
    // Forgotten first: the group's answer may come back to this creature.
    FL_OBJ("mo_OwnerGroup") = nullptr;
    if (SM_b_HasModel(owner, SpawnGroupModel))
        fn_RemoveGroupMember(owner, self, 1);
}

// Takes the flyer out of play while keeping the object alive: hidden, without collision, and
// unknown to the actor manager and its group. The death time must be set before the Dead state
// runs, since that state measures from it.
void fnv_Flyer_Remove(OBJ_tdst_GameObject* flyer)
{
    FL_ENTER(flyer, );
    FL_INT("mi_Mode") = SornFlyer_C_ModeDead;
    FL_INT("mi_StateCode") = SornFlyer_C_CodeDead;
    AI_ACTSetAction(self, 7);
    AI_OBJSetHidden(self, 1);
    if (AI_DYNGetFlags(self) & 4)
    {
        MATH_tdst_Vector zero = {0, 0, 0};
        AI_DYNSetForce(self, &zero);
    }
    AI_COLActivateZones(self, 0, -1);
    AI_COLChangeActiveCobs(self, 0, 255);
    fn_RemoveActor(SM_pst_Ref(SM_C_RefActorManager), self, 1);
    fn_SornFlyerRelease(self);
    FL_FLOAT("mf_DeathTime") = SM_f_Now();
    AI_AITrackCurChange(FL_Routine(Creature_C_Key_st_SornFlyer_Dead));
}

// Needed before each new attack: objects still listed from the last one would be passed over. The
// three slots match the limit in fn_CheckForWeaponCollision.
void fn_ResetWeaponHits(OBJ_tdst_GameObject* flyer)
{
    FL_ENTER(flyer, );
    FL_INT("mi_HitCount") = 0;
    for (uint32_t i = 0; i < 3; i++)
        FL_OBJ("mo_HitObjects", i) = nullptr;
}

void fn_CheckForWeaponCollision(OBJ_tdst_GameObject* flyer, int32_t* out)
{
    *out = 0;
    FL_ENTER(flyer, );
    *out = FL_INT("mi_HitCount");
    // Bit 8 is 1 << 3, the zone with index 3 that is moved and queried below. While it is off, the
    // old count is the answer.
    if (!(AI_COLGetActiveZones(self) & 8))
        return;
    OBJ_tdst_GameObject* manager = SM_pst_Ref(SM_C_RefCombatManager);
    if (fn_iGetActorCombatCategory(manager, SM_pst_Ref(SM_C_RefHero)) == 20)
    {
        // Lowered for this one query only; the centre is set back to -0.5 before the first return
        // that follows.
        MATH_tdst_Vector low = {0, -1.5f, 0};
        AI_COLSetZoneCenter(self, 3, &low);
    }
    uint32_t met[255] = {};
    const int32_t n = std::min(AI_COLCollectObjects(self, met, 3, 2, 1, 0, 1), 255);
    MATH_tdst_Vector centre = {0, -0.5f, 0};
    AI_COLSetZoneCenter(self, 3, &centre);
    if (n <= 0)
        return;
    const int32_t id = AI_ACTGetCurrentAction(self) == 12 ? 17684 : 16404;
    MATH_tdst_Vector zero = {0, 0, 0};
    MATH_tdst_Vector sight = SM_st_Sight(self);
    for (int32_t i = 0; i < n; i++)
    {
        OBJ_tdst_GameObject* o = host::FromAddr32<OBJ_tdst_GameObject>(met[i]);
        // Passes over the flyer itself and objects whose zone value has none of the bits 0x43.
        if (!o || o == self || !(AI_COLGetZoneValue(o, 2) & 0x43))
            continue;
        int32_t& count = FL_INT("mi_HitCount");
        bool listed = false;
        for (int32_t k = 0; k < count && k < 3; k++)
            listed = listed || FL_OBJ("mo_HitObjects", static_cast<uint32_t>(k)).Get() == o;
        // An attack lasts several frames, so an object already listed is not hit again.
        if (listed)
            continue;
        if (count >= 3)
        {
            SM_Report("SornBird->fn_CheckForWeaponCollision : Too many objects hit during this attack. Ignoring "
                      "excedent ones",
                      self);
            continue;
        }
        // count refers to mi_HitCount itself: with 1 listed, the object goes into slot 1 and the
        // stored count becomes 2.
        FL_OBJ("mo_HitObjects", static_cast<uint32_t>(count++)) = o;
        AI_MSGSendFull(o, 1, self, nullptr, &zero, &sight, FL_FLOAT("mf_Damage"), 0.0f, id, 0);
        const int32_t category = fn_iGetActorCombatCategory(manager, o);
        if (category == 70 || category == 230)
            fn_SornFlyerRepulse(self);
    }
    *out = FL_INT("mi_HitCount");
}

void fn_bIsHeroInGroupZones(OBJ_tdst_GameObject* flyer, int32_t* out)
{
    *out = 0;
    FL_ENTER(flyer, );
    // Asks the group that gives places, which is a separate variable from the owner that
    // fn_SornFlyerRelease clears. Without one the answer stays 0.
    if (OBJ_tdst_GameObject* group = FL_OBJ("mo_PlaceGroup"))
        *out = fn_bIsHeroInTriggerZones(group);
}
