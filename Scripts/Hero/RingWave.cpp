// The ring wave: a one-second effect that a generated copy of its model
// plays where it stands. Five rings shrink and fade one after another
// around the wave object, a screen distortion pulses around the point, the
// object's zone 3 takes the wave's radius and every scripted object hears
// of it. Its clean-up is the side props' routine.
#include "AIcompiled.h"
#include "AIfunctions_ai.h"
#include "AIfunctions_col.h"
#include "AIfunctions_gfx.h"
#include "AIfunctions_gro.h"
#include "AIfunctions_msg.h"
#include "AIfunctions_obj.h"
#include "AIfunctions_objcreate.h"
#include "AIfunctions_view.h"
#include "AImain.h"
#include "AIstruct.h"
#include "AItime.h"
#include "HeroSideModels.h"
#include "SCRguard.h"
#include "SCRresolve.h"

#include <cmath>

namespace
{
// The value that both routines return on every path, early exits included.
constexpr int32_t Done = 1000;
enum : int32_t
{
    GeneratedCopy = 0x20000,
    WaveEffect = 17,
    WaveZone = 3,
    Rings = 5,
};
constexpr AI_tdst_MessageKind C_Msg_Wave{1, 0x200002};
// Ring k starts at 0.35 - 0.07k, so the copies go first: ring 4 at 0.07 and the prototype last at
// 0.35. The prototype's fade ends at 0.35 + 0.49 + 0.175 = 1.015, just before WaveEnds; a longer
// delay, shrink or fade needs WaveEnds moved with it.
constexpr float RingDelay = 0.07f;
constexpr float FirstRingStart = 0.35f;
constexpr float RingShrink = 0.595f;
constexpr float RingFadeFrom = 0.49f;
constexpr float RingFadeTime = 0.175f;
constexpr float RingScale = 35.0f;
constexpr int32_t StartLayer = 220;
// The same value as StartLayer, for the float fade; if the two differ, a ring jumps in strength
// when its fade begins.
constexpr float StartLayerF = 220.0f;
constexpr float EffectEnds = 0.735f;
constexpr float WaveEnds = 1.05f;

// Null unless the instance's variable buffer is large enough for the last entry of RingWave_Vars.
// F, O and Ring read by offset without a further check, so they need a pointer that came from
// here.
char* Vars(OBJ_tdst_GameObject* self)
{
    AI_tdst_Instance* in = AI_ActorCodeToInstance(self);
    const AI_tdst_Vars* table = in && in->pst_Model ? in->pst_Model->pst_Vars.Get() : nullptr;
    char* v = SCR_pc_Vars(in);
    return v && table && table->ul_BufferSize >= SCR_ul_VarsEnd(RingWave_Vars) ? v : nullptr;
}
float& F(char* v, std::string_view name, uint32_t i = 0)
{
    return *SCR_pVar<float>(v, SCR_Var(RingWave_Vars, name), i);
}
Ptr32<OBJ_tdst_GameObject>& O(char* v, std::string_view name)
{
    return *SCR_pVar<Ptr32<OBJ_tdst_GameObject>>(v, SCR_Var(RingWave_Vars, name));
}
// Ring k: 0 the prototype, 1-4 its copies.
OBJ_tdst_GameObject* Ring(char* v, int32_t k)
{
    static constexpr std::string_view Names[Rings] = {"mo_RingPrototype", "mo_Ring1", "mo_Ring2", "mo_Ring3",
                                                      "mo_Ring4"};
    return O(v, Names[k]).Get();
}
// Accepts null, as Layer does, because the prototype, its copies or the wave object may not have
// been found.
void Scale(OBJ_tdst_GameObject* o, float s)
{
    if (!o)
        return;
    const MATH_tdst_Vector scale = {s, s, s};
    AI_OBJSetScale(o, &scale);
}
void Layer(OBJ_tdst_GameObject* o, int32_t value)
{
    if (o)
        AI_GROSetLayerMode(o, 0, 0, value);
}
} // namespace

// The distortion's strength at t: the windows in turn, a later one
// overriding an earlier one where they overlap; 0 outside them.
float RingWave_f_Strength(float t)
{
    float s = 0.0f;
    if (t > 0.0f && t < 0.112f)
        s = -0.6f * t / 0.112f;
    if (t > 0.112f && t < 0.168f)
        s = -0.6f * (1.0f - (t - 0.112f) / 0.056f);
    if (t > 0.168f && t < 0.42f)
        s = -0.4f * (t - 0.168f) / 0.252f;
    if (t > 0.42f && t < 0.49f)
        s = -0.4f * (1.0f - (t - 0.42f) / 0.07f);
    // This window starts while the two before it still run and wins from 0.322 on. At t = 0.35 the
    // third window gives about -0.289, then this one replaces it with -0.2 * 0.028 / 0.378, about
    // -0.015.
    if (t > 0.322f && t < 0.7f)
        s = -0.2f * (t - 0.322f) / 0.378f;
    if (t > 0.7f && t < EffectEnds)
        s = -0.2f * (1.0f - (t - 0.7f) / 0.035f);
    return s;
}

