// The ledge grab from the air: a ledge, beam or swing pole within reach of
// the hero's hands is caught while he jumps, falls or runs along a wall,
// with the hang variant, its action and where the hands go; after a long
// fall he slams into the wall instead. And the body-room test of a hang.
#include "AIcompiled.h"
#include "AIfunctions_act.h"
#include "AIfunctions_ai.h"
#include "AIfunctions_col.h"
#include "AIfunctions_dyn.h"
#include "AIfunctions_math.h"
#include "AIfunctions_obj.h"
#include "AIfunctions_snd.h"
#include "AIfunctions_vecops.h"
#include "AItime.h"
#include "HeroAir.h"
#include "HeroEdges.h"
#include "HeroKeys.h"
#include "HeroPrivate.h"
#include "HeroProcs.h"
#include "PulseRequests.h"
#include "SCRguard.h"
#include "SCRresolve.h"
#include "SwingPole.h"

#include <algorithm>
#include <cmath>

using namespace AI_VecOps;

namespace
{
// Each call of fn_bGrabEdgeInAir looks in a box around the hero for the nearest grabbable edge and
// records its owner, direction, height and the depth of his fall in an Edge. Too deep a fall goes
// straight to Slam; otherwise height, timing and owner can still reject the edge before EnterBeam,
// GrabPole or GrabLedge takes it, in that order. These handlers compute a body position from the
// edge point and write the behaviour class, state and hang object into the hero's variables, which
// later states read. GrabLedge may still refuse, because it alone tests for body room. Resolve
// must run before any of them, since it fills the cached models and routines.
constexpr MATH_tdst_Vector Zero = {0, 0, 0};
constexpr MATH_tdst_Vector Up = {0, 0, 1};
constexpr int32_t HangClass = 7;
constexpr int32_t BeamClass = 15;
constexpr int32_t KnockedFlag = 0x40000000;
// Any one of these bits makes an edge type one: it gets the shorter hang length, hang type 1 and
// its own actions, and it is never treated as a swing pole.
constexpr int32_t TypeOneEdges = 0x442403;
constexpr int32_t SecondOfPair = 0x4f9400;
constexpr int32_t SoundGroupEffects = 2;
constexpr uint32_t SoundSlam = 0xf00f0043;
// The same key that HeroHeldObject.cpp uses for its box model; edges owned by such an object are
// tested with a hang length of 2.0 instead of 1.5.
constexpr uint32_t HighReachModel = 0xb6002471;
constexpr float SlamFall = 7.0f;

// Indices into g_Refs, so the order here has to match the order of that table's initialisers.
enum Ref : uint32_t
{
    Marker,
    Pulse,
};
SCR_tdst_ObjectRef g_Refs[] = {{Edge_C_GrabMarker}, {LEV_C_PulseObjectKey}};
uint32_t g_ul_Stamp = 0;
AI_tdst_Model* g_HighReach = nullptr;
AI_tdst_Model* g_SwingPole = nullptr;
AI_tdst_Function* g_Beam = nullptr;
AI_tdst_Function* g_Hang = nullptr;
AI_tdst_Function* g_PoleSwing = nullptr;

// The lookups by key are repeated only when the references were refreshed; on other calls the
// cached pointers stand.
void Resolve()
{
    if (!Hero_b_RefreshRefs(g_Refs, &g_ul_Stamp))
        return;
    g_HighReach = SCR_pst_ModelOfKey(HighReachModel);
    g_SwingPole = SCR_pst_ModelOfKey(IO_C_SwingPoleModel);
    g_Beam = AI_pst_FunctionOfKey(Hero_C_Key_Varek_Beam);
    g_Hang = AI_pst_FunctionOfKey(Hero_C_Key_Varek_Hang);
    g_PoleSwing = AI_pst_FunctionOfKey(Hero_C_Key_Varek_PoleSwing);
}

// A missing owner or a model that did not resolve both count as "no", so callers need no null test
// of their own.
bool HasModel(OBJ_tdst_GameObject* o, AI_tdst_Model* m)
{
    return o && m && AI_AIHasModel(o, m);
}

void PulseOf(float duration, float a, float b)
{
    fn_AddVibrationRequest(g_Refs[Pulse].pst_Object, 1, duration, a, b);
}

// Turns a direction that could point either way so that it agrees with where he looks; one at a
// right angle to his sight is kept as it is.
MATH_tdst_Vector AlongSight(const MATH_tdst_Vector& d, const MATH_tdst_Vector& sight)
{
    return Dot(d, sight) < 0.0f ? Scaled(d, -1.0f) : d;
}

// What the edge at the hands is, as the grab sees it.
struct Edge
{
    // Valid only while line event set 0 still holds the first search; the handlers therefore work
    // from the copies below and not from the index.
    int32_t index = -1;
    int32_t flags = 0;
    OBJ_tdst_GameObject* owner = nullptr;
    // For a ledge, dir points away from the wall to the side where the body hangs, so he faces
    // along -dir; p is the point his hands go to.
    MATH_tdst_Vector dir = Zero, p = Zero, e0 = Zero, e1 = Zero;
    bool facingOut = true, behind = false, parallel = false;
    float fall = 0.0f, h = 0.0f, speed = 2.0f;
};

// Closing steps of a ledge grab. GrabPole does not use it, because it clears the pending hang
// shift only for some actions.
void Commit(OBJ_tdst_GameObject* hero, char* v)
{
    fn_RecordTransitionStart(hero, 1, 1);
    PulseOf(0.1f, 140.0f, 140.0f);
    HERO_INT(v, "mi_HangShiftPending") = HERO_INT(v, "mi_HangShiftCount") = 0;
    HERO_INT(v, "mi_BehaviourClass") = HangClass;
}

// Stops him dead and turns him to the wall. It returns 1 like a real grab, so the caller treats
// the edge as dealt with although he holds nothing.
int32_t Slam(OBJ_tdst_GameObject* hero, char* v, const Edge& e)
{
    AI_SNDPlay(hero, SoundGroupEffects, SoundSlam);
    HERO_INT(v, "mi_NoDeathSound") = 0;
    HERO_FLOAT(v, "mt_LastBump") = AI_TIMEGetTime();
    PulseOf(0.15f, 180.0f, 180.0f);
    AI_ACTSetActionEx(hero, 399, 73, 16, 4);
    MATH_tdst_Vector still = Zero;
    AI_DYNSetSpeed(hero, &still);
    const MATH_tdst_Vector facing = Scaled(e.dir, -1.0f);
    AI_OBJSetUpAndSight(hero, &facing, &Up);
    return 1;
}

// Puts him on top of the beam, heading whichever way along it is closer to his sight.
int32_t EnterBeam(OBJ_tdst_GameObject* hero, char* v, const Edge& e)
{
    MATH_tdst_Vector probe = e.p;
    probe.z += 0.5f;
    fn_ProbeWallMaterial(hero, &probe, &Zero, 1);
    fn_EmitLandingParticles(hero, &e.p, e.fall);
    fn_StopOverlayIfActive(hero, 0);
    fn_AttachToCarrier(hero, e.owner);
    const MATH_tdst_Vector along = AlongSight(Hero_st_Flat(Sub(e.e1, e.e0)), Edge_st_Sight(hero));
    int32_t action = 335;
    // Action 333 wins over the fall depth. Otherwise a drop of 2.9 gives 334, while 3.0 or more
    // gives 335 and also sends the companion message.
    if (HERO_INT(v, "mi_RecordedAction") == 333)
        action = 323;
    else if (e.fall < 3.0f)
        action = 334;
    else
        fn_SendCompanionMessage(hero, 354, nullptr);
    PulseOf(0.1f, 140.0f, 140.0f);
    fn_SetNbBhv_OrientToObjectTransitions(hero, 1);
    fn_TransitionToBhv_OrientToObject(hero, 0, &e.p, &along, &Up, 0.1f, action, 0, g_Beam, -2);
    fn_RecordTransitionStart(hero, 1, 1);
    fn_SetReferenceBlendMode(hero, 1, 10.0f, 0.0f);
    fn_PlayReaction(hero, 3, 0, 1.0f);
    fn_PlayExpression(hero, 0, 1.0f);
    AI_COLChangeZoneFlags(hero, 0x20, 0x200);
    // fn_ProcessBeamHit passes the same flag in the other argument when he leaves the beam; the
    // two calls must stay mirrored.
    AI_DYNChangeFlags(hero, KnockedFlag, 0);
    MATH_tdst_Vector down = {0, 0, -1};
    AI_DYNSetUserVector(hero, &down);
    HERO_INT(v, "mi_BehaviourClass") = BeamClass;
    HERO_INT(v, "mi_State") = 1501;
    HERO_OBJ(v, "mo_HangObject") = nullptr;
    HERO_INT(v, "mi_BeamFlag") = 0;
    return 1;
}

// Decides between swinging and merely hanging from how fast he crosses the pole, then moves the
// body so that the hands meet the grab point.
int32_t GrabPole(OBJ_tdst_GameObject* hero, char* v, const Edge& e)
{
    fn_AttachToCarrier(hero, e.owner);
    fn_SetHangType(hero, 0x10);
    const int32_t hangAction = HERO_INT(v, "mi_HangAction");
    const int32_t current = HERO_INT(v, "mi_RecordedAction");
    int32_t action = 359;
    bool swing = true;
    // Coming from action 150 or 48 he goes directly into the stored hang action, without the speed
    // test below.
    if (current == 150 || current == 48)
    {
        action = hangAction;
        swing = false;
        HERO_INT(v, "mi_HangShiftPending") = HERO_INT(v, "mi_HangShiftCount") = 0;
    }
    const MATH_tdst_Vector sight = Edge_st_Sight(hero);
    const MATH_tdst_Vector dir = AlongSight(e.dir, sight);
    if (action != hangAction)
    {
        MATH_tdst_Vector speed;
        AI_DYNGetSpeed(hero, &speed);
        // His speed across the pole: what is left of it without the part
        // along the pole's axis.
        const MATH_tdst_Vector flat = {speed.x, speed.y, 0.0f}, axis = Unit({-dir.y, dir.x, 0.0f});
        // With dir (1,0) and speed (3,4,-2) the axis is (0,1); taking away the 4 along it leaves a
        // crossing speed of 3.
        const float crossing = Length(Sub(flat, Scaled(axis, Dot(flat, axis))));
        swing = crossing > 1.0f;
        // Above 1.0 he swings with 359. At 0.8 he hangs with 181 and at 0.3 with 180.
        action = swing ? 359 : crossing > 0.5f ? 181 : 180;
    }
    // A reference into the hero's variables: the assignment stores the offset for later states as
    // well as for the sum below.
    MATH_tdst_Vector& offset = HERO_VEC(v, "mv_HandOffset");
    offset = {0, -0.05f, 2.4f};
    HERO_INT(v, "mi_State") = 1073;
    AI_COLActivateZones(hero, 0, 0x13);
    AI_COLChangeZoneFlags(hero, 0x20, 0x200);
    MATH_tdst_Vector worldOffset;
    AI_MATHVecLocalToWorld(hero, &offset, &worldOffset);
    // The body goes where the hand offset, turned into world axes, lands exactly on the edge
    // point.
    const MATH_tdst_Vector g = Sub(e.p, worldOffset);
    HERO_INT(v, "mi_SwingMode") = -1;
    HERO_INT(v, "mi_SwingPressSeen") = 1;
    HERO_INT(v, "mi_SwingLastItem") = HERO_INT(v, "mi_SwingJumpHeld") = HERO_INT(v, "mi_SwingPumpCount") = 0;
    HERO_FLOAT(v, "mf_WalkBlend") = 0.0f;
    AI_ACTResetChannels(hero);
    fn_StopOverlayIfActive(hero, 0);
    fn_SetNbBhv_OrientToObjectTransitions(hero, 1);
    if (swing)
    {
        HERO_INT(v, "mi_SwingBoostFlag") = 0;
        fn_TransitionToBhv_OrientToObject(hero, 0, &g, &dir, &Up, 0.1f, action, 1, g_PoleSwing, 348);
    }
    else
        fn_TransitionToBhv_OrientToObject(hero, 0, &g, &dir, &Up, 0.1f, action, 0, g_Hang, -2);
    fn_RecordTransitionStart(hero, 1, 1);
    // The top bit does not fit a signed 32-bit constant, so it is set in unsigned arithmetic and
    // the result cast back.
    if (action == hangAction)
        AI_ACTSetActionEx(hero, static_cast<int32_t>(static_cast<uint32_t>(hangAction) | 0x80000000u), 151, 16, 4);
    // The owner is kept as hang object only if it has the swing pole model; the else branch takes
    // it back for anything else, a null owner included.
    HERO_OBJ(v, "mo_HangObject") = e.owner;
    if (HasModel(e.owner, g_SwingPole))
        fn_SetGrabType(e.owner, swing ? 1 : 2);
    else
        HERO_OBJ(v, "mo_HangObject") = nullptr;
    PulseOf(0.1f, 140.0f, 140.0f);
    if (e.fall > 3.0f)
        fn_SendCompanionMessage(hero, 354, nullptr);
    HERO_INT(v, "mi_BehaviourClass") = HangClass;
    return 1;
}

// Chooses the hang variant, checks the room for it and only then moves him. The Edge comes by
// value because its direction may be flipped on the way.
int32_t GrabLedge(OBJ_tdst_GameObject* hero, char* v, Edge e, float reach)
{
    const bool typeOne = (e.flags & TypeOneEdges) != 0;
    fn_SetHangType(hero, typeOne ? 1 : 2);
    const bool walled = (e.flags & Edge_C_WallBacked) != 0;
    const bool recentRelease = AI_TIMEGetTime() - HERO_FLOAT(v, "mt_LastHangRelease") < 0.4f;
    // Type-one edges use the reach given by the owner's model; all others need 2.5 of free height
    // below the hands.
    const float length = typeOne ? reach : 2.5f;
    MATH_tdst_Vector& offset = HERO_VEC(v, "mv_HandOffset");
    int32_t action = 0, room = 0;
    bool quick = false, shift = true;
    // Selects a hang in front of the wall. It returns false before touching action, offset or
    // state, so a refusal leaves those as they were.
    auto high = [&](bool low)
    {
        if (!e.facingOut || !fn_bHasRoomToHang(hero, &room, &e.p, &e.dir, length))
            return false;
        if (typeOne)
            action = low ? 182 : 179;
        else
            action = low ? 183 : (e.flags & SecondOfPair) ? 181 : 180;
        offset = typeOne ? MATH_tdst_Vector{0, -0.5f, 1.4f} : MATH_tdst_Vector{0, 0, 2.4f};
        HERO_INT(v, "mi_State") = 1073;
        return true;
    };
    // A wall-backed edge must face him. An open one must lie in front of him, unless he let go of
    // a hang less than 0.4 s ago. The rest goes to the branch for edges caught from the far side.
    if ((!walled || e.facingOut) && (walled || !e.behind || recentRelease))
    {
        // Edges at least 0.2 above his position are hung from. Some type-one edges are hung from
        // at any height.
        const bool highEdge = e.h >= 0.2f || (typeOne && (e.flags & 0x442000));
        if (highEdge)
        {
            // At h = 1.0 this picks the low actions, 182 or 183; at h = 1.8 it picks 179, 180 or
            // 181.
            if (!high(e.h < 1.4f))
                return 0;
        }
        else
        {
            if (!fn_bIsSpaceFreeAhead(hero, &e.p, &e.dir) || !e.facingOut)
                return 0;
            // Getting onto a low edge needs a fall of at most 3.1 and free room above. Action 396,
            // which fn_ProcessMeeleeWeaponHits uses to knock him off a column, also forces the
            // hang.
            if (e.fall > 3.1f || HERO_INT(v, "mi_RecordedAction") == 396 || !fn_bIsSpaceFreeAbove(hero, &e.p, &e.dir))
            {
                if (!high(true))
                    return 0;
                quick = !typeOne;
            }
            else
            {
                if (e.behind && !walled && !(e.flags & Edge_C_Beam))
                    return 0;
                action = walled ? 185 : 184;
                // With no hand offset the target is the edge point itself, apart from the 0.15
                // trim below, and the collision zones stay unshifted.
                offset = Zero;
                HERO_INT(v, "mi_State") = 1071;
                shift = false;
            }
        }
    }
    else
    {
        // A one-sided edge is accepted here only if it does not face him, for example a ledge
        // whose outward side he is looking along.
        const bool reversible = (e.flags & Edge_C_Reversible) != 0;
        if ((!reversible && e.facingOut) || (reversible && !e.behind))
            return 0;
        const MATH_tdst_Vector along = AlongSight(e.dir, Edge_st_Sight(hero));
        if (!fn_bHasRoomToHang(hero, &room, &e.p, &along, length))
            return 0;
        action = typeOne ? 186 : (e.flags & SecondOfPair) ? 188 : 187;
        offset = typeOne ? MATH_tdst_Vector{0, -0.5f, 1.4f} : MATH_tdst_Vector{0, 0, 2.4f};
        HERO_INT(v, "mi_State") = 1073;
    }
    if (shift)
    {
        const MATH_tdst_Vector zoneShift = {0, 0.3f, 0};
        fn_ShiftCollisionZones(hero, &zoneShift, 0.5f);
    }
    // These edges hold the body 0.15 further out: a type-one offset of -0.5 becomes -0.65. The
    // first test wants exactly this flag value, the second any of its bits.
    if ((!typeOne && e.flags == 0x80000) || (typeOne && (e.flags & 0x400400)))
        offset.y -= 0.15f;
    if (!typeOne)
        AI_COLActivateZones(hero, 0, 0x12);
    // A pillar close to the grab point is caught instead.
    AI_COLLineEvtFindInSphereWorld(hero, 0, &e.p, 0.7f);
    if (AI_COLLineEvtFindNearest(hero, 0, &e.p, Edge_C_Segment, 0x10) >= 0 && fn_bTryGrabColumn(hero, 0))
    {
        fn_SnapSword(hero, 0, 3);
        fn_SetWeaponActivation(hero, 0, 0);
        // Undoes the zone shift made above, which belongs to the ledge hang and not to the column.
        fn_ShiftCollisionZones(hero, &Zero, 0.5f);
        return 1;
    }

    if (!(e.owner && AI_OBJTestExtFlagsA(e.owner, 0x20)))
        fn_AttachToCarrier(hero, e.owner);
    AI_COLChangeZoneFlags(hero, 0x20, 0x200);
    const MATH_tdst_Vector pos = Edge_st_Position(hero);
    const float dist = Length(Sub(Add(pos, offset), e.p));
    // 0.2 s stays in force for a quick catch or after action 268. Otherwise the time follows from
    // the distance at twice his speed, and as e.speed is at least 2 that is never below 4.
    float time = 0.2f;
    if (quick)
        AI_COLActivateZones(hero, 0, 0x13);
    else if (HERO_INT(v, "mi_RecordedAction") != 268)
        time = fn_fGetTimeToTravelAtSpeed(hero, dist, 2.0f * e.speed);
    time = std::max(time, 0.05f);
    MATH_tdst_Vector probe = Sub(e.p, Scaled(e.dir, 0.1f));
    probe.z += 0.5f;
    fn_ProbeWallMaterial(hero, &probe, &Zero, 1);
    fn_EmitLandingParticles(hero, &e.p, e.fall);
    MATH_tdst_Vector ground = Add(e.p, Scaled(e.dir, 0.5f));
    ground.z -= 1.0f;
    fn_ProbeGroundMaterial(hero, &ground, 1);
    MATH_tdst_Vector target = e.p;
    int32_t flag = 1;
    // Actions 186 to 188 carry him past the edge in the direction he looks. The target keeps the
    // edge's height here and the other branch alone lowers it.
    if (action >= 186 && action <= 188)
    {
        // Once dir opposes his sight, facing along -dir keeps his present heading.
        if (Dot(e.dir, Edge_st_Sight(hero)) >= 0.0f)
            e.dir = Scaled(e.dir, -1.0f);
        // Both forms give 0.5 for the plain offsets: 186 has it in offset.y already, while 187 and
        // 188 start from 0 and need it added.
        target = Sub(target, Scaled(e.dir, action == 186 ? -offset.y : 0.5f - offset.y));
        time = 0.1f;
        flag = 0;
    }
    else
    {
        // For a type-one edge at height 10 with offset (0, -0.5, 1.4) he ends 0.5 out from the
        // wall at height 8.6.
        target = Add(target, Scaled(e.dir, -offset.y));
        target.z -= offset.z;
    }
    fn_StopOverlayIfActive(hero, 0);
    fn_SnapSword(hero, 0, 3);
    fn_SetNbBhv_OrientToObjectTransitions(hero, 1);
    const MATH_tdst_Vector facing = Scaled(e.dir, -1.0f);
    fn_TransitionToBhv_OrientToObject(hero, 0, &target, &facing, &Up, time, action, flag, g_Hang, -2);
    fn_SendCompanionMessage(hero, 354, nullptr);
    HERO_OBJ(v, "mo_HangObject") = nullptr;
    Commit(hero, v);
    return 1;
}
} // namespace

