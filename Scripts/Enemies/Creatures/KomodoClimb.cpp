// The SornKomodo on its ladder or column: finding and clinging to it,
// idling and climbing, chasing the hero along the column network, striking,
// jumping, falling and climbing back.
#include "ActorManager.h"
#include "AIcompiled.h"
#include "AIcontext.h"
#include "AIfunctions_act.h"
#include "AIfunctions_ai.h"
#include "AIfunctions_col.h"
#include "AIfunctions_dyn.h"
#include "AIfunctions_math.h"
#include "AIfunctions_msg.h"
#include "AIfunctions_net.h"
#include "AIfunctions_obj.h"
#include "AIfunctions_vecops.h"
#include "CombatManager.h"
#include "CreaturesKomodoKeys.h"
#include "EnemyModels.h"
#include "HeroVars.h"
#include "KomodoPrivate.h"
#include "CreaturesKomodoProcs.h"

#include <algorithm>
#include <cmath>

using namespace AI_VecOps;

namespace
{
constexpr int32_t LineKind = 1;
// 112 is 64 + 32 + 16, so the search also accepts lines that carry just the 64 bit.
// fn_DetectClimbKind then tests 32 and 16 alone and rejects such a line.
constexpr int32_t LineMask = 112;
constexpr int32_t LineLadder = 32;
constexpr int32_t LineColumn = 16;
constexpr int32_t HeroOnRope = 9;
// Shared by the chase and the attack: the chase hands over below 3.5 and the attack gives up above
// it. At exactly 3.5 neither switches, so the two states do not flip back and forth there.
constexpr float Reach = 3.5f;
constexpr float HalfPi = 1.570796f;
// A path holds at most as many nodes as the search visits.
constexpr int32_t PathRoom = 1001;
// The flag test that every node passes (all of no bits).
constexpr int32_t AnyNode = 10;

// The phase is kept beside the running routine. Idle leads to Chase, Chase to Attack, Jump or back
// to Idle, Attack to Chase, Jump to Chase or a fall, and the fall to the ground, from where the
// creature finishes or returns to Idle. Chase runs under PhaseClimb, which Idle also uses while it
// climbs to a random height. The value 6 is taken by Komodo_C_PhaseFall in KomodoPrivate.h.
enum : int32_t
{
    PhaseIdle = 1,
    PhaseClimb = 2,
    PhaseAttack = 3,
    PhaseJump = 5,
    PhaseGround = 7,
    PhaseFinish = 8,
};

// The nearest ladder or column line event (kind 1, flags in 112) within
// the radius of the point; -1 for none.
int32_t NearestClimb(OBJ_tdst_GameObject* self, MATH_tdst_Vector at, float radius)
{
    // The search answers whether it found any; the count is the query's.
    AI_COLLineEvtFindInSphereWorld(self, 0, &at, radius);
    const int32_t n = AI_COLLineEvtGetCount(self, 0);
    int32_t best = -1;
    float bestD = 0.0f;
    for (int32_t i = 0; i < n; i++)
    {
        // The query returns line events of other kinds as well; these are skipped before any
        // distance is measured.
        if (AI_COLLineEvtGetKind(self, 0, i) != LineKind || !(AI_COLLineEvtGetFlags(self, 0, i) & LineMask))
            continue;
        MATH_tdst_Vector p = at;
        AI_COLLineEvtGetNearestPointTo(self, 0, i, &at, &p);
        const float d = Length(Sub(p, at));
        // The first accepted event wins unconditionally because best is still -1; at equal
        // distances the earlier one stays.
        if (best < 0 || d < bestD)
            best = i, bestD = d;
    }
    // The index points into the results of query 0 of this object. Callers must read flags, ends
    // and direction before another search refills that query.
    return best;
}

// The result is squared, so callers compare it with squared limits; their limit of 1.0 happens to
// mean one unit as well.
float FlatDistance2(const MATH_tdst_Vector& a, const MATH_tdst_Vector& b)
{
    float d2 = 0.0f;
    fn_GetFlatDistance2(nullptr, &d2, &a, &b);
    return d2;
}

// Gives exactly -1, 0 or 1, so that the result can be cast to an integer and compared with
// mi_Facing, where 1 is head up and -1 head down.
float Sign(float x)
{
    return x > 0.0f ? 1.0f : x < 0.0f ? -1.0f : 0.0f;
}

// Without hero variables the answer is 0, which differs from HeroOnRope, so a missing hero counts
// as not being on a rope.
int32_t HeroClass()
{
    char* hv = SCR_pc_Vars(AI_ActorCodeToInstance(AI_AIGetMainActor(0)));
    return hv ? CRK_Ref<int32_t>(hv, SCR_Var(Hero_Vars, "mi_BehaviourClass")) : 0;
}

// The hero's point the creature turns and strikes toward: his position
// plus his up axis.
MATH_tdst_Vector HeroPoint()
{
    OBJ_tdst_GameObject* hero = AI_AIGetMainActor(0);
    MATH_tdst_Vector up = {0, 0, 1};
    if (hero)
        AI_OBJGetUp(hero, &up);
    return Add(CRK_st_Pos(hero), up);
}

// Sets phase and routine together, since the states test the phase to decide whether they may
// still act. Callers return right after it or do nothing more that depends on the old state.
void ToState(char* v, int32_t phase, uint32_t state)
{
    KO_INT("mi_KomodoPhase") = phase;
    AI_AITrackCurChange(CRK_Routine(state));
}

// While this holds, Idle, Chase and Attack choose no new action, though they still apply damage
// and update the rope zones first.
bool Busy(OBJ_tdst_GameObject* self)
{
    return CRK_b_ItemHolds(self, 1);
}

// On sets dynamics flag 4 and a downward force of 25 for free flight; off clears both, so that a
// clinging creature is not pulled down.
void Forces(OBJ_tdst_GameObject* self, bool on)
{
    AI_DYNChangeFlags(self, on ? 4 : 0, on ? 0 : 4);
    MATH_tdst_Vector f = {0, 0, on ? -25.0f : 0.0f};
    AI_DYNSetForce(self, &f);
}

// Turns head up or down toward the hero when he is on the other side.
bool TurnToward(OBJ_tdst_GameObject* self, char* v, float heroZ)
{
    // True means a turn action has just been set. The caller must then leave the pass, or its next
    // action would replace the turn.
    const float s = Sign(heroZ - KO_VEC("mv_Pos").z);
    if (s == 0.0f || static_cast<int32_t>(s) == KO_INT("mi_Facing"))
        return false;
    // The facing changes at once, before the turn has played. Later passes therefore compare
    // against the new direction and do not start the same turn again.
    KO_INT("mi_Facing") = static_cast<int32_t>(s);
    AI_ACTSetAction(self, KO_INT("mi_TurnAction") | Komodo_C_Bit31);
    return true;
}

// Jumps to the node nearest the hero along the network; false when there
// is no such jump.
bool JumpTowardHero(OBJ_tdst_GameObject* self, char* v)
{
    WOR_tdst_Network* net = CRK_pst_Network(KO_INT("mk_ColumnNetwork"));
    OBJ_tdst_GameObject* hero = AI_AIGetMainActor(0);
    OBJ_tdst_GameObject* node = KO_OBJ("mo_Node");
    const MATH_tdst_Vector heroPos = CRK_st_Pos(hero);
    // A jump makes sense only when the hero is more than one unit away in the plane from the
    // creature's own node; on the same column it climbs instead.
    if (!net || !hero || !node || !(FlatDistance2(CRK_st_Pos(node), heroPos) > 1.0f))
        return false;
    OBJ_tdst_GameObject* goal = AI_NETFindNearestNode(hero, net, 0, 0, AnyNode);
    // The hero must be within one unit, in the plane, of the goal node. Otherwise he is not at a
    // column of the network and there is nothing to jump to.
    if (!goal || !(FlatDistance2(CRK_st_Pos(goal), heroPos) < 1.0f))
        return false;
    // Its own node's links are blocked while it holds the node, and the
    // way out starts on them: the node is freed for the query.
    Komodo_ReleaseNode(self, v);
    // Static storage keeps about 4 KB off the stack, but all creatures share the buffer. Its
    // content is valid just until the next call, so the next node is picked out of it right away.
    static uint32_t path[PathRoom];
    const int32_t n = std::min(AI_NETShortestPath(self, net, path, node, goal), PathRoom);
    // The path is goal first: the node after the creature's is one before it.
    OBJ_tdst_GameObject* next = nullptr;
    // With a path of C, B, A and the creature on A, n is 3, the match is at index 2 and next
    // becomes B. The loop stops before index 0, because a creature already on the goal has no node
    // to go to.
    for (int32_t i = n - 1; i > 0; i--)
        if (host::FromAddr32<OBJ_tdst_GameObject>(path[i]) == node)
        {
            next = host::FromAddr32<OBJ_tdst_GameObject>(path[i - 1]);
            break;
        }
    if (!next || next == node)
    {
        // The node was released for the query, so it must be taken again when no jump follows.
        // Otherwise another creature could claim the place this one still clings to.
        fn_SetColumnOccupant(KO_OBJ("mo_ColumnManager"), net, node, 1, self);
        return false;
    }
    KO_OBJ("mo_Node") = next;
    // The target is claimed before take-off, so that its links are blocked for others during the
    // flight. A held node is also left in place by SornKomodoColumns_Update.
    fn_SetColumnOccupant(KO_OBJ("mo_ColumnManager"), net, next, 1, self);
    // Starts the short delay in st_SornKomodo_Jump before the creature may cling again.
    KO_FLOAT("mf_JumpTime") = CRK_f_Now();
    AI_COLChangeActiveCobs(self, 0, -1);
    AI_ACTSetAction(self, 14);
    Forces(self, true);
    MATH_tdst_Vector target = CRK_st_Pos(next);
    AI_DYNJumpToTarget(self, &target, 1.0f);
    ToState(v, PhaseJump, CreaturesKomodo_C_Key_st_SornKomodo_Jump);
    return true;
}
} // namespace

