// The hero on a vertical pole (class 9, state 1091) or a rope (1092): he
// stays glued to the line, climbs and slides with the stick, turns round a
// pole or swings a rope sideways, and leaves by a jump, a drop, a step onto
// the ground or letting go.
#include "AIcompiled.h"
#include "AIcontext.h"
#include "AIfunctions_act.h"
#include "AIfunctions_ai.h"
#include "AIfunctions_col.h"
#include "AIfunctions_dyn.h"
#include "AIfunctions_math.h"
#include "AIfunctions_mdf.h"
#include "AIfunctions_obj.h"
#include "AIfunctions_vecops.h"
#include "AItime.h"
#include "HeroAir.h"
#include "HeroEdges.h"
#include "HeroKeys.h"
#include "HeroPrivate.h"
#include "HeroProcs.h"
#include "HeroRope.h"
#include "SCRresolve.h"
#include "SOUNDbinding.h"

#include <algorithm>
#include <cmath>

using namespace AI_VecOps;

namespace
{
constexpr MATH_tdst_Vector Zero = {0, 0, 0};
constexpr MATH_tdst_Vector Up = {0, 0, 1};
constexpr int32_t PoleFlag = 0x20;
constexpr int32_t RopeFlag = 0x40;
// Takes in PoleFlag, RopeFlag and bit 0x10, so a line can be climbed while Pole() and Rope() are
// both false.
constexpr int32_t ClimbLines = 0x70;
// Has the same value as RopeFlag but is passed to the collision report calls, never tested against
// line flags.
constexpr int32_t GroundReport = 0x40;
constexpr int32_t WallReport = 0x80;
constexpr uint32_t SlideSound = 0xf00300fc;
constexpr uint32_t GroundObjectsModel = 0x33000a8d;
constexpr uint32_t FrictionGenerator = 0x2e004f22;
constexpr float Pi = 3.141593f;
constexpr float Dead = 0.25f;
// The line ends looked at for the lower end reach this far from the hero.
constexpr float BottomEndReach = 100.0f;
// The lines searched for them: those passing this near him. A slot keeps
// the first ten lines found, in the world's order: within the full reach
// his own line and the one below it were dropped among the level's edges,
// and he was stopped at the end of a rope's top segment.
constexpr float BottomEndSearch = 2.0f;

// Indexes g_Refs, so both lists must keep the same order.
enum Ref : uint32_t
{
    Marker,
    EndMarker,
    Generator,
};
SCR_tdst_ObjectRef g_Refs[] = {{Edge_C_GrabMarker}, {Edge_C_CornerMarker1}, {FrictionGenerator}};
uint32_t g_ul_Stamp = 0;
AI_tdst_Model* g_GroundModel = nullptr;
AI_tdst_Function* g_Swing = nullptr;
AI_tdst_Function* g_Attack = nullptr;
AI_tdst_Function* g_PoleJump = nullptr;

void Resolve()
{
    // The model and function lookups are repeated only when the references were refreshed; in
    // other frames the cached pointers stand.
    if (!Hero_b_RefreshRefs(g_Refs, &g_ul_Stamp))
        return;
    g_GroundModel = SCR_pst_ModelOfKey(GroundObjectsModel);
    g_Swing = AI_pst_FunctionOfKey(Hero_C_Key_Varek_RopeSwing);
    g_Attack = AI_pst_FunctionOfKey(Hero_C_Key_Varek_RopeAttack);
    g_PoleJump = AI_pst_FunctionOfKey(Hero_C_Key_Varek_PoleJumpTurn);
}

// Built afresh in every call of Varek_RopeClimb. When FindLine fails, line stays negative and the
// remaining steps still run on these defaults, so code that needs a real line has to test it
// first.
struct Climb
{
    OBJ_tdst_GameObject* hero;
    char* v;
    int32_t line = -1;
    int32_t flags = 0;
    MATH_tdst_Vector e0 = Zero, e1 = Zero, nearest = Zero, dir = Up, search = Zero;
    bool Pole() const { return flags & PoleFlag; }
    // Swung out of the line search's reach, he is still on the rope he holds:
    // without the line, the rope recorded says so.
    bool Rope() const { return line >= 0 ? (flags & RopeFlag) != 0 : RopeObject() != nullptr; }
    // Columns count from 1 while the stored array counts from 0: Idle reads entry 0 and JumpOff
    // entry 8. Column 0 must not be asked for, since the unsigned subtraction would wrap.
    int32_t Column(uint32_t c) const { return HERO_INT(v, "mi_ClimbActions", c - 1); }
    int32_t Pad() const { return HERO_INT(v, "mi_PadRow"); }
    bool Item(int32_t f) const { return AI_ACTTestCurrentItemFlags(hero, f) != 0; }
    OBJ_tdst_GameObject* RopeObject() const { return HERO_OBJ(v, "mo_RopeObject"); }
};

// Climb action columns.
constexpr uint32_t Idle = 1, RightTurn = 2, LeftTurn = 3, ClimbUp = 4, Slide = 5, FastDrop = 7, Drop = 8, JumpOff = 9;

void PlayOnce(const Climb& s, int32_t action)
{
    // Setting the action again each frame is avoided, so one that is already running is left to
    // play on.
    if (AI_ACTGetCurrentAction(s.hero) != action)
        AI_ACTSetAction(s.hero, action);
}

void StopSlideSound(const Climb& s)
{
    int32_t& sound = HERO_INT(s.v, "mi_SlideSound");
    // -2 stands for no slide sound. It has to be put back after a stop, because SlideDown starts a
    // new sound only when it finds -2; it also makes repeated calls harmless.
    if (sound != -2)
        SOUND_StopPlay(sound, 0.0f);
    sound = -2;
}

// The line's ends ordered so that its direction points the way asked.
void Orient(Climb& s, bool upward)
{
    // Flips when the line points down and up is asked, or the reverse; a level line counts as
    // pointing up. The ends are swapped along with the direction, so e1 is the end that dir leads
    // to.
    if ((s.dir.z < 0.0f) == upward)
    {
        std::swap(s.e0, s.e1);
        s.dir = Scaled(s.dir, -1.0f);
    }
    // The line in slot 0 is turned too, because Climbing asks for a connection by end number and
    // needs that order to agree with e0 and e1.
    if (s.line >= 0)
        AI_COLLineEvtOrient(s.hero, 0, s.line, &s.dir);
}

bool FindLine(Climb& s)
{
    // The search centre is one unit up from his position, at the hands. Glue takes the same unit
    // off again when it places him.
    s.search = Add(Edge_st_Position(s.hero), *AI_OBJGetUp(s.hero, &s.search));
    if (AI_COLLineEvtFindInSphereWorld(s.hero, 0, &s.search, 2.0f) <= 0)
        return false;
    s.line = AI_COLLineEvtFindNearest(s.hero, 0, &s.search, Edge_C_Segment, ClimbLines);
    if (s.line < 0)
        return false;
    s.flags = AI_COLLineEvtGetFlags(s.hero, 0, s.line);
    AI_COLLineEvtGetEnd(s.hero, 0, s.line, 0, &s.e0);
    AI_COLLineEvtGetEnd(s.hero, 0, s.line, 1, &s.e1);
    AI_COLLineEvtGetNearestPointTo(s.hero, 0, s.line, &s.search, &s.nearest);
    s.dir = Unit(Sub(s.e1, s.e0));
    // Glue and BottomEnd hold him off a pole by this value plus 0.5. It keeps its last value in
    // frames where no line is found.
    HERO_FLOAT(s.v, "mf_LineLength") = AI_COLLineEvtGetLength(s.hero, 0, s.line);
    Orient(s, true);
    return true;
}

// Steps 2-5: the hero held on the line, the rope hung from, the camera.
void Glue(Climb& s)
{
    const MATH_tdst_Vector sight = Edge_st_Sight(s.hero);
    MATH_tdst_Vector facing = HERO_VEC(s.v, "mv_ClimbFacing");
    MATH_tdst_Vector glue = s.nearest;
    if (s.Pole())
    {
        // Removes the part of his sight that runs along the pole, so he faces square to it. With
        // the pole upright, a sight of (0.6, 0, 0.8) becomes (0.6, 0, 0) and then (1, 0, 0).
        facing = Unit(Sub(sight, Scaled(s.dir, Dot(sight, s.dir))));
        // Stands him back from the pole, against his facing: a stored value of 0.2 gives a
        // distance of 0.7. On a rope the glue point stays on the line itself.
        glue = Sub(s.nearest, Scaled(facing, HERO_FLOAT(s.v, "mf_LineLength") + 0.5f));
        int32_t& kind = HERO_INT(s.v, "mi_ClimbMaterialKind");
        // The wall is probed only while the kind is 0, and the answer is then kept. Materials 33
        // to 35 give kind 2, the one for which SlideDown moves the particle generator; any other
        // gives 1.
        if (kind == 0)
        {
            fn_ProbeWallMaterial(s.hero, &glue, &facing, 1);
            const int32_t material = HERO_INT(s.v, "mi_WallMaterial");
            kind = material >= 33 && material <= 35 ? 2 : 1;
        }
    }
    Edge_PlaceMarker(g_Refs[Marker].pst_Object, s.nearest);
    const int32_t current = AI_ACTGetCurrentAction(s.hero);
    // Turn has already rotated mv_ClimbFacing when its action starts. Applying it on a rope at
    // once would snap him round, so his orientation is left alone until the action is done. A pole
    // takes its facing from his own sight and has no such jump.
    const bool turning =
        (current == s.Column(RightTurn) || current == s.Column(LeftTurn)) && !AI_ANIIsMainPlayerDone(s.hero);
    if (s.Pole() || !turning)
        AI_OBJSetSightAndUp(s.hero, &facing, &s.dir);
    // His position lies one unit down the line from the grip, matching the offset used for the
    // search centre.
    const MATH_tdst_Vector at = Sub(glue, s.dir);
    AI_OBJSetPos(s.hero, &at);
    MATH_tdst_Vector speed;
    AI_DYNGetSpeed(s.hero, &speed);
    // Keeps only the speed along the line, so nothing carries him off it: (3, 0, 2) on an upright
    // line becomes (0, 0, 2).
    speed = Scaled(s.dir, Dot(speed, s.dir));
    AI_DYNSetSpeed(s.hero, &speed);
    OBJ_tdst_GameObject* lineObject = AI_COLLineEvtGetObject(s.hero, 0, s.line);
    if (s.Rope() && lineObject)
    {
        Ptr32<OBJ_tdst_GameObject>& rope = HERO_OBJ(s.v, "mo_RopeObject");
        MATH_tdst_Vector hanging = HERO_VEC(s.v, "mv_ClimbFacing");
        // The first contact grabs and activates the rope and clears the swing flag. Passing to
        // another line object only grabs that one, and staying on the same object does neither.
        if (!rope)
        {
            AI_MDFRopeGrab(lineObject, &hanging);
            AI_MDFRopeActivate(lineObject);
            HERO_INT(s.v, "mi_RopeSwingFlag") = 0;
        }
        else if (rope.Get() != lineObject)
            AI_MDFRopeGrab(lineObject, &hanging);
        rope = lineObject;
        HERO_OBJ(s.v, "mo_RopeSegmentObject") = lineObject;
        // The old link is dropped before the new one is made, in each frame on a rope, so he
        // follows whichever object he now holds.
        Hero_Detach(s.hero);
        Hero_SetFather(s.hero, lineObject);
    }
    if (s.Pole())
    {
        const MATH_tdst_Vector anchor = Sub(s.nearest, Up);
        fn_SetCameraAnchor(s.hero, &anchor);
    }
}

// Prepares the state for the swing function and must run before the track changes to it. A
// requested swing passes a strength of 2, one begun with the held button 1.
void ResetSwingTimers(char* v, float strength)
{
    HERO_FLOAT(v, "mt_RopeCatch") = AI_TIMEGetTime();
    HERO_FLOAT(v, "mt_RopeEvent") = -1.0f;
    HERO_FLOAT(v, "mt_RopeSwingBack") = -1.0f;
    HERO_FLOAT(v, "mf_RopeSwingStrength") = strength;
    HERO_INT(v, "mi_RopeSwingFlag") = 1;
}

// Step 6: a rope jump asked for elsewhere starts the swing.
bool SwingRequest(Climb& s)
{
    int32_t& request = HERO_INT(s.v, "mi_RopeSwingRequest");
    OBJ_tdst_GameObject* rope = s.RopeObject();
    // A request made while no rope is recorded is not cleared here; it waits until he holds one.
    if (!request || !rope)
        return false;
    float reach = 0.3f;
    fn_fGetRopeDistanceFactor(s.hero, &reach, HERO_OBJ(s.v, "mo_GrabbedObject"));
    // Scales the swing by the rope's amplitude as a share of 45 degrees. A reach of 0.8 gives 0.6,
    // and at 22.5 degrees the result is 0.3; the default reach of 0.3 gives 0.225, raised to 0.4.
    const float last = std::clamp(0.75f * reach, 0.4f, 0.75f) * (AI_MDFRopeGetAmplitude(rope) / 0.785398f);
    AI_MDFRopeInitSwing(rope, 1, 0.0f, 0.0f, last);
    request = 0;
    ResetSwingTimers(s.v, 2.0f);
    AI_ACTSetAction(s.hero, 264);
    AI_AITrackCurChange(g_Swing);
    return true;
}

// Step 7: the feet reach the ground.
bool Ground(Climb& s)
{
    if (!AI_COLHasReport(s.hero, GroundReport))
        return false;
    OBJ_tdst_GameObject* ground = AI_COLGetReportObject(s.hero, GroundReport);
    // Ground objects with this model do not take him off the line. He idles there, and the frame
    // still ends, so neither the exits nor the stick are looked at.
    if (ground && g_GroundModel && AI_AIHasModel(ground, g_GroundModel))
    {
        if (!s.Item(1))
            PlayOnce(s, s.Column(Idle));
        return true;
    }
    StopSlideSound(s);
    Hero_Detach(s.hero);
    Ptr32<OBJ_tdst_GameObject>& rope = HERO_OBJ(s.v, "mo_RopeObject");
    // Rope() may depend on the recorded rope when no line was found, so it is asked before that
    // record is cleared below.
    if (s.Rope() && rope)
    {
        HERO_OBJ(s.v, "mo_GrabbedObject") = AI_MDFRopeFindObjectPoint(rope);
        AI_MDFRopeActivate(rope);
        AI_MDFRopeDetachAll(rope);
    }
    else if (s.Pole())
        fn_StartZoneBlend(s.hero, &Zero, 0.2f);
    rope = nullptr;
    AI_COLChangeZoneFlags(s.hero, 0, 2);
    MATH_tdst_Vector speed;
    AI_DYNGetSpeed(s.hero, &speed);
    // Compares the size of the vertical speed, so 8 is exceeded by -9 as well as by 9.
    const int32_t drop = std::fabs(speed.z) > 8.0f ? s.Column(FastDrop) : s.Column(Drop);
    fn_SetCameraAnchor(s.hero, &Zero);
    // If he is not pushed off, he goes into movement and wants to face away from where he looked;
    // if he is, he falls with the same drop action.
    if (!fn_bPushOffLineEvent(s.hero))
    {
        HERO_OBJ(s.v, "mo_GrabbedObject") = nullptr;
        fn_TransitionToMovement(s.hero, 0, drop, 80, 4);
        HERO_VEC(s.v, "mv_WantedSight") = Scaled(Edge_st_Sight(s.hero), -1.0f);
    }
    else
        fn_TransitionToFall(s.hero, drop, 0, 0, -2, 0, 0, 0);
    fn_SetReferenceBlendMode(s.hero, 1, 0.0f, 0.0f);
    return true;
}

// Step 9: the jump off a pole, turned toward the stick.
void PoleJump(Climb& s)
{
    StopSlideSound(s);
    AI_COLChangeZoneFlags(s.hero, 0, 2);
    fn_StartZoneBlend(s.hero, &Zero, 0.2f);
    OBJ_tdst_GameObject* grabbed = HERO_OBJ(s.v, "mo_GrabbedObject");
    const MATH_tdst_Vector sight = Edge_st_Sight(s.hero);
    const bool stick = HERO_FLOAT(s.v, "mf_StickRatio") > Dead;
    // With the stick at rest he jumps along his level sight, which the stick's world direction
    // replaces once it is past the dead zone.
    MATH_tdst_Vector wanted = Hero_st_Flat(sight);
    if (stick)
        fn_GetStickWorldDirection(s.hero, &wanted);
    MATH_tdst_Vector jump = Zero;
    fn_GetNearestAxisDirection(s.hero, &jump, grabbed, &wanted);
    // Without a carrier to snap to, the direction itself.
    if (AI_MATHVecIsZero(&jump))
        jump = Hero_st_Flat(wanted);
    if (stick)
        jump = Scaled(jump, -1.0f);
    HERO_OBJ(s.v, "mo_RopeObject") = nullptr;
    HERO_INT(s.v, "mi_WallKickSide") = 0;
    const MATH_tdst_Vector flat = Hero_st_Flat(sight);
    // The share of a half turn that is not needed: 1 when the jump lies straight ahead, 0.5 for a
    // quarter turn, 0 for a full reversal.
    const float t = std::max(1.0f - std::fabs(AI_MATHVecAngle(&flat, &jump)) / Pi, 0.0f);
    fn_StartActionWithState(s.hero, g_PoleJump, 249, 4, 1043);
    // Starts the action part way in, as far as t allows but never past the middle. A quarter turn
    // and a jump straight ahead both begin at half of the frames. The action must have been
    // started first, since its frame count is read here.
    AI_ACTSetPlayerFrame(s.hero, 0, static_cast<float>(AI_ACTGetPlayerFrameCount(s.hero, 0)) * std::min(t, 0.5f), 0);
    // One orientation step toward the jump direction, which the jump turn plays.
    const MATH_tdst_Vector at = Edge_st_Position(s.hero);
    HERO_FLOAT(s.v, "mt_OrientationStartTime") = AI_TIMEGetTime();
    // The less there is to turn, the shorter the step: a quarter turn takes half of the action's
    // duration, and a jump straight ahead takes none.
    HERO_FLOAT(s.v, "mf_StepDuration", 0) = (1.0f - t) * AI_ACTGetActionDuration(s.hero, 249);
    HERO_VEC(s.v, "mv_StepStartSight") = flat;
    HERO_VEC(s.v, "mv_StepSight", 0) = jump;
    HERO_VEC(s.v, "mv_StepStartPosition") = at;
    // The fall is measured from the point where he left the pole, so its start position and height
    // are recorded now.
    HERO_VEC(s.v, "mv_FallStartPosition") = at;
    HERO_FLOAT(s.v, "mf_FallStartHeight") = at.z;
    HERO_INT(s.v, "mi_FallFromLedge") = 0;
    HERO_OBJ(s.v, "mo_GrabbedObject") = nullptr;
    SetupZde(s.hero, 0);
}

void LetGoOfRope(Climb& s)
{
    StopSlideSound(s);
    AI_COLChangeZoneFlags(s.hero, 0, 2);
    // The rope may be missing, and then the rope calls below are skipped while he still falls.
    OBJ_tdst_GameObject* rope = s.RopeObject();
    Hero_Detach(s.hero);
    if (rope)
    {
        AI_MDFRopeActivate(rope);
        AI_MDFRopeDetachAll(rope);
    }
    fn_TransitionToFall(s.hero, 259, 0, 0, -2, 0, 0, 0);
}

// Steps 8-12: the ways off the line; true when the hero left.
bool Leave(Climb& s)
{
    const int32_t pad = s.Pad();
    // Comes before the buttons, so touching these materials releases him whatever he presses.
    if (Hero_b_ReportOnMaterial(s.hero, GroundReport, 0x20) || Hero_b_ReportOnMaterial(s.hero, WallReport, 8))
    {
        fn_ReleaseFromColumn(s.hero, -2);
        return true;
    }
    OBJ_tdst_GameObject* grabbed = HERO_OBJ(s.v, "mo_GrabbedObject");
    if (s.Pole())
    {
        if (grabbed && AI_OBJTestExtFlagsA(grabbed, 8))
        {
            fn_ReleaseFromColumn(s.hero, -2);
            return true;
        }
        // A press up to 0.15 old still counts, so a jump asked for slightly early is not lost.
        if (fn_bWasActionPressedWithin(s.hero, pad, 0, 0.15f))
        {
            PoleJump(s);
            return true;
        }
    }
    if (s.Rope())
    {
        OBJ_tdst_GameObject* rope = s.RopeObject();
        // He also loses hold, without any press, once the rope's object state is 0.
        if (fn_bIsActionJustPressed(s.hero, pad, 1) || (rope && AI_MDFRopeGetObjectState(rope) == 0))
        {
            LetGoOfRope(s);
            return true;
        }
    }
    // The press is remembered, because an action with item flag 1 has to finish before the attack
    // can start.
    int32_t& request = HERO_INT(s.v, "mi_AttackRequest");
    if (fn_bIsActionJustPressed(s.hero, pad, 2))
        request = 1;
    if (request && (!s.Item(1) || AI_ANIIsMainPlayerDone(s.hero)))
    {
        StopSlideSound(s);
        // The request is passed on to the attack only if the press is at most 0.2 old. One that
        // waited longer still starts this attack but is then used up.
        request = fn_bWasActionPressedWithin(s.hero, pad, 2, 0.2f) ? 1 : 0;
        HERO_INT(s.v, "mi_SwordInHand") = 1;
        HERO_INT(s.v, "mi_StickMoved") = 0;
        AI_ACTSetAction(s.hero, s.Column(JumpOff));
        AI_AITrackCurChange(g_Attack);
        return true;
    }
    // Tested after the attack, so on a pole an attack ready in the same frame wins over letting
    // go. On a rope letting go was tested earlier and wins.
    if (s.Pole() && fn_bIsActionJustPressed(s.hero, pad, 1))
    {
        fn_ReleaseFromColumn(s.hero, -2);
        return true;
    }
    return false;
}

// Step 15: at the lower end of the last line the hero stops; true there.
bool BottomEnd(Climb& s)
{
    // Starts half a unit up his body and, on a pole, half a unit forward as well, because there he
    // stands back from the line.
    MATH_tdst_Vector from = Add(Edge_st_Position(s.hero), Scaled(*AI_OBJGetUp(s.hero, &from), 0.5f));
    if (s.Pole())
        from = Add(from, Scaled(Edge_st_Sight(s.hero), 0.5f));
    // The search answers whether it found any; the slot holds how many.
    AI_COLLineEvtFindInSphereWorld(s.hero, 1, &from, BottomEndSearch);
    const int32_t count = AI_COLLineEvtGetCount(s.hero, 1);
    int32_t best = -1;
    float bestDistance = 0.0f;
    MATH_tdst_Vector top = Zero, bottom = Zero;
    int32_t lowerEnd = 0;
    for (int32_t i = 0; i < count; i++)
    {
        if (!(AI_COLLineEvtGetFlags(s.hero, 1, i) & ClimbLines))
            continue;
        MATH_tdst_Vector a, b;
        AI_COLLineEvtGetEnd(s.hero, 1, i, 0, &a);
        AI_COLLineEvtGetEnd(s.hero, 1, i, 1, &b);
        // After the swap a is the lower end and b the upper one, while lower remembers the end's
        // number in the slot for the connection test.
        const int32_t lower = a.z <= b.z ? 0 : 1;
        if (lower == 1)
            std::swap(a, b);
        Edge_PlaceMarker(g_Refs[EndMarker].pst_Object, b);
        // Lines are compared by the distance to their upper end, so the one whose top is closest
        // wins; on a tie the first found stays.
        const float d = Length(Sub(b, from));
        if (d <= BottomEndReach && (best < 0 || d < bestDistance))
            best = i, bestDistance = d, top = b, bottom = a, lowerEnd = lower;
    }
    if (best < 0)
        return false;
    // A line joined at the lower end (mode 1 joins at end 0, mode 0 at end 1).
    if (AI_COLLineEvtFindConnected(s.hero, 1, best, Edge_C_Segment, ClimbLines, lowerEnd == 0 ? 1 : 0) >= 0)
        return false;
    const MATH_tdst_Vector down = Unit(Sub(bottom, top));
    // How far up the line from its lower end the hero hangs.
    const float d = Dot(Sub(Edge_st_Position(s.hero), bottom), Scaled(down, -1.0f));
    // Above 0.5 he is free to slide. From 0.5 down to 0.4 he only stops and idles. Below 0.4,
    // including below the end itself, he is also put in place with no speed.
    if (d > 0.5f)
        return false;
    PlayOnce(s, s.Column(Idle));
    StopSlideSound(s);
    if (d < 0.4f)
    {
        MATH_tdst_Vector at = Add(bottom, Scaled(down, 0.05f));
        // The same distance from the pole as in Glue, so the two placements do not pull him to
        // different depths.
        if (s.Pole())
            at = Sub(at, Scaled(Edge_st_Sight(s.hero), HERO_FLOAT(s.v, "mf_LineLength") + 0.5f));
        AI_OBJSetPos(s.hero, &at);
        MATH_tdst_Vector still = Zero;
        AI_DYNSetSpeed(s.hero, &still);
        AI_ACTSetPlayerMotionMode(s.hero, 0, 3);
    }
    return true;
}

// Step 16: sliding down with the stick held back.
bool SlideDown(Climb& s)
{
    // A positive y is the stick held back, and climbing up uses a negative one. An action with
    // item flag 1 is not broken off for a slide.
    if (HERO_VEC(s.v, "mv_Stick").y <= Dead || s.Item(1))
        return false;
    if (s.Pole() && HERO_INT(s.v, "mi_ClimbMaterialKind") == 2)
    {
        float& last = HERO_FLOAT(s.v, "mt_ClimbParticle");
        // The generator is moved to the grip at most once per 0.1, and the time is renewed even
        // when there is no generator.
        if (AI_TIMEIsElapsed(last, 0.1f))
        {
            if (OBJ_tdst_GameObject* generator = g_Refs[Generator].pst_Object)
                AI_OBJSetPos(generator, &s.nearest);
            last = AI_TIMEGetTime();
        }
    }
    PlayOnce(s, s.Column(Slide));
    int32_t& sound = HERO_INT(s.v, "mi_SlideSound");
    // Starts the sound once per slide; its handle then replaces -2 until StopSlideSound or
    // SlideEnd puts -2 back.
    if (sound == -2)
        sound = SOUND_PlayEvent(s.hero, SOUND_C_GroupEffects, SlideSound, 0);
    AI_ACTSetPlayerFrequency(s.hero, 0, Hero_f_RopeSlideFrequency(HERO_FLOAT(s.v, "mf_StickRatio")));
    return true;
}

void ResetBlend(OBJ_tdst_GameObject* hero)
{
    AI_ACTResetChannels(hero);
    AI_ACTSetChannelWeight(hero, 0, 1.0f);
    AI_ACTSetBlendMode(hero, 1);
}

// Step 18 turns: a quarter turn round the line; true when one started.
bool Turn(Climb& s)
{
    const float x = HERO_VEC(s.v, "mv_Stick").x;
    // Asks for a firmer push than the dead zone of 0.25, so a slight sideways lean while climbing
    // does not turn him.
    if (s.Item(4) || std::fabs(x) <= 0.5f)
        return false;
    const float angle = x > 0.5f ? -Pi / 2 : Pi / 2;
    MATH_tdst_Vector& hanging = HERO_VEC(s.v, "mv_ClimbFacing");
    MATH_tdst_Vector axis = Up;
    // The rotation writes its result into hanging, so it reads from a copy.
    const MATH_tdst_Vector before = hanging;
    AI_MATHVecRotateAxis(&before, &axis, angle, &hanging);
    if (OBJ_tdst_GameObject* rope = s.Rope() ? s.RopeObject() : nullptr)
    {
        // The rope holds him by the old facing, so it is let go and grabbed again with the new one
        // before the sideways push, whose sign follows the stick.
        AI_MDFRopeDetachAll(rope);
        AI_MDFRopeGrab(rope, &hanging);
        MATH_tdst_Vector side;
        AI_OBJGetHorizontal(s.hero, &side);
        side = Scaled(side, x > 0.5f ? 250.0f : -250.0f);
        AI_MDFRopePushObjectPoint(rope, &side);
    }
    AI_ACTSetAction(s.hero, s.Column(x > 0.5f ? RightTurn : LeftTurn) | static_cast<int32_t>(0x80000000u));
    return true;
}

// Step 18; true when the frame ends (a turn, or a stop at the line's end).
bool Climbing(Climb& s)
{
    if (Turn(s))
        return true;
    const bool up = HERO_VEC(s.v, "mv_Stick").y < 0.0f;
    // Makes e1 the end he is heading for, up or down, which both the connection test and the
    // distance below rely on.
    Orient(s, up);
    // Without a line under the hands there is nowhere to climb.
    const bool continues =
        s.line >= 0 && AI_COLLineEvtFindConnected(s.hero, 0, s.line, Edge_C_Segment, ClimbLines, 0) >= 0;
    // Measured from the feet: the hands hold one metre above them, so at
    // the top this stops the grip 0.1 short of the end.
    const float toEnd = s.line >= 0 ? Length(Sub(s.e1, Edge_st_Position(s.hero))) : 0.0f;
    // With no line toEnd is 0, so he stops here as well. A joined line lets him pass the end, but
    // the collision report stops him in either case.
    if ((!continues && toEnd < 1.1f) || AI_COLHasReport(s.hero, 0x100000))
    {
        PlayOnce(s, s.Column(Idle));
        StopSlideSound(s);
        return true;
    }
    PlayOnce(s, s.Column(ClimbUp));
    // Channel 1 may still be in use from a blend, so the weights are reset and the pose is brought
    // up to date in the same frame.
    if (AI_ACTIsChannelUsed(s.hero, 1))
    {
        ResetBlend(s.hero);
        AI_ACTUpdatePoseNow(s.hero);
    }
    OBJ_tdst_GameObject* rope = s.Rope() ? s.RopeObject() : nullptr;
    if (!rope)
        return false;
    int32_t& frame = HERO_INT(s.v, "mi_RopePushFrame");
    MATH_tdst_Vector& push = HERO_VEC(s.v, "mv_RopePush");
    // A new random sideways push is drawn every eleventh frame, starting with a count of 0, and is
    // applied in all frames between, so the rope sways rather than shakes.
    if (frame++ % 11 == 0)
        push = {AI_MATHRandomFloat(-20.0f, 20.0f), AI_MATHRandomFloat(-20.0f, 20.0f), 0.0f};
    AI_MDFRopePushObjectPoint(rope, &push);
    return false;
}

// Step 19: the end of a slide fades its sound and swings the rope on.
void SlideEnd(Climb& s)
{
    const int32_t current = AI_ACTGetCurrentAction(s.hero);
    if (current != 233 && current != 258)
        return;
    int32_t& sound = HERO_INT(s.v, "mi_SlideSound");
    if (sound != -2)
    {
        const float frames = static_cast<float>(std::max(AI_ACTGetPlayerFrameCount(s.hero, 0), 1));
        // The fade lasts as long as the unplayed share of the action, times 0.7: at frame 10 of 40
        // that is 0.75 * 0.7 = 0.525. A count of at least 1 keeps the division valid.
        SOUND_StopPlay(sound, (1.0f - AI_ACTGetPlayerFrame(s.hero, 0) / frames) * 0.7f);
        sound = -2;
    }
    if (OBJ_tdst_GameObject* rope = s.Rope() ? s.RopeObject() : nullptr)
    {
        MATH_tdst_Vector sight = Edge_st_Sight(s.hero);
        AI_MDFRopePushObjectPoint(rope, &sight);
    }
}
} // namespace