int32_t RingWave_Start()
{
    OBJ_tdst_GameObject* self = AI_gpst_CurrentGameObject;
    char* v = Vars(self);
    // Anything but a generated copy stops its track here, before it can move the shared prototype
    // and wave object.
    if (!v || !AI_OBJTestIdentityFlags(self, GeneratedCopy))
    {
        AI_AITrackCurStop();
        return Done;
    }
    OBJ_tdst_GameObject* prototype = SCR_pst_ObjectOfKey(HeroSide_C_RingPrototype);
    OBJ_tdst_GameObject* wave = SCR_pst_ObjectOfKey(HeroSide_C_WaveObject);
    O(v, "mo_RingPrototype") = prototype;
    MATH_tdst_Vector at;
    AI_OBJGetPos(self, &at);
    at.z += 0.05f;
    // Without a prototype the four slots are set to null, and the loops over the rings then skip
    // them.
    for (std::string_view name : {"mo_Ring1", "mo_Ring2", "mo_Ring3", "mo_Ring4"})
        O(v, name) = prototype ? AI_OBJCreateCopy(prototype, &at, self) : nullptr;
    for (OBJ_tdst_GameObject* o : {wave, prototype})
        if (o)
            AI_OBJSetPos(o, &at);
    for (int32_t k = 0; k < Rings; k++)
        if (OBJ_tdst_GameObject* ring = Ring(v, k))
        {
            // The material is cloned before the first Layer call, so that the rings, which fade at
            // different times, do not share one.
            AI_GROCloneMaterial(ring);
            Layer(ring, StartLayer);
            Scale(ring, k == 0 ? F(v, "mf_RingScale0") : F(v, "mf_RingScales", static_cast<uint32_t>(k - 1)));
            AI_OBJSetHidden(ring, 0);
        }
    Layer(wave, StartLayer);
    Scale(wave, F(v, "mf_WaveRadius"));
    if (wave)
        AI_OBJSetHidden(wave, 0);
    MATH_tdst_Vector& screen = *SCR_pVar<MATH_tdst_Vector>(v, SCR_Var(RingWave_Vars, "mv_ScreenPosition"));
    AI_VIEWWorldToScreen(0, &at, &screen);
    // Pairs of parameter number and value. Numbers 3 and 4 hold the point's distance from 0.5 on
    // the screen, so a point at 0.5 gives 0. Number 5 is the strength, which starts at 0 and is
    // rewritten by RingWave_Animate each frame.
    const float parameters[][2] = {{0, 10.0f},           {1, 0.0f},           {2, 0.0f}, {3, screen.x - 0.5f},
                                   {4, screen.y - 0.5f}, {5, 0.0f},           {6, 0.3f}, {7, 1.0f},
                                   {9, 255.0f}};
    for (const auto& p : parameters)
        AI_GFXSetScreenEffect(self, WaveEffect, 1, static_cast<int32_t>(p[0]), p[1]);
    const float r = F(v, "mf_WaveRadius");
    MATH_tdst_Vector size = {r, r, r};
    AI_COLSetZoneSize(self, WaveZone, &size);
    AI_tdst_Message m{};
    m.pst_Sender = self;
    m.i_Id = C_Msg_Wave.i_Id;
    m.i_Type = C_Msg_Wave.i_Type;
    AI_MSGBroadcast(self, &m);
    AI_AITrackCurChange(AI_pst_FunctionOfKey(HeroSide_C_Key_RingWave_Animate));
    return Done;
}

int32_t RingWave_Animate()
{
    OBJ_tdst_GameObject* self = AI_gpst_CurrentGameObject;
    char* v = Vars(self);
    if (!v)
        return Done;
    float& elapsed = F(v, "mf_Elapsed");
    // The drawing below uses the time before this frame's step is added, so the first frame shows
    // the stored start value.
    const float t = elapsed;
    if (t > EffectEnds)
        AI_GFXSetScreenEffect(self, WaveEffect, 0, 5, 0.0f);
    else
        AI_GFXSetScreenEffect(self, WaveEffect, 1, 5, RingWave_f_Strength(t));
    for (int32_t k = 0; k < Rings; k++)
    {
        OBJ_tdst_GameObject* ring = Ring(v, k);
        const float s = FirstRingStart - RingDelay * static_cast<float>(k);
        // Halfway through, at t - s = 0.2975, the scale is 17.5. The fade begins at 0.49, before
        // the shrinking ends at 0.595, so both run together for a while.
        if (t > s && t < s + RingShrink)
            Scale(ring, RingScale * (1.0f - (t - s) / RingShrink));
        // At half the fade, 0.0875 after its start, the layer value is 110; past the end it is
        // held at 0.
        if (t > s + RingFadeFrom && t < s + RingFadeFrom + RingFadeTime)
            Layer(ring, static_cast<int32_t>(
                            std::lround(StartLayerF * (1.0f - (t - s - RingFadeFrom) / RingFadeTime))));
        else if (t > s + RingFadeFrom + RingFadeTime)
            Layer(ring, 0);
    }
    elapsed += AI_TIMEGetObjectFrameTime();
    // Hands the track to the clean-up once the time has passed WaveEnds, which lies after the last
    // ring's fade.
    if (elapsed > WaveEnds)
        AI_AITrackCurChange(AI_pst_FunctionOfKey(HeroSide_C_Key_HeroSideModels_DestroyProps));
    return Done;
}