// Stores the action numbers that suit a ladder or a column, so that the states can play idle,
// look, climb, turn and hurt without asking which one it is. On failure the stored values stay as
// they were.
bool fn_DetectClimbKind(OBJ_tdst_GameObject* komodo)
{
    CRK_ENTER(komodo, false);
    const int32_t i = NearestClimb(self, KO_VEC("mv_Pos"), 0.7f);
    const int32_t flags = i >= 0 ? AI_COLLineEvtGetFlags(self, 0, i) : 0;
    if (!(flags & (LineLadder | LineColumn)))
    {
        CRK_Report("SornKomodo : No ladder or column detected.", self);
        return false;
    }
    // A line that carries both bits counts as a ladder.
    const bool column = !(flags & LineLadder);
    KO_INT("mb_OnColumn") = column ? 1 : 0;
    KO_INT("mi_IdleAction") = column ? 15 : 0;
    KO_INT("mi_LookAction") = column ? 16 : 1;
    KO_INT("mi_ClimbAction") = column ? 17 : 2;
    KO_INT("mi_TurnAction") = column ? 18 : 4;
    KO_INT("mi_HurtAction") = column ? 21 : 8;
    return true;
}

// Finds the line near mv_Pos, derives the climbing range, aligns the body and removes sideways
// speed. The result stays 0 when no line lies within one unit; ok may be null.
void fn_AttachToClimb(OBJ_tdst_GameObject* komodo, int32_t* ok)
{
    if (ok)
        *ok = 0;
    CRK_ENTER(komodo, );
    const MATH_tdst_Vector pos = KO_VEC("mv_Pos");
    const int32_t i = NearestClimb(self, pos, 1.0f);
    if (i < 0)
        return;
    MATH_tdst_Vector up = {0, 0, 1}, bottom = pos, top = pos, p = pos, n = {0, -1, 0};
    // Orients the line along world up before its ends are read, so that end 0 is the lower and end
    // 1 the upper one. The range and the axis below depend on this order.
    AI_COLLineEvtOrient(self, 0, i, &up);
    AI_COLLineEvtGetEnd(self, 0, i, 0, &bottom);
    AI_COLLineEvtGetEnd(self, 0, i, 1, &top);
    const bool column = (AI_COLLineEvtGetFlags(self, 0, i) & LineColumn) != 0;
    // The margin keeps the body clear of both ends. A column from 0 to 20 gives a range of 4 to
    // 16, a ladder of the same height 3 to 17.
    const float f = column ? 4.0f : 3.0f;
    KO_FLOAT("mf_ClimbMin") = bottom.z + f;
    KO_FLOAT("mf_ClimbMax") = top.z - f;
    const MATH_tdst_Vector axis = Unit(Sub(top, bottom));
    MATH_tdst_Vector from = pos;
    AI_COLLineEvtGetNearestPointTo(self, 0, i, &from, &p);
    AI_COLLineEvtGetDirection(self, 0, i, &n);
    // A facing of -1 reverses the axis, so the body's up vector points down the line when the
    // creature climbs head first downward.
    const MATH_tdst_Vector climbUp = Scaled(axis, static_cast<float>(KO_INT("mi_Facing")));
    // During a turn, or with an action pending, the pose is left alone so that it does not snap to
    // the new facing. Range and speed are still updated.
    if (!AI_ACTHasPendingAction(self) && AI_ACTGetCurrentAction(self) != KO_INT("mi_TurnAction"))
    {
        if (column)
        {
            // On a column the body hangs 0.55 off the line and looks along n toward it; on a
            // ladder it sits right on the nearest point.
            const MATH_tdst_Vector at = Sub(p, Scaled(n, 0.55f));
            AI_OBJSetPos(self, &at);
            AI_OBJSetSightAndUp(self, &n, &climbUp);
        }
        else
        {
            AI_OBJSetUpAndSight(self, &KO_VEC("mv_Facing"), &climbUp);
            AI_OBJSetPos(self, &p);
        }
    }
    MATH_tdst_Vector speed = {0, 0, 0};
    AI_DYNGetSpeed(self, &speed);
    // Keeps just the part of the speed that runs along the line. With a vertical axis a speed of
    // (1, 2, 3) becomes (0, 0, 3).
    MATH_tdst_Vector along = Scaled(axis, Dot(speed, axis));
    AI_DYNSetSpeed(self, &along);
    if (ok)
        *ok = 1;
}

