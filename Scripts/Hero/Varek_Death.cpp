// The hero's death: the transition into class 21 and the death state on
// track 2, which plays the dying and the body's fall, lets the player take
// the death back with a rewind while the recorder holds time, drains the
// recorder while he lies dead and finally opens the death menu.
#include "AIcompiled.h"
#include "AIfunctions_act.h"
#include "AIfunctions_ai.h"
#include "AIfunctions_col.h"
#include "AIfunctions_dyn.h"
#include "AIfunctions_snd.h"
#include "AIfunctions_vcr.h"
#include "AImain.h"
#include "AIobject.h"
#include "AItime.h"
#include "ActorManager.h"
#include "CombatManager.h"
#include "GameFlowManagers.h"
#include "HeroKeys.h"
#include "HeroPrivate.h"
#include "HeroProcs.h"
#include "SCRguard.h"
#include "SCRresolve.h"

#include <cmath>

namespace
{
enum : int32_t
{
    DeadClass = 21,
    FallingDead = 2101,
    Dying = 2102,
    DeadOnGround = 2103,
    WaitingForMenu = 2104,
    // A rewind from death plays; when it ends he lives again.
    RewoundFromDeath = 2105,
    RewindAction = 4,
    KeepDrainAction = 1,
    GroundReport = 0x40,
    KnockedBackFlag = 0x1000,
    StickingFlag = 0x40000000,
    SoundGroupEffects = 2,
    // Zone 2, the body's.
    BodyZoneMask = 4,
};
constexpr uint32_t SoundRewind = 0xf00f0011;
constexpr uint32_t SoundFatalLanding = 0xf00f0043;
// The recorder must hold more than this share of its window for a rewind.
constexpr float EmptyHistory = 0.01f;
constexpr float RewindPressWindow = 0.35f;
constexpr float DrainSpeedUp = 10.0f;

enum Ref : uint32_t
{
    Vcr,
    Actors,
    Global,
};
SCR_tdst_ObjectRef g_Refs[] = {{GameFlow_C_VcrManagerKey}, {Actor_C_ManagerKey}, {GameFlow_C_GlobalKey}};
AI_tdst_Function* g_Death = nullptr;
uint32_t g_ul_ResolvedLoad = 0;

void Resolve()
{
    if (!Hero_b_RefreshRefs(g_Refs, &g_ul_ResolvedLoad) && g_Death)
        return;
    g_Death = AI_pst_FunctionOfKey(Hero_C_Key_Varek_Death);
}

// The four flags are taken once, before the frame changes any action, so a method that starts a
// new action still sees the old fall. The methods are const but write the hero's variables through
// v.
struct Death
{
    OBJ_tdst_GameObject* hero;
    char* v;
    bool falling;
    bool thrown;
    bool knocked;
    bool knockedBack;

    int32_t& State() const { return HERO_INT(v, "mi_State"); }
    bool Ground() const { return AI_COLHasReport(hero, GroundReport) != 0; }
    float Speed() const
    {
        MATH_tdst_Vector s = {0, 0, 0};
        AI_DYNGetSpeed(hero, &s);
        return std::sqrt(s.x * s.x + s.y * s.y + s.z * s.z);
    }
    // 0 plays the action DyingFrame wants when the dying is over, anything else the one for
    // WaitForMenu. fn_TransitionToDeath does not fill these two variables, so they must be set for
    // the death apart from it, unless a landing in FallingDeadFrame replaces them.
    void PlayDeathAction(int32_t which) const
    {
        AI_ACTSetAction(hero, which == 0 ? HERO_INT(v, "mi_HurtActionA") : HERO_INT(v, "mi_HurtActionB"));
    }

    // Time back to normal, the death's clock and menu delay restarted and
    // the recorder stopped, so that only the drain spends its history.
    void Rest() const
    {
        AI_TIMESetGlobalFactor(1.0f);
        HERO_FLOAT(v, "mf_TimeFactor") = 1.0f;
        HERO_INT(v, "mi_SlowMotionOn") = 0;
        HERO_FLOAT(v, "mf_SlowMotionElapsed") = 0.0f;
        HERO_INT(v, "mi_RewindArmed") = 0;
        HERO_FLOAT(v, "mt_DeathStart") = AI_TIMEGetTime();
        // A recorder half full gives a delay of 5. The ratio is read before AI_VCRReset touches
        // the recorder, and WaitForMenu later puts its own delay in this place.
        HERO_FLOAT(v, "mf_DeathDelay") = AI_VCRGetFillRatio() * 10.0f;
        // Drain does nothing while the recorder is recording, so without this step the history
        // would not run down.
        if (AI_VCRIsRecording())
            AI_VCRReset();
    }

    // Nothing left to take back: the menu comes after the delay.
    void WaitForMenu(float delay) const
    {
        HERO_FLOAT(v, "mf_DeathDelay") = delay;
        HERO_FLOAT(v, "mt_DeathStart") = AI_TIMEGetTime();
        if (!falling)
            PlayDeathAction(1);
        fn_RemoveActor(g_Refs[Actors].pst_Object, hero, 0);
        // In this state TryRewind and Drain both refuse, so the death can no longer be taken back.
        State() = WaitingForMenu;
    }

