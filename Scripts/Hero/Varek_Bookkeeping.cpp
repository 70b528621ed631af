// The hero's bookkeeping track (track 3): records what the behaviour track
// left this frame for the next frame's routines, runs the per-frame effect
// procedures, keeps the wall-run button latch, opens the death menu after a
// death fall that lasts, drives the material-53 particles and applies push
// forces.
#include "AIcompiled.h"
#include "AIfunctions_act.h"
#include "AIfunctions_ai.h"
#include "AIfunctions_col.h"
#include "AIfunctions_dyn.h"
#include "AIfunctions_math.h"
#include "AIfunctions_obj.h"
#include "AIfunctions_objvisual.h"
#include "AIfunctions_prt.h"
#include "AIlog.h"
#include "AItime.h"
#include "GameFlowManagers.h"
#include "HeroKeys.h"
#include "HeroPrivate.h"
#include "HeroProcs.h"
#include "SCRresolve.h"

namespace
{
// The values index g_Refs, so both lists must keep the same order.
enum Ref : uint32_t
{
    Global,
    FastParticles,
    SlowParticles,
};
SCR_tdst_ObjectRef g_Refs[] = {{GameFlow_C_GlobalKey}, {0x2e005b8b}, {0x2e005b8d}};
// Routines on track 2 under which a push applies.
AI_tdst_Function* g_Pushable[4] = {};

constexpr MATH_tdst_Vector Zero = {0, 0, 0};
constexpr int32_t GroundReport = 0x40;
constexpr int32_t SpecialMaterial = 53;
constexpr int32_t ParticlesOff = 0x40000;
constexpr int32_t WallRunAction = 5;
constexpr float DeathMenuDelay = 15.0f;

// Looks the routines up again when the object references have been refreshed. Otherwise it leaves
// early, but only once the first routine has been found, so a lookup that gave nothing is tried
// again on the next call.
void Resolve()
{
    if (!SCR_b_RefreshObjects(g_Refs) && g_Pushable[0])
        return;
    // The order matters: Push knows the Walling routine by its place, index 3.
    const uint32_t keys[4] = {Hero_C_Key_Varek_MainState, Hero_C_Key_Varek_SwordFight, Hero_C_Key_Varek_Jump,
                              Hero_C_Key_Varek_Walling};
    for (uint32_t i = 0; i < 4; i++)
        g_Pushable[i] = AI_pst_FunctionOfKey(keys[i]);
}

void Record(OBJ_tdst_GameObject* hero, char* v)
{
    HERO_INT(v, "mi_RecordedItem") = AI_ACTGetCurrentItem(hero);
    // The old action moves to the previous slot before the new one overwrites it. In the other
    // order both would hold the current action, and Varek_Column could no longer tell that a slide
    // (298, 299) came just before.
    HERO_INT(v, "mi_PrevRecordedAction") = HERO_INT(v, "mi_RecordedAction");
    HERO_INT(v, "mi_RecordedAction") = AI_ACTGetCurrentAction(hero);
    HERO_FLOAT(v, "mf_StickMagnitudePrev") = HERO_FLOAT(v, "mf_StickMagnitude");
    HERO_VEC(v, "mv_SmoothedStickPrev") = HERO_VEC(v, "mv_SmoothedStickCopy");
    HERO_FLOAT(v, "mf_StickMagnitudeCopyPrev") = HERO_FLOAT(v, "mf_StickMagnitudeCopy");
    AI_DYNGetSpeed(hero, &HERO_VEC(v, "mv_RecordedSpeed"));
    AI_OBJGetPos(hero, &HERO_VEC(v, "mv_RecordedPosition"));
    HERO_INT(v, "mi_FrameFlags") = 0;

    OBJ_tdst_GameObject* father = Hero_pst_FatherIfChild(hero);
    // The previous carrier position follows one frame behind the current one. Without a father
    // that has flag 1 both go to zero, so no old position is left over for the next ride.
    if (father && AI_OBJTestExtFlagsA(father, 1))
    {
        HERO_VEC(v, "mv_PrevCarrierPosition") = HERO_VEC(v, "mv_CarrierPosition");
        AI_OBJGetPos(father, &HERO_VEC(v, "mv_CarrierPosition"));
    }
    else
    {
        HERO_VEC(v, "mv_PrevCarrierPosition") = Zero;
        HERO_VEC(v, "mv_CarrierPosition") = Zero;
    }
}

void RunEffects(OBJ_tdst_GameObject* hero, char* v)
{
    fn_UpdateWeaponSweep(hero);
    fn_UpdateGlow(hero);
    fn_UpdateFlash(hero);
    fn_UpdateExpressionValue(hero);
    fn_UpdateZoneBlend(hero);
    fn_RegenerateLife(hero);
    if (HERO_INT(v, "mi_BehaviourClass") != 17)
        fn_UpdateFaceTimers(hero);
}

void LatchWallRunButton(OBJ_tdst_GameObject* hero, char* v)
{
    // A fresh press sets the latch and it lasts until the button is let go. A button that is
    // merely held while the latch is clear does not set it.
    int32_t& held = HERO_INT(v, "mi_WallRunHeld");
    const int32_t pad = HERO_INT(v, "mi_PadRow");
    if (!held)
        held = fn_bIsActionJustPressed(hero, pad, WallRunAction) ? 1 : 0;
    else if (!fn_iIsActionHeld(hero, pad, WallRunAction))
        held = 0;
}

void SpecialGroundParticles(OBJ_tdst_GameObject* hero)
{
    OBJ_tdst_GameObject* fast = g_Refs[FastParticles].pst_Object;
    OBJ_tdst_GameObject* slow = g_Refs[SlowParticles].pst_Object;
    auto Switch = [](OBJ_tdst_GameObject* generator, bool on)
    {
        // The flags to add come first and those to remove second, so switching on means taking
        // ParticlesOff away. A generator that did not resolve is passed over.
        if (generator)
            AI_OBJGeneratorSetFlags(generator, on ? 0 : ParticlesOff, on ? ParticlesOff : 0);
    };
    if (!AI_COLHasReport(hero, GroundReport) || AI_COLGetReportMaterialId(hero, GroundReport) != SpecialMaterial)
    {
        Switch(fast, false);
        Switch(slow, false);
        return;
    }
    MATH_tdst_Vector at;
    AI_OBJGetPos(hero, &at);
    at.z += 0.4f;
    // Above 0.5 the fast generator shows, at 0.5 or below the slow one. The other is switched off
    // on the same frame, so the two do not run together after a change of pace.
    const bool running = AI_DYNGetSpeedNorm(hero) > 0.5f;
    OBJ_tdst_GameObject* shown = running ? fast : slow;
    if (shown)
        AI_OBJSetPos(shown, &at);
    Switch(shown, true);
    Switch(running ? slow : fast, false);
    for (int32_t layer : {2, 0, 4, 3})
        fn_ReduceBodyDirt(hero, layer, 1);
}

bool PushApplies(char* v)
{
    if (!HERO_INT(v, "mi_PushMode") || !HERO_INT(v, "mi_PlayerControl"))
        return false;
    AI_tdst_Function* behaviour = AI_AITrackGet(2);
    // The null test keeps an unresolved entry from matching when the track has no routine.
    for (AI_tdst_Function* f : g_Pushable)
        if (f && f == behaviour)
            return true;
    return false;
}

void Push(OBJ_tdst_GameObject* hero, char* v)
{
    const float dt = AI_TIMEGetObjectFrameTime();
    MATH_tdst_Vector push;
    AI_DYNGetFrictionVector(hero, &push);
    // A friction set by a push wears off.
    if (push.x != 0.0f || push.y != 0.0f || push.z != 0.0f)
    {
        // x and y lose 3 per unit of time and stop at 0: with a frame of 0.02, 0.5 becomes 0.44
        // and 0.05 becomes 0. This comes before PushApplies, so the friction wears off even when
        // no push may act.
        push.x = push.x - 3.0f * dt > 0.0f ? push.x - 3.0f * dt : 0.0f;
        push.y = push.y - 3.0f * dt > 0.0f ? push.y - 3.0f * dt : 0.0f;
        push.z = 0.0f;
        AI_DYNSetFrictionVector(hero, &push);
    }
    if (!PushApplies(v))
        return;
    if (HERO_INT(v, "mi_PushMode") == 1)
        push = HERO_VEC(v, "mv_PushVector");
    else if (HERO_INT(v, "mi_PushMode") == 2)
        AI_OBJGetWind(hero, &push);
    // Under the Walling routine the push is first projected with his sight, whichever of the two
    // sources it came from.
    if (AI_AITrackGet(2) == g_Pushable[3])
    {
        MATH_tdst_Vector sight;
        AI_OBJGetSight(hero, &sight);
        AI_MATHVecProject(&push, &sight, &push);
    }
    const float strength = HERO_FLOAT(v, "mf_PushStrength");
    MATH_tdst_Vector speed;
    AI_DYNGetSpeed(hero, &speed);
    // Root motion moves the hero by frames: the push is spread over time.
    const bool rootMotion = AI_ACTGetPlayerMotionMode(hero, 0) != 0;
    AI_DYNSetMaxSpeed(hero, rootMotion ? 10.0f : 2147483648.0f);
    // With a strength of 2 and a frame of 0.02, k is 0.04 under root motion and 2 without it.
    const float k = rootMotion ? dt * strength : strength;
    speed = {speed.x + k * push.x, speed.y + k * push.y, speed.z + k * push.z};
    AI_DYNSetSpeed(hero, &speed);
}
} // namespace