// Komodo_C_FlagRope remembers which set of zones is active, so the switch happens only when the
// hero gets on or off the rope and not on each pass.
void fn_UpdateRopeZones(OBJ_tdst_GameObject* komodo)
{
    CRK_ENTER(komodo, );
    const bool rope = HeroClass() == HeroOnRope;
    const bool marked = (KO_INT("mi_KomodoFlags") & Komodo_C_FlagRope) != 0;
    if (rope && !marked)
    {
        AI_COLActivateZones(self, 0, 1);
        AI_COLChangeActiveCobs(self, -1, 0);
        KO_INT("mi_KomodoFlags") |= Komodo_C_FlagRope;
    }
    else if (!rope && marked)
    {
        AI_COLActivateZones(self, 1, 0);
        AI_COLChangeActiveCobs(self, 0, -1);
        KO_INT("mi_KomodoFlags") &= ~Komodo_C_FlagRope;
    }
}

// There are two ways to reach him: he is at another node, which calls for a jump, or he is at the
// creature's own node and within its height range. The chase relies on the same one-unit limit
// when it looks for a jump.
void fn_bCanReachHero(OBJ_tdst_GameObject* komodo, int32_t* yes)
{
    if (yes)
        *yes = 0;
    CRK_ENTER(komodo, );
    OBJ_tdst_GameObject* hero = AI_AIGetMainActor(0);
    if (!hero || !yes)
        return;
    const MATH_tdst_Vector heroPos = CRK_st_Pos(hero);
    if (WOR_tdst_Network* net = CRK_pst_Network(KO_INT("mk_ColumnNetwork")))
    {
        OBJ_tdst_GameObject* nearest = AI_NETFindNearestNode(hero, net, 0, 0, AnyNode);
        if (nearest && nearest != KO_OBJ("mo_Node").Get() && FlatDistance2(CRK_st_Pos(nearest), heroPos) < 1.0f)
        {
            *yes = 1;
            return;
        }
    }
    OBJ_tdst_GameObject* node = KO_OBJ("mo_Node");
    if (node && FlatDistance2(CRK_st_Pos(node), heroPos) < 1.0f)
    {
        // The 4 units undo the margin taken in fn_AttachToClimb. On a column from 0 to 20 the
        // range 4 to 16 widens to 0 to 20; on a ladder it extends one unit past both ends.
        const float z = heroPos.z + 1.0f;
        *yes = KO_FLOAT("mf_ClimbMin") - 4.0f < z && z < KO_FLOAT("mf_ClimbMax") + 4.0f ? 1 : 0;
    }
}

