/*
 * Runs one frame of a fighter's combat update straight on his script variable buffer, with each
 * variable's offset worked out at compile time. Frame drives the rest in a fixed order: effects,
 * animation rate, move status, block decision, turning, destination, allies, then the target's
 * figures. A step that meets a case not handled here goes through Leave, and a false answer from a
 * step ends the frame, with the writes made so far left in the buffers. Several values are written
 * late in one frame and read early in the next, so the order of the steps matters. Places around a
 * target are shared between fighters through the combat manager's buffer, while m_ul_Reports
 * counts the odd conditions met on the way.
 */
#include "PlainCombatUpdate.h"

#include "AIcompiled.h"
#include "AIcontext.h"
#include "AIfunctions_act.h"
#include "AIfunctions_ai.h"
#include "AIfunctions_col.h"
#include "AIfunctions_dyn.h"
#include "AIfunctions_grid.h"
#include "AIfunctions_gro.h"
#include "AIfunctions_math.h"
#include "AIfunctions_mdf.h"
#include "AIfunctions_msg.h"
#include "AIfunctions_obj.h"
#include "AIfunctions_vecops.h"
#include "AItime.h"
#include "CombatVars.h"
#include "GameFlowManagers.h"
#include "SCRguard.h"
#include "SornManActs.h"
#include "SornManBehaviours.h"
#include "SornManKeys.h"
#include "SornManVars.h"

#include <algorithm>
#include <cmath>
#include <type_traits>

namespace
{
using Vec = MATH_tdst_Vector;
using ObjRef = Ptr32<OBJ_tdst_GameObject>;

// Array elements lie behind one four-byte word per dimension, so a one-dimensional row at offset
// 100 has its first element at 104, while a plain variable at 100 stays at 100.
constexpr uint32_t Start(const SCR_tdst_Var& var)
{
    return var.ul_Offset + 4u * var.uc_Dims;
}
// The index is not checked: the caller keeps i inside the array, and T must match the type the row
// declares, because the stride comes from the row and not from T.
template <class T> T& At(char* v, uint32_t start, uint32_t stride, uint32_t i)
{
    return *reinterpret_cast<T*>(v + start + i * stride);
}
// A variable of a buffer, its place worked out when compiling.
#define PLAIN_AT(T, buffer, table, name, ...)                                                                          \
    At<T>(buffer, std::integral_constant<uint32_t, Start(table(name))>::value,                                         \
          std::integral_constant<uint32_t, SCR_ul_TypeBytes(table(name).uw_Type)>::value,                              \
          0u __VA_OPT__(+) __VA_ARGS__)
// These shorthands expect a local char* named v that holds the fighter's buffer. P_MANAGER reads
// m_pc_Manager instead, so it works inside the class's members. Without an index argument they
// reach element 0.
#define P_INT(name, ...) PLAIN_AT(int32_t, v, SornMan_Var, name __VA_OPT__(, ) __VA_ARGS__)
#define P_FLOAT(name, ...) PLAIN_AT(float, v, SornMan_Var, name __VA_OPT__(, ) __VA_ARGS__)
#define P_VEC(name, ...) PLAIN_AT(Vec, v, SornMan_Var, name __VA_OPT__(, ) __VA_ARGS__)
#define P_OBJ(name, ...) PLAIN_AT(ObjRef, v, SornMan_Var, name __VA_OPT__(, ) __VA_ARGS__)
#define P_MSG(name) PLAIN_AT(AI_tdst_Message, v, SornMan_Var, name)
#define P_MANAGER(T, name, ...) PLAIN_AT(T, m_pc_Manager, Combat_Var, name __VA_OPT__(, ) __VA_ARGS__)

// Gives the global table the same name-to-row form as SornMan_Var and Combat_Var, so that PLAIN_AT
// can take it as its table argument.
constexpr const SCR_tdst_Var& GlobalRow(std::string_view name)
{
    return SCR_Var(Global_Vars, name);
}

// The vector steps are the engine's; a zero vector has no direction.
using AI_VecOps::Add;
using AI_VecOps::Cross;
using AI_VecOps::Dot;
using AI_VecOps::Length;
using AI_VecOps::Scaled;
using AI_VecOps::Sub;
// A zero vector comes back as zero instead of dividing by zero. Callers that go on to an angle
// test the result with Zero first.
Vec Unit(const Vec& a)
{
    const float n = Length(a);
    return n > 0.0f ? Scaled(a, 1.0f / n) : Vec{0, 0, 0};
}
// The height is dropped before the length is taken, so (3, 4, 9) gives (0.6, 0.8, 0) and a purely
// vertical vector gives zero.
Vec Flat(const Vec& a)
{
    return Unit({a.x, a.y, 0.0f});
}
bool Zero(const Vec& a)
{
    return a.x == 0.0f && a.y == 0.0f && a.z == 0.0f;
}
// An exact comparison without tolerance: Frame uses it to tell whether he moved at all, and the
// ally check to find someone on the very same spot.
bool Same(const Vec& a, const Vec& b)
{
    return a.x == b.x && a.y == b.y && a.z == b.z;
}
// A null object gives the origin, not an error, so a caller that must tell the two apart tests the
// object itself.
Vec Pos(OBJ_tdst_GameObject* o)
{
    Vec p{0, 0, 0};
    if (o)
        AI_OBJGetPos(o, &p);
    return p;
}
Vec Sight(OBJ_tdst_GameObject* o)
{
    Vec s{0, -1, 0};
    if (o)
        AI_OBJGetSight(o, &s);
    return s;
}
void SetBit(int32_t& flags, int32_t bit, bool on)
{
    flags = on ? (flags | bit) : (flags & ~bit);
}
// With the alternate set on, its ids are folded back onto the base ones: 173 becomes 23 and 150
// becomes 0, while 149 stays as it is. The comparisons with fixed ids and attack tables rely on
// this.
int32_t BaseId(char* v, int32_t id)
{
    return P_INT("mi_AlternateActionSet") && id > 149 ? id - 150 : id;
}
// The five-sample set shifted by one, the sample last; answers the mean.
template <uint32_t Offset> Vec Shift(char* v, const Vec& sample)
{
    Vec* set = reinterpret_cast<Vec*>(v + Offset);
    // The sum starts from the new sample and takes in the four that stay, so the oldest drops out:
    // 1, 2, 3, 4, 5 with sample 6 becomes 2, 3, 4, 5, 6 and the answer is 4.
    Vec sum = sample;
    for (uint32_t i = 0; i < 4; i++)
    {
        set[i] = set[i + 1];
        sum = Add(sum, set[i]);
    }
    set[4] = sample;
    return Scaled(sum, 0.2f);
}
} // namespace

// The manager's buffer and the two function handles are looked up once and kept for all frames, so
// the buffers must outlive this object. The global buffer may be null: its readers test it and
// then take no scripted path to be running.
PlainCombatUpdate::PlainCombatUpdate(OBJ_tdst_GameObject* manager, char* global)
    : m_pc_Manager(SCR_pc_Vars(AI_ActorCodeToInstance(manager))), m_pc_Global(global),
      m_pst_Fight(AI_pst_FunctionOfKey(SornMan_C_Key_SornMan_Fight)),
      m_pst_Attack(AI_pst_FunctionOfKey(SornMan_C_Key_SornMan_AttackState))
{
}

// The accessors read at fixed offsets without a check, so the buffer must reach at least the end
// of SornMan_Vars. A missing instance, model or variable block gives false. The size is compared,
// not the layout.
bool PlainCombatUpdate::HoldsTable(OBJ_tdst_GameObject* a)
{
    const AI_tdst_Instance* in = AI_ActorCodeToInstance(a);
    const AI_tdst_Model* model = in ? in->pst_Model.Get() : nullptr;
    const AI_tdst_Vars* vars = model ? model->pst_Vars.Get() : nullptr;
    return vars && vars->ul_BufferSize >= SCR_ul_VarsEnd(SornMan_Vars);
}

