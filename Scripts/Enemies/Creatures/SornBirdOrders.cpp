// The SornBird's answers to its group's orders and to hurts.
#include "ActorManager.h"
#include "AIcompiled.h"
#include "AIfunctions_act.h"
#include "AIfunctions_ai.h"
#include "AIfunctions_col.h"
#include "AIfunctions_dyn.h"
#include "AIfunctions_math.h"
#include "AIfunctions_mdf.h"
#include "AIfunctions_net.h"
#include "AIfunctions_obj.h"
#include "AIinterp.h"
#include "CombatManager.h"
#include "CreaturesBirdsPrivate.h"
#include "EnemyModels.h"
#include "GameFlowManagers.h"
#include "SornManNeighbours.h"

namespace
{
constexpr int32_t BirdTrack = 2;
constexpr int32_t IgnoredParam = 64;
constexpr int32_t HurtKindSlow = 2;
constexpr int32_t HurtKindStun = 6;
constexpr int32_t HitTypeKnockDown = 3;
constexpr int32_t DynFallFlags = 4100;
constexpr float RewindCut = 2.0f;
constexpr int32_t AttackerKind = 1;

// Replaces what the bird is doing on track 2. The order code takes an empty track 2 to mean that
// the bird has no behaviour yet.
void SetTrack(uint32_t key)
{
    AI_AITrackSet(BirdTrack, AI_pst_FunctionOfKey(key));
}

// The first sender stays the leader; later orders from others do not replace it, and only the
// leader's release is obeyed.
void TakeLeader(char* v, const AI_tdst_Message* m)
{
    if (!SB_OBJ("mo_Leader"))
        SB_OBJ("mo_Leader") = m->pst_Sender.Get();
}

// The order's object is a node of the network to follow. An order without one keeps the network
// the bird has.
void TakeNetwork(char* v, const AI_tdst_Message* m)
{
    if (OBJ_tdst_GameObject* node = m->pst_Object)
        BRD_Ref<Ptr32<WOR_tdst_Network>>(v, SornBird_Var("mo_Network")) = AI_NETGetObjectNetwork(node);
}

void OrderAttack(OBJ_tdst_GameObject* self, char* v, const AI_tdst_Message* m)
{
    TakeLeader(v, m);
    SB_INT("mi_Mode") = SornBird_C_ModeAttack;
    AI_COLActivateZones(self, 0, 1);
    // The bird is moved to the node before it is dropped on the ground, so that the drop starts
    // from the new place.
    if (OBJ_tdst_GameObject* node = m->pst_Object)
    {
        TakeNetwork(v, m);
        SB_OBJ("mo_Node") = node;
        const MATH_tdst_Vector at = BRD_st_Pos(node);
        AI_OBJSetPos(self, &at);
    }
    BRD_DropOnGround(self, 5.0f);
    const bool backward = SB_INT("mi_GroupValue") == 2;
    // Value 1 gives hit action 30 with sides 32 and 33; value 2 gives 34 with the sides swapped,
    // 33 and 32. Other values leave the three actions as they are.
    if (SB_INT("mi_GroupValue") == 1 || backward)
    {
        SB_INT("mi_ActionHit") = backward ? 34 : 30;
        SB_INT("mi_ActionSideA") = backward ? 33 : 32;
        SB_INT("mi_ActionSideB") = backward ? 32 : 33;
    }
    SB_FLOAT("mt_StateStart") = BRD_f_Now();
    SB_FLOAT("mf_WaitDuration") = AI_MATHRandomFloat(2.0f, 4.0f);
    AI_ACTSetAction(self, 0);
    SetTrack(SornBird_C_KeyOrdered);
}

// Leaves the fight: the combat manager and the actor registry forget it.
void Unregister(OBJ_tdst_GameObject* self)
{
    fn_UnregisterCombatActor(BRD_pst_Ref(BRD_C_RefCombatManager), AttackerKind, self);
    fn_RemoveActor(BRD_pst_Ref(BRD_C_RefActorManager), self, 1);
}

// force is the vertical pull, negative for down. Friction of 1.5 slows the horizontal drift, while
// 0 on z leaves the fall undamped.
void Fall(OBJ_tdst_GameObject* self, float force)
{
    AI_DYNChangeFlags(self, DynFallFlags, 0);
    MATH_tdst_Vector friction = {1.5f, 1.5f, 0.0f}, pull = {0.0f, 0.0f, force};
    AI_DYNSetFrictionVector(self, &friction);
    AI_DYNSetForce(self, &pull);
}

// -1 has all bits set and so covers every zone, where the other calls name single zone bits.
void AllCollisionOff(OBJ_tdst_GameObject* self)
{
    AI_COLActivateZones(self, 0, -1);
    AI_COLChangeActiveCobs(self, 0, 255);
}

// Relies on mf_Life being already reduced by this hit. The bird is set upright at normal speed on
// the ground, then dies or goes on grounded according to the life left.
void KnockedDown(OBJ_tdst_GameObject* self, char* v)
{
    SB_INT("mi_Mode") = SornBird_C_ModeDown;
    SB_INT("mi_Phase") = 401;
    // The object's time factor and the bird's own record of it are reset together, so that they
    // agree.
    AI_OBJSetTimeFactor(self, 1.0f);
    SB_FLOAT("mf_TimeFactor") = 1.0f;
    SB_INT("mi_BirdFlags") &= ~SornBird_C_FlagHurt;
    const MATH_tdst_Vector sight = BRD_st_Sight(self);
    AI_OBJSetSightAndUp(self, &sight, &BRD_C_Up);
    AI_ACTSetAction(self, 7);
    SB_FLOAT("mt_Landed") = BRD_f_Now();
    BRD_DropOnGround(self, 50.0f);
    AI_COLActivateZones(self, 0, 4);
    if (SB_FLOAT("mf_Life") == 0.0f)
    {
        fn_CutRewindHistory(BRD_pst_Ref(BRD_C_RefRewindManager), RewindCut);
        SB_FLOAT("mt_HurtTime") = BRD_f_Now();
        SB_INT("mi_BirdState") = SornBird_C_StateDying;
        BRD_DissolveIntoPowerItem(SB_OBJ("mo_Carried"));
        AllCollisionOff(self);
        SetTrack(SornBird_C_KeyDeath);
    }
    else
    {
        SB_INT("mi_BirdState") = SornBird_C_StateGround;
        // Replaces action 7 set above, which therefore stays only for a bird that dies.
        AI_ACTSetAction(self, 18);
        SetTrack(SornBird_C_KeyOnGround);
    }
}

// Killed in the air: a bird of a group dies at once, any other falls and
// lands or vanishes.
int32_t KilledInTheAir(OBJ_tdst_GameObject* self, char* v)
{
    fn_CutRewindHistory(BRD_pst_Ref(BRD_C_RefRewindManager), RewindCut);
    SB_INT("mi_Phase") = 401;
    SB_INT("mi_Mode") = SornBird_C_ModeDown;
    if (!SB_INT("mi_FromGroup"))
    {
        AI_OBJSetTimeFactor(self, 1.0f);
        SB_FLOAT("mf_TimeFactor") = 1.0f;
        SB_INT("mi_BirdFlags") &= ~SornBird_C_FlagHurt;
        if (SB_INT("mi_Registered"))
            Unregister(self);
        SB_FLOAT("mt_DescendStart") = BRD_f_Now();
        AI_COLActivateZones(self, 0, 4);
        // Pulled down twice as hard as a group bird, which gets -10.
        Fall(self, -20.0f);
        AI_ACTSetAction(self, 26);
        fn_SornBirdLeaveGroup(self);
        SetTrack(Birds_C_Key_SornBird_Descend);
        return 1;
    }
    SB_INT("mi_BirdFlags") |= SornBird_C_FlagHurt;
    SB_FLOAT("mt_HurtTime") = BRD_f_Now();
    AI_ACTSetAction(self, 26);
    Fall(self, -10.0f);
    BRD_DissolveIntoPowerItem(SB_OBJ("mo_Carried"));
    AllCollisionOff(self);
    fn_SornBirdLeaveGroup(self);
    SetTrack(SornBird_C_KeyDeath);
    return 0;
}

// Compares the facing with the direction from mv_RefPoint to the hero, both flattened and of
// length 1. Below -0.5 they are more than 120 degrees apart: facing (0, 1) with the hero towards
// (0, -1) gives -1 and action 21. A hero at the side gives 0 and goes to the ground test.
void HurtInTheAir(OBJ_tdst_GameObject* self, char* v)
{
    const MATH_tdst_Vector a = BRD_Normalised(BRD_Flat(SB_VEC("mv_Facing")));
    const MATH_tdst_Vector b =
        BRD_Normalised(BRD_Flat(BRD_Sub(BRD_st_Pos(BRD_pst_Ref(BRD_C_RefHero)), SB_VEC("mv_RefPoint"))));
    if (BRD_Dot(a, b) < -0.5f)
        AI_ACTSetAction(self, 21);
    else
    {
        MATH_tdst_Vector hit{};
        // The ray starts above the bird so that ground level with it is still found. With ground
        // in reach the bird is put on it and plays action 22; otherwise it stays in the air with
        // action 5.
        const bool ground = BRD_b_Ray(self, BRD_Add(BRD_st_Pos(self), BRD_C_Up), {0, 0, -3.0f}, &hit);
        if (ground)
            AI_OBJSetPos(self, &hit);
        AI_ACTSetAction(self, ground ? 22 : 5);
    }
    SetTrack(Birds_C_Key_SornBird_HurtRecover);
}
} // namespace