int32_t Varek_FrameBookkeeping()
{
    OBJ_tdst_GameObject* hero = AI_gpst_CurrentGameObject;
    char* v = Hero_pc_CurrentVars();
    if (!hero || !v)
        return 1000;
    Resolve();
    Record(hero, v);

    // A death fall that nothing ends opens the death menu.
    const int32_t action = HERO_INT(v, "mi_RecordedAction");
    // Any action but 59 and 399 moves the start up to now, so the delay measures one unbroken
    // fall; a change between these two does not restart it. Record must run first, since the
    // action tested is the one it has just stored.
    if (action != 59 && action != 399)
        HERO_FLOAT(v, "mt_DeathTimerStart") = AI_TIMEGetTime();
    if (AI_TIMEIsElapsed(HERO_FLOAT(v, "mt_DeathTimerStart"), DeathMenuDelay))
    {
        fn_OpenDeathMenu(g_Refs[Global].pst_Object);
        return 1000;
    }

    RunEffects(hero, v);
    LatchWallRunButton(hero, v);
    SpecialGroundParticles(hero);
    // 0 and 1 leave the frequency alone; 2 gives 30 and 3 gives 45.
    if (HERO_INT(v, "mi_SpeedUp") > 1)
        AI_ACTSetPlayerFrequency(hero, 0, 15.0f * static_cast<float>(HERO_INT(v, "mi_SpeedUp")));
    Push(hero, v);
    return 1000;
}
