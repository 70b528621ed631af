// Catching an upright line: a pillar (the hero climbs it in half-unit
// steps), a column or a rope. Each catch decides from the hero's class, the
// line's ends and the free space around it where he takes hold and with
// which action, then hands him to the climbing state through one
// orientation step.
#include "AIcompiled.h"
#include "AIfunctions_act.h"
#include "AIfunctions_col.h"
#include "AIfunctions_dyn.h"
#include "AIfunctions_math.h"
#include "AIfunctions_mdf.h"
#include "AIfunctions_obj.h"
#include "AIfunctions_vecops.h"
#include "AIlog.h"
#include "AItime.h"
#include "HeroClimb.h"
#include "HeroEdges.h"
#include "HeroKeys.h"
#include "HeroPrivate.h"
#include "HeroProcs.h"
#include "PulseRequests.h"
#include "SCRguard.h"
#include "SCRresolve.h"
#include "SOUNDbinding.h"

#include <cmath>

using namespace AI_VecOps;

namespace
{
constexpr MATH_tdst_Vector Zero = {0, 0, 0};
constexpr MATH_tdst_Vector Up = {0, 0, 1};
constexpr MATH_tdst_Vector CatchCentre = {0, 0, 0.8f};
constexpr int32_t KnockedFlag = 0x40000000;
constexpr int32_t AirClass = 4;
constexpr int32_t WallRunClass = 5;
constexpr int32_t HangClass = 7;
constexpr int32_t ClimbClass = 9;
constexpr int32_t WallReport = 0x80;
constexpr int32_t GroundReport = 0x40;
constexpr int32_t TouchReport = 0x2000;
// Measured from mt_LastRelease and tested in fn_bTryCatchClimbable alone; the pillar catches that
// are called directly don't wait for it.
constexpr float ReleaseLockOut = 0.4f;

// These values index g_Refs, so both lists must keep the same order.
enum Ref : uint32_t
{
    Marker,
    Pulse,
    RayTest,
};
SCR_tdst_ObjectRef g_Refs[] = {{Edge_C_GrabMarker}, {LEV_C_PulseObjectKey}, {Hero_C_RayTestObject}};
uint32_t g_ul_Stamp = 0;
AI_tdst_Function* g_Pillar = nullptr;
AI_tdst_Function* g_RopeAndColumn = nullptr;

// The two state functions are looked up again only when the refresh reports true; otherwise the
// pointers from the last lookup stay in use.
void Resolve()
{
    if (!Hero_b_RefreshRefs(g_Refs, &g_ul_Stamp))
        return;
    g_Pillar = AI_pst_FunctionOfKey(Hero_C_Key_Varek_Column);
    g_RopeAndColumn = AI_pst_FunctionOfKey(Hero_C_Key_Varek_RopeClimb);
}

void CatchPulse()
{
    fn_AddVibrationRequest(g_Refs[Pulse].pst_Object, 1, 0.1f, 140.0f, 140.0f);
}

// A forced search: the lines near the hero's chest in slot 0.
int32_t SearchAround(OBJ_tdst_GameObject* hero, float radius)
{
    MATH_tdst_Vector centre = CatchCentre;
    AI_COLLineEvtFindInSphere(hero, 0, &centre, radius);
    // Returns the slot it searched, so a caller's own slot is replaced by 0 from here on, even if
    // it was -1.
    return 0;
}

// Contact by wall or by ground counts alike. The pillar catch asks for material flag 8, the column
// and rope catch for 2.
bool HasMaterialReport(OBJ_tdst_GameObject* hero, int32_t flag)
{
    return Hero_b_ReportOnMaterial(hero, WallReport, flag) || Hero_b_ReportOnMaterial(hero, GroundReport, flag);
}

// A line of the slot, oriented upward, and the hero's place against it.
struct Line
{
    int32_t slot = -1, index = -1, flags = 0;
    OBJ_tdst_GameObject* object = nullptr;
    MATH_tdst_Vector e0 = Zero, e1 = Zero, p = Zero, dn = Zero;
    float length = 0.0f;
};

// Beyond reading the line, this turns it upward in its slot and writes mf_ClimbLineLength, which
// stays written even if the catch is refused later.
Line Take(OBJ_tdst_GameObject* hero, char* v, int32_t slot, int32_t index)
{
    Line l;
    l.slot = slot;
    l.index = index;
    l.flags = AI_COLLineEvtGetFlags(hero, slot, index);
    l.object = AI_COLLineEvtGetObject(hero, slot, index);
    MATH_tdst_Vector up = Up;
    // Must come before the ends are read: everything after takes e0 as the lower end and e1 as the
    // upper one.
    AI_COLLineEvtOrient(hero, slot, index, &up);
    AI_COLLineEvtGetEnd(hero, slot, index, 0, &l.e0);
    AI_COLLineEvtGetEnd(hero, slot, index, 1, &l.e1);
    MATH_tdst_Vector pos = Edge_st_Position(hero);
    AI_COLLineEvtGetNearestPointTo(hero, slot, index, &pos, &l.p);
    const MATH_tdst_Vector d = Sub(l.e1, l.e0);
    // Points from the lower end to the upper, so e0 + dn * h is the point h above the bottom.
    l.dn = Unit(d);
    l.length = Length(d);
    HERO_FLOAT(v, "mf_ClimbLineLength") = l.length;
    return l;
}

// The horizontal unit direction from the hero to the point (none: zero).
MATH_tdst_Vector Toward(OBJ_tdst_GameObject* hero, const MATH_tdst_Vector& p)
{
    return Hero_st_Flat(Sub(p, Edge_st_Position(hero)));
}

// An item without a time of its own (or an action missing from the kit)
// takes the air catch's tenth of a second: the step onto the line refuses
// a time of zero, and the hero would be left half caught.
float ItemDuration(OBJ_tdst_GameObject* hero, int32_t action)
{
    const float time = AI_ACTGetItemDuration(hero, action, 0);
    return time > 0.0f ? time : 0.1f;
}

// A ray of 2 down the line from a point beside its top: true when it hits.
bool SideBlocked(OBJ_tdst_GameObject* hero, const MATH_tdst_Vector& from, const MATH_tdst_Vector& dn)
{
    // dn points up the line, hence the negative scale for a ray that goes down.
    MATH_tdst_Vector origin = from, ray = Scaled(dn, -2.0f);
    return AI_COLRayCastVectorEx(g_Refs[RayTest].pst_Object, &origin, &ray, -1, 0, 0, 2, AI_COLGetZoneFlags(hero),
                                 hero) != nullptr;
}

// Gives d, its reverse, or zero when neither side has room. A zero side makes a zero facing, on
// which fn_bCatchPillar gives up.
MATH_tdst_Vector FreeSide(OBJ_tdst_GameObject* hero, const Line& l, const MATH_tdst_Vector& d)
{
    MATH_tdst_Vector side;
    fn_FindFreeClimbSide(hero, &side, &l.p, &d, &l.dn);
    return side;
}

// The choice of a pillar catch: where along it he holds, on which side,
// facing where, with which action over which time.
struct Hold
{
    // h is the height above the line's lower end and may be negative, for a hold beneath it.
    float h = 0.0f, time = 0.1f;
    // d leads from the line out to the hero's place, f is where he faces. With f = -d he faces the
    // line; with f = d he has it behind him.
    MATH_tdst_Vector d = Zero, f = Zero;
    int32_t action = 306;
};

// From a hang the stick must be pushed past 0.25 and not away from the line, the hero must be less
// than 1 from it, and his sight must lie within 45 degrees of the line's facing axis, in either
// sense.
bool PillarFromHang(OBJ_tdst_GameObject* hero, char* v, const Line& l, const MATH_tdst_Vector& toward, Hold& hold)
{
    if (HERO_FLOAT(v, "mf_StickMagnitude") <= 0.25f)
        return false;
    const MATH_tdst_Vector sight = Edge_st_Sight(hero);
    MATH_tdst_Vector stick;
    MATH_tdst_Vector axis = Up;
    // The stick's direction in the world is the hero's sight turned about the vertical by the
    // stick angle.
    AI_MATHVecRotateAxis(&sight, &axis, -HERO_FLOAT(v, "mf_StickAngle"), &stick);
    if (Dot(stick, toward) < 0.0f)
        return false;
    // The cosine's size decides whether he is aligned enough (0.707107 is 45 degrees); its sign
    // then picks which way along the axis he will face.
    const float c = Dot(sight, Unit(hold.f));
    if (std::fabs(c) < 0.707107f || Length(Sub(l.p, Edge_st_Position(hero))) >= 1.0f)
        return false;
    // Facing along the line's side or straight away from it.
    hold.f = Scaled(Unit(hold.f), c < 0.0f ? -1.0f : 1.0f);
    hold.d = Scaled(hold.f, -1.0f);
    hold.action = 306;
    hold.time = 0.1f;
    // Hang action 152 takes hold one climbing step higher, for example at 2.0 instead of 1.5.
    if (HERO_INT(v, "mi_HangAction") == 152)
        hold.h += 0.5f;
    return true;
}

// Three cases: near the top the free sides decide, at the bottom the ground beneath decides, and
// in between he simply holds on at the rounded height.
bool PillarFromAir(OBJ_tdst_GameObject* hero, int32_t cls, const Line& l, bool facing, bool nearTop, Hold& hold)
{
    if (hold.h > 0.5f && nearTop)
    {
        // Tests the room 0.5 to either side of the top. Front is the side of d, where the hero
        // comes from; back is the far side.
        const bool front = SideBlocked(hero, Add(l.e1, Scaled(hold.d, 0.5f)), l.dn);
        const bool back = SideBlocked(hero, Sub(l.e1, Scaled(hold.d, 0.5f)), l.dn);
        if (front && back)
        {
            EmptyRoutine("No room in front or in back... panicking!!!");
            return false;
        }
        if (facing && !front)
        {
            // He faces the line and his side is free: he holds 2 below the top, so at 3 on a line
            // of 5.
            hold.h = l.length - 2.0f;
            hold.action = 306;
            hold.time = 0.2f;
        }
        else if (facing)
        {
            // His own side is blocked, so only d is reversed: he goes to the far side, 0.5 below
            // the top, keeps his facing and ends with the line behind him.
            hold.h = l.length - 0.5f;
            hold.d = Scaled(hold.d, -1.0f);
            hold.action = 295;
            hold.time = ItemDuration(hero, 295);
        }
        else if (!front)
        {
            // He came in with his back to the line and his side is free, so only f is reversed: he
            // stays on this side, looking away from the line.
            hold.h = l.length - 0.5f;
            hold.f = Scaled(hold.f, -1.0f);
            hold.action = 295;
            hold.time = ItemDuration(hero, 295);
        }
        else
            return false;
        CatchPulse();
        return true;
    }
    if (hold.h <= 0.5f)
    {
        // The ray starts 0.5 above the lower end and is 1.5 long, so it finds ground down to 1
        // below that end.
        MATH_tdst_Vector origin = Add(l.e0, {0, 0, 0.5f}), ray = {0, 0, -1.5f};
        const bool ground = AI_COLRayCastVectorEx(g_Refs[RayTest].pst_Object, &origin, &ray, -1, 0, 0, 2,
                                                  AI_COLGetZoneFlags(hero), hero) != nullptr;
        // h was rounded to halves, so it is 0 or 0.5 here. From a wall run only 0 counts as below;
        // from the air both do.
        const bool below = cls == WallRunClass ? !ground && hold.h <= 0.1f : !ground;
        hold.action = below ? 310 : 306;
        // With no ground under the line he hangs 1 beneath its lower end.
        if (below)
            hold.h = -1.0f;
    }
    else
        hold.action = 306;
    hold.time = 0.1f;
    // The side found free replaces the line's own, and he faces back along it towards the line.
    hold.d = FreeSide(hero, l, hold.d);
    hold.f = Scaled(hold.d, -1.0f);
    CatchPulse();
    return true;
}

// On the ground he must mean it: either the action is just pressed while he faces roughly towards
// the line, or he pushes the stick while facing it closely.
bool PillarFromGround(OBJ_tdst_GameObject* hero, char* v, const Line& l, const MATH_tdst_Vector& toward, bool nearTop,
                      Hold& hold)
{
    const float facing = Dot(Edge_st_Sight(hero), toward);
    if (fn_bIsActionJustPressed(hero, HERO_INT(v, "mi_PadIndex"), 0))
    {
        // The cosine of 80 degrees, far wider than the 45 degrees asked of a hero who only walks
        // into the line.
        if (facing < 0.173648f)
            return false;
    }
    else if (HERO_FLOAT(v, "mf_StickMagnitudeCopy") < 0.25f || facing < 0.707107f ||
             std::fabs(HERO_FLOAT(v, "mf_StickAngle2")) > 0.785398f)
        return false;
    if (nearTop)
    {
        // From a ledge at the top he goes over to the far side and keeps his facing, so the line
        // ends up behind him. On a line of 4, a height of 2.5 is near the top and becomes 3.5.
        hold.h = l.length - 0.5f;
        hold.d = Scaled(hold.d, -1.0f);
        hold.action = 295;
    }
    else
    {
        hold.action = 305;
        Edge_PlaceMarker(g_Refs[Marker].pst_Object, l.p);
        hold.d = FreeSide(hero, l, hold.d);
        hold.f = Scaled(hold.d, -1.0f);
    }
    hold.time = ItemDuration(hero, hold.action);
    return true;
}

// Orient-to-object onto the line: one step to the hold point, then the state.
void StepOnto(OBJ_tdst_GameObject* hero, const MATH_tdst_Vector& g, const MATH_tdst_Vector& f, float time,
              int32_t action, AI_tdst_Function* state)
{
    fn_SetNbBhv_OrientToObjectTransitions(hero, 1);
    // The time must be above zero, which ItemDuration and the fixed times of the catches see to.
    // The state passed here is the climbing state that follows the step.
    fn_TransitionToBhv_OrientToObject(hero, 0, &g, &f, &Up, time, action, 0, state, -2);
    fn_RecordTransitionStart(hero, 1, 1);
    fn_SetReferenceBlendMode(hero, 0, 10.0f, 0.0f);
    AI_DYNChangeFlags(hero, 0, KnockedFlag);
}
} // namespace

