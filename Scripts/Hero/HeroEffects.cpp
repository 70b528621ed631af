// Small effects of the hero's body: the overlay action, the ground and
// wall materials remembered for the particles, the particles where he
// meets the ground, the arcs after a splash and the trail off special
// ground, a random push, the rope factor, and his messages.
#include "AIcompiled.h"
#include "AIfunctions_act.h"
#include "AIfunctions_col.h"
#include "AIfunctions_dyn.h"
#include "AIfunctions_mdf.h"
#include "AIfunctions_math.h"
#include "AIfunctions_msg.h"
#include "AIfunctions_obj.h"
#include "AIfunctions_objcreate.h"
#include "AIfunctions_ai.h"
#include "AIfunctions_prt.h"
#include "AImain.h"
#include "AIobject.h"
#include "AItime.h"
#include "GameFlowManagers.h"
#include "HeroMessages.h"
#include "HeroPrivate.h"
#include "HeroProcs.h"
#include "HeroRope.h"
#include "SCRguard.h"
#include "SCRmessages.h"
#include "SCRresolve.h"

#include <algorithm>
#include <cmath>

namespace
{
constexpr int32_t GroundReport = 64;
constexpr int32_t CopyMaterialFlag = 0x10;
constexpr int32_t HiddenGroundFlag = 4;
// Spacing of the unforced ground probes; the wall probes have their own spacing and their own time
// stamp, so neither delays the other.
constexpr float GroundProbeEvery = 3.0f;
constexpr float WallProbeEvery = 3.5f;
constexpr float ProbeLength = 10.0f;
constexpr MATH_tdst_Vector Up = {0, 0, 1};

// The values index g_Refs, so both lists must keep the same order; a new entry goes to the same
// place in each.
enum Ref : uint32_t
{
    Global,
    RayTest,
    CopySource,
    ImpactGenerator,
};
SCR_tdst_ObjectRef g_Refs[] = {{GameFlow_C_GlobalKey}, {Hero_C_RayTestObject}, {0x33000d47}, {0x2e010ecf}};
uint32_t g_ul_ResolvedLoad = 0;

// Each function below that reads g_Refs calls this first, so that the objects it takes belong to
// the current table.
void Resolve()
{
    Hero_b_RefreshRefs(g_Refs, &g_ul_ResolvedLoad);
}

// The material byte of the first surface along the ray from the position;
// -1 without a hit.
int32_t ProbeMaterial(OBJ_tdst_GameObject* hero, MATH_tdst_Vector from, MATH_tdst_Vector direction)
{
    // A missing caster gives the same -1 as a miss, so callers treat both as no material.
    OBJ_tdst_GameObject* caster = g_Refs[RayTest].pst_Object;
    if (!caster)
        return -1;
    // The direction is scaled, not normalised: a unit vector looks 10 units far, a vector of
    // length 0.5 only 5.
    MATH_tdst_Vector ray = {direction.x * ProbeLength, direction.y * ProbeLength, direction.z * ProbeLength};
    if (!AI_COLRayCastVectorEx(caster, &from, &ray, AI_COLGetZoneFlags(hero), 0, 0, 0, 0, hero))
        return -1;
    // The report is read from the caster, which cast the ray, and not from the hero, whose zone
    // flags merely filter it.
    return AI_COLGetReportMaterialByte(caster, 0xffff);
}

// The extra particles of a landing or impact, more and wider for a faster one.
void ExtraParticles(OBJ_tdst_GameObject* global, int32_t material, const MATH_tdst_Vector& at, float speed,
                    const MATH_tdst_Vector& direction, OBJ_tdst_GameObject* generator)
{
    int32_t n = 0;
    float spread = 0.0f;
    // Below 2 nothing extra appears. A speed of 4 gives two bursts within 0.4 of the spot, 5 gives
    // four within 0.6, and 8 or more gives six within 0.8.
    if (speed < 2.0f)
        return;
    if (speed < 5.0f)
        n = 2, spread = 0.4f;
    else if (speed < 8.0f)
        n = 4, spread = 0.6f;
    else
        n = 6, spread = 0.8f;
    for (int32_t i = 0; i < n; i++)
    {
        // The scatter is flat: x and y are drawn separately from a square around the spot, while
        // the height stays that of the contact.
        MATH_tdst_Vector p = {at.x + AI_MATHRandomFloat(-spread, spread), at.y + AI_MATHRandomFloat(-spread, spread),
                              at.z};
        fn_GenerateEnvironmentParticles(global, 0, material, &p, &direction);
        // The impact effects pass a generator for flagged ground; landing and grab pass null and
        // get the environment particles alone.
        if (generator)
        {
            MATH_tdst_Vector below = {p.x, p.y, p.z - 0.5f};
            AI_OBJGeneratorAddElement(generator, &below, nullptr, nullptr, nullptr, nullptr);
        }
    }
}
} // namespace

