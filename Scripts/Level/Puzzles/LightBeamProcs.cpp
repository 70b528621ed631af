// The light-beam puzzle's procedures: aiming a carrier, casting its beam,
// the mirror test, the carriers' and receivers' glow, and the saved state.
#include "AIcompiled.h"
#include "AIfunctions_ai.h"
#include "AIfunctions_col.h"
#include "AIfunctions_fact.h"
#include "AIfunctions_gfx.h"
#include "AIfunctions_gro.h"
#include "AIfunctions_math.h"
#include "AIfunctions_mdf.h"
#include "AIfunctions_obj.h"
#include "AItime.h"
#include "GFX.h"
#include "IOManager.h"
#include "LightBeamPuzzle.h"
#include "OwnerKeyState.h"
#include "PuzzleKeys.h"
#include "PuzzlePrivate.h"
#include "SCRbuiltins.h"
#include "SCRguard.h"
#include "SCRmessages.h"
#include "SCRresolve.h"

#include <algorithm>
#include <cmath>

namespace
{
// Works out where beams start, point and end, and keeps the puzzle's flags and receiver glow.
// fn_AimBeamCarrier stores a carrier's mirror normal in mv_Aim; fn_GetBeamDirection combines it
// with mv_Incoming into the outgoing direction, which fn_UpdateBeam casts and draws and
// fn_bIsBeamFacingCarrier tests against another carrier. Aims therefore have to be current before
// beams are updated. Saving packs the flags into one word; loading unpacks them and restarts what
// the word cannot hold. Receiver fades are requested by one procedure and advanced by repeated
// calls to another.
MATH_tdst_Vector Scaled(const MATH_tdst_Vector& a, float k)
{
    return {a.x * k, a.y * k, a.z * k};
}
MATH_tdst_Vector Sum(const MATH_tdst_Vector& a, const MATH_tdst_Vector& b)
{
    return {a.x + b.x, a.y + b.y, a.z + b.z};
}
float Dot(const MATH_tdst_Vector& a, const MATH_tdst_Vector& b)
{
    return a.x * b.x + a.y * b.y + a.z * b.z;
}
MATH_tdst_Vector Normalised(const MATH_tdst_Vector& a)
{
    const float l = std::sqrt(Dot(a, a));
    return l > 0.0f ? Scaled(a, 1.0f / l) : a;
}

bool CarrierIndex(int32_t i)
{
    return i >= 0 && i < Beam_C_Carriers;
}
bool ReceiverIndex(int32_t j)
{
    return j >= 0 && j < Beam_C_Receivers;
}

OBJ_tdst_GameObject* CarrierOf(char* v, int32_t i)
{
    return AI_ActorCodeToObject(LP_O(v, BeamVar("mo_Carrier"), static_cast<uint32_t>(i)));
}

void SetBeamEnd(int32_t id, const MATH_tdst_Vector& at)
{
    if (GFX_tdst_List* list = AI_GFXListOf(id))
        GFX_SetVectorParam(list, id, 1201, &at);
}
void SetBeamStart(int32_t id, const MATH_tdst_Vector& at)
{
    if (GFX_tdst_List* list = AI_GFXListOf(id))
        GFX_SetVectorParam(list, id, 1200, &at);
}

int32_t MakeBeam(OBJ_tdst_GameObject* puzzle, float width, const MATH_tdst_Vector& start)
{
    const int32_t id = AI_GFXCreateDynamicHigh(puzzle, Beam_C_BeamEffectType);
    AI_GFXSetFlag(puzzle, id, 0, 1);
    AI_GFXSetFlag(puzzle, id, 2, 1);
    // The end begins at the start point, so the new beam has no length until a cast sets it. The
    // start itself is set by fn_UpdateBeam right after this returns.
    SetBeamEnd(id, start);
    AI_GFXSetFloatParam(puzzle, id, 1000, width);
    AI_GFXSetFloatParam(puzzle, id, 1001, 2.0f);
    AI_GFXSetIntParam(puzzle, id, 1100, Beam_C_BeamColour);
    AI_GFXSetMaterial(puzzle, id, SCR_pst_ObjectOfKey(Beam_C_MaterialObjectKey), 0);
    return id;
}

// The beam from its start to where the ray stops: the hit point a little
// beyond (so the line meets the surface), else its full length.
MATH_tdst_Vector CastBeam(const MATH_tdst_Vector& start, const MATH_tdst_Vector& direction,
                          OBJ_tdst_GameObject** hit)
{
    *hit = nullptr;
    OBJ_tdst_GameObject* hero = AI_AIGetMainActor(0);
    if (hero)
    {
        // The hero's own zone must not stop the beam.
        const int32_t zones = AI_COLGetZoneFlags(hero);
        AI_COLChangeZoneFlags(hero, 32, 0);
        MATH_tdst_Vector from = start, along = direction;
        *hit = AI_COLRayCast(hero, &from, &along, Beam_C_CastLength, -1, 0, 0, 1);
        // Restored before the result is looked at, so a hit and a miss both leave the hero's zone
        // flags as they were.
        AI_COLSetZoneFlags(hero, zones);
        // A hit 12 units away ends the beam at 12.25. Without a hit, or without a hero to cast
        // from, it runs the full 100.
        if (*hit)
        {
            MATH_tdst_Vector point;
            AI_COLGetRayHitPoint(hero, &point);
            return Sum(point, Scaled(direction, Beam_C_HitOvershoot));
        }
    }
    return Sum(start, Scaled(direction, Beam_C_CastLength));
}
} // namespace

