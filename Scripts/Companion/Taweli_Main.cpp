// The companion's lifecycle: initialisation, registration and removal; the
// upkeep run on track 0 every frame (position, ground, messages, slots,
// life points, combat target, distance to the hero); and the message loop.
#include "ActorManager.h"
#include "AIcontext.h"
#include "AIfunctions_act.h"
#include "AIfunctions_ai.h"
#include "AIfunctions_col.h"
#include "AIfunctions_dyn.h"
#include "AIfunctions_dynrot.h"
#include "AIfunctions_msg.h"
#include "AIfunctions_obj.h"
#include "AIfunctions_snd.h"
#include "AItime.h"
#include "CompanionKeys.h"
#include "CompanionPrivate.h"
#include "CompanionProcs.h"
#include "GameFlowManagers.h"
#include "SCRguard.h"
#include "SCRresolve.h"

namespace
{
constexpr int32_t GroundReport = 64;
constexpr int32_t HurtType = 1;
constexpr int32_t EventType = 2;
constexpr int32_t StateType = 7;
constexpr int32_t DyingAction = 75;
// Variable 240 of the game-state object holds this while nothing is saved.
constexpr int32_t NoSaveMark = 0x0E00016C;
constexpr uint32_t GameStateSaveOffset = 240;
constexpr float DrainPeriod = 5.0f;
constexpr float RegenPeriod = 30.0f;

void HideProjectile(OBJ_tdst_GameObject* self)
{
    if (OBJ_tdst_GameObject* bone = AI_ACTGetBone(self, 2))
    {
        AI_OBJSetHidden(bone, 1);
        AI_OBJSetInactive(bone, 1);
    }
    if (OBJ_tdst_GameObject* projectile = Tw_pst_Ref(Tw_C_RefProjectile))
        AI_OBJSetHidden(projectile, 1);
}

// The flags set here include 0x40000000, the bit that the terrain states clear at take-off and set
// again on landing. The user vector is the one Taweli_Behaviour restores whenever it differs.
void SetUpDynamics(OBJ_tdst_GameObject* self)
{
    AI_DYNActivate(self);
    AI_DYNChangeFlags(self, 0x40021004, 0);
    MATH_tdst_Vector force = {0, 0, -25.0f};
    AI_DYNSetForce(self, &force);
    MATH_tdst_Vector friction = {0, 0, 0};
    AI_DYNSetFrictionVector(self, &friction);
    AI_DYNSetResponseFactor(self, 1.0f);
    AI_DYNSetUserValue(self, 0.3f);
    MATH_tdst_Vector user = {0, 0, -1.0f};
    AI_DYNSetUserVector(self, &user);
}

void FollowGround(OBJ_tdst_GameObject* self)
{
    if (AI_COLHasReport(self, GroundReport))
    {
        fn_AttachToGround(self);
        return;
    }
    // She keeps hanging from the edge objects when the ground report is
    // missing for a frame.
    OBJ_tdst_GameObject* father = Tw_pst_Father(self);
    if (father && !Tw_b_HasModel(father, Companion_C_EdgeModelA) && !Tw_b_HasModel(father, Companion_C_EdgeModelB))
        Tw_Detach(self);
}

int32_t WarningLine(int32_t lifePoints)
{
    // Five points give 34 and four give 35; three and anything lower share 36.
    switch (lifePoints)
    {
    case 5:
        return 34;
    case 4:
        return 35;
    default:
        return 36;
    }
}

void UpkeepLife(OBJ_tdst_GameObject* self, char* v)
{
    const float now = Tw_f_Now();
    float& drain = TW_FLOAT(v, "mt_DrainTick");
    int32_t& life = TW_INT(v, "mi_LifePoints");
    // A drain tick of -1 means no drain. While a drain is active this branch returns in all cases,
    // so no life point comes back during it.
    if (drain != -1.0f)
    {
        if (now < drain)
            return;
        // The next tick is counted from now, not from the missed time, so a late frame costs one
        // point and not several.
        drain = now + DrainPeriod;
        if (now - TW_FLOAT(v, "mt_LastPainVoice") >= 1.0f)
        {
            // Spoken before the loss, so the line matches the points she had: at 5 she says 34 and
            // then drops to 4.
            Tw_Say(self, v, WarningLine(life), 0, 1.0f);
            TW_FLOAT(v, "mt_LastPainVoice") = now;
        }
        life--;
        TW_FLOAT(v, "mt_LastLifeChange") = now;
        // Zero is still alive. From 5 points the sixth drain tick brings -1 and kills her, and
        // switching the drain off keeps fn_Die from being called again on the next tick.
        if (life < 0)
        {
            fn_Die(self, DyingAction);
            drain = -1.0f;
        }
        return;
    }
    // One point returns per 30 s without a change, up to 5, and each also forgives one of the
    // hero's hits, never below zero. Drain ticks restart this wait by stamping mt_LastLifeChange.
    if (now - TW_FLOAT(v, "mt_LastLifeChange") >= RegenPeriod && life < 5)
    {
        life++;
        int32_t& hits = TW_INT(v, "mi_HeroHitCount");
        hits = hits > 0 ? hits - 1 : 0;
        TW_FLOAT(v, "mt_LastLifeChange") = now;
    }
}

void ChooseTarget(OBJ_tdst_GameObject* self, char* v)
{
    if (!AI_AIEvery11Frames(self) || !AI_AIEveryOtherFrame(self))
        return;
    Ptr32<OBJ_tdst_GameObject>& target = TW_OBJ(v, "mo_CombatTarget");
    // A target that resolves to the hero is kept; any other is chosen anew whenever both throttles
    // pass, so she can switch between enemies.
    if (!target || AI_ActorCodeToObject(target) != Tw_pst_Hero())
        target = fno_ChooseCompanionTarget(Tw_pst_Ref(Tw_C_RefActorManager), self);
    if (target)
        fn_GetAimOffset(self, target, &TW_VEC(v, "mv_AimOffset"));
}

void MeasureHeroDistance(OBJ_tdst_GameObject* self, char* v)
{
    int32_t& far = TW_INT(v, "mi_FarFromHero");
    // Squared distances with a margin: she becomes far beyond 15 units and near again at 10 or
    // less. At 12 units, 144, the old state stays. The old value must be read before far is
    // cleared.
    const float threshold = far ? 100.0f : 225.0f;
    far = 0;
    OBJ_tdst_GameObject* hero = Tw_pst_Hero();
    if (!hero || !(TW_INT(v, "mi_Flags") & Companion_C_FlagFollow))
        return;
    const MATH_tdst_Vector a = Tw_st_Pos(self), b = Tw_st_Pos(hero);
    const MATH_tdst_Vector d = {a.x - b.x, a.y - b.y, a.z - b.z};
    far = d.x * d.x + d.y * d.y + d.z * d.z > threshold ? 1 : 0;
}
} // namespace