// Tests the hanging body as three spheres of radius 0.48 in a column beside the edge. Both the
// return value and *out carry the answer, and *out is 0 on every refusal.
int32_t fn_bHasRoomToHang(OBJ_tdst_GameObject* hero, int32_t* out, const MATH_tdst_Vector* grab,
                          const MATH_tdst_Vector* side, float f_HangLength)
{
    *out = 0;
    SCR_tdst_ProcGuard guard(hero);
    if (!guard)
        return 0;
    // At 0.68 out, the spheres stay 0.2 clear of the edge, so the wall he hangs on does not count
    // as an obstacle.
    const MATH_tdst_Vector q = Add(*grab, Scaled(*side, 0.68f));
    // For length 1.5 the centres lie 0.28, 0.65 and 1.02 below the hands, and the lowest sphere
    // ends exactly 1.5 down. At 2.5 the neighbouring spheres still overlap.
    const float shoulders = q.z - 0.28f, feet = grab->z - (f_HangLength - 0.48f);
    for (float z : {shoulders, feet, 0.5f * (shoulders + feet)})
    {
        MATH_tdst_Vector centre = {q.x, q.y, z};
        uint32_t found[4];
        if (AI_COLCollectObjectsNearColMaps(hero, found, &centre, 0.48f, 0, 0, 2, 3, 4) > 0)
            return 0;
    }
    return *out = 1;
}