int32_t Beam_i_PackState(char* v)
{
    // Unsigned, since the running flag is bit 31. Carrier i takes bit 21 - i (21 down to 8), hit j
    // bit 7 - j and activated j bit 3 - j, so the ranges do not overlap. Running with carrier 0
    // lit and receiver 0 activated gives 0x80200008. fn_LoadBeamPuzzleState uses the same
    // positions, so both must change together.
    uint32_t word = 0;
    if (LP_I(v, BeamVar("mi_Running")))
        word |= 1u << Beam_C_SaveRunning;
    if (LP_I(v, BeamVar("mi_OffRequest")))
        word |= 1u << Beam_C_SaveOffRequest;
    for (uint32_t j = 0; j < Beam_C_Receivers; j++)
    {
        if (LP_I(v, BeamVar("mi_Activated"), j))
            word |= 1u << (3 - j);
        if (LP_I(v, BeamVar("mi_Hit"), j))
            word |= 1u << (7 - j);
    }
    for (uint32_t i = 0; i < Beam_C_Carriers; i++)
        if (LP_I(v, BeamVar("mi_Lit"), i))
            word |= 1u << (21 - i);
    return static_cast<int32_t>(word);
}

namespace
{
int32_t OwnerKey(const char* v)
{
    return v ? LP_I(const_cast<char*>(v), BeamVar("mk_owner")) : IO_C_NoOwnerKey;
}
} // namespace

void fn_SaveBeamPuzzleState(OBJ_tdst_GameObject* puzzle)
{
    SCR_tdst_ProcGuard g(puzzle);
    char* v = g.Vars();
    const int32_t key = OwnerKey(v);
    if (key == IO_C_NoOwnerKey)
        return;
    LP_b_SaveWord(g.pst_Object, key, Beam_i_PackState(v));
}

void fn_LoadBeamPuzzleState(OBJ_tdst_GameObject* puzzle)
{
    SCR_tdst_ProcGuard g(puzzle);
    char* v = g.Vars();
    const int32_t key = OwnerKey(v);
    int32_t saved = 0;
    if (!LP_b_ReadWord(g.pst_Object, key, &saved))
        return;
    const uint32_t word = static_cast<uint32_t>(saved);
    const auto bit = [word](int32_t n) { return static_cast<int32_t>((word >> n) & 1u); };
    LP_I(v, BeamVar("mi_Running")) = bit(Beam_C_SaveRunning);
    // A puzzle saved while running needs its main routine again; with mi_AutoStart set it is not
    // started from here.
    if (bit(Beam_C_SaveRunning) && !LP_I(v, BeamVar("mi_AutoStart")))
        AI_AITrackSet(2, AI_pst_FunctionOfKey(Level_C_Key_LightBeam_Main));
    LP_I(v, BeamVar("mi_OffRequest")) = bit(Beam_C_SaveOffRequest);
    // The whole word is the state: a clear bit clears its flag too.
    for (uint32_t j = 0; j < Beam_C_Receivers; j++)
    {
        LP_I(v, BeamVar("mi_Activated"), j) = bit(static_cast<int32_t>(3 - j));
        LP_I(v, BeamVar("mi_Hit"), j) = bit(static_cast<int32_t>(7 - j));
    }
    for (uint32_t i = 0; i < Beam_C_Carriers; i++)
        LP_I(v, BeamVar("mi_Lit"), i) = bit(static_cast<int32_t>(21 - i));
    // The word holds no times, so an activated receiver counts as hit at the moment of loading,
    // and its glow is asked to fade in again.
    const float now = AI_TIMEGetTime();
    for (uint32_t j = 0; j < Beam_C_Receivers; j++)
    {
        if (!LP_O(v, BeamVar("mo_Receiver"), j) || !LP_I(v, BeamVar("mi_Activated"), j))
            continue;
        LP_F(v, BeamVar("mf_LastHit"), j) = now;
        LP_I(v, BeamVar("mi_Fade"), j) = Beam_C_FadeInRequested;
    }
}