    // For a body that has lost its ground: the sticking flag comes off and the state goes back to
    // FallingDead, where the next landing is awaited.
    void FallAgain() const
    {
        AI_ACTSetAction(hero, 399);
        AI_DYNChangeFlags(hero, 0, StickingFlag);
        State() = FallingDead;
    }

    // Open while he falls, dies or lies on the ground. The charge is spent only after
    // fn_StartRewind has agreed, so a refused start costs nothing and leaves the state alone.
    bool TryRewind() const
    {
        if (State() == WaitingForMenu || State() == RewoundFromDeath || !HERO_INT(v, "mi_PowersEnabled") ||
            HERO_INT(v, "mi_RewindCharges") <= 0 || AI_VCRIsRewinding() || !(AI_VCRGetFillRatio() > EmptyHistory) ||
            !fn_bWasActionPressedWithin(hero, HERO_INT(v, "mi_PadIndex"), RewindAction, RewindPressWindow))
            return false;
        // A press is enough: the rewind runs back as far as the recorder
        // goes, without the button held.
        if (!fn_StartRewind(g_Refs[Vcr].pst_Object, 0.0f, 0, 0))
            return false;
        AI_SNDPlayForced(hero, SoundGroupEffects, SoundRewind);
        HERO_INT(v, "mi_RewindCharges") -= 1;
        State() = RewoundFromDeath;
        return true;
    }

    // The recorder puts back his place, action and player but not his
    // variables: once the rewind has played he leaves the death state
    // with his life whole and his body zone on.
    void Revive() const
    {
        // Called on each frame of RewoundFromDeath, it waits here until the rewind is over. The
        // zone it then turns on is the one DyingFrame and DeadOnGroundFrame turn off.
        if (AI_VCRIsRewinding())
            return;
        HERO_INT(v, "mi_LifePoints") = HERO_INT(v, "mi_MaxLifePoints");
        AI_COLActivateZones(hero, BodyZoneMask, 0);
        fn_TransitionToMovement(hero, 0, -2, 0, 0);
    }

    void Drain() const
    {
        if (State() == WaitingForMenu || AI_VCRIsRecording())
            return;
        // The history runs down at normal pace only while a charge is left, the powers are enabled
        // and action 1 is not held. Otherwise it goes ten times as fast: a frame of 0.02 spends
        // 0.2, and the menu comes sooner.
        const bool keep = HERO_INT(v, "mi_RewindCharges") > 0 && HERO_INT(v, "mi_PowersEnabled") &&
                          !fn_iIsActionHeld(hero, HERO_INT(v, "mi_PadIndex"), KeepDrainAction);
        const float dt = AI_TIMEGetObjectFrameTime();
        AI_VCRConsumeTime(keep ? dt : DrainSpeedUp * dt);
    }

    void FallingDeadFrame() const
    {
        // The first 10 frames of 346 play undisturbed, without a landing test or a drain.
        if (AI_ACTGetCurrentAction(hero) == 346 && AI_ACTGetPlayerFrame(hero, 0) < 10.0f)
            return;
        if (Ground() && (falling || knockedBack))
        {
            fn_EmitImpactEffects(hero, Speed());
            // A body that slides off an edge has not landed: the state stays FallingDead and the
            // landing is tried again on a later frame.
            if (fn_bDeadSlideOffEdge(hero))
                return;
            Rest();
            // Prepares the actions to come. After a fall 62 plays now, 64 when the dying ends and
            // 65 before the menu; after a knock back they are 63, 429 and 430.
            HERO_INT(v, "mi_HurtActionA") = falling ? 64 : 429;
            HERO_INT(v, "mi_HurtActionB") = falling ? 65 : 430;
            AI_ACTSetAction(hero, falling ? 62 : 63);
            AI_SNDPlay(hero, SoundGroupEffects, SoundFatalLanding);
            fn_EmitImpactEffects(hero, Speed());
            State() = Dying;
            return;
        }
        // While the recorder still records, Drain spends nothing and this branch cannot end the
        // fall. For actions 59 and 399 the death timer in Varek_FrameBookkeeping opens the menu
        // instead.
        if (AI_VCRGetFillRatio() > 0.0f)
            Drain();
        else
            WaitForMenu(1.0f);
    }

    void DyingFrame() const
    {
        const int32_t action = AI_ACTGetCurrentAction(hero);
        if (action == 387 || action == 405)
            fn_MoveTowardOrientTarget(hero, 1.0f);
        const int32_t recorded = HERO_INT(v, "mi_RecordedAction");
        if (recorded == 419 && AI_ACTGetPlayerFrame(hero, 0) > 4.0f && !Ground())
        {
            FallAgain();
            return;
        }
        // A thrown or knocked body is tested for support during item 1. Without ground it falls
        // again through 399; when it slides off an edge only the state changes here.
        if ((thrown || knocked) && AI_ACTGetCurrentItem(hero) == 1)
        {
            if (!Ground())
            {
                FallAgain();
                return;
            }
            if (fn_bDeadSlideOffEdge(hero))
            {
                State() = FallingDead;
                return;
            }
        }
        if (AI_ANIIsMainPlayerDone(hero))
        {
            AI_COLActivateZones(hero, 0, BodyZoneMask);
            Hero_Detach(hero);
            // Needed here as well for deaths that did not pass through a landing in
            // FallingDeadFrame, whose recorder would otherwise still be running.
            Rest();
            if (!falling)
                PlayDeathAction(0);
            State() = DeadOnGround;
            return;
        }
        Drain();
    }