void fn_ResetKomodoHits(OBJ_tdst_GameObject* komodo)
{
    CRK_ENTER(komodo, );
    KO_INT("mi_HitCount") = 0;
    for (uint32_t i = 0; i < Komodo_C_HitList; i++)
        KO_OBJ("mo_HitList", i) = nullptr;
}

// The hit list is emptied first, so that objects struck by the previous blow can be hit again by
// this one.
void fn_StartKomodoStrike(OBJ_tdst_GameObject* komodo, int32_t action)
{
    fn_ResetKomodoHits(komodo);
    AI_ACTSetAction(AI_ActorCodeToObject(komodo), action);
}

// Called on each pass of the attack. The hit list makes sure that one strike sends its damage to
// an object once, however long the two overlap; count receives the new hits alone.
void fn_CheckKomodoWeaponCollision(OBJ_tdst_GameObject* komodo, int32_t* count)
{
    if (count)
        *count = 0;
    CRK_ENTER(komodo, );
    // The strike zone's centre at the target, in the creature's axes.
    const MATH_tdst_Vector rel = Sub(CRK_st_Pos(KO_OBJ("mo_StrikeTarget")), KO_VEC("mv_Pos"));
    MATH_tdst_Vector x = {1, 0, 0}, up = {0, 0, 1};
    AI_OBJGetHorizontal(self, &x);
    AI_OBJGetUp(self, &up);
    const MATH_tdst_Vector sight = CRK_st_Sight(self);
    // The second component is negated because the local y axis points against the sight.
    MATH_tdst_Vector local = {Dot(rel, x), -Dot(rel, sight), Dot(rel, up)};
    AI_COLSetZoneCenter(self, 3, &local);
    constexpr int32_t Room = 255;
    uint32_t collected[Room + 1] = {};
    const int32_t n = std::min(AI_COLCollectObjects(self, collected, 3, 2, 1, 0, 1), Room);
    MATH_tdst_Vector at = KO_VEC("mv_Pos");
    const int32_t id = KO_INT("mi_Facing") == 1 ? 16404 : 12308;
    for (int32_t k = 0; k < n; k++)
    {
        OBJ_tdst_GameObject* o = host::FromAddr32<OBJ_tdst_GameObject>(collected[k]);
        if (!o || o == self || !(AI_COLGetZoneValue(o, 2) & 0x43))
            continue;
        bool seen = false;
        // The clamp keeps the stored count usable as an index into the list.
        const int32_t held = std::clamp(KO_INT("mi_HitCount"), 0, static_cast<int32_t>(Komodo_C_HitList));
        for (int32_t i = 0; i < held; i++)
            seen = seen || KO_OBJ("mo_HitList", static_cast<uint32_t>(i)).Get() == o;
        if (seen)
            continue;
        // The list holds three: further objects of the strike are spared.
        if (held >= static_cast<int32_t>(Komodo_C_HitList))
            break;
        KO_OBJ("mo_HitList", static_cast<uint32_t>(held)) = o;
        KO_INT("mi_HitCount") = held + 1;
        AI_MSGSendFull(o, 1, self, nullptr, &at, &KO_VEC("mv_Facing"), KO_FLOAT("mf_StrikeDamage"), 0.0f, id, 0);
        if (count)
            (*count)++;
    }
}

