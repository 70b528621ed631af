// The villain's messages and the procedures other scripts call on him: the
// blows he takes, the cinematic hand-over, the level's commands, the copies
// he makes, and his answers to his copies' news.
#include "ActorManager.h"
#include "AIcompiled.h"
#include "AIinterp.h"
#include "AIcontext.h"
#include "AIfunctions_act.h"
#include "AIfunctions_ai.h"
#include "AIfunctions_col.h"
#include "AIfunctions_dyn.h"
#include "AIfunctions_math.h"
#include "AIfunctions_msg.h"
#include "AIfunctions_obj.h"
#include "AIfunctions_objcreate.h"
#include "AIfunctions_objhier.h"
#include "AIfunctions_snd.h"
#include "CombatManager.h"
#include "EnemyModels.h"
#include "HeroProcs.h"
#include "VillainKeys.h"
#include "VillainPrivate.h"

#include <algorithm>
#include <cmath>

namespace
{
// Turns queued messages and direct calls into state in the villain's variable block, which the
// phase and tracking states read later. st_Orvane_Messages drains the queue and passes messages by
// type to the hit, cinematic or command handler. Hits and news of the copies mostly raise flags
// such as mb_Struck and mb_CopyDown, so the reaction follows when a state next runs. The cinematic
// handler stops and restarts the tracks on which those states live, so its order of hold and
// release matters to the whole encounter.
constexpr int32_t MsgHit = 1;
constexpr int32_t MsgCommand = 2;
constexpr int32_t MsgCinematic = 7;
constexpr int32_t MaxCopies = 3;
const MATH_tdst_Vector Zero{}, AxisX{1, 0, 0}, AxisY{0, 1, 0}, AxisZ{0, 0, 1};

void Voice(OBJ_tdst_GameObject* speaker, int32_t line, int32_t mode, float delay)
{
    AI_SNDPlayVoice(speaker, Villain_C_VoiceList, line, mode, delay);
}

// The object made a child of the bone with the bone's own placement.
void AtBone(OBJ_tdst_GameObject* object, OBJ_tdst_GameObject* bone)
{
    // A missing object or bone leaves everything as it was, so Equip can pass its results on
    // unchecked.
    if (!object || !bone)
        return;
    AI_OBJSetFather(object, bone);
    // The local matrix is relative to the father, so the father is set first; zero position and
    // unit axes then put the object exactly on the bone.
    AI_OBJSetLocalMatrix(object, &Zero, &AxisX, &AxisY, &AxisZ);
}

void Show(OBJ_tdst_GameObject* object, int32_t shown)
{
    if (object)
        AI_OBJSetHidden(object, !shown);
}

// Shows the object with all its collision objects on, or hides it with
// them off.
void ShowWhole(OBJ_tdst_GameObject* object, int32_t shown)
{
    if (!object)
        return;
    AI_OBJSetHidden(object, !shown);
    // The two masks are what to switch on and what to switch off; -1 has all bits set and so
    // covers all the collision objects.
    if (shown)
        AI_COLChangeActiveCobs(object, -1, 0);
    else
        AI_COLChangeActiveCobs(object, 0, -1);
}

// The cinematic equips both actors: his held object and his effect, and
// the other actor's object.
void Equip(OBJ_tdst_GameObject* self, char* o)
{
    if (!OV_OBJ("mo_HeldObject"))
        OV_OBJ("mo_HeldObject") = VL_pst_Key(Villain_C_CopyPropKey);
    OV_OBJ("mo_HandBone") = AI_ACTGetBone(self, 30);
    AtBone(OV_OBJ("mo_HeldObject"), OV_OBJ("mo_HandBone"));
    if (OBJ_tdst_GameObject* source = VL_pst_Key(Villain_C_CopyWeaponKey))
    {
        MATH_tdst_Vector at = VL_st_Pos(self);
        // A new copy is made on each pass, so the caller tests mo_Effect before it calls Equip.
        OV_OBJ("mo_Effect") = AI_OBJCreateCopy(source, &at, self);
    }
    OV_OBJ("mo_EffectBone") = AI_ACTGetBone(self, 10);
    AtBone(OV_OBJ("mo_Effect"), OV_OBJ("mo_EffectBone"));
    VL_Trails(OV_OBJ("mo_Effect"), 0);
    OBJ_tdst_GameObject* other = OV_OBJ("mo_OtherActor");
    OBJ_tdst_GameObject* otherObject = VL_pst_Key(Villain_C_OtherHandObjectKey);
    // Without another actor the bone is null and AtBone leaves that actor's object where it is.
    OV_OBJ("mo_OtherHandBone") = other ? AI_ACTGetBone(AI_ActorCodeToObject(other), 30) : nullptr;
    AtBone(otherObject, OV_OBJ("mo_OtherHandBone"));
    Show(OV_OBJ("mo_HeldObject"), 1);
    Show(OV_OBJ("mo_Effect"), 1);
    Show(otherObject, 1);
}

// Undoes the zone and dynamics changes of fn_OrvaneHold by making the same two calls with swapped
// arguments. The tracks stopped there are not restarted here.
void Upright(OBJ_tdst_GameObject* self)
{
    AI_DYNChangeFlags(self, 0x40000000, 0);
    AI_COLActivateZones(self, 1, 0);
}
} // namespace

