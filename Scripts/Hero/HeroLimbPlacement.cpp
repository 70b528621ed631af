// Feet and hands placed by the limb IK modifiers over the animation: feet
// on uneven ground (with the body lowered and footprints), hands on grip
// points while hanging. Each placement fades in and out over a blend.
#include "AIfunctions_act.h"
#include "AIfunctions_col.h"
#include "AIfunctions_math.h"
#include "AIfunctions_mdf.h"
#include "AIfunctions_obj.h"
#include "AIfunctions_prt.h"
#include "AIfunctions_vecops.h"
#include "AItime.h"
#include "HeroPrivate.h"
#include "HeroProcs.h"
#include "SCRguard.h"
#include "SCRresolve.h"

#include <cmath>

namespace
{
// Each frame the feet or hands are read where the animation left them, a target is worked out on
// the ground or at the grip points, and the limb IK gets that target, mixed during a fade with an
// animated or stored position. The mode setters copy the last recorded offsets as the start of a
// fade and restart the blend; the update routines advance the blend and record new offsets. These
// offsets are relative to the hero, so a fade travels with him. Setters and updates communicate
// through the hero's variables alone.
constexpr uint32_t FootprintGenerator = 0x3300014a;
// Marks in mf_HandHeight that there is no edge to hold. It is compared with ==, so a writer has to
// store exactly this value.
constexpr float NoHandEdge = -100000.0f;
constexpr MATH_tdst_Vector Up = {0, 0, 1};
// The toe point of a foot object, in its own frame.
constexpr MATH_tdst_Vector Toe = {0, 0.1f, 0};

using AI_VecOps::Add;
using AI_VecOps::Dot;
using AI_VecOps::Scaled;
using AI_VecOps::Sub;

MATH_tdst_Vector Pos(OBJ_tdst_GameObject* o)
{
    MATH_tdst_Vector p;
    return *AI_OBJGetPos(o, &p);
}
MATH_tdst_Vector LocalToWorld(OBJ_tdst_GameObject* o, const MATH_tdst_Vector& local)
{
    MATH_tdst_Vector w;
    return *AI_MATHVecLocalToWorld(o, &local, &w);
}
MATH_tdst_Vector Lerp(const MATH_tdst_Vector& a, const MATH_tdst_Vector& b, float t)
{
    MATH_tdst_Vector out;
    return *AI_MATHVecLerp(&a, &b, t, &out);
}

// Grows a placement blend by the frame's share of its rate, up to 1.
void Advance(float& blend, float rate)
{
    // With a rate of 4 and a frame of 0.02 s the blend gains 0.08, so a whole fade lasts about
    // 0.25 s. The cap keeps the lerps from running past their end.
    if (blend < 1.0f)
        blend = std::fmin(1.0f, blend + AI_TIMEGetObjectFrameTime() * rate);
}

// A mode switch: the blend starts again at the rate; a rate of 0 or below
// switches at once.
void RestartBlend(float& blend, float& rate, float newRate)
{
    const bool atOnce = newRate <= 0.0f;
    blend = atOnce ? 1.0f : 0.0f;
    rate = atOnce ? 1.0f : newRate;
}

struct FootContact
{
    MATH_tdst_Vector Target;
    // The ray's hit, or an estimate just under the foot when the ray finds nothing.
    MATH_tdst_Vector Point;
    // Stays vertical without a hit, so a footprint emitted then lies level.
    MATH_tdst_Vector Normal = Up;
    bool Found = false;
};

// Casts down from above the foot's IK position; a hit puts the target on
// the ground at the height the animation gives relative to the hero.
void ProbeGround(OBJ_tdst_GameObject* hero, char* v, OBJ_tdst_GameObject* foot, FootContact& c)
{
    // The ray starts 0.5 above the IK position and runs 1.5 down, so it finds ground from 0.5
    // above to 1.0 below it. The toe vector is only turned into world axes, which shifts the start
    // toward the toe.
    MATH_tdst_Vector start = Add(Add(c.Target, {0, 0, 0.5f}), LocalToWorld(foot, Toe));
    const MATH_tdst_Vector heroPos = Pos(hero);
    if (HERO_INT(v, "mi_BehaviourClass") == 15)
    {
        // On a beam the probe stays in the body's vertical plane.
        MATH_tdst_Vector axis;
        AI_OBJGetHorizontal(hero, &axis);
        axis = Hero_st_Flat(axis);
        // Takes away the part of the offset that lies along the hero's flattened horizontal axis:
        // a start 0.2 out along it moves back by 0.2.
        const float d = Dot(Sub(start, heroPos), axis);
        start = Sub(start, Scaled(axis, d));
    }
    MATH_tdst_Vector ray = {0, 0, -1.5f};
    OBJ_tdst_GameObject* caster = SCR_pst_ObjectOfKey(Hero_C_RayTestObject);
    if (!caster ||
        !AI_COLRayCastVectorEx(caster, &start, &ray, -1, 0, 0, 1, AI_COLGetZoneFlags(hero), hero))
        return;
    AI_COLGetRayHitNormal(hero, &c.Normal);
    AI_COLGetRayHitPoint(hero, &c.Point);
    c.Found = true;
    // Keeps the height the foot has over the hero's origin and applies it to the ground: foot at
    // 10.2, hero at 10.0 and a hit at 9.7 give 9.9.
    c.Target.z = c.Target.z - heroPos.z + c.Point.z;
    AI_MDFLimbIKSetPosition(foot, &c.Target);
}

void EmitFootprint(OBJ_tdst_GameObject* generator, OBJ_tdst_GameObject* foot, const FootContact& c, int32_t mode)
{
    MATH_tdst_Vector at;
    AI_MATHPointLocalToWorld(foot, &Toe, &at);
    at.z = c.Point.z + 0.005f;
    MATH_tdst_Vector sight;
    AI_OBJGetSight(foot, &sight);
    // The foot's sight laid onto the ground plane.
    const float along = Dot(sight, c.Normal);
    // Subtracting the part along the normal leaves a vector in the ground plane, which the cross
    // product needs for an x at right angles to both.
    MATH_tdst_Vector y = Sub(sight, Scaled(c.Normal, along));
    MATH_tdst_Vector z = c.Normal;
    MATH_tdst_Vector x = AI_VecOps::Cross(y, z);
    AI_OBJGeneratorEmit(generator, &at, &x, &y, &z, mode);
}
} // namespace

