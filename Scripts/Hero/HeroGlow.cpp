// The fading layers on the hero's objects: the glow, the flash and the
// power glow write their level into a material layer as its mode byte and
// switch the layer on and off; the expression value eases to its target.
#include "AIfunctions_gro.h"
#include "AIfunctions_math.h"
#include "AIobject.h"
#include "AItime.h"
#include "AIhook.h"
#include "HeroPrivate.h"
#include "HeroProcs.h"
#include "SCRguard.h"
#include "SCRresolve.h"

#include <algorithm>

namespace
{
// Shared by glow and flash. A full run goes Off, Rising, Full, Falling and back to Off, each kept
// in its own state variable.
enum : int32_t
{
    Off = 0,
    Rising = 1,
    Full = 2,
    Falling = 3,
};
// Levels per second: from 0 to 255 takes 0.51 s.
constexpr float GlowRate = 500.0f;
constexpr float FlashHold = 0.5f;
constexpr float ExpressionRate = 1000.0f;
// -1: the glow lasts until it is switched off.
constexpr float Lasting = -1.0f;

// The two functions below use fixed indices, 0 for the glow and 1 for the power glow, so the order
// matters.
SCR_tdst_ObjectRef g_Refs[] = {{Hero_C_PowerItemEffect}, {Hero_C_PowerItemGlow}};
uint32_t g_ul_ResolvedLoad = 0;

OBJ_tdst_GameObject* GlowObject()
{
    Hero_b_RefreshRefs(g_Refs, &g_ul_ResolvedLoad);
    return g_Refs[0].pst_Object;
}

OBJ_tdst_GameObject* PowerGlowObject()
{
    Hero_b_RefreshRefs(g_Refs, &g_ul_ResolvedLoad);
    return g_Refs[1].pst_Object;
}

void Layer(OBJ_tdst_GameObject* o, int32_t material, int32_t layer, int32_t byte, bool on)
{
    if (!o)
        return;
    // The level is written before the layer is switched on, so it does not appear with an old
    // value.
    AI_GROSetLayerMode(o, material, layer, byte);
    AI_GROEnableMaterialLayer(o, material, layer, on ? 1 : 0);
}
} // namespace

void fn_SetGlow(OBJ_tdst_GameObject* hero, int32_t on, float duration)
{
    SCR_tdst_ProcGuard g(hero);
    char* v = g.Vars();
    if (!v)
        return;
    // Stored before the state is checked: a call during Full changes the duration but keeps the
    // old start time.
    HERO_FLOAT(v, "mf_GlowDuration") = duration;
    int32_t& state = HERO_INT(v, "mi_GlowState");
    if (!on)
    {
        // The fade itself is left to fn_UpdateGlow; a glow that is off stays off.
        if (state != Off)
            state = Falling;
        return;
    }
    if (state == Full)
        return;
    if (OBJ_tdst_GameObject* glow = GlowObject())
        AI_GROEnableMaterialLayer(glow, 0, 0, 1);
    state = Rising;
    // A duration of -1 needs no start time, because the update does not measure it.
    if (duration > 0.0f)
        HERO_FLOAT(v, "mt_GlowStart") = AI_TIMEGetTime();
}

void fn_UpdateGlow(OBJ_tdst_GameObject* hero)
{
    SCR_tdst_ProcGuard g(hero);
    char* v = g.Vars();
    if (!v)
        return;
    int32_t& state = HERO_INT(v, "mi_GlowState");
    if (state == Off)
        return;
    float& duration = HERO_FLOAT(v, "mf_GlowDuration");
    if (duration != Lasting && AI_TIMEIsElapsed(HERO_FLOAT(v, "mt_GlowStart"), duration))
    {
        state = Falling;
        // Marks the time limit as used up; otherwise the expiry would fire again on each update of
        // the fade.
        duration = Lasting;
    }
    float& level = HERO_FLOAT(v, "mf_GlowLevel");
    const float step = GlowRate * AI_TIMEGetObjectFrameTime();
    if (state == Rising)
    {
        level = std::min(level + step, 255.0f);
        // The exact comparison works because min returns 255.0f itself once the sum goes past it.
        if (level == 255.0f)
            state = Full;
    }
    else if (state == Falling)
        level = std::max(level - step, 0.0f);
    const bool lit = level > 0.0f;
    // Also written during Full, so the layer is refreshed on every update until the glow is off.
    Layer(GlowObject(), 0, 0, static_cast<int32_t>(level), lit);
    if (!lit)
        state = Off;
}

void fn_ResetGlow(OBJ_tdst_GameObject* hero)
{
    SCR_tdst_ProcGuard g(hero);
    char* v = g.Vars();
    if (!v)
        return;
    // Switches off at once, without the fade that fn_SetGlow starts.
    Layer(GlowObject(), 0, 0, 0, false);
    HERO_FLOAT(v, "mf_GlowLevel") = 0.0f;
    HERO_FLOAT(v, "mf_GlowDuration") = 0.0f;
    HERO_INT(v, "mi_GlowState") = Off;
    HERO_FLOAT(v, "mt_GlowStart") = AI_TIMEGetTime();
}