namespace
{
// Whether a sphere touches no collision map.
bool SphereFree(OBJ_tdst_GameObject* hero, MATH_tdst_Vector centre, float radius)
{
    uint32_t found[4];
    return AI_COLCollectObjectsNearColMaps(hero, found, &centre, radius, 0, 0, 2, 3, 4) <= 0;
}
} // namespace

// Room for the body on a low edge: a sphere of 0.3 at 0.6 along the way.
int32_t fn_bIsSpaceFreeAhead(OBJ_tdst_GameObject* hero, const MATH_tdst_Vector* point,
                             const MATH_tdst_Vector* direction)
{
    SCR_tdst_ProcGuard guard(hero);
    if (!guard)
        return 0;
    return SphereFree(hero, Add(*point, Scaled(*direction, 0.6f)), 0.3f) ? 1 : 0;
}

// Room to stand up on it: a sphere of 0.4 at 0.6 above the point and
// nothing in the 1.2 m straight up from there.
int32_t fn_bIsSpaceFreeAbove(OBJ_tdst_GameObject* hero, const MATH_tdst_Vector* point, const MATH_tdst_Vector*)
{
    SCR_tdst_ProcGuard guard(hero);
    if (!guard)
        return 0;
    MATH_tdst_Vector centre = {point->x, point->y, point->z + 0.6f};
    if (!SphereFree(hero, centre, 0.4f))
        return 0;
    // The ray starts at the sphere's centre, so the space is checked up to 1.8 above the edge
    // point.
    MATH_tdst_Vector up = {0.0f, 0.0f, 1.2f};
    return AI_COLRayCastVector(hero, &centre, &up, -1, 0, 0, 1) ? 0 : 1;
}

