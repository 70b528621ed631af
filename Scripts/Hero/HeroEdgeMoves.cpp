// The hero's moves at edges while he stands or runs: climbing down to hang
// from the edge he reaches, jumping down a long drop, stopping at the edge,
// stepping onto a narrow edge or a beam, climbing up a ledge ahead, and
// drinking at a water edge.
#include "AIcompiled.h"
#include "AIfunctions_act.h"
#include "AIfunctions_ai.h"
#include "AIfunctions_col.h"
#include "AIfunctions_dyn.h"
#include "AIfunctions_math.h"
#include "AIfunctions_msg.h"
#include "AIfunctions_obj.h"
#include "AIfunctions_vecops.h"
#include "AItime.h"
#include "HeroEdges.h"
#include "HeroKeys.h"
#include "HeroMessages.h"
#include "HeroPrivate.h"
#include "HeroProcs.h"
#include "IOManager.h"
#include "ObjectsProcs.h"
#include "SCRguard.h"
#include "SCRresolve.h"

#include <cmath>

using namespace AI_VecOps;

namespace
{
// Decides which move an edge near the hero starts, and hands him over to the routine that carries
// it on. Each entry point guards the hero's variables, refreshes the shared object and routine
// references, and then searches for edges into a numbered list on the hero. The chosen edge is
// just an index into that list, so a new search of the same list would make it stale. Most moves
// end in an orientation step that brings him to a target point and facing before the next routine
// takes over; climbing up a ledge changes the current track directly. The behaviour class, state
// and move fields are written along with the start, so they must stay in agreement with it.
constexpr MATH_tdst_Vector Zero = {0, 0, 0};
constexpr MATH_tdst_Vector Up = {0, 0, 1};
constexpr int32_t AirClass = 4;
constexpr int32_t HangClass = 7;
constexpr int32_t EdgeWalkClass = 8;
constexpr int32_t BeamClass = 15;
constexpr int32_t SheatheAction = 437;
constexpr int32_t KnockedFlag = 0x40000000;
constexpr int32_t ClimbDownEdges = 0x43e00f;
// The bits 0xa are the ones StepOntoEdge takes for a narrow edge; an edge found through the other
// bits has to be a beam or it is refused.
constexpr int32_t SteppingEdges = 0x8040a;
constexpr int32_t WaterEdge = 0x200000;
constexpr int32_t WaterMaterial = 53;
// Least drop, in units, for leaving an edge by hanging, jumping or stopping; lower ones are left
// to the ordinary movement. In move mode 2 the larger limit below applies instead.
constexpr float JumpDownDrop = 3.1f;
constexpr float RunJumpDownDrop = 8.75f;

// These values index g_Refs, so both lists must keep the same order.
enum Ref : uint32_t
{
    RayObject,
    Marker,
    Camera,
    IOManager,
};
SCR_tdst_ObjectRef g_Refs[] = {
    {Hero_C_RayTestObject}, {Edge_C_GrabMarker}, {Hero_C_CameraManager}, {IO_C_ManagerKey}};
uint32_t g_ul_Stamp = 0;
AI_tdst_Function* g_Hang = nullptr;
AI_tdst_Function* g_Beam = nullptr;
AI_tdst_Function* g_EdgeWalk = nullptr;
AI_tdst_Function* g_Drink = nullptr;
AI_tdst_Function* g_ForcedStep = nullptr;
AI_tdst_Function* g_Settle = nullptr;

// The routine pointers are looked up again only when the object references were refreshed. Entry
// points call this before they touch g_Refs or start a routine.
void Resolve()
{
    if (!Hero_b_RefreshRefs(g_Refs, &g_ul_Stamp))
        return;
    g_Hang = AI_pst_FunctionOfKey(Hero_C_Key_Varek_Hang);
    g_Beam = AI_pst_FunctionOfKey(Hero_C_Key_Varek_Beam);
    g_EdgeWalk = AI_pst_FunctionOfKey(Hero_C_Key_Varek_EdgeWalk);
    g_Drink = AI_pst_FunctionOfKey(Hero_C_Key_Varek_Drink);
    g_ForcedStep = AI_pst_FunctionOfKey(Hero_C_Key_Varek_ForcedStep);
    g_Settle = AI_pst_FunctionOfKey(Hero_C_Key_Varek_SettleOnLedge);
}

// The length of the ray vector is its reach. The hit stays with the ray object, and DropBelow
// reads the point and normal back from there.
OBJ_tdst_GameObject* Ray(OBJ_tdst_GameObject* hero, MATH_tdst_Vector from, MATH_tdst_Vector ray)
{
    return AI_COLRayCastVectorEx(g_Refs[RayObject].pst_Object, &from, &ray, AI_COLGetZoneFlags(hero), 0, 1, 0, 0,
                                 hero);
}

// The count alone matters and the found objects are dropped. The last argument matches the size of
// the array.
bool SphereTouches(OBJ_tdst_GameObject* hero, MATH_tdst_Vector centre, int32_t options)
{
    uint32_t found[4];
    return AI_COLCollectObjectsNearColMaps(hero, found, &centre, 0.4f, 0, 0, 2, options, 4) > 0;
}

// One orientation step into the next behaviour, started at once.
void Step(OBJ_tdst_GameObject* hero, const MATH_tdst_Vector* target, const MATH_tdst_Vector& facing, float time,
          int32_t action, AI_tdst_Function* state, int32_t endAction, int32_t zeroSpeed, int32_t value)
{
    // The number of steps is set first, then step 0 is filled, and the start is recorded last.
    fn_SetNbBhv_OrientToObjectTransitions(hero, 1);
    fn_TransitionToBhv_OrientToObject(hero, 0, target, &facing, &Up, time, action, 0, state, endAction);
    fn_RecordTransitionStart(hero, zeroSpeed, value);
}

// The drop below the point just past the edge: 100 with nothing below,
// 10 where no standing is (steep, slippery, or a walled ledge far down).
float DropBelow(OBJ_tdst_GameObject* hero, const MATH_tdst_Vector& near, const MATH_tdst_Vector& dir)
{
    // Starts 0.3 past the edge and 0.5 above it, so 10.5 downwards reaches 10 units below the
    // edge. Ground slightly higher than the edge is still hit and gives a negative drop.
    MATH_tdst_Vector from = Add(near, Scaled(dir, 0.3f));
    from.z += 0.5f;
    if (!Ray(hero, from, {0, 0, -10.5f}))
        return 100.0f;
    OBJ_tdst_GameObject* caster = g_Refs[RayObject].pst_Object;
    MATH_tdst_Vector hit, normal;
    AI_COLGetRayHitPoint(caster, &hit);
    AI_COLGetRayHitNormal(caster, &normal);
    // A normal with z below 0.707107 is steeper than 45 degrees. The answer 10 exceeds both drop
    // limits, so such ground counts as a long drop even when it lies close below.
    if (normal.z < 0.707107f || (AI_COLGetReportMaterialFlags(hero, 0xffff) & 0x100))
        return 10.0f;
    // This search goes into list 1, because the caller still holds its edge as an index into list
    // 0. The box spans half a unit above and below the height of the hit, relative to the hero.
    const float dz = hit.z - Edge_st_Position(hero).z;
    MATH_tdst_Vector lo = {-0.4f, -1.0f, dz - 0.5f}, hi = {0.4f, 0.0f, dz + 0.5f};
    AI_COLLineEvtFindInBox(hero, 1, &lo, &hi);
    const int32_t below = AI_COLLineEvtFindNearest(hero, 1, &hit, Edge_C_Segment, ClimbDownEdges | Edge_C_WallBacked);
    // A wall-backed edge counts as unfit only from more than 2.5 below. At 2.0 below, the measured
    // drop is returned instead.
    if (near.z - hit.z > 2.5f && below >= 0 && (AI_COLLineEvtGetFlags(hero, 1, below) & Edge_C_WallBacked))
        return 10.0f;
    return near.z - hit.z;
}

// Works on list 0 as fn_bTryEdgeFromGround has just filled it, and runs when climbing down is
// ruled out. The stick must be pushed to at least 0.25, so a hero left standing beside a beam does
// not step onto it by himself.
int32_t StepOntoEdge(OBJ_tdst_GameObject* hero, char* v)
{
    if (HERO_FLOAT(v, "mf_StickMagnitude") < 0.25f)
        return 0;
    MATH_tdst_Vector pos = Edge_st_Position(hero);
    const int32_t i = AI_COLLineEvtFindNearest(hero, 0, &pos, Edge_C_Segment, SteppingEdges);
    if (i < 0)
        return 0;
    // The edge is oriented using the way from the hero to its first end. The ends are read afresh
    // after that, because the direction u and both targets below depend on their order.
    MATH_tdst_Vector away = Sub(Edge_st_End(hero, 0, i, 0), pos);
    AI_COLLineEvtOrient(hero, 0, i, &away);
    const MATH_tdst_Vector e0 = Edge_st_End(hero, 0, i, 0), e1 = Edge_st_End(hero, 0, i, 1);
    const MATH_tdst_Vector u = Unit(Sub(e1, e0)), sight = Edge_st_Sight(hero);
    // 1.39624 is about 80 degrees: he has to look along the edge, not across it.
    if (AI_MATHVecAngle(&sight, &u) >= 1.39624f)
        return 0;
    const int32_t flags = AI_COLLineEvtGetFlags(hero, 0, i);
    HERO_FLOAT(v, "mt_EdgeMoveStart") = AI_TIMEGetTime();
    if (!(flags & Edge_C_Beam) && (flags & 0xa))
    {
        // side is the edge's direction turned a quarter left. With d = (1, 0, 0) it is (0, 1, 0),
        // so a hero looking along +y gets mode 198 and action 202, and one looking along -y gets
        // 197 and 203.
        const MATH_tdst_Vector d = Edge_st_Direction(hero, 0, i), side = {-d.y, d.x, 0.0f};
        const bool along = Dot(sight, side) > 0.0f;
        HERO_INT(v, "mi_MoveMode") = along ? 198 : 197;
        HERO_INT(v, "mi_BehaviourClass") = EdgeWalkClass;
        HERO_INT(v, "mi_State") = 1081;
        // His lower zones off for the step: the wall at a narrow edge's back
        // would push them, and him with them, off the edge's line.
        AI_COLActivateZones(hero, 0, 0x13);
        fn_PlaySheatheOverlay(hero, SheatheAction);
        Step(hero, &e0, u, 0.6f, along ? 202 : 203, g_EdgeWalk, -2, 0, 0);
        fn_PlayReaction(hero, 4, 1, 3.0f);
        return 1;
    }
    if (!(flags & Edge_C_Beam))
        return 0;
    MATH_tdst_Vector target;
    // The margin of 0.75 keeps the target away from the beam's ends. A narrow edge uses its first
    // end as the target instead.
    AI_MATHClosestPointOnSegmentMargin(&pos, &e0, &e1, 0.75f, &target);
    HERO_INT(v, "mi_MoveMode") = 323;
    AI_COLActivateZones(hero, 0, 0x13);
    AI_COLChangeZoneFlags(hero, 0x20, 0);
    fn_PlaySheatheOverlay(hero, SheatheAction);
    Step(hero, &target, u, 0.7f, 328, g_Beam, 323, 1, 1);
    fn_PlayReaction(hero, 3, 1, 3.0f);
    HERO_INT(v, "mi_BehaviourClass") = BeamClass;
    HERO_INT(v, "mi_State") = 1501;
    return 1;
}
} // namespace