// His node's height band holds him.
static bool InBand(char* v)
{
    OBJ_tdst_GameObject* node = AI_ActorCodeToObject(P_OBJ("mo_CurrentNode"));
    if (!node)
        return false;
    // Both limits are offsets from the node's height and both ends count: a node at 10 with near
    // -1 and far 2 holds heights from 9 to 12.
    const float nodeZ = Pos(node).z, z = P_VEC("mv_Position").z;
    return nodeZ + P_FLOAT("mf_ApproachNear") <= z && z <= nodeZ + P_FLOAT("mf_ApproachFar");
}

// Has three answers: 1 for near, 0 for not near, and -1 for a spawned fighter beyond his approach
// range, which Turning hands on to Leave.
int32_t PlainCombatUpdate::Near(char* v, OBJ_tdst_GameObject* target, bool scripted) const
{
    if (!target || P_INT("mb_Dormant"))
        return 0;
    const float d = Length(Sub(Pos(target), P_VEC("mv_Position")));
    if (d > P_FLOAT("mf_ApproachRange") && AI_ActorCodeToObject(P_OBJ("mo_Spawner")))
        return -1;
    if (P_INT("mi_SlotLayout") != 0 || scripted || P_INT("mb_DirectPath") || P_INT("mb_PowerFreeze"))
        return 0;
    // The target's cell taken by a place mark.
    int32_t cost = 0;
    // The first main actor that matches the target gives its cell cost. A target that is no main
    // actor keeps cost 0 and so passes the place-mark test below.
    for (uint32_t m = 0; m < Combat_C_MainActors; m++)
        if (AI_ActorCodeToObject(P_MANAGER(ObjRef, "mo_MainActor", m)) == target)
        {
            cost = P_MANAGER(int32_t, "mi_MainCellCost", m);
            break;
        }
    // All the bits of the place mark must be set, or the cost must be exactly 16. A part of the
    // mark is not enough.
    if ((cost & SornMan_C_CellPlace) == SornMan_C_CellPlace || cost == 16)
        return 0;
    // The height limit of 2 counts when there is a target and no teleport delay is running.
    // TargetFrame writes the height difference later in the frame, so the value read here comes
    // from an earlier one.
    const bool heightFits =
        !(P_OBJ("mo_Target") && P_FLOAT("mf_TeleportDelay") == 0.0f) || P_FLOAT("mf_TargetHeightDiff") <= 2.0f;
    return heightFits && InBand(v) ? 1 : 0;
}

// Handles the glow of the weapons itself and passes the other running effects to Leave. Frame
// calls it before the animation and movement steps, so a frame stopped here changes neither.
bool PlainCombatUpdate::Effects(OBJ_tdst_GameObject* a, char* v, float now)
{
    OBJ_tdst_GameObject* pelvis = P_OBJ("mo_DissolveObject");
    // The appearing glow, the screen flash, the ghost, the slice beam.
    if (P_INT("mb_AppearEffect") == 1)
    {
        // With no object to glow there is nothing to draw: the case is counted as a report and the
        // frame goes on.
        if (pelvis)
            return Leave(__LINE__);
        m_ul_Reports++;
    }
    if (P_INT("mb_ScreenFlash") || (P_INT("mb_GhostActive") == 1 && P_OBJ("mo_GhostTemplate")) ||
        P_FLOAT("mf_SliceBeamTime") != 0.0f)
        return Leave(__LINE__);
    // The weapons' glow fading in or out after a blow.
    if (P_INT("mb_WeaponTrails") == 1 && P_INT("mi_AttackGlow") == 0)
        for (uint32_t c = 0; c < 3; c++)
        {
            OBJ_tdst_GameObject* w = P_OBJ("mo_Weapons", c);
            if (!w)
                continue;
            // Held by reference because the end of the fade writes the mode back to 0.
            int32_t& mode = P_INT("mi_WeaponGlowModes", c);
            const float t = now - P_FLOAT("mf_WeaponGlowTimes", c);
            if (t < 0.2f)
            {
                // The fade lasts 0.2 seconds and the clamp also covers a start time that lies
                // ahead of now. At 0.05 seconds f is about 0.25, so mode 1 has fallen to about 96
                // and mode 2 has risen to about 32.
                const float f = std::clamp(t / 0.2f, 0.0f, 1.0f);
                if (mode == 1)
                    AI_GROSetLayerValue(w, 0, 0, static_cast<int32_t>(128.0f - 128.0f * f));
                else if (mode == 2)
                    AI_GROSetLayerValue(w, 0, 0, static_cast<int32_t>(128.0f * f));
            }
            else if (mode == 2)
            {
                // Clearing the mode makes the trails switch off once and not on every later frame.
                // Mode 1 has no closing step and keeps its value past the window.
                mode = 0;
                AI_MDFEnableTrails(w, 0, 0);
            }
        }
    // The wounds' channels, then the sway of the other stance.
    if (!pelvis)
        m_ul_Reports++;
    else if (P_INT("mb_EffectChannels"))
        return Leave(__LINE__);
    // False needs all three: the stance switching, the alternate set, and a bone found for 64.
    return !(P_INT("mb_StanceSwitching") && P_INT("mb_AltActionSet") && AI_ACTGetBone(a, 64));
}

// Casts from above him down through a point at offset from his position. The hit goes out through
// the reference, while the return value tells whether the frame may go on: it is false when
// something was hit with the debug trace on.
bool PlainCombatUpdate::GroundRay(OBJ_tdst_GameObject* a, char* v, const Vec& offset, float height, float factor,
                                  bool& hit)
{
    Vec start = Add(P_VEC("mv_Position"), {0, 0, height});
    // The factor is negative so that the ray points down, and its size stretches the ray past the
    // point. With offset 0.35 ahead, height 1.5 and factor -1.5 the ray runs 0.525 ahead and 2.25
    // down, ending 0.75 below his position.
    Vec ray = Scaled(Sub(offset, {0, 0, height}), -factor);
    hit = AI_COLRayCastVector(a, &start, &ray, 0, 0, 0, 0) != nullptr;
    return !(hit && P_INT("mb_DebugTrace"));
}

bool PlainCombatUpdate::MoveStatus(OBJ_tdst_GameObject* a, char* v, float now, bool hasTarget)
{
    int32_t& flags = P_INT("mi_StatusFlags");
    // Must come before any bit changes, otherwise the previous flags would already hold this
    // frame's values.
    P_INT("mi_PrevStatusFlags") = flags;
    if (AI_COLHasReport(a, 64))
    {
        P_INT("mb_OnSlipperyGround") = AI_COLGetReportMaterialId(a, 64) == 53 ? 1 : 0;
        // Taken before the ground time is overwritten, or it would be 0 on every frame. After a
        // jump it holds the whole time since the last ground report.
        P_FLOAT("mf_AirTime") = now - P_FLOAT("mf_GroundTime");
        P_FLOAT("mf_GroundTime") = now;
    }
    else
        P_INT("mb_OnSlipperyGround") = 0;
    // A short gap still counts as standing: one frame of 0.017 seconds without a ground report
    // keeps bit 2, two such frames clear it.
    SetBit(flags, 2, now - P_FLOAT("mf_GroundTime") < 0.02f);
    SetBit(flags, 1, now - P_FLOAT("mf_MoveTime") < 0.25f);
    Vec speed{};
    AI_DYNGetSpeed(a, &speed);
    const Vec sight = P_VEC("mv_Sight");
    // The cosine between his movement and his sight, above 0 when he moves within 90 degrees of
    // where he looks. Standing still, the sight is compared with itself, so he counts as going
    // forward.
    const float c = Dot(Unit(Zero(speed) ? sight : speed), sight);
    // Unless both rays are forced, the frames are shared out: one ray is cast when other is true
    // and the other ray when it is false. The bit whose ray is not due keeps its last value.
    const bool always = P_INT("mb_AlwaysCheckGround"), other = AI_AIEveryOtherFrame(a);
    // Ground ahead while walking on, and behind a fighter of class 150.
    if (always || other)
    {
        bool hit = false;
        if (c > 0.0f && !GroundRay(a, v, Scaled(sight, 0.35f), 1.5f, -1.5f, hit))
            return Leave(__LINE__);
        // The bit means that no ground was found ahead. Moving sideways or backward casts no ray
        // and clears it.
        SetBit(flags, 0x400000, c > 0.0f && !hit);
    }
    if (always || !other)
    {
        // The ray behind is for class 150 with a target. In other cases hit stays false, but watch
        // is false too, so the bit is cleared.
        const bool watch = hasTarget && P_INT("mi_BehaviorClass") == 150;
        bool hit = false;
        if (watch && !GroundRay(a, v, Scaled(sight, -0.5f), 1.5f, -2.0f, hit))
            return Leave(__LINE__);
        SetBit(flags, 0x800000, watch && !hit);
    }
    flags &= ~4;
    // Frame sets these hit flags just before it calls this method, so a weapon whose window opens
    // reaches Leave in that same frame.
    for (uint32_t i = 0; i < 3; i++)
        if (P_OBJ("mo_Weapons", i) && P_INT("mb_WeaponHitFlags", i))
            return Leave(__LINE__);
    if (P_INT("mb_CheckNearZones"))
        return Leave(__LINE__);
    if (!hasTarget)
        flags &= ~0x1000;
    else if (P_INT("mb_PathRequested"))
        return Leave(__LINE__);
    return true;
}