int32_t st_Orvane_Messages()
{
    VL_tdst_State s;
    if (!s)
        return AI_C_Code_CompiledEnd;
    OBJ_tdst_GameObject* self = s.self;
    while (AI_MSGGetCount(self) > 0)
    {
        // The message is copied out of the queue, so the handlers work on storage that belongs to
        // this loop.
        AI_tdst_Message msg = *AI_MSGPop(self);
        // The handlers need a place for their answer; this loop does not read it.
        int32_t answer = 0;
        if (msg.i_Type == MsgCinematic)
            fn_OrvaneProcessCinematic(self, &answer, &msg);
        else if (msg.i_Type == MsgHit)
            fn_OrvaneProcessHit(self, &msg);
        else if (msg.i_Type == MsgCommand)
            fn_OrvaneProcessCommand(self, &answer, &msg);
    }
    return AI_C_Code_CompiledEnd;
}

// Returns 0 without a message, 2 for a blocked blow and 1 for one that landed. A blow in phase 6
// decides the window at once; in other phases the blows are counted.
int32_t fn_OrvaneProcessHit(OBJ_tdst_GameObject* orvane, AI_tdst_Message* message)
{
    VL_ENTER(orvane, o, 0);
    if (!message)
        return 0;
    if (!OV_INT("mb_Vulnerable"))
    {
        // A blow while he cannot be hurt is blocked.
        fnv_Start_Effect_Block(self);
        return 2;
    }
    if (OV_INT("mi_Phase") == 6)
    {
        // mb_Struck is what step 2 of st_Orvane_Phase6 looks for. Returning here skips the stagger
        // and leaves mi_HitCount alone.
        VL_CutRewindUnlessPower(2.0f);
        OV_INT("mb_Struck") = 1;
        return 1;
    }
    // The id is packed: the low four bits are compared with 4, and bits 12 to 14 give the side. An
    // id of 0x1004 passes the test with side 1.
    if ((message->i_Id & 0xf) == 4)
    {
        MATH_tdst_Vector sight = OV_VEC("mv_Sight");
        // His own position and sight are those last stored by st_Orvane_Tracking, while the
        // sender's position is read now.
        MATH_tdst_Vector to = VL_st_Sub(VL_st_Pos(message->pst_Sender), OV_VEC("mv_Pos"));
        MATH_tdst_Vector up{0, 0, 1};
        const float a = AI_MATHVecAngleSigned(&sight, &to, &up);
        const int32_t side = (message->i_Id >> 12) & 7;
        int32_t action = 42;
        // The limits are about 35 and 135 degrees, in radians. At 0.2 the side decides: side 1
        // gives 42, others give 41. At 1.0 the action is 41; at -1.0 or 3.0 neither test holds and
        // 42 stays.
        if (a > -0.610865f && a < 0.610865f)
            action = side == 1 ? 42 : 41;
        else if (a >= 0.610865f && a < 2.356194f)
            action = 41;
        AI_ACTSetAction(self, action);
    }
    // The third blow sets action 8, and the fourth also raises mb_Struck and takes control from
    // the player. st_Orvane_Defeat waits for that flag in its first step.
    const int32_t blows = ++OV_INT("mi_HitCount");
    if (blows >= 3)
        OV_INT("mi_Action") = 8;
    if (blows >= 4)
    {
        OV_INT("mb_Struck") = 1;
        fn_SetPlayerControl(OV_OBJ("mo_Hero"), 0);
    }
    return 1;
}