MATH_tdst_Vector* fn_GetFreeWalkDirection(OBJ_tdst_GameObject* hero, MATH_tdst_Vector* out,
                                          const MATH_tdst_Vector* point, const MATH_tdst_Vector* direction,
                                          const MATH_tdst_Vector* up)
{
    SCR_tdst_ProcGuard guard(hero);
    Resolve();
    // For a horizontal unit direction this is 0.35 to the side, so the rays run in two pairs 0.7
    // apart, at 0.2 and 1.8 along up. Direction (1, 0, 0) gives (0, -0.35, 0).
    const MATH_tdst_Vector side = Scaled(Cross(*direction, Up), 0.35f);
    const MATH_tdst_Vector origins[4] = {Add(Add(*point, side), Scaled(*up, 1.8f)),
                                         Add(Sub(*point, side), Scaled(*up, 1.8f)),
                                         Add(Add(*point, side), Scaled(*up, 0.2f)),
                                         Add(Sub(*point, side), Scaled(*up, 0.2f))};
    // One hit among the four rays is enough to rule the way out.
    auto clear = [&](const MATH_tdst_Vector& along) {
        for (const MATH_tdst_Vector& o : origins)
        {
            MATH_tdst_Vector origin = o, ray = Scaled(Unit(along), 1.2f);
            if (AI_COLRayCastVectorEx(g_Refs[RayTest].pst_Object, &origin, &ray, -1, 0, 0, 1,
                                      AI_COLGetZoneFlags(hero), hero))
                return false;
        }
        return true;
    };
    // The reverse is probed only if the direction itself is blocked, so the direction wins when
    // both are free.
    const MATH_tdst_Vector back = Scaled(*direction, -1.0f);
    *out = clear(*direction) ? Unit(*direction) : clear(back) ? Unit(back) : Zero;
    return out;
}

