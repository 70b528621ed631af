// The hero's life points, rewind charges and power: the answers other
// scripts ask for, refills, the end of slow motion and of the power state,
// the fade of the power effects and the debug keys.
#include "AIcompiled.h"
#include "AIfunctions_ai.h"
#include "AIfunctions_gfx.h"
#include "AIfunctions_mdf.h"
#include "AIfunctions_msg.h"
#include "AIfunctions_obj.h"
#include "AIfunctions_objvisual.h"
#include "AIfunctions_prt.h"
#include "AIfunctions_snd.h"
#include "AImain.h"
#include "AIobject.h"
#include "AItime.h"
#include "CombatManager.h"
#include "ObjectsProcs.h"
#include "GameFlowManagers.h"
#include "GameInterface.h"
#include "HeroMessages.h"
#include "HeroPrivate.h"
#include "HeroProcs.h"
#include "SCRbuiltins.h"
#include "SCRguard.h"
#include "SCRmessages.h"
#include "SCRresolve.h"

#include <algorithm>
#include <cmath>

namespace
{
// The code keeps the hero's life, rewind charges and power units within their limits and shuts
// down the slow motion and power effects. Public functions open a guard on the hero and read his
// variables through it; without variables the queries answer 0 and the others do nothing. Those
// that need the interface, combat, game state or refill objects call Resolve before Ref. Ending,
// stopping and fading the power effects share one particle level, which must be above zero for the
// fade to do any work.
constexpr uint32_t SoundPowerEnd = 0xf00e0009;
constexpr uint32_t MusicRefill = 0xf00701b7;
constexpr int32_t SoundGroupEffects = 2;
constexpr int32_t RefillMusicKind = 6;
constexpr int32_t EffectState = 26100;
constexpr int32_t EffectEnd = 2;
constexpr int32_t PowerModifier = 23;
constexpr int32_t PowerClass = 23;
constexpr int32_t RefillAmount = 30;
constexpr float EffectFadeRate = 2.0f;
constexpr int32_t UpgradeSteps = 16;
// Game actions of the debug keys.
constexpr int32_t LifeDown = 14, LifeUp = 12, CycleWeapon = 15, CompanionKey = 13;
constexpr int32_t DebugBlockA = 7, DebugBlockB = 5;
constexpr AI_tdst_MessageKind C_Msg_CompanionDebug{Hero_C_EventType, 304};

enum Ref : uint32_t
{
    Interface,
    Combat,
    GameState,
    Refill,
};
// The entries stand in the order of the enum above, which is used to index them.
SCR_tdst_ObjectRef g_Refs[] = {
    {GameFlow_C_InterfaceManagerKey}, {Combat_C_ManagerKey}, {GameFlow_C_GameStateKey}, {Hero_C_ParticleObject}};
uint32_t g_ul_ResolvedLoad = 0;

void Resolve()
{
    Hero_b_RefreshRefs(g_Refs, &g_ul_ResolvedLoad);
}

OBJ_tdst_GameObject* Ref(Ref r)
{
    return g_Refs[r].pst_Object;
}

// Without game state variables the answer is 0, which turns off both regeneration and the debug
// keys.
int32_t GameStateFlag(std::string_view name)
{
    char* state = SCR_pc_Vars(AI_ActorCodeToInstance(Ref(GameState)));
    return state ? *SCR_pVar<int32_t>(state, SCR_Var(GameState_Vars, name)) : 0;
}

// The four objects whose particle generators show the power effect.
constexpr const char* EffectObjects[4] = {"mo_Bone3", "mo_Bone21", "mo_Bone16", "mo_Bone17"};

void PowerEffects(char* v, float intensity, bool disable)
{
    for (const char* name : EffectObjects)
    {
        OBJ_tdst_GameObject* o = AI_ActorCodeToObject(Hero_Ref<Ptr32<OBJ_tdst_GameObject>>(v, Hero_Var(name)));
        if (!o)
            continue;
        AI_MDFParticleGeneratorSetParam(o, 0, 10, intensity);
        // Disabling comes after the intensity is written, so callers that stop the effect pass 0
        // and leave the generator at that level.
        if (disable)
            AI_OBJDisableModifiers(o, PowerModifier, 0, 1);
    }
}
} // namespace

void fn_bIsHeroSettled(OBJ_tdst_GameObject* hero, int32_t* out)
{
    SCR_tdst_ProcGuard g(hero);
    *out = g.Vars() ? HERO_INT(g.Vars(), "mi_Settled") : 0;
}

void fn_iGetLifePoints(OBJ_tdst_GameObject* hero, int32_t* out)
{
    SCR_tdst_ProcGuard g(hero);
    *out = g.Vars() ? HERO_INT(g.Vars(), "mi_LifePoints") : 0;
}

void fn_bIsHeroDead(OBJ_tdst_GameObject* hero, int32_t* out)
{
    SCR_tdst_ProcGuard g(hero);
    *out = g.Vars() ? HERO_INT(g.Vars(), "mi_DeadFlag") : 0;
}