int32_t st_SornKomodo_Idle()
{
    CRK_CURRENT();
    fn_ApplyPendingDamage(self);
    fn_UpdateRopeZones(self);
    // Damage and zones come first because they must work during a held action too. The phase test
    // keeps this routine from replacing the action of a fall.
    if (Busy(self) || KO_INT("mi_KomodoPhase") == Komodo_C_PhaseFall)
        return AI_C_Code_CompiledEnd;
    int32_t reach = 0;
    fn_bCanReachHero(self, &reach);
    if (reach)
    {
        ToState(v, PhaseClimb, CreaturesKomodo_C_Key_st_SornKomodo_Chase);
        return AI_C_Code_CompiledEnd;
    }
    const float now = CRK_f_Now();
    const float height = KO_VEC("mv_Pos").z;
    if (now - KO_FLOAT("mf_IdleStart") >= KO_FLOAT("mf_IdleDuration"))
    {
        KO_FLOAT("mf_IdleStart") = now;
        // Values 3 and 4 both fall to the default, so two of the four draws send it climbing, one
        // makes it look around and one turns it over.
        switch (AI_MATHRandomInt(1, 4))
        {
        case 1:
            AI_ACTSetAction(self, KO_INT("mi_LookAction"));
            KO_FLOAT("mf_ClimbTarget") = height;
            KO_INT("mi_KomodoPhase") = PhaseIdle;
            // Waits as long as the look action lasts, so that the next draw does not cut it short.
            KO_FLOAT("mf_IdleDuration") = AI_ACTGetItemDuration(self, KO_INT("mi_LookAction"), 0);
            break;
        case 2:
            KO_INT("mi_Facing") = -KO_INT("mi_Facing");
            AI_ACTSetActionEx(self, KO_INT("mi_IdleAction") | Komodo_C_Bit31,
                              static_cast<uint16_t>(KO_INT("mi_TurnAction")), 80, 6);
            KO_FLOAT("mf_ClimbTarget") = height;
            KO_INT("mi_KomodoPhase") = PhaseIdle;
            KO_FLOAT("mf_IdleDuration") = AI_MATHRandomFloat(1.0f, 2.0f);
            break;
        default:
            KO_FLOAT("mf_ClimbTarget") = AI_MATHRandomFloat(KO_FLOAT("mf_ClimbMin"), KO_FLOAT("mf_ClimbMax"));
            KO_FLOAT("mf_IdleDuration") = AI_MATHRandomFloat(2.0f, 5.0f);
            KO_INT("mi_KomodoPhase") = PhaseClimb;
            break;
        }
    }
    if (KO_INT("mi_KomodoPhase") == PhaseClimb)
    {
        // At height 8 with a target of 12 and facing -1, the sign is 1 and differs, so the
        // creature turns and its facing becomes 1. The next free pass finds them equal and climbs.
        const float s = Sign(KO_FLOAT("mf_ClimbTarget") - height);
        if (s != 0.0f)
        {
            if (static_cast<int32_t>(s) == KO_INT("mi_Facing"))
                AI_ACTSetAction(self, KO_INT("mi_ClimbAction"));
            else
            {
                AI_ACTSetAction(self, KO_INT("mi_TurnAction") | Komodo_C_Bit31);
                KO_INT("mi_Facing") = static_cast<int32_t>(s);
            }
        }
        else
        {
            AI_ACTSetAction(self, KO_INT("mi_IdleAction"));
            KO_INT("mi_KomodoPhase") = PhaseIdle;
        }
    }
    return AI_C_Code_CompiledEnd;
}