// The first case that applies decides mb_BlockNow, so the order is the priority: the refusals, the
// forced block by rule, a running attack, the animation's flag, the no-block period, the streak,
// and last the counter.
bool PlainCombatUpdate::BlockDecision(OBJ_tdst_GameObject* a, char* v, OBJ_tdst_GameObject* target)
{
    int32_t& now = P_INT("mb_BlockNow");
    OBJ_tdst_GameObject* companion = AI_AIGetMainActor(1);
    if ((P_INT("mi_DefenceFlags") & 0x2000000) && AI_ActorCodeToObject(P_OBJ("mo_Spawner")))
        return Leave(__LINE__);
    // The last test is needed because a missing slow-motion actor and a missing hero would both be
    // null and compare equal.
    const bool heroSlowed = P_MANAGER(int32_t, "mi_SlowMotionActive") &&
                            AI_ActorCodeToObject(P_MANAGER(ObjRef, "mo_SlowMotionActor")) == AI_AIGetMainActor(0) &&
                            AI_AIGetMainActor(0);
    // The companion is tested first so that a fighter without a target does not match a companion
    // that does not exist.
    if ((companion && target == companion) || P_INT("mi_SubState") != 0 || heroSlowed ||
        P_MANAGER(int32_t, "mi_HeroPowerActive") || P_FLOAT("mf_BlockBase") == 0.0f)
        now = 0;
    else if (P_INT("mi_RulesAIFlags") & 0x20000)
        now = 1;
    else if (AI_AITrackIs(3, m_pst_Attack))
        now = 0;
    else if (AI_ACTTestNextItemFlags(a, 0x8000))
        now = 1;
    else if (P_INT("mi_TimeFactorCount") > 0 ||
             !AI_TIMEIsElapsed(P_FLOAT("mf_NoBlockTime"), P_FLOAT("mf_NoBlockDuration")))
        now = 0;
    else
    {
        P_FLOAT("mf_NoBlockTime") = 0.0f;
        // While the streak period runs he blocks without touching the counter, which goes on later
        // from where it stood.
        if (!AI_TIMEIsElapsed(P_FLOAT("mf_BlockStreakTime"), P_FLOAT("mf_BlockStreakDuration")))
            now = 1;
        else if (AI_TIMEIsElapsed(P_FLOAT("mf_BlockCheckTime"), P_FLOAT("mf_BlockInterval")))
        {
            // The rate works as a percentage spread evenly over the checks, with no draw. At rate
            // 30 the counter goes 30, 60, 90, 120 and blocks, then wraps to 20 and goes 50, 80,
            // 110 and blocks again: three blocks in ten checks.
            float& counter = P_FLOAT("mf_BlockCounter");
            if (counter >= 100.0f)
                counter = std::fmod(counter, 100.0f);
            counter += P_FLOAT("mf_BlockRate");
            now = counter >= 100.0f;
            // Starts the next interval. Until it has run out none of the branches writes, so the
            // last decision stands.
            P_FLOAT("mf_BlockCheckTime") = AI_TIMEGetTime();
        }
    }
    return true;
}

// Picks the turn rate and acceleration for the current action. Turning calls it last, so new
// figures first take effect on the next turn.
void PlainCombatUpdate::TurnRates(char* v, bool accelerates, bool blocked, bool attack, bool near)
{
    const float factor = blocked ? 1.5f : 1.0f;
    P_FLOAT("mf_TurnFactor") = factor;
    const int32_t action = P_INT("mi_CurrentAction");
    // The rates are fixed when an action starts. Coming near the target or into taken cells during
    // the same action changes mf_TurnFactor but not the stored rates.
    if (action == P_INT("mi_TurnRatesAction"))
        return;
    P_INT("mi_TurnAccelerates") = accelerates ? 1 : 0;
    float rate = P_FLOAT("mf_TurnRateBase"), accel = P_FLOAT("mf_TurnAccelBase");
    if (attack)
    {
        rate = P_FLOAT("mf_TurnRateAttack");
        accel = P_FLOAT("mf_TurnAccelAttack");
    }
    else if (near)
    {
        rate = P_FLOAT("mf_TurnRateNearTarget");
        accel = P_FLOAT("mf_TurnAccelNearTarget");
    }
    else if (P_INT("mi_ZoneHold") && (P_INT("mi_RulesOfEngagement") & 0x1000000))
    {
        rate = P_FLOAT("mf_TurnRateRunIn");
        accel = P_FLOAT("mf_TurnAccelRunIn");
    }
    // The stored rate already holds this factor and Turning multiplies by its own on top: a base
    // rate of 200 set among taken cells is stored as 300, and at Turning's factor of 1.3 the limit
    // becomes 390.
    P_FLOAT("mf_TurnRateMax") = rate * factor;
    P_FLOAT("mf_TurnAccel") = accel * factor;
    P_INT("mi_TurnRatesAction") = action;
}