// Id 2 holds him and id 3 releases him. mi_CinematicStep makes the releases differ: the first
// starts the main chain, the second starts the defeat, and later ones do nothing and answer 0.
void fn_OrvaneProcessCinematic(OBJ_tdst_GameObject* orvane, int32_t* answer, const AI_tdst_Message* message)
{
    *answer = 0;
    VL_ENTER(orvane, o, );
    int32_t& step = OV_INT("mi_CinematicStep");
    if (message->i_Id == 2)
    {
        // The actors are equipped once, however often the cinematic starts.
        if (step == 0 && !OV_OBJ("mo_Effect"))
            Equip(self, o);
        fn_OrvaneHold(self);
        *answer = 1;
    }
    else if (message->i_Id == 3)
    {
        if (step == 0)
        {
            Upright(self);
            step = 1;
            int32_t restarted = 0;
            fn_OrvaneRestartMain(self, &restarted);
            *answer = 1;
        }
        else if (step == 1)
        {
            ShowWhole(OV_OBJ("mo_SceneObject"), 1);
            Upright(self);
            step = 2;
            // The defeat runs on track 2, apart from the phases on track 3, and needs mi_Phase to
            // be 7 already, as phase 6 leaves it.
            VL_SetTrack(2, Villain_C_Key_st_Orvane_Defeat);
            *answer = 1;
        }
    }
}

void fn_OrvaneProcessCommand(OBJ_tdst_GameObject* orvane, int32_t* answer, const AI_tdst_Message* message)
{
    *answer = 0;
    VL_ENTER(orvane, o, );
    if (message->i_Id == 550)
    {
        // Id 550 is a pure question: 3.0 answers 1, 2.0 answers 0, and no state changes.
        const float kind = message->f_ValueA;
        *answer = kind == 1.0f || kind == 3.0f || kind == 4.0f;
        return;
    }
    if (message->i_Id != 1)
        return;
    switch (message->i_Param)
    {
    case 1:
        fnv_Start_Effect_Spark(self);
        break;
    case 2:
        fnv_Start_Effect_Surge(self);
        break;
    case 3:
        fnv_Start_Effect_Palms(self);
        break;
    case 4:
        fnv_Orvane_Make_Copy(self, OV_OBJ("mo_SummonPoint"), OV_INT("mi_CopiesMade"));
        VL_CutRewindUnlessPower(2.0f);
        // The count is raised after the call, so the copies get the indices 0, 1, 2 and 3, and
        // from then on 3 again.
        OV_INT("mi_CopiesMade") = std::min(OV_INT("mi_CopiesMade") + 1, MaxCopies);
        break;
    case 5:
        fnv_Start_Effect_Link(self);
        break;
    case 6:
        fnv_Start_Effect_Bursts(self);
        break;
    default:
        break;
    }
}

// Freezes him until a release message comes. Track 0 is left running because it holds
// st_Orvane_Messages, which has to receive that release.
void fn_OrvaneHold(OBJ_tdst_GameObject* orvane)
{
    VL_ENTER(orvane, o, );
    AI_COLActivateZones(self, 0, 1);
    AI_DYNChangeFlags(self, 0, 0x40000000);
    // Speed he already has is removed too, so that he does not drift while held.
    MATH_tdst_Vector still{};
    AI_DYNSetSpeed(self, &still);
    AI_AITrackStop(1);
    AI_AITrackStop(3);
}

void fn_OrvaneRestartMain(OBJ_tdst_GameObject* orvane, int32_t* answer)
{
    *answer = 0;
    VL_ENTER(orvane, o, );
    VL_SetTrack(1, Villain_C_Key_st_Orvane_Tracking);
    VL_SetTrack(3, Villain_C_Key_st_Orvane_Phase0);
    // Phase and step must both be 0 when st_Orvane_Phase0 runs: another phase number is reported,
    // and another step would skip his appearance.
    OV_INT("mi_Phase") = 0;
    OV_INT("mi_PhaseStep") = 0;
    *answer = 1;
}