    void DeadOnGroundFrame() const
    {
        // A body that fell once more while lying dead has landed. It goes to 64 through 62, and 65
        // is stored so that WaitForMenu later plays the action that belongs to it.
        if (falling && Ground())
        {
            fn_EmitImpactEffects(hero, Speed());
            HERO_INT(v, "mi_HurtActionB") = 65;
            AI_ACTSetActionEx(hero, 64, 62, 16, 10);
            AI_COLActivateZones(hero, 0, BodyZoneMask);
        }
        if (!(AI_VCRGetFillRatio() > 0.0f))
        {
            WaitForMenu(2.0f);
            return;
        }
        Drain();
    }
};
} // namespace

// A call while he is already in the dead class is dropped unless forced, so a second deadly hit
// does not restart the dying.
void fn_TransitionToDeath(OBJ_tdst_GameObject* hero, int32_t action, int32_t transition, int32_t flags,
                          int32_t blend, float delay, int32_t forced)
{
    SCR_tdst_ProcGuard g(hero);
    char* v = g.Vars();
    if (!v || (HERO_INT(v, "mi_BehaviourClass") == DeadClass && !forced))
        return;
    Resolve();
    hero = g.pst_Object;
    fn_StopSlowMotion(hero, 0);
    if (OBJ_tdst_GameObject* combat = SCR_pst_ObjectOfKey(Combat_C_ManagerKey))
        fn_NotifyCombatManagerDeath(combat);
    fn_PlayExpression(hero, 4, 1.0f);
    // The face stops its reactions.
    fn_PlayReaction(hero, 0, 0, 0.0f);
    fn_SetWeaponActivation(hero, -1, 0);
    fn_SetWeaponTrailActivation(hero, -1, 0);
    fn_SetReferenceBlendMode(hero, 0, 5.0f, 0);
    HERO_INT(v, "mi_BehaviourClass") = DeadClass;
    HERO_INT(v, "mi_State") = Dying;
    // A transition of -2 means none: the action is set directly. Otherwise the values are cut to
    // size, so transition must fit 16 bits, and flags and blend 8 bits each.
    if (transition == -2)
        AI_ACTSetAction(hero, action);
    else
        AI_ACTSetActionEx(hero, action, static_cast<uint16_t>(transition), static_cast<uint8_t>(flags),
                          static_cast<uint8_t>(blend));
    HERO_INT(v, "mi_LifePoints") = 0;
    HERO_INT(v, "mi_Invulnerable") = 0;
    HERO_FLOAT(v, "mf_DeathDelay") = delay;
    HERO_FLOAT(v, "mt_DeathStart") = AI_TIMEGetTime();
    AI_SNDStopVoices();
    fn_SendCompanionMessage(hero, 331, nullptr);
    // The track is switched last, when class, state and clock are all in place for the first frame
    // of Varek_Death.
    AI_AITrackSet(2, g_Death);
}

int32_t Varek_Death()
{
    OBJ_tdst_GameObject* hero = AI_gpst_CurrentGameObject;
    char* v = Hero_pc_CurrentVars();
    if (!hero || !v)
        return 1000;
    Resolve();
    const int32_t current = AI_ACTGetCurrentAction(hero);
    const int32_t recorded = HERO_INT(v, "mi_RecordedAction");
    const Death d{hero,
                  v,
                  current == 59 || current == 396,
                  recorded >= 417 && recorded <= 419,
                  recorded == 393 || recorded == 395,
                  AI_ACTTestNextItemFlags(hero, KnockedBackFlag) != 0};
    // The rewind is tried before the state's own frame, and a success ends the frame. Without the
    // return the switch would already run Revive in the frame the rewind began.
    if (d.TryRewind())
        return 1000;
    switch (d.State())
    {
    case FallingDead:
        d.FallingDeadFrame();
        break;
    case Dying:
        d.DyingFrame();
        break;
    case DeadOnGround:
        d.DeadOnGroundFrame();
        break;
    case RewoundFromDeath:
        d.Revive();
        break;
    case WaitingForMenu:
        // Stopping the track right after the call keeps the menu from being opened again on the
        // next frame.
        if (AI_TIMEIsElapsed(HERO_FLOAT(v, "mt_DeathStart"), HERO_FLOAT(v, "mf_DeathDelay")))
        {
            fn_OpenDeathMenu(g_Refs[Global].pst_Object);
            AI_AITrackCurStop();
        }
        break;
    default:
        break;
    }
    return 1000;
}