// Turns him toward his move point or his desired sight, then refreshes the rates for the next
// turn. It also hands back through near whether he is close to his target. False comes from the
// exit for a spawned fighter out of range.
bool PlainCombatUpdate::Turning(OBJ_tdst_GameObject* a, char* v, bool scripted, bool& near)
{
    // Whether an attack of his runs, and whether the cells about him are
    // taken: the turn rates use them too.
    const int32_t running = BaseId(v, P_INT("mi_CurrentAction") & 0xffff);
    // Unused entries of the attack table hold 0 and are skipped, so a running action of 0 does not
    // pass for an attack.
    bool attack = false;
    for (uint32_t i = 0; i < SornMan_C_Attacks && !attack; i++)
        attack = P_INT("mi_AttackActions", i) != 0 && P_INT("mi_AttackActions", i) == running;
    // Any value in a neighbouring cell counts as taken, but of his own cell just the bits in 0x38
    // do.
    const bool blocked =
        !(P_INT("mi_CellAhead") == 0 && P_INT("mi_CellLeft") == 0 && (P_INT("mi_CellHere") & 0x38) == 0 &&
          P_INT("mi_CellRight") == 0 && P_INT("mi_CellBehind") == 0);
    OBJ_tdst_GameObject* target = AI_ActorCodeToObject(P_OBJ("mo_Target"));
    const int32_t n = Near(v, target, scripted);
    if (n < 0)
        return Leave(__LINE__);
    near = n != 0;
    const bool accelerates = AI_ACTTestCurrentItemFlags(a, 1) != 0;

    // A scripted path or an active time factor stops the turn itself, yet TurnRates below still
    // runs, so the figures follow a change of action.
    bool turnsNow = !scripted && P_INT("mi_TimeFactorCount") <= 0;
    for (int32_t i = 0; turnsNow && i < AI_MSGGetCount(a); i++)
    {
        const AI_tdst_Message* m = AI_MSGGetMessage(a, i);
        // One message of type 7 with id 10 or 2 anywhere in the queue holds back this frame's
        // turn.
        turnsNow = !(m && m->i_Type == 7 && (m->i_Id == 10 || m->i_Id == 2));
    }
    if (turnsNow)
    {
        const bool runIn = P_INT("mi_ZoneHold") && (P_INT("mi_RulesOfEngagement") & 0x1000000);
        // An attack goes first and gives 2.0 whether cells are taken or not. Running in matters
        // among taken cells alone: 1.2 against the usual 1.3.
        const float factor = blocked ? (attack  ? 2.0f
                                        : near  ? 1.5f
                                        : runIn ? 1.2f
                                                : 1.3f)
                                     : (attack ? 2.0f
                                        : near ? 1.1f
                                               : 1.0f);
        P_INT("mi_CellsBlockedAround") = blocked ? 1 : 0;
        P_FLOAT("mf_TurnFactor") = factor;
        const float largest = P_FLOAT("mf_TurnRateMax") * factor, growth = P_FLOAT("mf_TurnAccel") * factor;
        const float dt = AI_TIMEGetObjectFrameTime();
        float& ratio = P_FLOAT("mf_AnimSpeedRatio");
        if (P_INT("mi_BestCategory") == 110 && P_INT("mi_CombatState") == 16)
            ratio = 0.0f;
        // The ratio counts down in seconds to 0, and as long as it is not 0 the turn speeds up
        // even for an action that does not accelerate.
        if (ratio > 0.0f)
            ratio = std::max(0.0f, ratio - dt);
        const bool moving = P_INT("mi_MovePointActive") == 1;
        const Vec toward =
            moving ? Flat(Sub(P_MSG("mv_MovePointMsg").st_VectorA, P_VEC("mv_Pos"))) : P_VEC("mv_DesiredSight");
        float& rate = P_FLOAT("mf_TurnRate");
        // The rate climbs to its limit, or falls by 90 per second once nothing drives it: at a
        // frame time of 0.02 that is 1.8 a frame. At rate 0 he stops turning, unless a move point
        // is active.
        bool turn = true;
        if (P_INT("mi_TurnAccelerates") || ratio != 0.0f)
            rate = std::min(rate + dt * growth, largest);
        else if (rate > 0.0f)
            rate = std::max(0.0f, rate - 90.0f * dt);
        else if (!moving)
            turn = false;
        if (turn)
        {
            // Capped at 1 so that a long frame cannot carry the slerp past its goal: rate 20 over
            // 0.02 seconds gives 0.4, while rate 100 would give 2 and is held to 1.
            P_FLOAT("mf_TurnStep") = std::min(dt * rate, 1.0f);
            const Vec sight = P_VEC("mv_Sight");
            Vec next = sight;
            AI_MATHVecSlerp(&sight, &toward, P_FLOAT("mf_TurnStep"), &next);
            if (!Zero(next))
            {
                // The new sight, his speed kept in his own axes.
                Vec speed{0, 0, 0}, local{0, 0, 0};
                AI_DYNGetSpeed(a, &speed);
                // The speed must be taken into his own axes before the sight changes and brought
                // back after it. That way the movement turns with him instead of keeping its old
                // world direction.
                AI_MATHVecWorldToLocal(a, &speed, &local);
                if (next.z < 0.0f)
                    m_ul_Reports++;
                // The new sight is levelled, so the turn cannot tip him forward or back.
                next = Flat(next);
                const Vec up{0, 0, 1};
                AI_OBJSetSightAndUp(a, &next, &up);
                AI_MATHVecLocalToWorld(a, &local, &speed);
                AI_DYNSetSpeed(a, &speed);
                // Read back from the object, so the variable holds the sight that was really set.
                P_VEC("mv_Sight") = Sight(a);
            }
        }
        const Vec desired = P_VEC("mv_DesiredSight");
        const Vec from = turn ? toward : P_VEC("mv_Sight");
        float left = 0.0f;
        if (!Zero(from) && !Zero(desired))
        {
            // The unsigned angle in radians from the flat cross and dot products: (1, 0) to (0, 1)
            // gives 1 and 0, so about 1.571. A zero vector on either side leaves 0.
            const Vec fa = Flat(from), fb = Flat(desired);
            if (!Zero(fa) && !Zero(fb))
                left = std::fabs(std::atan2(fa.x * fb.y - fa.y * fb.x, fa.x * fb.x + fa.y * fb.y));
        }
        P_FLOAT("mf_TurnAngleLeft") = left;
    }
    TurnRates(v, accelerates, blocked, attack, near);
    return true;
}