int32_t st_SornKomodo_Chase()
{
    CRK_CURRENT();
    fn_ApplyPendingDamage(self);
    fn_UpdateRopeZones(self);
    if (Busy(self) || KO_INT("mi_KomodoPhase") == Komodo_C_PhaseFall)
        return AI_C_Code_CompiledEnd;
    // The jump is tried before reach is checked, since it has already changed the state when it
    // succeeds. When it fails, the creature still holds its node and goes on along its own line.
    if (JumpTowardHero(self, v))
        return AI_C_Code_CompiledEnd;
    int32_t reach = 0;
    fn_bCanReachHero(self, &reach);
    if (!reach)
    {
        // Restarts the idle timer, so that the creature rests 7 to 10 seconds before its first
        // random choice.
        KO_FLOAT("mf_IdleStart") = CRK_f_Now();
        KO_FLOAT("mf_IdleDuration") = AI_MATHRandomFloat(7.0f, 10.0f);
        AI_ACTSetAction(self, KO_INT("mi_IdleAction"));
        ToState(v, PhaseIdle, CreaturesKomodo_C_Key_st_SornKomodo_Idle);
        return AI_C_Code_CompiledEnd;
    }
    const MATH_tdst_Vector h = HeroPoint();
    if (TurnToward(self, v, h.z))
        return AI_C_Code_CompiledEnd;
    if (Length(Sub(KO_VEC("mv_Pos"), h)) < Reach)
    {
        AI_ACTSetAction(self, KO_INT("mi_IdleAction"));
        ToState(v, PhaseAttack, CreaturesKomodo_C_Key_st_SornKomodo_Attack);
    }
    else
        AI_ACTSetAction(self, KO_INT("mi_ClimbAction"));
    return AI_C_Code_CompiledEnd;
}