int32_t fni_GetCurrentAction(OBJ_tdst_GameObject* orvane)
{
    VL_ENTER(orvane, o, 0);
    return OV_INT("mi_Action");
}

int32_t fni_Action_ActionInterraction(OBJ_tdst_GameObject* orvane, int32_t interaction)
{
    VL_ENTER(orvane, o, 0);
    switch (interaction)
    {
    case 1:
    case 2:
    case 9:
        return 1;
    case 6:
        // Action 8 is set by the third counted blow and at the end of phase 5; phase 6 puts it
        // back to 0.
        return OV_INT("mi_Action") == 8;
    case 7:
        return 0;
    default:
        VL_Report("Orvane : _Orvane_Function : fni_Action_ActionInterraction(...) : Unsupported interraction type",
                  self);
        return 0;
    }
}

void fnv_Orvane_Make_Copy(OBJ_tdst_GameObject* orvane, OBJ_tdst_GameObject* point, int32_t n)
{
    VL_ENTER(orvane, o, );
    OBJ_tdst_GameObject* copy = nullptr;
    if (OBJ_tdst_GameObject* source = OV_OBJ("mo_CopyTemplate"))
    {
        // The copy appears at the summoning point, or at him without one.
        MATH_tdst_Vector at = VL_st_Pos(point ? point : self);
        copy = AI_OBJCreateCopy(source, &at, self);
    }
    // Stored even when null, so st_Orvane_Tracking turns to the hero rather than to an earlier
    // copy.
    OV_OBJ("mo_Copy") = copy;
    if (!copy)
        return;
    const MATH_tdst_Vector from = VL_st_Pos(copy);
    const MATH_tdst_Vector hero = VL_st_Pos(OV_OBJ("mo_Hero"));
    const MATH_tdst_Vector origin = point ? VL_st_Pos(point) : from;
    // Height is dropped to keep the copy level. From origin (2, 0, 0) to a hero at (5, 4, 1) this
    // gives (3, 4, 0), rescaled to (0.6, 0.8, 0). A zero vector has no direction, and the copy
    // then keeps its sight.
    MATH_tdst_Vector toHero{hero.x - origin.x, hero.y - origin.y, 0.0f};
    if (!VL_b_IsZero(toHero))
    {
        toHero = VL_st_Rescaled(toHero, 1.0f);
        AI_OBJSetSightAndUp(copy, &toHero, &AxisZ);
    }
    fnv_Set_Orvane(copy, self);
    fnv_Set_Copy_Index(copy, n);
    // Cleared for the new copy; otherwise the fall of the one before would end the next waiting
    // phase at once.
    OV_INT("mb_CopyDown") = 0;
    // The ray starts 1 above the copy and runs 50 down, so from height 10 it covers 11 to -39.
    // Without a hit the copy stays where it was made.
    MATH_tdst_Vector start{from.x, from.y, from.z + 1.0f}, down{0, 0, -50.0f};
    if (AI_COLRayCastVector(copy, &start, &down, -1, 0, 0, 1))
    {
        MATH_tdst_Vector ground{};
        AI_COLGetRayHitPoint(copy, &ground);
        AI_OBJSetPos(copy, &ground);
        // The previous zone position moves along, so that the drop to the ground does not count as
        // travel.
        AI_COLSetZonePrevPosition(copy, &ground);
    }
}

void fnv_Orvane_Move_To_Spot(OBJ_tdst_GameObject* orvane, int32_t n)
{
    VL_ENTER(orvane, o, );
    // Tested while still signed, because a negative n would become a huge index in the cast below.
    if (n < 0 || n >= static_cast<int32_t>(Orvane_C_Spots))
        return;
    if (OBJ_tdst_GameObject* spot = OV_OBJ("mo_Spot", static_cast<uint32_t>(n)))
    {
        const MATH_tdst_Vector at = VL_st_Pos(spot);
        AI_OBJSetPos(self, &at);
    }
}