// The order code travels in f_ValueA. Leader and network are taken over before a patrol starts.
// The result is 0 for every message.
int32_t fn_SornBirdProcessOrder(OBJ_tdst_GameObject* bird, const AI_tdst_Message* m)
{
    BRD_ENTER(bird, 0);
    if (!m)
        return 0;
    if (m->i_Type == SornBird_C_Msg_Order.i_Type && m->i_Id == SornBird_C_Msg_Order.i_Id)
    {
        if (m->f_ValueA == SornBird_C_OrderAttack)
            OrderAttack(self, v, m);
        else if (m->f_ValueA == SornBird_C_OrderPatrol)
        {
            SB_INT("mi_NodeFlight") = 0;
            const int32_t mode = SB_INT("mi_Mode");
            // A bird that is down or vanished ignores the patrol apart from the cleared
            // mi_NodeFlight.
            if (mode != SornBird_C_ModeDown && mode != SornBird_C_ModeVanished)
            {
                TakeLeader(v, m);
                TakeNetwork(v, m);
                // A bird already busy outside attack mode keeps its behaviour and only takes over
                // the network, and the leader if it had none.
                if (!AI_AITrackGet(BirdTrack) || mode == SornBird_C_ModeAttack)
                    fn_SornBirdStartPatrol(self);
            }
        }
        else if (m->f_ValueA == SornBird_C_OrderJoin)
        {
            TakeLeader(v, m);
            TakeNetwork(v, m);
            SB_INT("mi_NodeFlight") = 1;
            fn_AddActor(BRD_pst_Ref(BRD_C_RefActorManager), self, 1);
            // Joining starts a patrol only when the order brings a node and the bird has no
            // behaviour yet.
            if (m->pst_Object && !AI_AITrackGet(BirdTrack))
                fn_SornBirdStartPatrol(self);
        }
    }
    else if (m->i_Type == SornBird_C_Msg_Release.i_Type && m->i_Id == SornBird_C_Msg_Release.i_Id &&
             m->pst_Sender.Get() == SB_OBJ("mo_Leader").Get())
        fn_SornBirdVanish(self);
    return 0;
}