float Hero_f_BodyLowering(const MATH_tdst_Vector& first, const MATH_tdst_Vector& second)
{
    MATH_tdst_Vector d = Sub(first, second);
    AI_MATHVecNormalize(&d, &d);
    // The steeper the line between the contacts, the larger the result: points 0.4 apart on the
    // flat and 0.3 in height give a unit z of 0.6 and a lowering of 0.3.
    return AI_MATHLerp(0.0f, 0.5f, std::fabs(d.z));
}

void fn_SetReferenceBlendMode(OBJ_tdst_GameObject* hero, int32_t mode, float rate, float delay)
{
    SCR_tdst_ProcGuard guard(hero);
    if (!guard)
        return;
    char* v = guard.Vars();
    // Asking again for the current mode changes nothing, so a repeated request does not restart a
    // fade under way.
    if (!HERO_INT(v, "mi_RefBlendEnabled") || HERO_INT(v, "mi_RefBlendMode") == mode)
        return;
    HERO_INT(v, "mi_RefBlendMode") = mode;
    HERO_FLOAT(v, "mf_RefBlendDelay") = delay;
    HERO_FLOAT(v, "mt_RefBlendStart") = AI_TIMEGetTime();
    // The offsets from the last update become the start of the fade back to the animation; later
    // updates overwrite the current ones but not these copies.
    HERO_VEC(v, "mv_StoredBodyOffset") = HERO_VEC(v, "mv_BodyCurrentOffset");
    for (uint32_t f = 0; f < 2; f++)
        HERO_VEC(v, "mv_StoredFootOffsets", f) = HERO_VEC(v, "mv_FootOffsets", f);
    RestartBlend(HERO_FLOAT(v, "mf_RefBlend"), HERO_FLOAT(v, "mf_RefBlendRate"), rate);
}