int32_t st_SornKomodo_Attack()
{
    CRK_CURRENT();
    fn_ApplyPendingDamage(self);
    int32_t hits = 0;
    // Runs before the Busy test, because the strike action is itself what holds the creature busy
    // while the blow lands.
    fn_CheckKomodoWeaponCollision(self, &hits);
    fn_UpdateRopeZones(self);
    if (Busy(self) || KO_INT("mi_KomodoPhase") == Komodo_C_PhaseFall)
        return AI_C_Code_CompiledEnd;
    const MATH_tdst_Vector h = HeroPoint();
    const float s = Sign(h.z - KO_VEC("mv_Pos").z);
    // The attack does not turn head up or down itself. It goes back to the chase, which turns or
    // climbs as needed.
    if ((s != 0.0f && static_cast<int32_t>(s) != KO_INT("mi_Facing")) || Length(Sub(KO_VEC("mv_Pos"), h)) > Reach)
    {
        AI_ACTSetAction(self, KO_INT("mi_IdleAction"));
        ToState(v, PhaseClimb, CreaturesKomodo_C_Key_st_SornKomodo_Chase);
        return AI_C_Code_CompiledEnd;
    }
    MATH_tdst_Vector facing = KO_VEC("mv_Facing");
    // Both directions are flattened, so the angle measures only how they differ around the
    // vertical.
    facing.z = 0.0f;
    MATH_tdst_Vector heroSight = CRK_st_Sight(AI_AIGetMainActor(0));
    heroSight.z = 0.0f;
    MATH_tdst_Vector ref = {0, 0, KO_INT("mi_Facing") < 0 ? -1.0f : 1.0f};
    // An angle near 0 means that both look the same way. On a ladder, up to 45 degrees either way
    // gives strike 5, from there to 135 degrees gives 6 on the negative and 7 on the positive
    // side, and beyond that 9 or 10 is played without a strike. So -1.2 gives 6, 1.2 gives 7 and
    // 3.0 gives 10.
    const float a = AI_MATHVecAngleSigned(&facing, &heroSight, &ref);
    if (AI_ACTTestCurrentItemFlags(self, 2) && !AI_ANIIsMainPlayerDone(self))
        AI_ACTSetAction(self, std::fabs(a) < HalfPi ? 0 : a <= -HalfPi ? 9 : 10);
    else if (KO_INT("mb_OnColumn"))
    {
        // A column has a single strike: beyond 90 degrees to either side action 19 is played
        // instead.
        if (std::fabs(a) > HalfPi)
            AI_ACTSetAction(self, 19);
        else
            fn_StartKomodoStrike(self, 20);
    }
    else if (std::fabs(a) <= 0.785398f)
        fn_StartKomodoStrike(self, 5);
    else if (a >= -2.35619f && a < -0.785398f)
        fn_StartKomodoStrike(self, 6);
    else if (a > 0.785398f && a <= 2.35619f)
        fn_StartKomodoStrike(self, 7);
    else
        AI_ACTSetAction(self, a < 0.0f ? 9 : 10);
    return AI_C_Code_CompiledEnd;
}

int32_t st_SornKomodo_Jump()
{
    CRK_CURRENT();
    int32_t ok = 0;
    // For the first quarter second no line is searched for, or the creature could cling at once to
    // the column it is leaving.
    if (CRK_f_Now() - KO_FLOAT("mf_JumpTime") >= 0.25f)
    {
        fn_AttachToClimb(self, &ok);
        if (ok)
        {
            AI_COLChangeActiveCobs(self, -1, 0);
            AI_DYNChangeFlags(self, 0, 4);
            // Faces the hero anew after landing. The pose is written again below because
            // fn_AttachToClimb aligned the body with the old facing.
            KO_INT("mi_Facing") = CRK_st_Pos(AI_AIGetMainActor(0)).z > KO_VEC("mv_Pos").z ? 1 : -1;
            MATH_tdst_Vector up = {0, 0, static_cast<float>(KO_INT("mi_Facing"))};
            AI_OBJSetUpAndSight(self, &KO_VEC("mv_Facing"), &up);
            AI_ACTSetAction(self, 0);
            ToState(v, PhaseClimb, CreaturesKomodo_C_Key_st_SornKomodo_Chase);
        }
    }
    // A wall or the ground met in flight ends the jump in a fall.
    if (AI_COLHasReport(self, 0x80 | 0x40))
        Komodo_Fall(self, v, 13);
    return AI_C_Code_CompiledEnd;
}