void fn_AimBeamCarrier(OBJ_tdst_GameObject* puzzle, int32_t i)
{
    SCR_tdst_ProcGuard g(puzzle);
    char* v = g.Vars();
    OBJ_tdst_GameObject* carrier = v && CarrierIndex(i) ? CarrierOf(v, i) : nullptr;
    if (!carrier)
        return;
    const uint32_t u = static_cast<uint32_t>(i);
    MATH_tdst_Vector sight, axis, turned;
    AI_OBJGetSight(carrier, &sight);
    const MATH_tdst_Vector local =
        LP_I(v, BeamVar("mi_AimAxisX"), u) ? MATH_tdst_Vector{1.0f, 0.0f, 0.0f} : MATH_tdst_Vector{0.0f, 0.0f, 1.0f};
    AI_MATHVecLocalToWorld(carrier, &local, &axis);
    AI_MATHVecRotateAxis(&sight, &axis, LP_F(v, BeamVar("mf_AimAngle"), u), &turned);
    // Stored unit long, as the reflection needs. It is a snapshot: a later change of the carrier's
    // sight or of mf_AimAngle takes effect only after another call.
    LP_V(v, BeamVar("mv_Aim"), u) = Normalised(turned);
}

void fn_FindBeamCarrier(OBJ_tdst_GameObject* puzzle, int32_t* out, OBJ_tdst_GameObject* object)
{
    *out = -1;
    SCR_tdst_ProcGuard g(puzzle);
    char* v = g.Vars();
    if (!v || !object)
        return;
    // The object is compared as given, so it must already be resolved from an actor code. If it
    // sits in two entries, the lower index wins.
    for (int32_t i = 0; i < Beam_C_Carriers; i++)
        if (CarrierOf(v, i) == object)
        {
            *out = i;
            return;
        }
}

void fn_GetBeamDirection(OBJ_tdst_GameObject* puzzle, MATH_tdst_Vector* out, int32_t i)
{
    *out = {0.0f, 0.0f, 0.0f};
    SCR_tdst_ProcGuard g(puzzle);
    char* v = g.Vars();
    if (!v || !CarrierIndex(i))
        return;
    // References, so a vector that had to be normalised is stored back and need not be normalised
    // again next time.
    MATH_tdst_Vector& d = LP_V(v, BeamVar("mv_Incoming"), static_cast<uint32_t>(i));
    MATH_tdst_Vector& n = LP_V(v, BeamVar("mv_Aim"), static_cast<uint32_t>(i));
    // No incoming direction means that the carrier shoots along its own aim; the field must hold
    // exact zeros for that. Otherwise the result is d - 2(d.n)n: d = (1, 0, 0) and n = (-0.6, 0.8,
    // 0) have a dot product of -0.6 and give (0.28, 0.96, 0).
    if (d.x == 0.0f && d.y == 0.0f && d.z == 0.0f)
    {
        *out = n;
        return;
    }
    // Both are stored unit long (the aim as it is turned, the incoming
    // direction as a reflection of unit vectors): only values from data
    // need the square root.
    for (MATH_tdst_Vector* a : {&d, &n})
        if (std::fabs(Dot(*a, *a) - 1.0f) > 1e-5f)
            *a = Normalised(*a);
    *out = Sum(d, Scaled(n, -2.0f * Dot(d, n)));
}

void fn_bIsBeamFacingCarrier(OBJ_tdst_GameObject* puzzle, int32_t* out, int32_t i, int32_t d)
{
    *out = 0;
    SCR_tdst_ProcGuard g(puzzle);
    char* v = g.Vars();
    if (!v || !CarrierIndex(i) || !CarrierIndex(d))
        return;
    // The beam is reversed to point back towards its source and must lie on the same side as the
    // aim of d. Beam (1, 0, 0) against aim (-1, 0, 0) gives 1 and passes; an edge-on beam gives 0
    // and fails.
    MATH_tdst_Vector beam;
    fn_GetBeamDirection(g.pst_Object, &beam, i);
    *out = Dot(Scaled(beam, -1.0f), LP_V(v, BeamVar("mv_Aim"), static_cast<uint32_t>(d))) > 0.0f ? 1 : 0;
}