void fn_UpdateFootPlacement(OBJ_tdst_GameObject* hero)
{
    SCR_tdst_ProcGuard guard(hero);
    if (!guard)
        return;
    char* v = guard.Vars();
    const int32_t mode = HERO_INT(v, "mi_RefBlendMode");
    // The delay holds back only a nonzero mode. Until it ends the blend stands still too, so the
    // fade starts from its beginning afterwards.
    if (mode != 0 && AI_TIMEGetTime() - HERO_FLOAT(v, "mt_RefBlendStart") < HERO_FLOAT(v, "mf_RefBlendDelay"))
        return;
    OBJ_tdst_GameObject* feet[2] = {HERO_OBJ(v, "mo_FootObjects", 0), HERO_OBJ(v, "mo_FootObjects", 1)};
    if (!feet[0] || !feet[1])
        return;
    float& blend = HERO_FLOAT(v, "mf_RefBlend");
    Advance(blend, HERO_FLOAT(v, "mf_RefBlendRate"));

    FootContact contact[2];
    MATH_tdst_Vector animated[2];
    for (uint32_t f = 0; f < 2; f++)
    {
        AI_MDFLimbIKGetPosition(feet[f], &animated[f]);
        contact[f].Target = animated[f];
        if (mode != 0)
            ProbeGround(hero, v, feet[f], contact[f]);
        // Both contacts need a point for the lowering below, also in mode 0, where no ray is cast.
        if (!contact[f].Found)
            contact[f].Point = Add(Sub(Pos(feet[f]), {0, 0, 0.1f}), LocalToWorld(feet[f], Toe));
    }

    const float k = Hero_f_BodyLowering(contact[0].Point, contact[1].Point);
    MATH_tdst_Vector& body = HERO_VEC(v, "mv_BodyOffset");
    // Eases toward the new lowering instead of jumping: a frame of 0.02 s closes a fifth of the
    // gap.
    body = Lerp(body, {0, 0, k}, AI_TIMEGetObjectFrameTime() * 10.0f);
    OBJ_tdst_GameObject* pelvis = HERO_OBJ(v, "mo_PelvisObject");
    if (pelvis)
    {
        const MATH_tdst_Vector lowered = Sub(Pos(pelvis), body);
        AI_OBJSetPos(pelvis, &lowered);
    }

    if (mode != 0)
        for (uint32_t f = 0; f < 2; f++)
        {
            // ProbeGround has already given the IK the full ground position; the mixed one
            // replaces it while the blend is below 1.
            if (blend < 1.0f)
                contact[f].Target = Lerp(animated[f], contact[f].Target, blend);
            AI_MDFLimbIKSetPosition(feet[f], &contact[f].Target);
        }

    const MATH_tdst_Vector heroPos = Pos(hero);
    HERO_VEC(v, "mv_BodyCurrentOffset") = pelvis ? Sub(Pos(pelvis), heroPos) : MATH_tdst_Vector{0, 0, 0};
    for (uint32_t f = 0; f < 2; f++)
        HERO_VEC(v, "mv_FootOffsets", f) = Sub(contact[f].Target, heroPos);

    // Bit 0 asks for a print of the first foot and bit 1 for one of the second.
    const int32_t requests = HERO_INT(v, "mi_FootprintRequests");
    if (OBJ_tdst_GameObject* generator = SCR_pst_ObjectOfKey(FootprintGenerator))
        for (uint32_t f = 0; f < 2; f++)
            if (requests & (1 << f))
                EmitFootprint(generator, feet[f], contact[f], f == 0 ? 0 : 16);

    if (mode == 0 && blend < 1.0f)
    {
        // Placement off: body and feet fade back to the animation's places.
        if (pelvis)
        {
            const MATH_tdst_Vector at =
                Add(heroPos, Lerp(HERO_VEC(v, "mv_StoredBodyOffset"), HERO_VEC(v, "mv_BodyCurrentOffset"), blend));
            AI_OBJSetPos(pelvis, &at);
        }
        for (uint32_t f = 0; f < 2; f++)
        {
            MATH_tdst_Vector at =
                Add(heroPos, Lerp(HERO_VEC(v, "mv_StoredFootOffsets", f), HERO_VEC(v, "mv_FootOffsets", f), blend));
            AI_MDFLimbIKSetPosition(feet[f], &at);
        }
    }
}