// Returns 1, also through *out, when the edge was acted on, and 0 when he should go on falling.
int32_t fn_bGrabEdgeInAir(OBJ_tdst_GameObject* hero, int32_t* out)
{
    *out = 0;
    SCR_tdst_ProcGuard guard(hero);
    if (!guard)
        return 0;
    Resolve();
    char* v = guard.Vars();
    const float now = AI_TIMEGetTime();
    // A blow that knocks him off a column sets this time too, so he cannot catch anything for the
    // next 0.35 s.
    if (now - HERO_FLOAT(v, "mt_LastRelease") < 0.35f)
        return 0;
    // In his own axes, where forward is -y: 0.7 ahead, 0.5 behind, 0.3 to each side, and from just
    // under his position to 2.5 above.
    MATH_tdst_Vector lo = {-0.3f, -0.7f, -0.1f}, hi = {0.3f, 0.5f, 2.5f};
    if (AI_COLLineEvtFindInBox(hero, 0, &lo, &hi) <= 0)
        return 0;
    const MATH_tdst_Vector pos = Edge_st_Position(hero), sight = Edge_st_Sight(hero);
    MATH_tdst_Vector at = pos;
    Edge e;
    e.index = AI_COLLineEvtFindNearest(hero, 0, &at, Edge_C_Segment, Edge_C_Grabbable);
    if (e.index < 0)
        return 0;
    e.flags = AI_COLLineEvtGetFlags(hero, 0, e.index);
    e.owner = AI_COLLineEvtGetObject(hero, 0, e.index);
    AI_COLLineEvtGetEnds(hero, 0, e.index, &e.e0, &e.e1);
    // Measured from the tracked start height: starting at 12 and now at 4 gives 8, enough to slam.
    // It is negative while he is above the start, and 0 if no fall is tracked.
    e.fall = HERO_INT(v, "mi_FallTracked") ? HERO_FLOAT(v, "mf_JumpStartHeight") - pos.z : 0.0f;
    AI_COLLineEvtGetDirection(hero, 0, e.index, &e.dir);
    const bool reversible = (e.flags & Edge_C_Reversible) != 0;
    e.facingOut = reversible || Dot(e.dir, sight) <= 0.0f;
    // This first point, nearest to a spot 1.0 above his position, serves the front and behind
    // tests only; it is replaced further down.
    MATH_tdst_Vector hands = pos;
    hands.z += 1.0f;
    AI_COLLineEvtGetNearestPointTo(hero, 0, e.index, &hands, &e.p);
    Edge_PlaceMarker(g_Refs[Marker].pst_Object, e.p);
    const MATH_tdst_Vector offset = Sub(e.p, pos);
    MATH_tdst_Vector local;
    AI_MATHVecWorldToLocal(hero, &offset, &local);
    const bool pole = e.flags == Edge_C_SwingPole;
    const int32_t current = AI_ACTGetCurrentAction(hero);
    if (pole && (current == 356 || current == 357) && AI_ACTGetCurrentItem(hero) == 0 &&
        AI_ACTGetPlayerFrame(hero, 0) < 3.0f)
        return 0;
    // Less than 0.2 ahead already counts as behind; a pole may be up to 0.1 behind him. An edge
    // behind is refused if it is more than 0.2 up.
    if (local.y > (pole ? 0.1f : -0.2f))
    {
        e.behind = true;
        if (local.z > 0.2f)
            return 0;
    }
    if (reversible)
    {
        MATH_tdst_Vector toEdge = Hero_st_Flat(offset);
        if (AI_MATHVecIsZeroTol(&toEdge, 0.0001f))
            toEdge = sight;
        // A two-sided edge is turned to point back at him. Standing at the origin with the edge at
        // (1,0), a dir of (1,0) becomes (-1,0).
        if (Dot(e.dir, toEdge) > 0.0f)
            e.dir = Scaled(e.dir, -1.0f);
    }
    const MATH_tdst_Vector edgeLine = Sub(e.e1, e.e0);
    const float angle = AI_MATHVecAngle(&edgeLine, &sight);
    // Within 20 degrees of his sight, counting either direction of the line.
    e.parallel = angle < 0.349066f || angle > 2.792527f;
    // The final grab point, taken from his own position; e.h and all handlers use this one.
    AI_MATHClosestPointOnSegmentMargin(&pos, &e.e0, &e.e1, 0.5f, &e.p);
    Edge_PlaceMarker(g_Refs[Marker].pst_Object, e.p);
    // Stored before the tests that follow, so it changes even if this edge is then rejected.
    HERO_VEC(v, "mv_LedgeDirection") = e.dir;
    e.speed = std::max(AI_DYNGetSpeedNorm(hero), 2.0f);
    MATH_tdst_Vector speed;
    AI_DYNGetSpeed(hero, &speed);
    e.h = e.p.z - pos.z;
    // Comes before the height and timing tests, so a long fall ends here even at an edge those
    // would refuse.
    if (e.fall > SlamFall)
        return *out = Slam(hero, v, e);
    const int32_t recorded = HERO_INT(v, "mi_RecordedAction");
    // Refused are edges above 2.0 (except from action 150), those under 0.1 during the hang drop,
    // those under 0.2 while he rises, those over 1.2 just after a launch, and owners with flag 8.
    if ((e.h > 2.0f && recorded != 150) || (e.h < 0.1f && recorded == HERO_INT(v, "mi_HangDropAction")) ||
        (e.h < 0.2f && speed.z > 0.0f) || (e.h > 1.2f && now - HERO_FLOAT(v, "mt_LastLaunch") < 0.3f) ||
        (e.owner && AI_OBJTestExtFlagsA(e.owner, 8)))
        return 0;
    const float reach = HasModel(e.owner, g_HighReach) ? 2.0f : 1.5f;
    if (e.flags & Edge_C_Beam)
    {
        if (AI_ACTTestCurrentItemFlags(hero, 8))
            return 0;
        // A beam is walked on only if it runs along his sight practically at his own height;
        // otherwise it is tried as a pole or ledge.
        if (e.parallel && e.h < 0.02f)
            return *out = EnterBeam(hero, v, e);
    }
    if (!(e.flags & TypeOneEdges) && (e.flags & Edge_C_SwingPole))
    {
        if (AI_ACTTestCurrentItemFlags(hero, 8))
            return 0;
        return *out = GrabPole(hero, v, e);
    }
    return *out = GrabLedge(hero, v, e, reach);
}

// The names the hang and air states know these by.
int32_t fn_bIsCornerFree(OBJ_tdst_GameObject* hero, int32_t* out, const MATH_tdst_Vector* grab,
                         const MATH_tdst_Vector* side, float f_HangLength)
{
    return fn_bHasRoomToHang(hero, out, grab, side, f_HangLength);
}

int32_t fn_bTryCatchLedge(OBJ_tdst_GameObject* hero, int32_t* out)
{
    return fn_bGrabEdgeInAir(hero, out);
}
