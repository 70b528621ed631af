// The hero's once-a-frame controller on track 0: game-wide checks, his
// message box, the global time factor with his two powers (slow motion on
// a tap of pad action 4, a rewind on a hold of it), the move stick and the
// free-fly switch. Also the routine the data calls to end the slow-motion
// effect.
#include "AIcompiled.h"
#include "AIfunctions_act.h"
#include "AIfunctions_ai.h"
#include "AIfunctions_col.h"
#include "AIfunctions_dyn.h"
#include "AIfunctions_gfx.h"
#include "AIfunctions_ino.h"
#include "AIfunctions_math.h"
#include "AIfunctions_obj.h"
#include "AIfunctions_vcr.h"
#include "AIlog.h"
#include "AItime.h"
#include "CombatManager.h"
#include "GameFlowManagers.h"
#include "HeroKeys.h"
#include "HeroPrivate.h"
#include "HeroProcs.h"
#include "SCRbuiltins.h"
#include "SCRguard.h"
#include "SCRresolve.h"

#include <algorithm>
#include <cmath>

namespace
{
// Does the hero's shared per-frame work in a fixed order: references and general checks first,
// then his message routine, the time factor, the powers, the strike test, the stick and lastly the
// switch to free flight. The steps pass data on through the hero's variable block, so what an
// early step writes is what the later ones read. mi_SlowMotionOn picks which of the two power
// handlers runs, while KeepTimeFactor turns that flag into the global time factor bit by bit. A
// message routine that returns anything but 1000 ends the run before the time factor and all that
// follows it.
enum Ref : uint32_t
{
    GameState,
    InGameMenu,
    Global,
    VcrManager,
    Interface,
    CombatManager,
};
// Indexed by Ref, so the entries must stay in the order of that enum: CombatManager, the last
// name, is entry 5.
SCR_tdst_ObjectRef g_Refs[] = {
    {GameFlow_C_GameStateKey},  {GameFlow_C_InGameMenuKey},       {GameFlow_C_GlobalKey},
    {GameFlow_C_VcrManagerKey}, {GameFlow_C_InterfaceManagerKey}, {Combat_C_ManagerKey},
};
AI_tdst_Function* g_Messages = nullptr;
AI_tdst_Function* g_FreeFly = nullptr;

constexpr const SCR_tdst_Var& OptionFlagVar = SCR_Var(GameState_Vars, "mi_OptionFlag");
constexpr const SCR_tdst_Var& CurrentMapVar = SCR_Var(GameState_Vars, "mk_CurrentMap");

// Pad actions.
constexpr int32_t PowerAction = 4;
constexpr int32_t DeadClass = 21;
constexpr int32_t RewoundFromDeathState = 2105;
constexpr int32_t MenuAction = 8;
constexpr int32_t FreeFlyAction = 10;
constexpr int32_t FullLifeAction = 0;
constexpr int32_t FullTanksAction = 1;

constexpr uint32_t SoundRewind = 0xf00f0011;
constexpr uint32_t SoundSlowMotionEnd = 0xf00e0009;
constexpr uint32_t SoundSlowMotionStartA = 0xf0030005;
constexpr uint32_t SoundSlowMotionStartB = 0xf00e0008;
constexpr int32_t PowerSoundGroup = 2;

// Maps on which neither power starts.
constexpr int32_t PowerlessMaps[] = {0x0f005364, 0x0f005363, 0x0b0044c9, 0x0e00016c};
// Parts the two powers on one button: a release at 0.2 s asks for slow motion, a hold that reaches
// 0.3 s for a rewind.
constexpr float TapTime = 0.3f;
constexpr float SlowMotionLongest = 10.0f;
constexpr float SlowestFactor = 0.4f;
// Change of the factor per real second: the way from 1 down to 0.4 takes 0.3 s, and the way back
// as long.
constexpr float FactorRate = 2.0f;
constexpr float EmptyHistory = 0.01f;
constexpr int32_t SlowMotionCost = 2;

// The screen effect of both powers and its two parameters.
constexpr int32_t ScreenEffectType = 26;
constexpr int32_t EffectState = 26100;
constexpr int32_t EffectKind = 26101;
constexpr int32_t EffectStart = 1;
constexpr int32_t EffectEnd = 2;
constexpr int32_t EffectRefusal = 5;

constexpr int32_t SpecialMaterial = 53;
constexpr int32_t GroundContact = 64;
constexpr float StillTolerance = 0.01f;
constexpr int32_t StrikeFlag = 0x800;
constexpr int32_t StrikeFilter = 192;
constexpr int32_t FrameDynamicsFlag = 0x800000;
constexpr int32_t StickingFlag = 0x40000000;

constexpr float ReleasedStick = 0.25f;
constexpr float StickSmoothing = 20.0f;
constexpr MATH_tdst_Vector Zero = {0, 0, 0};
constexpr MATH_tdst_Vector Up = {0, 0, 1};
constexpr MATH_tdst_Vector PadForward = {0, -1, 0};

constexpr int32_t FreeFlyClass = 1;
constexpr int32_t FreeFlyState = 1050;
constexpr int32_t FreeFlyStartAction = 21;
constexpr int32_t FreeFlyMaxLife = 250;
constexpr int32_t FreeFlyTanks = 10;
constexpr float FreeFlyHistory = 0.25f;
constexpr float SlowMotionHistory = 0.65f;

OBJ_tdst_GameObject* RefObject(Ref r)
{
    return g_Refs[r].pst_Object;
}

void Resolve()
{
    // Looks the routines up again when the refresh returns true, and also as long as g_Messages is
    // still null.
    if (!SCR_b_RefreshObjects(g_Refs) && g_Messages)
        return;
    g_Messages = AI_pst_FunctionOfKey(Hero_C_Key_Varek_Messages);
    g_FreeFly = AI_pst_FunctionOfKey(Hero_C_Key_Varek_FreeFly);
}

int32_t GameStateValue(const SCR_tdst_Var& var)
{
    char* state = SCR_pc_Vars(AI_ActorCodeToInstance(RefObject(GameState)));
    // Without a game state the value reads 0, which means no options and a map that is not in
    // PowerlessMaps.
    return state ? *SCR_pVar<int32_t>(state, var) : 0;
}

float Length(const MATH_tdst_Vector& v)
{
    return std::sqrt(v.x * v.x + v.y * v.y + v.z * v.z);
}

// A type-26 screen effect with its state and kind; its id, -1 for none.
int32_t CreateScreenEffect(OBJ_tdst_GameObject* hero, int32_t state, int32_t kind)
{
    const int32_t id = AI_GFXCreateDynamic(hero, ScreenEffectType);
    if (id != -1)
    {
        AI_GFXSetIntParam(hero, id, EffectState, state);
        AI_GFXSetIntParam(hero, id, EffectKind, kind);
    }
    return id;
}

void EndScreenEffect(OBJ_tdst_GameObject* hero, char* v)
{
    int32_t& id = HERO_INT(v, "mi_SlowMotionEffectId");
    // The id is cleared after use, so whichever caller comes second, EndSlowMotion or
    // Varek_EndSlowMotionEffect, does nothing here.
    if (id == -1)
        return;
    AI_GFXSetIntParam(hero, id, EffectState, EffectEnd);
    id = -1;
}

struct Pad
{
    int32_t Index;
    bool JustPressed(int32_t action) const { return AI_INOIsJustPressed(Index, action) != 0; }
    bool JustReleased(int32_t action) const { return AI_INOIsJustReleased(Index, action) != 0; }
    bool Held(int32_t action) const { return AI_INOIsPressed(Index, action) != 0; }
    // Seconds since the action last went down. The Global stamps presses
    // when its own routine runs, which may come after the hero's in the
    // frame: a press of this frame is 0 s old, not as old as the last stamp.
    float SincePress(int32_t action) const
    {
        if (JustPressed(action))
            return 0.0f;
        return AI_TIMEGetTime() - fn_fGetButtonPressTime(RefObject(Global), Index, action);
    }
};

void GroundAndStillness(OBJ_tdst_GameObject* hero, char* v)
{
    HERO_INT(v, "mi_OnSpecialMaterial") = 0;
    if (AI_COLHasReport(hero, GroundContact) && AI_COLGetReportMaterialId(hero, GroundContact) == SpecialMaterial)
    {
        HERO_INT(v, "mi_OnSpecialMaterial") = 1;
        HERO_FLOAT(v, "mt_OnSpecialMaterial") = AI_TIMEGetTime();
    }
    MATH_tdst_Vector position;
    AI_OBJGetPos(hero, &position);
    // Counts frames in a row spent within StillTolerance of mv_LastPosition; a single larger move
    // sets it back to 0.
    int32_t& still = HERO_INT(v, "mi_StillFrames");
    still = AI_MATHVecEqual(&position, &HERO_VEC(v, "mv_LastPosition"), StillTolerance) ? still + 1 : 0;
}

// Real seconds of this frame: the frame time undone of the global factor.
float RealFrameTime()
{
    const float global = AI_TIMEGetGlobalFactor();
    const float frame = AI_TIMEGetObjectFrameTime();
    // At a factor of 0.4 a frame time of 0.008 s stands for 0.02 s of real time; a factor of 0
    // would divide by zero and falls back to the plain frame time.
    return global > 0.0f ? frame / global : frame;
}

void KeepTimeFactor(char* v)
{
    float& factor = HERO_FLOAT(v, "mf_TimeFactor");
    // At 1 nothing is moved and the global factor is not written, so slow motion has to begin from
    // a value below 1.
    if (factor >= 1.0f)
        return;
    const float real = RealFrameTime();
    if (!HERO_INT(v, "mi_SlowMotionOn"))
        factor += FactorRate * real;
    else
    {
        factor -= FactorRate * real;
        float& elapsed = HERO_FLOAT(v, "mf_SlowMotionElapsed");
        // Counted in real seconds and capped at 10, so the power lasts as long on the clock
        // however slow the game runs.
        elapsed = std::min(elapsed + real, SlowMotionLongest);
    }
    factor = std::clamp(factor, SlowestFactor, 1.0f);
    AI_TIMESetGlobalFactor(factor);
}

bool PowersAllowed(char* v)
{
    if (!HERO_INT(v, "mi_HasPowerItem") || fn_bIsSlowMotionActive(RefObject(CombatManager)))
        return false;
    const int32_t map = GameStateValue(CurrentMapVar);
    if (std::find(std::begin(PowerlessMaps), std::end(PowerlessMaps), map) != std::end(PowerlessMaps))
        return false;
    const int32_t state = HERO_INT(v, "mi_State");
    if (state == 2103 || state == 2104)
        return false;
    return !AI_VCRIsRewinding() && AI_VCRGetFillRatio() > EmptyHistory;
}

void StartSlowMotion(OBJ_tdst_GameObject* hero, char* v)
{
    HERO_INT(v, "mi_RewindArmed") = 0;
    HERO_INT(v, "mi_PowerUnits") -= SlowMotionCost;
    HERO_FLOAT(v, "mt_SlowMotionStart") = AI_TIMEGetTime();
    HERO_INT(v, "mi_SlowMotionOn") = 1;
    // Just under 1, because KeepTimeFactor returns at once for a factor of 1: with a full 1 the
    // game would never slow and the elapsed time never grow.
    HERO_FLOAT(v, "mf_TimeFactor") = 0.99f;
    HERO_FLOAT(v, "mf_SlowMotionElapsed") = 0.0f;
    fn_SetInterfaceState(RefObject(Interface), 1);
    fn_SetSlowMotionActor(RefObject(CombatManager), hero, 1);
    AI_SNDPlay(hero, PowerSoundGroup, SoundSlowMotionStartA);
    AI_SNDPlay(hero, PowerSoundGroup, SoundSlowMotionStartB);
    AI_SNDStartGlobalLevelFade(0.75f, 0.5f);
    HERO_INT(v, "mi_SlowMotionEffectId") = CreateScreenEffect(hero, EffectStart, 1);
}

void EndSlowMotion(OBJ_tdst_GameObject* hero, char* v)
{
    // mf_TimeFactor is left where it is: with the flag off, KeepTimeFactor lets it climb back to 1
    // over the next frames.
    HERO_INT(v, "mi_SlowMotionOn") = 0;
    // Disarmed so that a button still held when the 10 s run out does not turn into a rewind; that
    // needs a new press.
    HERO_INT(v, "mi_RewindArmed") = 0;
    fn_SetInterfaceState(RefObject(Interface), 0);
    fn_SetSlowMotionActor(RefObject(CombatManager), hero, 0);
    AI_SNDStartGlobalLevelFade(1.0f, 0.5f);
    AI_SNDPlay(hero, PowerSoundGroup, SoundSlowMotionEnd);
    fn_CutRewindHistory(RefObject(VcrManager), SlowMotionHistory);
    EndScreenEffect(hero, v);
}

// A rewind that started takes a charge; false when the VCR_Manager refused.
bool StartRewind(char* v)
{
    // Nothing is charged or changed before the rewind is accepted, so a refusal leaves slow motion
    // and state as they were.
    if (!fn_StartRewind(RefObject(VcrManager), 0.0f, 1, 0))
        return false;
    HERO_INT(v, "mi_RewindCharges") -= 1;
    // A rewind from death: his death routine brings him back when it ends.
    if (HERO_INT(v, "mi_BehaviourClass") == DeadClass)
        HERO_INT(v, "mi_State") = RewoundFromDeathState;
    else
        HERO_INT(v, "mi_RewindWhileAlive") = 1;
    fn_UpdateHudGauges(RefObject(Interface), 3);
    HERO_INT(v, "mi_SlowMotionOn") = 0;
    HERO_FLOAT(v, "mf_TimeFactor") = 1.0f;
    return true;
}

// The replay puts back his place, action and body speed from the moment
// it reached, but not his variables: these still hold the moves chosen
// before the rewind, and his movement, which only starts an action when its
// choice changes, would leave him in the replayed run or jump for good. On
// the first frame after a rewind he lived through he goes back to his
// ground movement standing, and chooses his move from the stick anew.
void SettleAfterRewind(OBJ_tdst_GameObject* hero, char* v)
{
    int32_t& pending = HERO_INT(v, "mi_RewindWhileAlive");
    if (!pending || AI_VCRIsRewinding())
        return;
    // Cleared before the tests below, so a hero who is dead when the replay ends drops the request
    // instead of keeping it for later.
    pending = 0;
    if (HERO_INT(v, "mi_BehaviourClass") == DeadClass || HERO_INT(v, "mi_LifePoints") < 1)
        return;
    MATH_tdst_Vector speed;
    AI_DYNGetSpeed(hero, &speed);
    // Only the horizontal speed is removed; a fall or rise goes on.
    speed.x = speed.y = 0.0f;
    AI_DYNSetSpeed(hero, &speed);
    fn_TransitionToMovement(hero, 0, -2, 0, 0);
}

void PowersWithoutSlowMotion(OBJ_tdst_GameObject* hero, char* v, const Pad& pad)
{
    if (!PowersAllowed(v))
        return;
    const int32_t state = HERO_INT(v, "mi_State");
    const int32_t behaviour = HERO_INT(v, "mi_BehaviourClass");
    const bool busy = state == 1107 || state == 1103;
    // Class 21 is missing from this list but stands in the one for slow motion: a dead hero may
    // rewind but not slow time.
    if (!busy && behaviour != 23 && behaviour != FreeFlyClass)
    {
        // Set by a press seen here and used up by one attempt, so a long hold rewinds, or is
        // refused, just once.
        int32_t& armed = HERO_INT(v, "mi_RewindArmed");
        if (pad.JustPressed(PowerAction))
            armed = 1;
        if (armed && pad.Held(PowerAction) && pad.SincePress(PowerAction) >= TapTime)
        {
            armed = 0;
            if (HERO_INT(v, "mi_RewindCharges") < 1)
                CreateScreenEffect(hero, EffectRefusal, 0);
            else if (StartRewind(v))
                AI_SNDPlayForced(hero, PowerSoundGroup, SoundRewind);
        }
    }
    if (busy || behaviour == 21 || behaviour == 23 || behaviour == FreeFlyClass)
        return;
    // A release 0.3 s or more after the press belongs to the rewind above and is not also taken as
    // a tap.
    if (!pad.JustReleased(PowerAction) || pad.SincePress(PowerAction) >= TapTime)
        return;
    if (HERO_INT(v, "mi_PowerUnits") < SlowMotionCost)
        CreateScreenEffect(hero, EffectRefusal, 1);
    else
        StartSlowMotion(hero, v);
}

void PowersInSlowMotion(OBJ_tdst_GameObject* hero, char* v, const Pad& pad)
{
    int32_t& armed = HERO_INT(v, "mi_RewindArmed");
    if (pad.JustPressed(PowerAction))
        armed = 1;
    // Tested before the release below, since the same button ends slow motion: a second press held
    // for 0.3 s rewinds, a shorter one merely stops the effect. Held need not be asked, as
    // EndSlowMotion disarms on the release.
    if (HERO_INT(v, "mi_RewindCharges") >= 1 && armed && pad.SincePress(PowerAction) >= TapTime)
    {
        armed = 0;
        if (!StartRewind(v))
            return;
        fn_SetInterfaceState(RefObject(Interface), 0);
        fn_SetSlowMotionActor(RefObject(CombatManager), hero, 0);
        // StartRewind has put mf_TimeFactor at 1, where KeepTimeFactor no longer writes, so the
        // global factor has to be restored here.
        AI_TIMESetGlobalFactor(1.0f);
        AI_SNDStartGlobalLevelFade(1.0f, 0.0f);
        AI_SNDPlayForced(hero, PowerSoundGroup, SoundRewind);
        AI_SNDPlayForced(hero, PowerSoundGroup, SoundSlowMotionEnd);
        const int32_t id = HERO_INT(v, "mi_SlowMotionEffectId");
        if (id != -1)
            AI_GFXSetIntParam(hero, id, EffectState, EffectEnd);
        return;
    }
    if (HERO_FLOAT(v, "mf_SlowMotionElapsed") >= SlowMotionLongest || pad.JustReleased(PowerAction))
        EndSlowMotion(hero, v);
}

// The quadrant of a stick angle: 1 ahead, 2 behind, 3 the negative side, 4
// the positive side. An angle on a border keeps the present quadrant.
int32_t Quadrant(float angle, int32_t present)
{
    constexpr float Quarter = 0.785398f;
    constexpr float ThreeQuarters = 2.356194f;
    const float a = std::fabs(angle);
    // The limits are 45 and 135 degrees. The comparisons are strict on both sides, so an angle
    // equal to a limit matches no case and falls through to present; with present 0, after a
    // release, other angles yield a new quadrant.
    if (present != 1 && a < Quarter)
        return 1;
    if (present != 3 && angle > -ThreeQuarters && angle < -Quarter)
        return 3;
    if (present != 4 && angle > Quarter && angle < ThreeQuarters)
        return 4;
    if (present != 2 && a > ThreeQuarters)
        return 2;
    return present;
}

void ClearStick(char* v)
{
    // Stands in for a centred stick while the player has no control. mv_SmoothedStick and
    // mi_StickQuadrant keep their values.
    HERO_VEC(v, "mv_Stick") = Zero;
    HERO_VEC(v, "mv_SmoothedStickCopy") = Zero;
    HERO_FLOAT(v, "mf_StickMagnitude") = 0.0f;
    HERO_FLOAT(v, "mf_StickMagnitudeCopy") = 0.0f;
    HERO_FLOAT(v, "mf_StickAngle") = 0.0f;
    HERO_FLOAT(v, "mf_StickAngle2") = 0.0f;
    HERO_FLOAT(v, "mf_StickAngleFromForward") = 0.0f;
    HERO_INT(v, "mi_StickHeroQuadrant") = 0;
    HERO_INT(v, "mi_StickCameraQuadrant") = 0;
}

void SmoothStick(char* v)
{
    const MATH_tdst_Vector& stick = HERO_VEC(v, "mv_Stick");
    const float magnitude = HERO_FLOAT(v, "mf_StickMagnitude");
    MATH_tdst_Vector& smoothed = HERO_VEC(v, "mv_SmoothedStick");
    float& smoothedMagnitude = HERO_FLOAT(v, "mf_SmoothedStickMagnitude");
    // A push outward is followed at once and only a falling or equal stick is eased, so letting go
    // fades while starting has no lag.
    if (magnitude > HERO_FLOAT(v, "mf_StickMagnitudePrev"))
    {
        smoothed = stick;
        smoothedMagnitude = magnitude;
        return;
    }
    // At 60 frames a second t is about 0.33; from a frame of 0.05 s on it reaches 1 and the
    // smoothed stick meets the raw one.
    const float t = std::min(StickSmoothing * AI_TIMEGetObjectFrameTime(), 1.0f);
    const MATH_tdst_Vector from = HERO_VEC(v, "mv_SmoothedStickPrev");
    MATH_tdst_Vector to;
    // Turning along an arc needs a usable direction, so near the centre, where the stick may be
    // zero, a straight blend is used instead.
    if (magnitude > HERO_FLOAT(v, "mf_StickThresholds", 2))
        AI_MATHVecSlerp(&from, &stick, t, &to);
    else
        AI_MATHVecLerp(&from, &stick, t, &to);
    smoothed = to;
    smoothedMagnitude = Length(to);
}

void ReadStick(OBJ_tdst_GameObject* hero, char* v, const Pad& pad)
{
    if (!HERO_INT(v, "mi_PlayerControl"))
    {
        ClearStick(v);
        return;
    }
    MATH_tdst_Vector stick;
    AI_INOGetMoveStick(pad.Index, &stick);
    stick = {-stick.x, -stick.y, -stick.z};
    float magnitude = Length(stick);
    // A full diagonal of (1, 1) has length 1.41 and is cut to (0.71, 0.71), so a corner gives no
    // more than a straight push.
    if (magnitude > 1.0f)
    {
        stick = {stick.x / magnitude, stick.y / magnitude, stick.z / magnitude};
        magnitude = 1.0f;
    }
    HERO_VEC(v, "mv_Stick") = stick;
    HERO_FLOAT(v, "mf_StickMagnitude") = magnitude;
    SmoothStick(v);
    HERO_VEC(v, "mv_SmoothedStickCopy") = HERO_VEC(v, "mv_SmoothedStick");
    HERO_FLOAT(v, "mf_StickMagnitudeCopy") = HERO_FLOAT(v, "mf_SmoothedStickMagnitude");
    const float angle = fn_fGetStickAngleToHero(hero, 0);
    HERO_FLOAT(v, "mf_StickAngle") = angle;
    HERO_FLOAT(v, "mf_StickAngle2") = fn_fGetStickAngleToHero(hero, 1);

    const float now = AI_TIMEGetTime();
    if (magnitude <= ReleasedStick)
    {
        if (HERO_FLOAT(v, "mf_StickMagnitudePrev") > ReleasedStick)
            HERO_FLOAT(v, "mt_StickReleased") = now;
        // The last quadrant stays in mi_StickQuadrant for the double taps.
        HERO_INT(v, "mi_StickHeroQuadrant") = 0;
        HERO_INT(v, "mi_StickCameraQuadrant") = 0;
        return;
    }
    int32_t& heroQuadrant = HERO_INT(v, "mi_StickHeroQuadrant");
    const int32_t quadrant = Quadrant(angle, heroQuadrant);
    if (quadrant != heroQuadrant)
    {
        // The older time must be moved before the new one is written: turns at 4.0 and 4.2 s leave
        // 4.2 in slot 0 and 4.0 in slot 1.
        HERO_FLOAT(v, "mt_StickTurnTimes", 1) = HERO_FLOAT(v, "mt_StickTurnTimes", 0);
        HERO_FLOAT(v, "mt_StickTurnTimes", 0) = now;
        // Taken from mi_StickQuadrant, which outlives a release, so ahead, release, ahead gives 1
        // and 1, while the hero quadrant fell to 0 between them.
        HERO_INT(v, "mi_PrevStickQuadrant") = HERO_INT(v, "mi_StickQuadrant");
        HERO_INT(v, "mi_StickQuadrant") = quadrant;
        heroQuadrant = quadrant;
        HERO_FLOAT(v, "mf_StickQuadrantAngle") = angle;
    }
    // Measured against PadForward in the negated stick axes set up above, so this quadrant ignores
    // which way the hero faces.
    const float padAngle = AI_MATHVecAngleSigned(&PadForward, &stick, &Up);
    HERO_FLOAT(v, "mf_StickAngleFromForward") = padAngle;
    int32_t& cameraQuadrant = HERO_INT(v, "mi_StickCameraQuadrant");
    const int32_t padQuadrant = Quadrant(padAngle, cameraQuadrant);
    if (padQuadrant != cameraQuadrant)
    {
        cameraQuadrant = padQuadrant;
        HERO_FLOAT(v, "mt_StickQuadrantChanged") = now;
    }
}

void EnterFreeFly(OBJ_tdst_GameObject* hero, char* v, const Pad& pad)
{
    fn_SetCameraOffset(hero, &Zero);
    SetupZde(hero, 0);
    fn_SnapSword(hero, 0, 3);
    fn_SetWeaponActivation(hero, -1, 0);
    fn_SetWeaponTrailActivation(hero, -1, 0);
    fn_ResetCollisionZoneCenters(hero);
    fn_SetReferenceBlendMode(hero, 0, -1.0f, 0);
    fn_SetSecondaryReferenceBlendMode(hero, 0, -1.0f);
    Hero_Detach(hero);
    // Land in Varek_FreeFly.cpp answers these three calls with the masks on the other side; keep
    // the two in step.
    AI_COLActivateZones(hero, 0, -1);
    AI_COLChangeActiveCobs(hero, 0, -1);
    AI_DYNChangeFlags(hero, 0, StickingFlag);

    if (pad.Held(FullLifeAction))
        HERO_INT(v, "mi_MaxLifePoints") = FreeFlyMaxLife;
    HERO_INT(v, "mi_LifePoints") = HERO_INT(v, "mi_MaxLifePoints");
    if (HERO_INT(v, "mi_HasPowerItem"))
    {
        if (pad.Held(FullTanksAction))
            HERO_INT(v, "mi_PowerTanks") = FreeFlyTanks;
        const int32_t tanks = HERO_INT(v, "mi_PowerTanks");
        HERO_INT(v, "mi_RewindCharges") = tanks;
        // Each tank is worth one rewind and two units, the price of one slow motion: 10 tanks give
        // 10 charges and 20 units.
        HERO_INT(v, "mi_PowerUnits") = HERO_INT(v, "mi_PowerUnitsMax") = 2 * tanks;
        HERO_INT(v, "mi_SavedCounterE") = 0;
    }
    HERO_INT(v, "mi_DeathTrapTaken") = 0;
    HERO_OBJ(v, "mo_HangObject") = nullptr;
    fn_SyncHeroGauges(RefObject(Interface), 0);
    HERO_FLOAT(v, "mf_TimeFactor") = 1.0f;
    AI_TIMESetGlobalFactor(1.0f);
    HERO_INT(v, "mi_BehaviourClass") = FreeFlyClass;
    HERO_INT(v, "mi_State") = FreeFlyState;
    // Entering and leaving share pad action 10; this mark makes the first run of Varek_FreeFly
    // ignore the press that brought him here.
    HERO_INT(v, "mi_FreeFlyEntered") = 1;
    if (!AI_VCRIsRecording())
    {
        fn_CutRewindHistory(RefObject(VcrManager), FreeFlyHistory);
        AI_VCRStartRecording();
    }
    AI_ACTSetAction(hero, FreeFlyStartAction);
    AI_AITrackSet(2, g_FreeFly);
}
} // namespace