MATH_tdst_Vector* fn_FindFreeClimbSide(OBJ_tdst_GameObject* hero, MATH_tdst_Vector* out, const MATH_tdst_Vector* point,
                                       const MATH_tdst_Vector* direction, const MATH_tdst_Vector* up)
{
    return fn_GetFreeWalkDirection(hero, out, point, direction, up);
}

// Finds the nearest pillar line, checks that the hero can reach it, lets the routine for his class
// choose a Hold, and only then changes his state. A refusal leaves his class and state as they
// were.
void fn_bCatchPillar(OBJ_tdst_GameObject* hero, int32_t* caught, int32_t slot)
{
    *caught = 0;
    SCR_tdst_ProcGuard guard(hero);
    char* v = guard.Vars();
    if (!v)
        return;
    Resolve();
    // Touching pillar material forces a fresh search, whatever slot the caller gave; without it a
    // slot of -1 ends the catch.
    if (HasMaterialReport(hero, 8))
        slot = SearchAround(hero, 1.2f);
    else if (slot == -1)
        return;
    if (slot < 0 || slot > 1 || AI_COLLineEvtGetCount(hero, slot) <= 0)
        return;
    MATH_tdst_Vector pos = Edge_st_Position(hero);
    const int32_t index = AI_COLLineEvtFindNearest(hero, slot, &pos, Edge_C_Segment, Climb_C_Pillar);
    if (index < 0)
        return;
    const int32_t cls = HERO_INT(v, "mi_BehaviourClass");
    OBJ_tdst_GameObject* held = HERO_OBJ(v, "mo_HangObject");
    // Keeps a hero who has let go from catching the same object again in mid-air. In other classes
    // he may take it again.
    if (cls == AirClass && AI_COLLineEvtGetObject(hero, slot, index) == held)
        return;
    const Line l = Take(hero, v, slot, index);
    // Nothing may stand between the hero's chest and the line.
    MATH_tdst_Vector origin = Add(pos, Up), ray = Sub(Add(l.p, {0, 0, 0.2f}), origin);
    OBJ_tdst_GameObject* hit = AI_COLRayCastVector(hero, &origin, &ray, -1, 0, 0, 1);
    // The ray ends near the line, so hitting the line's own object is expected and doesn't count
    // as an obstacle.
    if (hit && hit != l.object)
        return;
    Hold hold;
    // The climb goes in half units, so the hold starts on one: 1.3 becomes 1.5.
    hold.h = AI_MATHRoundTo(Length(Sub(l.e0, l.p)), 0.5f);
    MATH_tdst_Vector d;
    AI_COLLineEvtGetDirection(hero, slot, index, &d);
    const MATH_tdst_Vector toward = Toward(hero, l.p);
    const bool facing = Dot(toward, Edge_st_Sight(hero)) >= 0.0f;
    // Turns d to the hero's side of the line, so that hold.d starts out towards him and hold.f
    // towards the line.
    if (Dot(Hero_st_Flat(d), toward) > 0.0f)
        d = Scaled(d, -1.0f);
    // On a line of 5, a height of 3.5 is near the top and 3.0 is not.
    const bool nearTop = l.length - 2.0f < hold.h;
    hold.d = d;
    hold.f = Scaled(d, -1.0f);
    bool ok = false;
    if (cls == HangClass)
        ok = PillarFromHang(hero, v, l, toward, hold);
    else if (cls == AirClass || cls == WallRunClass)
        ok = PillarFromAir(hero, cls, l, facing, nearTop, hold);
    else
        ok = PillarFromGround(hero, v, l, toward, nearTop, hold);
    // A zero facing means FreeSide found no room on either side.
    if (!ok || AI_MATHVecIsZero(&hold.f))
        return;
    HERO_OBJ(v, "mo_HangObject") = l.object;
    // The hold point lies h up the line, then out along d by the line event's length value plus
    // 0.5. That value serves as a distance from the line; the height uses l.length instead.
    const MATH_tdst_Vector g =
        Add(Add(l.e0, Scaled(l.dn, hold.h)), Scaled(hold.d, AI_COLLineEvtGetLength(hero, slot, index) + 0.5f));
    Edge_PlaceMarker(g_Refs[Marker].pst_Object, g);
    HERO_OBJ(v, "mo_RopeSegmentObject") = nullptr;
    HERO_INT(v, "mi_ClimbSubMode") = 0;
    HERO_INT(v, "mi_BehaviourClass") = ClimbClass;
    HERO_INT(v, "mi_State") = 1093;
    Hero_SetFather(hero, l.object);
    AI_COLChangeZoneFlags(hero, 4 | 8, 0x200);
    SOUND_SetObjectSoundParam(hero, AI_COLLineEvtGetData(hero, slot, index));
    fn_StopOverlayIfActive(hero, 0);
    fn_SetCameraOffset(hero, &l.p);
    StepOnto(hero, g, hold.f, hold.time, hold.action, g_Pillar);
    *caught = 1;
}