void fn_StopSlowMotion(OBJ_tdst_GameObject* hero, int32_t keepSoundLevel)
{
    SCR_tdst_ProcGuard g(hero);
    char* v = g.Vars();
    if (!v)
        return;
    Resolve();
    // From here on the guard's object is used instead of the caller's argument.
    hero = g.pst_Object;
    HERO_INT(v, "mi_SlowMotionOn") = 0;
    HERO_FLOAT(v, "mf_TimeFactor") = 1.0f;
    HERO_FLOAT(v, "mf_SlowMotionElapsed") = 0.0f;
    HERO_INT(v, "mi_RewindArmed") = 0;
    fn_SetInterfaceState(Ref(Interface), 0);
    fn_SetSlowMotionActor(Ref(Combat), hero, 0);
    AI_TIMESetGlobalFactor(1.0f);
    int32_t& effect = HERO_INT(v, "mi_SlowMotionEffectId");
    // The value -1 means no effect is running. It is put back below, so a second call does not
    // play the end sound again.
    if (effect != -1)
    {
        AI_SNDPlay(hero, SoundGroupEffects, SoundPowerEnd);
        AI_GFXSetIntParam(hero, effect, EffectState, EffectEnd);
        effect = -1;
    }
    if (!keepSoundLevel)
        AI_SNDStartGlobalLevelFade(1.0f, 0.5f);
}

void fn_EndPowerMode(OBJ_tdst_GameObject* hero, int32_t attackAfter)
{
    SCR_tdst_ProcGuard g(hero);
    char* v = g.Vars();
    // Outside the power behaviour class nothing is touched, so calling this when the mode is not
    // active has no effect.
    if (!v || HERO_INT(v, "mi_BehaviourClass") != PowerClass)
        return;
    Resolve();
    hero = g.pst_Object;
    fn_SetHeroPowerActive(Ref(Combat), 0);
    AI_GFXSetIntParam(hero, HERO_INT(v, "mi_PowerEffectId"), EffectState, EffectEnd);
    AI_SNDPlay(hero, SoundGroupEffects, SoundPowerEnd);
    HERO_FLOAT(v, "mf_PowerParticleLevel") = 0.0f;
    PowerEffects(v, 0.0f, true);
    if (attackAfter)
        fn_TransitionToAttack(hero, 527);
}

void fn_FadePowerEffects(OBJ_tdst_GameObject* hero)
{
    SCR_tdst_ProcGuard g(hero);
    char* v = g.Vars();
    if (!v)
        return;
    float& level = HERO_FLOAT(v, "mf_PowerParticleLevel");
    // Once the level is 0 the function stops here, so the generators are disabled only once, on
    // the call that reaches 0.
    if (!(level > 0.0f))
        return;
    // The level falls by 2 per second: a frame of 0.1 s takes 1.0 to 0.8, and a full fade from 1.0
    // lasts half a second. The clamp makes the last step land on exactly 0, which the equality
    // test below relies on.
    level = std::max(level - EffectFadeRate * AI_TIMEGetObjectFrameTime(), 0.0f);
    PowerEffects(v, level, level == 0.0f);
}

void fn_StopPowerEffects(OBJ_tdst_GameObject* hero)
{
    SCR_tdst_ProcGuard g(hero);
    if (char* v = g.Vars())
    {
        HERO_FLOAT(v, "mf_PowerParticleLevel") = 0.0f;
        PowerEffects(v, 0.0f, true);
    }
}

void fn_bTakeLifeFromSource(OBJ_tdst_GameObject* hero, int32_t* emptied)
{
    *emptied = 0;
    SCR_tdst_ProcGuard g(hero);
    char* v = g.Vars();
    if (!v)
        return;
    HERO_INT(v, "mi_Invulnerable") = 0;
    float amount = RefillAmount;
    // Only interaction kind 0 draws on a source. fn_TakeFromStock gets the amount by address and
    // can change what is added to life. Other kinds add the full 30 and leave emptied at 0.
    if (HERO_INT(v, "mi_InteractionKind") == 0)
    {
        OBJ_tdst_GameObject* source = AI_ActorCodeToObject(HERO_OBJ(v, "mo_HangObject"));
        fn_TakeFromStock(source, &amount, RefillAmount);
        float left = 0.0f;
        fn_fGetReserve(source, &left);
        *emptied = left <= 0.0f ? 1 : 0;
    }
    int32_t& life = HERO_INT(v, "mi_LifePoints");
    // The sum is rounded, then capped: 80 plus 30 with a maximum of 100 gives 100.
    life = std::min(static_cast<int32_t>(std::lround(static_cast<float>(life) + amount)),
                    HERO_INT(v, "mi_MaxLifePoints"));
}