void fn_UpdateBeam(OBJ_tdst_GameObject* puzzle, OBJ_tdst_GameObject** out, int32_t i, int32_t cast)
{
    *out = nullptr;
    SCR_tdst_ProcGuard g(puzzle);
    char* v = g.Vars();
    OBJ_tdst_GameObject* carrier = v && CarrierIndex(i) ? CarrierOf(v, i) : nullptr;
    if (!carrier)
        return;
    const uint32_t u = static_cast<uint32_t>(i);
    MATH_tdst_Vector position, direction;
    AI_OBJGetPos(carrier, &position);
    const MATH_tdst_Vector start = Sum(position, LP_V(v, BeamVar("mv_StartOffset"), u));
    fn_GetBeamDirection(g.pst_Object, &direction, i);
    int32_t& id = LP_I(v, BeamVar("mi_EffectId"), u);
    // -1 marks a carrier that has no beam yet. The effect is made once and afterwards moved
    // through its id.
    if (id == -1)
        id = MakeBeam(g.pst_Object, LP_F(v, BeamVar("mf_BeamWidth")), start);
    SetBeamStart(id, start);
    const bool zoned = AI_OBJTestIdentityFlags(carrier, Beam_C_ZoneCarrier) != 0;
    if (!cast)
    {
        if (zoned)
            AI_MDFEnableByType(carrier, Beam_C_SoundZoneModifier, -1, 1);
        // Without a cast the beam shrinks to a point but keeps its effect and id for the next one.
        SetBeamEnd(id, start);
        return;
    }
    const MATH_tdst_Vector end = CastBeam(start, direction, out);
    SetBeamEnd(id, end);
    if (zoned)
        AI_MDFEnableByType(carrier, Beam_C_SoundZoneModifier, -1, 0);
}

void fn_SetCarrierGlow(OBJ_tdst_GameObject*, OBJ_tdst_GameObject* carrier, int32_t element, int32_t flag)
{
    carrier = AI_ActorCodeToObject(carrier);
    if (carrier && AI_OBJTestIdentityFlags(carrier, Beam_C_GlowCarrier))
        AI_GROEnableMaterialLayer(carrier, element, 0, flag ? 1 : 0);
}

void fn_RelayReceiverEvent(OBJ_tdst_GameObject* puzzle, int32_t j)
{
    SCR_tdst_ProcGuard g(puzzle);
    char* v = g.Vars();
    if (!v || !ReceiverIndex(j))
        return;
    const int32_t param = LP_I(v, BeamVar("mi_RelayParam"), static_cast<uint32_t>(j));
    // -1, the variable's default, means that this receiver relays no event.
    if (param == -1)
        return;
    AI_tdst_Message m = SCR_st_Message(C_Msg_EventRun, param);
    m.pst_Sender = g.pst_Object;
    fn_RelayMessage(SCR_pst_ObjectOfKey(IO_C_ManagerKey), &m);
}

void fn_SetReceiverFade(OBJ_tdst_GameObject* puzzle, int32_t j, int32_t flag)
{
    SCR_tdst_ProcGuard g(puzzle);
    char* v = g.Vars();
    // Only notes the request; fn_UpdateReceiverFade starts the clock. A request made during a fade
    // replaces it.
    if (v && ReceiverIndex(j))
        LP_I(v, BeamVar("mi_Fade"), static_cast<uint32_t>(j)) = flag ? Beam_C_FadeInRequested : Beam_C_FadeOutRequested;
}

void fn_UpdateReceiverFade(OBJ_tdst_GameObject* puzzle, int32_t j)
{
    SCR_tdst_ProcGuard g(puzzle);
    char* v = g.Vars();
    if (!v || !ReceiverIndex(j))
        return;
    const uint32_t u = static_cast<uint32_t>(j);
    int32_t& state = LP_I(v, BeamVar("mi_Fade"), u);
    float& start = LP_F(v, BeamVar("mf_FadeStart"), u);
    const float now = AI_TIMEGetTime();
    if (state == Beam_C_FadeInRequested || state == Beam_C_FadeOutRequested)
    {
        start = now;
        // Relies on the enum order, where each request is followed by its running state. Fading in
        // goes 1, 2, 3 and rests there; fading out goes 4, 5, 6 and drops to idle on the next
        // call.
        state++;
    }
    if (state == Beam_C_FadeDone)
    {
        state = Beam_C_FadeIdle;
        return;
    }
    if (state != Beam_C_FadingIn && state != Beam_C_FadingOut)
        return;
    // Capped at 1 so that the last step lands on exactly 115 or 0. After 0.125 seconds c is 0.5,
    // and both directions give 57.5, cut to 57.
    const float c = std::min((now - start) / Beam_C_FadeTime, 1.0f);
    const float full = static_cast<float>(Beam_C_FullGlow);
    const int32_t level = static_cast<int32_t>(state == Beam_C_FadingIn ? c * full : full - c * full);
    // The level is already worked out from the running state, so the final value is still written
    // below.
    if (c >= 1.0f)
        state++;
    OBJ_tdst_GameObject* receiver = AI_ActorCodeToObject(LP_O(v, BeamVar("mo_Receiver"), u));
    for (uint32_t k = 0; k < Beam_C_ReceiverGlows; k++)
    {
        const int32_t element = LP_I(v, BeamVar("mi_ReceiverGlow"), LP_At2(BeamVar("mi_ReceiverGlow"), k, u));
        // Element 0 marks an unused glow entry.
        if (element && receiver)
            AI_GROSetLayerMode(receiver, element, 0, level);
    }
}