// One path for both kinds of line. They share the search, the facing test and the final step, but
// differ in the object held, the actions, the zones and the distance from the line.
void fn_bCatchColumnOrRope(OBJ_tdst_GameObject* hero, int32_t* caught, int32_t slot)
{
    *caught = 0;
    SCR_tdst_ProcGuard guard(hero);
    char* v = guard.Vars();
    if (!v)
        return;
    Resolve();
    if (HasMaterialReport(hero, 2))
        slot = SearchAround(hero, 1.2f);
    else if (AI_COLHasReport(hero, TouchReport) && (AI_COLGetReportMaterialFlags(hero, TouchReport) & 2))
        slot = SearchAround(hero, 1.2f);
    else if (AI_COLHasReport(hero, TouchReport) && AI_COLGetReportMaterialFlags(hero, TouchReport) == 4)
        slot = SearchAround(hero, 3.0f);
    else if (slot == -1)
        return;
    if (slot < 0 || slot > 1 || AI_COLLineEvtGetCount(hero, slot) <= 0)
        return;
    MATH_tdst_Vector pos = Edge_st_Position(hero);
    const int32_t index = AI_COLLineEvtFindNearest(hero, slot, &pos, Edge_C_Segment, Climb_C_Column | Climb_C_Rope);
    if (index < 0)
        return;
    OBJ_tdst_GameObject* held = HERO_OBJ(v, "mo_HangObject");
    OBJ_tdst_GameObject* object = AI_COLLineEvtGetObject(hero, slot, index);
    // Holds in every class, where the pillar catch refuses the held object only in the air.
    if (object == held)
        return;
    const bool rope = AI_COLLineEvtGetFlags(hero, slot, index) == Climb_C_Rope;
    if (rope)
    {
        // The rope holds on to the point of its modifier, not the line's own object.
        OBJ_tdst_GameObject* point = AI_MDFRopeFindObjectPoint(object);
        // For a rope mo_HangObject stores the rope's point, so the test above can't recognise a
        // held rope and is repeated here with the point.
        if (!AI_MDFRopeGetObjectState(object) || !point || point == held)
            return;
        object = point;
    }
    Line l = Take(hero, v, slot, index);
    float h = Length(Sub(l.e0, l.p));
    const MATH_tdst_Vector sight = Edge_st_Sight(hero);
    MATH_tdst_Vector toward = Toward(hero, l.p);
    // With no direction to the line, his sight stands in, so he counts as facing it.
    if (AI_MATHVecIsZero(&toward))
        toward = sight;
    // An end counts as the top or bottom only if no other climbable line connects there; otherwise
    // the hero may carry on past it.
    const bool nearTop = h > l.length - 2.0f && AI_COLLineEvtFindConnected(hero, slot, index, Edge_C_Segment,
                                                                           Climb_C_AnyLine, 0) < 0;
    const bool nearBottom = h <= 0.5f && AI_COLLineEvtFindConnected(hero, slot, index, Edge_C_Segment,
                                                                   Climb_C_AnyLine, 1) < 0;
    MATH_tdst_Vector f = Unit(Sub(l.p, pos));
    int32_t action;
    float time;
    if (HERO_INT(v, "mi_BehaviourClass") != AirClass)
    {
        // Outside the air class he must face the line within 45 degrees.
        if (Dot(sight, toward) < 0.707107f)
            return;
        // Near the top both kinds are held 0.5 below it. Otherwise a rope is taken at the present
        // height and a column half a unit higher: on a column of 6, 1.2 becomes 1.7 and 4.5
        // becomes 5.5.
        if (nearTop)
            h = l.length - 0.5f, action = 226;
        else if (rope)
            action = 251;
        else
            h += 0.5f, action = 226;
        time = ItemDuration(hero, action);
    }
    else
    {
        time = 0.1f;
        // In the air he keeps his height except near a free end: the bottom snaps to 0, the top to
        // 2 below it, with twice the time for that move.
        if (nearBottom)
            h = 0.0f;
        else if (nearTop)
            h = l.length - 2.0f, time = 0.2f;
        action = rope ? 263 : 248;
        CatchPulse();
    }
    // The catch is settled from here on; no return follows that could leave these variables half
    // written.
    HERO_OBJ(v, "mo_HangObject") = object;
    HERO_OBJ(v, "mo_RopeSegmentObject") = nullptr;
    HERO_INT(v, "mi_BehaviourClass") = ClimbClass;
    HERO_INT(v, "mi_State") = rope ? 1092 : 1091;
    Hero_SetFather(hero, object);
    if (rope)
        f = sight;
    // The start is the sight on a rope and the direction to the line on a column. Either is
    // replaced by the object's nearest axis, so f goes in and comes out.
    fn_ChooseObjectAxisFacing(hero, &f, object, &f);
    HERO_VEC(v, "mv_ClimbFacing") = f;
    MATH_tdst_Vector g = Add(l.e0, Scaled(l.dn, h));
    MATH_tdst_Vector speed;
    AI_DYNGetSpeed(hero, &speed);
    HERO_VEC(v, "mv_CatchSpeed") = speed;
    // Cleared first, so that an impulse left pending by an earlier catch can't carry over. Just
    // the horizontal speed sets it again: (0.8, 0.8) makes about 1.13 and is enough, a straight
    // fall is not.
    HERO_INT(v, "mi_RopeImpulsePending") = 0;
    HERO_INT(v, "mi_ClimbSubMode") = 0;
    if (rope)
    {
        // A fast catch sets the rope swinging.
        if (std::hypot(speed.x, speed.y) > 1.0f)
            HERO_INT(v, "mi_RopeImpulsePending") = 1;
        AI_COLActivateZones(hero, 0, 0x13);
    }
    else
    {
        SetupZde(hero, 3);
        fn_SetCameraOffset(hero, &l.p);
        // On a column he stands off the line, against his facing; on a rope the hold point stays
        // on the line itself.
        g = Sub(g, Scaled(f, AI_COLLineEvtGetLength(hero, slot, index) + 0.5f));
        AI_COLChangeZoneFlags(hero, 6, 0x280);
    }
    AI_COLChangeZoneFlags(hero, 0, 0x200);
    SOUND_SetObjectSoundParam(hero, AI_COLLineEvtGetData(hero, slot, index));
    Edge_PlaceMarker(g_Refs[Marker].pst_Object, g);
    fn_StopOverlayIfActive(hero, 0);
    fn_SetClimbSubtype(hero, rope ? Climb_C_Rope : Climb_C_Column);
    fn_SnapSword(hero, 0, 3);
    fn_SetExpression(hero, 2, 0, 2.0f);
    fn_SetIdleExpression(hero, 0, 0.5f);
    StepOnto(hero, g, f, time, action, g_RopeAndColumn);
    *caught = 1;
}