void fn_UpdateFlash(OBJ_tdst_GameObject* hero)
{
    SCR_tdst_ProcGuard g(hero);
    char* v = g.Vars();
    if (!v)
        return;
    OBJ_tdst_GameObject* flash = AI_ActorCodeToObject(HERO_OBJ(v, "mo_FlashObject"));
    int32_t& state = HERO_INT(v, "mi_FlashState");
    float& level = HERO_FLOAT(v, "mf_FlashLevel");
    const float dt = AI_TIMEGetObjectFrameTime();
    switch (state)
    {
    case Rising:
        // The level runs from 0 to 1 at one per second, so a flash takes 1 s up, 0.5 s held and 1
        // s down.
        level += dt;
        if (level >= 1.0f)
        {
            level = 1.0f;
            state = Full;
            HERO_FLOAT(v, "mt_FlashFull") = AI_TIMEGetTime();
        }
        Layer(flash, 1, 0, static_cast<int32_t>(level * 255.0f), true);
        break;
    case Full:
        if (AI_TIMEIsElapsed(HERO_FLOAT(v, "mt_FlashFull"), FlashHold))
            state = Falling;
        break;
    case Falling:
        level -= dt;
        if (level <= 0.0f)
        {
            level = 0.0f;
            state = Off;
        }
        // The last step writes 0 and switches the layer off in the same call, as Off does no more
        // work afterwards.
        Layer(flash, 1, 0, static_cast<int32_t>(level * 255.0f), state != Off);
        break;
    default:
        break;
    }
}

void fn_UpdateExpressionValue(OBJ_tdst_GameObject* hero)
{
    SCR_tdst_ProcGuard g(hero);
    char* v = g.Vars();
    if (!v)
        return;
    float& value = HERO_FLOAT(v, "mf_ExpressionValue");
    const float target = std::clamp(HERO_FLOAT(v, "mf_ExpressionTarget"), 0.0f, 255.0f);
    const float step = ExpressionRate * AI_TIMEGetObjectFrameTime();
    // Min and max stop at the target: from 100 towards 110 with a step of 20, the value ends at
    // 110 and does not swing around it.
    value = value < target ? std::min(value + step, target) : std::max(value - step, target);
}

void fn_SetPowerGlow(OBJ_tdst_GameObject* hero, float value)
{
    SCR_tdst_ProcGuard g(hero);
    char* v = g.Vars();
    if (!v)
        return;
    // The fraction is cut off: 0.5 becomes 127, and a value below 1/255 becomes 0 and turns the
    // layers off.
    const int32_t byte = static_cast<int32_t>(value * 255.0f);
    OBJ_tdst_GameObject* glow = PowerGlowObject();
    for (int32_t material : {0, 1})
        for (int32_t layer : {0, 1})
            Layer(glow, material, layer, byte, byte != 0);
    // Level and target go to 0 together, so fn_UpdatePowerGlow has nothing left to ease towards.
    if (byte == 0)
        HERO_FLOAT(v, "mf_PowerGlowLevel") = HERO_FLOAT(v, "mf_PowerGlowTarget") = 0.0f;
}

void fn_UpdatePowerGlow(OBJ_tdst_GameObject* hero)
{
    SCR_tdst_ProcGuard g(hero);
    char* v = g.Vars();
    if (!v || !HERO_INT(v, "mi_PowerGlowEnabled"))
        return;
    float& level = HERO_FLOAT(v, "mf_PowerGlowLevel");
    float& target = HERO_FLOAT(v, "mf_PowerGlowTarget");
    if (!(target > 0.0f) && !(level > 0.0f))
        return;
    const float dt = AI_TIMEGetObjectFrameTime();
    // Covers a share of the remaining distance: a frame of 0.02 s closes a fifth of it.
    level = AI_MATHLerp(level, target, 10.0f * dt);
    // Saved because the next call clears the target when the byte is 0. With level 0, target 0.015
    // and dt 0.005, the level of 0.00075 gives byte 0, yet the target goes on at 0.010.
    const float kept = target;
    fn_SetPowerGlow(g.pst_Object, level);
    // The target sinks by one per second, so the glow dies away unless it is raised again.
    target = std::max(kept - dt, 0.0f);
}

void fn_EnablePowerGlow(OBJ_tdst_GameObject* hero, int32_t on)
{
    SCR_tdst_ProcGuard g(hero);
    char* v = g.Vars();
    if (!v)
        return;
    HERO_INT(v, "mi_PowerGlowEnabled") = on;
    // Stopping the updates alone would leave the layers lit at their last level.
    if (!on)
        fn_SetPowerGlow(g.pst_Object, 0.0f);
}

// Other models' names for the power item's effects: its overlay layer, its
// reset and the strength of its glow (0 to 1).
void fn_SetOverlayEffect(OBJ_tdst_GameObject* hero, int32_t on, float fadeTime)
{
    // The time is how long the glow lasts before it falls; the speed of the fade stays at
    // GlowRate.
    fn_SetGlow(hero, on, fadeTime);
}

void fn_ResetHeroEffectState(OBJ_tdst_GameObject* hero)
{
    AI_ReportBuiltin("fn_ResetHeroEffectState", hero, {});
    fn_ResetGlow(hero);
}

void fn_SetHeroEffectLevel(OBJ_tdst_GameObject* hero, float level)
{
    AI_ReportBuiltin("fn_SetHeroEffectLevel", hero, {double(level)});
    // A level that gives a nonzero byte goes to the layers alone; mf_PowerGlowLevel keeps its
    // value, and an active update eases on from there.
    fn_SetPowerGlow(hero, level);
}