int32_t Varek_FrameControl()
{
    OBJ_tdst_GameObject* hero = AI_gpst_CurrentGameObject;
    char* v = Hero_pc_CurrentVars();
    if (!hero || !v)
        return 1000;
    Resolve();
    EmptyRoutine("Varek_FrameControl");
    const Pad pad{HERO_INT(v, "mi_PadIndex")};

    fn_TraceHierarchyAndSticking(hero);
    fn_bCheckDebugButtons(hero);
    fn_CheckButtonSequences(hero);
    const bool options = GameStateValue(OptionFlagVar) != 0;
    if (options && pad.JustPressed(MenuAction))
        fn_OpenInGameMenu(RefObject(InGameMenu));

    SettleAfterRewind(hero, v);
    GroundAndStillness(hero, v);
    HERO_INT(v, "mi_MaterialEventBits") = 0;
    if (g_Messages)
    {
        const int32_t result = AI_AIExecute(g_Messages);
        if (result != 1000)
            return result;
    }

    KeepTimeFactor(v);
    // One handler per frame: the release that starts slow motion is thus not seen by
    // PowersInSlowMotion, which would end it at once.
    if (!HERO_INT(v, "mi_SlowMotionOn"))
        PowersWithoutSlowMotion(hero, v, pad);
    else
        PowersInSlowMotion(hero, v, pad);

    HERO_INT(v, "mi_TouchedObjectStruck") = 0;
    if (AI_ACTTestNextItemFlags(hero, StrikeFlag))
        HERO_INT(v, "mi_TouchedObjectStruck") = fn_bStrikeTouchedObjects(hero, StrikeFilter, 0);

    ReadStick(hero, v, pad);
    AI_DYNChangeFlags(hero, FrameDynamicsFlag, 0);

    // The class test keeps the press that leaves free flight from starting it anew while he still
    // flies.
    if (options && HERO_INT(v, "mi_IsMainHero") && HERO_INT(v, "mi_BehaviourClass") != FreeFlyClass &&
        pad.JustPressed(FreeFlyAction))
        EnterFreeFly(hero, v, pad);
    return 1000;
}

int32_t Varek_EndSlowMotionEffect()
{
    OBJ_tdst_GameObject* hero = AI_gpst_CurrentGameObject;
    char* v = Hero_pc_CurrentVars();
    if (!hero || !v)
        return 1000;
    HERO_OBJ(v, "mo_HangObject") = nullptr;
    // Ends just the screen effect: mi_SlowMotionOn and the time factor stay as they are.
    EndScreenEffect(hero, v);
    return 1000;
}