int32_t st_SornKomodo_Fall()
{
    CRK_CURRENT();
    KO_INT("mi_KomodoPhase") = Komodo_C_PhaseFall;
    // Stays in this state until the ground is reported; a wall alone does not end the fall.
    if (!AI_COLHasReport(self, 0x40))
        return AI_C_Code_CompiledEnd;
    AI_ACTSetAction(self, 32);
    KO_FLOAT("mf_LandTime") = CRK_f_Now();
    // The creature is entered with both managers when it lands, and st_SornKomodo_Grounded takes
    // it out again before it returns to its ladder. A refusal by the combat manager is reported
    // but does not stop the landing.
    fn_AddActor(CRK_pst_Ref(CRK_C_RefActorManager), self, 1);
    if (!fn_RegisterCombatActor(CRK_pst_Ref(CRK_C_RefCombatManager), self, 1))
        CRK_Report("SornKomodo : Combat_Manager refused the attacker.", self);
    ToState(v, PhaseGround, CreaturesKomodo_C_Key_st_SornKomodo_Grounded);
    return AI_C_Code_CompiledEnd;
}

int32_t st_SornKomodo_Grounded()
{
    CRK_CURRENT();
    int32_t& flags = KO_INT("mi_KomodoFlags");
    // Finishing takes precedence, even over a climb back that is already playing.
    if (flags & Komodo_C_FlagFinish)
    {
        AI_ACTSetAction(self, 34);
        ToState(v, PhaseFinish, CreaturesKomodo_C_Key_st_SornKomodo_Finished);
        return AI_C_Code_CompiledEnd;
    }
    // Action 33 is the way back up. While it plays, the pass ends early, so the timer at the end
    // cannot start it again.
    if (AI_ACTGetCurrentAction(self) == 33)
    {
        if (AI_ACTGetPlayerFrame(self, 0) > 10.0f)
            flags |= Komodo_C_FlagClimbBackLate;
        if (!AI_ANIIsMainPlayerDone(self))
            return AI_C_Code_CompiledEnd;
        // Back on its ladder with fresh life.
        fn_RemoveActor(CRK_pst_Ref(CRK_C_RefActorManager), self, 1);
        fn_UnregisterCombatActor(CRK_pst_Ref(CRK_C_RefCombatManager), 1, self);
        AI_OBJSetPos(self, &KO_VEC("mv_ClimbPos"));
        // Clears the falling phase; with it still set, st_SornKomodo_Idle would return early on
        // each pass.
        KO_INT("mi_KomodoPhase") = 0;
        KO_FLOAT("mf_IdleStart") = CRK_f_Now();
        KO_FLOAT("mf_IdleDuration") = 1.0f;
        KO_FLOAT("mf_KomodoLife") = 30.0f;
        // With the rope flag cleared, fn_UpdateRopeZones below switches the zones afresh if the
        // hero is on a rope at this moment.
        flags &= ~(Komodo_C_FlagRope | Komodo_C_FlagClimbBackLate);
        AI_COLActivateZones(self, 4, 0);
        Forces(self, false);
        AI_ACTSetAction(self, KO_INT("mi_IdleAction"));
        // fn_AttachToClimb searches around mv_Pos and not around the object's own position, so the
        // variable must be set by hand before the call.
        KO_VEC("mv_Pos") = KO_VEC("mv_ClimbPos");
        int32_t ok = 0;
        fn_AttachToClimb(self, &ok);
        fn_UpdateRopeZones(self);
        AI_AITrackCurChange(CRK_Routine(CreaturesKomodo_C_Key_st_SornKomodo_Idle));
        return AI_C_Code_CompiledEnd;
    }
    // After five seconds on the ground the climb back begins, unless Komodo_C_FlagClimbBack is
    // already set. The next pass then enters the branch for action 33.
    if (CRK_f_Now() - KO_FLOAT("mf_LandTime") >= 5.0f && !(flags & Komodo_C_FlagClimbBack))
        AI_ACTSetAction(self, 33);
    return AI_C_Code_CompiledEnd;
}