// Tries to climb or jump down at the nearest edge, and falls back to StepOntoEdge when that edge
// is missing, too far or behind him. The return value and *out agree on each path; 1 means a move
// has started and the caller should leave his state alone.
int32_t fn_bTryEdgeFromGround(OBJ_tdst_GameObject* hero, int32_t* out, int32_t b_Force)
{
    *out = 0;
    SCR_tdst_ProcGuard guard(hero);
    if (!guard)
        return 0;
    Resolve();
    char* v = guard.Vars();
    MATH_tdst_Vector origin = Zero;
    // The centre is in the hero's own frame, so zero means his position.
    AI_COLLineEvtFindInSphere(hero, 0, &origin, 0.7f);
    MATH_tdst_Vector pos = Edge_st_Position(hero);
    const int32_t e = AI_COLLineEvtFindNearest(hero, 0, &pos, Edge_C_Segment, ClimbDownEdges);
    const bool edgeWalk = HERO_INT(v, "mi_BehaviourClass") == EdgeWalkClass;
    MATH_tdst_Vector near = pos;
    if (e >= 0)
        AI_COLLineEvtGetNearestPointTo(hero, 0, e, &pos, &near);
    const MATH_tdst_Vector sight = Edge_st_Sight(hero);
    MATH_tdst_Vector dir = e >= 0 ? Hero_st_Flat(Edge_st_Direction(hero, 0, e)) : Zero;
    // On an edge walk he faces against the edge's outward direction, so the facing test is turned
    // round for him.
    const MATH_tdst_Vector tested = edgeWalk ? Scaled(dir, -1.0f) : dir;
    // Forcing lifts the 0.15 distance limit but not the facing limit of 90 degrees. During an edge
    // walk there is no fallback to stepping on, since he is already on the edge.
    if (e < 0 || (Length(Sub(near, pos)) >= 0.15f && !b_Force) || AI_MATHVecAngle(&sight, &tested) >= 1.570796f)
        return *out = edgeWalk ? 0 : StepOntoEdge(hero, v);

    int32_t action = edgeWalk ? 201 : 115;
    bool jumpDown = false;
    if (!edgeWalk)
    {
        // A level ray half a unit up, from him to a point 0.3 past the edge. A hit means something
        // stands in the way, and no move starts.
        MATH_tdst_Vector from = pos, past = Add(near, Scaled(dir, 0.3f));
        from.z += 0.5f;
        if (Ray(hero, from, {past.x - pos.x, past.y - pos.y, 0.0f}))
            return 0;
        const float drop = DropBelow(hero, near, dir);
        const int32_t current = AI_ACTGetCurrentAction(hero);
        const int32_t mode = HERO_INT(v, "mi_MoveMode");
        // The playing action and the move mode decide what the drop leads to. Actions 42 and 60
        // jump from 3.1 on and mode 2 from 8.75 on, and forcing does not change either. In mode 2
        // a drop of 5 therefore returns 0, while one of 9 starts the jump.
        if (current == 42 || current == 60)
        {
            if (drop < JumpDownDrop)
                return 0;
            jumpDown = true;
        }
        else if (mode == 2)
        {
            if (drop < RunJumpDownDrop)
                return 0;
            jumpDown = true;
        }
        else if (!b_Force && mode != 1)
        {
            if (drop < JumpDownDrop)
                return 0;
            // Reached unforced, outside modes 1 and 2. The sphere sits 0.3 inside the edge and 0.6
            // above it; if it touches nothing he stops and faces the drop, and if it touches
            // something the climb down goes ahead.
            MATH_tdst_Vector back = Sub(near, Scaled(dir, 0.3f));
            back.z += 0.6f;
            if (!SphereTouches(hero, back, 3))
            {
                fn_SendCompanionMessage(hero, 353, nullptr);
                HERO_INT(v, "mi_MoveMode") = 0;
                HERO_INT(v, "mi_PendingMove") = -2;
                HERO_VEC(v, "mv_FacingDirection") = dir;
                HERO_VEC(v, "mv_MoveDirection") = dir;
                AI_ACTSetAction(hero, 20);
                // Without clearing the speed, what is left of his motion could carry him past the
                // edge he has just stopped at.
                MATH_tdst_Vector still = Zero;
                AI_DYNSetSpeed(hero, &still);
                AI_OBJSetUpAndSight(hero, &dir, &Up);
                return *out = 1;
            }
        }
        else if (drop < JumpDownDrop)
            return 0;
    }

    // From here on the move is certain. Everything that can refuse it comes earlier, so a refusal
    // leaves his sword, parent and zones untouched.
    HERO_INT(v, "mi_SwordInHand") = 0;
    AI_ACTStopSecondaryAction(hero, 0);
    fn_SnapSword(hero, 0, 3);
    fn_SetReferenceBlendMode(hero, 0, 0.0f, 0.0f);
    if (OBJ_tdst_GameObject* father = Hero_pst_FatherIfChild(hero); father && AI_OBJTestExtFlagsA(father, 0x20))
        Hero_Detach(hero);
    AI_COLChangeZoneFlags(hero, 0x20, 0);
    AI_DYNChangeFlags(hero, 0, KnockedFlag);
    // He came facing the drop but will hang facing the edge, so he is turned about at once. From
    // an edge walk he already faces that way.
    if (!edgeWalk)
    {
        const MATH_tdst_Vector turned = Scaled(sight, -1.0f);
        AI_OBJSetUpAndSight(hero, &turned, &Up);
    }
    const int32_t flags = AI_COLLineEvtGetFlags(hero, 0, e);
    fn_SetHangType(hero, (flags & 0x3) ? 1 : 2);
    const MATH_tdst_Vector e0 = Edge_st_End(hero, 0, e, 0), e1 = Edge_st_End(hero, 0, e, 1);
    MATH_tdst_Vector grip;
    AI_MATHClosestPointOnSegmentMargin(&near, &e0, &e1, 0.5f, &grip);
    // The body goes half a unit outside the edge. An edge at x = 2 with outward direction (1, 0,
    // 0) gives a target at x = 2.5 and a facing of (-1, 0, 0).
    const MATH_tdst_Vector target = Add(grip, Scaled(dir, 0.5f));
    const MATH_tdst_Vector facing = Scaled(dir, -1.0f);
    if (jumpDown)
    {
        fn_SendCompanionMessage(hero, 353, nullptr);
        // Bits 0x38000 are tested first, so an edge that also has bit 0x1 still gets 163.
        const int32_t landing = (flags & 0x38000) ? 163 : (flags & 0x1) ? 132 : 162;
        Step(hero, &target, facing, 0.266f, 116, g_Hang, landing, 1, 1);
    }
    else
        Step(hero, &target, facing, AI_ACTGetActionDuration(hero, action), action, g_Hang, HERO_INT(v, "mi_HangAction"),
             1, 1);
    const MATH_tdst_Vector shift = {0, 0.3f, 0};
    fn_ShiftCollisionZones(hero, &shift, 0.5f);
    HERO_FLOAT(v, "mt_HangStart") = AI_TIMEGetTime();
    HERO_INT(v, "mi_HangShiftPending") = HERO_INT(v, "mi_HangShiftCount") = 0;
    HERO_INT(v, "mi_BehaviourClass") = HangClass;
    HERO_INT(v, "mi_State") = 1073;
    return *out = 1;
}