void fn_StopOverlayIfActive(OBJ_tdst_GameObject* hero, int32_t action)
{
    // The comparison keeps a late stop request from ending another overlay that has since replaced
    // the given action.
    if (hero && AI_ACTGetSecondaryAction(hero) == action)
        AI_ACTStopSecondaryAction(hero, 0);
}

void fn_SendCompanionMessage(OBJ_tdst_GameObject* hero, int32_t id, OBJ_tdst_GameObject* second)
{
    // Without a companion in the level the message is dropped silently.
    OBJ_tdst_GameObject* companion = AI_AIGetMainActor(1);
    if (!companion)
        return;
    AI_tdst_Message m = SCR_st_Message({Hero_C_EventType, id});
    m.pst_Sender = hero;
    m.pst_Object = second;
    AI_MSGDeliver(companion, &m);
}

void fn_SendMoveAwayOrder(OBJ_tdst_GameObject*, OBJ_tdst_GameObject* receiver, const MATH_tdst_Vector* spot,
                          const MATH_tdst_Vector* direction)
{
    // The receiver is resolved first; spot and direction are read only after that succeeds, and
    // must then not be null.
    OBJ_tdst_GameObject* target = AI_ActorCodeToObject(receiver);
    if (!target)
        return;
    AI_tdst_Message m{};
    m.i_Type = Hero_C_MoveAwayType;
    m.i_Id = Hero_C_MoveAwayId;
    m.st_VectorA = *spot;
    m.st_VectorB = *direction;
    AI_MSGDeliver(target, &m);
}

void fn_ProbeGroundMaterial(OBJ_tdst_GameObject* hero, const MATH_tdst_Vector* position, int32_t force)
{
    SCR_tdst_ProcGuard g(hero);
    char* v = g.Vars();
    if (!v)
        return;
    Resolve();
    // A reference into the hero's variables, so the assignment at the end stores the new stamp
    // there.
    float& last = HERO_FLOAT(v, "mt_GroundMaterialTime");
    // A nonzero force skips the waiting time, for callers that need the material of this very
    // moment.
    if (!force && !AI_TIMEIsElapsed(last, GroundProbeEvery))
        return;
    // A miss is stored as well: -1 replaces the old material and keeps fn_EmitLandingParticles
    // quiet until a later probe finds ground.
    HERO_INT(v, "mi_GroundMaterial") = ProbeMaterial(g.pst_Object, *position, {0, 0, -1});
    // The stamp is renewed after a miss too, so an unforced retry waits the full interval.
    last = AI_TIMEGetTime();
}

void fn_ProbeWallMaterial(OBJ_tdst_GameObject* hero, const MATH_tdst_Vector* position,
                          const MATH_tdst_Vector* direction, int32_t force)
{
    SCR_tdst_ProcGuard g(hero);
    char* v = g.Vars();
    if (!v)
        return;
    Resolve();
    float& last = HERO_FLOAT(v, "mt_WallMaterialTime");
    if (!force && !AI_TIMEIsElapsed(last, WallProbeEvery))
        return;
    // The caller's direction sets the reach as well, since ProbeMaterial multiplies it by
    // ProbeLength.
    HERO_INT(v, "mi_WallMaterial") = ProbeMaterial(g.pst_Object, *position, *direction);
    last = AI_TIMEGetTime();
}

void fn_EmitLandingParticles(OBJ_tdst_GameObject* hero, const MATH_tdst_Vector* position, float speed)
{
    SCR_tdst_ProcGuard g(hero);
    char* v = g.Vars();
    // Landing relies on the material remembered by fn_ProbeGroundMaterial and casts no ray itself;
    // -1 means no particles.
    if (!v || HERO_INT(v, "mi_GroundMaterial") == -1)
        return;
    Resolve();
    OBJ_tdst_GameObject* global = g_Refs[Global].pst_Object;
    const int32_t material = HERO_INT(v, "mi_GroundMaterial");
    fn_GenerateEnvironmentParticles(global, 0, material, position, &Up);
    fn_GenerateEnvironmentParticles(global, 2, material, position, &Up);
    // The two bursts above come at every speed; the extra ones start at 2 and get a downward
    // direction instead of Up.
    ExtraParticles(global, material, *position, speed, {0, 0, -1}, nullptr);
}