int32_t Taweli_Init()
{
    OBJ_tdst_GameObject* self = AI_gpst_CurrentGameObject;
    char* v = Tw_pc_CurrentVars();
    if (!self || !v)
        return 1000;
    HideProjectile(self);
    AI_AISetExecOrder(self, 200);
    AI_MSGAddMessageBox(self);
    AI_MSGClearBox(self);
    SetUpDynamics(self);
    AI_COLSetZoneValue(self, 2, 1);
    AI_OBJSetTypeBits(self, 1, 0);
    AI_ACTSetAction(self, 1);
    AI_AISetMainActor(self, 1);
    TW_INT(v, "mi_Flags") |= Companion_C_FlagTrace;
    AI_COLChangeZoneFlags(self, 0x1C40, 0);
    TW_OBJ(v, "mo_HeadBone") = AI_ACTGetBone(self, 3);
    TW_OBJ(v, "mo_FootBoneA") = AI_ACTGetBone(self, 4);
    TW_OBJ(v, "mo_FootBoneB") = AI_ACTGetBone(self, 5);
    // CallHero stays silent for five seconds from this time. Taweli_Register stamps it again, so
    // the later of the two counts.
    TW_FLOAT(v, "mt_StartTime") = Tw_f_Now();
    fn_InitCommandState(self);
    return 1000;
}