// The pillar goes first, and columns and ropes are tried only if it fails, so a pillar wins where
// both are in reach.
void fn_bTryCatchClimbable(OBJ_tdst_GameObject* hero, int32_t* caught, int32_t slot)
{
    *caught = 0;
    SCR_tdst_ProcGuard guard(hero);
    char* v = guard.Vars();
    if (!v || AI_TIMEGetTime() - HERO_FLOAT(v, "mt_LastRelease") < ReleaseLockOut)
        return;
    if (slot == -2)
    {
        // The caller has no lines ready, so slot 0 is filled from a radius of 2.0. A contact
        // search in the catches may still replace it with its own.
        MATH_tdst_Vector centre = CatchCentre;
        AI_COLLineEvtFindInSphere(hero, 0, &centre, 2.0f);
        slot = 0;
    }
    fn_bCatchPillar(hero, caught, slot);
    if (!*caught)
        fn_bCatchColumnOrRope(hero, caught, slot);
}

void fn_bTryCatchPillarInFront(OBJ_tdst_GameObject* hero, int32_t* caught)
{
    *caught = 0;
    SCR_tdst_ProcGuard guard(hero);
    if (!guard)
        return;
    // The box reaches 0.7 ahead of the hero (his sight is local -Y).
    MATH_tdst_Vector a = {-0.6f, -0.7f, 0.0f}, b = {0.6f, 0.0f, 2.0f};
    // The box is 1.2 wide and 2 high and fills slot 1, the slot handed to the catch below.
    AI_COLLineEvtFindInBox(hero, 1, &a, &b);
    fn_bCatchPillar(hero, caught, 1);
}

// The names the ground, air, wall-run and hang states call the catches by.
int32_t fn_bTryCatchColumnOrRope(OBJ_tdst_GameObject* hero, int32_t kind)
{
    int32_t caught = 0;
    fn_bTryCatchClimbable(hero, &caught, kind);
    return caught;
}

// Goes straight to the pillar catch: no release lock-out, no columns or ropes, and no filling of a
// slot for -2, which is refused unless a material contact forces a search.
int32_t fn_bTryGrabColumn(OBJ_tdst_GameObject* hero, int32_t lineEventSet)
{
    int32_t caught = 0;
    fn_bCatchPillar(hero, &caught, lineEventSet);
    return caught;
}

int32_t fn_bTryGrabColumnFromHang(OBJ_tdst_GameObject* hero)
{
    int32_t caught = 0;
    fn_bTryCatchPillarInFront(hero, &caught);
    return caught;
}