void fnv_Orvane_Set_Present(OBJ_tdst_GameObject* orvane, int32_t present)
{
    VL_ENTER(orvane, o, );
    Show(self, present);
    Show(OV_OBJ("mo_HeldObject"), present);
    Show(OV_OBJ("mo_Effect"), present);
    Show(OV_OBJ("mo_Barrier"), present);
    OBJ_tdst_GameObject* combat = VL_pst_Ref(VL_C_RefCombatManager);
    if (present)
    {
        // Each show adds one to the engaged count, so shows and hides have to be paired.
        fn_AddActor(VL_pst_Ref(VL_C_RefActorManager), self, 1);
        fn_IncreaseEngagedCount(combat, 1);
    }
    else if (fn_iGetEngagedCount(combat) > 0)
    {
        // st_Orvane_Setup hides him before he was ever shown; the test on the count keeps it from
        // falling below zero.
        fn_RemoveActor(VL_pst_Ref(VL_C_RefActorManager), self, 1);
        fn_DecreaseEngagedCount(combat, 1);
    }
}

void fnv_Orvane_Set_Vulnerable(OBJ_tdst_GameObject* orvane, int32_t value)
{
    VL_ENTER(orvane, o, );
    OV_INT("mb_Vulnerable") = value;
}

// Only raises a flag. st_Orvane_Tracking sees it while mb_Waiting is set and starts the gesture,
// which clears it; the swing and hit reactions work the same way.
void fnv_Orvane_React_Attack_Choice(OBJ_tdst_GameObject* orvane, OBJ_tdst_GameObject*)
{
    VL_ENTER(orvane, o, );
    OV_INT("mb_ReactAttackChoice") = 1;
}

void fnv_Orvane_React_Swing(OBJ_tdst_GameObject* orvane, OBJ_tdst_GameObject*)
{
    VL_ENTER(orvane, o, );
    OV_INT("mb_ReactSwing") = 1;
}

void fnv_Orvane_React_Hit(OBJ_tdst_GameObject* orvane, OBJ_tdst_GameObject*)
{
    VL_ENTER(orvane, o, );
    fnv_Start_Effect_Flash(self);
    OV_INT("mb_ReactHit") = 1;
}

void fnv_Orvane_Copy_Hits(OBJ_tdst_GameObject* orvane, OBJ_tdst_GameObject*)
{
    VL_ENTER(orvane, o, );
    if (OV_INT("mb_HeroSpeaking"))
        Voice(self, 38, 2, 0.0f);
    // Releases step 2 of phase 1, where the dialogue waits for the first news from the copy.
    OV_INT("mb_DialogueGo") = 1;
    if (OV_INT("mb_DialogueDone"))
    {
        // Phase 3 raises this flag when its dialogue has run out; clearing it here lets the voice
        // play once.
        OV_INT("mb_DialogueDone") = 0;
        Voice(self, 2, 2, 1.0f);
    }
}

void fnv_Orvane_Copy_Defeated(OBJ_tdst_GameObject* orvane, OBJ_tdst_GameObject* copy)
{
    VL_ENTER(orvane, o, );
    if (OBJ_tdst_GameObject* puppet = OV_OBJ("mo_Puppet"))
        fn_SetWatchedObject(puppet, nullptr);
    if (OBJ_tdst_GameObject* hero = OV_OBJ("mo_Hero"))
        fn_ForgetTarget(hero, copy);
    // Ends the waiting in phases 1, 3 and 5, and stays up until fnv_Orvane_Make_Copy clears it.
    OV_INT("mb_CopyDown") = 1;
    // With two copies about, the one made last is not always the one that
    // fell: the dissolve goes to the fallen one.
    if (copy && !VL_b_Same(copy, OV_OBJ("mo_Copy")))
        VL_AimCopyEffects(self, copy);
    fnv_Start_Effect_Dissolve(self);
}

void fn_SendMessage(OBJ_tdst_GameObject* object, OBJ_tdst_GameObject* target, int32_t type, int32_t id)
{
    OBJ_tdst_GameObject* to = AI_ActorCodeToObject(target);
    if (!to)
        return;
    // Zeroed first, so the fields not set below do not carry stray values to the receiver.
    AI_tdst_Message m{};
    m.pst_Sender = object;
    m.i_Type = type;
    m.i_Id = id;
    AI_MSGSend(to, &m);
}