int32_t fn_bTryGroundRefill(OBJ_tdst_GameObject* hero)
{
    SCR_tdst_ProcGuard g(hero);
    char* v = g.Vars();
    // The order matters, as fn_bStartGroundRefill is called only when life is below its maximum.
    if (!v || HERO_INT(v, "mi_LifePoints") >= HERO_INT(v, "mi_MaxLifePoints") || !fn_bStartGroundRefill(g.pst_Object))
        return 0;
    Resolve();
    if (OBJ_tdst_GameObject* splash = Ref(Refill))
    {
        MATH_tdst_Vector at;
        AI_OBJGetPos(g.pst_Object, &at);
        AI_OBJGeneratorSetParam(splash, 23, at.z + 0.65f);
    }
    const int32_t music = AI_SNDGetMusicState();
    // In music states 3 and 4 the refill music is not started, but the refill still counts and 1
    // is returned.
    if (music != 3 && music != 4)
        AI_SNDMusicPlayEvent(RefillMusicKind, MusicRefill);
    return 1;
}

void fn_RegenerateLife(OBJ_tdst_GameObject* hero)
{
    SCR_tdst_ProcGuard g(hero);
    char* v = g.Vars();
    if (!v)
        return;
    Resolve();
    float& last = HERO_FLOAT(v, "mt_RegenerationTime");
    if (!GameStateFlag("mi_LifeRegeneration") || !AI_TIMEIsElapsed(last, 1.0f))
        return;
    // The timer restarts from the present time, even at full life. A gap of five seconds therefore
    // gives one point, not five.
    last = AI_TIMEGetTime();
    int32_t& life = HERO_INT(v, "mi_LifePoints");
    if (life < HERO_INT(v, "mi_MaxLifePoints"))
        life += 1;
}

void fn_GrantRewindCharge(OBJ_tdst_GameObject* hero)
{
    SCR_tdst_ProcGuard g(hero);
    char* v = g.Vars();
    if (!v)
        return;
    Resolve();
    int32_t& charges = HERO_INT(v, "mi_RewindCharges");
    const int32_t maxCharges = HERO_INT(v, "mi_MaxRewindCharges");
    int32_t& power = HERO_INT(v, "mi_PowerUnits");
    int32_t& maxPower = HERO_INT(v, "mi_PowerUnitsMax");
    // Charges fill up first; only a grant that finds them exactly full adds a power unit.
    if (charges < maxCharges)
    {
        charges += 1;
        fn_UpdateHudGauges(Ref(Interface), 4);
    }
    else if (charges == maxCharges)
    {
        power = std::min(power + 1, maxPower);
        fn_UpdateHudGauges(Ref(Interface), 8);
    }
    // Growth ends when the power maximum reaches twice the charge maximum. With 6 charges, a power
    // maximum of 10 still counts towards an upgrade and 12 does not.
    if (maxPower / 2 >= maxCharges)
        return;
    int32_t& counter = HERO_INT(v, "mi_UpgradeCounter");
    counter += 1;
    if (counter < UpgradeSteps)
    {
        fn_UpdateHudGauges(Ref(Interface), 5);
        return;
    }
    counter = 0;
    // Every 16th counted grant raises the maximum by 2, capped at twice the charges, and fills the
    // power completely.
    maxPower = std::min(maxPower + 2, 2 * maxCharges);
    power = maxPower;
    fn_UpdateHudGauges(Ref(Interface), 6);
}

int32_t fn_bHandleDebugKeys(OBJ_tdst_GameObject* hero)
{
    SCR_tdst_ProcGuard g(hero);
    char* v = g.Vars();
    if (!v)
        return 0;
    Resolve();
    hero = g.pst_Object;
    const int32_t pad = HERO_INT(v, "mi_PadIndex");
    // The keys work only if the game state allows them and neither blocking action is held.
    if (!GameStateFlag("mi_DebugAllowed") || fn_iIsActionHeld(hero, pad, DebugBlockA) ||
        fn_iIsActionHeld(hero, pad, DebugBlockB))
        return 0;
    int32_t& life = HERO_INT(v, "mi_LifePoints");
    // One key is handled per call, in this order. Lowering life stops at 5, so 18 becomes 5 and
    // the key cannot kill the hero.
    if (fn_bIsActionJustPressed(hero, pad, LifeDown))
        life = std::max(life - 15, 5);
    else if (fn_bIsActionJustPressed(hero, pad, LifeUp))
        life = std::min(life + 15, HERO_INT(v, "mi_MaxLifePoints"));
    else if (fn_bIsActionJustPressed(hero, pad, CycleWeapon))
        fn_CycleSecondaryWeapon(hero);
    else if (OBJ_tdst_GameObject* companion = AI_AIGetMainActor(1);
             companion && fn_bIsActionJustPressed(hero, pad, CompanionKey))
    {
        AI_tdst_Message m = SCR_st_Message(C_Msg_CompanionDebug);
        m.f_ValueA = 3.0f;
        AI_MSGDeliver(companion, &m);
    }
    else
        return 0;
    return 1;
}