// Starts a climb onto a ledge he is pressed against. The tests run from contact to edge to height,
// and the carrier, action and track change only after all of them pass.
int32_t fn_bTryClimbUpLedgeAhead(OBJ_tdst_GameObject* hero, int32_t i_EdgeMask)
{
    SCR_tdst_ProcGuard guard(hero);
    if (!guard)
        return 0;
    Resolve();
    char* v = guard.Vars();
    MATH_tdst_Vector normal;
    if (!AI_COLHasReport(hero, 0x80) || (AI_COLGetReportMaterialFlags(hero, 0x80) & 0x220))
        return 0;
    AI_COLGetReportNormal(hero, 0x80, &normal);
    const MATH_tdst_Vector n = Hero_st_Flat(normal), sight = Edge_st_Sight(hero);
    const int32_t current = AI_ACTGetCurrentAction(hero);
    // Sight and wall normal must oppose each other to within 45 degrees, so brushing along a wall
    // does not start a climb.
    if (Dot(sight, n) > -0.707107f || current == 42 || current == 45)
        return 0;
    MATH_tdst_Vector centre = Zero;
    AI_COLLineEvtFindInFrontBox(hero, 0, &centre, 0.8f, 2.5f);
    MATH_tdst_Vector pos = Edge_st_Position(hero);
    const int32_t e = AI_COLLineEvtFindNearest(hero, 0, &pos, Edge_C_Segment, i_EdgeMask);
    if (e < 0)
        return 0;
    OBJ_tdst_GameObject* owner = AI_COLLineEvtGetObject(hero, 0, e);
    // Zero stands for a plain ledge, and it also remains when the manager or the owner is missing;
    // both skip the readiness test below.
    int32_t kind = 0;
    if (g_Refs[IOManager].pst_Object && owner)
        fn_iGetObjectKind(g_Refs[IOManager].pst_Object, &kind, owner);
    if (kind == 9)
        return 0;
    // On an edge owned by an object of another kind, he needs the forced step routine, or the
    // ready flag together with 0.4 of time since the last block.
    if (kind != 0 && !AI_AITrackIs(2, g_ForcedStep) &&
        !(HERO_INT(v, "mi_ClimbUpReady") && AI_TIMEGetTime() - HERO_FLOAT(v, "mt_ClimbUpBlocked") >= 0.4f))
        return 0;
    MATH_tdst_Vector d = Edge_st_Direction(hero, 0, e);
    if (Dot(d, sight) < 0.0f)
        d = Scaled(d, -1.0f);
    // The absolute value accepts both directions along d. A zero move direction gives 0 and is
    // refused, so he must be heading for the ledge.
    if (std::fabs(Dot(d, HERO_VEC(v, "mv_FacingDirection"))) < 0.707107f ||
        std::fabs(Dot(d, HERO_VEC(v, "mv_MoveDirection"))) < 0.707107f)
        return 0;
    MATH_tdst_Vector axis, x;
    AI_OBJGetHorizontal(hero, &axis);
    const MATH_tdst_Vector e0 = Edge_st_End(hero, 0, e, 0), e1 = Edge_st_End(hero, 0, e, 1);
    // The plane passes through the hero square to his horizontal axis, so x is the point of the
    // edge in line with him, not the nearest one.
    AI_MATHSegmentPlaneIntersect(&pos, &axis, &e0, &e1, &x);
    Edge_PlaceMarker(g_Refs[Marker].pst_Object, x);
    const float dz = x.z - pos.z;
    const int32_t flags = AI_COLLineEvtGetFlags(hero, 0, e);
    // An exact comparison: an edge with further bits set does not take this branch.
    if (flags == 0x40000)
    {
        const MATH_tdst_Vector s = {-d.y, d.x, 0.0f}, edge = Unit(Sub(e1, e0));
        const MATH_tdst_Vector nE = {-edge.y, edge.x, 0.0f};
        // Four probes cover 1.1 units across his path. Each ray runs level from 0.5 before the
        // edge to 0.7 past it, 0.2 above, and a single hit refuses the climb.
        for (float k : {0.55f, -0.55f, 0.18f, -0.18f})
        {
            MATH_tdst_Vector p = Add(x, Scaled(s, k)), onPlane;
            AI_MATHProjectOnPlaneAlong(&p, &x, &nE, &Up, &onPlane);
            onPlane = Sub(onPlane, Scaled(d, 0.5f));
            onPlane.z += 0.2f;
            if (Ray(hero, onPlane, Scaled(d, 1.2f)))
                return 0;
        }
        const MATH_tdst_Vector along = Dot(sight, d) >= 0.0f ? Scaled(d, -1.0f) : d;
        MATH_tdst_Vector y;
        AI_MATHProjectOnPlaneAlong(&pos, &x, &along, &along, &y);
        // The target lies at his own height, in line with x, and as far from the edge as he is
        // now. If he stands 0.8 away, it is 0.8 back from x.
        HERO_VEC(v, "mv_ClimbUpTarget") = Add({x.x, x.y, pos.z}, Scaled(along, Length(Sub(y, pos))));
        fn_PlaySheatheOverlay(hero, SheatheAction);
        HERO_INT(v, "mi_ClimbUpOnBeam") = 1;
    }
    else if (flags == 0x2)
        HERO_INT(v, "mi_ClimbUpFlag") = 1;
    // Heights above 0.7 and up to 2.5 can be climbed. Lower or higher ledges are left to other
    // moves.
    if (dz > 2.5f || dz <= 0.7f)
        return 0;
    const int32_t action = dz > 1.5f ? 367 : 366;
    // The weight runs from 0 to 1 within the range of each action. A height of 2.1 plays 367 at
    // 0.6, 1.1 plays 366 at 0.5, and exactly 1.5 plays 366 at 1.
    const float weight = dz > 1.5f ? dz - 1.5f : (dz - 0.7f) / 0.8f;
    fn_AttachToCarrier(hero, owner);
    AI_DYNChangeFlags(hero, 0, KnockedFlag);
    AI_ACTSetAction(hero, action);
    AI_ACTResetChannels(hero);
    // Set after the reset, which would otherwise undo it, and before the pose update, so the new
    // pose already fits the height.
    AI_ACTSetChannelWeight(hero, 1, weight);
    AI_ACTUpdatePoseNow(hero);
    HERO_FLOAT(v, "mt_ClimbUpStart") = AI_TIMEGetTime();
    HERO_VEC(v, "mv_FacingDirection") = Scaled(d, -1.0f);
    // With this cleared, the direction test above refuses a second climb until the move direction
    // is set again.
    HERO_VEC(v, "mv_MoveDirection") = Zero;
    HERO_INT(v, "mi_State") = 1033;
    fn_SetReferenceBlendMode(hero, 0, -1.0f, 0.0f);
    AI_AITrackCurChange(g_Settle);
    return 1;
}