void fn_SetHandPlacementMode(OBJ_tdst_GameObject* hero, int32_t mode, float rate)
{
    SCR_tdst_ProcGuard guard(hero);
    if (!guard)
        return;
    char* v = guard.Vars();
    if (!HERO_INT(v, "mi_HandPlacementEnabled") || HERO_INT(v, "mi_HandMode") == mode)
        return;
    HERO_INT(v, "mi_HandMode") = mode;
    for (uint32_t h = 0; h < 2; h++)
        HERO_VEC(v, "mv_StoredHandOffsets", h) = HERO_VEC(v, "mv_HandOffsets", h);
    RestartBlend(HERO_FLOAT(v, "mf_HandBlend"), HERO_FLOAT(v, "mf_HandBlendRate"), rate);
}

// The second reference set is the hands' placement.
void fn_SetSecondaryReferenceBlendMode(OBJ_tdst_GameObject* hero, int32_t mode, float rate)
{
    fn_SetHandPlacementMode(hero, mode, rate);
}

void fn_UpdateHandPlacement(OBJ_tdst_GameObject* hero)
{
    SCR_tdst_ProcGuard guard(hero);
    if (!guard)
        return;
    char* v = guard.Vars();
    if (HERO_FLOAT(v, "mf_HandHeight") == NoHandEdge)
        return;
    OBJ_tdst_GameObject* hands[2] = {HERO_OBJ(v, "mo_HandObjects", 0), HERO_OBJ(v, "mo_HandObjects", 1)};
    if (!hands[0] || !hands[1])
        return;
    float& blend = HERO_FLOAT(v, "mf_HandBlend");
    Advance(blend, HERO_FLOAT(v, "mf_HandBlendRate"));
    const MATH_tdst_Vector heroPos = Pos(hero);

    if (HERO_INT(v, "mi_HandMode") != 0)
    {
        // While the current item carries flag 8, the hands keep the turn the animation gave them.
        if (!AI_ACTTestCurrentItemFlags(hero, 8))
        {
            MATH_tdst_Vector sight;
            AI_OBJGetSight(hero, &sight);
            for (uint32_t h = 0; h < 2; h++)
            {
                const MATH_tdst_Vector& d = HERO_VEC(v, "mv_HandDirections", h);
                // The stored direction is reversed before the angle is measured, so the hand is
                // turned by the angle between the hero's sight and the opposite of that direction.
                const MATH_tdst_Vector back = {-d.x, -d.y, -d.z};
                AI_OBJRotateZ(hands[h], AI_MATHVecAngleSigned(&sight, &back, &Up));
            }
        }
        MATH_tdst_Vector grip = {0, 0.06f, -0.0716f};
        // Either of the two bits is enough to move the grip from 0.06 to 0.21 along the hero's y
        // axis.
        if (HERO_INT(v, "mi_LedgeKind") & 0x80400)
            grip.y = 0.21f;
        const MATH_tdst_Vector offset = LocalToWorld(hero, grip);
        // The -0.0716 cancels the z of the grip offset while the hero is upright. A grip point at
        // 5.0, the hero at 3.0, a hand offset of 1.9 and the hand at 4.95 then give 5.05, so the
        // animated hand's own height still counts.
        const float drop = -0.0716f + HERO_VEC(v, "mv_HandOffset").z + heroPos.z;
        for (uint32_t h = 0; h < 2; h++)
        {
            MATH_tdst_Vector target = Add(offset, HERO_VEC(v, "mv_HandGripPoints", h));
            target.z = target.z - drop + Pos(hands[h]).z;
            if (blend < 1.0f)
                target = Lerp(Add(heroPos, HERO_VEC(v, "mv_StoredHandOffsets", h)), target, blend);
            AI_MDFLimbIKSetPosition(hands[h], &target);
        }
    }
    else if (blend < 1.0f)
        for (uint32_t h = 0; h < 2; h++)
        {
            MATH_tdst_Vector at =
                Add(heroPos, Lerp(HERO_VEC(v, "mv_StoredHandOffsets", h), Sub(Pos(hands[h]), heroPos), blend));
            AI_MDFLimbIKSetPosition(hands[h], &at);
        }

    // Recorded in every mode, so that the next mode switch has a start for its fade.
    for (uint32_t h = 0; h < 2; h++)
        HERO_VEC(v, "mv_HandOffsets", h) = Sub(Pos(hands[h]), heroPos);
}