// Refreshes all that depends on the target. Without one it answers true and leaves the old figures
// standing, so a reader has to check mo_Target before using them.
bool PlainCombatUpdate::TargetFrame(OBJ_tdst_GameObject* a, char* v, bool full)
{
    const ObjRef code = P_OBJ("mo_Target");
    OBJ_tdst_GameObject* target = AI_ActorCodeToObject(code);
    if (!target)
        return true;
    // The target's place and sight, and the lines between them.
    const Vec pos = P_VEC("mv_Pos"), tp = Pos(target);
    P_VEC("mv_TargetPos") = tp;
    const Vec targetSight = Sight(target);
    P_VEC("mv_TargetSight") = targetSight;
    const Vec to = Sub(tp, pos), from = Sub(pos, tp), fromFlat = Flat(from);
    P_VEC("mv_ToTarget") = to;
    P_VEC("mv_ToTargetFlat") = Flat(to);
    const Vec toDir = Unit(to);
    P_VEC("mv_ToTargetDir") = toDir;
    P_VEC("mv_FromTarget") = from;
    P_VEC("mv_FromTargetFlat") = fromFlat;
    P_VEC("mv_FromTargetDir") = Unit(from);
    // The zone about the target he stands in: entering another loads its
    // damage, attack and block figures.
    const float d = Dot(targetSight, fromFlat), c = Cross(targetSight, fromFlat).z;
    const bool centred = -0.785398f <= c && c <= 0.785398f;
    // The limits lie at 45 degrees: 1 is in front, 2 at the side and 3 behind. With the target
    // looking along -Y, a fighter at (0, -3) from him gives d = 1 and zone 1, and one at (3, 0)
    // gives d = 0 and zone 2. On the very same spot the direction is zero, which also falls into
    // zone 2.
    const int32_t zone = d >= 0.707107f && centred           ? 1
                         : -0.707107f <= d && d <= 0.707107f ? 2
                         : d < -0.707107f && centred         ? 3
                                                             : 0;
    int32_t& relative = P_INT("mi_RelativeZone");
    if (zone != 0 && zone != relative)
    {
        // The block bonus of a zone counts while the behaviour bit is 512. Otherwise it is loaded
        // as 0 and the block rate rests on its base.
        const bool blocking = P_INT("mi_BehaviorBit") == 512;
        if (zone == 1)
        {
            P_FLOAT("mf_ZoneDamageFactor") = P_FLOAT("mf_FrontDamageFactor");
            P_FLOAT("mf_ZoneAttackRate") = P_FLOAT("mf_FrontAttackRate");
            P_FLOAT("mf_ZoneBlockBonus") = blocking ? P_FLOAT("mf_FrontBlockBonus") : 0.0f;
        }
        else if (zone == 2)
        {
            P_FLOAT("mf_ZoneDamageFactor") = P_FLOAT("mf_SideDamageFactor");
            P_FLOAT("mf_ZoneAttackRate") = P_FLOAT("mf_SideAttackRate");
            P_FLOAT("mf_ZoneBlockBonus") = blocking ? P_FLOAT("mf_SideBlockBonus") : 0.0f;
        }
        else
        {
            P_FLOAT("mf_ZoneDamageFactor") = P_FLOAT("mf_BackDamageFactor");
            P_FLOAT("mf_ZoneAttackRate") = P_FLOAT("mf_BackAttackRate");
            P_FLOAT("mf_ZoneBlockBonus") = blocking ? P_FLOAT("mf_BackBlockBonus") : 0.0f;
        }
        // A zone may take more than the base holds, and a negative rate would run BlockDecision's
        // counter backward: base 20 with bonus -30 gives 0.
        P_FLOAT("mf_BlockRate") = std::max(0.0f, P_FLOAT("mf_BlockBase") + P_FLOAT("mf_ZoneBlockBonus"));
        P_FLOAT("mf_AttackRate") = std::max(0.0f, P_FLOAT("mf_AttackRateBase") + P_FLOAT("mf_ZoneAttackRate"));
        P_INT("mi_TargetSide") = zone;
    }
    else
        P_INT("mi_TargetSide") = relative;
    // The old cell is saved before it is cleared.
    P_VEC("mv_PrevTargetCell") = P_VEC("mv_TargetCell");
    P_VEC("mv_TargetCell") = {0, 0, 0};
    P_OBJ("mo_Target") = code;

    // The side step: none while a hurt or an attack runs; the one under way
    // ends with its path; a new one is chosen only on a grid.
    int32_t& stepping = P_INT("mb_SideStepping");
    const int32_t word = BaseId(v, P_INT("mi_BehaviorWord") & 0xffff);
    // A word of 0 skips the attack table, whose unused entries are 0 as well and would match.
    bool hitOrAttack = word == 23 || word == 24 || word == 27 || word == 28;
    for (uint32_t i = 0; i < SornMan_C_Attacks && word != 0 && !hitOrAttack; i++)
        hitOrAttack = P_INT("mi_AttackActions", i) == word;
    if ((m_pc_Global && PLAIN_AT(int32_t, m_pc_Global, GlobalRow, "mi_ScriptedPathCount") > 0) ||
        P_INT("mb_DirectPath") == 1 || P_INT("mi_SubState") != 0 || hitOrAttack)
        stepping = 0;
    else if (stepping == 1 && P_INT("mi_PathIndex") == -1)
        stepping = 0;

    // The target's speed and the way to him, smoothed over five samples.
    Vec speed{0, 0, 0};
    AI_DYNGetSpeed(target, &speed);
    if (full || AI_AIEveryOtherFrame(a))
        P_VEC("mv_SmoothedTargetVelocity") = Shift<Start(SornMan_Var("mv_TargetVelocitySamples"))>(v, speed);
    // The distance is measured on the ground and the height is kept apart as an absolute value,
    // which Near reads on the next frame.
    P_FLOAT("mf_TargetDistance") = std::hypot(pos.x - tp.x, pos.y - tp.y);
    P_FLOAT("mf_TargetHeightDiff") = std::fabs(tp.z - pos.z);
    P_FLOAT("mf_TargetSpeed") = Length(speed);
    if (full || AI_AIEvery5Frames(a))
    {
        // The height is left out of the sample, so the mean way to the target is level.
        // Destination takes his facing from it on a later frame.
        const Vec mean = Shift<Start(SornMan_Var("mv_TargetDeltaSamples"))>(v, {to.x, to.y, 0.0f});
        P_VEC("mv_SmoothedTargetDelta") = mean;
        P_FLOAT("mf_SmoothedTargetDistance") = Length(mean);
    }
    // His place about the target asked again of the combat manager.
    if ((full || AI_AIEvery11Frames(a)) && P_INT("mi_FightMode") == 0 && !AI_ACTTestNextItemFlags(a, 4))
        LayoutPlace(v, target);
    const Vec slot = Flat(Sub(tp, P_VEC("mv_SlotPoint")));
    // The slot direction is level but toDir is not, so a height difference lowers the value even
    // in perfect line: a target 3 away and 4 up gives at most 0.6.
    P_FLOAT("mf_SlotAlignment") = Dot(slot, toDir);
    P_VEC("mv_SlotSide") = Cross(slot, toDir);
    return true;
}