// The order of the tests decides: slow, already stunned, stun and frozen each return before any
// life is lost. Then come the damage, the knock-down, and death or a hurt reaction in the air.
int32_t fn_SornBirdProcessHurt(OBJ_tdst_GameObject* bird, const AI_tdst_Message* m)
{
    BRD_ENTER(bird, 0);
    if (!m || m->i_Param == IgnoredParam)
        return 0;
    AI_COLChangeZoneFlags(self, 0, 32);
    // i_Id packs three values: kind in bits 0 to 3, hit type in bits 8 to 10, strength in bits 12
    // to 14. 0x2301 is kind 1, hit type 3, strength 2, a knock-down; 0x2306 has the same hit type
    // but kind 6, so it stuns instead.
    const int32_t kind = m->i_Id & 0xf;
    const int32_t hitType = (m->i_Id >> 8) & 0x7;
    const int32_t strength = (m->i_Id >> 12) & 0x7;
    fn_SornBirdHurtMaterial(self, strength);
    fn_SornBirdHurtParticles(self, strength);
    if (kind == HurtKindSlow)
    {
        SB_INT("mi_BirdFlags") |= SornBird_C_FlagHurt;
        SB_FLOAT("mt_HurtTime") = BRD_f_Now();
        return 0;
    }
    // Tested before the stun kind, so a second stun also ends here and does not restart the first.
    if (SB_INT("mi_BirdState") == SornBird_C_StateStunned)
    {
        fn_SornBirdLeaveGroup(self);
        SetTrack(SornBird_C_KeyStunnedAgain);
        return 0;
    }
    if (kind == HurtKindStun)
    {
        SB_INT("mi_BirdState") = SornBird_C_StateStunned;
        SB_INT("mi_BirdFlags") |= SornBird_C_FlagHurt;
        SB_FLOAT("mt_HurtTime") = BRD_f_Now();
        if (OBJ_tdst_GameObject* carried = AI_ActorCodeToObject(SB_OBJ("mo_Carried")))
            AI_MDFTextureDissolveTrigger(carried, 0, 1);
        AI_ACTSetAction(self, 16);
        SetTrack(Birds_C_Key_SornBird_StunEnd);
        return 1;
    }
    // A frozen bird can still be slowed or stunned by the tests above, but loses no life.
    if (SB_INT("mi_BirdState") == SornBird_C_StateFrozen)
        return 1;
    const float life = SB_FLOAT("mf_Life") - m->f_ValueA;
    // Held at 0 so that the exact comparisons with 0.0f find a dead bird: life 10 and a hit of 25
    // store 0, not -15.
    SB_FLOAT("mf_Life") = life > 0.0f ? life : 0.0f;
    if (hitType == HitTypeKnockDown)
    {
        KnockedDown(self, v);
        return 1;
    }
    // A bird already down loses the life but shows no further reaction, even when it reaches 0
    // here.
    if (SB_INT("mi_Mode") == SornBird_C_ModeDown)
        return 0;
    if (SB_FLOAT("mf_Life") == 0.0f)
        return KilledInTheAir(self, v);
    HurtInTheAir(self, v);
    return 0;
}