void fn_EmitGrabParticles(OBJ_tdst_GameObject* hero, const MATH_tdst_Vector* point, float fallHeight)
{
    SCR_tdst_ProcGuard g(hero);
    char* v = g.Vars();
    if (!v || HERO_INT(v, "mi_WallMaterial") == -1)
        return;
    Resolve();
    OBJ_tdst_GameObject* global = g_Refs[Global].pst_Object;
    const int32_t material = HERO_INT(v, "mi_WallMaterial");
    fn_GenerateEnvironmentParticles(global, 0, material, point, &Up);
    fn_GenerateEnvironmentParticles(global, 2, material, point, &Up);
    // The fall height takes the place of the speed and meets the same thresholds: a height of 6
    // adds four bursts.
    ExtraParticles(global, material, *point, fallHeight, {0, 0, -1}, nullptr);
}

void fn_EmitImpactEffects(OBJ_tdst_GameObject* hero, float speed)
{
    SCR_tdst_ProcGuard g(hero);
    // Unlike the landing, an impact reads the hero's present ground report, so without a contact
    // nothing happens.
    if (!g.Vars() || !AI_COLHasReport(g.pst_Object, GroundReport))
        return;
    Resolve();
    hero = g.pst_Object;
    MATH_tdst_Vector at;
    AI_OBJGetPos(hero, &at);
    // Ground with this flag gets a copy of an object placed 0.25 above the hero, in place of the
    // particles. The return below also holds when the source or the copy is missing.
    if (AI_COLGetReportMaterialFlags(hero, GroundReport) & CopyMaterialFlag)
    {
        if (OBJ_tdst_GameObject* source = g_Refs[CopySource].pst_Object)
        {
            MATH_tdst_Vector above = {at.x, at.y, at.z + 0.25f};
            if (OBJ_tdst_GameObject* copy = AI_OBJCreateCopy(source, &above, hero))
                Hero_MoveToDefaultWorld(copy);
        }
        return;
    }
    const int32_t material = AI_COLGetReportMaterialByte(hero, GroundReport);
    if (material == -1)
        return;
    OBJ_tdst_GameObject* global = g_Refs[Global].pst_Object;
    fn_GenerateEnvironmentParticles(global, 0, material, &at, &Up);
    OBJ_tdst_GameObject* ground = AI_COLGetReportObject(hero, GroundReport);
    // The generator is chosen only for a ground object that carries the flag; otherwise it stays
    // null, and ExtraParticles skips its elements too.
    OBJ_tdst_GameObject* generator =
        ground && AI_OBJTestExtFlagsA(ground, HiddenGroundFlag) ? g_Refs[ImpactGenerator].pst_Object : nullptr;
    if (generator)
    {
        MATH_tdst_Vector below = {at.x, at.y, at.z - 0.5f};
        AI_OBJGeneratorAddElement(generator, &below, nullptr, nullptr, nullptr, nullptr);
    }
    ExtraParticles(global, material, at, speed, Up, generator);
}

// The impact a message asks for: the kind stands for the speed of the hit.
void fn_SpawnGroundImpactEffects(OBJ_tdst_GameObject* hero, int32_t kind)
{
    // The number is used unchanged as speed: kind 4 becomes 4.0 and adds two extra bursts.
    fn_EmitImpactEffects(hero, static_cast<float>(kind));
}

namespace
{
constexpr float TrailSeconds = 10.0f;
constexpr uint32_t ArcGeneratorKey = 0x8700536e;
// Recorded actions that restart the arcs while the hero is on special ground.
constexpr int32_t SplashActions[] = {42, 60, 460, 469, 474};

OBJ_tdst_GameObject* Obj(char* v, const SCR_tdst_Var& var, uint32_t i = 0)
{
    return AI_ActorCodeToObject(Hero_Ref<Ptr32<OBJ_tdst_GameObject>>(v, var, i));
}

// A null object yields the origin, so callers get a defined position in every case.
MATH_tdst_Vector PosOf(OBJ_tdst_GameObject* o)
{
    MATH_tdst_Vector p = {0, 0, 0};
    if (o)
        AI_OBJGetPos(o, &p);
    return p;
}

// Within the ten seconds after the start, whether the next emission is due:
// the gap grows from 0.2 s to 1 s.
bool Due(float start, float last)
{
    const float now = AI_TIMEGetTime();
    if (now - start > TrailSeconds)
        return false;
    const float e = (now - start) / TrailSeconds;
    // The gap follows the age of the start: after 5 s, e is 0.5 and the next emission is due 0.6 s
    // after the last.
    return now - last >= 0.8f * e + 0.2f;
}

void ArcElement(OBJ_tdst_GameObject* generator, OBJ_tdst_GameObject* at)
{
    MATH_tdst_Vector p = PosOf(at);
    AI_OBJGeneratorAddElement(generator, &p, nullptr, nullptr, nullptr, nullptr);
}
} // namespace