// Finds or keeps the attacker's slot on the ring around a main actor and leaves the result in the
// manager's chosen fields. The answer is 0, or -1 when the target has no ring, the ring has no
// radius or there is no room. On -1 the chosen position and slot keep their earlier values.
int32_t PlainCombatUpdate::Slot(OBJ_tdst_GameObject* target, ObjRef attacker)
{
    // The ring about the target and his slot on it, as the combat manager
    // keeps them.
    int32_t m = -1;
    for (int32_t i = 0; i < Combat_C_MainActors && m < 0; i++)
        if (AI_ActorCodeToObject(P_MANAGER(ObjRef, "mo_MainActor", uint32_t(i))) == target)
            m = i;
    OBJ_tdst_GameObject* self = AI_ActorCodeToObject(attacker);
    if (m < 0 || !self)
        return -1;
    // The slots of all rings lie in one array, ring after ring, so slot j of ring m is at
    // Combat_C_SlotsPerRing * m + j. The clamped count keeps j from running into the next ring.
    const uint32_t ring = uint32_t(m), first = uint32_t(Combat_C_SlotsPerRing * m);
    const int32_t count = std::clamp(P_MANAGER(int32_t, "mi_LayoutCount", ring), 0, Combat_C_SlotsPerRing);
    const auto owner = [&](int32_t j)
    { return AI_ActorCodeToObject(P_MANAGER(ObjRef, "mo_SlotOwner", first + uint32_t(j))); };
    // The others on the ring; a free slot or his own.
    OBJ_tdst_GameObject* placeholder = AI_ActorCodeToObject(P_MANAGER(ObjRef, "mo_BlockedSlotMark"));
    int32_t others = 0;
    bool room = false;
    for (int32_t j = 0; j < count; j++)
    {
        OBJ_tdst_GameObject* o = owner(j);
        // The placeholder blocks a slot but is no attacker, so it does not count among the others.
        others += o && o != placeholder && o != self ? 1 : 0;
        room = room || !o || o == self;
    }
    if (P_MANAGER(int32_t, "mi_LayoutCount", ring) > 4)
        m_ul_Reports++;
    // Has to stand ahead of the sector size, which divides by the count.
    if (P_MANAGER(float, "mf_LayoutRadius", ring) == 0.0f || !room || count <= 0)
        return -1;

    // The sector he comes from.
    constexpr float TwoPi = 6.283185f;
    const Vec p = Pos(self), t = Pos(target);
    const float ox = p.x - t.x, oy = p.y - t.y, s = TwoPi / static_cast<float>(count);
    // The angle is brought into 0 to 2 pi, then measured from the ring's own start angle and
    // wrapped once more.
    float d = std::atan2(oy, ox);
    if (d < 0.0f)
        d += TwoPi;
    d -= P_MANAGER(float, "mf_LayoutAngle", ring);
    if (d < 0.0f)
        d += TwoPi;
    // How far he stands into his sector. With four slots a sector is about 1.571 wide, so an angle
    // of 2.0 gives h of about 0.429 in sector 1.
    const float h = std::fmod(d, s);
    // The slot he holds while it is young; an old one is given up.
    int32_t k = -1;
    for (int32_t j = 0; j < count && k < 0; j++)
    {
        if (owner(j) != self)
            continue;
        const uint32_t e = first + uint32_t(j);
        // The time is not renewed while the slot is kept, so after 5 seconds he goes through the
        // choice again.
        if (!AI_TIMEIsElapsed(P_MANAGER(float, "mf_SlotTakenTime", e), 5.0f))
            k = j;
        else
        {
            P_MANAGER(ObjRef, "mo_Attacker", e) = nullptr;
            P_MANAGER(int32_t, "mi_SlotMode", e) = 0;
            P_MANAGER(int32_t, "mi_SlotState", e) = 0;
            P_MANAGER(float, "mf_SlotValue", e) = 0.0f;
        }
    }
    const bool kept = k >= 0;
    if (!kept)
    {
        // The nearest free slot walking back and on from his sector.
        const int32_t sector = static_cast<int32_t>(std::lround((d - h) / s)) % count;
        int32_t back = sector, b = 0, fwd = sector, f = 0;
        while (b < count && owner(back))
        {
            // Adding count - 1 steps back without going negative: from slot 0 of 4 it leads to 3.
            // The step counts b and f end both searches after one full round.
            back = (back + count - 1) % count;
            b++;
        }
        while (f < count && owner(fwd))
        {
            fwd = (fwd + 1) % count;
            f++;
        }
        const auto away = [&](int32_t j)
        {
            const Vec& dir = P_MANAGER(Vec, "mv_SlotDir", first + uint32_t(j));
            return Length(Sub(p, dir));
        };
        // Fewer steps win: one step back beats two steps on. On equal steps to different slots the
        // shorter away distance decides, and a full tie goes to back.
        k = f < b ? fwd : b < f ? back : (fwd != back && away(fwd) < away(back) ? fwd : back);
    }
    // Its marker, or the middle of its sector on the ring.
    Vec marker{};
    // Markers exist for the first Combat_C_MarkersPerMainActor slots of a ring. A later slot, or
    // an unset marker, falls back on the computed point.
    OBJ_tdst_GameObject* mark =
        k < Combat_C_MarkersPerMainActor
            ? AI_ActorCodeToObject(P_MANAGER(ObjRef, "mo_SlotMarker", uint32_t(k + Combat_C_MarkersPerMainActor * m)))
            : nullptr;
    if (mark)
        marker = Pos(mark);
    else
    {
        const float g =
            P_MANAGER(float, "mf_RingRadiusUsed", ring) + P_MANAGER(float, "mf_RingDepthUsed", ring) * 0.25f;
        const Vec dir = P_MANAGER(Vec, "mv_SlotDir", first + uint32_t(k));
        // Turns the slot's direction by half a sector to reach its middle. With four slots that is
        // 45 degrees: direction (1, 0) and radius 2 give a point about (1.414, 1.414) from the
        // target, at the target's height.
        const float half = TwoPi / static_cast<float>(2 * count), c = std::cos(half), sn = std::sin(half);
        marker = {t.x + (dir.x * c - dir.y * sn) * g, t.y + (dir.x * sn + dir.y * c) * g, t.z};
    }
    P_MANAGER(Vec, "mv_ChosenMarkerPos") = P_MANAGER(Vec, "mv_ChosenMarkerPosCopy") = marker;
    P_MANAGER(int32_t, "mi_ChosenSlot") = k;
    P_MANAGER(int32_t, "mi_NextSlot") = (k + 1) % count;
    // Where he stands in the sector and in the ring's depth.
    const float depth = P_MANAGER(float, "mf_RingDepthUsed", ring) * 0.5f;
    // The fraction counts once at least two others share the ring. With fewer it is 0.
    P_MANAGER(float, "mf_ChosenSectorFraction") = others > 1 ? h / s : 0.0f;
    float ratio = 0.0f;
    if (depth == 0.0f)
        m_ul_Reports++;
    else
        ratio = (Length({ox, oy, 0.0f}) - Length({p.x - marker.x, p.y - marker.y, t.z - marker.z})) / depth;
    // The manager's buffer is shared, so a ratio that is infinite or not a number is replaced by 0
    // and counted instead of being passed on.
    if (!std::isfinite(ratio))
    {
        m_ul_Reports++;
        ratio = 0.0f;
    }
    P_MANAGER(float, "mf_ChosenDepthRatio") = ratio;
    P_MANAGER(float, "mf_ChosenAngleOffset") = others > 1 ? d - static_cast<float>(k) * s - 0.5f : 0.0f;
    P_MANAGER(int32_t, "mi_ChosenLayout") = 0;
    if (!kept)
    {
        const float now = AI_TIMEGetTime();
        // Set while it is still 0, so later claims on the same ring do not move the first time.
        float& taken = P_MANAGER(float, "mf_SlotFirstTakenTime", ring);
        if (taken == 0.0f)
            taken = now;
        // A new claim records the owner and the time together. The owner keeps others off the slot
        // and the time starts the 5 seconds tested above.
        P_MANAGER(ObjRef, "mo_SlotOwner", first + uint32_t(k)) = attacker;
        P_MANAGER(float, "mf_SlotTakenTime", first + uint32_t(k)) = now;
    }
    return 0;
}

void PlainCombatUpdate::LayoutPlace(char* v, OBJ_tdst_GameObject* target)
{
    // Slot sets this to 0 when it succeeds, so after a failure the -1 remains.
    P_MANAGER(int32_t, "mi_ChosenLayout") = -1;
    const int32_t index = Slot(target, P_OBJ("mo_Self"));
    P_INT("mi_LayoutIndex") = index;
    const Vec pos = P_VEC("mv_Position");
    if (index == -1)
    {
        // Without a slot his place is practically where he stands, moved a ten-thousandth of the
        // way off the target: 0.0005 at a distance of 5. The sector, depth and bands keep their
        // last values.
        P_VEC("mv_LayoutPos") = Add(pos, Scaled(P_VEC("mv_FromTarget"), 0.0001f));
        return;
    }
    const Vec place = Scaled(Add(P_MANAGER(Vec, "mv_SlotCentre"), P_MANAGER(Vec, "mv_SlotOffset")), 0.5f);
    const float sector = P_MANAGER(float, "mf_SlotResultA"), depth = P_MANAGER(float, "mf_SlotResultB") - 0.5f;
    P_VEC("mv_LayoutPos") = place;
    P_FLOAT("mf_LayoutSector") = sector;
    P_FLOAT("mf_LayoutDepth") = depth;
    // The sign carries the side: a depth below 0 makes the distance negative.
    P_FLOAT("mf_LayoutDistance") = (depth < 0.0f ? -1.0f : 1.0f) * Length(Sub(pos, place));
    P_FLOAT("mf_LayoutAngleOffset") = P_MANAGER(float, "mf_SlotResultC");
    // The bands of depth and sector he keeps to; near the slot's middle a
    // draw decides.
    const float d = std::fabs(depth);
    float& depthBand = P_FLOAT("mf_DepthBand");
    // The smallest band that still holds the depth: 0.1 gives 0.2, 0.25 gives 0.35, and 0.5 gives
    // 9999.
    depthBand = d < 0.2f ? 0.2f : d < 0.35f ? 0.35f : d < 9999.0f ? 9999.0f : -1.0f;
    float& sectorBand = P_FLOAT("mf_SectorBand");
    // -1 stands when no case below applies. Within 0.2 of the middle he needs the narrowest depth
    // band and a draw of 1. From 0.2 to 0.35 the narrowest band is enough, while the next one
    // needs the draw. Further out it is 9999 without a draw.
    sectorBand = -1.0f;
    const float sa = std::fabs(sector);
    if (sa < 0.2f)
    {
        if (depthBand == 0.2f && AI_MATHRandomInt(0, 1) == 1)
            sectorBand = 0.2f;
    }
    else if (sa < 0.35f)
    {
        if ((depthBand == 0.35f && AI_MATHRandomInt(0, 1) == 1) || depthBand == 0.2f)
            sectorBand = 0.35f;
    }
    else if (sa < 9999.0f)
        sectorBand = 9999.0f;
}