// Standing in water comes first and needs no edge; otherwise the best water edge nearby is used.
// The two ways use their own sets of start, loop and end actions.
int32_t fn_bStartDrinking(OBJ_tdst_GameObject* hero, int32_t* out)
{
    *out = 0;
    SCR_tdst_ProcGuard guard(hero);
    if (!guard)
        return 0;
    Resolve();
    char* v = guard.Vars();
    const MATH_tdst_Vector pos = Edge_st_Position(hero), sight = Edge_st_Sight(hero);
    const bool inWater = AI_COLHasReport(hero, 0x40) && AI_COLGetReportMaterialId(hero, 0x40) == WaterMaterial;
    if (inWater)
    {
        HERO_INT(v, "mi_DrinkStartAction") = 378;
        HERO_INT(v, "mi_DrinkLoopAction") = 379;
        HERO_INT(v, "mi_DrinkEndAction") = 380;
        HERO_INT(v, "mi_InteractionKind") = 1;
        fn_PlaySheatheOverlay(hero, SheatheAction);
        MATH_tdst_Vector probe = Add(pos, Scaled(sight, 0.4f));
        probe.z += 1.0f;
        // If something solid fills the space 0.4 ahead and 1.0 up, he turns about to drink with
        // his back to it.
        MATH_tdst_Vector facing = SphereTouches(hero, probe, 5) ? Scaled(sight, -1.0f) : sight;
        Step(hero, &pos, facing, 0.4f, 378, g_Drink, -2, 0, 0);
        MATH_tdst_Vector at = pos;
        AI_MSGSendFull(g_Refs[Camera].pst_Object, 2, hero, nullptr, &facing, &at, 0.0f, 0.0f, 206, 0);
        return *out = 1;
    }
    MATH_tdst_Vector lo = {-0.6f, -1.0f, 0.1f}, hi = {0.6f, 0.0f, 1.5f};
    AI_COLLineEvtFindInBox(hero, 0, &lo, &hi);
    int32_t best = -1;
    float bestDistance = 10000.0f, bestAngle = 0.0f;
    MATH_tdst_Vector bestNear = pos;
    const int32_t count = AI_COLLineEvtGetCount(hero, 0);
    for (int32_t i = 0; i < count; i++)
    {
        if (AI_COLLineEvtGetKind(hero, 0, i) != Edge_C_Segment || AI_COLLineEvtGetFlags(hero, 0, i) != WaterEdge)
            continue;
        MATH_tdst_Vector near, p = pos;
        AI_COLLineEvtGetNearestPointTo(hero, 0, i, &p, &near);
        const float distance = Length(Sub(near, pos));
        const MATH_tdst_Vector back = Scaled(Edge_st_Direction(hero, 0, i), -1.0f);
        const float angle = AI_MATHVecAngle(&back, &sight);
        // Distances within 0.01 count as equal, and then the edge he faces more squarely wins. At
        // 0.500 and 0.505 with angles 0.8 and 0.2, the second is taken. The starting distance of
        // 10000 lets the first candidate through.
        const bool tie = AI_MATHNearlyEqual(distance, bestDistance, 0.01f);
        if ((tie && angle < bestAngle) || (!tie && distance < bestDistance))
        {
            best = i;
            bestDistance = distance;
            bestAngle = angle;
            bestNear = near;
        }
    }
    if (best < 0)
        return 0;
    OBJ_tdst_GameObject* water = AI_COLLineEvtGetObject(hero, 0, best);
    HERO_OBJ(v, "mo_HangObject") = water;
    float index = 0.0f, reserve = 0.0f;
    if (water)
        fn_fGetObjectIndex(water, &index);
    // The object's index arrives as a float and is rounded to the kind. Without a water object it
    // stays 0.
    HERO_INT(v, "mi_InteractionKind") = static_cast<int32_t>(std::lround(index));
    // Kind 0 has a limited reserve, and an empty one refuses the drink and clears the object
    // again. A missing water object ends here too, since both its index and its reserve read 0.
    if (HERO_INT(v, "mi_InteractionKind") == 0)
    {
        if (water)
            fn_fGetReserve(water, &reserve);
        if (reserve == 0.0f)
        {
            HERO_OBJ(v, "mo_HangObject") = nullptr;
            return 0;
        }
    }
    const MATH_tdst_Vector d = Edge_st_Direction(hero, 0, best);
    const MATH_tdst_Vector e0 = Edge_st_End(hero, 0, best, 0), e1 = Edge_st_End(hero, 0, best, 1);
    MATH_tdst_Vector m;
    AI_MATHClosestPointOnSegmentMargin(&bestNear, &e0, &e1, 0.5f, &m);
    // He stays on his own level even though the edge may lie up to 1.5 above his feet.
    m.z = pos.z;
    // He stands half a unit out along the edge's direction and faces back against it, towards the
    // water.
    const MATH_tdst_Vector target = Add(m, Scaled(d, 0.5f));
    HERO_INT(v, "mi_DrinkStartAction") = 375;
    HERO_INT(v, "mi_DrinkLoopAction") = 376;
    HERO_INT(v, "mi_DrinkEndAction") = 377;
    if (water)
        AI_MSGSendTypeId(water, 2, 206);
    fn_PlaySheatheOverlay(hero, SheatheAction);
    const MATH_tdst_Vector facing = Scaled(d, -1.0f);
    Step(hero, &target, facing, 0.2f, 375, g_Drink, -2, 0, 0);
    return *out = 1;
}