int32_t Varek_RopeClimb()
{
    OBJ_tdst_GameObject* hero = AI_gpst_CurrentGameObject;
    char* v = Hero_pc_CurrentVars();
    if (!hero || !v)
        return 1000;
    Resolve();
    Climb s{hero, v};
    // Without a line he is not placed this frame, but the exits below still run, so a rope that
    // has swung out of the search can be let go.
    if (FindLine(s))
        Glue(s);
    // Stops at the first step that answers true: a requested swing comes before the ground, and
    // the ground before the buttons.
    if (SwingRequest(s) || Ground(s) || Leave(s))
        return 1000;
    const int32_t current = AI_ACTGetCurrentAction(hero);
    // A turn is played to its end with no other input taken. With the stick up it also marks the
    // upper end and clears the blend.
    if ((current == s.Column(RightTurn) || current == s.Column(LeftTurn)) && !AI_ANIIsMainPlayerDone(hero))
    {
        if (HERO_VEC(v, "mv_Stick").y < 0.0f)
        {
            Orient(s, true);
            Edge_PlaceMarker(g_Refs[EndMarker].pst_Object, s.e1);
            ResetBlend(hero);
        }
        return 1000;
    }
    // Until the rope's hanging point is within 0.1 he idles, so neither climbing nor sliding
    // starts before that.
    if (s.Rope() && s.RopeObject() && !AI_MDFRopeIsHangingPointNear(s.RopeObject(), 0.1f))
    {
        PlayOnce(s, s.Column(Idle));
        return 1000;
    }
    // At the lower end the slide is skipped but the frame goes on, so he can still climb up from
    // there.
    if (!BottomEnd(s) && SlideDown(s))
        return 1000;
    if (s.Item(1) && !AI_ANIIsMainPlayerDone(hero))
        return 1000;
    // A swing by the held button is open only on a rope and not during an action with item flag 4.
    if (s.Rope() && !s.Item(4) && fn_iIsActionHeld(hero, s.Pad(), 5))
    {
        ResetSwingTimers(v, 1.0f);
        HERO_INT(v, "mi_RopeHoldReady") = 1;
        AI_ACTSetAction(hero, 266);
        AI_AITrackCurChange(g_Swing);
        return 1000;
    }
    if (HERO_FLOAT(v, "mf_StickRatio") <= Dead)
    {
        // Action 248 may play out before he goes back to idle.
        if (current != s.Column(Idle) && !(current == 248 && !AI_ANIIsMainPlayerDone(hero)))
            AI_ACTSetAction(hero, s.Column(Idle));
    }
    else if (Climbing(s))
        return 1000;
    // Reached with the stick at rest and after a normal climbing step, but not in a frame that
    // slides, turns or stops at an end.
    SlideEnd(s);
    return 1000;
}