// Follows the layout place that TargetFrame set on an earlier frame and turns his desired sight.
// It needs a target: without one it goes to Leave.
bool PlainCombatUpdate::Destination(char* v, OBJ_tdst_GameObject* target)
{
    if (!target)
        return Leave(__LINE__);
    const Vec layout = P_VEC("mv_LayoutPos");
    if (Zero(layout))
        return true;
    Vec& dest = P_VEC("mv_Destination");
    const int32_t moveFlags = P_INT("mi_MoveFlags");
    // The destination stays put while the layout place drifts within the 4.5 tolerance, so small
    // moves of the ring ask for no new path.
    if (!AI_MATHVecEqual(&dest, &layout, Same(dest, layout) ? 1.0f : 4.5f))
    {
        dest = layout;
        // A path to it unless an attack, a hurt or a wait runs.
        const int32_t id = BaseId(v, P_INT("mi_BehaviorWord") & 0xffff);
        // An id of 0 counts as busy too, so a fighter without a current behaviour does not reach
        // the path exit.
        bool busy = id == 0 || id == 23 || id == 24 || id == 27 || id == 28;
        for (uint32_t i = 0; i < SornMan_C_Attacks && !busy; i++)
            busy = P_INT("mi_AttackActions", i) == id;
        for (uint32_t i = 0; i < SornMan_C_IdleActions && !busy; i++)
            busy = P_INT("mi_IdleActions", i) == id;
        if ((moveFlags & 2) && !busy && P_MANAGER(int32_t, "mi_EngageSlotA") == 0 &&
            P_MANAGER(int32_t, "mi_EngageCycle") == 0)
            return Leave(__LINE__);
    }
    if (!(moveFlags & 1) && (moveFlags & 2))
        return Leave(__LINE__);
    // He faces the way the target moves.
    const Vec delta = P_VEC("mv_SmoothedTargetDelta");
    if (Zero(delta))
        return true;
    // The delta is the mean level way from him to the target, so this direction points at the
    // target.
    const Vec face = Flat(delta);
    P_VEC("mv_FaceDirection") = face;
    const Vec desired = P_VEC("mv_DesiredSight");
    if (AI_MATHVecEqual(&face, &desired, 0.01f))
        return true;
    // Turning has already run in this frame, so he begins to turn to the new sight on the next
    // one. The remaining angle is worked out again here to match it.
    P_VEC("mv_DesiredSight") = face;
    if (!Zero(face))
    {
        const Vec fa = Flat(P_VEC("mv_Sight")), fb = Flat(face);
        P_FLOAT("mf_TurnAngleLeft") =
            Zero(fa) || Zero(fb) ? 0.0f : std::fabs(std::atan2(fa.x * fb.y - fa.y * fb.x, fa.x * fb.x + fa.y * fb.y));
    }
    return true;
}