void fn_EmitArcs(OBJ_tdst_GameObject* hero)
{
    SCR_tdst_ProcGuard g(hero);
    char* v = g.Vars();
    if (!v)
        return;
    hero = g.pst_Object;
    const int32_t recorded = HERO_INT(v, "mi_RecordedAction");
    float& splash = HERO_FLOAT(v, "mt_SplashTime");
    // As long as one of these actions is recorded on special ground, the start moves along with
    // the clock. The ten seconds thus count from the last such call.
    if (HERO_INT(v, "mi_OnSpecialMaterial") &&
        std::find(std::begin(SplashActions), std::end(SplashActions), recorded) != std::end(SplashActions))
        splash = AI_TIMEGetTime();
    float& last = HERO_FLOAT(v, "mt_ArcTime");
    OBJ_tdst_GameObject* generator = SCR_pst_ObjectOfKey(ArcGeneratorKey);
    if (!generator || !Due(splash, last))
        return;
    last = AI_TIMEGetTime();
    // fn_EmitFootTrail uses the same generator with other values, so both parameters are set again
    // before elements are added.
    AI_OBJGeneratorSetParam(generator, 23, PosOf(hero).z);
    AI_OBJGeneratorSetParam(generator, 1, 0.1f);
    // The draw picks a pair: below 2, the hand object and the arc object of the same index.
    const int32_t k = AI_MATHRandomInt(0, 4);
    if (k < 2)
    {
        ArcElement(generator, Obj(v, HeroVar("mo_HandObjects"), static_cast<uint32_t>(k)));
        ArcElement(generator, Obj(v, HeroVar("mo_ArcObjects"), static_cast<uint32_t>(k)));
        return;
    }
    // Otherwise one arc actor is picked by the draw, and its partner is the actor at index 2.
    ArcElement(generator, Obj(v, HeroVar("mo_ArcActors"), static_cast<uint32_t>(k - 2)));
    ArcElement(generator, Obj(v, HeroVar("mo_ArcActors"), 2));
}

void fn_EmitFootTrail(OBJ_tdst_GameObject* hero)
{
    SCR_tdst_ProcGuard g(hero);
    char* v = g.Vars();
    // The trail is the counterpart of the arcs: it needs the hero off special ground and fades
    // with the time since mt_OnSpecialMaterial.
    if (!v || HERO_INT(v, "mi_OnSpecialMaterial"))
        return;
    float& last = HERO_FLOAT(v, "mt_TrailTime");
    OBJ_tdst_GameObject* generator = SCR_pst_ObjectOfKey(ArcGeneratorKey);
    if (!generator || !Due(HERO_FLOAT(v, "mt_OnSpecialMaterial"), last))
        return;
    last = AI_TIMEGetTime();
    AI_OBJGeneratorSetParam(generator, 23, PosOf(g.pst_Object).z);
    AI_OBJGeneratorSetParam(generator, 1, 0.2f);
    ArcElement(generator, Obj(v, HeroVar("mo_FootObjects"), static_cast<uint32_t>(AI_MATHRandomInt(0, 2))));
}

void fn_PushInRandomDirection(OBJ_tdst_GameObject* hero, float vertical, float horizontal)
{
    if (!hero)
        return;
    const float angle = AI_MATHRandomFloat(0.0f, 6.283185f);
    // The angle covers a full circle, and horizontal is the length of the flat part whatever the
    // angle; vertical goes into z unchanged.
    MATH_tdst_Vector speed = {horizontal * std::cos(angle), horizontal * std::sin(angle), vertical};
    AI_DYNSetSpeed(hero, &speed);
}

void fn_fGetRopeDistanceFactor(OBJ_tdst_GameObject* hero, float* out, OBJ_tdst_GameObject* rope)
{
    *out = 0.3f;
    if (!hero || !rope)
        return;
    // The clamp keeps the result between 0.3 and 1.0, and 0.3 is also the answer without hero or
    // rope.
    const float length = std::clamp(AI_MDFRopeGetLength(rope), 3.0f, 10.0f);
    const MATH_tdst_Vector a = PosOf(hero), b = PosOf(rope);
    // The straight distance is limited by the rope: with length 8, a distance of 5 gives 0.5, 9
    // gives 0.8, and 2 is raised to 3 and gives 0.3.
    const float d = std::sqrt((a.x - b.x) * (a.x - b.x) + (a.y - b.y) * (a.y - b.y) + (a.z - b.z) * (a.z - b.z));
    *out = (d > length ? length : std::max(d, 3.0f)) / 10.0f;
}

void fn_NotifyCompanion(OBJ_tdst_GameObject* hero, int32_t id, OBJ_tdst_GameObject* second)
{
    fn_SendCompanionMessage(hero, id, second);
}