// Puts him on a wall-backed edge within 0.3, whether he comes from the ground or lands from the
// air. Unlike StepOntoEdge, it asks for no stick push and no facing.
int32_t fn_bStepOntoNarrowLedge(OBJ_tdst_GameObject* hero, int32_t* out)
{
    *out = 0;
    SCR_tdst_ProcGuard guard(hero);
    if (!guard)
        return 0;
    Resolve();
    char* v = guard.Vars();
    MATH_tdst_Vector pos = Edge_st_Position(hero);
    AI_COLLineEvtFindInSphereWorld(hero, 0, &pos, 0.3f);
    const int32_t i = AI_COLLineEvtFindNearest(hero, 0, &pos, Edge_C_Segment, Edge_C_WallBacked);
    if (i < 0)
        return 0;
    MATH_tdst_Vector near;
    AI_COLLineEvtGetNearestPointTo(hero, 0, i, &pos, &near);
    const MATH_tdst_Vector d = Edge_st_Direction(hero, 0, i);
    HERO_FLOAT(v, "mt_IdleStartTime") = AI_TIMEGetTime();
    HERO_FLOAT(v, "mf_WalkBlend") = 0.0f;
    // Must run before the class is overwritten below, as this is what tells a landing from a step.
    // The ground is probed 0.2 inside the edge, so the ray does not miss it at the rim.
    if (HERO_INT(v, "mi_BehaviourClass") == AirClass)
    {
        MATH_tdst_Vector probe = Sub(near, Scaled(d, 0.2f));
        probe.z += 0.5f;
        fn_ProbeGroundMaterial(hero, &probe, 1);
        fn_EmitLandingParticles(hero, &near, 0.0f);
    }
    HERO_INT(v, "mi_BehaviourClass") = EdgeWalkClass;
    HERO_INT(v, "mi_State") = 1081;
    // Switches on the same zones that StepOntoEdge switches off for its step.
    AI_COLActivateZones(hero, 0x13, 0);
    const int32_t move = HERO_FLOAT(v, "mf_StickAngle") > 0.0f ? 198 : 197;
    HERO_INT(v, "mi_MoveIndex") = move;
    fn_SetNbBhv_OrientToObjectTransitions(hero, 1);
    const MATH_tdst_Vector facing = Scaled(d, -1.0f);
    // The same action serves for the step and for what follows it, so he goes straight into the
    // sideways move chosen by the stick.
    fn_TransitionToBhv_OrientToObject(hero, 0, &near, &facing, &Up, 0.2f, move, 0, g_EdgeWalk, move);
    fn_StartBhv_OrientToObject(hero, 0, 0);
    fn_PlayReaction(hero, 4, 1, 1.0f);
    return *out = 1;
}

// The ground state's entry: the edge moves, forced by a fresh edge press.
int32_t fn_bStepOntoEdgeLine(OBJ_tdst_GameObject* hero, int32_t forced)
{
    // Takes the second result that fn_bTryEdgeFromGround insists on; the return value already says
    // the same.
    int32_t started = 0;
    return fn_bTryEdgeFromGround(hero, &started, forced);
}

int32_t fn_bClimbUpLedgeAhead(OBJ_tdst_GameObject* hero, int32_t* out, int32_t i_EdgeMask)
{
    // Writes *out on success and on refusal, so the caller need not preset it.
    return *out = fn_bTryClimbUpLedgeAhead(hero, i_EdgeMask);
}