// Runs the whole update in order. True means the frame was carried through, which includes the
// early ends for a dead, scripted or unengaged fighter.
bool PlainCombatUpdate::Frame(OBJ_tdst_GameObject* a, char* v)
{
    // Outside his node's height band (a report).
    if (AI_ActorCodeToObject(P_OBJ("mo_CurrentNode")) && !InBand(v))
        m_ul_Reports++;
    {
        Vec speed{0, 0, 0}, local{0, 0, 0};
        AI_DYNGetSpeed(a, &speed);
        AI_MATHVecWorldToLocal(a, &speed, &local);
        P_FLOAT("mf_SideSpeed") = std::fabs(local.y);
    }
    if (AI_GRIDGetGridCount(a) > 0)
        return Leave(__LINE__);
    // Where he stands and looks.
    P_VEC("mv_LastValidPos") = P_VEC("mv_Pos");
    const Vec pos = Pos(a);
    // This is the fresh position, and the line before saved the old one. mv_Position is a separate
    // variable that these methods read but do not write.
    P_VEC("mv_Pos") = pos;
    P_VEC("mv_Sight") = Sight(a);
    const float now = AI_TIMEGetTime();
    const bool scripted = m_pc_Global && PLAIN_AT(int32_t, m_pc_Global, GlobalRow, "mi_ScriptedPathCount") > 0;
    // Standing still too long out of fight mode drops his forced moves.
    const int32_t state = P_INT("mi_CombatState");
    // Being dead, on a scripted path or in state 4096 or 8192 counts as moving, so the 20 seconds
    // start again after each of them.
    if (!Same(P_VEC("mv_LastValidPos"), pos) || state == 8192 || state == 4096 || P_INT("mi_Dead") || scripted)
        P_FLOAT("mt_LastMoved") = now;
    else if (P_INT("mi_FightMode") == 0 && now - P_FLOAT("mt_LastMoved") >= 20.0f)
    {
        P_INT("mi_PathNode") = -1;
        P_INT("mi_ForcedStep") = 0;
        P_FLOAT("mt_LastMoved") = now;
        P_INT("mi_MovePointActive") = 0;
        P_MSG("mv_MovePointMsg").i_Type = 0;
    }
    if (!Effects(a, v, now))
        return false;
    // The freeze's delay runs out; the time factors at rest.
    const float dt = AI_TIMEGetObjectFrameTime();
    float& delay = P_FLOAT("mf_FreezeDelay");
    // The assignment inside the test makes this hold on the single frame where the delay reaches
    // 0. Once it is 0 the first part fails.
    if (delay > 0.0f && (delay = std::max(0.0f, delay - dt)) <= 0.0f)
        return Leave(__LINE__);
    int32_t& factors = P_INT("mi_TimeFactorCount");
    factors = std::min<int32_t>(factors, SornMan_C_TimeFactorSlots);
    if (factors > 0 || AI_OBJGetTimeFactor(a) != 1 || P_INT("mb_Frozen") == 1)
        return Leave(__LINE__);
    AI_DYNChangeFlags(a, 0x800000, 0);

    // The animation rate glides toward its target.
    if (!scripted)
    {
        const int32_t action = AI_ACTGetCurrentAction(a);
        if (action != P_INT("mi_AnimAction") || AI_ACTGetCurrentItem(a) != P_INT("mi_AnimItem"))
        {
            P_INT("mi_AnimAction") = action;
            P_INT("mi_AnimItem") = AI_ACTGetCurrentItem(a);
            float ratio = 1.0f;
            if (P_FLOAT("mf_AnimBaseFreq") == 0.0f)
                P_FLOAT("mf_AnimBaseFreq") = P_FLOAT("mf_AnimFreq") = AI_ACTGetPlayerFrequency(a, 0);
            else
            {
                // The speed-up is carried over to the new animation as a ratio: 36 over a base of
                // 30 is 1.2, so a new animation at 20 starts at 24. The very first time there is
                // no base and the ratio stays 1.
                ratio = P_FLOAT("mf_AnimFreq") / P_FLOAT("mf_AnimBaseFreq");
                if (ratio > P_FLOAT("mf_MaxAnimRatio"))
                    m_ul_Reports++;
            }
            const float f = AI_ACTGetPlayerFrequency(a, 0), cap = f * P_FLOAT("mf_MaxAnimRatio");
            P_FLOAT("mf_AnimBaseFreq") = f;
            P_FLOAT("mf_AnimTargetFreq") = P_INT("mb_AnimBoost") == 1 ? cap : f;
            P_FLOAT("mf_AnimFreq") = f * ratio;
            if (cap < P_FLOAT("mf_AnimFreq") - 0.0001f)
                m_ul_Reports++;
        }
        const float base = P_FLOAT("mf_AnimBaseFreq");
        if (base != 0.0f)
        {
            const float target = P_FLOAT("mf_AnimTargetFreq") * P_FLOAT("mf_AnimSpeedFactor"), step = 50.0f * dt;
            float& f = P_FLOAT("mf_AnimFreq");
            // Moves by at most 50 per second, which is 1 in a frame of 0.02, and lands on the
            // target within the last step, so it does not swing around it.
            f = std::fabs(target - f) <= step ? target : f + (target > f ? step : -step);
            const float cap = base * P_FLOAT("mf_MaxAnimRatio");
            if (f > cap + 0.0001f)
                m_ul_Reports++;
            else if (f > cap)
                f = cap;
            AI_ACTSetPlayerFrequency(a, 0, f);
        }
    }

    // The hit history expires; whether his attack is ready.
    OBJ_tdst_GameObject* target = AI_ActorCodeToObject(P_OBJ("mo_Target"));
    {
        const uint32_t h = static_cast<uint32_t>(P_INT("mi_HitHistory"));
        const bool openUnstarted = (h & 0x40000000) && !(h & 0x8000000);
        // The history ends after 3 seconds, without a target, or when the 0x40000000 bit is set
        // without 0x8000000 and the target has a ground report. Resetting the time starts a new
        // window.
        if (!target || now - P_FLOAT("mf_LastHitTime") >= 3.0f || (openUnstarted && AI_COLHasReport(target, 64)))
        {
            P_FLOAT("mf_LastHitTime") = now;
            P_INT("mi_HitHistory") = 0;
            P_INT("mi_HitSeriesCount") = 0;
        }
    }
    // Any of these clears the readiness. If none holds and the check is not due yet, the last
    // value stays.
    if (P_INT("mb_AttackTiming") == 0 || !target || P_INT("mi_SubState") != 0 || P_INT("mi_LayoutIndex") != 0 ||
        !AI_AITrackIs(2, m_pst_Fight) ||
        !AI_TIMEIsElapsed(P_FLOAT("mf_BlockStreakTime"), P_FLOAT("mf_BlockStreakDuration")))
        P_INT("mb_AttackReady") = 0;
    else if (AI_TIMEIsElapsed(P_FLOAT("mf_AttackCheckTime"), P_FLOAT("mf_AttackCheckInterval")))
        return Leave(__LINE__);

    // The push of a bump runs out.
    if (P_INT("mb_Repulsing") == 1)
    {
        float& left = P_FLOAT("mf_RepulseTime");
        left = std::max(left - dt, 0.0f);
        if (left == 0.0f)
            P_INT("mb_Repulsing") = 0;
        else
        {
            // The push builds up at 10 per second, so from 0 it is at full strength after 0.1
            // seconds: 0.2 more in each frame of 0.02.
            float& ramp = P_FLOAT("mf_RepulseRamp");
            if (ramp < 1.0f)
                ramp = std::min(ramp + 10.0f * dt, 1.0f);
            Vec push = Scaled(Unit(P_VEC("mv_RepulseDir")), dt * P_FLOAT("mf_RepulseSpeed") * ramp);
            AI_DYNSetSpeed(a, &push);
        }
    }
    // The weapons' hit windows open with their animation's flags.
    {
        // The first two weapons take their flag from the current animation item and the third from
        // the next one. The flags are set here and not cleared, and this must come before
        // MoveStatus, which tests them.
        static constexpr int32_t HitFlags[3] = {128, 64, 4096};
        const int32_t current = AI_ACTGetCurrentItemFlags(a), next = AI_ACTGetNextItemFlags(a);
        for (uint32_t i = 0; i < 3; i++)
            if (P_OBJ("mo_Weapons", i) && ((i < 2 ? current : next) & HitFlags[i]))
                P_INT("mb_WeaponHitFlags", i) = 1;
    }
    if (!MoveStatus(a, v, now, target != nullptr))
        return false;
    if (P_INT("mb_TeleportRequested"))
        return Leave(__LINE__);
    // A dead fighter still gets his effects, animation rate and move status, but no decisions,
    // turning or target figures.
    if (P_INT("mi_Dead"))
        return true;
    if (scripted)
    {
        // The gap is taken before the time is renewed, or it would be 0. The same time holds off
        // the fall check for 10 seconds after a scripted path.
        P_FLOAT("mf_ScriptedPathGap") = now - P_FLOAT("mt_LastScriptedPath");
        P_FLOAT("mt_LastScriptedPath") = now;
        return true;
    }
    // Off the ground long enough: the fall check.
    if (!AI_COLHasReport(a, 64) && now - P_FLOAT("mt_LastScriptedPath") >= 10.0f)
        return Leave(__LINE__);
    if (!P_INT("mi_Engaged"))
        return true;

    // Read here but cleared at the very end, so a frame that stops on the way leaves the full
    // update due for the next one.
    const bool full = P_INT("mi_ForceFullUpdate") != 0;
    P_FLOAT("mf_UpdateMark") = 1.0f;
    P_INT("mi_HurtKind") = 0;
    P_INT("mi_GuardBroken") = 0;
    // At the point of his forced move it ends.
    {
        const AI_tdst_Message& m = P_MSG("mv_MovePointMsg");
        if (m.i_Type && m.i_Id == 6235 && P_INT("mi_MovePointActive"))
        {
            Vec at = P_VEC("mv_Pos");
            // The height is made equal before comparing, so the 0.15 tolerance applies to the
            // level distance.
            at.z = m.st_VectorA.z;
            if (AI_MATHVecEqual(&at, &m.st_VectorA, 0.15f))
            {
                P_INT("mi_ForcedStep") = 0;
                P_INT("mi_MovePointActive") = 0;
                P_MSG("mv_MovePointMsg").i_Type = 0;
            }
        }
    }
    // The block decision and the destination share this slower beat. A forced full update brings
    // the destination forward but not the block decision.
    const bool fifth = AI_AIEvery5Frames(a);
    if (fifth && !BlockDecision(a, v, target))
        return false;
    bool near = false;
    if (!Turning(a, v, scripted, near))
        return false;
    // An order to drop the target.
    if (AI_MSGHasMessage(a, 2, 557))
        return Leave(__LINE__);
    // Out of wall cells, his own cell and his destination: without a grid
    // only the destination, which follows his layout place.
    if ((full || fifth) && !Destination(v, target))
        return false;

    // The allies about him.
    {
        // All entries are emptied first, so those past the new count do not keep allies from an
        // earlier frame. The seen marks and times are not emptied and can be older than this
        // frame.
        P_INT("mi_AllyOverlap") = 0;
        for (uint32_t i = 0; i < SornMan_C_Allies; i++)
            P_OBJ("mo_Allies", i) = nullptr;
        uint32_t found[255] = {};
        int32_t count = AI_COLCollectObjectsInZone(a, found, P_INT("mi_AllyZone") == 1 ? 2 : 1, 0, 0, 0);
        if (count >= static_cast<int32_t>(SornMan_C_Allies))
        {
            m_ul_Reports++;
            // The zone may hold more objects than the table has entries. The extra ones are
            // dropped and counted as a report, and a negative count becomes 0 below.
            count = static_cast<int32_t>(SornMan_C_Allies);
        }
        count = std::max(count, 0);
        P_INT("mi_AllyCount") = count;
        const Vec here = P_VEC("mv_Position");
        bool overlap = false;
        for (uint32_t i = 0; i < static_cast<uint32_t>(count); i++)
        {
            OBJ_tdst_GameObject* ally = host::FromAddr32<OBJ_tdst_GameObject>(found[i]);
            P_OBJ("mo_Allies", i) = ally;
            P_INT("mb_AllySeen", i) = 1;
            P_FLOAT("mf_AllyTimes", i) = now;
            // Positions must match exactly, so this catches allies on the very same point and not
            // ones that merely stand close.
            overlap = overlap || Same(Pos(AI_ActorCodeToObject(ally)), here);
        }
        P_INT("mi_AllyOverlap") = overlap ? 1 : 0;
    }
    // A bump this frame.
    P_INT("mi_TouchingTarget") = 0;
    if (AI_COLHasReport(a, 128) && P_INT("mi_ForcedStep") == 0 && AI_COLGetReportObject(a, 128))
        return Leave(__LINE__);
    if (!TargetFrame(a, v, full))
        return false;
    // Reached when no step has stopped the frame, so the forced update has been carried out in
    // full.
    P_INT("mi_ForceFullUpdate") = 0;
    return true;
}