int32_t Taweli_Register()
{
    OBJ_tdst_GameObject* self = AI_gpst_CurrentGameObject;
    char* v = Tw_pc_CurrentVars();
    if (!self || !v)
        return 1000;
    fn_RestoreCommandState(self);
    fn_AddActor(Tw_pst_Ref(Tw_C_RefActorManager), self, 0);
    fn_AddSectorActor(Tw_pst_Ref(Tw_C_RefSectorManager), self);
    fn_ShowBone10Item(self, 0);
    TW_FLOAT(v, "mt_StartTime") = Tw_f_Now();
    return 1000;
}

int32_t Taweli_Remove()
{
    OBJ_tdst_GameObject* self = AI_gpst_CurrentGameObject;
    char* v = Tw_pc_CurrentVars();
    if (!self || !v)
        return 1000;
    AI_AIClearMainActor(1);
    fn_Deactivate(self);
    char* state = Tw_pc_Vars(Tw_pst_Ref(Tw_C_RefGameState));
    // The command state is saved if the game-state object is absent or its variable differs from
    // the mark; finding the mark skips the save.
    if (!state || *reinterpret_cast<int32_t*>(state + GameStateSaveOffset) != NoSaveMark)
        fn_SaveCommandState(self);
    Tw_Detach(AI_ActorCodeToObject(TW_OBJ(v, "mo_Face")));
    return 1000;
}

int32_t Taweli_Main()
{
    OBJ_tdst_GameObject* self = AI_gpst_CurrentGameObject;
    char* v = Tw_pc_CurrentVars();
    if (!self || !v)
        return 1000;
    // These copies are taken first because the messages, the behaviour and the terrain states work
    // from them. Moving this below the message loop would hand the handlers last frame's position.
    TW_VEC(v, "mv_Position") = Tw_st_Pos(self);
    TW_VEC(v, "mv_Sight") = Tw_st_Sight(self);
    TW_FLOAT(v, "mf_FrameTime") = AI_TIMEGetObjectFrameTime();
    Tw_JoinWorldOf(self, Tw_pst_Ref(Tw_C_RefHero));
    FollowGround(self);
    const int32_t result = AI_AIExecute(Tw_pst_Function(Companion_C_Key_Taweli_ProcessMessages));
    // Any result other than 1000 is passed straight up, and the rest of this frame's upkeep is
    // skipped.
    if (result != 1000)
        return result;
    if (TW_INT(v, "mi_BehaviourClass") != Companion_C_ClassHeld)
        fn_UpdatePendingInteractions(self);
    // The dead class leaves before UpkeepLife, so a dead companion neither drains nor regains
    // life, and picks no target.
    if (TW_INT(v, "mi_BehaviourClass") == Companion_C_ClassDead)
        return 1000;
    const int32_t action = AI_ACTGetCurrentAction(self);
    float& alert = TW_FLOAT(v, "mf_AlertTime");
    // The alert time runs down in actions 1 and 2 alone. Running, falling and climbing set it back
    // to 1, so she stays alert for about a second of idling afterwards.
    if ((action == 1 || action == 2) && alert > 0.0f)
        alert -= TW_FLOAT(v, "mf_FrameTime");
    // Idling counts toward a fidget; anything else starts the count again.
    TW_FLOAT(v, "mf_IdleTime") = action == 1 ? TW_FLOAT(v, "mf_IdleTime") + TW_FLOAT(v, "mf_FrameTime") : 0.0f;
    UpkeepLife(self, v);
    ChooseTarget(self, v);
    MeasureHeroDistance(self, v);
    return 1000;
}

int32_t Taweli_ProcessMessages()
{
    OBJ_tdst_GameObject* self = AI_gpst_CurrentGameObject;
    if (!self || !Tw_pc_CurrentVars())
        return 1000;
    while (AI_MSGGetCount(self) > 0)
    {
        // Copied by value, so the handlers get a pointer to this local and not into the message
        // box. Popping first also means that a type without a handler is dropped and cannot stall
        // the loop.
        AI_tdst_Message message = *AI_MSGPop(self);
        int32_t handled = 0;
        switch (message.i_Type)
        {
        case StateType:
            fn_ProcessStateMessages(self, &handled, &message);
            break;
        case HurtType:
            Taweli::ProcessHurtMessages(self, &handled, &message);
            break;
        case EventType:
            fn_ProcessEventMessages(self, &handled, &message);
            break;
        default:
            break;
        }
    }
    return 1000;
}
